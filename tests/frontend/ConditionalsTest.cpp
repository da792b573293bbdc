// Conditional compilation as the source scanner delivers it: kept and skipped lines (a skipped
// line stays an empty line, so later lines keep their numbers), nesting, #DEFINE and DEFINE
// names, #IF expressions with strings and __PROCESSOR__, #CONFIG blocks, and the messages.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/Conditionals.h"
#include "frontend/Scanner.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

// Runs small BASIC sources through SourceScanner one character at a time and compares the text
// that comes out, and the messages written on the way, with what is expected. The scanner, the
// message writer and the conditional names share global state, so the fixture resets it around
// each test, and the test that goes through many sources restarts the names itself.
// EvaluateCondition is also called directly, without a scanner.
class ConditionalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllState();
        g_writer.AttachMessages(messages.get());
        // Passes count from 0: messages are written in pass 1 and suppressed in pass 0.
        g_ctx.nPass = 1;
        g_ctx.pszSource = "S.BAS";
        StartConditionalNames("16f628a");
    }
    void TearDown() override { ResetAllState(); }

    // What the scanner delivers for `file`.
    static std::string Delivered(const std::string& file) {
        test::TempStream in(file);
        SourceScanner sc;
        sc.inputFile = in.get();
        std::string got;
        // The negative end value is tested before `ch` is narrowed to a char. The scanner adds a
        // newline at the end of the file, so six lines in come out with seven newlines.
        for (int ch; (ch = sc.readChar()) >= 0;) got.push_back(static_cast<char>(ch));
        return got;
    }

    test::TempStream messages;
};

TEST_F(ConditionalsTest, KeptAndSkippedLines) {
    struct Case {
        const char* name;
        std::string file, delivered;
    } cases[] = {
        {"ifdef of a #define", "#DEFINE X\n#IFDEF X\na\n#ELSE\nb\n#ENDIF\n", "\n\na\n\n\n\n\n"},
        {"ifndef, any case", "#ifndef X\na\n#Else\nb\n#endif\n", "\na\n\n\n\n\n"},
        {"nested in a skipped branch", "#IF 0\n#IF 1\na\n#ELSE\nb\n#ENDIF\n#ELSE\nc\n#ENDIF\n",
         "\n\n\n\n\n\n\nc\n\n\n"},
        {"DEFINE statements define names", "DEFINE OSC 20\n#IF OSC = 20\na\n#ENDIF\n",
         "DEFINE OSC 20\n\na\n\n\n"},
        {"processor string, ignoring case", "#IF __PROCESSOR__ = \"16F628a\"\na\n#ENDIF\n", "\na\n\n\n"},
        {"processor string differs", "#IF __PROCESSOR__ == \"18F13K22\"\na\n#ENDIF\n", "\n\n\n\n"},
        {"AND OR NOT and comparisons", "#DEFINE N $10\n#IF N > 15 AND NOT (N <> 16) OR 0\na\n#ENDIF\n",
         "\n\na\n\n\n"},
        {"an undefined name is 0", "#IF MISSING\na\n#ELSE\nb\n#ENDIF\n", "\n\n\nb\n\n\n"},
        {"comment after a directive", "#IFDEF __PROCESSOR__ ' the part\na\n#ENDIF ; done\n", "\na\n\n\n"},
        {"undefine", "#DEFINE X 1\n#UNDEF X\n#IFDEF X\na\n#ENDIF\n", "\n\n\n\n\n\n"},
        {"other # lines reach the lexer", "#PRAGMA x\n", "#PRAGMA x\n\n"},
        {"ASM blocks keep their # lines", "ASM\n#IFDEF Q\n#ENDIF\nENDASM\n", "ASM\n#IFDEF Q\n#ENDIF\nENDASM\n\n"},
        {"a skipped ASM block", "#IF 0\nASM\n nop\nENDASM\n#ENDIF\na\n", "\n\n\n\n\na\n\n"},
        {"#CONFIG is an indented ASM block", "#CONFIG\n__config _XT_OSC\n#ENDCONFIG\n",
         "ASM\n\t__config _XT_OSC\nENDASM\n\n"},
        {"CR LF lines", "#IF 1\r\na\r\n#ENDIF\r\n", "\na\r\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the names of the case before: the first one defines X, and the second expects X to
        // be undefined.
        StartConditionalNames("16F628A");
        EXPECT_EQ(Delivered(c.file), c.delivered);
    }
    EXPECT_EQ(messages.Contents(), "");
}

TEST_F(ConditionalsTest, MisplacedDirectivesAreErrorsAtTheirLines) {
    EXPECT_EQ(Delivered("#ELSE\n#IF\n#ENDIF\n#ENDIF\n#IF 1\n#IF 2 =\n"), "\n\n\n\n\n\n\n");
    EXPECT_EQ(messages.Contents(),
              "\nS.BAS\tERROR Line 1: #ELSE without a matching #IF."
              "\nS.BAS\tERROR Line 2: Bad #IF expression: "
              "\nS.BAS\tERROR Line 4: #ENDIF without a matching #IF."
              "\nS.BAS\tERROR Line 6: Bad #IF expression: 2 ="
              "\nS.BAS\tERROR Line 5: #IF without a matching #ENDIF."
              "\nS.BAS\tERROR Line 6: #IF without a matching #ENDIF.");
}

TEST_F(ConditionalsTest, PassOneIsSilent) {
    g_ctx.nPass = 0;
    // Reads to the end, where an unclosed #IF would be reported.
    Delivered("#ELSE\n#IF 1\n");
    EXPECT_EQ(messages.Contents(), "");
}

TEST_F(ConditionalsTest, StringsCompareOnlyWithStrings) {
    bool ok = true;
    EXPECT_FALSE(EvaluateCondition("\"A\" = 1", ok));
    EXPECT_FALSE(ok);
    // Case is ignored: by character code 'a' (97) sorts after 'A' (65), which would make this
    // false. The call also sets `ok` back to true after the failure above.
    EXPECT_TRUE(EvaluateCondition("\"abc\" < \"ABD\"", ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(EvaluateCondition("%101 == 5 && !0", ok));
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace qlx
