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
#include <memory>
#include <string>

#include "codegen/Builders.h"
#include "codegen/CommandLowering.h"
#include "codegen/SerialLowering.h"
#include "codegen/SerialLoweringItems.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "parser/ActionSupport.h"
#include "parser/Actions.h"
#include "parser/Parser.h"
#include "parser/ParserProbes.h"
#include "symbols/DataDeclarations.h"
#include "symbols/Declarations.h"
#include "symbols/Symbol.h"

/* The stacks have a fixed size and never grow: when the last slot is filled the engine offers
   to enlarge them (yyoverflow), nothing changes but the run's note of it, and the run ends with
   result 1. Filling the last slot is what stops it, so one slot more lets exactly kParserDepth
   states be stacked. */
#define YYINITDEPTH (qlx::kParserDepth + 1)
#define YYMAXDEPTH (qlx::kParserDepth + 1)
#define yyoverflow(...) ((void)(run.stackOverflow = true))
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

/* The actions name the builders, node kinds, symbol flags and declaration functions of the
   compiler without qualification. */
using namespace qlx;
using namespace qlx::parser;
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

/* Later statement words beside the original table. */
%token ELSEIF 566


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
    : lines                                             /* 3 */ { FinishProgram($1.node); }
    | error                                             /* 4 */ { YYABORT; }
    ;

lines
    : lines statement eol                               /* 474 */
        { $$.node = AppendStatement($1.node, $2.node); }
    | statement eol                                     /* 476 */
        { $$.node = AppendStatement(nullptr, $1.node); }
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
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | at_line                                           /* 442 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | include_stmt                                      /* 443 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | enable_disable                                    /* 444 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | unsupported_stmt                                  /* 445 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | library_stmt                                      /* 448 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | rem_stmt                                          /* 449 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | symbol_decl                                       /* 450 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | con_decl                                          /* 451 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | define_stmt                                       /* 452 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | bank_decl                                         /* 453 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | eeprom_stmt                                       /* 454 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | data_stmt                                         /* 455 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | on_debug                                          /* 456 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | on_interrupt                                      /* 457 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | new_label                                         /* 458 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | label_stmt                                        /* 459 */
        { $$.node = DirectiveStatement(scanner, $1.node); }
    | end_select                                        /* 460 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | case_else                                         /* 461 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | case_stmt                                         /* 462 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | select_case                                       /* 463 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | endif_stmt                                        /* 464 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | else_stmt                                         /* 465 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | elseif_stmt                                       /* 601 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | if_stmt                                           /* 466 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | next_stmt                                         /* 467 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | for_stmt                                          /* 468 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | loop_stmt                                         /* 469 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | asm_stmt                                          /* 470 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | command                                           /* 471 */
        { $$.node = ExecutableStatement(scanner, $1.node); }
    | list_stmt                                         /* 472 */ { $$.node = $1.node; }
    | var_decl                                          /* 473 */ { $$.node = $1.node; }
    ;

/* ---- Labels, jumps and interrupts -------------------------------------------------------- */

new_label
    : NEWNAME                                           /* 6 */
        { $$.node = NewLabelStatement($1.sym); }
    ;

label_stmt
    : label_ref                                         /* 439 */
        { $$.node = LabelStatement(scanner, $1.node); }
    ;

label_ref
    : LABELNAME                                         /* 149 */ { $$.node = LabelLeaf($1.sym); }
    ;

label_arg
    : %empty                                            /* 64 */ { $$.node = nullptr; }
    | NEWNAME                                           /* 221 */ { $$.node = NotALabel(scanner, $1.sym); }
    | label_ref                                         /* 222 */
    ;

label_list
    : label_list ',' label_arg                          /* 219 */
        { $$.node = LabelList(scanner, $1.node, $3.node); }
    | label_arg                                         /* 220 */
    ;

jump_stmt
    : GOSUB NEWNAME                                     /* 397 */
        { $$.node = UndefinedLabel(scanner, $2.sym); }
    | GOTO NEWNAME                                      /* 398 */
        { $$.node = UndefinedLabel(scanner, $2.sym); }
    | GOSUB label_ref                                   /* 399 */
        { $$.node = BuildCommand(TOK_GOSUB, {$2.node}); }
    | GOTO label_ref                                    /* 400 */
        { $$.node = BuildCommand(TOK_GOTO, {$2.node}); }
    | CALL NEWNAME                                      /* 401 */
        { $$.node = CallExternal($2.sym); }
    | CALL label_ref                                    /* 402 */
        { $$.node = BuildCommand(TOK_CALL, {$2.node}); }
    ;

branch_stmt
    : BRANCHL arg ',' open_list label_list close_list   /* 377 */
        { $$.node = BuildBranch(TOK_BRANCHL, $2.node, $5.node, scanner.line); }
    | BRANCH arg ',' open_list label_list close_list    /* 378 */
        { $$.node = BuildBranch(TOK_BRANCH, $2.node, $5.node, scanner.line); }
    ;

on_interrupt
    : ON INTERRUPT GOTO NEWNAME                         /* 395 */
        { $$.node = UndefinedLabel(scanner, $4.sym); }
    | ON INTERRUPT GOTO label_ref                       /* 396 */
        { $$.node = OnInterrupt($4.node); }
    ;

on_debug
    : ON DEBUG GOTO NEWNAME                             /* 393 */
        { $$.node = UndefinedLabel(scanner, $4.sym); }
    | ON DEBUG GOTO label_ref                           /* 394 */ { $$.node = OnDebug($4.node); }
    ;

enable_disable
    : ENABLE                                            /* 62 */ { $$.node = EnableAll(); }
    | DISABLE                                           /* 63 */ { $$.node = DisableAll(); }
    | DISABLE DEBUG                                     /* 228 */ { $$.node = DisableDebug(); }
    | DISABLE INTERRUPT                                 /* 229 */ { $$.node = DisableInterrupt(); }
    | ENABLE DEBUG                                      /* 230 */ { $$.node = EnableDebug(); }
    | ENABLE INTERRUPT                                  /* 231 */ { $$.node = EnableInterrupt(); }
    ;

/* ---- Control flow ------------------------------------------------------------------------ */

/* then_mark stands before if_stmt so that it wins the reduce/reduce conflict on ':' after the
   commands of a one-line IF (resolution 1). */
then_mark
    : %empty                                            /* 494 */ { $$.node = nullptr; }
    ;

if_stmt
    : IF arg THEN then_cmds                             /* 14 */
        { $$.node = IfThen($2.node, $4.node); }
    | IF arg                                            /* 15 */
        { $$.node = IfWithoutThen(scanner); }
    | IF arg THEN NEWNAME                               /* 391 */
        { $$.node = UndefinedLabel(scanner, $4.sym); }
    | IF arg THEN label_ref                             /* 392 */
        { $$.node = IfThenLabel($2.node, $4.node); }
    ;

then_cmds
    : %empty                                            /* 55 */ { $$.node = nullptr; }
    | then_cmds then_mark ':' command                   /* 286 */
        { $$.node = Sequence($1.node, $4.node); }
    | command                                           /* 287 */
    ;

else_stmt
    : ELSE                                              /* 390 */ { $$.node = PlainNode(ST_ELSE); }
    ;

/* ELSEIF c THEN closes the arm before it and opens one more arm of the same IF block. */
elseif_stmt
    : ELSEIF arg THEN                                   /* 602 */
        { $$.node = ElseIf($2.node); }
    | ELSEIF arg                                        /* 603 */
        { $$.node = ElseIfWithoutThen(scanner); }
    ;

endif_stmt
    : ENDIF                                             /* 389 */ { $$.node = PlainNode(ST_ENDIF); }
    ;

