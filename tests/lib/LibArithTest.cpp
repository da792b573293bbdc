// LibArithTest.cpp: the value operators of the macro libraries on every operand kind
// combination, run in gpsim against a reference computed here in 16-bit unsigned arithmetic.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qlxlib;

namespace {

// Pairs a library operator's name with the reference that predicts its result. The same entry
// drives several fixtures: the name goes into the test id and into each case, and f is called on
// operand values already fitted to their kinds. A new entry therefore runs in each suite built
// from kBinaryOps.
struct BinaryOp {
    // Becomes part of the test id, so it has to stay unique and hold only letters, digits and
    // underscores, which GoogleTest requires.
    const char* name;
    std::function<unsigned(unsigned, unsigned)> f;
};

// Value pairs that reach carries, borrows, byte boundaries and the extremes.
const std::vector<std::pair<unsigned, unsigned>> kPairs = {
    {0x0000, 0x0000}, {0x1234, 0xFEDC}, {0x00FF, 0x0001}, {0xFFFF, 0xFFFF}, {0x8000, 0x8000},
    {0x0180, 0x0081}, {0x0001, 0x0002}, {0x00C8, 0x0037}, {0xA5A5, 0x5A5A}, {0x0003, 0x0100},
    {0x0100, 0x0001}, {0x7FFF, 0x0001}, {0x0010, 0x0004}, {0x4E20, 0x0007},
};

// Host arithmetic is wider than the 16-bit values under test, so wrapped results are cut here: 0 -
// 1 gives 0xFFFF rather than 0xFFFFFFFF.
unsigned Mask(unsigned v) { return v & 0xFFFF; }
// The logical operators are expected to yield exactly 1 for true, not all ones.
unsigned Logical(bool b) { return b ? 1u : 0u; }

// A zero divisor is given a fixed result of all ones, which also keeps the host from dividing by
// zero.
unsigned Div(unsigned a, unsigned b) { return b == 0 ? 0xFFFF : a / b; }
// With a zero divisor the dividend comes back unchanged as the remainder.
unsigned Mod(unsigned a, unsigned b) { return b == 0 ? a : a % b; }
// Digit 0 is the units digit. For a = 4660 and n = 2 the loop leaves 46, and the result is 6. A
// 16-bit value has at most five digits, so any n above 4 gives 0 without looping up to 65535
// times.
unsigned Dig(unsigned a, unsigned n) {
    if (n > 4) return 0;
    for (unsigned i = 0; i < n; ++i) a /= 10;
    return a % 10;
}
// Mirrors the lowest n bits and drops the rest. For a = 0x4E20 and n = 7 only bit 5 is set in the
// low seven, and it lands on bit 1, giving 2. With n = 0 the result is 0.
unsigned Rev(unsigned a, unsigned n) {
    // Without this limit an operand such as 0xFFFF would make the shifts below exceed the width of
    // unsigned, which is undefined.
    if (n > 16) n = 16;
    unsigned r = 0;
    for (unsigned i = 0; i < n; ++i) r |= ((a >> i) & 1u) << (n - 1 - i);
    return r;
}

// In the N forms the complement applies to the second operand, not to the result: 0x00FF NAND
// 0x0001 is 0x00FE. LNXOR is true when both operands are zero or both are non-zero. MULHIGH takes
// bits 16 to 31 of the product and MULMID bits 8 to 23, so 0x0180 times 0x0081 = 0xC180 gives 0
// and 0xC1. Shift counts from 16 up give 0 explicitly, because the host leaves shifts by its full
// width or more undefined.
const std::vector<BinaryOp> kBinaryOps = {
    {"ADD", [](unsigned a, unsigned b) { return Mask(a + b); }},
    {"SUB", [](unsigned a, unsigned b) { return Mask(a - b); }},
    {"AND", [](unsigned a, unsigned b) { return a & b; }},
    {"OR", [](unsigned a, unsigned b) { return a | b; }},
    {"XOR", [](unsigned a, unsigned b) { return a ^ b; }},
    {"NAND", [](unsigned a, unsigned b) { return Mask(a & ~b); }},
    {"NOR", [](unsigned a, unsigned b) { return Mask(a | ~b); }},
    {"NXOR", [](unsigned a, unsigned b) { return Mask(a ^ ~b); }},
    {"LAND", [](unsigned a, unsigned b) { return Logical(a && b); }},
    {"LOR", [](unsigned a, unsigned b) { return Logical(a || b); }},
    {"LXOR", [](unsigned a, unsigned b) { return Logical((a != 0) != (b != 0)); }},
    {"LNAND", [](unsigned a, unsigned b) { return Logical(a && !b); }},
    {"LNOR", [](unsigned a, unsigned b) { return Logical(a || !b); }},
    {"LNXOR", [](unsigned a, unsigned b) { return Logical((a != 0) != (b == 0)); }},
    {"MUL", [](unsigned a, unsigned b) { return Mask(a * b); }},
    {"MULHIGH", [](unsigned a, unsigned b) { return Mask(static_cast<unsigned>((uint64_t{a} * b) >> 16)); }},
    {"MULMID", [](unsigned a, unsigned b) { return Mask(static_cast<unsigned>((uint64_t{a} * b) >> 8)); }},
    {"DIV", Div},
    {"MOD", Mod},
    {"SHIFTL", [](unsigned a, unsigned b) { return b >= 16 ? 0u : Mask(a << b); }},
    {"SHIFTR", [](unsigned a, unsigned b) { return b >= 16 ? 0u : a >> b; }},
    {"MIN", [](unsigned a, unsigned b) { return std::min(a, b); }},
    {"MAX", [](unsigned a, unsigned b) { return std::max(a, b); }},
    {"DIG", Dig},
    {"REV", Rev},
};

// GoogleTest finds this by argument-dependent lookup and prints the operator's name for a
// parameter instead of the raw bytes of the struct.
void PrintTo(const BinaryOp& op, std::ostream* os) { *os << op.name; }

class BinaryOperator : public ::testing::TestWithParam<BinaryOp> {};

TEST_P(BinaryOperator, EveryKindCombinationInEveryBank) {
    // GTEST_SKIP returns from the test body, so a machine without the assembler or simulator
    // reports a skip, not a failure.
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const BinaryOp& op = GetParam();
    // All kind and bank combinations of one operator run within one test, and the mismatches are
    // joined into a single message, so one bad combination does not hide the others.
    auto cases = BinaryCases(op.name, op.f, kPairs);
    auto failures = RunCases(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, BinaryOperator, ::testing::ValuesIn(kBinaryOps),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnaryOp {
    const char* name;
    std::function<unsigned(unsigned)> f;
};

// Integer square root, rounded down: 99 gives 9, 10000 gives 100, and 0xFFFF gives 255 because 256
// squared is already 65536.
unsigned Sqr(unsigned x) {
    unsigned r = 0;
    while ((r + 1) * (r + 1) <= x) ++r;
    return r;
}
// One turn is 256 steps and only the low byte of x counts. The amplitude is 127 and negative
// results are 16-bit two's complement: 0x40 gives 127, 0xC0 gives -127, which is 0xFF81.
unsigned Sin(unsigned x) {
    const double v = std::round(127.0 * std::sin(2.0 * M_PI * (x & 0xFF) / 256.0));
    // The cast goes through int because converting a negative double straight to unsigned is
    // undefined.
    return Mask(static_cast<unsigned>(static_cast<int>(v)));
}
// Same scale and encoding as Sin, a quarter turn ahead: 0 gives 127 and 0x80 gives 0xFF81.
unsigned Cos(unsigned x) {
    const double v = std::round(127.0 * std::cos(2.0 * M_PI * (x & 0xFF) / 256.0));
    return Mask(static_cast<unsigned>(static_cast<int>(v)));
}
// Counts the bits up to and including the highest one set: 0x1234 gives 13, 0x8000 gives 16 and 0
// gives 0.
unsigned Ncd(unsigned x) {
    unsigned n = 0;
    while (x) { ++n; x >>= 1; }
    return n;
}

// Includes the peaks of the sine (0x0040, 0x00C0), a perfect square (0x2710) and a value just
// below one (0x0063), and the sign edges 0x7FFF and 0x8000.
const std::vector<unsigned> kSingles = {0x0000, 0x0001, 0x00FF, 0x1234, 0x8000, 0xFFFF, 0x7FFF,
                                        0x0040, 0x00C0, 0x0090, 0x2710, 0x0010, 0xFF38, 0x0063};

// ABS leaves 0x8000 as it is, since its negation wraps to itself. DCD uses only the low four bits,
// so 0x1234 gives 1 << 4 = 0x10. NCD counts from one, so it turns that 0x10 into 5, not back into
// 4.
const std::vector<UnaryOp> kUnaryOps = {
    {"NOT", [](unsigned a) { return Mask(~a); }},
    {"UMINUS", [](unsigned a) { return Mask(0u - a); }},
    {"ABS", [](unsigned a) { return (a & 0x8000) ? Mask(0u - a) : a; }},
    {"LNOT", [](unsigned a) { return Logical(a == 0); }},
    {"SQR", Sqr},
    {"DCD", [](unsigned a) { return 1u << (a & 15); }},
    {"NCD", Ncd},
    {"SIN", Sin},
    {"COS", Cos},
};

void PrintTo(const UnaryOp& op, std::ostream* os) { *os << op.name; }

class UnaryOperator : public ::testing::TestWithParam<UnaryOp> {};

TEST_P(UnaryOperator, EveryKindCombinationInEveryBank) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const UnaryOp& op = GetParam();
    auto failures = RunCases(UnaryCases(op.name, op.f, kSingles));
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, UnaryOperator, ::testing::ValuesIn(kUnaryOps),
                         [](const auto& info) { return std::string(info.param.name); });

// The same operators in the PIC18 library, on one part of each PIC18 family layout (access
// split 0x80, USB RAM banks and split 0x60, ANSEL registers and split 0x60), and in the
// enhanced 14-bit library.
const char* const kPic18Devices[] = {"18F452", "18F4550", "18F26K22", "16F1825"};

// Each test is one device with one operator, so a failing id shows both which part and which
// operator broke.
class BinaryOperator18 : public ::testing::TestWithParam<std::tuple<const char*, BinaryOp>> {};

TEST_P(BinaryOperator18, EveryKindCombinationInEveryBank) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto& [device, op] = GetParam();
    auto failures = RunCases(BinaryCases(op.name, op.f, kPairs), device);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, BinaryOperator18,
                         ::testing::Combine(::testing::ValuesIn(kPic18Devices), ::testing::ValuesIn(kBinaryOps)),
                         [](const auto& info) {
                             // The device has to be in the id, because each operator name occurs
                             // once per device and GoogleTest rejects duplicates. An example is
                             // 18F452_ADD.
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

class UnaryOperator18 : public ::testing::TestWithParam<std::tuple<const char*, UnaryOp>> {};

TEST_P(UnaryOperator18, EveryKindCombinationInEveryBank) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto& [device, op] = GetParam();
    auto failures = RunCases(UnaryCases(op.name, op.f, kSingles), device);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, UnaryOperator18,
                         ::testing::Combine(::testing::ValuesIn(kPic18Devices), ::testing::ValuesIn(kUnaryOps)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// The sine table over every angle, one program per quarter turn.
TEST(LibSine, EveryAngle) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    std::vector<OpCase> cases;
    for (unsigned x = 0; x < 256; ++x) {
        OpCase c;
        // Even angles go through SIN and odd ones through COS. As Cos(x) equals Sin(x + 64), the
        // two halves together still expect each of the 256 sine steps once.
        c.op = (x & 1) ? "COS" : "SIN";
        c.inputs = {{'B', x, 0}};
        // A word destination checks the sign extension too: for angle 0xC0 the high byte must be
        // 0xFF.
        c.destKind = 'W';
        c.expected = (x & 1) ? Cos(x) : Sin(x);
        cases.push_back(c);
    }
    // The last argument limits a program to 64 cases, which splits the 256 angles into four
    // programs.
    auto failures = RunCases(cases, "16F628A", 64);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

}  // namespace

namespace {

// The constants and values the specialised forms turn on: 0, 1, all ones, byte boundaries,
// powers of two, small multipliers.
const std::vector<unsigned> kConstants = {0, 1, 2, 3, 4, 5, 8, 10, 15, 16, 0x7F, 0xFF, 0x100, 0x101, 0x1FF, 0x8000, 0xFFFF};
const std::vector<unsigned> kValues = {0x0000, 0x0001, 0x00FF, 0x0100, 0x1234, 0xFFFF, 0x0080};

// x op constant into x itself, into another variable of each kind, and constant op x, for
// byte and word x in banks 0..2.
std::vector<OpCase> ConstantCases(const std::string& op, const std::function<unsigned(unsigned, unsigned)>& f) {
    std::vector<OpCase> cases;
    // Counts cases across all the loops, so the value of x keeps moving on while the constant and
    // form change.
    size_t rotation = 0;
    for (char a : std::string("BW"))
        for (unsigned k : kConstants)
            for (int form = 0; form < 3; ++form, ++rotation) {
                OpCase c;
                c.op = op;
                const int bank = static_cast<int>(rotation % 3);
                const unsigned x = Reduce(a, kValues[rotation % kValues.size()]);
                // Form 2 puts the constant on the left, which matters for operators that do not
                // commute, such as SUB, DIV and the shifts.
                if (form == 2)
                    c.inputs = {{'C', k, 0}, {a, x, bank}};
                else
                    c.inputs = {{a, x, bank}, {'C', k, 0}};
                // In place, the destination is the first operand itself, so its kind has to be
                // that operand's kind.
                c.destIsFirst = form == 0;
                c.destKind = form == 0 ? a : "BWT"[rotation % 3];
                c.destBank = (bank + 1) % 3;
                // Operands are taken by position, so this holds for either order. For SUB with a
                // byte x and constant 2, rotation 7 picks x = 0 and a word destination, and
                // expects 0xFFFE.
                c.expected = Reduce(c.destKind, f(c.inputs[0].value, c.inputs[1].value));
                cases.push_back(c);
            }
    return cases;
}

// The specialised forms on one part of each core: 14-bit, enhanced 14-bit, PIC18.
const char* const kFormDevices[] = {"16F628A", "16F1825", "18F452"};

class ConstantForms : public ::testing::TestWithParam<std::tuple<const char*, BinaryOp>> {};

TEST_P(ConstantForms, EveryConstantInPlaceAndInto) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto& [device, op] = GetParam();
    auto failures = RunCases(ConstantCases(op.name, op.f), device);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, ConstantForms,
                         ::testing::Combine(::testing::ValuesIn(kFormDevices), ::testing::ValuesIn(kBinaryOps)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// x op y into x itself for byte and word registers of each kind in other banks, and x op x.
class LibArithInPlace : public ::testing::TestWithParam<const char*> {};

TEST_P(LibArithInPlace, RegisterOperandsIntoTheFirst) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    std::vector<OpCase> cases;
    size_t rotation = 0;
    for (const BinaryOp& op : kBinaryOps) {
        if (std::string(op.name) != "ADD" && std::string(op.name) != "SUB") continue;
        for (char a : std::string("BW"))
            for (char b : std::string("BW"))
                for (int j = 0; j < 6; ++j, ++rotation) {
                    OpCase c;
                    c.op = op.name;
                    const int bank = static_cast<int>(rotation % 3);
                    // The second index moves three times as fast as the first, so the value pairs
                    // vary. At rotation 5 both bytes are 0xFF, and ADD carries out to 0x1FE, of
                    // which the byte keeps 0xFE.
                    c.inputs = {{a, Reduce(a, kValues[rotation % kValues.size()]), bank},
                                {b, Reduce(b, kValues[(rotation * 3 + 1) % kValues.size()]), (bank + j) % 3}};
                    c.destIsFirst = true;
                    c.destKind = a;
                    c.expected = Reduce(a, op.f(c.inputs[0].value, c.inputs[1].value));
                    cases.push_back(c);
                }
    }
    auto failures = RunCases(cases, GetParam());
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, LibArithInPlace, ::testing::ValuesIn(kFormDevices));

// NOT of a variable into itself: bytes and words byte by byte, a bit by the core's one-bit
// toggle (QL?BTG), in banks 0..2.
class LibNotInPlace : public ::testing::TestWithParam<const char*> {};

TEST_P(LibNotInPlace, EveryKindIntoItself) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    std::vector<OpCase> cases;
    int rotation = 0;
    for (char k : std::string("BWT"))
        for (unsigned v : kSingles) {
            OpCase c;
            c.op = "NOT";
            // With 14 values per kind and three banks, a given value falls in a different bank for
            // each of the three kinds.
            c.inputs = {{k, Reduce(k, v), rotation++ % 3}};
            c.destIsFirst = true;
            c.destKind = k;
            // The complement also sets the bits above the operand's width, so it has to be fitted
            // to the kind before comparing.
            c.expected = Reduce(k, ~v);
            cases.push_back(c);
        }
    auto failures = RunCases(cases, GetParam());
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, LibNotInPlace, ::testing::ValuesIn(kFormDevices));

}  // namespace

namespace {

// Every shift count 0..17, every power of two as a divisor, and the small and power-of-two
// factors into a byte: the forms the library picks per constant.
class LibArithConstants : public ::testing::TestWithParam<const char*> {};

TEST_P(LibArithConstants, EveryShiftCountDivisorAndFactor) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // An unknown name falls back to the first table entry, ADD, so any name added to the loop
    // below must exist in kBinaryOps or its expected values will be sums.
    auto find = [](const char* name) {
        for (const BinaryOp& op : kBinaryOps)
            if (std::string(op.name) == name) return op;
        return kBinaryOps.front();
    };
    std::vector<unsigned> shifts, powers, factors;
    // Counts 16 and 17 reach past the width of a word, where the reference gives 0.
    for (unsigned i = 0; i <= 17; ++i) shifts.push_back(i);
    for (unsigned i = 0; i < 16; ++i) powers.push_back(1u << i);
    // Adds the zero divisor, for which Div gives 0xFFFF and Mod the dividend.
    powers.push_back(0);
    for (unsigned f : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 32u, 64u, 128u, 255u, 0x103u}) factors.push_back(f);
    std::vector<OpCase> cases;
    size_t rotation = 0;
    const unsigned values[] = {0xFFFF, 0x8001, 0x00FF, 0x1234, 0x0080, 0xA5C3};
    // Deduction turns the names, which are arrays of different lengths, into const char*, so the
    // list has one pair type.
    for (const auto& [name, constants] : {std::pair{"SHIFTL", shifts}, std::pair{"SHIFTR", shifts},
                                          std::pair{"DIV", powers}, std::pair{"MOD", powers},
                                          std::pair{"MUL", factors}})
        for (char a : std::string("BW"))
            for (unsigned k : constants) {
                const BinaryOp op = find(name);
                for (int form = 0; form < 2; ++form, ++rotation) {
                    OpCase c;
                    c.op = name;
                    const int bank = static_cast<int>(rotation % 3);
                    c.inputs = {{a, Reduce(a, values[rotation % std::size(values)]), bank}, {'C', k, 0}};
                    c.destIsFirst = form == 0;
                    c.destKind = form == 0 ? a : "BW"[rotation % 2];
                    c.destBank = (bank + 1) % 3;
                    // At rotation 2, SHIFTL takes the byte 0xFF by 1 in place: 0x1FE, fitted to
                    // 0xFE.
                    c.expected = Reduce(c.destKind, op.f(c.inputs[0].value, k));
                    cases.push_back(c);
                }
            }
    auto failures = RunCases(cases, GetParam());
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, LibArithConstants, ::testing::ValuesIn(kFormDevices));

// DIV32 divides the 32-bit product of the multiplication just before it, whichever form the
// product takes: words, two bytes, a word or a byte by a constant (forms a program without
// DIV32 gets inline from the hardware multiplier).
class LibDiv32 : public ::testing::TestWithParam<const char*> {};

TEST_P(LibDiv32, DividesTheLastProduct) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Row { char form; unsigned a, b, d; };  // form: W words, B bytes, K word x b, C byte x b
    const Row rows[] = {{'W', 1000, 1000, 7}, {'W', 0xFFFF, 0xFFFF, 0xFFFF}, {'W', 300, 300, 0},
                        {'W', 12345, 678, 3}, {'W', 0xFFFF, 0xFFFF, 1},  {'W', 50000, 40000, 30000},
                        {'B', 255, 255, 2},   {'B', 200, 3, 7},           {'K', 50000, 200, 3},
                        {'K', 0xFFFF, 0x1234, 5}, {'C', 255, 250, 1},    {'C', 99, 0x100, 2}};
    Program p(GetParam());
    // The addresses spread the operands over three 128-byte banks of the 14-bit part, and words
    // are two bytes apart so that they do not overlap.
    const Var& a = p.AddVar("A", 'W', 0x20);
    const Var& b = p.AddVar("B", 'W', 0xA0);
    const Var& d = p.AddVar("D", 'W', 0x22);
    p.AddVar("P", 'W', 0x24);
    const Var& ba = p.AddVar("BA", 'B', 0x26);
    const Var& bb = p.AddVar("BB", 'B', 0xA2);
    const Var& q = p.AddVar("Q", 'W', 0x120);
    for (const Row& r : rows) {
        // The divisor is loaded before the operands, so that DIV32 directly follows the
        // multiplication whose product it uses.
        p.Set(d, r.d);
        const std::string k = std::to_string(r.b);
        switch (r.form) {
            case 'W':
                p.Set(a, r.a);
                p.Set(b, r.b);
                p.Code("MUL?WWW\t_A, _B, _P");
                break;
            case 'B':
                p.Set(ba, r.a);
                p.Set(bb, r.b);
                p.Code("MUL?BBW\t_BA, _BB, _P");
                break;
            case 'K':
                p.Set(a, r.a);
                p.Code("MUL?WCW\t_A, " + k + ", _P");
                break;
            default:
                p.Set(ba, r.a);
                p.Code("MUL?BCW\t_BA, " + k + ", _P");
                break;
        }
        // Only the divisor and the quotient are named, not P, which holds just 16 bits. In the
        // first row the full product 1000000 / 7 is 142857, stored as 0x2E09; the low word alone
        // would give 2422.
        p.Code("DIV32?WW\t_D, _Q");
        // Each row overwrites Q, so its value is recorded here; the check below reads checkpoint i
        // for row i, which needs exactly one per row.
        p.Checkpoint();
    }
    AsmResult asmResult = Assemble(p);
    ASSERT_TRUE(asmResult.ok) << asmResult.messages;
    // The two addresses are the low and high byte of Q and must follow it if it moves.
    SimResult sim = Simulate(asmResult, p.Device(), {0x120, 0x121});
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 2000);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const uint64_t product = uint64_t{rows[i].a} * rows[i].b;
        // The quotient can exceed a word and is cut to 16 bits: 0xFFFF * 0xFFFF / 1 is 0xFFFE0001,
        // so 1 is expected. A zero divisor gives 0xFFFF, as in Div.
        const unsigned expected = rows[i].d == 0 ? 0xFFFF : static_cast<unsigned>((product / rows[i].d) & 0xFFFF);
        EXPECT_EQ(ValueAt(sim, i, q), expected) << rows[i].form << ": " << rows[i].a << " * " << rows[i].b << " / " << rows[i].d;
    }
}

INSTANTIATE_TEST_SUITE_P(Lib, LibDiv32, ::testing::ValuesIn(kFormDevices));


}  // namespace
