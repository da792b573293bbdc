/* The grammar of the language: statements, command argument lists, full and constant
   expressions, with the operator precedences and the remaining conflict resolutions.
   Every production carries its number in a comment; the actions refer to productions by it. */

%require "3.6"
%define api.pure full
%define api.value.type {qlx::ParserValue}
%define api.location.type {qlx::parser::NoLocation}
%define api.token.prefix {TOK_}
%define lr.default-reduction most
%define parse.error simple
%locations

%parse-param {qlx::SourceScanner& scanner} {qlx::parser::RunState& run}
/* The engine's current state and recovery count go to the lexer so that it can drop, during
   recovery, the tokens the current state cannot use. */
%lex-param {qlx::SourceScanner& scanner} {qlx::parser::RunState& run}
%lex-param {int yystate} {int yyerrstatus}

%code requires {
#include "frontend/Scanner.h"
#include "parser/ParserRun.h"
#include "parser/ParserValue.h"

namespace qlx::parser {
// The grammar has no use for source locations; the location hook below runs at every
// reduction, which is all the engine needs of it.
struct NoLocation {};
}  // namespace qlx::parser
}

%code {
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "parser/ActionSupport.h"
#include "parser/Parser.h"
#include "parser/ParserProbes.h"
#include "symbols/Symbol.h"

/* The stacks have a fixed size and never grow: when the last slot is filled the engine offers
   to enlarge them (yyoverflow), nothing changes, and the run ends with result 1. Filling the
   last slot is what stops it, so one slot more lets exactly kParserDepth states be stacked. */
#define YYINITDEPTH (qlx::kParserDepth + 1)
#define YYMAXDEPTH (qlx::kParserDepth + 1)
#define yyoverflow(...) ((void)0)
/* With the stacks unable to grow, the engine's exhaustion exit is never jumped to. */
#pragma GCC diagnostic ignored "-Wunused-label"

int yylex(YYSTYPE* value, YYLTYPE* location, qlx::SourceScanner& scanner,
          qlx::parser::RunState& run, int state, int recovering);
void yyerror(YYLTYPE* location, qlx::SourceScanner& scanner, qlx::parser::RunState& run,
             const char* message);

namespace qlx::parser {
// Returns true when the parse run must end before the reduction's action.
bool BeforeReduction(const SourceScanner& scanner, RunState& run, int rule, int& lookahead,
                     YYSTYPE& lookaheadValue, int recovering);
}  // namespace qlx::parser

/* Runs before every reduction, and once more when the error token is shifted, which is told
   apart by its target location. Before a reduction it ends the run after a lexer failure, sets
   the position for new nodes, and during recovery hands a held lookahead back to the lexer side
   (see RunState). */
#define YYLLOC_DEFAULT(Current, Rhs, N)                                                       \
    do {                                                                                      \
        if (&(Current) == &yyloc &&                                                           \
            qlx::parser::BeforeReduction(scanner, run, yyn, yychar, yylval, yyerrstatus)) {   \
            yylen = 0; /* every symbol on the stack is freed */                               \
            YYABORT;                                                                          \
        }                                                                                     \
    } while (0)

/* Whether the parser has taken a token from the input that it has not consumed yet. */
#define QLX_LOOKAHEAD_HELD (yychar != TOK_YYEMPTY || run.pending.has_value())

/* The reductions that read raw source text run the probe before anything else. */
#define QLX_RAW_TEXT(rule) qlx::parser::RunRawTextProbe(rule, scanner, QLX_LOOKAHEAD_HELD)

using qlx::g_ctx;
using qlx::g_writer;
using qlx::parser::EmptyStatement;
using qlx::parser::ErrorAtLine;
using qlx::parser::StatementError;
using qlx::parser::ZeroOperand;
}

/* Single characters are their own tokens; the newline ends a statement. */
%token '\n' ':' ',' '#' '(' ')' '[' ']' '*' '+' '-' '/' '=' '@' '\\' '~'

/* Formatted I/O commands and their item words. */
%token DEBUG 257 DEBUGIN 258 HSERIN 259 HSEROUT 260 HSERIN2 261 HSEROUT2 262 LCDOUT 263
%token LCDIN 264 SERIN 265 SERIN2 266 SEROUT 267 SEROUT2 268 OWIN 269 OWOUT 270
%token NUMFMT 345 REP 346 SKIP 347 STR 348 WAIT 351 WAITSTR 352

/* Statements and commands. */
%token XOUT 354 XIN 357 USBIN 361 USBOUT 362 USBINIT 363
%token IF 364 THEN 365 ELSE 366 ENDIF 367 WHILE 368 WEND 369 REPEAT 370 UNTIL 371
%token FOR 372 TO 373 NEXT 374 STEP 375 SYMBOL 378 EXT 379 CON 380 VAR 381 SYSTEM 382
%token DATA 383 EEPROM 384 LIBRARY 385 BRANCH 386 BRANCHL 387 SELECT 392 CASE 393 IS 394
%token CALL 397 GOTO 398 GOSUB 399 RETURN 400 STOP 401 END 402 CLEAR 403 HIGH 404 LOW 405
%token CLEARWDT 406 INPUT 407 OUTPUT 408 REVERSE 409 TOGGLE 410 NAP 411 PAUSE 412
%token PAUSEUS 413 SLEEP 414 RANDOM 415 PULSOUT 416 READ 417 WRITE 418 SWAP 419 COUNT 420
%token PULSIN 421 SOUND 422 PWM 424 RCTIME 425 ADCIN 426 HPWM 427 PEEK 428 POKE 429 POT 430
%token ON 431 OFF 432 INTERRUPT 433 LIST 434 LOOKUP 435 LOOKDOWN 436 LOOKUP2 439
%token LOOKDOWN2 440 I2CREAD 445 I2CWRITE 447 SHIFTIN 449 SHIFTOUT 450 DTMFOUT 454
%token BUTTON 459 FREQOUT 465 READCODE 468 WRITECODE 469 PEEKCODE 470 POKECODE 471
%token ERASECODE 474 ENABLE 484 DISABLE 485 RESUME 486 BANK 491 ASM 492 ENDASM 493 LET 494
%token INCLUDE 495 DEFINE 496 REM 513 WORD 514 BYTE 515 BIT 516