for_stmt
    : FOR assignment TO arg                             /* 16 */
        { $$.node = BuildFor(ST_FOR, $2.node, $4.node, nullptr, 0); }
    | FOR assignment TO arg STEP step_mark '-' arg      /* 383 */
        { $$.node = BuildFor(ST_FOR, $2.node, $4.node, $8.node, '-'); }
    | FOR assignment TO arg STEP arg                    /* 384 */
        { $$.node = BuildFor(ST_FOR, $2.node, $4.node, $6.node, 0); }
    ;

step_mark
    : %empty %prec NEGATIVE_STEP                        /* 495 */ { $$.node = nullptr; }
    ;

next_stmt
    : NEXT                                              /* 17 */
        { $$.node = NextStatement(nullptr); }
    | NEXT var_ref                                      /* 382 */
        { $$.node = NextStatement($2.node); }
    ;

loop_stmt
    : REPEAT                                            /* 385 */
        { $$.node = PlainNode(ST_REPEAT); }
    | UNTIL arg                                         /* 386 */
        { $$.node = BuildCondition(ST_UNTIL, $2.node); }
    | WEND                                              /* 387 */ { $$.node = PlainNode(ST_WEND); }
    | WHILE arg                                         /* 388 */
        { $$.node = BuildCondition(ST_WHILE, $2.node); }
    ;

select_case
    : SELECT CASE arg                                   /* 381 */ { $$.node = SelectCase($3.node); }
    ;

case_stmt
    : CASE case_items                                   /* 18 */
        { $$.node = CaseStatement(scanner, $2.node); }
    ;

case_items
    : %empty                                            /* 71 */ { $$.node = nullptr; }
    | case_items ',' arg                                /* 194 */
        { $$.node = CaseItems($1.node, $3.node); }
    | arg                                               /* 195 */
    ;

case_else
    : CASE ELSE                                         /* 380 */
        { $$.node = PlainNode(ST_CASEELSE); }
    ;

end_select
    : END SELECT                                        /* 379 */
        { $$.node = PlainNode(ST_ENDSELECT); }
    ;

/* ---- Assignment -------------------------------------------------------------------------- */

assignment
    : CONNAME '=' arg                                   /* 403 */
        { $$.node = ConstantAssignment(scanner); }
    | var_ref '=' arg                                   /* 404 */
        { $$.node = Assignment($1.node, $3.node); }
    ;

let_stmt
    : LET assignment                                    /* 405 */ { $$ = $2; }
    ;

/* ---- Declarations ------------------------------------------------------------------------ */

var_decl
    : var_ref VAR var_ref system_opt                    /* 433 */
        { AliasStatement(SiteOf(scanner), $1.node, $3.node, $4.n != 0); $$.node = Declared(); }
    | NEWNAME VAR var_ref system_opt                    /* 434 */
        { DeclareAliasName(SiteOf(scanner), $1.sym); $$.node = Declared(); }
    | var_ref VAR type EXT                              /* 435 */
        { RepeatVariable(SiteOf(scanner)); $$.node = Declared(); }
    | NEWNAME VAR type EXT                              /* 436 */
        { DeclareExternalVariable(SiteOf(scanner), $1.sym, $3.n); $$.node = Declared(); }
    | var_ref VAR type array_size_opt placement_opt system_opt    /* 437 */
        { RepeatVariable(SiteOf(scanner)); $$.node = Declared(); }
    | NEWNAME VAR type array_size_opt placement_opt system_opt    /* 438 */
        {
            DeclareVariable(SiteOf(scanner), $1.sym, $3.n, $4.n, $5.n, $6.n != 0);
            $$.node = Declared();
        }
    ;

type
    : error                                             /* 130 */
        {
            StatementError(scanner, "Bad data type.");
            $$.n = qlx::TYPE_BYTE;
        }
    | BIT                                               /* 131 */ { $$.n = TYPE_BIT; }
    | BYTE                                              /* 132 */ { $$.n = TYPE_BYTE; }
    | WORD                                              /* 133 */ { $$.n = TYPE_WORD; }
    ;

array_size_opt
    : %empty                                            /* 118 */ { $$.n = 0; }
    | open_index const_expr close_index                 /* 139 */
        { $$.n = Dimension(scanner, $1.n, $2.node, $3.n); }
    ;

placement_opt
    : %empty                                            /* 120 */ { $$.n = 0; }
    | error                                             /* 136 */
        {
            StatementError(scanner, "Bad BANK number.");
            $$.n = 0;
        }
    | placement                                         /* 137 */
        { $$.n = CheckedPlacement(SiteOf(scanner), $1.n); }
    ;

placement
    : const_expr                                        /* 134 */
        { $$.n = kPlaceAddress | ValueOf($1.node); }
    | BANK                                              /* 135 */
        { $$.n = kPlaceBank | BankNumber($1.sym); }
    ;

system_opt
    : %empty                                            /* 119 */ { $$.n = 0; }
    | SYSTEM                                            /* 138 */ { $$.n = 1; }
    ;

con_decl
    : CONNAME CON EXT                                   /* 408 */
        {
            ConstantStatement(SiteOf(scanner), $1.sym, true, 0, kExternalConstantFlags);
            $$.node = Declared();
        }
    | CONNAME CON const_expr con_system_opt             /* 409 */
        {
            ConstantStatement(SiteOf(scanner), $1.sym, true, ValueOf($3.node),
                              kConstantFlags | ($4.n ? FLAG_SYSTEM : 0));
            $$.node = Declared();
        }
    | NEWNAME CON EXT                                   /* 410 */
        {
            ConstantStatement(SiteOf(scanner), $1.sym, false, 0, kExternalConstantFlags);
            $$.node = Declared();
        }
    | NEWNAME CON const_expr con_system_opt             /* 411 */
        {
            ConstantStatement(SiteOf(scanner), $1.sym, false, ValueOf($3.node),
                              kConstantFlags | ($4.n ? FLAG_SYSTEM : 0));
            $$.node = Declared();
        }
    ;

con_system_opt
    : %empty                                            /* 13 */ { $$.n = 0; }
    | error                                             /* 406 */
        {
            StatementError(scanner, "Bad constant predicut.");
            $$.n = 0;
        }
    | SYSTEM                                            /* 407 */ { $$.n = 1; }
    ;

symbol_decl
    : SYMBOL SYMNAME '=' const_expr                     /* 412 */
        { SymbolConstant(SiteOf(scanner), $2.sym, true, ValueOf($4.node)); $$.node = Declared(); }
    | SYMBOL var_ref '=' var_ref                        /* 413 */
        { SymbolAlias(SiteOf(scanner), $2.node, $4.node); $$.node = Declared(); }
    | SYMBOL NEWNAME '=' const_expr                     /* 414 */
        { SymbolConstant(SiteOf(scanner), $2.sym, false, ValueOf($4.node)); $$.node = Declared(); }
    | SYMBOL NEWNAME '=' var_ref                        /* 415 */
        { DeclareSymbolAliasName(SiteOf(scanner), $2.sym); $$.node = Declared(); }
    ;

/* The DEFINE body is raw text read by the action: reduced without a lookahead. */
define_stmt
    : DEFINE DEFNAME                                    /* 416 */
        { QLX_RAW_TEXT(416); $$.node = DefineDirective(scanner, $2.sym, true); }
    | DEFINE NEWNAME                                    /* 417 */
        { QLX_RAW_TEXT(417); $$.node = DefineDirective(scanner, $2.sym, false); }
    ;

