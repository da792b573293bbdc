// Builds that must fail loudly instead of losing work: lexer and parser limits, full disks,
// outputs of an earlier build, sources named like outputs or support files, many INCLUDE files
// under a small descriptor limit, and the COD pass after -s. Each runs the console as a process
// with the real library, which lies beside it in the build directory.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ProcessRun.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = "X VAR BYTE\nloop:\n    X = X + 1\n    GOTO loop\n";

struct Work {
    test::TempDir root;
    std::string dir = root.path();

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string File(const std::string& name) const { return dir + "/" + name; }
    bool Has(const std::string& name) const { return fs::exists(File(name)); }
    test::ProcessResult Qlx(const std::vector<std::string>& args) const { return test::RunIn(dir, QLX_CONSOLE, args); }
    // The console under a shell that first applies `limits` (ulimit commands).
    test::ProcessResult QlxLimited(const std::string& limits, const std::vector<std::string>& args) const {
        std::string command = limits + " && exec " + test::ShellQuote(QLX_CONSOLE);
        for (const std::string& a : args) command += " " + test::ShellQuote(a);
        return test::RunIn(dir, "/bin/sh", {"-c", command});
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(BuildSafety, LexerAndParserLimitsFailTheCompileWithFileAndLine) {
    const std::string longString = "LCDOUT \"" + std::string(255, 's') + "\"\n";
    const std::string longName = "X = " + std::string(256, 'N') + "\n";
    const std::string deep = "X = " + std::string(200, '(') + "1" + std::string(200, ')') + "\n";
    struct Case {
        const char* name;
        std::string program;
        std::string included;  // the text of inc.bas, which the program includes on line 2
        std::string message;   // expected after the file name
    } cases[] = {
        {"string of 255 characters", "X VAR BYTE\nX = 1\n" + longString, "",
         "t.bas\tERROR Line 3: Token too long: more than 255 characters."},
        {"name of 256 characters in an INCLUDE file", "X VAR BYTE\nINCLUDE \"inc.bas\"\nX = 2\n", "X = 1\n" + longName,
         "inc.bas\tERROR Line 2: Token too long: more than 255 characters."},
        {"parentheses past the parser stack", "X VAR BYTE\nX = 1\n" + deep, "",
         "t.bas\tERROR Line 3: Expression or statement nested too deeply."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        w.Write("t.bas", c.program);
        if (!c.included.empty()) w.Write("inc.bas", c.included);
        test::ProcessResult r = w.Qlx({"-p16F628A", "t.bas"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(Contains(r.out, w.File(c.message))) << r.out;
        EXPECT_FALSE(w.Has("t.hex"));
    }
}

TEST(BuildSafety, FailedWritesFailTheCompile) {
    // /dev/full fails every write with "No space left on device", as a full disk does.
    struct Case {
        const char* name;
        const char* link;  // the output made a link to /dev/full
        std::vector<std::string> args;
        std::string message;  // for the error file; the others name the linked output
    } cases[] = {
        {".ASM, compile only", "t.ASM", {"-s", "-p16F628A", "t.bas"}, ""},
        {".MAC of a full build", "t.MAC", {"-p16F628A", "t.bas"}, ""},
        {"error file of -e", nullptr, {"-s", "-p16F628A", "-e/dev/full", "t.bas"},
         "ERROR: Unable to write file /dev/full: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        // The -e case needs a message to write: an undefined label.
        w.Write("t.bas", kProgram + (c.link ? "" : "GOTO nowhere\n"));
        if (c.link) fs::create_symlink("/dev/full", w.File(c.link));
        test::ProcessResult r = w.Qlx(c.args);
        EXPECT_EQ(r.exitCode, 1);
        const std::string message =
            c.link ? "ERROR: Unable to write file " + w.File(c.link) + ": No space left on device" : c.message;
        EXPECT_TRUE(Contains(r.out, message)) << r.out;
        EXPECT_FALSE(w.Has("t.hex"));
    }
}

// A real full disk: a small tmpfs, where the test may mount one (as root); filled to several
// levels, every build either succeeds with all its outputs complete or fails with exit 1.
TEST(BuildSafety, FullTmpfsNeverReportsSuccess) {
    Work w;
    const std::string mountPoint = w.File("disk");
    fs::create_directories(mountPoint);
    if (geteuid() != 0 || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=48k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here; the /dev/full cases cover the write checks";
    int failures = 0;
    for (int filled = 44; filled >= 0; filled -= 4) {
        SCOPED_TRACE(filled);
        for (const auto& entry : fs::directory_iterator(mountPoint)) fs::remove_all(entry.path());
        std::ofstream(mountPoint + "/filler", std::ios::binary) << std::string(static_cast<size_t>(filled) * 1024, 'f');
        std::ofstream(mountPoint + "/t.bas") << kProgram;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-s", "-p16F628A", "t.bas"}, {"-z", "-p16F628A", "t.bas"}}) {
            test::ProcessResult r = test::RunIn(mountPoint, QLX_CONSOLE, args);
            std::error_code ec;
            bool asmComplete = Contains(test::ReadFile(mountPoint + "/t.ASM"), "\tEND\n");
            if (args[0] == "-s") {
                EXPECT_EQ(r.exitCode == 0, asmComplete) << r.out;
            } else {
                bool hexWritten = fs::file_size(mountPoint + "/t.hex", ec) > 0 && !ec;
                bool codWritten = fs::file_size(mountPoint + "/t.COD", ec) > 0 && !ec;
                EXPECT_EQ(r.exitCode == 0, asmComplete && hexWritten && codWritten) << r.out << r.err;
            }
            if (r.exitCode != 0) {
                ++failures;
                EXPECT_NE(r.out + r.err, "") << "a failure without a word";
            }
        }
    }
    ::umount(mountPoint.c_str());
    EXPECT_GT(failures, 0);
}

TEST(BuildSafety, FailedBuildLeavesNoOutputsOfAnEarlierOne) {
    Work w;
    w.Write("t.bas", kProgram);
    ASSERT_EQ(w.Qlx({"-z", "-p16F628A", "t.bas"}).exitCode, 0);
    for (const char* name : {"t.hex", "t.COD", "t.lst", "t.ERR"}) ASSERT_TRUE(w.Has(name)) << name;
    w.Write("t.bas", kProgram + "GOTO nowhere\n");
    test::ProcessResult r = w.Qlx({"-z", "-p16F628A", "t.bas"});
    EXPECT_EQ(r.exitCode, 1);
    for (const char* name : {"t.hex", "t.COD", "t.lst", "t.ERR"}) EXPECT_FALSE(w.Has(name)) << name;
}

TEST(BuildSafety, SourceNamedLikeAnOutputIsRefusedUntouched) {
    for (const char* name : {"prog.err", "prog.cod", "prog.asm", "prog.MAC", "prog.hex", "prog.LST", "prog.er"}) {
        SCOPED_TRACE(name);
        Work w;
        w.Write(name, kProgram);
        // A bare -e before the name makes prog.ER the message file.
        test::ProcessResult r = w.Qlx({"-e", "-p16F628A", name});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(Contains(r.out, "ERROR: Source file " + w.File(name) + " has the name of an output file of the build."))
            << r.out;
        EXPECT_EQ(test::ReadFile(w.File(name)), kProgram);
        EXPECT_FALSE(w.Has("prog.ASM"));
    }
}

TEST(BuildSafety, NamesOfSupportFilesAndQuotes) {
    Work w;
    w.Write("QLX14.bas", kProgram);
    test::ProcessResult macro = w.Qlx({"-p16F628A", "QLX14.bas"});
    EXPECT_EQ(macro.exitCode, 0) << macro.out << macro.err;
    EXPECT_TRUE(w.Has("QLX14.hex"));

    w.Write("16F628A.bas", kProgram);
    test::ProcessResult processor = w.Qlx({"-p16F628A", "16F628A.bas"});
    EXPECT_EQ(processor.exitCode, 1);
    EXPECT_TRUE(Contains(processor.out, "ERROR: Program " + w.File("16F628A.bas") +
                                            " has the name of the processor file 16F628A.BAS: rename the program."))
        << processor.out;
    fs::remove(w.File("16F628A.bas"));

    fs::create_directories(w.File("a\"dir"));
    w.Write("a\"dir/q\"t.bas", kProgram);
    test::ProcessResult quote = w.Qlx({"-p16F628A", "a\"dir/q\"t.bas"});
    EXPECT_EQ(quote.exitCode, 1);
    EXPECT_TRUE(Contains(quote.out, "holds a '\"', which the assembler cannot include.")) << quote.out;
    EXPECT_FALSE(w.Has("q\"t.ASM"));
}

TEST(BuildSafety, ProgramLargerThanProgramMemoryFailsWithWordsNeededAndAvailable) {
    struct Case {
        const char* device;
        int statements;
        int available;  // 0: the program fits
    } cases[] = {{"16F628A", 450, 2048}, {"16F84A", 200, 1024}, {"16F84A", 60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.statements));
        Work w;
        std::string program = "Q VAR WORD\n";
        for (int i = 0; i < c.statements; ++i) program += "Q = Q + " + std::to_string(300 + i) + "\n";
        w.Write("big.bas", program);
        test::ProcessResult r = w.Qlx({"-p" + std::string(c.device), "big.bas"});
        if (c.available == 0) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(w.Has("big.hex"));
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(w.Has("big.hex"));
        static const std::regex message(
            R"(ERROR: \(Program memory exceeded: the program needs ([0-9]+) words, the part has ([0-9]+)\)\n)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.err, m, message)) << r.err.substr(0, 2000);
        EXPECT_GT(std::stoi(m[1]), c.available);
        EXPECT_EQ(std::stoi(m[2]), c.available);
        // One message, not one warning per word past the end.
        EXPECT_EQ(r.err.find("Warning[220]"), std::string::npos);
    }
}

TEST(BuildSafety, CodPassAfterCompileOnlyReportsTheMissingDebugFile) {
    Work w;
    w.Write("t.bas", kProgram);
    w.Write("t.COD", "from an earlier build");
    test::ProcessResult r = w.Qlx({"-z", "-s", "-p16F628A", "t.bas"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(Contains(r.out, "ERROR: Unable to access file " + w.File("t.COD"))) << r.out;
    EXPECT_TRUE(Contains(r.out, "Error processing COD file " + w.File("t.COD"))) << r.out;
}

TEST(BuildSafety, LongWorkingDirectorySaysWhatIsTooLong) {
    Work w;
    const std::string deep = w.File(std::string(150, 'a') + "/" + std::string(150, 'b'));
    fs::create_directories(deep);
    std::ofstream(deep + "/t.bas") << kProgram;
    test::ProcessResult r = test::RunIn(deep, QLX_CONSOLE, {"-s", "-p16F628A", "t.bas"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(Contains(r.out, "ERROR: Include directory list longer than 259 characters at " + deep + "\n")) << r.out;
}

// 2000 INCLUDE files, as a flat list and as a chain, under a limit of 64 descriptors and a
// small stack: each file is closed once read, and the compile keeps a stack of its own.
TEST(BuildSafety, ThousandsOfIncludeFilesUnderSmallLimits) {
    Work w;
    std::string flat = "X VAR WORD\n";
    for (int i = 0; i < 2000; ++i) {
        w.Write("f" + std::to_string(i) + ".bas", "X = X + 1\n");
        flat += "INCLUDE \"f" + std::to_string(i) + ".bas\"\n";
        w.Write("c" + std::to_string(i) + ".bas",
                "X = X + 2\n" + (i < 1999 ? "INCLUDE \"c" + std::to_string(i + 1) + ".bas\"\n" : std::string()));
    }
    w.Write("flat.bas", flat);
    w.Write("chain.bas", "X VAR WORD\nINCLUDE \"c0.bas\"\n");
    for (const char* name : {"flat", "chain"}) {
        SCOPED_TRACE(name);
        test::ProcessResult r = w.QlxLimited("ulimit -n 64 && ulimit -s 1024", {"-s", "-p16F628A", std::string(name) + ".bas"});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        std::string code = test::ReadFile(w.File(std::string(name) + ".ASM"));
        size_t adds = 0;
        for (size_t at = code.find("ADD?WCW"); at != std::string::npos; at = code.find("ADD?WCW", at + 1)) ++adds;
        EXPECT_EQ(adds, 2000u);
    }
}

// A chain deeper than the parse runs may nest ends with an error at the INCLUDE that goes too
// deep, not with a crash.
TEST(BuildSafety, IncludeChainPastTheNestingLimitIsAnError) {
    Work w;
    const int files = 4001;
    for (int i = 0; i < files; ++i)
        w.Write("c" + std::to_string(i) + ".bas",
                "X = X + 1\n" + (i + 1 < files ? "INCLUDE \"c" + std::to_string(i + 1) + ".bas\"\n" : std::string()));
    w.Write("chain.bas", "X VAR WORD\nINCLUDE \"c0.bas\"\n");
    test::ProcessResult r = w.Qlx({"-s", "-p16F628A", "chain.bas"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.out, w.File("c3999.bas") + "\tERROR Line 2: INCLUDE files nested more than 4000 deep.")) << r.out;
}

}  // namespace
}  // namespace qlx
