// Tests of the .COD reader and writer against the tools: files made by gpasm and gplink are read
// with the values those tools put in, and rewritten files still load in gpsim and gpvc.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "cod/CodPrinters.h"
#include "cod/CodReader.h"
#include "cod/CodTestSupport.h"
#include "cod/CodWriter.h"

namespace qlx {
namespace {

using test::Assemble;
using test::From;
using test::RunIn;
using test::Simulate;
using test::TempDir;

// Line numbers matter: the tests below name lines 9 to 16.
const char* const kProgram =
    "\tprocessor p16f628a\n"
    "\tinclude \"p16f628a.inc\"\n"
    "\tcblock 0x20\n"
    "\tMYVAR\n"
    "\tA_VERY_LONG_VARIABLE_NAME_HERE\n"
    "\tendc\n"
    "\torg 0\n"
    "main\n"
    "\tmovlw 5\n"
    "\tmovwf MYVAR\n"
    "loop\n"
    "\tincf MYVAR,f\n"
    "\tcall sub\n"
    "\tgoto loop\n"
    "sub\n"
    "\treturn\n"
    "\tend\n";

// The break at cycle 20 lands inside sub. Two instructions load MYVAR with 5 in 2 cycles and each
// pass of the loop takes 7, so the third pass starts at cycle 16, has raised MYVAR to 8 by 17 and
// is in the two-cycle return from 19.
const char* const kScript = "break c 20\nrun\nMYVAR\nA_VERY_LONG_VARIABLE_NAME_HERE\nlist\n";

class CodTools : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp at the first tool that is missing, and GoogleTest then leaves
    // the test body out.
    void SetUp() override {
        for (const char* tool : {"gpasm", "gplink", "gpvc", "gpsim"})
            if (!test::ToolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }

    // Reads `from` and writes it unchanged as `to`, both in the scratch directory.
    void Rewrite(const std::string& from, const std::string& to, CodFile& cod) {
        // A failed ASSERT here leaves only this helper, not the test that called it. The tables
        // stay in the caller's `cod` for further checks.
        ASSERT_EQ(ReadCod(dir_.File(from), cod), kCodOk);
        ASSERT_EQ(WriteCod(dir_.File(to), cod), kCodOk);
    }

    // GoogleTest makes a new fixture object for each test, so no test sees another's files.
    TempDir dir_;
};

// Returns the first symbol whose name matches exactly, or null. The pointer leads into the vector
// in `cod`, so it holds only while that vector is left unchanged.
const CodLongSymbol* FindLong(const CodFile& cod, const std::string& name) {
    for (const CodLongSymbol& s : cod.main.longSymbols)
        if (s.name == name) return &s;
    return nullptr;
}

TEST_F(CodTools, ReadsTheTablesGpasmWrites) {
    ASSERT_TRUE(Assemble(dir_, "prog", kProgram));
    CodFile cod;
    ASSERT_EQ(ReadCod(dir_.File("prog.cod"), cod), kCodOk);
    const CodDirectory& d = cod.main;

    // The order counts: line entries name their file by its index here, 0 for the program and 1
    // for the include file.
    ASSERT_EQ(d.fileNames.size(), 2u);
    EXPECT_EQ(d.fileNames[0], "prog.asm");
    EXPECT_TRUE(d.fileNames[1].ends_with("p16f628a.inc")) << d.fileNames[1];

    ASSERT_EQ(d.codeBlocks.size(), 1u);
    EXPECT_EQ(d.codeBlocks[0].position, 0);
    // movlw 5, movwf 0x20, incf 0x20,f, call 5, goto 2, return: 14-bit words, low byte first.
    const std::vector<uint8_t> code = {0x05, 0x30, 0xA0, 0x00, 0xA0, 0x0A, 0x05, 0x20, 0x02, 0x28, 0x08, 0x00};
    // Only the 12 bytes of the six instructions are compared, not the rest of the block. For
    // example movlw 5 is the word 0x3005, stored as 05 30.
    EXPECT_TRUE(std::equal(code.begin(), code.end(), d.codeBlocks[0].bytes.begin()));
    // The range is in bytes and its end is inclusive: six words of two bytes fill 0 to 0x0B.
    EXPECT_EQ(d.memoryMap, (std::vector<CodMemoryRange>{{0, 0x0B}}));

    // Variables count up from the cblock at 0x20. Labels are word addresses, so sub, after five
    // instructions, is 5 and not 10. STATUS comes from the include file.
    const std::vector<std::pair<std::string, uint32_t>> symbols = {
        {"MYVAR", 0x20}, {"A_VERY_LONG_VARIABLE_NAME_HERE", 0x21}, {"main", 0}, {"loop", 2}, {"sub", 5}, {"STATUS", 3}};
    for (const auto& [name, value] : symbols) {
        const CodLongSymbol* s = FindLong(cod, name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->value, value) << name;
    }
    EXPECT_TRUE(d.shortSymbols.empty());

    // The step points of the program: (line, address) of the entries with mode 0x80.
    ASSERT_EQ(d.lineTable.size(), 85u);
    // A set, because neither the order of the entries nor a repeated one matters to the
    // comparison.
    std::set<std::pair<int, int>> steps;
    for (const CodLineEntry& e : d.lineTable)
        if (e.mode == 0x80 && e.file == 0) steps.insert({e.line, e.address});
    EXPECT_EQ(steps, (std::set<std::pair<int, int>>{{9, 0}, {10, 1}, {12, 2}, {13, 3}, {14, 4}, {16, 5}}));
}

TEST_F(CodTools, RewrittenFileRunsTheSameInGpsimAndDumpsTheSameInGpvc) {
    ASSERT_TRUE(Assemble(dir_, "prog", kProgram));
    CodFile cod;
    Rewrite("prog.cod", "copy.cod", cod);
    EXPECT_EQ(GetTableRange(cod.main, CodTable::LongSymbols).first, 7) << "the file was laid out anew";

    const std::string original = Simulate(dir_, "prog.cod", kScript);
    const std::string rewritten = Simulate(dir_, "copy.cod", kScript);
    EXPECT_NE(rewritten.find("16: \treturn"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("MYVAR = 0x8"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("A_VERY_LONG_VARIABLE_NAME_HERE = 0x0"), std::string::npos) << rewritten;
    EXPECT_EQ(rewritten.find("***ERROR"), std::string::npos) << rewritten;
    // The whole transcripts must agree, not just the few lines picked out above.
    EXPECT_EQ(rewritten, original);

    const test::ToolRun before = RunIn(dir_, "gpvc prog.cod");
    const test::ToolRun after = RunIn(dir_, "gpvc copy.cod");
    ASSERT_EQ(after.status, 0) << after.output;
    EXPECT_NE(after.output.find("MYVAR = 20, type = c_short"), std::string::npos);
    // Everything after the directory listing is the tables' contents.
    EXPECT_EQ(From(after.output, "ROM Usage"), From(before.output, "ROM Usage"));
    // From gives an empty string when its marker is absent, and two empty strings would pass the
    // comparison above.
    EXPECT_FALSE(From(after.output, "ROM Usage").empty());
}

TEST_F(CodTools, RemappedLineShowsTheBasicSourceInGpsim) {
    ASSERT_TRUE(Assemble(dir_, "prog", kProgram));
    dir_.Write("prog.bas", "' demo\nB0 = B0 + 1 ' the second line\n");
    CodFile cod;
    ASSERT_EQ(ReadCod(dir_.File("prog.cod"), cod), kCodOk);
    // The file list already holds the assembler source and the include file, so the BASIC source
    // gets index 2, the number put into the line entry below.
    cod.main.fileNames.push_back("prog.bas");
    int remapped = 0;
    for (CodLineEntry& e : cod.main.lineTable)
        if (e.file == 0 && e.line == 16) {
            e.file = 2;
            e.line = 2;
            ++remapped;
        }
    // No match would leave the file as it was, and the test would then show nothing about
    // remapping.
    ASSERT_EQ(remapped, 1);
    ASSERT_EQ(WriteCod(dir_.File("prog.cod"), cod), kCodOk);

    const std::string out = Simulate(dir_, "prog.cod", "break c 20\nrun\n");
    EXPECT_NE(out.find("2: B0 = B0 + 1 ' the second line"), std::string::npos) << out;
}

TEST_F(CodTools, ChainedDirectoriesOfAPic18ProgramSurvive) {
    ASSERT_TRUE(Assemble(dir_, "p18",
                         "\tprocessor p18f452\n"
                         "\tinclude \"p18f452.inc\"\n"
                         "\tconfig WDT=OFF\n"
                         "\torg 0\n"
                         "main\n"
                         "\tmovlw 5\n"
                         "\tgoto main\n"
                         "\torg 0xF00000\n"
                         "\tde 0x11,0x22,0x33\n"
                         "\tend\n"));
    CodFile cod;
    Rewrite("p18.cod", "copy.cod", cod);
    // Fatal, since the next line indexes both elements.
    ASSERT_EQ(cod.chained.size(), 2u);
    // The segment is the part of the address above 16 bits: 0xF00000 gives 0x00F0 and the
    // configuration words at 0x300000 give 0x0030. The set keeps the check free of the order of
    // the chain.
    std::set<uint16_t> segments = {GetSegment(cod.chained[0]), GetSegment(cod.chained[1])};
    EXPECT_EQ(segments, (std::set<uint16_t>{0x00F0, 0x0030})) << "data EEPROM and configuration words";

    const std::string out = Simulate(dir_, "copy.cod", "dump e\n");
    EXPECT_NE(out.find("0000:  11 22 33 00"), std::string::npos) << out;
    EXPECT_EQ(out, Simulate(dir_, "p18.cod", "dump e\n"));

    const test::ToolRun before = RunIn(dir_, "gpvc p18.cod");
    const test::ToolRun after = RunIn(dir_, "gpvc copy.cod");
    ASSERT_EQ(after.status, 0);
    EXPECT_NE(after.output.find("300000:"), std::string::npos) << "configuration words are dumped";
    EXPECT_EQ(From(after.output, "ROM Usage"), From(before.output, "ROM Usage"));
}

TEST_F(CodTools, DebugMessagesOfALinkedProgramStillReachGpsim) {
    dir_.Write("d.asm",
               "\tprocessor p16f628a\n"
               "\tinclude \"p16f628a.inc\"\n"
               "\tcode 0\n"
               "main\n"
               "\tmovlw 5\n"
               "\t.direct \"a\", \"W == 7\"\n"
               "\tnop\n"
               "\tgoto main\n"
               "\tend\n");
    // The source uses a relocatable code section, so it is assembled to an object and linked; the
    // .cod file read next is the linker's.
    ASSERT_EQ(RunIn(dir_, "gpasm -c d.asm && gplink -q -o linked.hex d.o").status, 0);
    CodFile cod;
    Rewrite("linked.cod", "copy.cod", cod);
    // The directive takes up no program word, so its message carries the address of the nop after
    // it: movlw is at 0 and the nop at 1.
    EXPECT_EQ(cod.main.debugMessages, (std::vector<CodDebugMessage>{{1, 'a', "W == 7"}}));

    // The assertion at address 1 fails and stops the simulation.
    const std::string out = Simulate(dir_, "copy.cod", "break c 20\nrun\n");
    // W holds 5 when address 1 is reached, so W == 7 is false. The simulator prints the expression
    // in its own notation.
    EXPECT_NE(out.find("Expr:(W==$07)"), std::string::npos) << out;
    EXPECT_EQ(out, Simulate(dir_, "linked.cod", "break c 20\nrun\n"));
}

TEST_F(CodTools, TruncatedAssemblerFileIsRefused) {
    ASSERT_TRUE(Assemble(dir_, "prog", kProgram));
    const std::string whole = test::ReadFile(dir_.File("prog.cod"));
    // gpasm puts the long symbols last: cutting the file anywhere inside them loses a block.
    for (std::size_t size : {whole.size() - 1, whole.size() - kCodBlockSize, std::size_t{600}}) {
        dir_.Write("cut.cod", whole.substr(0, size));
        CodFile cod;
        // The reader must report the short file and not hand back a shorter symbol table as a
        // success. Each size starts from an empty CodFile, so nothing is left over from the
        // previous one.
        EXPECT_EQ(ReadCod(dir_.File("cut.cod"), cod), kCodIoError) << size;
    }
}

}  // namespace
}  // namespace qlx