bank_decl
    : placement error                                   /* 418 */
        {
            StatementError(scanner, "Bad BANK statement.");
            $$.node = EmptyStatement();
        }
    | placement const_expr ',' const_expr               /* 419 */
        {
            BankStatement(SiteOf(scanner), $1.n, ValueOf($2.node), ValueOf($4.node));
            $$.node = Declared();
        }
    | placement const_expr ',' const_expr ',' const_expr /* 604 */
        {
            BankStatement(SiteOf(scanner), $1.n, ValueOf($2.node), ValueOf($4.node), ValueOf($6.node));
            $$.node = Declared();
        }
    ;

eeprom_stmt
    : EEPROM error                                      /* 7 */
        {
            StatementError(scanner, "EEPROM statement.");
            $$.node = EmptyStatement();
        }
    | EEPROM const_expr ',' const_expr                  /* 430 */
        {
            EepromRangeStatement(SiteOf(scanner), ValueOf($2.node), ValueOf($4.node));
            $$.node = Declared();
        }
    | EEPROM const_expr ',' open_list lookup_items close_list     /* 431 */
        { $$.node = EepromList(scanner, $2.node, $5.node); }
    | EEPROM open_list lookup_items close_list          /* 432 */
        { $$.node = EepromList(scanner, nullptr, $3.node); }
    ;

data_stmt
    : DATA data_items                                   /* 8 */
        { $$.node = DataStatement(scanner, $2.node); }
    | data_label_ref DATA data_items                    /* 9 */
        { $$.node = LabelledData(scanner, $1.node, $3.node); }
    | NEWNAME DATA data_items                           /* 10 */
        { $$.node = NewDataLabel(scanner, $1.sym); }
    ;

data_items
    : data_items ',' data_item                          /* 428 */
        { $$.node = DataItems(scanner, $1.node, $3.node); }
    | data_item                                         /* 429 */
    ;

data_item
    : %empty                                            /* 11 */ { $$.node = nullptr; }
    | const_expr                                        /* 12 */
        { $$.node = DataValue(scanner, TYPE_BYTE, $1.node); }
    | type DATALABEL                                    /* 420 */
        { $$.node = DataLabelValue(scanner, $1.n, $2.sym); }
    | type open_index const_expr close_index            /* 421 */
        { $$.node = DataReserve(scanner, $1.n, $2.n, $3.node, $4.n); }
    | type const_expr                                   /* 422 */
        { $$.node = DataValue(scanner, $1.n, $2.node); }
    | const_expr open_index const_expr close_index      /* 423 */
        { $$.node = DataRepeat(scanner, $1.node, $2.n, $3.node, $4.n); }
    | open_index const_expr close_index                 /* 424 */
        { $$.node = DataReserve(scanner, TYPE_BYTE, $1.n, $2.node, $3.n); }
    | '@' const_expr                                    /* 425 */ { $$.node = DataLocation($2.node); }
    | DATALABEL                                         /* 426 */
        { $$.node = DataLabelValue(scanner, TYPE_BYTE, $1.sym); }
    | string                                            /* 427 */ { $$.node = DataString($1.node); }
    ;

/* ---- Source handling and directives ------------------------------------------------------ */

/* INCLUDE, ASM, @ and REM read raw source text in their actions: each is reduced as soon as its
   last token is shifted, without a lookahead. */
include_stmt
    : INCLUDE STRING                                    /* 126 */
        {
            QLX_RAW_TEXT(126);
            $$.node = IncludeStatement(scanner, *$2.str);
        }
    ;

asm_stmt
    : ASM                                               /* 129 */
        { QLX_RAW_TEXT(129); $$.node = AsmStatement(scanner); }
    ;

endasm_stmt
    : ENDASM                                            /* 128 */
        { $$.node = EndAsmAlone(scanner); }
    ;

at_line
    : '@'                                               /* 127 */
        { QLX_RAW_TEXT(127); $$.node = AtLine(scanner); }
    ;

rem_stmt
    : REM                                               /* 232 */
        { QLX_RAW_TEXT(232); $$.node = RemStatement(scanner); }
    ;

library_stmt
    : LIBRARY error                                     /* 223 */
        {
            ErrorAtLine(scanner, "LIBRARY, Bad parameter.");
            $$.node = EmptyStatement();
        }
    | LIBRARY STRING                                    /* 224 */
        {
            $$.node = LibraryStatement(scanner, *$2.str);
        }
    ;

list_stmt
    : LIST error                                        /* 225 */
        {
            StatementError(scanner, "Bad parameter to LIST command.");
            $$.node = nullptr;
        }
    | LIST OFF                                          /* 226 */ { $$.node = ListSwitch(false); }
    | LIST ON                                           /* 227 */ { $$.node = ListSwitch(true); }
    ;

