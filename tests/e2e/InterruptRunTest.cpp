// ON INTERRUPT and ON DEBUG handlers compiled by qlx and run in gpsim: TMR0 overflows and RB0/INT
// edges counted by BASIC handlers while the main loop runs, RESUME to a label, DISABLE
// INTERRUPT, handlers on other code pages of the 16F877A, and a debug routine that counts the
// statements and records their addresses.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// TMR0 runs from the OPTION_REG write with the prescaler at 1:4: one overflow every 1024
// cycles. The handler counts 50 of them; then DISABLE INTERRUPT stops the counting while a
// loop runs long enough for about 40 more overflows.
const char* kTimerProgram = R"(TICKS VAR BYTE
LOOPS VAR WORD BANK1
FROZEN VAR BYTE BANK2
AFTER VAR WORD
ON INTERRUPT GOTO tick
OPTION_REG = %10000001
started:
INTCON = %10100000
WHILE TICKS < 50
  LOOPS = LOOPS + 1
WEND
reached:
DISABLE INTERRUPT
FOR AFTER = 1 TO 2000 : NEXT AFTER
FROZEN = TICKS
done:
END
DISABLE
tick:
  TICKS = TICKS + 1
  INTCON.2 = 0
RESUME
ENABLE
)";

// The 16F1825 takes the interrupt with its automatic context save; OPTION_REG, INTCON and TMR0
// have the 16F628A's bits there.
class TimerInterruptRun : public ::testing::TestWithParam<std::string> {};

TEST_P(TimerInterruptRun, TimerOverflowsAreCountedByTheBasicHandlerUntilDisabled) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "tmr0", kTimerProgram, GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));

    const LabelStop reached = RunToLabelWithCycle(b, "_reached", 3000000);
    const LabelStop started = RunToLabelWithCycle(b, "_started", 3000000);
    ASSERT_GT(reached.cycle, 0);
    ASSERT_GT(started.cycle, 0);
    // The 50th overflow comes 50 x 1024 cycles after TMR0 started; the check before the next
    // statement takes it a few statements later. A lost or twice counted interrupt moves the
    // end by a whole period.
    const long long elapsed = reached.cycle - started.cycle;
    EXPECT_GE(elapsed, 50 * 1024);
    EXPECT_LT(elapsed, 50 * 1024 + 300);
    EXPECT_EQ(ValueOf(reached.ram, b.At("_TICKS"), 'B'), 50u);
    EXPECT_GT(ValueOf(reached.ram, b.At("_LOOPS"), 'W'), 200u) << "the main loop runs between the interrupts";

    const LabelStop done = RunToLabelWithCycle(b, "_done", 3000000);
    EXPECT_GT(done.cycle - reached.cycle, 20 * 1024) << "the loop after DISABLE INTERRUPT spans many overflows";
    EXPECT_EQ(ValueOf(done.ram, b.At("_FROZEN"), 'B'), 50u) << "no interrupt is taken after DISABLE INTERRUPT";
    EXPECT_EQ(ValueOf(done.ram, b.At("_TICKS"), 'B'), 50u);
}

INSTANTIATE_TEST_SUITE_P(Devices, TimerInterruptRun, ::testing::Values("16F628A", "16F88", "16F887", "12F675", "16F690", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, TimerInterruptRun, ::testing::Values("16F1823"));

// RESUME label: every overflow goes on at restart instead of the interrupted statement.
// Restart counts its runs, so it runs once at the start and once per overflow.
const char* kResumeLabelProgram = R"(TICKS VAR BYTE
RUNS VAR BYTE BANK1
LOOPS VAR WORD
ON INTERRUPT GOTO tick
OPTION_REG = %10000000
INTCON = %10100000
restart:
RUNS = RUNS + 1
WHILE TICKS < 12
  LOOPS = LOOPS + 1
WEND
done:
END
DISABLE
tick:
  TICKS = TICKS + 1
  INTCON.2 = 0
RESUME restart
)";

TEST(InterruptRun, ResumeWithLabelGoesOnAtTheLabel) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F628A", "16F877A", "16F84A", "16F1825", "16F1823", "12F1822"}) {
        SCOPED_TRACE(device);
        test::TempDir dir;
        const Build b = Compile(dir, "resume", kResumeLabelProgram, device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const LabelStop s = RunToLabelWithCycle(b, "_done", 3000000);
        ASSERT_FALSE(s.ram.empty());
        EXPECT_EQ(ValueOf(s.ram, b.At("_TICKS"), 'B'), 12u);
        EXPECT_EQ(ValueOf(s.ram, b.At("_RUNS"), 'B'), 13u);
    }
}

// 16F877A: the ON INTERRUPT statement in page 0, the main loop in page 1 and the handler in
// page 2. Rising edges on RB0/INT come from a stimulus; the handler counts them.
const char* kEdgeProgram = R"(EDGES VAR BYTE
LOOPS VAR WORD BANK2
ON INTERRUPT GOTO edge
OPTION_REG = %11000000
INTCON = %10010000
GOTO spin
@ ORG 800h
spin:
WHILE EDGES < 5
  LOOPS = LOOPS + 1
