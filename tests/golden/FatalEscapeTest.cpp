// A fatal error that leaves the parser mid-run (the 21st error) while string tokens are on its
// stack: the compile ends cleanly, and under the leak checker of the sanitizer build nothing
// the lexer handed out is lost (found by fuzzing the compile entry).
#include <gtest/gtest.h>

#include "golden/GoldenHarness.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

TEST(FatalEscape, TooManyErrorsWithStringsOnTheParserStack) {
    std::string program = test::ReadFile(std::string(QLX_TEST_DATA) + "/regressions/basic-string-token-leak.bas");
    ASSERT_FALSE(program.empty());
    std::string result = test::CompileGoldenText(program);
    EXPECT_NE(result.find("FATAL ERROR: Too many errors. (21)"), std::string::npos) << result;
}

// A DEFINE body (here the blank after the name, the digits and the blank before the comment) is
// read into a 2048-character buffer: 2047 characters fit, one more ends the compile with a fatal
// error that names the stop characters.
TEST(FatalEscape, DefineBodyLongerThanItsBuffer) {
    for (size_t length : {2047u, 2048u}) {
        SCOPED_TRACE(length);
        std::string result = test::CompileGoldenText("DEFINE OSC " + std::string(length - 2, '4') + " ' x\nX VAR BYTE\nX = 1\n");
        bool fatal = result.find("FATAL ERROR Line 1: Source block too large for buffer for command '") != std::string::npos;
        EXPECT_EQ(fatal, length == 2048u) << result;
        EXPECT_EQ(result.find("MOVE?CB") != std::string::npos, length == 2047u) << result;
    }
}

}  // namespace
}  // namespace qlx
