// The grammar's tokens, productions and conflicts: token numbers shared with the lexer, every
// production present once under its number, and exactly the intended conflict resolutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "frontend/TokenNumbers.h"
#include "grammar.tab.h"
#include "parser/ParserProbes.h"
#include "parser/ParserTestSupport.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

// Checks the generated bison grammar against the numbers other code relies on. Token codes are
// compared pair by pair with the lexer's, since the parser gets the lexer's tokens as plain
// integers. The production numbers are read from the comments in the grammar source and compared
// with the engine's rule count and a fixed set. The conflict test runs bison afresh in a temporary
// directory and reads both its diagnostics and its report. The tests share no state, so they can
// run alone or in any order.
TEST(GrammarTokens, NumbersEqualTheLexerTokenNumbers) {
// One name gives both constants by token pasting, and its text labels a failure. An argument used
// only with # and ## is not macro-expanded, so a macro that happens to be called DEBUG or IN
// cannot change the comparison.
#define QLX_SAME(name) EXPECT_EQ(static_cast<int>(TOK_##name), TK_##name) << #name
    QLX_SAME(DEBUG); QLX_SAME(DEBUGIN); QLX_SAME(HSERIN); QLX_SAME(HSEROUT); QLX_SAME(HSERIN2);
    QLX_SAME(HSEROUT2); QLX_SAME(LCDOUT); QLX_SAME(LCDIN); QLX_SAME(SERIN); QLX_SAME(SERIN2);
    QLX_SAME(SEROUT); QLX_SAME(SEROUT2); QLX_SAME(OWIN); QLX_SAME(OWOUT); QLX_SAME(NUMFMT);
    QLX_SAME(REP); QLX_SAME(SKIP); QLX_SAME(STR); QLX_SAME(WAIT); QLX_SAME(WAITSTR);
    QLX_SAME(XOUT); QLX_SAME(XIN); QLX_SAME(USBIN); QLX_SAME(USBOUT); QLX_SAME(USBINIT);
    QLX_SAME(IF); QLX_SAME(THEN); QLX_SAME(ELSE); QLX_SAME(ENDIF); QLX_SAME(WHILE);
    QLX_SAME(WEND); QLX_SAME(REPEAT); QLX_SAME(UNTIL); QLX_SAME(FOR); QLX_SAME(TO);
    QLX_SAME(NEXT); QLX_SAME(STEP); QLX_SAME(SYMBOL); QLX_SAME(EXT); QLX_SAME(CON);
    QLX_SAME(VAR); QLX_SAME(SYSTEM); QLX_SAME(DATA); QLX_SAME(EEPROM); QLX_SAME(LIBRARY);
    QLX_SAME(BRANCH); QLX_SAME(BRANCHL); QLX_SAME(SELECT); QLX_SAME(CASE); QLX_SAME(IS);
    QLX_SAME(CALL); QLX_SAME(GOTO); QLX_SAME(GOSUB); QLX_SAME(RETURN); QLX_SAME(STOP);
    QLX_SAME(END); QLX_SAME(CLEAR); QLX_SAME(HIGH); QLX_SAME(LOW); QLX_SAME(CLEARWDT);
    QLX_SAME(INPUT); QLX_SAME(OUTPUT); QLX_SAME(REVERSE); QLX_SAME(TOGGLE); QLX_SAME(NAP);
    QLX_SAME(PAUSE); QLX_SAME(PAUSEUS); QLX_SAME(SLEEP); QLX_SAME(RANDOM); QLX_SAME(PULSOUT);
    QLX_SAME(READ); QLX_SAME(WRITE); QLX_SAME(SWAP); QLX_SAME(COUNT); QLX_SAME(PULSIN);
    QLX_SAME(SOUND); QLX_SAME(PWM); QLX_SAME(RCTIME); QLX_SAME(ADCIN); QLX_SAME(HPWM);
    QLX_SAME(PEEK); QLX_SAME(POKE); QLX_SAME(POT); QLX_SAME(ON); QLX_SAME(OFF);
    QLX_SAME(INTERRUPT); QLX_SAME(LIST); QLX_SAME(LOOKUP); QLX_SAME(LOOKDOWN); QLX_SAME(LOOKUP2);
    QLX_SAME(LOOKDOWN2); QLX_SAME(I2CREAD); QLX_SAME(I2CWRITE); QLX_SAME(SHIFTIN);
    QLX_SAME(SHIFTOUT); QLX_SAME(DTMFOUT); QLX_SAME(BUTTON); QLX_SAME(FREQOUT);
    QLX_SAME(READCODE); QLX_SAME(WRITECODE); QLX_SAME(PEEKCODE); QLX_SAME(POKECODE);
    QLX_SAME(ERASECODE); QLX_SAME(ENABLE); QLX_SAME(DISABLE); QLX_SAME(RESUME); QLX_SAME(BANK);
    QLX_SAME(ASM); QLX_SAME(ENDASM); QLX_SAME(LET); QLX_SAME(INCLUDE); QLX_SAME(DEFINE);
    QLX_SAME(REM); QLX_SAME(WORD); QLX_SAME(BYTE); QLX_SAME(BIT); QLX_SAME(ABS); QLX_SAME(COS);
    QLX_SAME(DCD); QLX_SAME(NCD); QLX_SAME(SIN); QLX_SAME(SQR); QLX_SAME(DIV32);
    QLX_SAME(DEFNAME); QLX_SAME(NUMBER); QLX_SAME(STRING); QLX_SAME(VARNAME);
    QLX_SAME(LABELNAME); QLX_SAME(NEWNAME); QLX_SAME(SYMNAME); QLX_SAME(MODIFIER);
    QLX_SAME(CONNAME); QLX_SAME(DATALABEL); QLX_SAME(AND); QLX_SAME(OR); QLX_SAME(NOT);
    QLX_SAME(XOR); QLX_SAME(BITAND); QLX_SAME(BITOR); QLX_SAME(BITXOR); QLX_SAME(BITNAND);
    QLX_SAME(BITNOR); QLX_SAME(BITNXOR); QLX_SAME(EQ); QLX_SAME(NOTEQ); QLX_SAME(LTEQ);
    QLX_SAME(GTEQ); QLX_SAME(MULHIGH); QLX_SAME(MULMID); QLX_SAME(MOD); QLX_SAME(SHIFTL);
    QLX_SAME(SHIFTR); QLX_SAME(MIN); QLX_SAME(MAX); QLX_SAME(DIG); QLX_SAME(REV); QLX_SAME(LT);
    QLX_SAME(GT); QLX_SAME(ANDNOT); QLX_SAME(ORNOT); QLX_SAME(XORNOT); QLX_SAME(AUXIO);
    QLX_SAME(GET); QLX_SAME(PUT); QLX_SAME(POLLIN); QLX_SAME(POLLOUT); QLX_SAME(POLLMODE);
    QLX_SAME(POLLRUN); QLX_SAME(POLLWAIT); QLX_SAME(ELSEIF);
#undef QLX_SAME
    // These two pairs are written out because the names differ after their prefixes, so pasting
    // one name cannot form both.
    EXPECT_EQ(static_cast<int>(TOK_YYerror), TK_ERROR);
    EXPECT_EQ(static_cast<int>(TOK_YYEOF), TK_END_OF_INPUT);
    // The engine's own code for an unknown token must not take a number the lexer can return.
    EXPECT_GT(static_cast<int>(TOK_YYUNDEF), TK_POLLWAIT);
    EXPECT_GT(static_cast<int>(TOK_YYUNDEF), TK_ELSEIF);
}

