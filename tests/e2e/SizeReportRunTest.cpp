// The size report after a successful assembly: program memory words used and available as the
// assembler's listing counts them, RAM bytes used and available; none with -q, none without an
// assembly.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

const char* kProgram = "A VAR BYTE\nB VAR WORD BANK1\nC VAR BYTE[10]\nA = 1 : B = 2 : C[3] = 4\nEND\n";

TEST(SizeReportRun, OneLineAfterTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // 16F628A: 2048 words; BANK0 $20-$5F, BANK1 $A0-$EF, BANK2 $120-$14F in its processor file.
    const struct {
        const char* device;
        int words;
        int ram;
    } parts[] = {{"16F628A", 2048, 64 + 80 + 48}, {"16F877A", 8192, 0}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.device);
        test::TempDir dir;
        const Build b = Compile(dir, "size", kProgram, part.device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        std::smatch m;
        const std::regex line(R"(\nProgram memory: (\d+) of (\d+) words used\. RAM: (\d+) of (\d+) bytes used\.\n$)");
        ASSERT_TRUE(std::regex_search(b.out, m, line)) << b.out;
        const std::string listing = test::ReadFile(b.File(".lst"));
        std::smatch counted;
        ASSERT_TRUE(std::regex_search(listing, counted, std::regex(R"(Program Memory Words Used:\s+(\d+))")));
        EXPECT_EQ(m[1].str(), counted[1].str());
        EXPECT_EQ(std::stoi(m[2]), part.words);
        EXPECT_EQ(std::stoi(m[3]), 1 + 2 + 10);
        if (part.ram > 0) {
            EXPECT_EQ(std::stoi(m[4]), part.ram);
        }
    }
}

TEST(SizeReportRun, QuietOrNotAssembledPrintsNone) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* option : {"-q", "-s"}) {
        SCOPED_TRACE(option);
        test::TempDir dir;
        const Build b = Compile(dir, "quiet", kProgram, "16F628A", {option});
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        EXPECT_EQ(b.out.find("Program memory"), std::string::npos) << b.out;
    }
}

// Variables that do not fit the part's RAM: each one that found no place named, then one line
// with the bytes all of them need and those the part has for variables.
TEST(SizeReportRun, RamThatDoesNotFitGivesTheCounts) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // The 12F675's processor file gives 40 bytes for variables ($20..$47): A and C take 39.
    test::TempDir dir;
    const Build b = Compile(dir, "full", "A VAR BYTE[38]\nB VAR WORD[2]\nC VAR BYTE\nA[0] = 1 : B[0] = 2 : C = 3\nEND\n", "12F675");
    EXPECT_NE(b.exitCode, 0);
    const std::string text = b.out + b.err;
    EXPECT_NE(text.find("ERROR: Unable to fit variable B\n  RAM: the variables need 43 bytes, the device has 40 for them; "
                        "the largest free block holds 1."),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace qlx::e2e
