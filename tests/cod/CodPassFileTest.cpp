// Tests of the whole COD pass on .COD files: files gpasm writes for a compiled program, a file
// built by hand with a short symbol table, the failures that leave the file as it was, and the
// rewritten file in gpsim and gpvc.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "Version.h"
#include "cod/CodPass.h"
#include "cod/CodPassSample.h"
#include "cod/CodPrinters.h"
#include "cod/CodReader.h"
#include "cod/CodTestSupport.h"
#include "cod/CodWriter.h"
#include "driver/CompileContext.h"

namespace qlx {
namespace {

using test::ReadFile;
using test::RunIn;
using test::Simulate;
using test::TempDir;

// Runs ProcessCodFile on .COD files and compares the result with the file as it was before. In the
// fixture, Build assembles a sample program and keeps its contents in assembled_, Pass runs the
// pass with options_ and keeps the output in printed_, and Rewritten reads the file back, so a
// test calls them in that order and changes options_ before Pass. The two constants are line entry
// modes, by which the tests tell step points from lines without code. The fixture needs gpasm; the
// last test writes its input itself.
constexpr uint8_t kStep = 0x80;
constexpr uint8_t kNoCode = 0x90;

std::string Text(const CodDirectory& d, CodText field) {
    std::string text;
    EXPECT_EQ(GetDirectoryText(d, field, text), kCodOk);
    return text;
}

bool HasLongSymbol(const CodFile& cod, const std::string& name) {
    for (const CodLongSymbol& s : cod.main.longSymbols)
        if (s.name == name) return true;
    return false;
}

class CodPassFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need no check for
        // gpasm of their own.
        if (!test::ToolAvailable("gpasm")) GTEST_SKIP() << "gpasm is not installed";
        // The writer is global, so it is reset to keep one test's state out of the next.
        g_writer.Reset();
        options_.szCod = dir_.File("prog.cod");
        options_.szSource = dir_.File("prog.bas");
        options_.szProgram = "/opt/qlx/bin/qlx";
    }

    // Writes and assembles the sample program, with its BASIC file at `basPath`.
    void Build(const std::string& basPath, const std::string& mainLabel = "main") {
        test::WriteSample(dir_, basPath, mainLabel);
        const test::ToolRun run = RunIn(dir_, "gpasm prog.asm");
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_EQ(ReadCod(options_.szCod, assembled_), kCodOk);
    }

    // Runs the pass, keeping what it printed.
    int Pass() {
        // Standard output stays captured until GetCapturedStdout, so nothing between the two calls
        // may return early.
        testing::internal::CaptureStdout();
        const int result = ProcessCodFile(options_);
        printed_ = testing::internal::GetCapturedStdout();
        return result;
    }

    CodFile Rewritten() {
        CodFile cod;
        // Uses the name on disk rather than options_.szCod, which one test sets to another letter
        // case.
        EXPECT_EQ(ReadCod(dir_.File("prog.cod"), cod), kCodOk);
        return cod;
    }

    TempDir dir_;
    DriverOptions options_;
    CodFile assembled_;
    std::string printed_;
};

