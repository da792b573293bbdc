// The qlx console program run as a process: banner and usage text, exit codes, derived names,
// progress words, the error file option, and the assembler run with its error file display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Version.h"
#include "ProcessRun.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::RunIn;

const std::string kBanner =
    std::string(QLX_PRODUCT_NAME) + " " + QLX_PRODUCT_VERSION + ", " + QLX_LEGAL_COPYRIGHT + "\n";

// Compared byte for byte with the console's output, so tabs, spacing and spelling have to match
// the usage text exactly; a new option line in the console needs the same line here.
const std::string kUsage =
    "Usage:\tQLX <Options> <Filename>\n"
    "\n"
    "\tOptions:\n"
    "\t-a<assembler>  Use a different assembler.\n"
    "\t-c             Insert source comments into compiled output.\n"
    "\t-e<err file>   Output errors to file.\n"
    "\t-h or -?       Display command line help on the screen.\n"
    "\t-i             Set include paths.\n"
    "\t-l<library>    Use alternate library.\n"
    "\t-o<asm param>  Pass command line parameter to assembler.\n"
    "\t-p<pic>        Generate output for PICxxxxx e.g. -p16F84.\n"
    "\t-s             Supress assembler (compile only).\n"
    "\t-v             Verbose mode.\n"
    "\t-z             Process COD debugging information.\n"
    "\n"
    "The slash (/) character may be used instead of the dash.\n"
    "Multiple command-line options may be separated by a space.\n"
    "However, no space should intervene between an option and\n"
    "its argument. Multiple options of the same type may be used.\n";

// A working directory holding test.bas and an include directory "inc" with the processor
// TESTPIC: an empty BASIC file and an assembler include that gpasm accepts; and the macro
// file of the library TESTLIB (-lTESTLIB).
struct Project {
    // Declared before dir because members are initialised in this order and dir is computed from
    // root.
    test::TempDir root;
    std::string dir;

    // Creating dir/inc also creates dir itself, so the Write calls that follow have a place to go.
    // The parameter lets a test choose an awkward directory name, such as one with a space.
    explicit Project(const std::string& subdir = "work") : dir(root.File(subdir)) {
        fs::create_directories(dir + "/inc");
        Write("test.bas", "' an empty program\n");
        Write("inc/TESTPIC.BAS", "BANK0 $20, $7F\n");
        Write("inc/TESTPIC.INC", "\tlist p=16f84a\n\tinclude \"p16f84a.inc\"\n");
        Write("inc/TESTLIB.MAC", "; no macros yet\n");
    }
    // The stream is a temporary that closes at the end of the statement, so the text is complete
    // on disk before a later Qlx call starts the console. Binary mode keeps line ends as given.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string File(const std::string& name) const { return dir + "/" + name; }
    bool Has(const std::string& name) const { return fs::exists(File(name)); }
    // Entries of env have the form NAME=value, as in QLXINCLUDE=/dir.
    test::ProcessResult Qlx(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
        return RunIn(dir, QLX_CONSOLE, args, env);
    }
    // A stand-in assembler that records its arguments one per line and writes the given error
    // file text, then exits with `status`.
    std::string FakeAssembler(const std::string& errText, int status) const {
        // ShellQuote keeps paths with spaces in one piece. Arguments get one line each, so a path
        // split at a space would show up as two lines in args.txt. The error text goes through
        // printf '%s' with no newline added, which lets a test supply a file whose last line has
        // no end. The error file is fixed as test.ERR, so the program has to be named test.
        std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                             test::ShellQuote(File("args.txt")) + "\nprintf '%s' " + test::ShellQuote(errText) +
                             " > " + test::ShellQuote(File("test.ERR")) + "\nexit " + std::to_string(status) + "\n";
        Write("fakeasm", script);
        // A file made by ofstream has no execute permission, and the console could not start the
        // script without it.
        fs::permissions(File("fakeasm"), fs::perms::owner_all);
        return File("fakeasm");
    }
};

TEST(Console, NoArgumentsOrHelpPrintBannerAndUsage) {
    Project p;
    // Three ways to ask for help: no arguments, the dash form, and the slash form followed by a
    // file name. In the last one help wins and test.bas is not compiled, which the check for
    // test.ASM after the loop confirms.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-h"}, {"/?", "test"}}) {
        test::ProcessResult r = p.Qlx(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, kBanner + kUsage);
    }
    EXPECT_FALSE(p.Has("test.ASM"));
}