TEST(GrammarProductions, EveryNumberedProductionOnceInSourceOrder) {
    // The list is empty if either %% separator line of the grammar is not found; the size check
    // below then stops the test.
    const std::vector<int> numbers = test::ProductionNumbersInSourceOrder();
    // The trace maps the engine's rule positions through this list, so it must cover them all.
    ASSERT_EQ(static_cast<int>(numbers.size()), parser::ProductionCount());
    // The set drops repeats: numbers 5, 5, 6 would leave two entries against three in the list, so
    // equal sizes mean that no number is used twice.
    const std::set<int> unique(numbers.begin(), numbers.end());
    EXPECT_EQ(unique.size(), numbers.size());
    // Productions 3 to 496; 58, 124, 125, 446, 447, 493 and 496 do not exist. The later
    // statement forms are numbered from 601 (ELSEIF: 601 to 603, a BANK statement with the
    // bank's linear address: 604).
    std::set<int> expected;
    // 3 to 496 gives 494 numbers; the four from 601 are added and the seven gaps removed, which
    // leaves 491.
    for (int n = 3; n <= 496; ++n) expected.insert(n);
    for (int n = 601; n <= 604; ++n) expected.insert(n);
    for (int n : {58, 124, 125, 446, 447, 493, 496}) expected.erase(n);
    EXPECT_EQ(unique, expected);
}