/* Prefix functions. */
%token ABS 476 COS 477 DCD 478 NCD 479 SIN 480 SQR 481 DIV32 483

/* Token classes of the lexer and the symbol kinds. */
%token DEFNAME 509 NUMBER 511 STRING 512 VARNAME 517 LABELNAME 518 NEWNAME 519 SYMNAME 521
%token MODIFIER 522 CONNAME 523 DATALABEL 524

/* Binary operators, with the spelling of the operator tokens that have no word. */
%token AND 526 OR 527 NOT 528 XOR 529
%token BITAND 530 "&" BITOR 531 "|" BITXOR 532 "^" BITNAND 533 "&/" BITNOR 534 "|/"
%token BITNXOR 535 "^/" EQ 536 "==" NOTEQ 537 "<>" LTEQ 538 "<=" GTEQ 539 ">="
%token MULHIGH 540 "**" MULMID 541 "*/" MOD 542 SHIFTL 543 "<<" SHIFTR 544 ">>"
%token MIN 545 MAX 546 DIG 547 REV 548 LT 549 "<" GT 550 ">" ANDNOT 553 ORNOT 554 XORNOT 555

/* I/O words that are parsed and then rejected. */
%token AUXIO 558 GET 559 PUT 560 POLLIN 561 POLLOUT 562 POLLMODE 563 POLLRUN 564 POLLWAIT 565

%destructor { delete $$.str; } STRING

/* Precedences, loosest first. The binary operators of expressions take seven levels, all
   left-associative; the constant expressions use the same tokens in the same relative order
   (& | ^, then + -, then * /, then << >>), so one table serves both. */
%precedence BEFORE_ERROR                      /* resolution 6: where an empty production (or */
                                              /*   the end of a ',' arg ',' clause) competes */
                                              /*   with shifting `error`, `error` is shifted */
%precedence SYMBOL_ALONE                      /* resolution 3: a SYMNAME followed by ( or [ */
%precedence '(' '['                           /*   starts the indexed form (production 143)  */
%precedence error                             /* resolution 6, and after the [ of an index */
                                              /*   `error` is the bracketed form 146         */
%left AND OR XOR ANDNOT ORNOT XORNOT                                /* level 1 */
%left "&" "|" "^" "&/" "|/" "^/"                                    /* level 2 */
%left '='                                                           /* level 3 */
%left "==" "<>" "<" ">" "<=" ">="                                   /* level 4 */
%left '+' '-'                                                       /* level 5 */
%left '*' '/' MOD "**" "*/"                                         /* level 6 */
%left "<<" ">>" MIN MAX DIG REV                                     /* level 7 */
%precedence PREFIX                            /* - ~ NOT SQR SIN NCD DCD COS DIV32 ABS */
%precedence NEGATIVE_STEP                     /* resolution 2: after STEP, a '-' is the */
                                              /*   negative-step form (production 383)    */

/* The three conflicts that precedence cannot settle are reduce/reduce conflicts, decided by
   the order of the productions in this file (bison takes the earlier production):
     then_mark (494) before if_stmt (14): a ':' after the commands of a one-line IF continues
       them (resolution 1);
     serin_item (216) before expr: var_ref (178): a variable followed by ',' in a SERIN item
       list is an item (resolution 4);
     arg: error (179) before open_list: error (123): an error token followed by ',' is an
       argument (resolution 5).
   A deterministic bison parser cannot declare reduce/reduce conflicts as expected (%expect-rr
   is for GLR parsers, and any %expect turns them into errors), so the build silences them and
   treats every shift/reduce conflict as an error; a test checks that exactly these three
   remain. */

%start program

%%

/* ---- Program structure ------------------------------------------------------------------- */

program
    : lines                                             /* 3 */
    | error                                             /* 4 */ { YYABORT; }
    ;

lines
    : lines statement eol                               /* 474 */
    | statement eol                                     /* 476 */
    ;

eol
    : '\n'                                              /* 477 */
    | ':'                                               /* 478 */
    ;

statement
    : %empty                                            /* 5 */ { $$.node = nullptr; }
    | error                                             /* 440 */
        {
            StatementError(scanner, "Syntax error.");
            $$.node = EmptyStatement();
        }
    | endasm_stmt                                       /* 441 */
    | at_line                                           /* 442 */
    | include_stmt                                      /* 443 */
    | enable_disable                                    /* 444 */
    | unsupported_stmt                                  /* 445 */
    | library_stmt                                      /* 448 */
    | rem_stmt                                          /* 449 */
    | symbol_decl                                       /* 450 */
    | con_decl                                          /* 451 */
    | define_stmt                                       /* 452 */
    | bank_decl                                         /* 453 */
    | eeprom_stmt                                       /* 454 */
    | data_stmt                                         /* 455 */
    | on_debug                                          /* 456 */
    | on_interrupt                                      /* 457 */
    | new_label                                         /* 458 */
    | label_stmt                                        /* 459 */
    | end_select                                        /* 460 */
    | case_else                                         /* 461 */
    | case_stmt                                         /* 462 */
    | select_case                                       /* 463 */
    | endif_stmt                                        /* 464 */
    | else_stmt                                         /* 465 */
    | if_stmt                                           /* 466 */
    | next_stmt                                         /* 467 */
    | for_stmt                                          /* 468 */
    | loop_stmt                                         /* 469 */
    | asm_stmt                                          /* 470 */
    | command                                           /* 471 */
    | list_stmt                                         /* 472 */
    | var_decl                                          /* 473 */
    ;

/* ---- Labels, jumps and interrupts -------------------------------------------------------- */

new_label
    : NEWNAME                                           /* 6 */
    ;

label_stmt
    : label_ref                                         /* 439 */
    ;

label_ref
    : LABELNAME                                         /* 149 */
    ;

