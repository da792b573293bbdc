// Expressions compiled by qlx and run in gpsim: every result is read from RAM at the end of the
// program and compared with the value the test computes, for byte, word and bit operands and
// results spread over all RAM banks of the device.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// The run-time operands: WA word (bank 0), WB word (bank 1), BA byte (last bank), BB byte
// (bank 0), TA bit (bank 0), TB bit (bank 1).
struct Inputs {
    // All fields are 32 bits wide, so the expected values are computed with room for carries and
    // full 16 by 16 bit products. Program writes the same numbers into the source as decimal
    // constants, so each must fit the variable it goes to: 16 bits for wa and wb, 8 for ba and bb,
    // 0 or 1 for ta and tb.
    uint32_t wa, wb, ba, bb, ta, tb;
};

// The library's arithmetic: 16-bit unsigned, with its rules for division by zero and long shifts.
uint32_t W(uint32_t x) { return x & 0xFFFF; }
// A zero divisor gives 0xFFFF, the largest word: with ba = 200 and tb = 0 the case BA / TB expects
// 65535.
uint32_t Div(uint32_t x, uint32_t y) { return y == 0 ? 0xFFFF : x / y; }
// A zero divisor leaves the dividend as the remainder: 0xFFF0 // 0 is 0xFFF0.
uint32_t Mod(uint32_t x, uint32_t y) { return y == 0 ? x : x % y; }
// The test for 16 must come before the shift: the count can be any byte value, and C++ leaves a
// shift of a 32-bit value by 32 or more undefined. The second input set gets here with a count of
// 17.
uint32_t Shl(uint32_t x, uint32_t n) { return n >= 16 ? 0 : W(x << n); }
uint32_t Shr(uint32_t x, uint32_t n) { return n >= 16 ? 0 : x >> n; }
// For 0 the difference is 0x10000, which W folds back to 0.
uint32_t Neg(uint32_t x) { return W(0x10000 - x); }
// Bit 15 is taken as the sign: 0xFFF0 gives 16 and 0x8001 gives 0x7FFF, while 0x8000 has no
// positive counterpart in 16 bits and stays 0x8000.
uint32_t Abs(uint32_t x) { return (x & 0x8000) ? Neg(x) : x; }
uint32_t Truth(bool b) { return b ? 1 : 0; }

// One row drives both sides of the test: Program compiles the expression into a result variable,
// and the test calls value with the same inputs to get the number expected there.
struct Case {
    const char* expression;
    // Selects the declared type, how the result is read from RAM and how far the expected value is
    // cut.
    char kind;  // of the result variable: 'B', 'W', 'T'
    // May return more bits than the result variable holds, since the test passes it through
    // Truncated. WA + WB, for one, leaves its carry in.
    std::function<uint32_t(const Inputs&)> value;
};

