// Byte and word array elements at a byte index, compiled by qlx and run in gpsim: on the 14-bit
// parts arrays in the lower and the upper 256-byte half of RAM, on PIC18 parts arrays across
// banks; the index in another bank, the index register also the value or the destination,
// constants 0, 1, 255 and 256.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

struct Expected {
    const char* array;
    int byteOffset;
    char kind;  // B one byte, W a word (low byte first)
    unsigned value;
};

class ArrayElementRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ArrayElementRun, StoresAndLoadsInBothHalves) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string device = GetParam();
    // LO in bank 0 and WL in bank 1 (lower half), HI and WH in bank 2 (upper half).
    const std::string source =
        "LO VAR BYTE[8] BANK0\nHI VAR BYTE[8] BANK2\nWL VAR WORD[4] BANK1\nWH VAR WORD[4] BANK2\n"
        "I VAR BYTE BANK1\nJ VAR BYTE BANK2\nV VAR BYTE\nX VAR WORD BANK1\nY VAR WORD\nR1 VAR BYTE\n"
        "R2 VAR BYTE\nR3 VAR WORD\nR4 VAR BYTE BANK2\nR5 VAR BYTE\n"
        "I = 3\nLO[I] = I\nHI[I] = I\n"           // the index is the value
        "J = 7\nV = 255\nLO[J] = V\nHI[J] = 256\n"  // last element; 256 keeps its low byte
        "I = 0\nLO[I] = 1\nHI[I] = V\n"
        "I = 1\nWL[I] = 256\nWH[I] = I\n"
        "J = 3\nX = $FFFF\nWL[J] = X\nWH[J] = 0\n"
        "I = 0\nY = $1234\nWL[I] = Y\nWH[I] = 255\n"
        "I = 7\nR1 = HI[I]\nI = LO[I]\nR5 = I\n"    // the index is the destination
        "J = 1\nR3 = WL[J]\nR2 = WH[J]\nJ = 3\nJ = WL[J]\nI = 0\nR4 = WH[I]\n"
        "done:\nEND\n";
    test::TempDir dir;
    const Build b = Compile(dir, "arrays", source, device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    ASSERT_LT(b.At("_LO").address, 0x100);
    ASSERT_LT(b.At("_WL").address, 0x100);
    ASSERT_GE(b.At("_HI").address, 0x100);
    ASSERT_GE(b.At("_WH").address, 0x100);
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    const std::vector<Expected> elements = {
        {"_LO", 3, 'B', 3},   {"_HI", 3, 'B', 3},   {"_LO", 7, 'B', 255}, {"_HI", 7, 'B', 0},
        {"_LO", 0, 'B', 1},   {"_HI", 0, 'B', 255}, {"_WL", 2, 'W', 256}, {"_WH", 2, 'W', 1},
        {"_WL", 6, 'W', 0xFFFF}, {"_WH", 6, 'W', 0},  {"_WL", 0, 'W', 0x1234}, {"_WH", 0, 'W', 255},
    };
    for (const Expected& e : elements) {
        Location at = b.At(e.array);
        at.address += e.byteOffset;
        EXPECT_EQ(ValueOf(ram, at, e.kind), e.value) << e.array << " + " << e.byteOffset;
    }
    EXPECT_EQ(ValueOf(ram, b.At("_R1"), 'B'), 0u);
    EXPECT_EQ(ValueOf(ram, b.At("_R5"), 'B'), 255u);
    EXPECT_EQ(ValueOf(ram, b.At("_R3"), 'W'), 256u);
    EXPECT_EQ(ValueOf(ram, b.At("_R2"), 'B'), 1u);
    EXPECT_EQ(ValueOf(ram, b.At("_J"), 'B'), 0xFFu);
    EXPECT_EQ(ValueOf(ram, b.At("_R4"), 'B'), 255u);
}

