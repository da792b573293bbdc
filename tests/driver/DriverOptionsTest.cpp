// Console options: the command-line reader's effects and messages, derived names in the
// current directory, and the include directory list with its length limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/CompileContext.h"
#include "driver/DriverOptions.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

// Ends with a slash because the expected names are this text followed directly by the file name.
const std::string kCwd = "/work/cur/";

// One command line with its expected result. The messages are compared in full, except when usage
// is shown; that case has an empty check, which must not be called.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    CommandLineResult result;
    std::string messages;
    std::function<void(const DriverOptions&)> check;
};

// Gives -op0 up to -op(count-1), then the source name t, so a test can tell from the numbers which
// parameters were kept and which were dropped.
std::vector<std::string> ManyAsmParams(int count) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back("-op" + std::to_string(i));
    args.push_back("t");
    return args;
}

// Each row is parsed into fresh options with the same starting include list, then its result,
// messages and option values are compared. A refused option prints a message but does not end the
// reading, so such rows still return Compile.
TEST(DriverOptions, CommandLineTable) {
    const std::string bad = "ERROR: Bad command parameter. ";
    // One character more than the longest processor name accepted; the row with 15 characters
    // covers the other side of the limit.
    const std::string longProcessor(16, 'P');
    const std::string longName(260, 'n');
    const std::vector<ParseCase> cases = {
        {"defaults", {"t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             EXPECT_TRUE(o.bRunAssembler);
             EXPECT_FALSE(o.bCod);
             // Constant folding is on without any option, so every expected flag value below
             // includes it.
             EXPECT_EQ(o.wFlags, FLAG_FOLD_CONSTANTS);
             EXPECT_EQ(o.szAssembler, "zk");
             EXPECT_EQ(o.szProcessor, "QLXPROC");
             EXPECT_EQ(o.szErrorFile, "");
             EXPECT_EQ(o.szLibrary, "");
             EXPECT_TRUE(o.apszAsmParams.empty());
         }},
        {"slash options and a bare name", {"/v", "/p16F84", "test"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             // A bare name gets .BAS, and each output takes the same stem with its own extension
             // in the current directory.
             EXPECT_EQ(o.szSource, "/work/cur/test.BAS");
             EXPECT_EQ(o.szAsm, "/work/cur/test.ASM");
             EXPECT_EQ(o.szMac, "/work/cur/test.MAC");
             EXPECT_EQ(o.szAsmErrors, "/work/cur/test.ERR");
             EXPECT_EQ(o.szCod, "/work/cur/test.COD");
             EXPECT_EQ(o.szProcessor, "16F84");
             EXPECT_EQ(o.wFlags, FLAG_FOLD_CONSTANTS | FLAG_VERBOSE);
         }},
        {"source elsewhere, names here", {"/elsewhere/src/Prog.bas"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             // The source keeps its own directory and extension; only the stem Prog, in its
             // original case, is carried over to the outputs.
             EXPECT_EQ(o.szSource, "/elsewhere/src/Prog.bas");
             EXPECT_EQ(o.szAsm, "/work/cur/Prog.ASM");
             EXPECT_EQ(o.szMac, "/work/cur/Prog.MAC");
             EXPECT_EQ(o.szAsmErrors, "/work/cur/Prog.ERR");
             EXPECT_EQ(o.szCod, "/work/cur/Prog.COD");
         }},
        {"relative source made full", {"sub/../lib/x.bas"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             // The step sub/.. is resolved in the text alone: the test creates neither sub nor
             // /work/cur.
             EXPECT_EQ(o.szSource, "/work/cur/lib/x.bas");
             EXPECT_EQ(o.szAsm, "/work/cur/x.ASM");
         }},
        {"bare -e before the name", {"-e", "test"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_EQ(o.szErrorFile, "/work/cur/test.ER"); }},
        {"bare -e after the name", {"test", "-e"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_EQ(o.szErrorFile, ""); }},
        {"-e with a name after the source", {"test", "-emsgs.txt"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_EQ(o.szErrorFile, "msgs.txt"); }},
        {"later -e replaces", {"-emsgs.txt", "-E", "test"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_EQ(o.szErrorFile, "/work/cur/test.ER"); }},
        {"-ol -ox order", {"-ol", "t", "/ox"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_EQ(o.apszAsmParams, (std::vector<std::string>{"/l", "/x"})); }},
        {"33rd -o ignored", ManyAsmParams(33), CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             // Stops here on a wrong size, because front and back on an empty vector are
             // undefined. Of -op0 to -op32 the first 32 stay, so the last one kept is /p31 and
             // /p32 is dropped without a message.
             ASSERT_EQ(o.apszAsmParams.size(), 32u);
             EXPECT_EQ(o.apszAsmParams.front(), "/p0");
             EXPECT_EQ(o.apszAsmParams.back(), "/p31");
         }},
        {"-z sets source comments", {"-z", "t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             EXPECT_TRUE(o.bCod);
             // Source comments come on with -z alone, without -c.
             EXPECT_EQ(o.wFlags, FLAG_FOLD_CONSTANTS | FLAG_SOURCE_COMMENTS);
         }},
        {"upper-case letters", {"-C", "-S", "-V", "-P16F628A", "-Zq", "t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             // Matches the lower-case letters in effect; the q after -Z is ignored and gives no
             // message.
             EXPECT_EQ(o.wFlags, FLAG_FOLD_CONSTANTS | FLAG_SOURCE_COMMENTS | FLAG_VERBOSE);
             EXPECT_FALSE(o.bRunAssembler);
             EXPECT_TRUE(o.bCod);
             EXPECT_EQ(o.szProcessor, "16F628A");
         }},
        {"-a names another assembler", {"-amy/asm", "t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             EXPECT_EQ(o.szAssembler, "my/asm");
             // Naming an assembler also sets the flag for another assembler, which changes the
             // header of the compiled output.
             EXPECT_EQ(o.wFlags, FLAG_FOLD_CONSTANTS | FLAG_OTHER_ASSEMBLER);
         }},
        {"-l without extension", {"-llibs/mine", "t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             // Without an extension the library gets .LIB, and the macro file is the same path
             // with .MAC.
             EXPECT_EQ(o.szLibrary, "libs/mine.LIB");
             EXPECT_EQ(o.szMacroFile, "libs/mine.MAC");
         }},
        {"-l with extension", {"-Lmine.lbr", "t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) {
             // A given extension stays on the library but is replaced by .MAC for the macro file.
             EXPECT_EQ(o.szLibrary, "mine.lbr");
             EXPECT_EQ(o.szMacroFile, "mine.MAC");
         }},
        {"-i adds after the list", {"-iA", "t", "-iB/"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_EQ(o.szIncludePaths, "/start/;;A;B/"); }},
        {"-q asks for no size report", {"-Q", "t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_TRUE(o.bQuiet); }},
        {"lone dash", {"-", "t"}, CommandLineResult::Compile, bad + "-\n",
         [](const DriverOptions& o) { EXPECT_EQ(o.szSource, "/work/cur/t.BAS"); }},
        {"lone slash and unknown letter", {"/", "-y7", "t"}, CommandLineResult::Compile,
         bad + "/\n" + bad + "-y7\n", [](const DriverOptions&) {}},
        {"second file replaces the first", {"a.bas", "b"}, CommandLineResult::Compile,
         "WARNING: Only one filename allowed on the command line.\n",
         [](const DriverOptions& o) {
             // The last name wins, and the outputs are derived again from it, so nothing of a.bas
             // remains.
             EXPECT_EQ(o.szSource, "/work/cur/b.BAS");
             EXPECT_EQ(o.szAsm, "/work/cur/b.ASM");
         }},
        {"processor name of 15 fits", {"-p" + std::string(15, 'P'), "t"}, CommandLineResult::Compile, "",
         [](const DriverOptions& o) { EXPECT_EQ(o.szProcessor, std::string(15, 'P')); }},
        {"processor name of 16 refused", {"-p16F84", "-p" + longProcessor, "t"}, CommandLineResult::Compile,
         bad + "-p" + longProcessor + "\n", [](const DriverOptions& o) { EXPECT_EQ(o.szProcessor, "16F84"); }},
        {"name of 260 refused", {"-a" + longName, "-e" + longName, "-l" + longName, "t"},
         CommandLineResult::Compile,
         bad + "-a" + longName + "\n" + bad + "-e" + longName + "\n" + bad + "-l" + longName + "\n",
         [](const DriverOptions& o) {
             // A refused option leaves its value as it was. The flags matter too: a refused -a
             // must not leave the flag for another assembler set while the name is still zk.
             EXPECT_EQ(o.szAssembler, "zk");
             EXPECT_EQ(o.wFlags, FLAG_FOLD_CONSTANTS);
             EXPECT_EQ(o.szErrorFile, "");
             EXPECT_EQ(o.szLibrary, "");
         }},
        {"no file", {"-v"}, CommandLineResult::NoInput, "ERROR: No input file provided.\n",
         [](const DriverOptions&) {}},
        {"help ends the reading", {"-yy", "-?", "t"}, CommandLineResult::ShowedUsage, "", {}},
    };

    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriverOptions o;
        // Ends with a separator, and -i puts one of its own before each argument. That is why the
        // row with -iA and -iB/ expects two semicolons in a row: /start/;;A;B/.
        o.szIncludePaths = "/start/;";
        test::TempStream out;
        EXPECT_EQ(ParseCommandLine(c.args, o, kCwd, out.get()), c.result);
        std::string messages = out.Contents();
        // Searching with rfind from position 0 tests for a prefix: the message for -yy, read
        // before -?, has to come before the usage text. The continue skips check, since calling an
        // empty std::function throws.
        if (c.result == CommandLineResult::ShowedUsage) {
            EXPECT_EQ(messages.rfind(bad + "-yy\nUsage:\tQLX <Options> <Filename>\n", 0), 0u) << messages;
            continue;
        }
        EXPECT_EQ(messages, c.messages);
        c.check(o);
    }
}