// A row's position matters: row i becomes the variable R<i> and goes into bank i % banks, both in
// Program and in the test's checks. A row inserted in the middle renames and moves the results
// after it.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"WA + WB", 'W', [](auto& v) { return v.wa + v.wb; }},
        {"WA + BA", 'B', [](auto& v) { return v.wa + v.ba; }},
        {"WA - WB", 'W', [](auto& v) { return W(v.wa - v.wb); }},
        {"BA - WA", 'W', [](auto& v) { return W(v.ba - v.wa); }},
        {"BB - BA", 'B', [](auto& v) { return W(v.bb - v.ba); }},
        {"WA * WB", 'W', [](auto& v) { return W(v.wa * v.wb); }},
        {"BA * BB", 'W', [](auto& v) { return v.ba * v.bb; }},
        {"TA * WA", 'W', [](auto& v) { return v.ta * v.wa; }},
        {"WA / BB", 'W', [](auto& v) { return Div(v.wa, v.bb); }},
        {"WA / WB", 'W', [](auto& v) { return Div(v.wa, v.wb); }},
        {"BA / TB", 'W', [](auto& v) { return Div(v.ba, v.tb); }},
        {"WA // BB", 'W', [](auto& v) { return Mod(v.wa, v.bb); }},
        {"WA // WB", 'W', [](auto& v) { return Mod(v.wa, v.wb); }},
        {"WB // BA", 'B', [](auto& v) { return Mod(v.wb, v.ba); }},
        {"WA ** WB", 'W', [](auto& v) { return (v.wa * v.wb) >> 16; }},
        {"WA */ WB", 'W', [](auto& v) { return W((v.wa * v.wb) >> 8); }},
        {"BA ** WA", 'W', [](auto& v) { return (v.ba * v.wa) >> 16; }},
        {"WA << BB", 'W', [](auto& v) { return Shl(v.wa, v.bb); }},
        {"WA >> BB", 'W', [](auto& v) { return Shr(v.wa, v.bb); }},
        {"BA << 4", 'W', [](auto& v) { return Shl(v.ba, 4); }},
        {"WA >> 3", 'B', [](auto& v) { return Shr(v.wa, 3); }},
        {"WA & WB", 'W', [](auto& v) { return v.wa & v.wb; }},
        {"WA | BA", 'W', [](auto& v) { return v.wa | v.ba; }},
        {"WA ^ WB", 'W', [](auto& v) { return v.wa ^ v.wb; }},
        {"BB ^ TA", 'B', [](auto& v) { return v.bb ^ v.ta; }},
        {"~WA", 'W', [](auto& v) { return W(~v.wa); }},
        {"~BA", 'W', [](auto& v) { return W(~v.ba); }},
        {"~TA", 'T', [](auto& v) { return W(~v.ta); }},
        {"-WA", 'W', [](auto& v) { return Neg(v.wa); }},
        {"-BB", 'W', [](auto& v) { return Neg(v.bb); }},
        {"ABS WA", 'W', [](auto& v) { return Abs(v.wa); }},
        {"ABS (BB - WB)", 'W', [](auto& v) { return Abs(W(v.bb - v.wb)); }},
        {"WA MIN WB", 'W', [](auto& v) { return std::min(v.wa, v.wb); }},
        {"WA MAX BA", 'W', [](auto& v) { return std::max(v.wa, v.ba); }},
        {"BA MIN BB", 'B', [](auto& v) { return std::min(v.ba, v.bb); }},
        {"WA = WB", 'B', [](auto& v) { return Truth(v.wa == v.wb); }},
        {"WA <> WB", 'T', [](auto& v) { return Truth(v.wa != v.wb); }},
        {"WA < WB", 'W', [](auto& v) { return Truth(v.wa < v.wb); }},
        {"WA > WB", 'B', [](auto& v) { return Truth(v.wa > v.wb); }},
        {"WA <= WB", 'T', [](auto& v) { return Truth(v.wa <= v.wb); }},
        {"WA >= WB", 'B', [](auto& v) { return Truth(v.wa >= v.wb); }},
        {"BA < BB", 'T', [](auto& v) { return Truth(v.ba < v.bb); }},
        {"BA >= WA", 'B', [](auto& v) { return Truth(v.ba >= v.wa); }},
        {"TA == TB", 'T', [](auto& v) { return Truth(v.ta == v.tb); }},
        {"TA AND TB", 'B', [](auto& v) { return Truth(v.ta && v.tb); }},
        {"TA OR TB", 'T', [](auto& v) { return Truth(v.ta || v.tb); }},
        {"TA XOR TB", 'B', [](auto& v) { return Truth((v.ta != 0) != (v.tb != 0)); }},
        {"NOT TA", 'T', [](auto& v) { return Truth(!v.ta); }},
        {"WA AND BA", 'W', [](auto& v) { return Truth(v.wa && v.ba); }},
        {"WB OR TB", 'B', [](auto& v) { return Truth(v.wb || v.tb); }},
        {"NOT WB", 'W', [](auto& v) { return Truth(!v.wb); }},
        {"WA &/ WB", 'W', [](auto& v) { return v.wa & W(~v.wb); }},
        {"(WA + BB) * (WB - BA)", 'W', [](auto& v) { return W((v.wa + v.bb) * W(v.wb - v.ba)); }},
        {"(WA / (BB + TA)) + (WB // (BA MAX 3))", 'W',
         [](auto& v) { return W(Div(v.wa, v.bb + v.ta) + Mod(v.wb, std::max<uint32_t>(v.ba, 3))); }},
        {"(-(WA - WB)) >> 2", 'W', [](auto& v) { return Shr(Neg(W(v.wa - v.wb)), 2); }},
        {"(WA > WB) AND (BA <> 0)", 'T', [](auto& v) { return Truth(v.wa > v.wb && v.ba != 0); }},
    };
    return cases;
}

// Array elements written and read at indexes computed at run time from I (2); the test checks
// the loaded values and the stored elements themselves.
const char* kArrayPart = R"(
I = 2
WARR[I] = WA
WARR[I + 1] = WB * 2
BARR[(I * 2) - 1] = BA
BARR[I + 2] = BB
TARR[I * 5] = 1
TARR[I + 1] = TA
AW1 = WARR[I + 1] - WARR[I]
AW2 = BARR[3] + BARR[I + 2]
AB1 = BARR[I * 2]
AT1 = TARR[(I * 4) + 2]
AT2 = TARR[3]
)";

std::string KindName(char kind) { return kind == 'W' ? "WORD" : kind == 'B' ? "BYTE" : "BIT"; }

