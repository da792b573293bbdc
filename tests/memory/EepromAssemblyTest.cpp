// The EEPROM section assembled by gpasm lands at the intended data EEPROM bytes, checked in
// gpsim: the byte writer on a 14-bit part (where gpasm counts two locations per byte) and the
// word writer on a PIC18 part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <vector>

#include "e2e/E2eHarness.h"
#include "memory/EepromOutput.h"
#include "memory/EepromTable.h"
#include "memory/RamAllocator.h"
#include "tests/memory/MemoryFixture.h"

namespace qlx {
namespace {

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// The data EEPROM as gpsim's "dump e" shows it after loading the program.
std::vector<int> DumpEeprom(const test::TempDir& dir, const std::string& asmText) {
    dir.Write("t.asm", asmText);
    dir.Write("r.stc", "dump e\nquit\n");
    std::string cd = "cd '" + dir.path() + "' && ";
    if (std::system((cd + "gpasm t.asm >gpasm.txt 2>&1").c_str()) != 0) {
        ADD_FAILURE() << "gpasm failed:\n" << test::ReadFile(dir.File("gpasm.txt")) << test::ReadFile(dir.File("t.lst"));
        return {};
    }
    std::system((cd + "echo quit | timeout 30 gpsim -i -s t.cod -c r.stc >gpsim.txt 2>&1").c_str());
    return e2e::EepromDump(test::ReadFile(dir.File("gpsim.txt")));
}

class EepromAssemblyTest : public test::MemoryTest {
protected:
    void SetUp() override {
        test::MemoryTest::SetUp();
        if (!HaveTool("gpasm") || !HaveTool("gpsim")) GTEST_SKIP() << "gpasm and gpsim are needed";
    }

    // DATA 1, 2
    // TBL DATA @16, 7, WORD $1234, TBL, (2), 9
    // EEPROM 40, ["AB"]
    // DATA $55(3)
    // DATA (2)
    // DATA $66
    void FillTable() {
        tbl = g_symbols.FindOrInsert("TBL", DATALABEL);
        auto add = [](std::optional<int32_t> location, Symbol* label, std::vector<DataItem> items) {
            AddEepromData(location, label, std::move(items), 1, nullptr, "T.BAS");
        };
        add({}, nullptr, {DataItem::Number(1), DataItem::Number(2)});
        add(16, tbl,
            {DataItem::Location(16), DataItem::Number(7), DataItem::Number(0x1234, 4), DataItem::Label(tbl),
             DataItem::Reserve(2), DataItem::Number(9)});
        add(40, nullptr, {DataItem::Number('A', 0), DataItem::Number('B', 0)});
        add({}, nullptr, {DataItem::Repeat(0x55, 3)});
        add({}, nullptr, {DataItem::Reserve(2)});
        add({}, nullptr, {DataItem::Number(0x66)});
    }

    // `evenFill` is what the writer put into a free byte that shares its word with a filled
    // odd byte: -1 for none (the byte writer), 0xFF for the word writer, whose DW words need
    // both bytes.
    static void ExpectContents(const std::vector<int>& eeprom, int evenFill) {
        ASSERT_GE(eeprom.size(), 128u);
        const int unwritten = eeprom[100];
        const int before47 = evenFill < 0 ? unwritten : evenFill;
        struct Byte {
            int index;
            int value;
        } expected[] = {{0, 1},     {1, 2},     {2, unwritten}, {16, 7},    {17, 0x34},        {18, 0x12},
                        {19, 16},   {20, unwritten}, {21, unwritten}, {22, 9}, {23, unwritten}, {40, 'A'},
                        {41, 'B'},  {42, 0x55}, {43, 0x55},     {44, 0x55}, {45, unwritten},   {46, before47},
                        {47, 0x66}, {48, unwritten}};
        for (const Byte& b : expected) EXPECT_EQ(eeprom[static_cast<size_t>(b.index)], b.value) << "EEPROM byte " << b.index;
    }

    std::string RamSection(const std::array<BankRange, kBankRanges>& banks) {
        RamAllocator allocator(g_symbols);
        allocator.CopyBankRanges(banks);
        allocator.CopyEepromRange(GetEepromRange());
        allocator.Run();
        return Output();
    }

    Symbol* tbl = nullptr;
    test::TempDir dir;
};

TEST_F(EepromAssemblyTest, ByteWriterOnA14BitPart) {
    std::array<BankRange, kBankRanges> banks{};
    banks[0] = {0x20, 0x7F};
    SetEepromRange(0x2100, 0x217F);
    FillTable();
    std::string ram = RamSection(banks);
    size_t mark = Output().size();
    WriteEepromBytes();
    std::string eeprom = Output().substr(mark);
    std::string program = "\tprocessor 16f628a\n\tinclude \"p16f628a.inc\"\nEEPROM_STEP\tEQU\t2\n" + ram + eeprom +
                          "\n\tORG 0\n\tgoto $\n\tEND\n";
    ExpectContents(DumpEeprom(dir, program), -1);
}

TEST_F(EepromAssemblyTest, WordWriterOnAPic18Part) {
    std::array<BankRange, kBankRanges> banks{};
    banks[16] = {0x00, 0x7F};
    banks[0] = {0x80, 0xFF};
    g_ctx.bAccessBank = true;
    SetEepromRange(0xF00000, 0xF000FF);
    FillTable();
    std::string ram = RamSection(banks);
    size_t mark = Output().size();
    WriteEepromSection();
    std::string eeprom = Output().substr(mark);
    std::string program = "\tprocessor 18f452\n\tinclude \"p18f452.inc\"\n" + ram + eeprom + "\n\tORG 0\n\tbra $\n\tEND\n";
    ExpectContents(DumpEeprom(dir, program), 0xFF);
}

}  // namespace
}  // namespace qlx
