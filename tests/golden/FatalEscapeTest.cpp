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

}  // namespace
}  // namespace qlx