unsupported_stmt
    : unsupported_kw item_list                          /* 121 */
        { $$.node = UnsupportedCommand(scanner, $1.n); }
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
        { $$.node = BuildCommand(TOK_RESUME); }
    | FREQOUT arg ',' arg ',' arg                       /* 57 */
        { $$.node = BuildFreqout($2.node, $4.node, $6.node, nullptr); }
    | LCDOUT out_items                                  /* 59 */
        { $$.node = BuildSerial2(TOK_LCDOUT, nullptr, nullptr, nullptr, nullptr, $2.node); }
    | DEBUG out_items                                   /* 60 */
        { $$.node = BuildSerial2(TOK_DEBUG, nullptr, nullptr, nullptr, nullptr, $2.node); }
    | POKECODE data_items                               /* 61 */
        { $$.node = BuildPokecode(TOK_POKECODE, $2.node, scanner.line); }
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
        { $$.node = OutVarCommand(scanner, TOK_PEEKCODE, $4.node, {$2.node, $4.node}); }
    | WRITECODE arg ',' arg                             /* 245 */
        { $$.node = BuildCommand(TOK_WRITECODE, {$2.node, $4.node}); }
    | READCODE arg ',' arg                              /* 246 */
        { $$.node = OutVarCommand(scanner, TOK_READCODE, $4.node, {$2.node, $4.node}); }
    | ADCIN arg ',' arg                                 /* 247 */
        { $$.node = OutVarCommand(scanner, TOK_ADCIN, $4.node, {$2.node, $4.node}); }
    | SHIFTOUT arg ',' arg ',' arg ',' open_list shiftout_items close_list    /* 248 */
        { $$.node = BuildShift(TOK_SHIFTOUT, $2.node, $4.node, $6.node, $9.node, scanner.line); }
    | SHIFTIN arg ',' arg ',' arg ',' open_list shiftin_items close_list      /* 249 */
        { $$.node = BuildShift(TOK_SHIFTIN, $2.node, $4.node, $6.node, $9.node, scanner.line); }
    | DTMFOUT arg ',' arg ',' arg ',' open_list item_list close_list          /* 250 */
        { $$.node = BuildDtmf($2.node, $4.node, $6.node, $9.node, scanner.line); }
    | DTMFOUT arg ',' open_list item_list close_list    /* 251 */
        { $$.node = BuildDtmf($2.node, nullptr, nullptr, $5.node, scanner.line); }
    | SOUND arg ',' open_list item_list close_list      /* 252 */
        { $$.node = BuildSound($2.node, $5.node, scanner.line); }
    | FREQOUT arg ',' arg ',' arg ',' arg               /* 253 */
        { $$.node = BuildFreqout($2.node, $4.node, $6.node, $8.node); }
    | RCTIME arg ',' arg ',' arg                        /* 254 */
        { $$.node = OutVarCommand(scanner, TOK_RCTIME, $6.node, {$2.node, $4.node, $6.node}); }
    | PULSIN arg ',' arg ',' arg                        /* 255 */
        { $$.node = OutVarCommand(scanner, TOK_PULSIN, $6.node, {$2.node, $4.node, $6.node}); }
    | POT arg ',' arg ',' arg                           /* 256 */
        { $$.node = OutVarCommand(scanner, TOK_POT, $6.node, {$2.node, $4.node, $6.node}); }
    | COUNT arg ',' arg ',' arg                         /* 257 */
        { $$.node = OutVarCommand(scanner, TOK_COUNT, $6.node, {$2.node, $4.node, $6.node}); }
    | READ arg ',' arg                                  /* 258 */
        { $$.node = OutVarCommand(scanner, TOK_READ, $4.node, {$2.node, $4.node}); }
    | PEEK arg ',' arg                                  /* 259 */
        { $$.node = OutVarCommand(scanner, TOK_PEEK, $4.node, {$2.node, $4.node}); }
    | HPWM arg ',' arg ',' arg                          /* 260 */
        { $$.node = BuildCommand(TOK_HPWM, {$2.node, $4.node, $6.node}); }
    | PWM arg ',' arg ',' arg                           /* 261 */
        { $$.node = BuildCommand(TOK_PWM, {$2.node, $4.node, $6.node}); }
    | BUTTON arg ',' arg ',' arg ',' arg ',' arg ',' arg ',' label_arg        /* 262 */
        { $$.node = ButtonCommand(scanner, $2.node, $4.node, $6.node, $8.node, $10.node, $12.node, $14.node); }
    | SWAP arg ',' arg                                  /* 263 */
        { $$.node = SwapCommand(scanner, $2.node, $4.node); }
    | RANDOM arg                                        /* 264 */
        { $$.node = RandomCommand(scanner, $2.node); }
    | WRITE arg ',' arg                                 /* 265 */
        { $$.node = BuildCommand(TOK_WRITE, {$2.node, $4.node}); }
    | POKE arg ',' arg                                  /* 266 */
        { $$.node = BuildCommand(TOK_POKE, {$2.node, $4.node}); }
    | PULSOUT arg ',' arg                               /* 267 */
        { $$.node = BuildCommand(TOK_PULSOUT, {$2.node, $4.node}); }
    | ERASECODE arg                                     /* 268 */
        { $$.node = BuildCommand(TOK_ERASECODE, {$2.node}); }
    | SLEEP arg                                         /* 269 */
        { $$.node = BuildCommand(TOK_SLEEP, {$2.node}); }
    | PAUSEUS arg                                       /* 270 */
        { $$.node = BuildCommand(TOK_PAUSEUS, {$2.node}); }
    | PAUSE arg                                         /* 271 */
        { $$.node = BuildCommand(TOK_PAUSE, {$2.node}); }
    | NAP arg                                           /* 272 */
        { $$.node = BuildCommand(TOK_NAP, {$2.node}); }
    | TOGGLE arg                                        /* 273 */
        { $$.node = BuildCommand(TOK_TOGGLE, {$2.node}); }
    | REVERSE arg                                       /* 274 */
        { $$.node = BuildCommand(TOK_REVERSE, {$2.node}); }
    | LOW arg                                           /* 275 */
        { $$.node = BuildCommand(TOK_LOW, {$2.node}); }
    | HIGH arg                                          /* 276 */
        { $$.node = BuildCommand(TOK_HIGH, {$2.node}); }
    | OUTPUT arg                                        /* 277 */
        { $$.node = BuildCommand(TOK_OUTPUT, {$2.node}); }
    | INPUT arg                                         /* 278 */
        { $$.node = BuildCommand(TOK_INPUT, {$2.node}); }
    | RESUME label_ref                                  /* 279 */
        { $$.node = BuildCommand(TOK_RESUME, {$2.node}); }
    | RESUME NEWNAME                                    /* 280 */
        { $$.node = UndefinedLabel(scanner, $2.sym); }
    | END                                               /* 281 */
        { $$.node = BuildCommand(TOK_END); }
    | CLEARWDT                                          /* 282 */
        { $$.node = BuildCommand(TOK_CLEARWDT); }
    | CLEAR                                             /* 283 */
        { $$.node = BuildCommand(TOK_CLEAR); }
    | STOP                                              /* 284 */
        { $$.node = BuildCommand(TOK_STOP); }
    | RETURN                                            /* 285 */
        { $$.node = BuildCommand(TOK_RETURN); }
    ;

lcdin_stmt
    : LCDIN arg ',' open_list var_list close_list       /* 288 */
        { $$.node = BuildLcdin(TOK_LCDIN, $2.node, $5.node, scanner.line); }
    | LCDIN open_list var_list close_list               /* 289 */
        { $$.node = BuildLcdin(TOK_LCDIN, nullptr, $3.node, scanner.line); }
    ;

usb_stmt
    : USBINIT                                           /* 290 */
        { $$.node = BuildCommand(TOK_USBINIT); }
    | USBIN arg ',' arg ',' arg ',' label_arg           /* 291 */
        { $$.node = BuildUsb(TOK_USBIN, $2.node, $4.node, $6.node, $8.node, scanner.inputFile, scanner.line); }
    | USBOUT arg ',' arg ',' arg ',' label_arg          /* 292 */
        { $$.node = BuildUsb(TOK_USBOUT, $2.node, $4.node, $6.node, $8.node, scanner.inputFile, scanner.line); }
    ;

x10_stmt
    : XIN arg ',' arg ',' xin_clause open_list var_list close_list            /* 295 */
        { $$.node = BuildXin(TOK_XIN, $2.node, $4.node, $6.node, $8.node, scanner.line); }
    | XOUT arg ',' arg ',' open_list shiftout_items close_list                /* 296 */
        { $$.node = BuildXout(TOK_XOUT, $2.node, $4.node, $7.node, scanner.line); }
    ;

xin_clause
    : %empty %prec BEFORE_ERROR                         /* 54 */ { $$.node = nullptr; }
    | arg ',' NEWNAME ','                               /* 293 */
        { $$.node = XinUndefinedLabel(scanner, $3.sym); }
    | arg ',' label_ref ','                             /* 294 */
        { $$.node = Pair($1.node, $3.node); }
    ;

i2c_stmt
    : I2CREAD arg ',' arg ',' arg                       /* 20 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, nullptr, nullptr, nullptr); }
    | I2CREAD arg ',' arg ',' arg ',' item_list         /* 21 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, $8.node, nullptr, nullptr); }
    | I2CREAD arg ',' arg ',' arg ',' open_list i2c_read_items close_list    /* 22 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, nullptr, $9.node, nullptr); }
    | I2CREAD arg ',' arg ',' arg ',' item_list ',' open_list i2c_read_items close_list
                                                        /* 23 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, $8.node, $11.node, nullptr); }
    | I2CWRITE arg ',' arg ',' arg                      /* 24 */
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, nullptr, nullptr, nullptr); }
    | I2CWRITE arg ',' arg ',' arg ',' item_list        /* 25 */
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, $8.node, nullptr, nullptr); }
    | I2CWRITE arg ',' arg ',' arg ',' open_list i2c_write_items close_list  /* 26 */
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, nullptr, $9.node, nullptr); }
    | I2CWRITE arg ',' arg ',' arg ',' item_list ',' open_list i2c_write_items close_list
                                                        /* 27 */
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, $8.node, $11.node, nullptr); }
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
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, $8.node, $11.node, $14.node); }
    | I2CWRITE arg ',' arg ',' arg ',' open_list i2c_write_items close_list ',' label_ref
                                                        /* 359 */
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, nullptr, $9.node, $12.node); }
    | I2CWRITE arg ',' arg ',' arg ',' item_list ',' label_ref               /* 360 */
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, $8.node, nullptr, $10.node); }
    | I2CWRITE arg ',' arg ',' arg ',' label_ref        /* 361 */
        { $$.node = I2cStatement(scanner, TOK_I2CWRITE, $2.node, $4.node, $6.node, nullptr, nullptr, $8.node); }
    | I2CREAD arg ',' arg ',' arg ',' item_list ',' open_list i2c_read_items close_list
      ',' label_ref                                     /* 362 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, $8.node, $11.node, $14.node); }
    | I2CREAD arg ',' arg ',' arg ',' open_list i2c_read_items close_list ',' label_ref
                                                        /* 363 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, nullptr, $9.node, $12.node); }
    | I2CREAD arg ',' arg ',' arg ',' item_list ',' label_ref                /* 364 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, $8.node, nullptr, $10.node); }
    | I2CREAD arg ',' arg ',' arg ',' label_ref         /* 365 */
        { $$.node = I2cStatement(scanner, TOK_I2CREAD, $2.node, $4.node, $6.node, nullptr, nullptr, $8.node); }
    ;

