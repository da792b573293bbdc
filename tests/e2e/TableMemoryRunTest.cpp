// Table and memory commands compiled by qlx and run in gpsim: BRANCH, LOOKUP, LOOKDOWN (and
// their L and 2 forms), READ, WRITE, PEEK, POKE, RANDOM and SWAP, with operands and results in
// every RAM bank; each case's result is read from RAM at the end of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// One case: BASIC lines in which "R@" is the case's result variable and "@" makes labels
// unique, the result's kind and the value it must hold at the end.
struct Case {
    const char* code;
    char kind;  // 'B', 'W', 'T'
    uint32_t expected;
};

// The next value of RANDOM: a 16-bit Galois shift register, taps $B400, 0 replaced by $ACE1.
uint32_t NextRandom(uint32_t v) {
    if (v == 0) v = 0xACE1;
    const bool out = v & 1;
    v >>= 1;
    return out ? v ^ 0xB400 : v;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // BRANCH / BRANCHL: the label at the index, or on past the statement when the index is
        // not below the number of labels. Index kinds: byte, word, bit, constant.
        {"I = 0\nBRANCH I, [a@, b@, c@]\nR@ = 99\nGOTO e@\na@:\nR@ = 10\nGOTO e@\nb@:\nR@ = 11\nGOTO e@\nc@:\nR@ = 12\ne@:", 'B', 10},
        {"I = 2\nBRANCH I, [a@, b@, c@]\nR@ = 99\nGOTO e@\na@:\nR@ = 10\nGOTO e@\nb@:\nR@ = 11\nGOTO e@\nc@:\nR@ = 12\ne@:", 'B', 12},
        {"I = 3\nBRANCH I, [a@, b@, c@]\nR@ = 99\nGOTO e@\na@:\nR@ = 10\nGOTO e@\nb@:\nR@ = 11\nGOTO e@\nc@:\nR@ = 12\ne@:", 'W', 99},
        {"WV = 257\nBRANCH WV, [a@, b@]\nR@ = 99\nGOTO e@\na@:\nR@ = 10\nGOTO e@\nb@:\nR@ = 11\ne@:", 'B', 99},
        {"WV = 1\nBRANCHL WV, [a@, b@]\nR@ = 99\nGOTO e@\na@:\nR@ = 10\nGOTO e@\nb@:\nR@ = 11\ne@:", 'W', 11},
        {"TB = 1\nBRANCHL TB, [a@, b@]\nR@ = 0\nGOTO e@\na@:\nR@ = 0\nGOTO e@\nb@:\nR@ = 1\ne@:", 'T', 1},
        {"BRANCH 1, [a@, b@, c@]\nR@ = 99\nGOTO e@\na@:\nR@ = 10\nGOTO e@\nb@:\nR@ = 11\nGOTO e@\nc@:\nR@ = 12\ne@:", 'B', 11},
        // LOOKUP: the value at the index; the variable unchanged past the end.
        {"I = 0\nR@ = 555\nLOOKUP I, [10, 20, 300], R@", 'W', 10},
        {"I = 2\nR@ = 555\nLOOKUP I, [10, 20, 300], R@", 'W', 300},
        {"I = 2\nLOOKUP I, [10, 20, 300], R@", 'B', 300 & 0xFF},
        {"I = 3\nR@ = 555\nLOOKUP I, [10, 20, 300], R@", 'W', 555},
        {"WV = 256\nR@ = 7\nLOOKUP WV, [10, 20, 300], R@", 'B', 7},
        {"TB = 1\nLOOKUP TB, [0, 1], R@", 'T', 1},
        // LOOKUP2: word values and expressions.
        {"I = 1\nWV = 4660\nLOOKUP2 I, [1, WV, 3], R@", 'W', 4660},
        {"I = 2\nX = 40\nLOOKUP2 I, [1, 2, X * 100], R@", 'W', 4000},
        {"I = 3\nTB = 1\nLOOKUP2 I, [1, 2, 3, TB], R@", 'B', 1},
        {"I = 4\nR@ = 9\nLOOKUP2 I, [1, 2, 3, TB], R@", 'B', 9},
        // LOOKDOWN: the index of the first equal value; unchanged when there is none.
        {"X = 7\nLOOKDOWN X, [5, 6, 7, 7], R@", 'B', 2},
        {"X = 5\nLOOKDOWN X, [5, 6, 7], R@", 'W', 0},
        {"X = 8\nR@ = 77\nLOOKDOWN X, [5, 6, 7], R@", 'B', 77},
        {"WV = 300\nLOOKDOWN WV, [44, 300, 7], R@", 'W', 1},
        {"WV = 44\nR@ = 77\nLOOKDOWN WV, [300, 301], R@", 'W', 77},
        {"TB = 1\nLOOKDOWN TB, [0, 1], R@", 'T', 1},
        // LOOKDOWN2: the first value for which "x op value" holds.
        {"WV = 1000\nLOOKDOWN2 WV, [5, WV, 7], R@", 'B', 1},
        {"WV = 1000\nLOOKDOWN2 WV, <> [1000, 1000, 7], R@", 'B', 2},
        {"WV = 1000\nLOOKDOWN2 WV, > [5000, 1000, 999], R@", 'B', 2},
        {"WV = 1000\nLOOKDOWN2 WV, < [5, 1000, 1001], R@", 'W', 2},
        {"WV = 1000\nLOOKDOWN2 WV, <= [5, 1000, 1001], R@", 'B', 1},
        {"X = 9\nLOOKDOWN2 X, >= [300, 10, X + 1, X], R@", 'B', 3},
        {"X = 9\nR@ = 42\nLOOKDOWN2 X, > [9, 10, 300], R@", 'W', 42},
        // READ and WRITE: data EEPROM bytes, also in the half DATA cannot fill.
        {"WRITE 5, 77\nREAD 5, R@", 'B', 77},
        {"I = 100\nWV = 4660\nWRITE I, WV\nREAD I, R@", 'W', 0x34},
        {"WV = 127\nWRITE WV, 200\nREAD 127, R@", 'B', 200},
        {"WRITE 6, 1\nREAD 6, R@", 'T', 1},
        // PEEK and POKE: registers by address, in bank 0 and through IRP in bank 2.
        {"POKE $6E, 123\nPEEK $6E, R@", 'B', 123},
        {"WV = $140\nPOKE WV, 45\nPEEK $140, R@", 'W', 45},
        {"X = $A5\nWV = $6D\nPOKE WV, X\nPEEK WV, R@", 'B', 0xA5},
        // RANDOM: the next value of the sequence; 0 first becomes the seed.
        {"R@ = 0\nRANDOM R@", 'W', NextRandom(0)},
        {"R@ = 1\nRANDOM R@\nRANDOM R@", 'W', NextRandom(NextRandom(1))},
        {"R@ = 12345\nRANDOM R@", 'W', NextRandom(12345)},
        // SWAP: the two places exchanged, whatever their kinds and banks.
        {"X = 3\nR@ = 500\nSWAP X, R@\nR@ = R@ + (X * 1000)", 'W', 3 + (500 & 0xFF) * 1000},
        {"WV = 4660\nR@ = 22\nSWAP R@, WV\nR@ = R@ + WV", 'W', 4660 + 22},
        {"TB = 1\nR@ = 0\nSWAP TB, R@\nR@ = R@ + (TB * 2)", 'B', 1},
    };
    return cases;
}

