// The golden cases: each program of the golden directory compiles to exactly the code lines
// and messages of its .expected file. With QLX_GOLDEN_UPDATE=1 in the environment the files
// are rewritten from the compiler's output instead (to be reviewed before they are kept).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "golden/GoldenHarness.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, CompilesToTheExpectedCodeAndMessages) {
    const std::string name = GetParam();
    const std::string expectedFile = test::GoldenDirectory() + "/" + name + ".expected";
    const std::string actual = test::CompileGolden(name);
    if (const char* update = std::getenv("QLX_GOLDEN_UPDATE"); update && std::string(update) == "1") {
        std::ofstream(expectedFile, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, test::ReadFile(expectedFile));
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(test::GoldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id;
                             for (char c : info.param) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return id;
                         });

TEST(GoldenHarness, FindsTheCases) { EXPECT_GE(test::GoldenCases().size(), 10u); }

}  // namespace
}  // namespace qlx