TEST(Console, ExitCodes) {
    // 301 characters, so this one directory exceeds the limit of 259 whatever else is in the list.
    const std::string longDir = "/" + std::string(300, 'd');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        int exitCode;
        std::string output;  // the standard output after the banner
        // The file whose presence is compared with asmWritten. The failing cases name the .ASM
        // their run would have written, to show that the console stopped before creating it.
        const char* asmName;
        bool asmWritten;
    } cases[] = {
        {"compiled", {"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "test"}, {}, 0, "", "test.ASM", true},
        {"processor not found", {"-s", "-pNOSUCH", "x.bas"}, {}, 1,
         "\nERROR: Unable to find -p<pic> processor file NOSUCH.BAS\n", "x.ASM", false},
        {"include list too long", {"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "test"}, {"QLXINCLUDE=" + longDir}, 3,
         "ERROR: Include directory list longer than 259 characters at " + longDir + "\n", "test.ASM", false},
        {"no file", {"-v", "-s"}, {}, 4, "ERROR: No input file provided.\n", "test.ASM", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case: the first case leaves a test.ASM behind, which would
        // break the later cases that expect none.
        Project p;
        test::ProcessResult r = p.Qlx(c.args, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, kBanner + c.output);
        EXPECT_EQ(p.Has(c.asmName), c.asmWritten);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Console, FileFailuresEndWithExitCodeOne) {
    Project p;
    // Processor and library are valid here, so the source is the only thing that can fail. The
    // message shows the full path with .BAS added to the bare name, and it ends without a newline.
    test::ProcessResult missing = p.Qlx({"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "absent"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, kBanner + "\nERROR: Unable to open file " + p.File("absent.BAS"));
    EXPECT_FALSE(p.Has("absent.ASM"));

    test::ProcessResult noErrorFile = p.Qlx({"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "-e/nonexistent/dir/e.txt", "test"});
    EXPECT_EQ(noErrorFile.exitCode, 1);
    EXPECT_EQ(noErrorFile.out, kBanner + "\nERROR: Unable to open file /nonexistent/dir/e.txt");
}

TEST(Console, NamesGoToTheCurrentDirectoryAsWritten) {
    Project p;
    p.Write("inc/Other.bas", "' elsewhere\n");
    // A source without extension finds test.bas; one in another directory writes here.
    EXPECT_EQ(p.Qlx({"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "test"}).exitCode, 0);
    // The source is found in inc, but its outputs take only the name Other and land in the
    // directory the console runs in.
    EXPECT_EQ(p.Qlx({"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "inc/Other"}).exitCode, 0);
    for (const char* name : {"test.ASM", "test.MAC", "Other.ASM", "Other.MAC"}) EXPECT_TRUE(p.Has(name)) << name;
    // TEST.ASM checks that the case of the name is kept, which works only on a file system that
    // tells upper from lower case.
    for (const char* name : {"TEST.ASM", "inc/Other.ASM", "inc/Other.MAC"}) EXPECT_FALSE(p.Has(name)) << name;
}

TEST(Console, VerboseProgressWords) {
    Project p;
    test::ProcessResult r = p.Qlx({"-v", "-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "test"});
    EXPECT_EQ(r.exitCode, 0);
    // The exact match also fixes the order of the passes; with -s no word about an assembler
    // follows.
    EXPECT_EQ(r.out, kBanner + "Pass 1: \nPass 2: \nCode Gen: \nMacro Pass: \n");
}

TEST(Console, BareErrorOptionOnlyBeforeTheFileName) {
    Project before;
    EXPECT_EQ(before.Qlx({"-s", "-e", "-iinc", "-pTESTPIC", "-lTESTLIB", "test"}).exitCode, 0);
    EXPECT_TRUE(before.Has("test.ER"));
    // A second project, since test.ER from the first run would otherwise make the check below
    // fail.
    Project after;
    EXPECT_EQ(after.Qlx({"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "test", "-e"}).exitCode, 0);
    EXPECT_FALSE(after.Has("test.ER"));
}

TEST(Console, SuppressedAssemblerStillDeletesOldErrorFileInAnyCase) {
    Project p;
    p.Write("test.ERR", "old\n");
    p.Write("test.err", "old\n");
    test::ProcessResult r = p.Qlx({"-s", "-iinc", "-pTESTPIC", "-lTESTLIB", "test"});
    EXPECT_EQ(r.exitCode, 0);
    // The old error file is removed without being shown; its text "old" would appear on standard
    // error.
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(p.Has("test.ERR"));
    EXPECT_FALSE(p.Has("test.err"));
}

TEST(Console, AssemblerThatCannotStart) {
    Project p;
    p.Write("test.ERR", "old\n");
    test::ProcessResult r = p.Qlx({"-anosuch-assembler-qlx", "-iinc", "-pTESTPIC", "-lTESTLIB", "test"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, kBanner + "\nERROR: Unable to execute nosuch-assembler-qlx.");
    EXPECT_EQ(r.err, "");
    // The old error file is gone even though no assembler ran, so its messages cannot be taken for
    // those of this build.
    EXPECT_FALSE(p.Has("test.ERR"));
}

TEST(Console, OtherAssemblerGetsParametersInOrderAndLongAsmName) {
    // The space in the directory name tests that the .ASM path reaches the assembler as a single
    // argument.
    Project p("my work");
    std::string assembler = p.FakeAssembler("first line\nlast line without end", 0);
    test::ProcessResult r = p.Qlx({"-ol", "-a" + assembler, "-iinc", "-pTESTPIC", "-lTESTLIB", "/ox", "test"});
    EXPECT_EQ(r.exitCode, 0);
    // Both -ol and /ox arrive with a slash, in command-line order although other options stand
    // between them, and the full .ASM path comes last.
    EXPECT_EQ(test::ReadFile(p.File("args.txt")), "/l\n/x\n" + p.File("test.ASM") + "\n");
    // The error file ends without a newline and the display adds one.
    EXPECT_EQ(r.err, "first line\nlast line without end\n");
}

TEST(Console, FailedAssemblyEndsWithExitCodeOneAndShowsItsErrors) {
    Project p;
    std::string assembler = p.FakeAssembler("Error[181] test.ASM 3 : Unknown opcode\n", 1);
    // The fake assembler writes no test.COD, so a COD pass after the failure would report the
    // missing file on standard output. The bare banner expected below shows that -z has no effect
    // once assembly fails.
    test::ProcessResult r = p.Qlx({"-z", "-a" + assembler, "-iinc", "-pTESTPIC", "-lTESTLIB", "test"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error[181] test.ASM 3 : Unknown opcode\n");
    EXPECT_EQ(r.out, kBanner);
}

TEST(Console, DefaultAssemblerFindsIncludesThroughTheConsole) {
    Project p;
    // A program with code, so that the library and its macros are included and assembled.
    p.Write("test.bas", "loop:\n    GOTO loop\n");
    // One block per macro the program needs, LABEL?L for the label and GOTO?L for the jump, each
    // closed by its own ENDMOD line.
    p.Write("inc/TESTLIB.MAC",
            "LABEL?L macro Label\nLabel\n    endm\nENDMOD\n"
            "GOTO?L macro Label\n    goto Label\n    endm\nENDMOD\n");
    p.Write("inc/TESTLIB.LIB", "; the test library has no routines\n");
    // TESTPIC.INC lies only in inc/, which gpasm learns from the list the console hands zk.
    test::ProcessResult r = p.Qlx({"-iinc", "-pTESTPIC", "-lTESTLIB", "test"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // The error file exists after a successful assembly too, so its presence alone does not mean
    // failure.
    for (const char* name : {"test.ERR", "test.COD", "test.hex"}) EXPECT_TRUE(p.Has(name)) << name;
    EXPECT_FALSE(p.Has("test.err"));
    EXPECT_FALSE(p.Has("test.cod"));

    // The same project is built again with a processor include that cannot be assembled. The
    // compile itself still succeeds, so exit code 1 and the message on standard error come from
    // the assembler run.
    p.Write("inc/TESTPIC.INC", "\tlist p=16f84a\n\tbogus\n");
    test::ProcessResult bad = p.Qlx({"-iinc", "-pTESTPIC", "-lTESTLIB", "test"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("Unknown opcode: \"bogus\""), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace qlx