std::string KindName(char kind) { return kind == 'W' ? "WORD" : kind == 'B' ? "BYTE" : "BIT"; }

std::string Replace(std::string text, const std::string& n) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + n.size()))
        text.replace(at, 1, n);
    return text;
}

// A program with cases [first, last) and, in the last program, the run through RANDOM's whole
// sequence. gpsim reaches `done` when every case has run.
std::string Program(int banks, size_t first, size_t last, bool withCycle) {
    std::ostringstream s;
    s << "X VAR BYTE\nI VAR BYTE BANK1\nWV VAR WORD BANK" << banks - 1 << "\nTB VAR BIT BANK1\n"
      << "RW VAR WORD BANK1\nCNT VAR WORD\n";
    const auto& cases = Cases();
    for (size_t i = first; i < last; ++i) {
        s << "R" << i << " VAR " << KindName(cases[i].kind);
        if (const size_t bank = i % banks; bank != 0) s << " BANK" << bank;
        s << "\n";
    }
    for (size_t i = first; i < last; ++i) s << Replace(cases[i].code, std::to_string(i)) << "\n";
    // RANDOM runs through every non-zero value before it comes back.
    if (withCycle) s << "RW = 1\nCNT = 0\nrloop:\nRANDOM RW\nCNT = CNT + 1\nIF RW <> 1 THEN rloop\n";
    s << "done:\nEND\n";
    return s.str();
}

