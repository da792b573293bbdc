// The zk assembler driver over gpasm: "/x" parameters, include directories from QLXINCLUDE,
// the upper-case NAME.ERR and NAME.COD beside the .ASM file, gpasm's exit status, and the second
// assembly with the jump distances of the first (NAME.FWD).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRun.h"
#include "sim/Symbols.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;

const std::string kZk = std::string(QLX_BUILD_DIR) + "/zk";

// A program that needs the processor from a parameter and PART.INC from an include directory.
const std::string kProgram = "\tinclude \"p16f84a.inc\"\n\tinclude \"PART.INC\"\n\torg 0\n\tgoto $\n";
const std::string kEnd = "\tend\n";

struct ZkCase {
    const char* name;
    std::vector<std::string> params;
    std::string source;
    int status;
    std::string errContains;  // empty: the error file must be empty
};

TEST(Zk, AssemblesWithParametersAndIncludeDirectories) {
    const ZkCase cases[] = {
        {"assembles", {"/p16f84a"}, kProgram + kEnd, 0, ""},
        {"processor parameter missing", {}, kProgram + kEnd, 1, "Processor type is undefined"},
        {"assembler error", {"/p16f84a"}, kProgram + "\tbogus\n" + kEnd, 1, "Unknown opcode: \"bogus\""},
    };
    for (const ZkCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directories(dir.File("src"));
        fs::create_directories(dir.File("second dir"));
        dir.Write("second dir/PART.INC", "PART_SEEN EQU 1\n");
        dir.Write("src/Prog.ASM", c.source);
        dir.Write("src/Prog.COD", "stale");
        std::vector<std::string> args = c.params;
        args.push_back("src/Prog.ASM");
        // Empty pieces and both separators, as the console's list and a user's variable give them.
        std::string includes = "QLXINCLUDE=" + dir.File("nothing") + ";;" + ":" + dir.File("second dir") + ";";
        test::ProcessResult r = test::RunIn(dir.path(), kZk, args, {includes});
        EXPECT_EQ(r.exitCode, c.status) << r.err;

        ASSERT_TRUE(fs::exists(dir.File("src/Prog.ERR")));
        std::string errors = test::ReadFile(dir.File("src/Prog.ERR"));
        if (c.errContains.empty()) EXPECT_EQ(errors, "");
        else EXPECT_NE(errors.find(c.errContains), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(dir.File("src/Prog.err")));
        EXPECT_FALSE(fs::exists(dir.File("src/Prog.cod")));
        // gpasm writes a debug file even for a failed assembly; the stale one is gone either way.
        ASSERT_TRUE(fs::exists(dir.File("src/Prog.COD")));
        EXPECT_NE(test::ReadFile(dir.File("src/Prog.COD")), "stale");
        EXPECT_EQ(fs::exists(dir.File("src/Prog.hex")), c.status == 0);
    }
}

// An enhanced-core program of one-word-or-two jumps forward on lib/QLXFWD.LIB: four jumps that
// shrink in the second run, then a jump to `far` at `site`, `pad` words on from the last of them.
std::string ForwardJumps(int pad) {
    return "\tlist\tp=16F1825\n\tvariable\tQLXNEAR\nQLXNEAR = 0\nQLX_FPAGE\tEQU\tD'11'\n\tinclude\t\"QLXFWD.LIB\"\n"
           "J\tmacro\tLabel\n\tQL?FWD\tLabel, 0, D'256'\n\tif QLXNEAR\n\tbra\tLabel\n\telse\n\tpagesel\tLabel\n"
           "\tgoto\tLabel\n\tendif\n\tendm\n\torg\t0\n\tJ\ta1\na1\tJ\ta2\na2\tJ\ta3\na3\tJ\ta4\na4\tfill\t0, D'" +
           std::to_string(pad) + "'\nsite\tJ\tfar\nafter\tfill\t0, D'10'\nfar\tnop\n\tend\n";
}