label_arg
    : %empty                                            /* 64 */ { $$.node = nullptr; }
    | NEWNAME                                           /* 221 */
    | label_ref                                         /* 222 */
    ;

label_list
    : label_list ',' label_arg                          /* 219 */
    | label_arg                                         /* 220 */
    ;

jump_stmt
    : GOSUB NEWNAME                                     /* 397 */
    | GOTO NEWNAME                                      /* 398 */
    | GOSUB label_ref                                   /* 399 */
    | GOTO label_ref                                    /* 400 */
    | CALL NEWNAME                                      /* 401 */
    | CALL label_ref                                    /* 402 */
    ;

branch_stmt
    : BRANCHL arg ',' open_list label_list close_list   /* 377 */
    | BRANCH arg ',' open_list label_list close_list    /* 378 */
    ;

on_interrupt
    : ON INTERRUPT GOTO NEWNAME                         /* 395 */
    | ON INTERRUPT GOTO label_ref                       /* 396 */
    ;

on_debug
    : ON DEBUG GOTO NEWNAME                             /* 393 */
    | ON DEBUG GOTO label_ref                           /* 394 */
    ;

enable_disable
    : ENABLE                                            /* 62 */
    | DISABLE                                           /* 63 */
    | DISABLE DEBUG                                     /* 228 */
    | DISABLE INTERRUPT                                 /* 229 */
    | ENABLE DEBUG                                      /* 230 */
    | ENABLE INTERRUPT                                  /* 231 */
    ;

/* ---- Control flow ------------------------------------------------------------------------ */

/* then_mark stands before if_stmt so that it wins the reduce/reduce conflict on ':' after the
   commands of a one-line IF (resolution 1). */
then_mark
    : %empty                                            /* 494 */ { $$.node = nullptr; }
    ;

if_stmt
    : IF arg THEN then_cmds                             /* 14 */
    | IF arg                                            /* 15 */
    | IF arg THEN NEWNAME                               /* 391 */
    | IF arg THEN label_ref                             /* 392 */
    ;

then_cmds
    : %empty                                            /* 55 */ { $$.node = nullptr; }
    | then_cmds then_mark ':' command                   /* 286 */
    | command                                           /* 287 */
    ;

else_stmt
    : ELSE                                              /* 390 */
    ;

endif_stmt
    : ENDIF                                             /* 389 */
    ;

for_stmt
    : FOR assignment TO arg                             /* 16 */
    | FOR assignment TO arg STEP step_mark '-' arg      /* 383 */
    | FOR assignment TO arg STEP arg                    /* 384 */
    ;

step_mark
    : %empty %prec NEGATIVE_STEP                        /* 495 */ { $$.node = nullptr; }
    ;

next_stmt
    : NEXT                                              /* 17 */
    | NEXT var_ref                                      /* 382 */
    ;

loop_stmt
    : REPEAT                                            /* 385 */
    | UNTIL arg                                         /* 386 */
    | WEND                                              /* 387 */
    | WHILE arg                                         /* 388 */
    ;

select_case
    : SELECT CASE arg                                   /* 381 */
    ;

case_stmt
    : CASE case_items                                   /* 18 */
    ;

case_items
    : %empty                                            /* 71 */ { $$.node = nullptr; }
    | case_items ',' arg                                /* 194 */
    | arg                                               /* 195 */
    ;

case_else
    : CASE ELSE                                         /* 380 */
    ;

end_select
    : END SELECT                                        /* 379 */
    ;

/* ---- Assignment -------------------------------------------------------------------------- */

assignment
    : CONNAME '=' arg                                   /* 403 */
    | var_ref '=' arg                                   /* 404 */
    ;

let_stmt
    : LET assignment                                    /* 405 */ { $$ = $2; }
    ;

/* ---- Declarations ------------------------------------------------------------------------ */

var_decl
    : var_ref VAR var_ref system_opt                    /* 433 */
    | NEWNAME VAR var_ref system_opt                    /* 434 */
    | var_ref VAR type EXT                              /* 435 */
    | NEWNAME VAR type EXT                              /* 436 */
    | var_ref VAR type array_size_opt placement_opt system_opt    /* 437 */
    | NEWNAME VAR type array_size_opt placement_opt system_opt    /* 438 */
    ;

type
    : error                                             /* 130 */
        {
            StatementError(scanner, "Bad data type.");
            $$.n = qlx::TYPE_BYTE;
        }
    | BIT                                               /* 131 */
    | BYTE                                              /* 132 */
    | WORD                                              /* 133 */
    ;

array_size_opt
    : %empty                                            /* 118 */ { $$.n = 0; }
    | open_index const_expr close_index                 /* 139 */
    ;

placement_opt
    : %empty                                            /* 120 */ { $$.n = 0; }
    | error                                             /* 136 */
        {
            StatementError(scanner, "Bad BANK number.");
            $$.n = 0;
        }
    | placement                                         /* 137 */
    ;

placement
    : const_expr                                        /* 134 */
    | BANK                                              /* 135 */
    ;

system_opt
    : %empty                                            /* 119 */ { $$.n = 0; }
    | SYSTEM                                            /* 138 */
    ;

con_decl
    : CONNAME CON EXT                                   /* 408 */
    | CONNAME CON const_expr con_system_opt             /* 409 */
    | NEWNAME CON EXT                                   /* 410 */
    | NEWNAME CON const_expr con_system_opt             /* 411 */
    ;

con_system_opt
    : %empty                                            /* 13 */ { $$.n = 0; }
    | error                                             /* 406 */
        {
            StatementError(scanner, "Bad constant predicut.");
            $$.n = 0;
        }
    | SYSTEM                                            /* 407 */
    ;

symbol_decl
    : SYMBOL SYMNAME '=' const_expr                     /* 412 */
    | SYMBOL var_ref '=' var_ref                        /* 413 */
    | SYMBOL NEWNAME '=' const_expr                     /* 414 */
    | SYMBOL NEWNAME '=' var_ref                        /* 415 */
    ;

