// DocsExamplesTest.cpp: every marked example of the manual compiles and assembles for the part
// it names (or reports the message it shows); where the manual shows the result (serial text,
// LCD screen, variable values), the example runs in qlx-sim, which compares.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "docs/DocsSupport.h"
#include "driver/ProcessRun.h"

using namespace qlx::docs;
namespace fs = std::filesystem;

namespace {

class DocsExample : public ::testing::TestWithParam<Example> {};

std::string QlxSim() { return (fs::path(QLX_CONSOLE).parent_path() / "qlx-sim").string(); }

bool HexWritten(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".hex" || e.path().extension() == ".HEX") return fs::file_size(e.path()) > 0;
    return false;
}

// Splits qlx-sim options as a shell would, for the quoted forms the manual uses.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    char quote = 0;
    bool any = false;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
            else w += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            any = true;
        } else if (c == ' ') {
            if (any || !w.empty()) words.push_back(w);
            w.clear();
            any = false;
        } else {
            w += c;
        }
    }
    if (any || !w.empty()) words.push_back(w);
    return words;
}

TEST_P(DocsExample, CompilesAndShowsWhatTheManualSays) {
    const Example& e = GetParam();
    ASSERT_FALSE(e.source.empty()) << e.file << ":" << e.line << ": marker without a ```basic block after it";
    ASSERT_FALSE(e.part.empty()) << e.file << ":" << e.line << ": the marker names no part";
    qlx::test::TempDir dir;
    dir.Write("EXAMPLE.BAS", e.source);
    const auto r = qlx::test::RunIn(dir.path(), QLX_CONSOLE, {"-p" + e.part, "EXAMPLE.BAS"});
    const std::string where = e.file + ":" + std::to_string(e.line) + " (" + e.heading + ")\n";
    if (!e.error.empty()) {
        EXPECT_NE(r.exitCode, 0) << where << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(e.error), std::string::npos) << where << "expected: " << e.error << "\n"
                                                                     << r.out << r.err;
        return;
    }
    ASSERT_EQ(r.exitCode, 0) << where << r.out << r.err;
    EXPECT_TRUE(HexWritten(dir.path())) << where << r.out << r.err;
    if (e.outputKind.empty()) return;

    ASSERT_FALSE(e.sim.empty()) << where << "a shown result needs sim=\"...\" options in the marker";
    if (!fs::exists(QlxSim())) GTEST_SKIP() << "qlx-sim is not in this build; the shown result is not checked";
    std::vector<std::string> args = {"-p" + e.part, "EXAMPLE.BAS"};
    for (const std::string& w : Words(e.sim)) args.push_back(w);
    // qlx-sim reads escapes in its texts: a backslash of the shown text is written as one,
    // and the shown serial lines end in CR LF, as the examples send them (13, 10).
    std::string shown = e.output, escaped;
    for (char c : shown) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    if (e.outputKind == "serial") {
        std::string crlf;
        for (char c : escaped) crlf += c == '\n' ? std::string("\\r\\n") : std::string(1, c);
        args.push_back("--expect-serial");
        args.push_back(crlf);
    } else if (e.outputKind == "lcd") {
        if (!escaped.empty() && escaped.back() == '\n') escaped.pop_back();
        args.push_back("--expect-lcd");
        args.push_back(escaped);
    } else if (e.outputKind == "show") {
        std::istringstream lines(shown);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            args.push_back("--expect");
            args.push_back(line);
        }
    } else {
        FAIL() << where << "unknown output kind " << e.outputKind;
    }
    const auto run = qlx::test::RunIn(dir.path(), QlxSim(), args);
    EXPECT_EQ(run.exitCode, 0) << where << run.out << run.err;
}

std::string NameOf(const ::testing::TestParamInfo<Example>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Manual, DocsExample, ::testing::ValuesIn(ManualExamples()), NameOf);

TEST(DocsExamples, TheManualHasExamples) { EXPECT_GT(ManualExamples().size(), 60u); }

}  // namespace