INSTANTIATE_TEST_SUITE_P(E2e, ArrayElementRun, ::testing::Values("16F628A", "16F877A", "16F88", "16F887", "16F690"),
                         [](const auto& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Enhanced, ArrayElementRun, ::testing::Values("16F1825"),
                         [](const auto& info) { return std::string(info.param); });

// On PIC18 parts arrays run on over bank boundaries: byte and word arrays that cross 0x100 and
// 0x200, at byte indexes 0..255 (the element past 127 and the last), the index in another bank,
// the index register as value and destination, constants 0, 255 and 256.
class Pic18ArrayElementRun : public ::testing::TestWithParam<const char*> {};

TEST_P(Pic18ArrayElementRun, StoresAndLoadsAcrossBanks) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string source =
        "PAD VAR BYTE[40] BANK0\nBA VAR BYTE[256]\nWA VAR WORD[150]\nI VAR BYTE BANK2\nV VAR BYTE\n"
        "X VAR WORD BANK3\nR1 VAR BYTE BANK1\nR2 VAR WORD\nR3 VAR BYTE\nR4 VAR WORD BANK2\n"
        "I = 0\nBA[I] = 255\nI = 127\nBA[I] = I\nI = 128\nV = 99\nBA[I] = V\nI = 255\nBA[I] = 256\n"
        "I = 0\nWA[I] = $1234\nI = 127\nX = $ABCD\nWA[I] = X\nI = 128\nWA[I] = I\nI = 149\nWA[I] = 0\n"
        "I = 128\nR1 = BA[I]\nI = 127\nR2 = WA[I]\nI = 128\nR3 = WA[I]\nI = 127\nR4 = BA[I]\n"
        "I = 255\nI = BA[I]\n"
        "done:\nEND\n";
    test::TempDir dir;
    const Build b = Compile(dir, "arrays", source, GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const int ba = b.At("_BA").address, wa = b.At("_WA").address;
    ASSERT_NE(ba >> 8, (ba + 255) >> 8) << "the byte array does not cross a bank boundary";
    ASSERT_NE(wa >> 8, (wa + 299) >> 8) << "the word array does not cross a bank boundary";
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    const std::vector<Expected> elements = {
        {"_BA", 0, 'B', 255},       {"_BA", 127, 'B', 127}, {"_BA", 128, 'B', 99}, {"_BA", 255, 'B', 0},
        {"_WA", 0, 'W', 0x1234},    {"_WA", 254, 'W', 0xABCD}, {"_WA", 256, 'W', 128}, {"_WA", 298, 'W', 0},
    };
    for (const Expected& e : elements) {
        Location at = b.At(e.array);
        at.address += e.byteOffset;
        EXPECT_EQ(ValueOf(ram, at, e.kind), e.value) << e.array << " + " << e.byteOffset;
    }
    EXPECT_EQ(ValueOf(ram, b.At("_R1"), 'B'), 99u);
    EXPECT_EQ(ValueOf(ram, b.At("_R2"), 'W'), 0xABCDu);
    EXPECT_EQ(ValueOf(ram, b.At("_R3"), 'B'), 128u) << "a word element into a byte keeps its low byte";
    EXPECT_EQ(ValueOf(ram, b.At("_R4"), 'W'), 127u);
    EXPECT_EQ(ValueOf(ram, b.At("_I"), 'B'), 0u) << "the index register as destination";
}

// Word elements where the address is formed differently: an array in the access bank (its
// element reached in the first 256 bytes of RAM), the last element of a 256-word array (index
// 255, 510 bytes on), and an array at a fixed odd address whose first element straddles 0x100.
TEST_P(Pic18ArrayElementRun, WordElementsInTheAccessBankAndOverPages) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string source =
        "AW VAR WORD[8] BANKA\nBW VAR WORD[256]\nSW VAR WORD[3] $FF\nI VAR BYTE BANK2\nJ VAR BYTE BANKA\n"
        "R1 VAR WORD\nR2 VAR WORD BANK3\nR3 VAR WORD\nR4 VAR BYTE\nR5 VAR WORD\nR6 VAR WORD\n"
        "I = 0\nAW[I] = $1234\nJ = 7\nAW[J] = $ABCD\nI = 255\nBW[I] = $5AA5\nI = 128\nBW[I] = I\n"
        "J = 0\nSW[J] = $BEEF\nJ = 1\nSW[J] = $0102\n"
        "I = 7\nR1 = AW[I]\nJ = 0\nR2 = AW[J]\nI = 255\nR3 = BW[I]\nI = 128\nR4 = BW[I]\n"
        "J = 0\nR5 = SW[J]\nJ = 1\nR6 = SW[J]\n"
        "done:\nEND\n";
    test::TempDir dir;
    const Build b = Compile(dir, "words", source, GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    ASSERT_LT(b.At("_AW").address + 15, 0x100) << "the access bank array is not in the first 256 bytes";
    const int bw = b.At("_BW").address;
    ASSERT_NE(bw >> 8, (bw + 511) >> 8) << "the 256-word array does not cross a page";
    ASSERT_EQ(b.At("_SW").address, 0xFF);
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    const std::vector<Expected> elements = {
        {"_AW", 0, 'W', 0x1234}, {"_AW", 14, 'W', 0xABCD}, {"_BW", 510, 'W', 0x5AA5},
        {"_BW", 256, 'W', 128},  {"_SW", 0, 'W', 0xBEEF},  {"_SW", 2, 'W', 0x0102},
    };
    for (const Expected& e : elements) {
        Location at = b.At(e.array);
        at.address += e.byteOffset;
        EXPECT_EQ(ValueOf(ram, at, e.kind), e.value) << e.array << " + " << e.byteOffset;
    }
    EXPECT_EQ(ValueOf(ram, b.At("_R1"), 'W'), 0xABCDu);
    EXPECT_EQ(ValueOf(ram, b.At("_R2"), 'W'), 0x1234u);
    EXPECT_EQ(ValueOf(ram, b.At("_R3"), 'W'), 0x5AA5u);
    EXPECT_EQ(ValueOf(ram, b.At("_R4"), 'B'), 128u);
    EXPECT_EQ(ValueOf(ram, b.At("_R5"), 'W'), 0xBEEFu);
    EXPECT_EQ(ValueOf(ram, b.At("_R6"), 'W'), 0x0102u);
}

INSTANTIATE_TEST_SUITE_P(E2e, Pic18ArrayElementRun, ::testing::Values("18F452", "18F26K22"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace qlx::e2e