/* The DEFINE body is raw text read by the action: reduced without a lookahead. */
define_stmt
    : DEFINE DEFNAME                                    /* 416 */ { QLX_RAW_TEXT(416); }
    | DEFINE NEWNAME                                    /* 417 */ { QLX_RAW_TEXT(417); }
    ;

bank_decl
    : placement error                                   /* 418 */
        {
            StatementError(scanner, "Bad BANK statement.");
            $$.node = EmptyStatement();
        }
    | placement const_expr ',' const_expr               /* 419 */
    ;

eeprom_stmt
    : EEPROM error                                      /* 7 */
        {
            StatementError(scanner, "EEPROM statement.");
            $$.node = EmptyStatement();
        }
    | EEPROM const_expr ',' const_expr                  /* 430 */
    | EEPROM const_expr ',' open_list lookup_items close_list     /* 431 */
    | EEPROM open_list lookup_items close_list          /* 432 */
    ;

data_stmt
    : DATA data_items                                   /* 8 */
    | data_label_ref DATA data_items                    /* 9 */
    | NEWNAME DATA data_items                           /* 10 */
    ;

data_items
    : data_items ',' data_item                          /* 428 */
    | data_item                                         /* 429 */
    ;

data_item
    : %empty                                            /* 11 */ { $$.node = nullptr; }
    | const_expr                                        /* 12 */
    | type DATALABEL                                    /* 420 */
    | type open_index const_expr close_index            /* 421 */
    | type const_expr                                   /* 422 */
    | const_expr open_index const_expr close_index      /* 423 */
    | open_index const_expr close_index                 /* 424 */
    | '@' const_expr                                    /* 425 */
    | DATALABEL                                         /* 426 */
    | string                                            /* 427 */
    ;

/* ---- Source handling and directives ------------------------------------------------------ */

/* INCLUDE, ASM, @ and REM read raw source text in their actions: each is reduced as soon as its
   last token is shifted, without a lookahead. */
include_stmt
    : INCLUDE STRING                                    /* 126 */
        {
            QLX_RAW_TEXT(126);
            delete $2.str;
            $$.node = nullptr;
        }
    ;

asm_stmt
    : ASM                                               /* 129 */ { QLX_RAW_TEXT(129); }
    ;

endasm_stmt
    : ENDASM                                            /* 128 */
    ;

at_line
    : '@'                                               /* 127 */ { QLX_RAW_TEXT(127); }
    ;

rem_stmt
    : REM                                               /* 232 */ { QLX_RAW_TEXT(232); }
    ;

library_stmt
    : LIBRARY error                                     /* 223 */
        {
            ErrorAtLine(scanner, "LIBRARY, Bad parameter.");
            $$.node = EmptyStatement();
        }
    | LIBRARY STRING                                    /* 224 */
        {
            delete $2.str;
            $$.node = nullptr;
        }
    ;

list_stmt
    : LIST error                                        /* 225 */
        {
            StatementError(scanner, "Bad parameter to LIST command.");
            $$.node = nullptr;
        }
    | LIST OFF                                          /* 226 */
    | LIST ON                                           /* 227 */
    ;

unsupported_stmt
    : unsupported_kw item_list                          /* 121 */
    ;

unsupported_kw
    : AUXIO                                             /* 479 */
    | GET                                               /* 480 */
    | PUT                                               /* 481 */
    | POLLIN                                            /* 482 */
    | POLLOUT                                           /* 483 */
    | POLLMODE                                          /* 484 */
    | POLLRUN                                           /* 485 */
    | POLLWAIT                                          /* 486 */
    ;

/* ---- Commands ---------------------------------------------------------------------------- */

command
    : RESUME                                            /* 56 */
    | FREQOUT arg ',' arg ',' arg                       /* 57 */
    | LCDOUT out_items                                  /* 59 */
    | DEBUG out_items                                   /* 60 */
    | POKECODE data_items                               /* 61 */
    | lcdin_stmt                                        /* 233 */
    | usb_stmt                                          /* 234 */
    | x10_stmt                                          /* 235 */
    | i2c_stmt                                          /* 236 */
    | serial_io_stmt                                    /* 237 */
    | serin_serout                                      /* 238 */
    | lookup_stmt                                       /* 239 */
    | branch_stmt                                       /* 240 */
    | jump_stmt                                         /* 241 */
    | let_stmt                                          /* 242 */
    | assignment                                        /* 243 */
    | PEEKCODE arg ',' arg                              /* 244 */
    | WRITECODE arg ',' arg                             /* 245 */
    | READCODE arg ',' arg                              /* 246 */
    | ADCIN arg ',' arg                                 /* 247 */
    | SHIFTOUT arg ',' arg ',' arg ',' open_list shiftout_items close_list    /* 248 */
    | SHIFTIN arg ',' arg ',' arg ',' open_list shiftin_items close_list      /* 249 */
    | DTMFOUT arg ',' arg ',' arg ',' open_list item_list close_list          /* 250 */
    | DTMFOUT arg ',' open_list item_list close_list    /* 251 */
    | SOUND arg ',' open_list item_list close_list      /* 252 */
    | FREQOUT arg ',' arg ',' arg ',' arg               /* 253 */
    | RCTIME arg ',' arg ',' arg                        /* 254 */
    | PULSIN arg ',' arg ',' arg                        /* 255 */
    | POT arg ',' arg ',' arg                           /* 256 */
    | COUNT arg ',' arg ',' arg                         /* 257 */
    | READ arg ',' arg                                  /* 258 */
    | PEEK arg ',' arg                                  /* 259 */
    | HPWM arg ',' arg ',' arg                          /* 260 */
    | PWM arg ',' arg ',' arg                           /* 261 */
    | BUTTON arg ',' arg ',' arg ',' arg ',' arg ',' arg ',' label_arg        /* 262 */
    | SWAP arg ',' arg                                  /* 263 */
    | RANDOM arg                                        /* 264 */
    | WRITE arg ',' arg                                 /* 265 */
    | POKE arg ',' arg                                  /* 266 */
    | PULSOUT arg ',' arg                               /* 267 */
    | ERASECODE arg                                     /* 268 */
    | SLEEP arg                                         /* 269 */
    | PAUSEUS arg                                       /* 270 */
    | PAUSE arg                                         /* 271 */
    | NAP arg                                           /* 272 */
    | TOGGLE arg                                        /* 273 */
    | REVERSE arg                                       /* 274 */
    | LOW arg                                           /* 275 */
    | HIGH arg                                          /* 276 */
    | OUTPUT arg                                        /* 277 */
    | INPUT arg                                         /* 278 */
    | RESUME label_ref                                  /* 279 */
    | RESUME NEWNAME                                    /* 280 */
    | END                                               /* 281 */
    | CLEARWDT                                          /* 282 */
    | CLEAR                                             /* 283 */
    | STOP                                              /* 284 */
    | RETURN                                            /* 285 */
    ;