serin_serout
    : SERIN arg ',' arg ',' serin_items                 /* 30 */
        { $$.node = BuildSerial(TOK_SERIN, $2.node, $4.node, nullptr, nullptr, nullptr, $6.node); }
    | SERIN arg ',' arg ',' arg ',' label_ref ',' serin_items                /* 31 */
        { $$.node = BuildSerial(TOK_SERIN, $2.node, $4.node, $6.node, $8.node, nullptr, $10.node); }
    | SERIN arg ',' arg ',' arg ',' NEWNAME ',' serin_items                  /* 32 */
        { $$.node = UndefinedLabel(scanner, $8.sym); }
    | SERIN arg ',' arg ',' open_list item_list close_list                   /* 33 */
        { $$.node = BuildSerial(TOK_SERIN, $2.node, $4.node, nullptr, nullptr, $7.node, nullptr); }
    | SERIN arg ',' arg ',' arg ',' label_ref ',' open_list item_list close_list
                                                        /* 34 */
        { $$.node = BuildSerial(TOK_SERIN, $2.node, $4.node, $6.node, $8.node, $11.node, nullptr); }
    | SERIN arg ',' arg ',' arg ',' NEWNAME ',' open_list item_list close_list
                                                        /* 35 */
        { $$.node = UndefinedLabel(scanner, $8.sym); }
    | SERIN arg ',' arg ',' open_list item_list close_list ',' serin_items   /* 36 */
        { $$.node = BuildSerial(TOK_SERIN, $2.node, $4.node, nullptr, nullptr, $7.node, $10.node); }
    | SERIN arg ',' arg ',' arg ',' label_ref ',' open_list item_list close_list ','
      serin_items                                       /* 37 */
        { $$.node = BuildSerial(TOK_SERIN, $2.node, $4.node, $6.node, $8.node, $11.node, $14.node); }
    | SERIN arg ',' arg ',' arg ',' NEWNAME ',' open_list item_list close_list ','
      serin_items                                       /* 38 */
        { $$.node = UndefinedLabel(scanner, $8.sym); }
    | SEROUT arg ',' arg ',' arg ',' NEWNAME ',' open_list item_list close_list
                                                        /* 355 */
        { $$.node = UndefinedLabel(scanner, $8.sym); }
    | SEROUT arg ',' arg ',' arg ',' label_ref ',' open_list item_list close_list
                                                        /* 356 */
        { $$.node = BuildSerial(TOK_SEROUT, $2.node, $4.node, $6.node, $8.node, nullptr, $11.node); }
    | SEROUT arg ',' arg ',' open_list item_list close_list                  /* 357 */
        { $$.node = BuildSerial(TOK_SEROUT, $2.node, $4.node, nullptr, nullptr, nullptr, $7.node); }
    ;

serial_io_stmt
    : OWIN arg ',' arg                                  /* 39 */
        { $$.node = BuildSerial2(TOK_OWIN, $2.node, $4.node, nullptr, nullptr, nullptr); }
    | OWIN arg ',' arg ',' open_list in_items close_list                     /* 40 */
        { $$.node = BuildSerial2(TOK_OWIN, $2.node, $4.node, nullptr, nullptr, $7.node); }
    | OWOUT arg ',' arg                                 /* 41 */
        { $$.node = BuildSerial2(TOK_OWOUT, $2.node, $4.node, nullptr, nullptr, nullptr); }
    | OWOUT arg ',' arg ',' open_list out_items close_list                   /* 42 */
        { $$.node = BuildSerial2(TOK_OWOUT, $2.node, $4.node, nullptr, nullptr, $7.node); }
    | OWOUT arg ',' arg ',' open_list out_items close_list ',' label_arg     /* 336 */
        { $$.node = BuildSerial2(TOK_OWOUT, $2.node, $4.node, $10.node, nullptr, $7.node); }
    | OWOUT arg ',' arg ',' label_arg                   /* 337 */
        { $$.node = BuildSerial2(TOK_OWOUT, $2.node, $4.node, $6.node, nullptr, nullptr); }
    | OWIN arg ',' arg ',' open_list in_items close_list ',' label_arg       /* 338 */
        { $$.node = BuildSerial2(TOK_OWIN, $2.node, $4.node, $10.node, nullptr, $7.node); }
    | OWIN arg ',' arg ',' label_arg                    /* 339 */
        { $$.node = BuildSerial2(TOK_OWIN, $2.node, $4.node, $6.node, nullptr, nullptr); }
    | DEBUGIN label_arg timeout_clause ',' open_list in_items close_list     /* 340 */
        { $$.node = DebuginParity(scanner); }
    | DEBUGIN arg ',' label_arg ',' open_list in_items close_list            /* 341 */
        { $$.node = BuildSerial2(TOK_DEBUGIN, nullptr, nullptr, nullptr, Pair($2.node, $4.node), $7.node); }
    | DEBUGIN label_arg ',' open_list in_items close_list                    /* 342 */
        { $$.node = DebuginParity(scanner); }
    | DEBUGIN open_list in_items close_list             /* 343 */
        { $$.node = BuildSerial2(TOK_DEBUGIN, nullptr, nullptr, nullptr, nullptr, $3.node); }
    | hserout_kw open_list out_items close_list         /* 344 */
        { $$.node = BuildSerial2(static_cast<int>($1.n), nullptr, nullptr, nullptr, nullptr, $3.node); }
    | hserin_kw label_arg timeout_clause ',' open_list in_items close_list   /* 345 */
        { $$.node = BuildSerial2(static_cast<int>($1.n), nullptr, nullptr, $2.node, $3.node, $6.node); }
    | hserin_kw arg ',' label_arg ',' open_list in_items close_list          /* 346 */
        { $$.node = BuildSerial2(static_cast<int>($1.n), nullptr, nullptr, nullptr, Pair($2.node, $4.node), $7.node); }
    | hserin_kw label_arg ',' open_list in_items close_list                  /* 347 */
        { $$.node = BuildSerial2(static_cast<int>($1.n), nullptr, nullptr, $2.node, nullptr, $5.node); }
    | hserin_kw open_list in_items close_list           /* 348 */
        { $$.node = BuildSerial2(static_cast<int>($1.n), nullptr, nullptr, nullptr, nullptr, $3.node); }
    | SEROUT2 pin_spec mode_clause serout2_clause open_list out_items close_list
                                                        /* 349 */
        { $$.node = Serout2Statement(scanner, $2.node, $3.node, $4.node, $6.node); }
    | SEROUT2 pin_spec mode_clause ',' open_list out_items close_list        /* 350 */
        { $$.node = BuildSerial2(TOK_SEROUT2, $2.node, $3.node, nullptr, nullptr, $6.node); }
    | SERIN2 pin_spec mode_clause parity_clause timeout_clause ',' open_list in_items
      close_list                                        /* 351 */
        { $$.node = BuildSerial2(TOK_SERIN2, $2.node, $3.node, $4.node, $5.node, $8.node); }
    | SERIN2 pin_spec mode_clause timeout_clause ',' open_list in_items close_list
                                                        /* 352 */
        { $$.node = BuildSerial2(TOK_SERIN2, $2.node, $3.node, nullptr, $4.node, $7.node); }
    | SERIN2 pin_spec mode_clause parity_clause ',' open_list in_items close_list
                                                        /* 353 */
        { $$.node = BuildSerial2(TOK_SERIN2, $2.node, $3.node, $4.node, nullptr, $7.node); }
    | SERIN2 pin_spec mode_clause ',' open_list in_items close_list          /* 354 */
        { $$.node = BuildSerial2(TOK_SERIN2, $2.node, $3.node, nullptr, nullptr, $6.node); }
    ;

