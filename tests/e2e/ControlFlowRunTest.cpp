// Block statements and subroutines compiled by qlx and run in gpsim: loop counts, loop exits at
// the top of a counter's range, SELECT CASE branches and nested GOSUB/RETURN, read from RAM.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// Compiles BASIC programs built from loops, branches and subroutines, runs them in gpsim and
// compares the variables they leave in RAM with expected values. Each test compiles into its own
// temporary directory, requires exit code 0, runs to the `_done` label and then finds each
// variable by its assembler name, the BASIC name with an underscore in front. The programs add to
// counters they never clear, so the expected numbers hold only if RAM starts at zero. The `done:`
// label must stay after the last statement under test, because RAM is dumped when execution
// reaches it.
const char* kProgram = R"(' Control flow, with counters and results in several banks
I VAR BYTE
K VAR BYTE BANK2
J VAR WORD BANK1
LIMIT VAR WORD BANK2
SUM VAR WORD
DOWN VAR BYTE BANK1
TOP VAR BYTE BANK2
NEST VAR BYTE
X VAR WORD BANK1
NONE VAR BYTE
R VAR WORD BANK2
ONCE VAR BYTE
T VAR BYTE[8] BANK1
Q VAR BYTE BANK2
ODD VAR BYTE
FLAG VAR BIT BANK1

LIMIT = 10
FOR I = 1 TO LIMIT
    SUM = SUM + I
NEXT I
FOR J = 1000 TO 1 STEP -250
    DOWN = DOWN + 1
NEXT J
FOR K = 250 TO 255
    TOP = TOP + 1
NEXT K
FOR I = 1 TO 3
    FOR K = I TO 3
        NEST = NEST + 1
    NEXT K
NEXT I

X = 1
WHILE X < 100
    X = X * 3
WEND
WHILE X < 5
    NONE = 1
WEND

REPEAT
    R = R + 7
UNTIL R >= 50
REPEAT
    ONCE = ONCE + 1
UNTIL 1

FOR I = 0 TO 7
    SELECT CASE I
    CASE 0
        T[I] = 10
    CASE 1, 2
        T[I] = 20
    CASE IS >= 6
        T[I] = 60
    CASE ELSE
        T[I] = 99
    END SELECT
NEXT I

FOR I = 1 TO 9
    IF I // 2 = 1 THEN
        ODD = ODD + 1
    ELSE
        FLAG = 1
    ENDIF
NEXT I

GOSUB addone
GOSUB addtwo
done:
END

addone:
    Q = Q + 1
    RETURN
addtwo:
    GOSUB addone
    GOSUB addone
    Q = Q * 10
    RETURN
)";

// Most expected values come from running equivalent loops in C++; the rest are literals. A change
// to a loop in kProgram therefore needs the same change here, or the two sides drift apart.
TEST(ControlFlowRun, LoopsSelectAndSubroutinesLeaveTheirResultsInRam) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "flow", kProgram);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunToLabel(b, "_done");
    // RunToLabel reports a missed label without ending the test, so an empty dump has to stop it
    // here, before every lookup below fails in turn.
    ASSERT_FALSE(ram.empty());

    // The same loops in C++, with the counter's width where the loop runs to its top.
    unsigned sum = 0, down = 0, top = 0, nest = 0, x = 1, r = 0, odd = 0;
    // LIMIT is 10, so the sum is 55, read from a word variable that also serves as the loop's
    // limit type.
    for (unsigned i = 1; i <= 10; ++i) sum += i;
    // The passes run with 1000, 750, 500 and 250; the next value, 0, is below the limit 1, which
    // gives 4.
    for (int j = 1000; j >= 1; j -= 250) ++down;
    // Here k ends the loop by reaching 256, a value the byte counter K cannot hold. The BASIC loop
    // has to stop after its pass with 255 instead of wrapping to 0, which makes 6 passes.
    for (unsigned k = 250; k <= 255; ++k) ++top;
    // The inner loop starts at the outer counter, so the passes are 3 + 2 + 1 = 6.
    for (unsigned i = 1; i <= 3; ++i)
        for (unsigned k = i; k <= 3; ++k) ++nest;
    while (x < 100) x *= 3;
    // The test comes after the body: 49 is still below 50, so one more pass leaves 56.
    do r += 7; while (r < 50);
    for (unsigned i = 1; i <= 9; ++i) odd += i % 2;
    EXPECT_EQ(ValueOf(ram, b.At("_SUM"), 'W'), sum);
    EXPECT_EQ(ValueOf(ram, b.At("_DOWN"), 'B'), down);
    EXPECT_EQ(ValueOf(ram, b.At("_TOP"), 'B'), top) << "a byte counter running to 255 must stop";
    EXPECT_EQ(ValueOf(ram, b.At("_NEST"), 'B'), nest);
    EXPECT_EQ(ValueOf(ram, b.At("_X"), 'W'), x);
    // X is 243 after the first WHILE (1, 3, 9, 27, 81, 243), so the second one, X < 5, is false on
    // entry.
    EXPECT_EQ(ValueOf(ram, b.At("_NONE"), 'B'), 0u) << "a WHILE whose condition is false runs no time";
    EXPECT_EQ(ValueOf(ram, b.At("_R"), 'W'), r);
    EXPECT_EQ(ValueOf(ram, b.At("_ONCE"), 'B'), 1u) << "a REPEAT body runs at least once";
    EXPECT_EQ(ValueOf(ram, b.At("_ODD"), 'B'), odd);
    EXPECT_EQ(ValueOf(ram, b.At("_FLAG"), 'T'), 1u);
    EXPECT_EQ(ValueOf(ram, b.At("_Q"), 'B'), 30u) << "GOSUB addone, then addtwo: (1 + 2) * 10";

    // Array elements have no symbols of their own; a byte element's address is the array's base
    // plus its index, and -1 stands for no bit number.
    const int table = b.At("_T").address;
    // 0 matches the first CASE, 1 and 2 the list, 6 and 7 the IS >= 6 comparison, and 3 to 5 fall
    // through to CASE ELSE.
    const unsigned expected[8] = {10, 20, 20, 99, 99, 99, 60, 60};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ValueOf(ram, {table + i, -1}, 'B'), expected[i]) << "SELECT CASE for " << i;
}