TEST(DriverOptions, IncludeListLongerThanLimitRefusedForI) {
    DriverOptions o;
    o.szIncludePaths = std::string(250, 'd') + ";";
    test::TempStream out;
    // 251 characters, then ';' and the argument: 7 reach 259, 8 would make 260.
    std::string tooLong = "-i" + std::string(8, 'x');
    std::string fitsExactly = "-i" + std::string(7, 'x');
    // The long argument comes first on purpose: had any of it been added, the shorter one after it
    // would no longer fit.
    ParseCommandLine({tooLong, fitsExactly, "t"}, o, kCwd, out.get());
    EXPECT_EQ(out.Contents(), "ERROR: Bad command parameter. " + tooLong + "\n");
    // 251 + 1 + 7 = 259, so the limit itself is still allowed.
    EXPECT_EQ(o.szIncludePaths.size(), 259u);
}

// A leading slash can start an option or a full path. More path after the first name, or a name
// that exists at the root, makes it a file; a dash makes it an option. The result for /tmp
// therefore depends on the machine having that directory.
TEST(DriverOptions, SlashStartsAnOptionOnlyWhenNoPathIsMeant) {
    test::TempDir dir;
    dir.Write("x.bas", "");
    EXPECT_TRUE(IsOptionArgument("-v"));
    EXPECT_TRUE(IsOptionArgument("/v"));
    EXPECT_TRUE(IsOptionArgument("/p16F84A"));
    EXPECT_TRUE(IsOptionArgument("/"));
    EXPECT_FALSE(IsOptionArgument(dir.File("x.bas")));
    EXPECT_FALSE(IsOptionArgument("/nonexistent/x.bas"));
    EXPECT_FALSE(IsOptionArgument("/tmp"));  // an existing path at the root
    EXPECT_FALSE(IsOptionArgument("test"));
}