hserout_kw
    : HSEROUT2                                          /* 332 */
        { $$.n = TOK_HSEROUT2; }
    | HSEROUT                                           /* 333 */
        { $$.n = TOK_HSEROUT; }
    ;

hserin_kw
    : HSERIN2                                           /* 334 */
        { $$.n = TOK_HSERIN2; }
    | HSERIN                                            /* 335 */
        { $$.n = TOK_HSERIN; }
    ;

lookup_stmt
    : LOOKDOWN2 arg ',' compare_op open_list item_list close_list ',' var_ref /* 373 */
        { $$.node = BuildLookup(TOK_LOOKDOWN2, $2.node, $6.node, $9.node, static_cast<int>($4.n), scanner.line); }
    | LOOKUP2 arg ',' open_list item_list close_list ',' var_ref             /* 374 */
        { $$.node = BuildLookup(TOK_LOOKUP2, $2.node, $5.node, $8.node, 0, scanner.line); }
    | LOOKDOWN arg ',' open_list lookup_items close_list ',' var_ref         /* 375 */
        { $$.node = BuildLookup(TOK_LOOKDOWN, $2.node, $5.node, $8.node, 0, scanner.line); }
    | LOOKUP arg ',' open_list lookup_items close_list ',' var_ref           /* 376 */
        { $$.node = BuildLookup(TOK_LOOKUP, $2.node, $5.node, $8.node, 0, scanner.line); }
    ;

compare_op
    : %empty %prec BEFORE_ERROR                         /* 19 */ { $$.n = 0; }
    | error                                             /* 366 */
        {
            StatementError(scanner, "Bad comparison operator.");
            $$.n = 0;
        }
    | ">="                                              /* 367 */
        { $$.n = 5; }
    | "<="                                              /* 368 */
        { $$.n = 4; }
    | "<"                                               /* 369 */
        { $$.n = 3; }
    | ">"                                               /* 370 */
        { $$.n = 2; }
    | "<>"                                              /* 371 */
        { $$.n = 1; }
    | '='                                               /* 372 */
        { $$.n = 0; }
    ;

/* ---- Argument lists ---------------------------------------------------------------------- */

item_list
    : %empty %prec BEFORE_ERROR                         /* 70 */ { $$.node = nullptr; }
    | item_list ',' string                              /* 196 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | item_list ',' '#' arg                             /* 197 */
        { $$.node = AppendListItems($1.node, HashItem($4.node)); }
    | item_list ',' arg                                 /* 198 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | string                                            /* 199 */
    | '#' arg                                           /* 200 */
        { $$.node = HashItem($2.node); }
    | arg                                               /* 201 */
    ;

lookup_items
    : %empty                                            /* 69 */ { $$.node = nullptr; }
    | lookup_items ',' data_label_ref                   /* 202 */
        { $$.node = ListItems(scanner, $1.node, $3.node); }
    | lookup_items ',' string                           /* 203 */
        { $$.node = ListItems(scanner, $1.node, $3.node); }
    | lookup_items ',' const_expr                       /* 204 */
        { $$.node = ListItems(scanner, $1.node, $3.node); }
    | data_label_ref                                    /* 205 */
    | string                                            /* 206 */
    | const_expr                                        /* 207 */
    ;

i2c_write_items
    : %empty %prec BEFORE_ERROR                         /* 77 */ { $$.node = nullptr; }
    | i2c_write_items ',' string                        /* 180 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | i2c_write_items ',' STR array_count_item          /* 181 */
        { $$.node = AppendListItems($1.node, I2cStrItem($4.node)); }
    | i2c_write_items ',' arg                           /* 182 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | string                                            /* 183 */
    | STR var_count_item                                /* 184 */
        { $$.node = I2cStrItem($2.node); }
    | arg                                               /* 185 */
    ;

i2c_read_items
    : %empty                                            /* 67 */ { $$.node = nullptr; }
    | i2c_read_items ',' STR array_count_item           /* 209 */
        { $$.node = AppendListItems($1.node, I2cReadStrItem(scanner, $4.node)); }
    | i2c_read_items ',' var_ref                        /* 210 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | STR array_count_item                              /* 211 */
        { $$.node = I2cReadStrItem(scanner, $2.node); }
    | var_ref                                           /* 212 */
    ;

array_count_item
    : var_ref                                           /* 68 */
        { $$.node = UncountedStrItem(scanner, $1.node); }
    | var_ref '\\' arg                                  /* 208 */
        { $$.node = CountedItem($1.node, $3.node); }
    ;

var_count_item
    : var_ref                                           /* 72 */
    | var_ref '\\' arg                                  /* 193 */
        { $$.node = CountedItem($1.node, $3.node); }
    ;

bits_item
    : arg                                               /* 73 */
    | arg '\\' arg                                      /* 74 */
        { $$.node = BitsItem($1.node, $3.node, nullptr); }
    | arg '\\' arg '\\' arg                             /* 192 */
        { $$.node = BitsItem($1.node, $3.node, $5.node); }
    ;

shiftin_items
    : %empty                                            /* 75 */ { $$.node = nullptr; }
    | shiftin_items ',' var_count_item                  /* 190 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | var_count_item                                    /* 191 */
    ;

shiftout_items
    : %empty %prec BEFORE_ERROR                         /* 76 */ { $$.node = nullptr; }
    | shiftout_items ',' string                         /* 186 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | shiftout_items ',' bits_item                      /* 187 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | string                                            /* 188 */
    | bits_item                                         /* 189 */
    ;

var_list
    : %empty                                            /* 66 */ { $$.node = nullptr; }
    | var_list ',' var_ref                              /* 213 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | var_ref                                           /* 214 */
    ;

/* serin_item stands before expr: var_ref so that it wins the reduce/reduce conflict on ','
   (resolution 4). */
serin_item
    : '#' var_ref                                       /* 215 */
        { $$.node = HashItem($2.node); }
    | var_ref                                           /* 216 */
    ;

serin_items
    : %empty                                            /* 65 */ { $$.node = nullptr; }
    | serin_items ',' serin_item                        /* 217 */
        { $$.node = AppendListItems($1.node, $3.node); }
    | serin_item                                        /* 218 */
    ;