WEND
reached:
END
DISABLE
@ ORG 1000h
edge:
  EDGES = EDGES + 1
  INTCON.1 = 0
RESUME
ENABLE
)";

const char* kEdgeStimulus = R"(stimulus asynchronous_stimulus
initial_state 0
start_cycle 0
{ 3000, 1, 3500, 0, 7000, 1, 7500, 0, 11000, 1, 11500, 0, 15000, 1, 15500, 0, 19000, 1, 19500, 0, 23000, 1, 23500, 0 }
name pulses
end
node n0
attach n0 pulses portb0
)";

TEST(InterruptRun, EdgeInterruptsReachAHandlerOnAnotherCodePage) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "edges", kEdgeProgram, "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    EXPECT_EQ(b.At("_spin").address >> 11, 1);
    EXPECT_EQ(b.At("_edge").address >> 11, 2);
    const LabelStop s = RunToLabelWithCycle(b, "_reached", 3000000, kEdgeStimulus);
    EXPECT_EQ(ValueOf(s.ram, b.At("_EDGES"), 'B'), 5u);
    EXPECT_GT(ValueOf(s.ram, b.At("_LOOPS"), 'W'), 100u);
    // The fifth rising edge is at cycle 19000; the sixth would come at 23000.
    EXPECT_GT(s.cycle, 19000);
    EXPECT_LT(s.cycle, 19300);
}

// ON DEBUG: the routine is called before every statement that follows, with the statement's
// address in QLX_DEBUG_ADDRESS; the calls before its own statements are skipped, so it counts
// the four statements of the main code only.
const char* kDebugProgram = R"(STEPS VAR WORD
A VAR BYTE BANK1
QLX_DEBUG_ADDRESS VAR WORD BANK2 SYSTEM
ADR VAR WORD[4]
ON DEBUG GOTO dbg
s0:
A = 1
s1:
A = A + 2
s2:
A = A * 3
s3:
GOTO done
dbg:
  IF STEPS < 4 THEN ADR[STEPS] = QLX_DEBUG_ADDRESS
  STEPS = STEPS + 1
RESUME
done:
DISABLE DEBUG
END
)";

TEST(InterruptRun, DebugRoutineCountsStatementsAndSeesTheirAddresses) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F628A", "16F877A", "16F1825"}) {
        SCOPED_TRACE(device);
        test::TempDir dir;
        const Build b = Compile(dir, "debug", kDebugProgram, device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const auto ram = RunToLabel(b, "_done");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ValueOf(ram, b.At("_STEPS"), 'W'), 4u);
        EXPECT_EQ(ValueOf(ram, b.At("_A"), 'B'), 9u) << "the statements themselves still run";
        // Statement k starts after label sk and its debug call, which is the same code each
        // time: every address lies the same distance past its label.
        const int adr = b.At("_ADR").address;
        const int first = static_cast<int>(ValueOf(ram, {adr, -1}, 'W')) - b.At("_s0").address;
        EXPECT_GT(first, 0);
        EXPECT_LT(first, 24);
        for (int k = 1; k < 4; ++k) {
            const int label = b.At("_s" + std::to_string(k)).address;
            EXPECT_EQ(static_cast<int>(ValueOf(ram, {adr + 2 * k, -1}, 'W')) - label, first) << "statement " << k;
        }
    }
}

// Both handlers: the debug routine counts statements while TMR0 overflows are counted. The
// debug routine's own statements keep their interrupt checks, so the handler also runs from
// inside it, and RESUME in each returns to where it was entered.
const char* kBothProgram = R"(TICKS VAR WORD
STEPS VAR WORD BANK1
I VAR WORD
J VAR BYTE BANK2
ON INTERRUPT GOTO tick
ON DEBUG GOTO dbg
OPTION_REG = %10000000
INTCON = %10100000
FOR I = 1 TO 300
  J = J + 1
NEXT I
done:
END
DISABLE DEBUG
dbg:
  STEPS = STEPS + 1
  PAUSEUS 100
RESUME
DISABLE INTERRUPT
tick:
  TICKS = TICKS + 1
  INTCON.2 = 0
RESUME
)";

TEST(InterruptRun, InterruptAndDebugHandlersTogether) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "both", kBothProgram, "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const LabelStop s = RunToLabelWithCycle(b, "_done", 3000000);
    ASSERT_FALSE(s.ram.empty());
    // Debug calls before OPTION_REG =, INTCON =, FOR and 300 x (J =, NEXT).
    EXPECT_EQ(ValueOf(s.ram, b.At("_STEPS"), 'W'), 603u);
    EXPECT_EQ(ValueOf(s.ram, b.At("_J"), 'B'), 44u) << "300 modulo 256";
    // TMR0 overflows every 512 cycles; each one is counted once, most of them inside the
    // debug routine, where the program spends most of its time.
    const unsigned ticks = ValueOf(s.ram, b.At("_TICKS"), 'W');
    EXPECT_GT(s.cycle, 603 * 100);
    EXPECT_GE(ticks, static_cast<unsigned>(s.cycle / 512) - 2);
    EXPECT_LE(ticks, static_cast<unsigned>(s.cycle / 512));
}

}  // namespace
}  // namespace qlx::e2e