// The expressions assign only to the R variables, so every one of them sees the inputs unchanged,
// whatever its place in the list. `banks` must be at least 2, because BANK1 is named outright and
// banks - 1 is the last bank.
std::string Program(const Inputs& v, int banks) {
    std::ostringstream s;
    s << "' Generated by the end-to-end arithmetic test\n"
      << "WA VAR WORD\nWB VAR WORD BANK1\nBA VAR BYTE BANK" << banks - 1
      << "\nBB VAR BYTE\nTA VAR BIT\nTB VAR BIT BANK1\n"
      << "I VAR BYTE BANK1\nWARR VAR WORD[5] BANK" << banks - 1 << "\nBARR VAR BYTE[6] BANK1\nTARR VAR BIT[12]\n"
      << "AW1 VAR WORD BANK1\nAW2 VAR WORD\nAB1 VAR BYTE BANK" << banks - 1 << "\nAT1 VAR BIT BANK1\nAT2 VAR BIT\n";
    const auto& cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        s << "R" << i << " VAR " << KindName(cases[i].kind);
        // With four banks R5 gets BANK1, while R4 gets no clause at all; the test still expects
        // such a variable in bank 0.
        if (const size_t bank = i % banks; bank != 0) s << " BANK" << bank;
        s << "\n";
    }
    s << "WA = " << v.wa << "\nWB = " << v.wb << "\nBA = " << v.ba << "\nBB = " << v.bb << "\nTA = " << v.ta
      << "\nTB = " << v.tb << "\n";
    for (size_t i = 0; i < cases.size(); ++i) s << "R" << i << " = " << cases[i].expression << "\n";
    // The array part runs last, and the label `done` marks the point at which the test reads RAM.
    s << kArrayPart << "done:\nEND\n";
    return s.str();
}

// A byte result of 7 - 200 arrives as 0xFF3F and becomes 0x3F; a bit keeps bit 0 alone, so ~TA
// with TA = 1 arrives as 0xFFFE and becomes 0.
uint32_t Truncated(uint32_t value, char kind) {
    return kind == 'W' ? value & 0xFFFF : kind == 'B' ? value & 0xFF : value & 1;
}

using Param = std::tuple<std::string, Inputs>;

class ArithmeticRun : public ::testing::TestWithParam<Param> {};

TEST_P(ArithmeticRun, ResultsInRamMatchTheLibraryArithmetic) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto& [device, v] = GetParam();
    // The same count goes into Program and into the bank check below, so the two agree on where
    // each result belongs.
    const int banks = RamBanks(device, 4);
    test::TempDir dir;
    const Build b = Compile(dir, "arith", Program(v, banks), device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());

    const auto& cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "_R" + std::to_string(i);
        const Location at = b.At(name);
        // The bank is checked apart from the value, as a result in the wrong bank could still be
        // correct and the case would no longer cover access to that bank.
        EXPECT_EQ(BankOf(device, at.address), static_cast<int>(i % banks)) << name << " is not in its bank";
        EXPECT_EQ(ValueOf(ram, at, cases[i].kind), Truncated(cases[i].value(v), cases[i].kind))
            << cases[i].expression << " into " << KindName(cases[i].kind) << " " << name;
    }

    // Arrays: elements at the computed indexes, and the values loaded back from them.
    const Location warr = b.At("_WARR"), barr = b.At("_BARR"), tarr = b.At("_TARR");
    EXPECT_EQ(ValueOf(ram, {warr.address + 4, -1}, 'W'), v.wa);
    EXPECT_EQ(ValueOf(ram, {warr.address + 6, -1}, 'W'), W(v.wb * 2));
    EXPECT_EQ(ValueOf(ram, {barr.address + 3, -1}, 'B'), v.ba);
    EXPECT_EQ(ValueOf(ram, {barr.address + 4, -1}, 'B'), v.bb);
    // Bits are packed eight to a byte: TARR[I * 5] is element 10, bit 2 of the second byte.
    EXPECT_EQ(ValueOf(ram, {tarr.address + 1, 2}, 'T'), 1u);
    EXPECT_EQ(ValueOf(ram, {tarr.address, 3}, 'T'), v.ta);
    // The difference wraps to 16 bits: in the first input set 1134 - 1234 gives 0xFF9C.
    EXPECT_EQ(ValueOf(ram, b.At("_AW1"), 'W'), W(W(v.wb * 2) - v.wa));
    EXPECT_EQ(ValueOf(ram, b.At("_AW2"), 'W'), v.ba + v.bb);
    EXPECT_EQ(ValueOf(ram, b.At("_AB1"), 'B'), v.bb);
    EXPECT_EQ(ValueOf(ram, b.At("_AT1"), 'T'), 1u);
    EXPECT_EQ(ValueOf(ram, b.At("_AT2"), 'T'), v.ta);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ArithmeticRun,
    ::testing::Combine(::testing::Values("16F628A", "16F877A", "16F88", "16F887", "16F690", "16F1825", "16F1788", "18F452", "18F4550", "18F26K22"),
                       ::testing::Values(Inputs{1234, 567, 200, 7, 1, 0},      // ordinary values
                                         Inputs{0xFFF0, 0, 0, 17, 0, 1},       // / 0, // 0, long shifts
                                         Inputs{0x8001, 0x8001, 255, 1, 1, 1}  // equal operands, bit 15 set
                                         )),
    [](const auto& info) {
        // Combine varies its last generator fastest, so the index modulo 3 is the number of the
        // input set. The 3 must follow the number of Inputs above: with a fourth set two tests of
        // a device would share a name, which GoogleTest rejects.
        return std::get<0>(info.param) + "_Set" + std::to_string(info.index % 3);
    });

}  // namespace
}  // namespace qlx::e2e