// zk assembles again only when the first run recorded a distance in reach, and keeps only the
// facts the final run bears out: a jump whose site falls into the page before its label's
// (the four jumps before it shrink by four words) takes the long form again.
TEST(Zk, AssemblesAgainWithTheFactsTheFinalRunBearsOut) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> facts;  // the names NAME.FWD holds; none: no second run
        int siteWords;                   // of the jump at `site`, -1: no such label
    };
    const Case cases[] = {
        {"no jumps forward", kProgram + kEnd, {}, -1},
        {"all facts hold", ForwardJumps(0x900), {"QLXK_0a1", "QLXK_1a2", "QLXK_2a3", "QLXK_3a4", "QLXK_4far"}, 1},
        // First run: site 0x801, far 0x80D, one page; second: site 0x7FD, far 0x808.
        {"a page crossed", ForwardJumps(0x7F9), {"QLXK_0a1", "QLXK_1a2", "QLXK_2a3", "QLXK_3a4"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write("Prog.ASM", c.source);
        dir.Write("Prog.FWD", "stale");
        dir.Write("PART.INC", "PART_SEEN EQU 1\n");
        std::vector<std::string> args = {"Prog.ASM"};
        if (c.siteWords < 0) args.insert(args.begin(), "/p16f84a");
        test::ProcessResult r =
            test::RunIn(dir.path(), kZk, args, {"QLXINCLUDE=" + std::string(QLX_BUILD_DIR) + ":" + dir.path()});
        ASSERT_EQ(r.exitCode, 0) << r.err << test::ReadFile(dir.File("Prog.ERR"));
        EXPECT_EQ(test::ReadFile(dir.File("Prog.ERR")), "");
        const std::string written = fs::exists(dir.File("Prog.FWD")) ? test::ReadFile(dir.File("Prog.FWD")) : "";
        std::vector<std::string> names;
        std::istringstream lines(written);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("QLXK_", 0) == 0) names.push_back(line.substr(0, line.find('\t')));
        EXPECT_EQ(names, c.facts) << written;
        if (c.siteWords < 0) continue;
        const auto symbols = sim::ListingSymbols(test::ReadFile(dir.File("Prog.lst")));
        ASSERT_TRUE(symbols.count("site") && symbols.count("after"));
        EXPECT_EQ(std::stoi(symbols.at("after"), nullptr, 16) - std::stoi(symbols.at("site"), nullptr, 16), c.siteWords);
    }
}

TEST(Zk, MissingSourceStillLeavesAnErrorFileAndNoStaleDebugFile) {
    test::TempDir dir;
    dir.Write("Gone.COD", "stale");
    dir.Write("Gone.err", "stale");
    test::ProcessResult r = test::RunIn(dir.path(), kZk, {"Gone.ASM"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(fs::exists(dir.File("Gone.ERR")));
    EXPECT_NE(test::ReadFile(dir.File("Gone.ERR")), "stale");
    EXPECT_FALSE(fs::exists(dir.File("Gone.COD")));
}

TEST(Zk, SuccessWithoutAProgramFileIsAFailure) {
    // A gpasm that ends with success but writes no .hex, or an empty one, as on a full disk.
    for (const char* written : {"", ": > Prog.hex"}) {
        SCOPED_TRACE(written);
        test::TempDir dir;
        fs::create_directories(dir.File("bin"));
        dir.Write("bin/gpasm", std::string("#!/bin/sh\n") + written + "\nexit 0\n");
        fs::permissions(dir.File("bin/gpasm"), fs::perms::owner_all);
        dir.Write("Prog.ASM", kProgram + kEnd);
        test::ProcessResult r =
            test::RunIn(dir.path(), kZk, {"Prog.ASM"}, {"PATH=" + dir.File("bin") + ":" + std::getenv("PATH")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(test::ReadFile(dir.File("Prog.ERR")).find("Error: gpasm wrote no program file Prog.hex"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(dir.File("Prog.hex")));
    }
}

}  // namespace
}  // namespace qlx
