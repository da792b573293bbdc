// Tests of the COD pass on tables built in memory: landmarks, start-up step points, the
// statement walk with its step modes, variable renaming, and the BASIC file names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cod/CodPass.h"
#include "cod/CodPrinters.h"
#include "diagnostics/AsmWriter.h"

namespace qlx {
namespace {

// The tests build a line table and the matching source texts by hand, run the pass over them and
// compare the table, symbols, file names and printed warnings with fixed expectations. Listing
// holds both halves: Add puts a text line and its entry in step, AddStart lays down the landmarks,
// and AddStatement appends one BASIC statement after them. A test adds everything first, then
// calls Process, which changes the directory in place. The positions handed out while building are
// then used to look up entries afterwards, so these checks rely on the pass keeping the table's
// order.
constexpr uint8_t kStep = 0x80;
constexpr uint8_t kNoCode = 0x90;  // gpasm's mode for lines that hold no instruction
constexpr uint8_t kAsm = 0;
constexpr uint8_t kMac = 1;
constexpr uint8_t kLib = 2;
// The listing starts with three file names, indexes 0 to 2, so the first BASIC file the pass
// appends gets index 3.
constexpr uint8_t kFirstBasic = 3;
const std::string kBas = "/work/demo/prog.bas";
const std::string kCodDirectory = "/work/demo";

// The widths are minimums, so nothing is cut: kBas has 19 characters and gets six blanks before
// the tab, while a longer path or a six-digit line number comes out whole. The pass finds file and
// line by reading this text back.
std::string Comment(const std::string& file, int line, const std::string& text) {
    return Format("; %-25s\t%05d\t%s", file.c_str(), line, text.c_str());
}

// Lines of three files (the .ASM file, the .MAC file, the library) with one line table entry
// for each line, in the order the assembler meets them.
class Listing {
public:
    Listing() {
        // The order must match kAsm, kMac and kLib, because an entry's file number indexes both
        // these names and files_.
        directory.fileNames = {"/work/demo/prog.asm", "/work/demo/prog.mac", "/work/demo/QLX.LIB"};
        files_.resize(3);
    }

    // Adds a line to `file` and its entry; returns the entry's position.
    std::size_t Add(uint8_t file, const std::string& text, uint8_t mode = kNoCode) {
        files_[file].push_back(text);
        // The text is pushed first, so the size is already the 1-based number of the new line. The
        // entry takes the address before it advances: two steps in a row get 0 and 1, and a line
        // without code shares the address of the next instruction.
        directory.lineTable.push_back({file, mode, static_cast<uint16_t>(files_[file].size()), address_, 0});
        if (mode == kStep) ++address_;
        return directory.lineTable.size() - 1;
    }

    // The output up to the first statement: declarations, the jump to the start-up code, a
    // library routine, the start-up code and the main label.
    void AddStart() {
        // The blank line takes position 0, where a landmark would count as missing. In a fresh
        // listing this puts the jump at position 4, init at 7 and main at 9.
        Add(kAsm, "");
        Add(kAsm, "; QLX 0.1.0, Copyright (C) 2026 the QLX developers");
        Add(kAsm, Comment(kBas, 1, "B0 VAR BYTE"));
        Add(kAsm, "_B0\t\tEQU\tRAM_START + 000h");
        gotoInit = Add(kLib, "\tgoto\tinit", kStep);
        Add(kLib, "QLX_PAUSE");
        routine = Add(kLib, "\treturn", kStep);
        init = Add(kLib, "init");
        startup = Add(kLib, "\tclrf\tPCLATH", kStep);
        main = Add(kLib, "main");
    }

    // A statement: its source comment, the macro invocation, and the macro's lines with their
    // modes. Returns the positions of the macro's lines.
    std::vector<std::size_t> AddStatement(int basicLine, const std::vector<std::pair<std::string, uint8_t>>& body,
                                          const std::string& file = kBas) {
        Add(kAsm, Comment(file, basicLine, "STATEMENT"));
        Add(kAsm, "\tMACRO?C\t001h");
        std::vector<std::size_t> positions;
        for (const auto& [text, mode] : body) positions.push_back(Add(kMac, text, mode));
        return positions;
    }

    // Builds one text for each file, in index order, with a line feed after each line so that line
    // n of the text is the line an entry numbered n. A file without lines still gives an empty
    // string, not nullopt, so the indexes stay aligned.
    CodSourceTexts Sources() const {
        std::vector<std::optional<std::string>> texts;
        for (const auto& lines : files_) {
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            texts.push_back(text);
        }
        CodSourceTexts sources;
        sources.Set(texts);
        return sources;
    }