lcdin_stmt
    : LCDIN arg ',' open_list var_list close_list       /* 288 */
    | LCDIN open_list var_list close_list               /* 289 */
    ;

usb_stmt
    : USBINIT                                           /* 290 */
    | USBIN arg ',' arg ',' arg ',' label_arg           /* 291 */
    | USBOUT arg ',' arg ',' arg ',' label_arg          /* 292 */
    ;

x10_stmt
    : XIN arg ',' arg ',' xin_clause open_list var_list close_list            /* 295 */
    | XOUT arg ',' arg ',' open_list shiftout_items close_list                /* 296 */
    ;

xin_clause
    : %empty %prec BEFORE_ERROR                         /* 54 */ { $$.node = nullptr; }
    | arg ',' NEWNAME ','                               /* 293 */
    | arg ',' label_ref ','                             /* 294 */
    ;

i2c_stmt
    : I2CREAD arg ',' arg ',' arg                       /* 20 */
    | I2CREAD arg ',' arg ',' arg ',' item_list         /* 21 */
    | I2CREAD arg ',' arg ',' arg ',' open_list i2c_read_items close_list    /* 22 */
    | I2CREAD arg ',' arg ',' arg ',' item_list ',' open_list i2c_read_items close_list
                                                        /* 23 */
    | I2CWRITE arg ',' arg ',' arg                      /* 24 */
    | I2CWRITE arg ',' arg ',' arg ',' item_list        /* 25 */
    | I2CWRITE arg ',' arg ',' arg ',' open_list i2c_write_items close_list  /* 26 */
    | I2CWRITE arg ',' arg ',' arg ',' item_list ',' open_list i2c_write_items close_list
                                                        /* 27 */
    | I2CREAD error                                     /* 28 */
        {
            StatementError(scanner, "I2CREAD");
            $$.node = EmptyStatement();
        }
    | I2CWRITE error                                    /* 29 */
        {
            StatementError(scanner, "I2CWRITE");
            $$.node = EmptyStatement();
        }
    | I2CWRITE arg ',' arg ',' arg ',' item_list ',' open_list i2c_write_items close_list
      ',' label_ref                                     /* 358 */
    | I2CWRITE arg ',' arg ',' arg ',' open_list i2c_write_items close_list ',' label_ref
                                                        /* 359 */
    | I2CWRITE arg ',' arg ',' arg ',' item_list ',' label_ref               /* 360 */
    | I2CWRITE arg ',' arg ',' arg ',' label_ref        /* 361 */
    | I2CREAD arg ',' arg ',' arg ',' item_list ',' open_list i2c_read_items close_list
      ',' label_ref                                     /* 362 */
    | I2CREAD arg ',' arg ',' arg ',' open_list i2c_read_items close_list ',' label_ref
                                                        /* 363 */
    | I2CREAD arg ',' arg ',' arg ',' item_list ',' label_ref                /* 364 */
    | I2CREAD arg ',' arg ',' arg ',' label_ref         /* 365 */
    ;

serin_serout
    : SERIN arg ',' arg ',' serin_items                 /* 30 */
    | SERIN arg ',' arg ',' arg ',' label_ref ',' serin_items                /* 31 */
    | SERIN arg ',' arg ',' arg ',' NEWNAME ',' serin_items                  /* 32 */
    | SERIN arg ',' arg ',' open_list item_list close_list                   /* 33 */
    | SERIN arg ',' arg ',' arg ',' label_ref ',' open_list item_list close_list
                                                        /* 34 */
    | SERIN arg ',' arg ',' arg ',' NEWNAME ',' open_list item_list close_list
                                                        /* 35 */
    | SERIN arg ',' arg ',' open_list item_list close_list ',' serin_items   /* 36 */
    | SERIN arg ',' arg ',' arg ',' label_ref ',' open_list item_list close_list ','
      serin_items                                       /* 37 */
    | SERIN arg ',' arg ',' arg ',' NEWNAME ',' open_list item_list close_list ','
      serin_items                                       /* 38 */
    | SEROUT arg ',' arg ',' arg ',' NEWNAME ',' open_list item_list close_list
                                                        /* 355 */
    | SEROUT arg ',' arg ',' arg ',' label_ref ',' open_list item_list close_list
                                                        /* 356 */
    | SEROUT arg ',' arg ',' open_list item_list close_list                  /* 357 */
    ;