class TableMemoryRun : public ::testing::TestWithParam<std::string> {};

TEST_P(TableMemoryRun, ResultsInRamAndEepromMatchTheLibraryCommands) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string device = GetParam();
    const int banks = RamBanks(device, 4);
    const auto& cases = Cases();
    constexpr size_t kPerProgram = 8;
    for (size_t first = 0; first < cases.size(); first += kPerProgram) {
        const size_t last = std::min(cases.size(), first + kPerProgram);
        const bool withCycle = last == cases.size();
        test::TempDir dir;
        const Build b = Compile(dir, "tables", Program(banks, first, last, withCycle), device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const std::string output = Simulate(
            b, "break e _done\nbreak c 40000000\nrun\necho QLXDUMPR\ndump r\necho QLXDUMPE\ndump e\n");
        ASSERT_EQ(output.find("***ERROR"), std::string::npos) << output;
        ASSERT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
        // Both dumps start with the same column header: each is read from its own part.
        const size_t eepromPart = output.rfind("QLXDUMPE");
        ASSERT_NE(eepromPart, std::string::npos) << output;
        const auto ram = RamDump(output.substr(0, eepromPart));
        const std::vector<int> eeprom = EepromDump(output.substr(eepromPart));
        for (size_t i = first; i < last; ++i) {
            const std::string name = "_R" + std::to_string(i);
            const Location at = b.At(name);
            EXPECT_EQ(BankOf(device, at.address), static_cast<int>(i % banks)) << name << " is not in its bank";
            const uint32_t mask = cases[i].kind == 'W' ? 0xFFFF : cases[i].kind == 'B' ? 0xFF : 1;
            EXPECT_EQ(ValueOf(ram, at, cases[i].kind), cases[i].expected & mask) << cases[i].code;
            // What the memory cases leave behind them.
            const std::string code = cases[i].code;
            if (code.find("POKE WV, 45") != std::string::npos) {
                EXPECT_EQ(ram.at(0x140), 45);
            }
            if (code.find("WRITE I, WV") != std::string::npos) {
                EXPECT_EQ(eeprom.at(100), 0x34);
            }
            if (code.find("WRITE WV, 200") != std::string::npos) {
                EXPECT_EQ(eeprom.at(127), 200);
            }
        }
        if (withCycle) {
            EXPECT_EQ(ValueOf(ram, b.At("_CNT"), 'W'), 65535u) << "RANDOM's sequence is not of maximal length";
        }
    }
}

// Tables of 90 entries on the 16F877A: together they take more than two code pages, so they run
// on from one page into the next, and the steps' jumps and the tables' calls must set PCLATH.
constexpr int kEntries = 90;

std::string LongTablesProgram() {
    std::ostringstream s;
    s << "X VAR BYTE BANK2\nR1 VAR BYTE BANK3\nR2 VAR WORD BANK1\nR3 VAR BYTE BANK2\nR4 VAR WORD\n";
    auto list = [&s](int base, int entries = kEntries) {
        for (int k = 0; k < entries; ++k) s << (k ? ", " : "") << base + k;
    };
    // The shorter first table puts the 2K boundary into the middle of the LOOKUP table.
    s << "X = 40\nLOOKDOWN2 X, < [";
    list(0, 60);
    s << "], R1\nX = 85\nLOOKUP X, [";
    list(1000);
    s << "], R2\nX = 70\nBRANCHL X, [";
    for (int k = 0; k < kEntries; ++k) s << (k ? ", " : "") << "t" << k;
    s << "]\nGOTO bend\n";
    for (int k = 0; k < kEntries; ++k) s << "t" << k << ":\nR3 = " << k << "\nGOTO bend\n";
    s << "bend:\nX = 89\nLOOKDOWN X, [";
    list(0);
    s << "], R4\ndone:\nEND\n";
    return s.str();
}

TEST(TableMemoryRunPages, LibraryTablesRunAcrossCodePagesOfThe16F877A) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "pages", LongTablesProgram(), "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const Location done = b.At("_done");
    ASSERT_GT(done.address, 0x1800) << "the tables do not reach code page 3";
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    EXPECT_EQ(ValueOf(ram, b.At("_R1"), 'B'), 41u) << "40 < 41 holds first";
    EXPECT_EQ(ValueOf(ram, b.At("_R2"), 'W'), 1085u);
    EXPECT_EQ(ValueOf(ram, b.At("_R3"), 'B'), 70u);
    EXPECT_EQ(ValueOf(ram, b.At("_R4"), 'W'), 89u);
}

