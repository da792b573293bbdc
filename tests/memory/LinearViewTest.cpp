// Arrays larger than a bank in the linear view of an enhanced 14-bit part's RAM: where the
// allocator puts them, which banked bytes it marks, and the lines of the arrays and their aliases.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "memory/LinearView.h"
#include "memory/RamAllocator.h"
#include "tests/memory/MemoryFixture.h"

namespace qlx {
namespace {

using test::Equ;
using test::Pad;

using Banks = std::array<BankRange, kBankRanges>;

// Four banks of a 16F1827-like part as its processor file gives them: bank 0 ends at $5F (the
// library keeps $60..$6F), so its linear block $2000..$203F does not run on into bank 1's $2050.
Banks Enhanced(bool linear = true) {
    Banks banks;
    const int firsts[] = {0x20, 0xA0, 0x120, 0x1A0};
    const int lasts[] = {0x5F, 0xEF, 0x16F, 0x1EF};
    const int linears[] = {0x2000, 0x2050, 0x20A0, 0x20F0};
    for (int i = 0; i < 4; ++i) banks[static_cast<size_t>(i)] = {firsts[i], lasts[i], linear ? linears[i] : -1};
    return banks;
}

std::string Model() {
    return Equ("", "RAM_START", "00020h") + Equ("", "RAM_END", "001EFh") + Equ("", "RAM_BANKS", "00004h") +
           Equ("", "BANK0_START", "00020h") + Equ("", "BANK0_END", "0005Fh") + Equ("", "BANK1_START", "000A0h") +
           Equ("", "BANK1_END", "000EFh") + Equ("", "BANK2_START", "00120h") + Equ("", "BANK2_END", "0016Fh") +
           Equ("", "BANK3_START", "001A0h") + Equ("", "BANK3_END", "001EFh") + "\n";
}

class LinearViewTest : public test::MemoryTest {
protected:
    void Run(const Banks& banks) {
        RamAllocator a(g_symbols);
        a.CopyBankRanges(banks);
        a.CopyEepromRange({0, 0});
        a.Run();
    }
};

TEST_F(LinearViewTest, BankedAddressOfALinearAddress) {
    const Banks banks = Enhanced();
    const struct {
        int linear;
        int banked;  // -1: no bank range shows it
    } cases[] = {{0x2000, 0x20}, {0x203F, 0x5F}, {0x2040, -1}, {0x2050, 0xA0}, {0x209F, 0xEF},
                 {0x20A0, 0x120}, {0x213F, 0x1EF}, {0x2140, -1}, {0x1FFF, -1}};
    for (const auto& c : cases) {
        const std::optional<int32_t> banked = BankedAddress(banks, c.linear);
        EXPECT_EQ(banked.value_or(-1), c.banked) << std::hex << c.linear;
    }
    EXPECT_TRUE(HasLinearView(banks));
    EXPECT_FALSE(HasLinearView(Enhanced(false)));
}

struct PlacementCase {
    const char* name;
    std::function<void()> declare;
    std::string lines;
    std::string messages;
    const char* array;  // the array placed in the linear view, and where
    int linear;
};

TEST_F(LinearViewTest, ArraysNoBankHoldsGoIntoTheLinearView) {
    const PlacementCase cases[] = {
        {"the block runs from bank 1 into bank 2; the next array and a byte still fit a bank",
         [] {
             Var("BUF", TYPE_BYTE, 100);
             Var("Y", TYPE_BYTE, 70);
             Var("X", TYPE_BYTE);
         },
         Equ("_", "X", "RAM_START + 000h") + Equ("_", "BUF", "02050h") + Equ("_", "Y", "RAM_START + 00180h"), "",
         "BUF", 0x2050},
        {"a byte array starts right after a taken byte",
         [] {
             Var("F", TYPE_BYTE, 1, -1, 0xA0);
             Var("BUF", TYPE_BYTE, 100);
         },
         Equ("_", "F", "RAM_START + 080h") + Equ("_", "BUF", "02051h"), "", "BUF", 0x2051},
        {"a word array moves on where an element would lie in two banks",
         [] {
             Var("F", TYPE_BYTE, 1, -1, 0xA0);
             Var("W", TYPE_WORD, 50);
         },
         Equ("_", "F", "RAM_START + 080h") + Equ("_", "W", "020A0h"), "", "W", 0x20A0},
        {"an array larger than all the linear blocks does not fit",
         [] { Var("BUF", TYPE_BYTE, 241); },
         "",
         "\nERROR: Unable to fit variable BUF"
         "\n  RAM: the variables need 241 bytes, the device has 304 for them; the largest free block holds 80.",
         nullptr, 0},
        {"a bit array's holder stays within a bank",
         [] { Var("BITS", TYPE_BIT, 800); },
         "\n#define _" + Pad("BITS") + "\t QLA01, 000h",
         "\nERROR: Unable to fit variable QLA01"
         "\n  RAM: the variables need 100 bytes, the device has 304 for them; the largest free block holds 80.",
         nullptr, 0},
    };
    for (const PlacementCase& c : cases) {
        SetUp();
        c.declare();
        Run(Enhanced());
        EXPECT_EQ(Output(), Model() + c.lines) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
        if (c.array != nullptr) {
            EXPECT_EQ(g_symbols.Find(c.array)->nLinear, c.linear) << c.name;
        }
    }
}

TEST_F(LinearViewTest, TheBankedBytesOfTheBlockAreTaken) {
    // BUF (the largest, placed first) takes all of bank 1 and 20 bytes of bank 2; the 60 left
    // there hold Z exactly, and a byte more finds no place.
    Var("BUF", TYPE_BYTE, 100);
    Var("Z", TYPE_BYTE, 60);
    Var("Q", TYPE_BYTE);
    Var("FILL0", TYPE_BYTE, 64);
    Var("FILL3", TYPE_BYTE, 80);
    Run(Enhanced());
    EXPECT_EQ(Output(), Model() + Equ("_", "FILL0", "RAM_START + 000h") + Equ("_", "BUF", "02050h") +
                            Equ("_", "Z", "RAM_START + 00114h") + Equ("_", "FILL3", "RAM_START + 00180h"));
    EXPECT_EQ(Messages(),
              "\nERROR: Unable to fit variable Q"
              "\n  RAM: the variables need 305 bytes, the device has 304 for them; the largest free block holds 0.");
}

TEST_F(LinearViewTest, WithoutLinearAddressesAnArrayLargerThanABankDoesNotFit) {
    Var("BUF", TYPE_BYTE, 100);
    Run(Enhanced(false));
    EXPECT_EQ(Messages(), "\nERROR: Unable to fit variable BUF"
                          "\n  RAM: the variables need 100 bytes, the device has 304 for them; the largest free "
                          "block holds 80.");
    EXPECT_EQ(g_symbols.Find("BUF")->nLinear, -1);
}

TEST_F(LinearViewTest, AliasLinesOfALinearByteArray) {
    Symbol& buf = Var("BUF", TYPE_BYTE, 100);
    Alias("E", &buf, 0x202, 30);
    Alias("E2", &buf, 0x202, 85);
    Alias("ACROSS", &buf, 0x204, 0);  // a word alias counts words: bytes 0 and 1, both in bank 1
    Alias("W40", &buf, 0x204, 40);    // bytes 80 and 81: bank 2
    Alias("F", &buf, 0x201, 80, 11);  // bit 3 of BUF[81]
    Alias("PART", &buf, 0x302, 0);
    Symbol& odd = Alias("ODD", &buf, 0x204, 0);
    odd.pAlias = &Alias("MID", &buf, 0x302, 79);  // a word at BUF[79]: bytes in banks 1 and 2
    Run(Enhanced());
    EXPECT_EQ(buf.nLinear, 0x2050);
    EXPECT_EQ(Output(), Model() + Equ("_", "BUF", "02050h") + Equ("_", "PART", "_BUF") +
                            Equ("_", "MID", "_BUF + 04Fh") + Equ("_", "ACROSS", "0A0h") + Equ("_", "W40", "00120h") +
                            Equ("_", "E", "0BEh") + Equ("_", "E2", "00125h") + "\n#define _" + Pad("F") +
                            "\t00121h, 003h");
    EXPECT_EQ(Messages(), "\nERROR: Alias ODD does not lie within one bank of its array");
}

}  // namespace
}  // namespace qlx