TEST(DriverOptions, IncludeListOrderAndSplitting) {
    DriverOptions o;
    o.szProgram = "/opt/qlx/qlx";
    // Both ';' and ':' separate the pieces, and empty pieces vanish, so the "::;" after b/ adds
    // nothing. A piece without a final slash gets one, while b/ keeps the one it has.
    ASSERT_EQ(BuildIncludeList(o, "/home/u/", std::string("/a;b/::;/c;")), 0);
    // The current directory comes first, then the directory of the program, then the pieces in the
    // order given.
    EXPECT_EQ(o.szIncludePaths, "/home/u/;/opt/qlx/;/a/;b/;/c/;");

    DriverOptions none;
    none.szProgram = "/opt/qlx/qlx";
    // With no list given, just the two fixed directories remain. The root directory stays a single
    // slash.
    ASSERT_EQ(BuildIncludeList(none, "/", std::nullopt), 0);
    EXPECT_EQ(none.szIncludePaths, "/;/opt/qlx/;");
}

TEST(DriverOptions, IncludeListLimit) {
    // "/c/;/p/;" is 8 characters; a piece of length L without separator needs 8 + L + 2 < 260.
    struct Case {
        size_t pieceLength;
        int result;
        // 249 gives 8 + 249 + 2 = 259 and fits. 250 would give 260, so the call returns -3 and the
        // list keeps its first 8 characters: a piece that does not fit is left out whole, not cut
        // short.
        size_t listLength;
    } cases[] = {{249, 0, 259}, {250, -3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieceLength);
        DriverOptions o;
        o.szProgram = "/p/qlx";
        // The leading slash counts towards the piece length, hence one x fewer.
        EXPECT_EQ(BuildIncludeList(o, "/c/", "/" + std::string(c.pieceLength - 1, 'x')), c.result);
        EXPECT_EQ(o.szIncludePaths.size(), c.listLength);
    }
}

}  // namespace
}  // namespace qlx