serial_io_stmt
    : OWIN arg ',' arg                                  /* 39 */
    | OWIN arg ',' arg ',' open_list in_items close_list                     /* 40 */
    | OWOUT arg ',' arg                                 /* 41 */
    | OWOUT arg ',' arg ',' open_list out_items close_list                   /* 42 */
    | OWOUT arg ',' arg ',' open_list out_items close_list ',' label_arg     /* 336 */
    | OWOUT arg ',' arg ',' label_arg                   /* 337 */
    | OWIN arg ',' arg ',' open_list in_items close_list ',' label_arg       /* 338 */
    | OWIN arg ',' arg ',' label_arg                    /* 339 */
    | DEBUGIN label_arg timeout_clause ',' open_list in_items close_list     /* 340 */
    | DEBUGIN arg ',' label_arg ',' open_list in_items close_list            /* 341 */
    | DEBUGIN label_arg ',' open_list in_items close_list                    /* 342 */
    | DEBUGIN open_list in_items close_list             /* 343 */
    | hserout_kw open_list out_items close_list         /* 344 */
    | hserin_kw label_arg timeout_clause ',' open_list in_items close_list   /* 345 */
    | hserin_kw arg ',' label_arg ',' open_list in_items close_list          /* 346 */
    | hserin_kw label_arg ',' open_list in_items close_list                  /* 347 */
    | hserin_kw open_list in_items close_list           /* 348 */
    | SEROUT2 pin_spec mode_clause serout2_clause open_list out_items close_list
                                                        /* 349 */
    | SEROUT2 pin_spec mode_clause ',' open_list out_items close_list        /* 350 */
    | SERIN2 pin_spec mode_clause parity_clause timeout_clause ',' open_list in_items
      close_list                                        /* 351 */
    | SERIN2 pin_spec mode_clause timeout_clause ',' open_list in_items close_list
                                                        /* 352 */
    | SERIN2 pin_spec mode_clause parity_clause ',' open_list in_items close_list
                                                        /* 353 */
    | SERIN2 pin_spec mode_clause ',' open_list in_items close_list          /* 354 */
    ;

hserout_kw
    : HSEROUT2                                          /* 332 */
    | HSEROUT                                           /* 333 */
    ;

hserin_kw
    : HSERIN2                                           /* 334 */
    | HSERIN                                            /* 335 */
    ;

lookup_stmt
    : LOOKDOWN2 arg ',' compare_op open_list item_list close_list ',' var_ref /* 373 */
    | LOOKUP2 arg ',' open_list item_list close_list ',' var_ref             /* 374 */
    | LOOKDOWN arg ',' open_list lookup_items close_list ',' var_ref         /* 375 */
    | LOOKUP arg ',' open_list lookup_items close_list ',' var_ref           /* 376 */
    ;

compare_op
    : %empty %prec BEFORE_ERROR                         /* 19 */ { $$.n = 0; }
    | error                                             /* 366 */
        {
            StatementError(scanner, "Bad comparison operator.");
            $$.n = 0;
        }
    | ">="                                              /* 367 */
    | "<="                                              /* 368 */
    | "<"                                               /* 369 */
    | ">"                                               /* 370 */
    | "<>"                                              /* 371 */
    | '='                                               /* 372 */
    ;

/* ---- Argument lists ---------------------------------------------------------------------- */

item_list
    : %empty %prec BEFORE_ERROR                         /* 70 */ { $$.node = nullptr; }
    | item_list ',' string                              /* 196 */
    | item_list ',' '#' arg                             /* 197 */
    | item_list ',' arg                                 /* 198 */
    | string                                            /* 199 */
    | '#' arg                                           /* 200 */
    | arg                                               /* 201 */
    ;

lookup_items
    : %empty                                            /* 69 */ { $$.node = nullptr; }
    | lookup_items ',' data_label_ref                   /* 202 */
    | lookup_items ',' string                           /* 203 */
    | lookup_items ',' const_expr                       /* 204 */
    | data_label_ref                                    /* 205 */
    | string                                            /* 206 */
    | const_expr                                        /* 207 */
    ;

i2c_write_items
    : %empty %prec BEFORE_ERROR                         /* 77 */ { $$.node = nullptr; }
    | i2c_write_items ',' string                        /* 180 */
    | i2c_write_items ',' STR array_count_item          /* 181 */
    | i2c_write_items ',' arg                           /* 182 */
    | string                                            /* 183 */
    | STR var_count_item                                /* 184 */
    | arg                                               /* 185 */
    ;

i2c_read_items
    : %empty                                            /* 67 */ { $$.node = nullptr; }
    | i2c_read_items ',' STR array_count_item           /* 209 */
    | i2c_read_items ',' var_ref                        /* 210 */
    | STR array_count_item                              /* 211 */
    | var_ref                                           /* 212 */
    ;

array_count_item
    : var_ref                                           /* 68 */
    | var_ref '\\' arg                                  /* 208 */
    ;

var_count_item
    : var_ref                                           /* 72 */
    | var_ref '\\' arg                                  /* 193 */
    ;

bits_item
    : arg                                               /* 73 */
    | arg '\\' arg                                      /* 74 */
    | arg '\\' arg '\\' arg                             /* 192 */
    ;

shiftin_items
    : %empty                                            /* 75 */ { $$.node = nullptr; }
    | shiftin_items ',' var_count_item                  /* 190 */
    | var_count_item                                    /* 191 */
    ;

shiftout_items
    : %empty %prec BEFORE_ERROR                         /* 76 */ { $$.node = nullptr; }
    | shiftout_items ',' string                         /* 186 */
    | shiftout_items ',' bits_item                      /* 187 */
    | string                                            /* 188 */
    | bits_item                                         /* 189 */
    ;

var_list
    : %empty                                            /* 66 */ { $$.node = nullptr; }
    | var_list ',' var_ref                              /* 213 */
    | var_ref                                           /* 214 */
    ;

/* serin_item stands before expr: var_ref so that it wins the reduce/reduce conflict on ','
   (resolution 4). */
serin_item
    : '#' var_ref                                       /* 215 */
    | var_ref                                           /* 216 */
    ;

serin_items
    : %empty                                            /* 65 */ { $$.node = nullptr; }
    | serin_items ',' serin_item                        /* 217 */
    | serin_item                                        /* 218 */
    ;