// Runs bison on the grammar with a report; the conflicts left to production order must be
// exactly the three reduce/reduce conflicts of resolutions 1, 4 and 5, decided for then_mark,
// serin_item and arg.
TEST(GrammarConflicts, OnlyTheThreeOrderedReduceReduceConflicts) {
    test::TempDir dir;
    // Bison writes its warnings to stderr while popen captures stdout only, hence the 2>&1. The
    // parser and the report both go to the temporary directory, so the source tree stays
    // unchanged.
    const std::string command = "bison -Wall -Wno-other -r state,lookaheads -o " + dir.File("g.c") +
                                " --report-file=" + dir.File("g.output") + " " QLX_SOURCE_DIR
                                "/parser/grammar.y 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string diagnostics;
    // c is an int so that a byte of 0xFF stays distinct from EOF. The pipe is read to its end
    // before pclose waits for the command.
    for (int c; (c = std::fgetc(pipe)) != EOF;) diagnostics.push_back(static_cast<char>(c));
    const int status = pclose(pipe);
    // This must come before the status check, because a shell that cannot find bison also ends
    // with a nonzero status.
    if (diagnostics.find("not found") != std::string::npos) GTEST_SKIP() << "bison not available";
    ASSERT_EQ(status, 0) << diagnostics;
    EXPECT_NE(diagnostics.find("3 reduce/reduce conflicts"), std::string::npos) << diagnostics;
    EXPECT_EQ(diagnostics.find("shift/reduce"), std::string::npos) << diagnostics;

    const std::string report = test::ReadFile(dir.File("g.output"));
    // The report brackets the reduction each conflict discards.
    std::vector<std::string> discarded;
    for (size_t at = report.find("[reduce using rule"); at != std::string::npos;
         at = report.find("[reduce using rule", at + 1)) {
        // For a line such as "    ','  [reduce using rule 30 (expr)]", the text before the bracket
        // gives the lookahead and the parentheses give the left-hand side, so the entry becomes
        // "',' expr".
        const size_t open = report.find('(', at), close = report.find(')', at);
        const size_t lineStart = report.rfind('\n', at) + 1;
        std::string token = report.substr(lineStart, at - lineStart);
        token.erase(std::remove(token.begin(), token.end(), ' '), token.end());
        discarded.push_back(token + " " + report.substr(open + 1, close - open - 1));
    }
    // Sorting makes the comparison independent of bison's state numbering. Repeats are kept, so
    // the same conflict turning up in a second state fails the test.
    std::sort(discarded.begin(), discarded.end());
    EXPECT_EQ(discarded, (std::vector<std::string>{"',' expr", "',' open_list", "':' if_stmt"}));
    // The loop collects bracketed reductions only, so a discarded shift has to be looked for
    // separately.
    EXPECT_EQ(report.find("[shift"), std::string::npos);
}

}  // namespace
}  // namespace qlx
