// LibCompareTest.cpp: comparisons (value results and conditional jumps), truth tests and the
// FOR loop steps of the macro libraries, in every operand kind combination, checked in gpsim.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qlxlib;

namespace {

// The forms on one part of each core: 14-bit, enhanced 14-bit, PIC18.
std::vector<std::string> OnEachCore(const std::vector<OpCase>& cases) {
    // Failures of all the parts are gathered, each prefixed with its device, so a failure on one
    // part does not keep the next from being run and reported.
    std::vector<std::string> failures;
    for (const char* device : {"16F628A", "16F1825", "18F452"})
        for (const std::string& f : RunCases(cases, device)) failures.push_back(std::string(device) + ": " + f);
    return failures;
}


// One operator: the macro name that goes into OpCase::op, and the model that gives its expected
// result. The model compares unsigned numbers, so the tests below hand it operands already reduced
// to their kind.
struct Comparison {
    const char* name;
    std::function<bool(unsigned, unsigned)> holds;
};

// googletest finds this by argument-dependent lookup and prints the operator's name for a
// parameter instead of the raw bytes of the struct.
void PrintTo(const Comparison& c, std::ostream* os) { *os << c.name; }

// Pairs whose two bytes disagree matter most: 0x0201 is above 0x0102 although its low byte is
// smaller, so a comparison that looks at one byte alone gives a wrong result. The equal pairs
// separate CMPLT from CMPLE and CMPGT from CMPGE.
const std::vector<std::pair<unsigned, unsigned>> kPairs = {
    {0x0000, 0x0000}, {0x0001, 0x0000}, {0x0000, 0x0001}, {0x1234, 0x1234}, {0x1234, 0x1235},
    {0x0100, 0x00FF}, {0x00FF, 0x0100}, {0xFFFF, 0x0000}, {0x8000, 0x7FFF}, {0x0201, 0x0102},
    {0x0102, 0x0201}, {0x00FF, 0x00FF}, {0xFFFF, 0xFFFF}, {0x0055, 0x00AA},
};

// All of these are unsigned: 0x8000 is greater than 0x7FFF here, where a signed 16-bit comparison
// would say the opposite.
const std::vector<Comparison> kComparisons = {
    {"CMPEQ", [](unsigned a, unsigned b) { return a == b; }},
    {"CMPNE", [](unsigned a, unsigned b) { return a != b; }},
    {"CMPLT", [](unsigned a, unsigned b) { return a < b; }},
    {"CMPGT", [](unsigned a, unsigned b) { return a > b; }},
    {"CMPLE", [](unsigned a, unsigned b) { return a <= b; }},
    {"CMPGE", [](unsigned a, unsigned b) { return a >= b; }},
};

class ComparisonOperator : public ::testing::TestWithParam<Comparison> {};

// Results 1 or 0 into a byte, a word or a bit.
TEST_P(ComparisonOperator, GivesOneOrZero) {
    // Without the tools the test is reported as skipped, not as failed.
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const Comparison& c = GetParam();
    auto failures = OnEachCore(BinaryCases(c.name, [&](unsigned a, unsigned b) { return c.holds(a, b) ? 1u : 0u; }, kPairs));
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

// With a label as destination: a jump taken exactly when the comparison holds.
TEST_P(ComparisonOperator, JumpsWhenItHolds) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const Comparison& c = GetParam();
    std::vector<OpCase> cases;
    size_t rotation = 0;
    for (char a : std::string("BWTC"))
        for (char b : std::string("BWTC"))
            for (int j = 0; j < 3; ++j, ++rotation) {
                const auto& [va, vb] = kPairs[rotation % kPairs.size()];
                OpCase oc;
                oc.op = c.name;
                // Three cases per pair of kinds and three banks keep these in step: each
                // combination has its first operand in banks 0, 1 and 2 in turn, and its second
                // always in the bank after it, wrapping to 0.
                const int bank = static_cast<int>(rotation % 3);
                oc.inputs = {{a, Reduce(a, va), bank}, {b, Reduce(b, vb), (bank + 1) % 3}};
                oc.destKind = 'L';
                // Computed from the reduced inputs, not from va and vb: 0x0100 > 0x00FF holds for
                // words, but as bytes it is 0x00 > 0xFF, which does not. For a label, 1 means that
                // the jump is taken.
                oc.expected = c.holds(oc.inputs[0].value, oc.inputs[1].value) ? 1 : 0;
                cases.push_back(oc);
            }
    auto failures = OnEachCore(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

// The name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores. AgainstEveryConstant further down runs with these parameters too, because
// googletest combines tests and parameters only at start-up.
INSTANTIATE_TEST_SUITE_P(Lib, ComparisonOperator, ::testing::ValuesIn(kComparisons),
                         [](const auto& info) { return std::string(info.param.name); });

// CMPT jumps on a value that is not zero, CMPF on zero, for every operand kind and bank.
TEST(LibTruthJump, CmptAndCmpf) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // 0x0100 and 0x8000 are words with a zero low byte, so a truth test must look at both bytes.
    const unsigned values[] = {0x0000, 0x0001, 0x0100, 0x8000, 0x00FF, 0xFFFF};
    std::vector<OpCase> cases;
    for (const char* op : {"CMPT", "CMPF"})
        for (char a : std::string("BWTC"))
            for (int bank = 0; bank < 3; ++bank)
                for (unsigned v : values) {
                    OpCase c;
                    c.op = op;
                    c.inputs = {{a, Reduce(a, v), bank}};
                    c.destKind = 'L';
                    const bool nonzero = c.inputs[0].value != 0;
                    // Both operators share one expression: CMPT with a nonzero value gives true ==
                    // true and CMPF with zero gives false == false, both 1; the mixed cases give
                    // 0.
                    c.expected = (std::string(op) == "CMPT") == nonzero ? 1 : 0;
                    cases.push_back(c);
                }
    auto failures = RunCases(cases, "16F628A", 48);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

// FOR steps: the counter is stepped, and the jump back is taken unless the step carried out of
// the counter's size (NEXT) or borrowed (NEXTM).
TEST(LibForStep, NextAndNextmStepAndJumpUnlessOverflow) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // Twelve pairs taken four at a time: each combination of operator and kinds sees one third of
    // the list, so adding or reordering pairs changes which combinations meet which values.
    const std::vector<std::pair<unsigned, unsigned>> pairs = {
        {0x0000, 0x0001}, {0x00FE, 0x0001}, {0x00FF, 0x0001}, {0xFFFE, 0x0002}, {0xFFFF, 0x0001},
        {0x0005, 0x0005}, {0x0004, 0x0005}, {0x00F0, 0x0100}, {0x1000, 0x0FFF}, {0x0000, 0x0000},
        {0x0010, 0x0030}, {0x8000, 0x8000},
    };
    std::vector<OpCase> cases;
    size_t rotation = 0;
    for (const char* op : {"NEXT", "NEXTM"})
        for (char a : std::string("BW"))
            for (char b : std::string("BWTC"))
                for (size_t j = 0; j < 4; ++j, ++rotation) {
                    const auto& [va, vb] = pairs[rotation % pairs.size()];
                    OpCase c;
                    c.op = op;
                    const int bank = static_cast<int>(rotation % 3);
                    c.inputs = {{a, Reduce(a, va), bank}, {b, Reduce(b, vb), (bank + 1) % 3}};
                    c.destKind = 'L';
                    const unsigned x = c.inputs[0].value, y = c.inputs[1].value;
                    // The counter's kind alone sets the limit, even when the step is wider. A byte
                    // counter 0xF0 with word step 0x0100 sums to 0x1F0: no jump, and the counter
                    // is left at 0xF0.
                    const unsigned size = a == 'B' ? 0x100 : 0x10000;
                    if (std::string(op) == "NEXT") {
                        c.expected = x + y < size ? 1 : 0;
                        // The counter is checked even when the loop ends: byte 0xFF plus 1 takes
                        // no jump and leaves 0.
                        c.firstAfter = (x + y) % size;
                    } else {
                        c.expected = x >= y ? 1 : 0;
                        // Adding twice the size before subtracting gives the wrapped counter: for
                        // words, 4 - 5 is 0x1FFFF, which reduces to 0xFFFF, and there is no jump
                        // because 4 < 5.
                        c.firstAfter = (x + size * 2 - y) % size;
                    }
                    cases.push_back(c);
                }
    auto failures = OnEachCore(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

}  // namespace

namespace {

// Constants the specialised comparisons and steps turn on: 0, 1, 2, byte boundaries, words with
// a zero low byte, the largest.
const std::vector<unsigned> kConstants = {0, 1, 2, 9, 10, 0xFE, 0xFF, 0x100, 0x101, 0x200, 0x3E7, 0x8000, 0xFFFE, 0xFFFF};
const std::vector<unsigned> kValues = {0, 1, 2, 10, 0xFF, 0x100, 0x3E7, 0x3E8, 0xFFFF};

// A byte, word or bit compared with each constant, the constant on either side, as a jump and
// as a value.
TEST_P(ComparisonOperator, AgainstEveryConstant) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const Comparison& cmp = GetParam();
    std::vector<OpCase> cases;
    size_t rotation = 0;
    for (char a : std::string("BWT"))
        for (unsigned k : kConstants)
            for (int form = 0; form < 3; ++form, ++rotation) {
                OpCase c;
                c.op = cmp.name;
                const int bank = static_cast<int>(rotation % 3);
                const CaseOperand x{a, Reduce(a, kValues[rotation % kValues.size()]), bank};
                // The constant is not reduced to the variable's size, so a byte also meets
                // constants it can never reach: 10 CMPLT 0x100 must hold, though the constant's
                // low byte is 0.
                const CaseOperand y{'C', k, 0};
                // Form 1 puts the constant first, which turns the question round, so the expected
                // result below is taken from c.inputs in their final order and not from x and y.
                c.inputs = form == 1 ? std::vector<CaseOperand>{y, x} : std::vector<CaseOperand>{x, y};
                c.destKind = form == 2 ? "BWT"[rotation % 3] : 'L';
                c.destBank = (bank + 1) % 3;
                c.expected = cmp.holds(c.inputs[0].value, c.inputs[1].value) ? 1 : 0;
                cases.push_back(c);
            }
    auto failures = OnEachCore(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

// FOR steps by constants: byte and word counters near their ends, in banks 0..2.
TEST(LibForStep, ConstantSteps) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const unsigned steps[] = {0, 1, 2, 5, 0xFF, 0x100, 0x101, 0xFFFF};
    const unsigned counters[] = {0, 1, 0xFE, 0xFF, 0x100, 0xFFFE, 0xFFFF, 0x1234};
    std::vector<OpCase> cases;
    size_t rotation = 0;
    for (const char* op : {"NEXT", "NEXTM"})
        for (char a : std::string("BW"))
            for (unsigned step : steps)
                for (int j = 0; j < 2; ++j, ++rotation) {
                    OpCase c;
                    c.op = op;
                    // The 8 is the number of counters and has to change with that list.
                    const unsigned x = Reduce(a, counters[(rotation * 3 + j) % 8]);
                    c.inputs = {{a, x, static_cast<int>(rotation % 3)}, {'C', step, 0}};
                    c.destKind = 'L';
                    const unsigned size = a == 'B' ? 0x100 : 0x10000;
                    if (std::string(op) == "NEXT") {
                        // A step of 0 always jumps. A byte counter 0xFF stepped by 0x100 gives
                        // 0x1FF, so it does not jump and still holds 0xFF.
                        c.expected = x + step < size ? 1 : 0;
                        c.firstAfter = (x + step) % size;
                    } else {
                        c.expected = x >= step ? 1 : 0;
                        // The step is first cut to the counter's size: byte 0 less 0x101 becomes
                        // 0x200 - 1 = 0x1FF, leaving 0xFF. The jump test above uses the full step,
                        // so 0 >= 0x101 fails.
                        c.firstAfter = (x + size * 2 - step % size) % size;
                    }
                    cases.push_back(c);
                }
    auto failures = OnEachCore(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

}  // namespace