in_items
    : %empty                                            /* 44 */ { $$.node = nullptr; }
    | WAITSTR var_ref                                   /* 45 */
        { $$.node = InWaitStrItem(scanner, $2.node, nullptr); }
    | STR var_ref                                       /* 46 */
        { $$.node = InStrItem(scanner, $2.node, nullptr, nullptr); }
    | STR var_ref '\\' arg                              /* 47 */
        { $$.node = InStrItem(scanner, $2.node, $4.node, nullptr); }
    | in_items ',' WAITSTR var_ref                      /* 48 */
        { $$.node = AppendItems($1.node, InWaitStrItem(scanner, $4.node, nullptr)); }
    | in_items ',' STR var_ref                          /* 49 */
        { $$.node = AppendItems($1.node, InStrItem(scanner, $4.node, nullptr, nullptr)); }
    | in_items ',' STR var_ref '\\' arg                 /* 50 */
        { $$.node = AppendItems($1.node, InStrItem(scanner, $4.node, $6.node, nullptr)); }
    | in_items ',' '#' var_ref                          /* 309 */
        { $$.node = AppendItems($1.node, InItemHash($4.node)); }
    | in_items ',' STR var_ref '\\' arg '\\' arg        /* 310 */
        { $$.node = AppendItems($1.node, InStrItem(scanner, $4.node, $6.node, $8.node)); }
    | in_items ',' WAITSTR var_ref '\\' arg             /* 311 */
        { $$.node = AppendItems($1.node, InWaitStrItem(scanner, $4.node, $6.node)); }
    | in_items ',' WAIT '(' item_list ')'               /* 312 */
        { $$.node = AppendItems($1.node, InItemWait($5.node)); }
    | in_items ',' SKIP arg                             /* 313 */
        { $$.node = AppendItems($1.node, InItemSkip($4.node)); }
    | in_items ',' NUMFMT var_ref                       /* 314 */
        { $$.node = AppendItems($1.node, ItemFormat($3.sym, $4.node)); }
    | in_items ',' var_ref                              /* 315 */
        { $$.node = AppendItems($1.node, $3.node); }
    | '#' var_ref                                       /* 316 */
        { $$.node = InItemHash($2.node); }
    | STR var_ref '\\' arg '\\' arg                     /* 317 */
        { $$.node = InStrItem(scanner, $2.node, $4.node, $6.node); }
    | WAITSTR var_ref '\\' arg                          /* 318 */
        { $$.node = InWaitStrItem(scanner, $2.node, $4.node); }
    | WAIT '(' item_list ')'                            /* 319 */
        { $$.node = InItemWait($3.node); }
    | SKIP arg                                          /* 320 */
        { $$.node = InItemSkip($2.node); }
    | NUMFMT var_ref                                    /* 321 */
        { $$.node = ItemFormat($1.sym, $2.node); }
    | NEWNAME var_ref                                   /* 322 */
        { $$.node = UnknownModifierItem(scanner, $1.sym, $2.node); }
    | var_ref                                           /* 323 */
    ;

out_items
    : %empty %prec BEFORE_ERROR                         /* 51 */ { $$.node = nullptr; }
    | STR var_ref                                       /* 52 */
        { $$.node = OutItemStr($2.node, nullptr); }
    | out_items ',' STR var_ref                         /* 53 */
        { $$.node = AppendItems($1.node, OutItemStr($4.node, nullptr)); }
    | out_items ',' string                              /* 297 */
        { $$.node = AppendItems($1.node, $3.node); }
    | out_items ',' STR var_ref '\\' arg                /* 298 */
        { $$.node = AppendItems($1.node, OutItemStr($4.node, $6.node)); }
    | out_items ',' REP arg '\\' arg                    /* 299 */
        { $$.node = AppendItems($1.node, OutItemRep($4.node, $6.node)); }
    | out_items ',' '#' arg                             /* 300 */
        { $$.node = AppendItems($1.node, OutItemHash($4.node)); }
    | out_items ',' NUMFMT arg                          /* 301 */
        { $$.node = AppendItems($1.node, ItemFormat($3.sym, $4.node)); }
    | out_items ',' arg                                 /* 302 */
        { $$.node = AppendItems($1.node, $3.node); }
    | string                                            /* 303 */
    | STR var_ref '\\' arg                              /* 304 */
        { $$.node = OutItemStr($2.node, $4.node); }
    | REP arg '\\' arg                                  /* 305 */
        { $$.node = OutItemRep($2.node, $4.node); }
    | '#' arg                                           /* 306 */
        { $$.node = OutItemHash($2.node); }
    | NUMFMT arg                                        /* 307 */
        { $$.node = ItemFormat($1.sym, $2.node); }
    | arg                                               /* 308 */
    ;

timeout_clause
    : ',' arg ',' timeout_mark NEWNAME                  /* 324 */
        { $$.node = Pair($2.node, UndefinedClauseLabel(scanner, $5.sym)); }
    | ',' arg ',' timeout_mark label_ref                /* 325 */
        { $$.node = Pair($2.node, $5.node); }
    ;

timeout_mark
    : %empty                                            /* 475 */ { $$.node = nullptr; }
    ;

serout2_clause
    : ',' arg ',' %prec BEFORE_ERROR                    /* 43 */
        { $$.node = $2.node; }
    | ',' arg ',' arg ',' label_arg ','                 /* 326 */
        { $$.node = Pair($2.node, Pair($4.node, $6.node)); }
    | ',' arg ',' label_arg ','                         /* 327 */
        { $$.node = Pair($2.node, $4.node); }
    ;

parity_clause
    : ',' NEWNAME                                       /* 328 */
        { $$.node = UndefinedClauseLabel(scanner, $2.sym); }
    | ',' label_ref                                     /* 329 */
        { $$.node = $2.node; }
    ;