// FOR loops over a bit counter: the counter runs through 0 and 1 and the loop ends where the
// next value would leave them; the step may be a constant or a variable of any kind.
const char* kBitCounterProgram = R"(B VAR BIT
FLAGS VAR BYTE BANK1
C VAR FLAGS.5
STEPW VAR WORD BANK2
UP VAR BYTE
DOWN VAR BYTE
TWO VAR BYTE
VAR1 VAR BYTE
LAST VAR BYTE
FOR B = 0 TO 1
    UP = UP + 1
NEXT B
FOR C = 1 TO 0 STEP -1
    DOWN = DOWN + 1
    LAST = C
NEXT C
FOR B = 0 TO 1 STEP 2
    TWO = TWO + 1
NEXT B
STEPW = 1
FOR C = 0 TO 1 STEP STEPW
    VAR1 = VAR1 + 1
NEXT C
done:
END
)";

// Covers a bit variable of its own (B) and a bit inside a named byte (C is FLAGS.5), on two
// devices. A bit cannot hold 2 or -1, so the end of each loop cannot be found by storing the next
// value and comparing it.
TEST(ControlFlowRun, BitCountersRunThroughZeroAndOne) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F628A", "16F877A"}) {
        SCOPED_TRACE(device);
        test::TempDir dir;
        const Build b = Compile(dir, "bits", kBitCounterProgram, device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const auto ram = RunToLabel(b, "_done");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ValueOf(ram, b.At("_UP"), 'B'), 2u);
        EXPECT_EQ(ValueOf(ram, b.At("_DOWN"), 'B'), 2u);
        EXPECT_EQ(ValueOf(ram, b.At("_LAST"), 'B'), 0u) << "the down loop ends after its pass with 0";
        EXPECT_EQ(ValueOf(ram, b.At("_TWO"), 'B'), 1u) << "a step of 2 leaves 0..1 at once";
        EXPECT_EQ(ValueOf(ram, b.At("_VAR1"), 'B'), 2u);
        // The mask drops bit 5, which is C itself, so the test leaves open what the counter holds
        // after its loop but catches a write to any neighbouring bit.
        EXPECT_EQ(ValueOf(ram, b.At("_FLAGS"), 'B') & ~0x20u, 0u) << "only the counter's bit changes";
    }
}

// IF ... ELSEIF ... ELSE ... ENDIF with several arms, nested, and without an ELSE: for each
// value exactly one arm runs, the first whose condition holds, and each arm records itself.
const char* kElseIfProgram = R"(I VAR BYTE
J VAR BYTE
ARM VAR BYTE[6]
INNER VAR BYTE BANK1
NOELSE VAR BYTE
FOR I = 0 TO 5
    IF I = 0 THEN
        ARM[I] = 10
    ELSEIF I = 1 THEN
        ARM[I] = 11
    elseif I < 4 THEN
        ARM[I] = 12
        FOR J = 1 TO 2
            IF J = 1 THEN
                INNER = INNER + 1
            ELSEIF J = 2 THEN
                INNER = INNER + 10
            ENDIF
        NEXT J
    ElseIf I = 4 THEN
        ARM[I] = 14
    ELSE
        ARM[I] = 15
    ENDIF
    IF I = 9 THEN
        NOELSE = 99
    ELSEIF I >= 5 THEN
        NOELSE = NOELSE + 1
    ENDIF