TEST_F(CodPassFile, StatementsOfTheAssembledProgramPointAtTheirBasicLines) {
    const std::string bas = dir_.File("prog.bas");
    Build(bas);
    ASSERT_EQ(Pass(), kCodPassOk);
    EXPECT_EQ(printed_, "");
    const CodFile cod = Rewritten();
    const CodDirectory& d = cod.main;

    // The BASIC file is appended at the end, so the file indexes already used by line entries stay
    // valid.
    ASSERT_EQ(d.fileNames.size(), assembled_.main.fileNames.size() + 1);
    EXPECT_EQ(d.fileNames.back(), bas);
    const auto basIndex = static_cast<uint8_t>(d.fileNames.size() - 1);

    // The step points: the library routine keeps its own, the start-up code has none, and each
    // statement has exactly one.
    std::map<int, std::pair<std::string, int>> steps;
    for (const CodLineEntry& e : d.lineTable)
        if (e.mode == kStep) {
            // Checked before the assignment, which would silently overwrite an earlier step point
            // at the same address.
            EXPECT_FALSE(steps.contains(e.address)) << "two step points at " << e.address;
            steps[e.address] = {d.fileNames.at(e.file), e.line};
        }
    // Address 1 belongs to the library routine, which keeps its place in prog.lib.
    std::map<int, std::pair<std::string, int>> expected = {{1, {"prog.lib", 4}}};
    for (const test::SampleStatement& s : test::kSampleStatements) expected[s.stepAddress] = {bas, s.line};
    EXPECT_EQ(steps, expected);

    // Every instruction of a statement points at the statement's line; those before main keep
    // their assembler lines.
    ASSERT_EQ(d.lineTable.size(), assembled_.main.lineTable.size());
    // Turns true at the library's main line and stays true. Old and new entries are compared by
    // position, which relies on the two tables having the same size, as asserted above.
    bool pastMain = false;
    std::set<int> remapped;
    for (std::size_t p = 0; p < d.lineTable.size(); ++p) {
        const CodLineEntry& before = assembled_.main.lineTable[p];
        const CodLineEntry& after = d.lineTable[p];
        if (before.line == test::kSampleLibraryMainLine && assembled_.main.fileNames.at(before.file) == "prog.lib")
            pastMain = true;
        if (!pastMain) {
            EXPECT_EQ(std::make_pair(after.file, after.line), std::make_pair(before.file, before.line)) << p;
            continue;
        }
        // Selects by the mode from before the pass, because afterwards only one instruction of a
        // statement is still a step point and the others would be missed.
        if (before.mode != kStep) continue;
        for (const test::SampleStatement& s : test::kSampleStatements)
            if (before.address >= s.firstAddress && before.address <= s.lastAddress) {
                EXPECT_EQ(after.file, basIndex) << p;
                EXPECT_EQ(after.line, s.line) << p;
                remapped.insert(before.address);
            }
    }
    // A set, so an address listed more than once counts once: 3 to 11 gives 9.
    EXPECT_EQ(remapped.size(), 9u) << "addresses 3 to 11";

    // The label statement has no code, but its lines point at it too.
    int labelLines = 0;
    for (const CodLineEntry& e : d.lineTable)
        if (e.file == basIndex && e.line == 4) {
            EXPECT_EQ(e.mode, kNoCode);
            ++labelLines;
        }
    EXPECT_GT(labelLines, 0);

    EXPECT_TRUE(HasLongSymbol(cod, "B0"));
    EXPECT_TRUE(HasLongSymbol(cod, "W1"));
    // Renaming replaces the assembler name and does not add a second symbol beside it.
    EXPECT_FALSE(HasLongSymbol(cod, "_B0"));
    EXPECT_TRUE(HasLongSymbol(cod, "_loop")) << "labels keep their assembler names";
    EXPECT_TRUE(HasLongSymbol(cod, "QLX_PAUSE"));

    EXPECT_EQ(Text(d, CodText::SourceFile), bas);
    EXPECT_EQ(Text(d, CodText::CompilerName), "qlx");
    EXPECT_EQ(Text(d, CodText::CompilerVersion), QLX_PRODUCT_VERSION);
    EXPECT_EQ(Text(d, CodText::Notice), QLX_LEGAL_COPYRIGHT);
    // The pass changes names, lines and texts; the program code must come through unchanged.
    EXPECT_EQ(d.codeBlocks, assembled_.main.codeBlocks);
}

TEST_F(CodPassFile, VerboseModeAnnouncesThePass) {
    Build(dir_.File("prog.bas"));
    options_.wFlags = FLAG_VERBOSE;
    ASSERT_EQ(Pass(), kCodPassOk);
    EXPECT_EQ(printed_, "COD Pass:\n");
}

TEST_F(CodPassFile, DirectoryTextsAreCutToTheirFields) {
    Build(dir_.File("prog.bas"));
    options_.szProgram = "/opt/bin/a-compiler-name-too-long.exe";
    options_.szSource = "/" + std::string(62, 's');  // 63 characters: not shorter than 63
    ASSERT_EQ(Pass(), kCodPassOk);
    const CodFile cod = Rewritten();
    // The directory part of the path is dropped, then the name is cut to the 11 characters its
    // field holds.
    EXPECT_EQ(Text(cod.main, CodText::CompilerName), "a-compiler-");
    // The source name is not cut: when the path is too long, the text gpasm stored stays in place.
    EXPECT_EQ(Text(cod.main, CodText::SourceFile), Text(assembled_.main, CodText::SourceFile));
}