mode_clause
    : ',' arg                                           /* 330 */
        { $$.node = $2.node; }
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
        { $$.node = Binary(OP_CMPEQ, $1.node, $3.node); }
    | expr '+' expr                                     /* 80 */
        { $$.node = Binary(OP_ADD, $1.node, $3.node); }
    | expr '-' expr                                     /* 81 */
        { $$.node = Binary(OP_SUB, $1.node, $3.node); }
    | expr '*' expr                                     /* 82 */
        { $$.node = Binary(OP_MUL, $1.node, $3.node); }
    | expr '/' expr                                     /* 83 */
        { $$.node = Binary(OP_DIV, $1.node, $3.node); }
    | expr MOD expr                                     /* 84 */
        { $$.node = Binary(OP_MOD, $1.node, $3.node); }
    | expr "**" expr                                    /* 85 */
        { $$.node = Binary(OP_MULHIGH, $1.node, $3.node); }
    | expr "*/" expr                                    /* 86 */
        { $$.node = Binary(OP_MULMID, $1.node, $3.node); }
    | expr "==" expr                                    /* 87 */
        { $$.node = Binary(OP_CMPEQ, $1.node, $3.node); }
    | expr "<>" expr                                    /* 88 */
        { $$.node = Binary(OP_CMPNE, $1.node, $3.node); }
    | expr ">" expr                                     /* 89 */
        { $$.node = Binary(OP_CMPGT, $1.node, $3.node); }
    | expr "<" expr                                     /* 90 */
        { $$.node = Binary(OP_CMPLT, $1.node, $3.node); }
    | expr ">=" expr                                    /* 91 */
        { $$.node = Binary(OP_CMPGE, $1.node, $3.node); }
    | expr "<=" expr                                    /* 92 */
        { $$.node = Binary(OP_CMPLE, $1.node, $3.node); }
    | expr AND expr                                     /* 93 */
        { $$.node = Binary(OP_LAND, $1.node, $3.node); }
    | expr OR expr                                      /* 94 */
        { $$.node = Binary(OP_LOR, $1.node, $3.node); }
    | expr XOR expr                                     /* 95 */
        { $$.node = Binary(OP_LXOR, $1.node, $3.node); }
    | expr "&" expr                                     /* 96 */
        { $$.node = Binary(OP_AND, $1.node, $3.node); }
    | expr "|" expr                                     /* 97 */
        { $$.node = Binary(OP_OR, $1.node, $3.node); }
    | expr "^" expr                                     /* 98 */
        { $$.node = Binary(OP_XOR, $1.node, $3.node); }
    | expr "&/" expr                                    /* 99 */
        { $$.node = Binary(OP_NAND, $1.node, $3.node); }
    | expr "|/" expr                                    /* 100 */
        { $$.node = Binary(OP_NOR, $1.node, $3.node); }
    | expr "^/" expr                                    /* 101 */
        { $$.node = Binary(OP_NXOR, $1.node, $3.node); }
    | expr ANDNOT expr                                  /* 102 */
        { $$.node = Binary(OP_LNAND, $1.node, $3.node); }
    | expr ORNOT expr                                   /* 103 */
        { $$.node = Binary(OP_LNOR, $1.node, $3.node); }
    | expr XORNOT expr                                  /* 104 */
        { $$.node = Binary(OP_LNXOR, $1.node, $3.node); }
    | '-' expr %prec PREFIX                             /* 156 */
        { $$.node = Unary(OP_UMINUS, $2.node); }
    | '~' expr %prec PREFIX                             /* 157 */
        { $$.node = Unary(OP_NOT, $2.node); }
    | NOT expr %prec PREFIX                             /* 158 */
        { $$.node = Unary(OP_LNOT, $2.node); }
    | SQR expr %prec PREFIX                             /* 159 */
        { $$.node = Unary(OP_SQR, $2.node); }
    | SIN expr %prec PREFIX                             /* 160 */
        { $$.node = Unary(OP_SIN, $2.node); }
    | NCD expr %prec PREFIX                             /* 161 */
        { $$.node = Unary(OP_NCD, $2.node); }
    | DCD expr %prec PREFIX                             /* 162 */
        { $$.node = Unary(OP_DCD, $2.node); }
    | COS expr %prec PREFIX                             /* 163 */
        { $$.node = Unary(OP_COS, $2.node); }
    | DIV32 expr %prec PREFIX                           /* 164 */
        { $$.node = Unary(OP_DIV32, $2.node); }
    | ABS expr %prec PREFIX                             /* 165 */
        { $$.node = Unary(OP_ABS, $2.node); }
    | '(' expr ')'                                      /* 166 */ { $$ = $2; }
    | expr ">>" expr                                    /* 167 */
        { $$.node = Binary(OP_SHIFTR, $1.node, $3.node); }
    | expr "<<" expr                                    /* 168 */
        { $$.node = Binary(OP_SHIFTL, $1.node, $3.node); }
    | expr REV expr                                     /* 169 */
        { $$.node = Binary(OP_REV, $1.node, $3.node); }
    | expr DIG expr                                     /* 170 */
        { $$.node = Binary(OP_DIG, $1.node, $3.node); }
    | expr MAX expr                                     /* 171 */
        { $$.node = Binary(OP_MAX, $1.node, $3.node); }
    | expr MIN expr                                     /* 172 */
        { $$.node = Binary(OP_MIN, $1.node, $3.node); }
    | symbol_ref                                        /* 173 */
    | data_label_ref                                    /* 174 */
    | const_ref                                         /* 175 */
    | is_ref                                            /* 176 */
    | number                                            /* 177 */
    | var_ref                                           /* 178 */ { $$.node = CountUse($1.node); }
    ;

var_ref
    : VARNAME                                           /* 113 */
        { $$.node = VariableLeaf($1.sym); }
    | VARNAME open_index arg close_index                /* 114 */
        { $$.node = IndexedVariable(scanner, $1.sym, $2.n, $3.node, $4.n); }
    | VARNAME MODIFIER                                  /* 115 */
        { $$.node = ModifiedVariable(scanner, $1.sym, $2.sym); }
    | VARNAME open_index arg close_index MODIFIER       /* 116 */
        {
            $$.node = MisplacedIndex(
                scanner, $1.sym, $2.n, $3.node, $4.n,
                "This style array syntax not supported,\nmove the () offset to the end.");
        }
    | VARNAME '[' error ']'                             /* 146 */
        { $$.node = BadArrayExpression(scanner, $1.sym); }
    | VARNAME open_index arg close_index MODIFIER open_index arg close_index  /* 147 */
        {
            $$.node = MisplacedIndex(scanner, $1.sym, $2.n, $3.node, $4.n, "Unsupported array syntax.");
        }
    | VARNAME MODIFIER open_index arg close_index       /* 148 */
        {
            $$.node = ModifiedElement(scanner, $1.sym, $2.sym, $3.n, $4.node, $5.n);
        }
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
        { $$.node = SymbolOperand($1.sym); }
    | SYMNAME open_index const_expr close_index         /* 143 */
        { $$.node = IndexedSymbol(scanner, $1.sym, $2.n, $3.node, $4.n); }
    ;

data_label_ref
    : DATALABEL                                         /* 141 */
        { $$.node = DataLabelLeaf($1.sym); }
    ;

const_ref
    : CONNAME                                           /* 142 */
        { $$.node = ConstantLeaf($1.sym); }
    ;

is_ref
    : IS                                                /* 144 */ { $$.node = IsLeaf(); }
    ;

number
    : NUMBER                                            /* 145 */ { $$.node = NumberLeaf($1.n); }
    ;

string
    : STRING                                            /* 140 */
        {
            $$.node = StringItems(scanner, *$1.str);
        }
    ;

const_expr
    : cexpr                                             /* 105 */
        { $$.node = ConstantValue(scanner, $1.node); }
    ;

cexpr
    : cexpr '+' cexpr                                   /* 106 */
        { $$.node = ConstantOperator(OP_ADD, $1.node, $3.node); }
    | cexpr '-' cexpr                                   /* 107 */
        { $$.node = ConstantOperator(OP_SUB, $1.node, $3.node); }
    | cexpr '*' cexpr                                   /* 108 */
        { $$.node = ConstantOperator(OP_MUL, $1.node, $3.node); }
    | cexpr '/' cexpr                                   /* 109 */
        { $$.node = ConstantOperator(OP_DIV, $1.node, $3.node); }
    | cexpr "&" cexpr                                   /* 110 */
        { $$.node = ConstantOperator(OP_AND, $1.node, $3.node); }
    | cexpr "|" cexpr                                   /* 111 */
        { $$.node = ConstantOperator(OP_OR, $1.node, $3.node); }
    | cexpr "^" cexpr                                   /* 112 */
        { $$.node = ConstantOperator(OP_XOR, $1.node, $3.node); }
    | cexpr ">>" cexpr                                  /* 150 */
        { $$.node = ConstantOperator(OP_SHIFTR, $1.node, $3.node); }
    | cexpr "<<" cexpr                                  /* 151 */
        { $$.node = ConstantOperator(OP_SHIFTL, $1.node, $3.node); }
    | symbol_ref                                        /* 152 */
        { $$.node = ConstantOperand(scanner, $1.node); }
    | is_ref                                            /* 153 */
        { $$.node = ConstantOperand(scanner, $1.node); }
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
        // The run ends here; the error makes the compile fail instead of silently dropping the
        // rest of the file. Pass 1 stops at the same place, so one report is enough.
        if (g_ctx.nPass != 0) {
            if (scanner.tokenLength >= scanner.size)
                g_writer.ErrorFileLine(scanner.line, g_ctx.pszSource, "Token too long: more than %d characters.",
                                       scanner.size - 1);
            else
                g_writer.ErrorFileLine(scanner.line, g_ctx.pszSource, "Push-back buffer overflow.");
        }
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
// overflow by the parse run (Parse).
void yyerror(YYLTYPE*, qlx::SourceScanner&, qlx::parser::RunState&, const char*) {}
