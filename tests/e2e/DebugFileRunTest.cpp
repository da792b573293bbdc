// qlx -z on the blink example: the rewritten .COD names the BASIC file, its line entries point at
// the BASIC statements, and gpsim loading it reports BASIC lines at a break and while stepping.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/ProcessRun.h"
#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

struct LineEntry {
    int sourceLine = 0;
    int address = 0;
    int flags = 0;
    std::string file;
};

// The line table as gpvc lists it: "ListLine SourceLine Address Flags Marks FileName".
std::vector<LineEntry> LineEntries(const std::string& gpvcOutput) {
    std::vector<LineEntry> entries;
    std::istringstream in(gpvcOutput);
    static const std::regex entry(R"(^\s+\d+\s+(\d+)\s+([0-9A-Fa-f]{6})\s+([0-9A-Fa-f]{1,2})\s+\S+\s+(\S+)\s*$)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, entry))
            entries.push_back({std::stoi(m[1]), std::stoi(m[2], nullptr, 16), std::stoi(m[3], nullptr, 16), m[4]});
    return entries;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The device, and the port bit the LED takes there (the 14-pin enhanced parts have no PORTB).
using DebugParam = std::pair<std::string, std::string>;
class DebugFileRun : public ::testing::TestWithParam<DebugParam> {};

TEST_P(DebugFileRun, RewrittenCodLeadsGpsimThroughTheBasicLines) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    if (std::system("command -v gpvc >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpvc not installed";
    const auto& [device, led] = GetParam();
    std::string source = test::ReadFile(std::string(QLX_SOURCE_DIR) + "/examples/blink.bas");
    source.replace(source.find("LED VAR PORTB.0"), 15, "LED VAR " + led);
    const std::vector<std::string> lines = Lines(source);
    // The statements of the example, by their 1-based line numbers.
    std::map<int, std::string> statements;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("    ", 0) == 0) statements[static_cast<int>(i) + 1] = lines[i];
    ASSERT_EQ(statements.size(), 5u) << "HIGH, PAUSE, LOW, PAUSE, GOTO";
    const int gotoLine = statements.rbegin()->first;
    const int highLine = statements.begin()->first;

    test::TempDir dir;
    const Build b = Compile(dir, "blink", source, device, {"-z"});
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;

    const test::ProcessResult listed = test::RunIn(dir.path(), "gpvc", {"blink.COD"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const std::string basFile = b.File(".bas");
    EXPECT_NE(listed.out.find("Source file:              " + basFile), std::string::npos) << listed.out;
    std::map<int, std::vector<LineEntry>> basicEntries;  // by BASIC line
    for (const LineEntry& e : LineEntries(listed.out))
        if (e.file == basFile) basicEntries[e.sourceLine].push_back(e);
    int previous = b.At("_loop").address;
    for (const auto& [line, text] : statements) {
        const auto it = basicEntries.find(line);
        ASSERT_NE(it, basicEntries.end()) << "no entry for line " << line << ": " << text;
        int stepPoints = 0;
        for (const LineEntry& e : it->second) stepPoints += (e.flags & 0x80) != 0;
        EXPECT_GE(stepPoints, 1) << "line " << line << " has no step point";
        // Each statement's code follows the previous statement's.
        EXPECT_GE(it->second.front().address, previous) << "line " << line;
        previous = it->second.front().address;
    }

    // gpsim: the second time the loop label is reached, the last instruction was the GOTO;
    // one step later it executes the HIGH statement.
    const std::string output = Simulate(b, "break e _loop\nbreak c 3000000\nrun\nrun\nstep\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    // On a part with several code pages the GOTO's last instruction is the goto after its page
    // select, which is no step point, so only one-page parts show the GOTO at the break.
    const bool onePage = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + device + ".INC").find("QLX_PAGES\tEQU\t1\t") !=
                         std::string::npos;
    if (onePage) {
        EXPECT_NE(output.find(std::to_string(gotoLine) + ": " + statements[gotoLine]), std::string::npos) << output;
    }
    EXPECT_NE(output.find(std::to_string(highLine) + ": " + statements[highLine]), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Devices, DebugFileRun,
                         ::testing::Values(DebugParam{"16F628A", "PORTB.0"}, DebugParam{"16F88", "PORTB.0"}, DebugParam{"16F887", "PORTB.0"},
                                           DebugParam{"12F675", "GPIO.0"}, DebugParam{"16F690", "PORTC.0"}, DebugParam{"16F1825", "PORTA.0"},
                                           DebugParam{"12F1822", "PORTA.0"}, DebugParam{"18F452", "PORTB.0"},
                                           DebugParam{"18F4550", "PORTB.0"}),
                         [](const auto& info) { return info.param.first; });

}  // namespace
}  // namespace qlx::e2e