in_items
    : %empty                                            /* 44 */ { $$.node = nullptr; }
    | WAITSTR var_ref                                   /* 45 */
    | STR var_ref                                       /* 46 */
    | STR var_ref '\\' arg                              /* 47 */
    | in_items ',' WAITSTR var_ref                      /* 48 */
    | in_items ',' STR var_ref                          /* 49 */
    | in_items ',' STR var_ref '\\' arg                 /* 50 */
    | in_items ',' '#' var_ref                          /* 309 */
    | in_items ',' STR var_ref '\\' arg '\\' arg        /* 310 */
    | in_items ',' WAITSTR var_ref '\\' arg             /* 311 */
    | in_items ',' WAIT '(' item_list ')'               /* 312 */
    | in_items ',' SKIP arg                             /* 313 */
    | in_items ',' NUMFMT var_ref                       /* 314 */
    | in_items ',' var_ref                              /* 315 */
    | '#' var_ref                                       /* 316 */
    | STR var_ref '\\' arg '\\' arg                     /* 317 */
    | WAITSTR var_ref '\\' arg                          /* 318 */
    | WAIT '(' item_list ')'                            /* 319 */
    | SKIP arg                                          /* 320 */
    | NUMFMT var_ref                                    /* 321 */
    | NEWNAME var_ref                                   /* 322 */
    | var_ref                                           /* 323 */
    ;

out_items
    : %empty %prec BEFORE_ERROR                         /* 51 */ { $$.node = nullptr; }
    | STR var_ref                                       /* 52 */
    | out_items ',' STR var_ref                         /* 53 */
    | out_items ',' string                              /* 297 */
    | out_items ',' STR var_ref '\\' arg                /* 298 */
    | out_items ',' REP arg '\\' arg                    /* 299 */
    | out_items ',' '#' arg                             /* 300 */
    | out_items ',' NUMFMT arg                          /* 301 */
    | out_items ',' arg                                 /* 302 */
    | string                                            /* 303 */
    | STR var_ref '\\' arg                              /* 304 */
    | REP arg '\\' arg                                  /* 305 */
    | '#' arg                                           /* 306 */
    | NUMFMT arg                                        /* 307 */
    | arg                                               /* 308 */
    ;

timeout_clause
    : ',' arg ',' timeout_mark NEWNAME                  /* 324 */
    | ',' arg ',' timeout_mark label_ref                /* 325 */
    ;

timeout_mark
    : %empty                                            /* 475 */ { $$.node = nullptr; }
    ;

serout2_clause
    : ',' arg ',' %prec BEFORE_ERROR                    /* 43 */
    | ',' arg ',' arg ',' label_arg ','                 /* 326 */
    | ',' arg ',' label_arg ','                         /* 327 */
    ;

parity_clause
    : ',' NEWNAME                                       /* 328 */
    | ',' label_ref                                     /* 329 */
    ;

mode_clause
    : ',' arg                                           /* 330 */
    ;

pin_spec
    : bits_item                                         /* 331 */
    ;

/* ---- Expressions and operands ------------------------------------------------------------ */

/* arg: error stands before open_list: error so that it wins the reduce/reduce conflict on ','
   (resolution 5). */
arg
    : expr                                              /* 78 */
    | error                                             /* 179 */
        {
            if (g_ctx.nPass == 0) ErrorAtLine(scanner, "Bad expression.");
            $$.node = ZeroOperand();
        }
    ;

expr
    : expr '=' expr                                     /* 79 */
    | expr '+' expr                                     /* 80 */
    | expr '-' expr                                     /* 81 */
    | expr '*' expr                                     /* 82 */
    | expr '/' expr                                     /* 83 */
    | expr MOD expr                                     /* 84 */
    | expr "**" expr                                    /* 85 */
    | expr "*/" expr                                    /* 86 */
    | expr "==" expr                                    /* 87 */
    | expr "<>" expr                                    /* 88 */
    | expr ">" expr                                     /* 89 */
    | expr "<" expr                                     /* 90 */
    | expr ">=" expr                                    /* 91 */
    | expr "<=" expr                                    /* 92 */
    | expr AND expr                                     /* 93 */
    | expr OR expr                                      /* 94 */
    | expr XOR expr                                     /* 95 */
    | expr "&" expr                                     /* 96 */
    | expr "|" expr                                     /* 97 */
    | expr "^" expr                                     /* 98 */
    | expr "&/" expr                                    /* 99 */
    | expr "|/" expr                                    /* 100 */
    | expr "^/" expr                                    /* 101 */
    | expr ANDNOT expr                                  /* 102 */
    | expr ORNOT expr                                   /* 103 */
    | expr XORNOT expr                                  /* 104 */
    | '-' expr %prec PREFIX                             /* 156 */ { $$ = $2; }
    | '~' expr %prec PREFIX                             /* 157 */ { $$ = $2; }
    | NOT expr %prec PREFIX                             /* 158 */ { $$ = $2; }
    | SQR expr %prec PREFIX                             /* 159 */ { $$ = $2; }
    | SIN expr %prec PREFIX                             /* 160 */ { $$ = $2; }
    | NCD expr %prec PREFIX                             /* 161 */ { $$ = $2; }
    | DCD expr %prec PREFIX                             /* 162 */ { $$ = $2; }
    | COS expr %prec PREFIX                             /* 163 */ { $$ = $2; }
    | DIV32 expr %prec PREFIX                           /* 164 */ { $$ = $2; }
    | ABS expr %prec PREFIX                             /* 165 */ { $$ = $2; }
    | '(' expr ')'                                      /* 166 */ { $$ = $2; }
    | expr ">>" expr                                    /* 167 */
    | expr "<<" expr                                    /* 168 */
    | expr REV expr                                     /* 169 */
    | expr DIG expr                                     /* 170 */
    | expr MAX expr                                     /* 171 */
    | expr MIN expr                                     /* 172 */
    | symbol_ref                                        /* 173 */
    | data_label_ref                                    /* 174 */
    | const_ref                                         /* 175 */
    | is_ref                                            /* 176 */
    | number                                            /* 177 */
    | var_ref                                           /* 178 */
    ;

var_ref
    : VARNAME                                           /* 113 */
    | VARNAME open_index arg close_index                /* 114 */
    | VARNAME MODIFIER                                  /* 115 */
    | VARNAME open_index arg close_index MODIFIER       /* 116 */
    | VARNAME '[' error ']'                             /* 146 */
        {
            if (g_ctx.nPass != 0) ErrorAtLine(scanner, "Bad array expression.");
        }
    | VARNAME open_index arg close_index MODIFIER open_index arg close_index  /* 147 */
    | VARNAME MODIFIER open_index arg close_index       /* 148 */
    ;