NEXT I
done:
END
)";

// The conditions overlap on purpose: 0 and 1 also satisfy I < 4. If later arms were tried after a
// match, ARM[0] and ARM[1] would end as 12 instead of 10 and 11.
TEST(ControlFlowRun, ElseIfTakesTheFirstArmWhoseConditionHolds) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "elseif", kElseIfProgram);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    const int arms = b.At("_ARM").address;
    const unsigned expected[6] = {10, 11, 12, 12, 14, 15};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ValueOf(ram, {arms + i, -1}, 'B'), expected[i]) << "arm for " << i;
    // The arm for I < 4 is taken for 2 and 3, and each time the inner loop adds 1 and then 10, so
    // 2 * 11 = 22.
    EXPECT_EQ(ValueOf(ram, b.At("_INNER"), 'B'), 22u) << "the nested block runs both of its arms twice";
    // Only I = 5 satisfies I >= 5, and I = 9 never occurs.
    EXPECT_EQ(ValueOf(ram, b.At("_NOELSE"), 'B'), 1u) << "without ELSE no arm runs when none holds";
}

// Jumps back to a label take the shortest form that reaches it (a one-word conditional branch,
// a skip over a bra, a bra without page bits, or the long jump), chosen by the distance: each
// loop below is padded with `pad` nops so that every form runs, on each kind of core, and every
// loop must still run its count of passes.
struct BackwardJumps {
    const char* device;
    int pad;
};

class BackwardJumpsRun : public ::testing::TestWithParam<BackwardJumps> {};

TEST_P(BackwardJumpsRun, LoopsRunTheirPassesWhateverTheDistanceBack) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto [device, pad] = GetParam();
    const std::string nops = "@ fill 0, " + std::to_string(pad) + "\n";
    std::ostringstream src;
    src << "I VAR BYTE\nK VAR BYTE BANK1\nW VAR WORD\nM VAR BYTE\nS VAR WORD\nJ VAR BYTE\nSUBS VAR BYTE\n"
        << "GOTO start\nsub:\nSUBS = SUBS + 1\n" << nops << "RETURN\nstart:\n"
        << "top1:\nI = I + 1\n" << nops << "IF I < 5 THEN top1\n"                  // carry, byte
        << "top2:\nW = W + 1\n" << nops << "IF W <> 3 THEN top2\n"                 // zero, word
        << "top3:\nK = K + 1\n" << nops << "IF K.2 = 0 THEN top3\n"                // a bit, bank 1
        << "FOR J = 1 TO 6\n" << nops << "S = S + 1\nNEXT J\n"                     // FOR's carry
        << "WHILE M < 7\n" << nops << "M = M + 1\nWEND\n"                          // WEND's jump
        << "GOSUB sub\nGOSUB sub\n"                                                // calls back
        << "back:\nS = S + 10\nIF S < 40 THEN GOTO back\n"
        << "done:\nEND\n";
    test::TempDir dir;
    const Build b = Compile(dir, "back", src.str(), device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    EXPECT_EQ(ValueOf(ram, b.At("_I"), 'B'), 5u);
    EXPECT_EQ(ValueOf(ram, b.At("_W"), 'W'), 3u);
    EXPECT_EQ(ValueOf(ram, b.At("_K"), 'B'), 4u);
    EXPECT_EQ(ValueOf(ram, b.At("_M"), 'B'), 7u);
    EXPECT_EQ(ValueOf(ram, b.At("_SUBS"), 'B'), 2u);
    EXPECT_EQ(ValueOf(ram, b.At("_S"), 'W'), 46u) << "6 passes of the FOR loop, then 10 up to 40 and past";
}

std::string BackwardJumpsName(const ::testing::TestParamInfo<BackwardJumps>& info) {
    return std::string(info.param.device) + "_pad" + std::to_string(info.param.pad);
}

// 10 words: a one-word branch on PIC18, a bra on the enhanced core; 200: a skip over a bra;
// 400: beyond the enhanced core's bra; 1100: beyond the PIC18's.
INSTANTIATE_TEST_SUITE_P(Size, BackwardJumpsRun,
                         ::testing::Values(BackwardJumps{"18F452", 10}, BackwardJumps{"18F452", 200},
                                           BackwardJumps{"18F452", 1100}, BackwardJumps{"16F1825", 10},
                                           BackwardJumps{"16F1825", 200}, BackwardJumps{"16F1825", 400},
                                           BackwardJumps{"16F877A", 10}, BackwardJumps{"16F877A", 400}),
                         BackwardJumpsName);

}  // namespace
}  // namespace qlx::e2e
