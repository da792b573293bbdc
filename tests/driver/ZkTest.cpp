// The zk assembler driver over gpasm: "/x" parameters, include directories from QLXINCLUDE,
// the upper-case NAME.ERR and NAME.COD beside the .ASM file, and gpasm's exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProcessRun.h"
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