    // The texts are built anew from files_ at each call, so lines added up to this point are seen.
    // Entries pushed straight into directory have no text behind them.
    int Process() { return ProcessCodTables(directory, Sources(), kCodDirectory); }

    CodDirectory directory;
    std::size_t gotoInit = 0, routine = 0, init = 0, startup = 0, main = 0;

private:
    std::vector<std::vector<std::string>> files_;
    uint16_t address_ = 0;
};

// The positions must come from the same listing, since the lookup has no range check.
std::vector<uint8_t> ModesAt(const Listing& listing, const std::vector<std::size_t>& positions) {
    std::vector<uint8_t> modes;
    for (std::size_t p : positions) modes.push_back(listing.directory.lineTable[p].mode);
    return modes;
}

// The expected modes stand in the order of the body lines, one for each. Zero marks an instruction
// that lost its step point, while kNoCode must come through unchanged.
struct StepCase {
    const char* name;
    std::vector<std::pair<std::string, uint8_t>> body;
    std::vector<uint8_t> expected;
};

TEST(CodPassTables, EachStatementKeepsOneStepPointOrOnePerCall) {
    const StepCase cases[] = {
        {"three lines without a call keep the first",
         {{"\tmovlw\t1", kStep}, {"\tmovwf\t_B0", kStep}, {"\tnop", kStep}},
         {kStep, 0, 0}},
        {"a call as second line is the only step point",
         {{"\tmovlw\t064h", kStep}, {"\tcall\tQLX_PAUSE", kStep}, {"\tmovwf\t_B0", kStep}},
         {0, kStep, 0}},
        {"every call is a step point",
         {{"\tcall\tA", kStep}, {"\tmovwf\tX", kStep}, {"\tRCALL\tB", kStep}, {"\tclrf\tX", kStep}},
         {kStep, 0, kStep, 0}},
        {"lines without code keep their mode",
         {{"Label", kNoCode}, {"\tbsf\tSTATUS, RP0", kStep}, {"\tbcf\tTRISB, 0", kStep}},
         {kNoCode, kStep, 0}},
        {"a statement without code has no step point", {{"Label", kNoCode}}, {kNoCode}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Listing listing;
        listing.AddStart();
        const std::vector<std::size_t> body = listing.AddStatement(4, c.body);
        // A second statement closes the first one's range and shows that the choice of step point
        // starts afresh: its only instruction keeps kStep whatever the body before it held.
        const std::vector<std::size_t> next = listing.AddStatement(5, {{"\tgoto\tmain", kStep}});
        ASSERT_EQ(listing.Process(), kCodPassOk);

        EXPECT_EQ(ModesAt(listing, body), c.expected);
        EXPECT_EQ(ModesAt(listing, next), std::vector<uint8_t>{kStep});
        // Every line of the statement, the invocation too, points at the BASIC line.
        ASSERT_EQ(listing.directory.fileNames.size(), 4u);
        EXPECT_EQ(listing.directory.fileNames[kFirstBasic], kBas);
        // Starts one before the body to take in the macro invocation, which must be moved to the
        // BASIC line together with the macro's lines.
        for (std::size_t p = body.front() - 1; p <= body.back(); ++p) {
            EXPECT_EQ(listing.directory.lineTable[p].file, kFirstBasic) << p;
            EXPECT_EQ(listing.directory.lineTable[p].line, 4) << p;
        }
        // The source comments themselves keep their assembler lines.
        EXPECT_EQ(listing.directory.lineTable[body.front() - 2].file, kAsm);
    }
}

TEST(CodPassTables, StartUpCodeIsNoLongerSteppedThroughButLibraryRoutinesAre) {
    Listing listing;
    listing.Add(kAsm, "\tnop", kStep);  // position 0 is never cleared
    listing.Add(kAsm, "\tclrf\tPORTB", kStep);
    listing.AddStart();
    // This instruction follows main but comes before the first source comment, so it belongs to no
    // statement and keeps its step.
    const std::size_t beforeComments = listing.Add(kLib, "\tmovlw\t0", kStep);
    const std::vector<std::size_t> body = listing.AddStatement(2, {{"\tnop", kStep}});
    const std::size_t end = listing.Add(kAsm, "\tEND");
    // A copy is needed because Process overwrites the table that the later checks compare with.
    const std::vector<CodLineEntry> before = listing.directory.lineTable;
    ASSERT_EQ(listing.Process(), kCodPassOk);

    const auto& lines = listing.directory.lineTable;
    EXPECT_EQ(lines[0].mode, kStep);
    EXPECT_EQ(lines[1].mode, 0);
    EXPECT_EQ(lines[listing.gotoInit].mode, 0);
    // The routine lies between the jump and init, a stretch that is left alone. Steps are cleared
    // from position 1 through the jump, and again from init up to main.
    EXPECT_EQ(lines[listing.routine].mode, kStep);
    EXPECT_EQ(lines[listing.startup].mode, 0);
    EXPECT_EQ(lines[beforeComments].mode, kStep) << "no comment is in force yet";
    EXPECT_EQ(lines[body[0]].mode, kStep);
    EXPECT_EQ(lines[end].line, 2) << "the last statement runs to the end of the table";
    // Entries before main keep their files and lines.
    for (std::size_t p = 0; p <= listing.main; ++p) {
        EXPECT_EQ(lines[p].file, before[p].file) << p;
        EXPECT_EQ(lines[p].line, before[p].line) << p;
    }
}

TEST(CodPassTables, EmptySlotsAfterTheLastStatementStayEmpty) {
    Listing listing;
    listing.AddStart();
    listing.AddStatement(2, {{"\tgoto\tmain", kStep}});
    // The table holds 13 entries before this, so positions 13 to 84 become empty slots. They must
    // not be taken for a continuation of the last statement, which otherwise runs to the end of
    // the table.
    listing.directory.lineTable.resize(85);  // the rest of the assembler's block
    ASSERT_EQ(listing.Process(), kCodPassOk);
    // After main come the comment, the invocation and the single macro line, so main + 4 is the
    // first empty slot.
    for (std::size_t p = listing.main + 4; p < 85; ++p) EXPECT_EQ(listing.directory.lineTable[p], CodLineEntry{}) << p;
}

TEST(CodPassTables, MissingLandmarksFail) {
    struct Case {
        const char* name;
        std::string gotoInit, init, main;
    };
    // Each case spoils one landmark and leaves the other two in place, so the failure can only
    // come from the one named.
    const Case cases[] = {
        {"no goto init", "\tgoto\tstart", "init", "main"},
        {"no init", "\tgoto\tinit", "start", "main"},
        {"no main", "\tgoto\tinit", "init", "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listing listing;
        listing.Add(kAsm, "");
        listing.Add(kLib, c.gotoInit, kStep);
        listing.Add(kLib, c.init);
        listing.Add(kLib, c.main);
        listing.AddStatement(2, {{"\tnop", kStep}});
        const CodDirectory before = listing.directory;
        EXPECT_EQ(listing.Process(), kCodPassFailed);
        // A failed pass must leave the whole directory as it was, including the step in the jump
        // line, which a successful pass would have cleared.
        EXPECT_EQ(listing.directory, before);
    }

    // A landmark found only at position 0 counts as missing.
    Listing first;
    // All three landmarks are present and in different lines; only the position of main, 0, makes
    // the pass fail.
    first.Add(kLib, "main");
    first.Add(kLib, "\tgoto\tinit", kStep);
    first.Add(kLib, "init");
    EXPECT_EQ(first.Process(), kCodPassFailed);

    Listing empty;
    EXPECT_EQ(empty.Process(), kCodPassFailed);
}

TEST(CodPassTables, TheLastMainLineIsTheOneThatCounts) {
    Listing listing;
    listing.AddStart();
    const std::vector<std::size_t> early = listing.AddStatement(2, {{"\tnop", kStep}, {"\tnop", kStep}});
    // Matches the main pattern by its first four letters, whatever their case. As the later match
    // it moves the end of the start-up code past the early statement, which therefore loses both
    // steps and is never tied to its BASIC line.
    listing.Add(kLib, "MainLoop");
    const std::vector<std::size_t> late = listing.AddStatement(3, {{"\tnop", kStep}, {"\tnop", kStep}});
    ASSERT_EQ(listing.Process(), kCodPassOk);
    EXPECT_EQ(listing.directory.lineTable[early[1]].file, kMac);
    EXPECT_EQ(ModesAt(listing, early), (std::vector<uint8_t>{0, 0})) << "between init and main";
    EXPECT_EQ(listing.directory.lineTable[late[1]].file, kFirstBasic);
    EXPECT_EQ(ModesAt(listing, late), (std::vector<uint8_t>{kStep, 0}));
}

TEST(CodPassTables, VarNamesLoseTheirUnderscoreWhenTheLongTableHoldsThem) {
    Listing listing;
    listing.Add(kAsm, "");
    listing.Add(kAsm, Comment(kBas, 1, "B0 VAR BYTE"));
    listing.Add(kAsm, Comment(kBas, 2, "W1 VAR WORD"));
    listing.Add(kAsm, Comment(kBas, 3, "flag var bit"));
    listing.Add(kAsm, Comment(kBas, 4, "K CON 5"));
    listing.AddStart();
    listing.AddStatement(6, {{"\tnop", kStep}});
    listing.Add(kAsm, Comment(kBas, 7, "LATE VAR BYTE"));  // after the start-up jump: not a declaration
    auto& d = listing.directory;
    // _K is declared with CON and _LATE only after the jump, so both keep their underscore. _B0
    // stands in both tables and must be renamed in both.
    d.longSymbols = {{"_B0", 2, 0x20}, {"_FLAG", 2, 0x22}, {"_K", 0, 5}, {"_LATE", 2, 0x23}, {"QLX_PAUSE", 0x2E, 1}};
    d.shortSymbols = {{"_B0", 2, 0x20}, {"_W1", 2, 0x21}, {"_LATE", 2, 0x23}};
    ASSERT_EQ(listing.Process(), kCodPassOk);

    // W1 is only in the short table and stays; flag differs in case from _FLAG and stays.
    EXPECT_EQ(d.longSymbols,
              (std::vector<CodLongSymbol>{
                  {"B0", 2, 0x20}, {"_FLAG", 2, 0x22}, {"_K", 0, 5}, {"_LATE", 2, 0x23}, {"QLX_PAUSE", 0x2E, 1}}));
    EXPECT_EQ(d.shortSymbols, (std::vector<CodShortSymbol>{{"B0", 2, 0x20}, {"_W1", 2, 0x21}, {"_LATE", 2, 0x23}}));
}

TEST(CodPassTables, BasicFilesAreAppendedOnceInTheOrderMet) {
    Listing listing;
    listing.AddStart();
    const std::string include = "/work/demo/inc/DEFS.BAS";
    const auto a = listing.AddStatement(2, {{"\tnop", kStep}});
    const auto b = listing.AddStatement(7, {{"\tnop", kStep}}, include);
    const auto c = listing.AddStatement(3, {{"\tnop", kStep}});
    const auto d = listing.AddStatement(4, {{"\tnop", kStep}}, "/work/demo/my prog.bas");
    // Takes index 3 before the pass runs, so the include file must be found there and not appended
    // again. kBas then gets 4, and its second use reuses that index. The last path ends at its
    // blank, which leaves "/work/demo/my" at 5.
    listing.directory.fileNames.push_back(include);  // already named by the assembler
    ASSERT_EQ(listing.Process(), kCodPassOk);

    const auto& lines = listing.directory.lineTable;
    EXPECT_EQ(listing.directory.fileNames,
              (std::vector<std::string>{"/work/demo/prog.asm", "/work/demo/prog.mac", "/work/demo/QLX.LIB", include, kBas,
                                        "/work/demo/my"}));
    EXPECT_EQ(lines[a[0]].file, 4);
    EXPECT_EQ(lines[b[0]].file, 3);
    EXPECT_EQ(lines[b[0]].line, 7);
    EXPECT_EQ(lines[c[0]].file, 4);
    EXPECT_EQ(lines[d[0]].file, 5);
}

TEST(CodPassTables, LongBasicPathsAreStoredRelativeOrNotAtAll) {
    Listing listing;
    listing.AddStart();
    // The full path has 69 characters, too many for the table, but without the directory and its
    // slash 58 remain, which fit. The other path has 70 and lies outside the directory, so it
    // cannot be shortened this way.
    const std::string nested = kCodDirectory + "/src/a_directory_with_a_rather_long_name/and_one_more/x.bas";
    const std::string outside = "/elsewhere/a_directory_with_a_rather_long_name/and_another_level/x.bas";
    ASSERT_GT(nested.size(), 63u);
    const auto a = listing.AddStatement(2, {{"\tnop", kStep}, {"\tnop", kStep}}, nested);
    const auto b = listing.AddStatement(3, {{"\tnop", kStep}, {"\tnop", kStep}}, outside);
    const auto c = listing.AddStatement(4, {{"\tnop", kStep}, {"\tnop", kStep}}, outside);

    testing::internal::CaptureStdout();
    ASSERT_EQ(listing.Process(), kCodPassOk);
    const std::string out = testing::internal::GetCapturedStdout();

    // Two statements name the outside file, yet the warning must appear once.
    EXPECT_EQ(out, "WARNING: Unable to name " + outside + " in the COD file.\n");
    EXPECT_EQ(listing.directory.fileNames.back(),
              "src/a_directory_with_a_rather_long_name/and_one_more/x.bas");
    EXPECT_EQ(listing.directory.fileNames.size(), 4u);
    const auto& lines = listing.directory.lineTable;
    EXPECT_EQ(lines[a[1]].file, 3);
    // The statements of the file that cannot be named keep their assembler lines and steps.
    for (std::size_t p : {b[0], b[1], c[0], c[1]}) {
        EXPECT_EQ(lines[p].file, kMac) << p;
        EXPECT_EQ(lines[p].mode, kStep) << p;
    }
}

// The line field is 16 bits: a statement past line 65535 keeps its assembler lines (said once)
// instead of pointing the debugger at a wrong BASIC line.
TEST(CodPassTables, LinesPastTheLineFieldKeepTheirAssemblerLines) {
    Listing listing;
    listing.AddStart();
    const auto last = listing.AddStatement(65535, {{"\tnop", kStep}});
    const auto beyond = listing.AddStatement(65536, {{"\tnop", kStep}});
    const auto far = listing.AddStatement(100001, {{"\tnop", kStep}});

    testing::internal::CaptureStdout();
    ASSERT_EQ(listing.Process(), kCodPassOk);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: BASIC lines past 65535 keep their assembler lines in the COD file.\n");
    const auto& lines = listing.directory.lineTable;
    EXPECT_EQ(lines[last[0]].file, 3);
    EXPECT_EQ(lines[last[0]].line, 65535);
    for (std::size_t p : {beyond[0], far[0]}) {
        EXPECT_EQ(lines[p].file, kMac) << p;
        EXPECT_EQ(lines[p].mode, kStep) << p;
    }
}

TEST(CodPassTables, UnknownFileIndexesAreReportedAndPassedOver) {
    Listing listing;
    listing.AddStart();
    // Only indexes 0 to 2 have names here. Each bad entry gives its own message, the pass still
    // succeeds, and the entry stays as it was.
    listing.directory.lineTable.push_back({9, kStep, 1, 0, 0});
    listing.directory.lineTable.push_back({7, kNoCode, 1, 0, 0});
    testing::internal::CaptureStdout();
    EXPECT_EQ(listing.Process(), kCodPassOk);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Unknown file.\nERROR: Unknown file.\n");
    EXPECT_EQ(listing.directory.lineTable.back(), (CodLineEntry{7, kNoCode, 1, 0, 0}));
}

TEST(CodPassTables, WithoutSourceCommentsOnlyTheStartUpStepsGo) {
    Listing listing;
    listing.AddStart();
    const std::size_t code = listing.Add(kAsm, "\tmovlw\t1", kStep);
    const std::size_t call = listing.Add(kAsm, "\tcall\tQLX_PAUSE", kStep);
    ASSERT_EQ(listing.Process(), kCodPassOk);
    const auto& lines = listing.directory.lineTable;
    EXPECT_EQ(lines[listing.gotoInit].mode, 0);
    EXPECT_EQ(lines[code], (CodLineEntry{kAsm, kStep, lines[code].line, lines[code].address, 0}));
    // The call is marked even though no statement covers it, so marking does not depend on source
    // comments.
    EXPECT_EQ(lines[call].callMark, 1);
    EXPECT_EQ(listing.directory.fileNames.size(), 3u);
}

TEST(CodSourceTexts, LinesByNumber) {
    CodSourceTexts sources;
    // The three slots are a file with mixed line ends and no final line feed, a file that could
    // not be supplied, and an empty file.
    sources.Set({std::string("one\r\ntwo\n\nfour"), std::nullopt, std::string("")});
    ASSERT_NE(sources.LineText(0, 1), nullptr);
    EXPECT_EQ(*sources.LineText(0, 1), "one");
    EXPECT_EQ(*sources.LineText(0, 3), "");
    EXPECT_EQ(*sources.LineText(0, 4), "four");
    EXPECT_EQ(*sources.LineText(0, 5), "ERROR: Line number of of range.");
    EXPECT_EQ(sources.LineText(0, 0), nullptr);
    EXPECT_EQ(sources.LineText(1, 1), nullptr);
    EXPECT_FALSE(sources.HasFile(1));
    EXPECT_EQ(*sources.LineText(2, 1), "ERROR: Line number of of range.");
    EXPECT_EQ(sources.LineText(3, 1), nullptr);
}

}  // namespace
}  // namespace qlx
