// The words of code of single statements, held to the figures of tests/data/macro_words.tsv on
// the 16F628A and the 16F877A: a later change of the library cannot grow them unnoticed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// Each row of a tab-separated table becomes one parameterized test, which compiles the row's
// statement between two labels for both devices and compares the distance between the labels with
// that device's limit. Nothing is simulated; only the assembled addresses count.
struct SizeRow {
    int target = 0;
    int words628 = 0, words877 = 0;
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
        // Reading by tabs yields no field for an empty last column, so a row ending after its
        // statement gives four fields; padding makes setup and epilogue empty strings.
        f.resize(6);
        rows.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), f[3], f[4], f[5]});
    }
    return rows;
}

class StatementWords : public ::testing::TestWithParam<SizeRow> {};

TEST_P(StatementWords, AtMostThePinnedFigure) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const SizeRow& row = GetParam();
    for (const auto& [device, words] : {std::pair{"16F628A", row.words628}, std::pair{"16F877A", row.words877}}) {
        SCOPED_TRACE(device);
        test::TempDir dir;
        const Build b = Compile(dir, "size",
                                "B VAR BYTE\nC VAR BYTE\nW VAR WORD\nX VAR WORD\nF VAR BIT\nG VAR BIT\n"
                                "ARR VAR BYTE[10]\nWA VAR WORD[10]\n" +
                                    row.setup + "\nqa:\n" + row.statement + "\nqb:\nlab:\nEND\n" + row.epilogue + "\n",
                                device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        // Setup lies before qa and the epilogue after END, so neither is counted: qa at 0x20 and
        // qb at 0x2C make 12 words.
        EXPECT_LE(b.At("_qb").address - b.At("_qa").address, words) << row.statement;
    }
}

std::string RowName(const ::testing::TestParamInfo<SizeRow>& info) {
    // Test names allow no spaces or punctuation, so the zero-based row index stands in for the
    // statement.
    return "Row" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(E2e, StatementWords, ::testing::ValuesIn(Rows()), RowName);

}  // namespace
}  // namespace qlx::e2e