open_index
    : '['                                               /* 489 */
    | '('                                               /* 490 */
    ;

close_index
    : ']'                                               /* 491 */
    | ')'                                               /* 492 */
    ;

open_list
    : error                                             /* 123 */
        {
            StatementError(scanner, "Expected '['.");
            $$.n = '[';
        }
    | '['                                               /* 487 */
    ;

close_list
    : error                                             /* 122 */
        {
            StatementError(scanner, "Expected ']'.");
            $$.n = ']';
        }
    | ']'                                               /* 488 */
    ;

symbol_ref
    : SYMNAME %prec SYMBOL_ALONE                        /* 117 */
    | SYMNAME open_index const_expr close_index         /* 143 */
    ;

data_label_ref
    : DATALABEL                                         /* 141 */
    ;

const_ref
    : CONNAME                                           /* 142 */
    ;

is_ref
    : IS                                                /* 144 */
    ;

number
    : NUMBER                                            /* 145 */
    ;

string
    : STRING                                            /* 140 */
        {
            delete $1.str;
            $$.node = nullptr;
        }
    ;

const_expr
    : cexpr                                             /* 105 */
    ;

cexpr
    : cexpr '+' cexpr                                   /* 106 */
    | cexpr '-' cexpr                                   /* 107 */
    | cexpr '*' cexpr                                   /* 108 */
    | cexpr '/' cexpr                                   /* 109 */
    | cexpr "&" cexpr                                   /* 110 */
    | cexpr "|" cexpr                                   /* 111 */
    | cexpr "^" cexpr                                   /* 112 */
    | cexpr ">>" cexpr                                  /* 150 */
    | cexpr "<<" cexpr                                  /* 151 */
    | symbol_ref                                        /* 152 */
    | is_ref                                            /* 153 */
    | const_ref                                         /* 154 */
    | number                                            /* 155 */
    ;

%%

/* The lexer side of the engine, and the hook run before each reduction. Both use the parse
   tables, which are visible only here. */

#include "codegen/TreeNode.h"
#include "frontend/Lexer.h"
#include "frontend/Token.h"

namespace qlx::parser {
namespace {

// The tokens whose value is the symbol record rather than a number.
bool CarriesSymbol(int token) {
    switch (token) {
        case TOK_NUMFMT: case TOK_REP: case TOK_SKIP: case TOK_STR: case TOK_WAIT:
        case TOK_WAITSTR: case TOK_BANK: case TOK_DEFNAME: case TOK_VARNAME:
        case TOK_LABELNAME: case TOK_NEWNAME: case TOK_SYMNAME: case TOK_MODIFIER:
        case TOK_CONNAME: case TOK_DATALABEL:
            return true;
        default:
            return false;
    }
}

// Whether `state` does anything with `token` other than report an error: shift it, reduce on
// it, or reduce by the state's default. This is the engine's own decision, read from the same
// tables.
bool StateAccepts(int state, int token) {
    const int kind = YYTRANSLATE(token);
    int n = yypact[state];
    if (yypact_value_is_default(n)) return true;
    n += kind;
    if (0 <= n && n <= YYLAST && yycheck[n] == kind) return !yytable_value_is_error(yytable[n]);
    return yydefact[state] != 0;
}

// Reads the next token from the lexer. A token the lexer cannot finish ends the run; any other
// negative answer counts as the end of input.
int ReadToken(SourceScanner& scanner, RunState& run, YYSTYPE& value) {
    value.node = nullptr;
    if (run.lexerAborted) return TOK_YYEOF;
    TokenValue token;
    int code = nextToken(scanner, token);
    if (code == TOKEN_ABORT) {
        run.lexerAborted = true;
        return TOK_YYEOF;
    }
    if (code < 0) code = TOK_YYEOF;
    if (code == TOK_STRING)
        value.str = token.str;
    else if (CarriesSymbol(code))
        value.sym = token.sym;
    else
        value.n = token.n;
    return code;
}

}  // namespace

bool BeforeReduction(const SourceScanner& scanner, RunState& run, int rule, int& lookahead,
                     YYSTYPE& lookaheadValue, int recovering) {
    if (run.lexerAborted) return true;
    // The nodes an action makes carry the position the scanner has reached.
    SetBuildPosition(scanner.line, scanner.inputFile, g_ctx.pszSource);
    // The engine's rule 1 is the start production; the written ones follow from rule 2.
    TraceReduction(rule - 1);
    if (recovering == 3 && lookahead != TOK_YYEMPTY) {
        run.pending = PendingToken{lookahead, lookaheadValue};
        lookahead = TOK_YYEMPTY;
    }
    return false;
}

// The engine's rule count includes the start production.
int ProductionCount() { return YYNRULES - 1; }

}  // namespace qlx::parser

int yylex(YYSTYPE* value, YYLTYPE*, qlx::SourceScanner& scanner, qlx::parser::RunState& run,
          int state, int recovering) {
    for (;;) {
        int token;
        if (run.pending) {
            token = run.pending->token;
            *value = run.pending->value;
            run.pending.reset();
        } else {
            token = qlx::parser::ReadToken(scanner, run, *value);
        }
        // Right after an error, before anything has been shifted, a token that the current
        // state cannot use is dropped and the next one is tried in the same state. The end of
        // input always goes to the engine, which then ends the run.
        if (recovering != 3 || token == TOK_YYEOF || qlx::parser::StateAccepts(state, token))
            return token;
        yydestruct("Error: discarding", YYTRANSLATE(token), value, nullptr, scanner, run);
    }
}

// Syntax errors are reported by the actions of the error productions, and a parser stack
// overflow ends the run silently.
void yyerror(YYLTYPE*, qlx::SourceScanner&, qlx::parser::RunState&, const char*) {}
