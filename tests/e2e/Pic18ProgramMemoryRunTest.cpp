// Pic18ProgramMemoryRunTest.cpp: program memory on PIC18 parts, whose addresses count bytes: a
// program one statement too large for the 18F1220 (4096 bytes) fails with the bytes and words
// it needs, one that ends within a statement of the last byte assembles and runs, and the size
// report counts bytes and words.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// `count` copies of one statement, each of the same code, then a label and END.
std::string Program(int count) {
    std::string text = "W VAR WORD\nB VAR BYTE\nB = 3\n";
    for (int i = 0; i < count; ++i) text += "W = W * 3 + B\n";
    return text + "done:\nEND\n";
}

// The byte address where the program's code ends (the check's QLX_CODE_WORDS).
long CodeEnd(const Build& b) {
    auto found = b.symbols.find("QLX_CODE_WORDS");
    if (found == b.symbols.end()) return -1;
    return std::stol(found->second, nullptr, 16);
}

TEST(Pic18ProgramMemoryRun, TheCheckCountsBytesAndTheMessageSaysSo) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build one = Compile(dir, "one", Program(1), "18F1220");
    const Build two = Compile(dir, "two", Program(2), "18F1220");
    ASSERT_EQ(one.exitCode, 0) << one.out << one.err;
    ASSERT_EQ(two.exitCode, 0) << two.out << two.err;
    const long step = CodeEnd(two) - CodeEnd(one);
    ASSERT_GT(step, 0);
    // The largest count that still ends at or before byte 4096.
    const int fits = static_cast<int>(1 + (4096 - CodeEnd(one)) / step);
    ASSERT_GT(fits, 2);

    const Build full = Compile(dir, "full", Program(fits), "18F1220");
    ASSERT_EQ(full.exitCode, 0) << full.out << full.err;
    EXPECT_LE(CodeEnd(full), 4096);
    EXPECT_GT(CodeEnd(full), 4096 - step);
    const auto ram = RunToLabel(full, "_done");
    unsigned w = 0;
    for (int i = 0; i < fits; ++i) w = (w * 3 + 3) & 0xFFFF;
    EXPECT_EQ(ValueOf(ram, full.At("_W"), 'W'), w) << "the last statements, near the end of the memory, ran";
    std::smatch report;
    ASSERT_TRUE(std::regex_search(full.out, report,
                                  std::regex(R"(Program memory: (\d+) of 4096 bytes \((\d+) of 2048 words\) used\.)")))
        << full.out;
    EXPECT_EQ(std::stol(report[2]), (std::stol(report[1]) + 1) / 2);

    const Build over = Compile(dir, "over", Program(fits + 1), "18F1220");
    EXPECT_NE(over.exitCode, 0);
    const long needed = CodeEnd(one) + fits * step;
    const std::string message = "(Program memory exceeded: the program needs " + std::to_string(needed) + " bytes (" +
                                std::to_string((needed + 1) / 2) + " words), the part has 4096 bytes (2048 words))";
    EXPECT_NE(over.err.find(message), std::string::npos) << over.err;
    EXPECT_EQ(over.err.find("Warning[220]"), std::string::npos) << over.err;
}

}  // namespace
}  // namespace qlx::e2e
