// The RAM model and its checks, temporaries, bit packing, placement by address, bank and free
// search, with the RAM section each case writes.
#include <gtest/gtest.h>

#include <vector>

#include "memory/RamAllocator.h"
#include "tests/memory/MemoryFixture.h"

namespace qlx {
namespace {

using test::Equ;
using test::Pad;

using Banks = std::array<BankRange, kBankRanges>;

// Builds a full bank table from the listed pairs only; the index is the bank number, and index 16
// is the access bank, which the model writes as BANKA. Unlisted entries keep the default range,
// which the allocator takes as undefined.
Banks MakeBanks(std::initializer_list<std::pair<int, BankRange>> ranges) {
    Banks banks;
    for (const auto& [index, range] : ranges) banks[static_cast<size_t>(index)] = range;
    return banks;
}

// BANK0 $20-$7F and BANK1 $A0-$EF with the data EEPROM at $2100-$217F, as a 16F part has.
Banks SixteenF() { return MakeBanks({{0, {0x20, 0x7F}}, {1, {0xA0, 0xEF}}}); }

// RAM_START is the lowest first address of the banks and RAM_END the highest last one, so the hole
// $80..$9F lies between them. The closing newline leaves a blank line before the first variable,
// because each expected line begins with its own newline.
const std::string kSixteenFModel = Equ("", "RAM_START", "00020h") + Equ("", "RAM_END", "000EFh") +
                                   Equ("", "RAM_BANKS", "00002h") + Equ("", "BANK0_START", "00020h") +
                                   Equ("", "BANK0_END", "0007Fh") + Equ("", "BANK1_START", "000A0h") +
                                   Equ("", "BANK1_END", "000EFh") + Equ("", "EEPROM_START", "02100h") +
                                   Equ("", "EEPROM_END", "0217Fh") + "\n";

class RamAllocatorTest : public test::MemoryTest {
protected:
    // Uses the fixture's allocator, so a test can query it afterwards. The number of temporaries
    // and both ranges must be in place before the allocator runs. The default EEPROM range belongs
    // to kSixteenFModel; tests with the PIC18 layout pass {0, 0}, which writes no EEPROM lines.
    RamAllocator& Run(const Banks& banks, EepromRange eeprom = {0x2100, 0x217F}, int temporaries = 0) {
        allocator.SetTemporaries(temporaries);
        allocator.CopyBankRanges(banks);
        allocator.CopyEepromRange(eeprom);
        allocator.Run();
        return allocator;
    }
    // Constructed once per test and before SetUp resets the state, so it has to work on the live
    // symbol table. Table-driven tests build a new allocator for each case instead.
    RamAllocator allocator{g_symbols};
};

struct ModelCase {
    const char* name;
    Banks banks;
    EepromRange eeprom;
    std::string output;
    std::string messages;
};

TEST_F(RamAllocatorTest, ModelLinesAndChecks) {
    // The access bank widens RAM_START and RAM_END but does not count in RAM_BANKS, so on its own
    // it fails the bank check. A first address of 0 is valid and pulls RAM_START down to 0, while
    // a last address of 0 gives no BANKA_END line and leaves RAM_END at $7F.
    const ModelCase cases[] = {
        {"16F banks", SixteenF(), {0x2100, 0x217F}, kSixteenFModel, ""},
        {"one bank, no EEPROM", MakeBanks({{0, {32, 127}}}), {0, 0},
         Equ("", "RAM_START", "00020h") + Equ("", "RAM_END", "0007Fh") + Equ("", "RAM_BANKS", "00001h") +
             Equ("", "BANK0_START", "00020h") + Equ("", "BANK0_END", "0007Fh") + "\n",
         ""},
        {"first 0 has a start line, last 0 no end line", MakeBanks({{0, {0x20, 0x7F}}, {16, {0, 0}}}), {0, 0},
         Equ("", "RAM_START", "00000h") + Equ("", "RAM_END", "0007Fh") + Equ("", "RAM_BANKS", "00001h") +
             Equ("", "BANK0_START", "00020h") + Equ("", "BANK0_END", "0007Fh") +
             Equ("", "BANKA_START", "00000h") + "\n",
         ""},
        {"no banks", Banks{}, {0x2100, 0x217F}, "",
         "\nERROR: RAM START must be defined.\nERROR: RAM END must be defined.\nERROR: RAM BANKS must be defined."},
        {"access bank only", MakeBanks({{16, {0, 0x7F}}}), {0, 0}, "", "\nERROR: RAM BANKS must be defined."},
        {"no end", MakeBanks({{0, {0x20, -1}}}), {0, 0}, "", "\nERROR: RAM END must be defined."},
    };
    for (const ModelCase& c : cases) {
        SetUp();
        Con("K", 0x804, 1);  // a failed model writes not even the constants
        RamAllocator a(g_symbols);
        a.CopyBankRanges(c.banks);
        a.CopyEepromRange(c.eeprom);
        a.Run();
        std::string expected = c.output;
        // The constant is expected only where the model itself is written, which shows that a
        // failed check ends the run before any later section.
        if (!expected.empty()) expected += "\n\n; Constants." + Equ("_", "K", "00001h");
        EXPECT_EQ(Output(), expected) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
    }
}

TEST_F(RamAllocatorTest, SixteenFModelHasNoRamBetweenTheBanks) {
    Var("A", TYPE_BYTE);
    // $20..$7F is 96 bytes. The larger variable is placed first although A is declared first, so A
    // has to skip the hole and lands on $A0, which is RAM_START + 080h.
    Var("BIG", TYPE_BYTE, 96);  // fills BANK0 exactly
    Run(SixteenF());
    EXPECT_EQ(allocator.Model().nStart, 32);
    EXPECT_EQ(allocator.Model().nEnd, 239);
    EXPECT_EQ(allocator.Model().nBanks, 2);
    EXPECT_EQ(Output(),
              kSixteenFModel + Equ("_", "BIG", "RAM_START + 000h") + Equ("_", "A", "RAM_START + 080h"));
    EXPECT_EQ(Messages(), "");
}

TEST_F(RamAllocatorTest, WordComesBeforeBytesWhichFollowInNameOrder) {
    Var("Y", TYPE_BYTE);
    Var("X", TYPE_BYTE);
    Symbol& w = Var("W", TYPE_WORD);
    Run(SixteenF());
    EXPECT_EQ(Output(), kSixteenFModel + Equ("_", "W", "RAM_START + 000h") +
                                     Equ("_", "X", "RAM_START + 002h") + Equ("_", "Y", "RAM_START + 003h"));
    // AddressOf returns the absolute address, whereas the EQU lines give the distance from
    // RAM_START: offset 000h is $20 here.
    EXPECT_EQ(allocator.AddressOf(&w), 0x20);
}

TEST_F(RamAllocatorTest, TenBitsFillTwoHoldersAndALongBitArrayGetsItsOwn) {
    // Declared from B9 down to B0 to show that bit positions follow the names: B0 still gets bit 0
    // of the first holder.
    for (int i = 9; i >= 0; --i) Var("B" + std::to_string(i), TYPE_BIT);
    Symbol& array = Var("A12", TYPE_BIT, 12);
    Run(SixteenF());

    // The blank before the holder name stands where a program variable has its underscore. SYSTEM
    // names, holders among them, are written without one.
    std::string aliases = "\n#define _" + Pad("A12") + "\t QLA01, 000h";
    for (int i = 9; i >= 0; --i) {
        // A holder takes eight bits, so B7 is bit 7 of QL01 and B8 starts QL02 at bit 0. B9 is
        // then bit 9 % 8 = 1 of QL02.
        const char* holder = i < 8 ? "QL01" : "QL02";
        aliases += "\n#define _" + Pad("B" + std::to_string(i)) + "\t " + holder + ", 00" + std::to_string(i % 8) + "h";
    }
    EXPECT_EQ(Output(), kSixteenFModel + Equ("", "QLA01", "RAM_START + 000h") +
                                     Equ("", "QL01", "RAM_START + 002h") + Equ("", "QL02", "RAM_START + 003h") +
                                     aliases);
    Symbol* qla = g_symbols.Find("QLA01");
    ASSERT_NE(qla, nullptr);
    // Twelve bits need two bytes, so this holder carries the array flag that the one-byte QL02
    // lacks. The bit array itself becomes an alias of its holder and keeps its own array flag.
    EXPECT_EQ(qla->nFlags, 0x502u);
    EXPECT_EQ(qla->nCount, 2);
    EXPECT_EQ(array.pAlias, qla);
    EXPECT_EQ(array.nFlags, 0x301u);
    EXPECT_EQ(g_symbols.Find("QL02")->nFlags, 0x402u);
    EXPECT_EQ(g_symbols.Find("B9")->nBitOff, 1);
}

TEST_F(RamAllocatorTest, BitsOfABankShareAHolderInThatBank) {
    // G asks for no bank and so cannot share a byte with F1 and F2, which must lie in bank 1. One
    // holder is made per requested bank, and it inherits that request: QL01 goes to $A0 and QL02
    // to $20.
    Var("G", TYPE_BIT);
    Var("F2", TYPE_BIT, 1, 1);
    Var("F1", TYPE_BIT, 1, 1);
    Run(SixteenF());
    Symbol* bank1 = g_symbols.Find("QL01");
    ASSERT_NE(bank1, nullptr);
    EXPECT_EQ(bank1->nBank, 1);
    EXPECT_EQ(g_symbols.Find("QL02")->nBank, -1);
    EXPECT_EQ(Output(), kSixteenFModel + Equ("", "QL02", "RAM_START + 000h") +
                                     Equ("", "QL01", "RAM_START + 080h") + "\n#define _" + Pad("G") +
                                     "\t QL02, 000h" + "\n#define _" + Pad("F2") + "\t QL01, 001h" +
                                     "\n#define _" + Pad("F1") + "\t QL01, 000h");
}

// Taking over an existing name would turn the program's own byte into a bit holder, so the
// numbering moves on to the next free name.
TEST_F(RamAllocatorTest, HolderNamesPassOverNamesOfTheProgram) {
    Var("QL01", TYPE_BYTE);
    Var("F", TYPE_BIT);
    Run(SixteenF());
    EXPECT_EQ(g_symbols.Find("QL01")->nFlags, TYPE_BYTE);
    EXPECT_EQ(g_symbols.Find("F")->pAlias, g_symbols.Find("QL02"));
}

struct PlacementCase {
    const char* name;
    // A plain function pointer is enough because the declaring lambdas capture nothing; they act
    // on the global symbol table that SetUp has just cleared.
    void (*declare)();
    std::string lines;
    std::string messages;
};

TEST_F(RamAllocatorTest, PlacementWarningsAndErrors) {
    const PlacementCase cases[] = {
        {"full requested bank",
         [] {
             // BIG is placed first for its size and uses up all 96 bytes of bank 0. V then falls
             // back to bank 1 with only a warning, since a bank is a request, unlike a fixed
             // address.
             Var("V", TYPE_BYTE, 1, 0);
             Var("BIG", TYPE_BYTE, 96, 0);
         },
         Equ("_", "BIG", "RAM_START + 000h") + Equ("_", "V", "RAM_START + 080h"),
         "\nWARNING: Unable to fit variable V in requested bank 0."},
        {"undefined requested bank",
         [] { Var("V", TYPE_BYTE, 1, 5); },
         Equ("_", "V", "RAM_START + 000h"),
         "\nWARNING: Unable to fit variable V in requested bank 5."},
        {"requested bank 1",
         [] { Var("V", TYPE_WORD, 1, 1); },
         Equ("_", "V", "RAM_START + 080h"),
         ""},
        {"address already taken",
         [] {
             // Both want $30, and the word is placed before the byte, so Q loses although it is
             // declared first. A variable with a fixed address is not moved elsewhere.
             Var("Q", TYPE_BYTE, 1, -1, 0x30);
             Var("R", TYPE_WORD, 1, -1, 0x30);
         },
         Equ("_", "R", "RAM_START + 010h"),
         "\nERROR: Unable to fit variable Q"},
        {"address without RAM",
         [] { Var("G", TYPE_BYTE, 1, -1, 0x80); },
         "",
         "\nERROR: Unable to fit variable G"},
        {"SYSTEM variable at an address without RAM is kept for the program",
         [] {
             // Both addresses lie in the hole between the banks. SYSTEM variables get their EQU
             // lines there anyway, in address order, plus a QLX_KEEP pair with address and size.
             // The pairs are numbered from the higher address down, so $9E comes before $8E.
             Var("WSAVE", TYPE_BYTE, 1, -1, 0x9E, true);
             Var("WS", TYPE_WORD, 1, -1, 0x8E, true);
         },
         Equ("", "WS", "RAM_START + 06Eh") + Equ("", "WSAVE", "RAM_START + 07Eh") +
             "\n\n; Variables at fixed addresses outside the BANK ranges, for the library to keep clear of."
             "\nQLX_KEEP1\t\tEQU\t0009Eh\nQLX_KEEP1_SIZE\tEQU\t1\nQLX_KEEP2\t\tEQU\t0008Eh\nQLX_KEEP2_SIZE\tEQU\t2\n",
         ""},
        {"SYSTEM variable at a taken address",
         [] {
             // The exemption for SYSTEM variables covers addresses without RAM, not bytes that
             // another variable already holds.
             Var("Q", TYPE_BYTE, 1, -1, 0x30);
             Var("WSAVE", TYPE_BYTE, 1, -1, 0x30, true);
         },
         Equ("_", "Q", "RAM_START + 010h"),
         "\nERROR: Unable to fit variable WSAVE"},
        {"address beyond RAM end",
         [] {
             // 300 is above RAM_END, which has a message of its own, while $EF is the last valid
             // byte and is accepted: $EF - $20 = 0CFh.
             Var("Z", TYPE_BYTE, 1, -1, 300);
             Var("A", TYPE_BYTE, 1, -1, 0xEF);
         },
         Equ("_", "A", "RAM_START + 0CFh"),
         "\nERROR: Variable Z position request 300 beyond RAM_END 239."},
        {"word at the last address runs past RAM end",
         [] { Var("W", TYPE_WORD, 1, -1, 0xEF); },
         "",
         "\nERROR: Unable to fit variable W"},
        {"no block large enough",
         [] {
             // One byte more than bank 0 holds. The total of 98 would fit in 96 + 80 = 176, but a
             // variable cannot span the hole. The largest free block is measured after B is
             // placed, hence 95 and not 96.
             Var("HUGE", TYPE_BYTE, 97);
             Var("B", TYPE_BYTE);
         },
         Equ("_", "B", "RAM_START + 000h"),
         "\nERROR: Unable to fit variable HUGE"
         "\n  RAM: the variables need 98 bytes, the device has 176 for them; the largest free block holds 95."},
        {"RAM full: one line of counts after the last variable that found no place",
         [] {
             // X and Y fill the two banks exactly, so nothing is left for Z and C. The need counts
             // the failed variables too: 96 + 80 + 2 + 1 = 179.
             Var("X", TYPE_BYTE, 96);
             Var("Y", TYPE_BYTE, 80);
             Var("Z", TYPE_WORD);
             Var("C", TYPE_BYTE);
         },
         Equ("_", "X", "RAM_START + 000h") + Equ("_", "Y", "RAM_START + 080h"),
         "\nERROR: Unable to fit variable Z\nERROR: Unable to fit variable C"
         "\n  RAM: the variables need 179 bytes, the device has 176 for them; the largest free block holds 0."},
        {"higher address first among fixed addresses",
         [] {
             // HIGH is placed first and takes $22 and $23. LOW would need $21 and $22, so it fails
             // on the shared byte.
             Var("LOW", TYPE_WORD, 1, -1, 0x21);
             Var("HIGH", TYPE_WORD, 1, -1, 0x22);
         },
         Equ("_", "HIGH", "RAM_START + 002h"),
         "\nERROR: Unable to fit variable LOW"},
    };
    for (const PlacementCase& c : cases) {
        SetUp();
        c.declare();
        RamAllocator a(g_symbols);
        a.CopyBankRanges(SixteenF());
        a.CopyEepromRange({0x2100, 0x217F});
        a.Run();
        EXPECT_EQ(Output(), kSixteenFModel + c.lines) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
    }
}

TEST_F(RamAllocatorTest, TemporariesAreSystemWordsInBankZero) {
    Var("X", TYPE_BYTE);
    // Each temporary is a word, so two of them take $20..$23 and X follows at offset 004h.
    Run(SixteenF(), {0x2100, 0x217F}, 2);
    EXPECT_EQ(Output(), kSixteenFModel + Equ("", "T1 ", "RAM_START + 000h") +
                                     Equ("", "T2 ", "RAM_START + 002h") + Equ("_", "X", "RAM_START + 004h"));
    Symbol* t2 = g_symbols.Find("T2 ");
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->nKind, VARNAME);
    EXPECT_EQ(t2->nFlags, 0x404u);
    EXPECT_EQ(t2->nBank, 0);
    EXPECT_EQ(g_symbols.Find("T2"), nullptr);  // the trailing blank keeps them apart from user names
}

TEST_F(RamAllocatorTest, ProgramWithoutVariablesGetsModelAndTemporaries) {
    Run(SixteenF(), {0x2100, 0x217F}, 1);
    EXPECT_EQ(Output(), kSixteenFModel + Equ("", "T1 ", "RAM_START + 000h"));
}

// A PIC18-style layout: the access bank below BANK0 and BANK1.
Banks Eighteen() { return MakeBanks({{16, {0x00, 0x7F}}, {0, {0x80, 0xFF}}, {1, {0x100, 0x1FF}}}); }

// The BANKA lines come after the numbered banks although the access bank has the lowest addresses,
// and RAM_BANKS stays 2 because it is not counted.
const std::string kEighteenModel = Equ("", "RAM_START", "00000h") + Equ("", "RAM_END", "001FFh") +
                                   Equ("", "RAM_BANKS", "00002h") + Equ("", "BANK0_START", "00080h") +
                                   Equ("", "BANK0_END", "000FFh") + Equ("", "BANK1_START", "00100h") +
                                   Equ("", "BANK1_END", "001FFh") + Equ("", "BANKA_START", "00000h") +
                                   Equ("", "BANKA_END", "0007Fh") + "\n";

TEST_F(RamAllocatorTest, AccessBankRegimeOrdersSystemWordsOfTheAccessBankFirst) {
    // Must be set before the run, because it decides the bank of the temporaries: 16 here, 0
    // without it.
    g_ctx.bAccessBank = true;
    Var("B", TYPE_BYTE);
    Var("W0", TYPE_WORD, 1, 0);
    Var("SB", TYPE_BYTE, 1, 16, -1, true);
    Var("ZED", TYPE_WORD, 1, 16, -1, true);
    Var("ALPHA", TYPE_WORD, 1, 16, -1, true);
    Run(Eighteen(), {0, 0}, 1);
    EXPECT_EQ(g_symbols.Find("T1 ")->nBank, 16);
    // The access bank words go by name, with T1 sorted among them, at 0, 2 and 4; the byte SB
    // follows at 6. B asks for no bank and takes the next free byte, while W0 keeps to bank 0 at
    // $80.
    EXPECT_EQ(Output(), kEighteenModel + Equ("", "ALPHA", "RAM_START + 000h") +
                                     Equ("", "T1 ", "RAM_START + 002h") + Equ("", "ZED", "RAM_START + 004h") +
                                     Equ("", "SB", "RAM_START + 006h") + Equ("_", "B", "RAM_START + 007h") +
                                     Equ("_", "W0", "RAM_START + 080h"));
}

// BANK0 starts at $80. Two words from $7D would split the element at $7F/$80, so the array moves
// to $7E; three words from $7C split none and stay. A single word at $7E also moves, since its end
// touches $80, while one at $7D ends before that.
TEST_F(RamAllocatorTest, AccessBankWordAlignment) {
    struct Case {
        const char* name;
        int fill;        // bytes taken from address 0 by a fixed array
        uint32_t type;   // the word variable placed after it
        int count;
        const char* offset;
    } cases[] = {
        {"single word ending where BANK0 begins moves to it", 0x7E, TYPE_WORD, 1, "080h"},
        {"single word not touching a bank start stays", 0x7D, TYPE_WORD, 1, "07Dh"},
        {"odd word array across BANK0 start moves one up", 0x7D, TYPE_WORD, 2, "07Eh"},
        {"even word array across BANK0 start stays", 0x7C, TYPE_WORD, 3, "07Ch"},
    };
    for (const Case& c : cases) {
        SetUp();
        g_ctx.bAccessBank = true;
        // Address 0 is a real fixed address here; -1 is the value for none. FILL takes bytes 0 to
        // fill - 1, so the search for V begins at the address equal to fill.
        Var("FILL", TYPE_BYTE, c.fill, -1, 0);
        Var("V", c.type, c.count);
        RamAllocator a(g_symbols);
        a.CopyBankRanges(Eighteen());
        a.CopyEepromRange({0, 0});
        a.Run();
        EXPECT_EQ(Output(), kEighteenModel + Equ("_", "FILL", "RAM_START + 000h") +
                                         Equ("_", "V", std::string("RAM_START + ") + c.offset))
            << c.name;
    }
}

TEST_F(RamAllocatorTest, AliasLinesInTheirFixedGroupOrder) {
    Symbol& w = Var("W", TYPE_WORD);
    Symbol& high = ModifierAlias(w, ".HIGHBYTE", TYPE_BYTE, 1, 0);
    // The offset counts from W itself, not from the modifier alias it goes through, so the line
    // reads _W + 001h and not 002h.
    Alias("HI", &high, 0x202, 1);
    Symbol& arr = Var("ARR", TYPE_WORD, 10);
    // A word alias counts in elements: index 3 becomes byte offset 006h.
    Alias("E3", &arr, 0x304, 3);
    // Bit 11 of the word is written as byte 11 / 8 = 1 and bit 11 % 8 = 3.
    Alias("BA", &w, 0x201, 0, 11);
    for (const char* name : {"F0", "F1", "F2", "FLAG"}) Var(name, TYPE_BIT);
    Symbol& ext = Var("X", TYPE_BIT | FLAG_ALIAS, 1, -1, -1, true);  // VAR BIT EXT
    // An alias that points to itself marks a name defined elsewhere. X therefore gets a define but
    // no holder bit, and SB takes bit 004h straight after FLAG.
    ext.pAlias = &ext;
    Var("SB", TYPE_BIT, 1, -1, -1, true);
    Var("SBA", TYPE_BIT, 9, -1, -1, true);
    Symbol& w0 = Var("W0", TYPE_WORD, 1, -1, -1, true);
    Symbol& w0High = ModifierAlias(w0, ".HIGHBYTE", TYPE_BYTE, 1, 0);
    Alias("HB", &w0High, 0x202, 1);
    // An alias without a target still writes its line, with nothing after the underscore, and
    // reports an error.
    Alias("NA", nullptr, 0x202);
    Run(SixteenF());

    // ARR takes 20 bytes (014h), then come the two-byte holder of SBA, the words W and W0, and
    // last QL01, which program bits and SYSTEM bits share.
    std::string variables = Equ("_", "ARR", "RAM_START + 000h") + Equ("", "QLA01", "RAM_START + 014h") +
                            Equ("_", "W", "RAM_START + 016h") + Equ("", "W0", "RAM_START + 018h") +
                            Equ("", "QL01", "RAM_START + 01Ah");
    std::string aliases = Equ("_", "E3", "_ARR + 006h") + Equ("_", "W_HIGHBYTE", "_W + 001h") +
                          Equ("_", "HI", "_W + 001h") + Equ("_", "W0_HIGHBYTE", " W0 + 001h") +
                          Equ("_", "HB", " W0 + 001h") + Equ("_", "NA", "_") +
                          "\n#define _" + Pad("BA") + "\t_W + 001h, 003h" +
                          "\n#define _" + Pad("F0") + "\t QL01, 000h" + "\n#define _" + Pad("F1") + "\t QL01, 001h" +
                          "\n#define _" + Pad("F2") + "\t QL01, 002h" + "\n#define _" + Pad("FLAG") +
                          "\t QL01, 003h" + "\n#define  " + Pad("X") + "\t X" + "\n#define  " + Pad("SB") +
                          "\t QL01, 004h" + "\n#define  " + Pad("SBA") + "\t QLA01, 000h";
    EXPECT_EQ(Output(), kSixteenFModel + variables + aliases);
    EXPECT_EQ(Messages(), "\nERROR: No alias name for NA");
}

TEST_F(RamAllocatorTest, BitAliasOfABitChainsThroughItsDefine) {
    Symbol& port = Var("PORTB", TYPE_BYTE | FLAG_ALIAS, 1, -1, -1, true);
    // PORTB aliases itself, so it takes no RAM and has no line of its own; only the names derived
    // from it are written.
    port.pAlias = &port;
    Symbol& pin = ModifierAlias(port, ".3", TYPE_BIT, 0, 3);
    // LED refers to the define of the pin and does not repeat the port and bit number. The dot of
    // the modifier name becomes an underscore in the assembler name.
    Alias("LED", &pin, 0x201, 0, 3);
    Run(SixteenF());
    EXPECT_EQ(Output(), kSixteenFModel + "\n#define _" + Pad("PORTB_3") + "\t PORTB, 003h" +
                                     "\n#define _" + Pad("LED") + "\t_PORTB_3");
}

TEST_F(RamAllocatorTest, ConstantLines) {
    struct Case {
        const char* name;
        void (*declare)();
        std::string lines;
    } cases[] = {
        {"SYSTEM constants first",
         [] {
             // Declared first but written second, after the SYSTEM constant K1. The external KE
             // gets no line, yet it is enough to bring out the heading, as the next case shows.
             Con("K2", 0x804, 5);
             Con("KE", 0xE04, 0);
             Con("K1", 0xC04, 0x1234);
         },
         "\n\n; Constants." + Equ("", "K1", "01234h") + Equ("_", "K2", "00005h")},
        {"only an external constant", [] { Con("KE", 0xE04, 0); }, "\n\n; Constants."},
        {"no constant", [] { Var("V", TYPE_BYTE); }, Equ("_", "V", "RAM_START + 000h")},
    };
    for (const auto& c : cases) {
        SetUp();
        c.declare();
        RamAllocator a(g_symbols);
        a.CopyBankRanges(SixteenF());
        a.CopyEepromRange({0x2100, 0x217F});
        a.Run();
        EXPECT_EQ(Output(), kSixteenFModel + c.lines) << c.name;
    }
}

TEST_F(RamAllocatorTest, SourceCommentsBeforeVariablesThatHaveAPosition) {
    // B reads its text from this stream through the pointer set below, so the stream has to
    // outlive the run.
    test::TempStream source("A VAR BYTE\nB VAR BYTE\n");
    g_ctx.wFlags = FLAG_SOURCE_COMMENTS;
    Symbol& b = Var("B", TYPE_BYTE);
    b.pSrc = source.get();
    // Lines count from 1, so 2 selects the declaration of B. A has no source position and gets no
    // comment.
    b.nLine = 2;
    b.pszFile = "P.BAS";
    Var("A", TYPE_BYTE);
    Run(SixteenF());
    // The file name is padded to 25 characters, five for P.BAS and twenty blanks, and the line
    // number to five digits.
    std::string comment = "\n; " + std::string("P.BAS") + std::string(20, ' ') + "\t00002\tB VAR BYTE";
    EXPECT_EQ(Output(),
              kSixteenFModel + Equ("_", "A", "RAM_START + 000h") + comment + Equ("_", "B", "RAM_START + 001h"));
}

}  // namespace
}  // namespace qlx
