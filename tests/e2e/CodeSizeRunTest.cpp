// The words of code of single statements, held to the figures of tests/data/macro_words.tsv on
// the 16F628A, 16F877A, 16F1825 and 18F452: a later change of the library cannot grow them
// unnoticed. And the division routine, linked only when a division needs it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// The parts of the pinned columns, in the table's order.
const char* const kSizeParts[] = {"16F628A", "16F877A", "16F1825", "18F452"};
constexpr int kPinnedColumns = 4;

struct SizeRow {
    int target = 0;
    std::vector<int> words;  // per part of kSizeParts; -1: the part's library lacks the command
    std::string statement, setup, epilogue;
};

std::vector<SizeRow> Rows() {
    std::vector<SizeRow> rows;
    std::ifstream in(std::string(QLX_TEST_DATA) + "/macro_words.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
        f.resize(kPinnedColumns + 4);
        SizeRow row{std::stoi(f[0]), {}, f[kPinnedColumns + 1], f[kPinnedColumns + 2], f[kPinnedColumns + 3]};
        for (int i = 1; i <= kPinnedColumns; ++i) row.words.push_back(f[i] == "-" ? -1 : std::stoi(f[i]));
        rows.push_back(row);
    }
    return rows;
}

class StatementWords : public ::testing::TestWithParam<SizeRow> {};

TEST_P(StatementWords, AtMostThePinnedFigure) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const SizeRow& row = GetParam();
    for (int part = 0; part < kPinnedColumns; ++part) {
        const std::string device = kSizeParts[part];
        const int words = row.words[part];
        if (words < 0) continue;
        SCOPED_TRACE(device);
        test::TempDir dir;
        const Build b = Compile(dir, "size",
                                "B VAR BYTE\nC VAR BYTE\nW VAR WORD\nX VAR WORD\nF VAR BIT\nG VAR BIT\n"
                                "ARR VAR BYTE[10]\nWA VAR WORD[10]\n" +
                                    row.setup + "\nqa:\n" + row.statement + "\nqb:\nlab:\nEND\n" + row.epilogue + "\n",
                                device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const int perWord = device.rfind("18", 0) == 0 ? 2 : 1;  // PIC18 addresses count bytes
        EXPECT_LE((b.At("_qb").address - b.At("_qa").address) / perWord, words) << row.statement;
    }
}

std::string RowName(const ::testing::TestParamInfo<SizeRow>& info) {
    // Test names allow no spaces or punctuation, so the zero-based row index stands in for the
    // statement.
    return "Row" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(E2e, StatementWords, ::testing::ValuesIn(Rows()), RowName);

// Divisions by constant powers of two are done inline and link no routine; the first division
// that needs QLX_DIV places it, and every division gives its value.
TEST(DivisionRoutine, LinkedOnlyWhenADivisionNeedsIt) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Case {
        std::string statements;
        bool routine;
        std::vector<std::pair<const char*, unsigned>> values;  // byte B, words X and Y
    };
    const Case cases[] = {
        {"X = W / 4\nB = W // 8\nY = W / 1", false, {{"_X", 250}, {"_B", 0}, {"_Y", 1000}}},
        {"X = W / 3\nB = W // 7\nY = W / 256", true, {{"_X", 333}, {"_B", 6}, {"_Y", 3}}},
        {"X = W / 16\nB = W // 10\nY = W / 0", true, {{"_X", 62}, {"_B", 0}, {"_Y", 0xFFFF}}},
        {"X = W / Z\nB = W // 2\nY = W / 8", true, {{"_X", 200}, {"_B", 0}, {"_Y", 125}}},
    };
    for (const char* device : kSizeParts)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(device) + ": " + c.statements);
            test::TempDir dir;
            const Build b = Compile(dir, "div",
                                    "B VAR BYTE\nW VAR WORD\nX VAR WORD\nY VAR WORD\nZ VAR WORD\n"
                                    "W = 1000\nZ = 5\n" +
                                        c.statements + "\ndone:\nEND\n",
                                    device);
            ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
            EXPECT_EQ(b.Find("QLX_DIV").has_value(), c.routine);
            const auto ram = RunToLabel(b, "_done");
            ASSERT_FALSE(ram.empty());
            for (const auto& [name, value] : c.values)
                EXPECT_EQ(ValueOf(ram, b.At(name), name[1] == 'B' ? 'B' : 'W'), value) << name;
        }
}

// QLX_DIV placed by a division by a constant sits at the end of program memory (the last code
// page, so its own jumps need no page bits): a program that reaches up to it runs, one that
// would run into it fails assembly.
TEST(DivisionRoutine, PlacedAtTheEndOfProgramMemory) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto source = [](int pads) {
        std::string s = "B VAR BYTE\nW VAR WORD\nX VAR WORD\nY VAR WORD\nW = 1000\nX = W / 3\n";
        for (int i = 0; i < pads; ++i) s += "B = B + 1\n";  // one word each
        return s + "Y = X / 7\ndone:\nEND\n";
    };
    // The routine's size: 41 words on the 14-bit core, 36 on the enhanced one, 58 bytes on PIC18
    // (whose addresses count bytes), where the last word stays empty (gpsim reads no .COD with
    // code at 0xFFFE).
    for (const auto& [device, codeEnd, size, gap] :
         {std::tuple{"16F628A", 0x7FF, 41, 0}, std::tuple{"16F877A", 0x1FFF, 41, 0}, std::tuple{"16F1825", 0x1FFF, 36, 0},
          std::tuple{"18F452", 0x7FFF, 58, 2}, std::tuple{"18F26K22", 0xFFFF, 58, 2}}) {
        SCOPED_TRACE(device);
        const int routine = codeEnd + 1 - size - gap;
        test::TempDir probeDir;
        const Build probe = Compile(probeDir, "div", source(0), device);
        ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
        EXPECT_EQ(probe.At("QLX_DIV").address, routine);
        const int room = routine - probe.At("_done").address;  // words between done and the routine
        if (codeEnd > 0x800) continue;  // 8K words and more take too long to fill
        test::TempDir dir;
        const Build b = Compile(dir, "div", source(room - 8), device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const auto ram = RunToLabel(b, "_done");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ValueOf(ram, b.At("_B"), 'B'), static_cast<unsigned>((room - 8) & 0xFF));
        EXPECT_EQ(ValueOf(ram, b.At("_X"), 'W'), 333u);
        EXPECT_EQ(ValueOf(ram, b.At("_Y"), 'W'), 47u);
        test::TempDir overDir;
        const Build over = Compile(overDir, "div", source(room + 1), device);
        EXPECT_NE(over.exitCode, 0) << "a program running into the routine assembled";
        EXPECT_NE((over.out + over.err + test::ReadFile(over.File(".ERR"))).find("Overwriting"), std::string::npos)
            << over.out << over.err;
    }
}

}  // namespace
}  // namespace qlx::e2e