// LOOKUP into a byte is a computed jump into retlw entries: placed so that its entries cross a
// 256-word boundary (and on the 16F877A a code page), with byte, word, bit and constant
// indexes, an index past the end (the variable keeps its value) and a value above 255 (its low
// byte). Into a word the values keep their high bytes.
TEST(TableMemoryRunPages, LookupTablesAcrossBoundaries) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // PIC18 addresses count bytes: its tables cross 0x100 and 0x200 from these places.
    const std::pair<const char*, int> places[] = {{"16F628A", 0xE9}, {"16F628A", 0xF6}, {"16F628A", 0x1EB},
                                                  {"16F877A", 0x7DB}, {"16F877A", 0x7F6}, {"16F1825", 0xE9},
                                                  {"16F1825", 0x7E0}, {"16F1825", 0x7F6}, {"18F452", 0xC0},
                                                  {"18F452", 0xD8}, {"18F452", 0x1D0}};
    for (const auto& [device, org] : places) {
        SCOPED_TRACE(std::string(device) + " at " + std::to_string(org));
        test::TempDir dir;
        std::ostringstream src;
        src << "I VAR BYTE\nJ VAR WORD\nT VAR BIT\nV VAR BYTE\nS VAR WORD\nK VAR WORD\nGOTO there\n@ ORG " << org
            << "\nthere:\nFOR I = 0 TO 9\n  LOOKUP I, [10, 20, 30, 40, 50, 60, 70, 300], V\n  S = S + V\n"
               "  J = I * 2\n  LOOKUP J, [1, 2, 3, 4, 5, 6, 7, 8, 9, 1000], K\n  S = S + K\nNEXT\n"
               "T = 1\nLOOKUP T, [5, 6], V\nS = S + V\nLOOKUP 2, [7, 8, 9], V\nS = S + V\ndone:\nEND\n";
        const Build b = Compile(dir, "lookup", src.str(), device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const auto ram = RunToLabel(b, "_done");
        ASSERT_FALSE(ram.empty());
        // V: 10..70, 300 & 255 = 44, then 44 twice more; K: J = 0, 2, .. 18 takes 1, 3, 5, 7, 9,
        // then stays 9 for J >= 10.
        const unsigned v = 10 + 20 + 30 + 40 + 50 + 60 + 70 + 44 * 3;
        const unsigned k = 1 + 3 + 5 + 7 + 9 * 6;
        EXPECT_EQ(ValueOf(ram, b.At("_S"), 'W'), v + k + 6 + 9);
    }
}

// Long LOOKUP tables: past 100 values the jumps past the table take their long forms, past 128
// the PIC18's doubled index carries into PCLATH, the most the compiler takes (256) goes through
// the steps. The index runs to the last entry and one past it (the variable keeps its value).
TEST(TableMemoryRunPages, LongLookupTables) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F877A", "16F1825", "18F452"})
        for (int count : {99, 100, 129, 200, 255, 256}) {
            SCOPED_TRACE(std::string(device) + ", " + std::to_string(count) + " values");
            std::ostringstream src;
            src << "I VAR WORD\nV VAR BYTE\nS VAR WORD\nFOR I = " << count - 3 << " TO " << count << "\n  V = 200\n"
                << "  LOOKUP I, [";
            for (int k = 0; k < count; ++k) src << (k ? ", " : "") << (k * 7) % 256;
            src << "], V\n  S = S + V\nNEXT\ndone:\nEND\n";
            test::TempDir dir;
            const Build b = Compile(dir, "long", src.str(), device);
            ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
            const auto ram = RunToLabel(b, "_done");
            ASSERT_FALSE(ram.empty());
            unsigned sum = 200;  // the index past the end
            for (int k = count - 3; k < count; ++k) sum += (k * 7) % 256;
            EXPECT_EQ(ValueOf(ram, b.At("_S"), 'W'), sum);
        }
}

INSTANTIATE_TEST_SUITE_P(Devices, TableMemoryRun, ::testing::Values("16F628A", "16F877A", "16F88", "16F887", "16F690", "12F1840", "16F1825", "16F1788",
                                                                 "18F452", "18F4550", "18F26K22"));

}  // namespace
}  // namespace qlx::e2e