TEST_F(CodPassFile, FailuresLeaveTheFileByteForByte) {
    struct Case {
        const char* name;
        std::string mainLabel;
        const char* removed;  // a file of the file name table taken away after assembling
    };
    const Case cases[] = {
        {"no main line", "start", nullptr},
        {"a named source file is missing", "main", "prog.mac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(dir_.File("prog.bas"), c.mainLabel);
        // Removed only after Build, since the sample is assembled with the file in place.
        if (c.removed != nullptr) std::filesystem::remove(dir_.File(c.removed));
        // Read anew in each round, because Build assembles the program again.
        const std::string before = ReadFile(options_.szCod);
        EXPECT_EQ(Pass(), kCodPassFailed);
        EXPECT_EQ(ReadFile(options_.szCod), before);
    }
}

TEST_F(CodPassFile, InaccessibleFileIsReported) {
    options_.szCod = dir_.File("missing.cod");
    EXPECT_EQ(Pass(), kCodPassNoAccess);
    EXPECT_EQ(printed_, "\nERROR: Unable to access file " + options_.szCod + "\n");
    // The failed attempt must not create the file either.
    EXPECT_FALSE(std::filesystem::exists(options_.szCod));
}

TEST_F(CodPassFile, FileNamedInAnotherLetterCaseIsFound) {
    Build(dir_.File("prog.bas"));
    // The file on disk is prog.cod. The pass has to find it and rewrite that same file, which
    // Rewritten then reads.
    options_.szCod = dir_.File("PROG.COD");
    ASSERT_EQ(Pass(), kCodPassOk);
    EXPECT_EQ(Rewritten().main.fileNames, (std::vector<std::string>{"prog.asm", "/usr/share/gputils/header/p16f628a.inc",
                                                                     "prog.mac", "prog.lib", dir_.File("prog.bas")}));
}

TEST_F(CodPassFile, LongBasicPathIsStoredRelativeToTheCodFile) {
    const std::string sub = "basic_sources_in_a_directory_with_a_long_name";
    std::filesystem::create_directory(dir_.File(sub));
    const std::string bas = dir_.File(sub + "/prog.bas");
    // Secures the premise, as the length depends on the temporary directory: the path must exceed
    // the 63 characters of a file name field.
    ASSERT_GT(bas.size(), 63u);
    Build(bas);
    ASSERT_EQ(Pass(), kCodPassOk);
    EXPECT_EQ(printed_, "");
    const CodFile cod = Rewritten();
    ASSERT_FALSE(cod.main.fileNames.empty());
    // Relative to the directory of the .COD file the name has 45 + 9 = 54 characters and fits.
    EXPECT_EQ(cod.main.fileNames.back(), sub + "/prog.bas");

    // Comes after the checks that need no simulator, so those run even where gpsim is missing.
    if (!test::ToolAvailable("gpsim")) GTEST_SKIP() << "gpsim is not installed";
    const std::string out = Simulate(dir_, "prog.cod", "break c 40\nrun\n");
    EXPECT_NE(out.find("8: GOTO loop"), std::string::npos) << out;
}

TEST_F(CodPassFile, BasicPathThatFitsNowhereIsReportedAndItsStatementsKeepTheirLines) {
    // A second temporary directory puts the BASIC file outside the directory of the .COD file, so
    // the relative name of the test before is no help.
    TempDir elsewhere;
    const std::string sub = elsewhere.File("basic_sources_in_a_directory_with_a_long_name");
    std::filesystem::create_directory(sub);
    const std::string bas = sub + "/prog.bas";
    Build(bas);
    // A path that cannot be stored is a warning, not a failure: the pass still succeeds and
    // renames the symbols.
    ASSERT_EQ(Pass(), kCodPassOk);
    EXPECT_EQ(printed_, "WARNING: Unable to name " + bas + " in the COD file.\n");
    const CodFile cod = Rewritten();
    EXPECT_EQ(cod.main.fileNames, assembled_.main.fileNames);
    EXPECT_TRUE(HasLongSymbol(cod, "B0"));
    std::set<int> steps;
    for (const CodLineEntry& e : cod.main.lineTable)
        if (e.mode == kStep && e.address >= 3) steps.insert(e.address);
    // Without an entry for the BASIC file no lines are remapped, so the instructions at 3 to 11
    // are not merged into one step per statement.
    EXPECT_EQ(steps.size(), 9u) << "every instruction after main stays a step point";
}

TEST_F(CodPassFile, RewrittenFileShowsBasicLinesInGpsimAndGpvc) {
    for (const char* tool : {"gpsim", "gpvc"})
        if (!test::ToolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string bas = dir_.File("prog.bas");
    Build(bas);
    const std::string breakAtPause = "break e QLX_PAUSE\nrun\n";
    // A control run on the file as assembled: the BASIC text must be absent here, so that finding
    // it later proves the pass put it there.
    const std::string assembledRun = Simulate(dir_, "prog.cod", breakAtPause);
    EXPECT_EQ(assembledRun.find("PAUSE 100"), std::string::npos) << assembledRun;
    ASSERT_EQ(Pass(), kCodPassOk);

    // The last instruction before the routine is the call of line 6.
    const std::string atPause = Simulate(dir_, "prog.cod", breakAtPause);
    EXPECT_NE(atPause.find("6: PAUSE 100"), std::string::npos) << atPause;
    EXPECT_EQ(atPause.find("***ERROR"), std::string::npos) << atPause;
    const std::string later = Simulate(dir_, "prog.cod", "break c 40\nrun\n");
    EXPECT_NE(later.find("8: GOTO loop"), std::string::npos) << later;

    const test::ToolRun listing = RunIn(dir_, "gpvc prog.cod");
    ASSERT_EQ(listing.status, 0) << listing.output;
    EXPECT_NE(listing.output.find(bas), std::string::npos);
    EXPECT_NE(listing.output.find("Compiler:                 qlx"), std::string::npos) << listing.output;
}

// gpasm writes no short symbol table, so this file is built by hand.
TEST(CodPassHandBuilt, ShortSymbolsAreRenamedWithTheLongOnes) {
    TempDir dir;
    const std::string bas = dir.File("p.bas");
    dir.Write("p.bas", "B0 VAR BYTE\nW1 VAR WORD\nB0 = 1\n");
    // Builds a comment line in the form the pass looks for: the path padded to 25 characters, then
    // the line number in five digits, such as 00003, and the BASIC text.
    auto comment = [&](int line, const char* text) { return Format("; %-25s\t%05d\t%s", bas.c_str(), line, text); };
    // The line numbers matter to the table below: comments on 1 and 2, goto on 3, init on 4, main
    // on 5, the comment for B0 = 1 on 6 and its two instructions on 7 and 8.
    dir.Write("p.asm", comment(1, "B0 VAR BYTE") + "\n" + comment(2, "W1 VAR WORD") +
                           "\n\tgoto\tinit\ninit\nmain\n" + comment(3, "B0 = 1") + "\n\tmovlw\t1\n\tmovwf\t_B0\n");
    CodFile cod;
    CodDirectory& d = cod.main;
    d.fileNames = {dir.File("p.asm")};
    // Lines 3, 7 and 8 hold the instructions, at addresses 0, 1 and 2.
    for (uint16_t line = 1; line <= 8; ++line)
        d.lineTable.push_back({0, static_cast<uint8_t>(line >= 7 || line == 3 ? kStep : kNoCode), line,
                               static_cast<uint16_t>(line >= 7 ? line - 6 : 0), 0});
    d.longSymbols = {{"_B0", 2, 0x20}};
    // _W1 stands in the short table alone and is expected to keep its name, although p.bas
    // declares W1; _B0 is in both tables and is renamed in both.
    d.shortSymbols = {{"_B0", 2, 0x20}, {"_W1", 2, 0x21}};
    d.codeBlocks = {{0, {}}};
    ASSERT_EQ(WriteCod(dir.File("p.cod"), cod), kCodOk);

    DriverOptions options;
    options.szCod = dir.File("p.cod");
    options.szSource = bas;
    options.szProgram = "/usr/bin/qlx";
    ASSERT_EQ(ProcessCodFile(options), kCodPassOk);

    CodFile back;
    ASSERT_EQ(ReadCod(options.szCod, back), kCodOk);
    EXPECT_EQ(back.main.longSymbols, (std::vector<CodLongSymbol>{{"B0", 2, 0x20}}));
    EXPECT_EQ(back.main.shortSymbols,
              (std::vector<CodShortSymbol>{{"B0", 2, 0x20}, {"_W1", 2, 0x21}}));
    EXPECT_EQ(back.main.fileNames, (std::vector<std::string>{dir.File("p.asm"), bas}));
    EXPECT_EQ(back.main.lineTable[6], (CodLineEntry{1, kStep, 3, 1, 0}));
    EXPECT_EQ(back.main.lineTable[7], (CodLineEntry{1, 0, 3, 2, 0}));
    EXPECT_EQ(back.main.lineTable[2].mode, 0) << "the start-up jump";
}

}  // namespace
}  // namespace qlx
