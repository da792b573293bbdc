// Pic18InterruptRunTest.cpp: interrupts on PIC18 parts, compiled by qlx and run in gpsim. ON
// INTERRUPT handlers count TMR0 overflows between BASIC statements, RESUME goes back or to a
// label, DISABLE INTERRUPT stops them, ON DEBUG sees every statement; with priorities enabled
// the BASIC handler takes the sources of both vectors; DEFINE INTHAND and INTLHAND handlers at
// the two priority vectors count timer overflows while the program runs.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

const char* const kParts[] = {"18F452", "18F4550", "18F26K22"};

// TMR0 in 8-bit mode with the prescaler at 1:4: one overflow every 1024 cycles from the T0CON
// write. The handler counts 50 of them; then DISABLE INTERRUPT stops the counting while a loop
// runs long enough for about 40 more.
const char* kTimerProgram = R"(TICKS VAR BYTE
LOOPS VAR WORD BANK1
FROZEN VAR BYTE BANK2
AFTER VAR WORD
ON INTERRUPT GOTO tick
T0CON = %11000001
started:
INTCON = %10100000
WHILE TICKS < 50
  LOOPS = LOOPS + 1
WEND
reached:
DISABLE INTERRUPT
FOR AFTER = 1 TO 3000 : NEXT AFTER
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

TEST(Pic18InterruptRun, TimerOverflowsAreCountedByTheBasicHandlerUntilDisabled) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : kParts) {
        SCOPED_TRACE(part);
        test::TempDir dir;
        const Build b = Compile(dir, "tmr0", kTimerProgram, part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const LabelStop started = RunToLabelWithCycle(b, "_started", 5000000);
        const LabelStop reached = RunToLabelWithCycle(b, "_reached", 5000000);
        ASSERT_GT(started.cycle, 0);
        ASSERT_GT(reached.cycle, 0);
        // The 50th overflow comes 50 x 1024 cycles after TMR0 started; the check before the
        // next statement takes it a few statements later. A lost or twice counted interrupt
        // moves the end by a whole period.
        const long long elapsed = reached.cycle - started.cycle;
        EXPECT_GE(elapsed, 50 * 1024);
        EXPECT_LT(elapsed, 50 * 1024 + 200);
        EXPECT_EQ(ValueOf(reached.ram, b.At("_TICKS"), 'B'), 50u);
        EXPECT_GT(ValueOf(reached.ram, b.At("_LOOPS"), 'W'), 200u) << "the main loop runs between the interrupts";

        const LabelStop done = RunToLabelWithCycle(b, "_done", 5000000);
        EXPECT_GT(done.cycle - reached.cycle, 20 * 1024) << "the loop after DISABLE INTERRUPT spans many overflows";
        EXPECT_EQ(ValueOf(done.ram, b.At("_FROZEN"), 'B'), 50u) << "no interrupt is taken after DISABLE INTERRUPT";
    }
}

// RESUME label: every overflow goes on at restart instead of the interrupted statement; the
// return point is dropped from the stack each time (31 levels would overflow after 31 ticks).
const char* kResumeLabelProgram = R"(TICKS VAR BYTE
RUNS VAR BYTE BANK1
LOOPS VAR WORD
ON INTERRUPT GOTO tick
T0CON = %11000000
INTCON = %10100000
restart:
RUNS = RUNS + 1
WHILE TICKS < 40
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

TEST(Pic18InterruptRun, ResumeWithLabelGoesOnAtTheLabel) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : kParts) {
        SCOPED_TRACE(part);
        test::TempDir dir;
        const Build b = Compile(dir, "resume", kResumeLabelProgram, part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const LabelStop s = RunToLabelWithCycle(b, "_done", 5000000);
        ASSERT_FALSE(s.ram.empty());
        EXPECT_EQ(ValueOf(s.ram, b.At("_TICKS"), 'B'), 40u);
        EXPECT_EQ(ValueOf(s.ram, b.At("_RUNS"), 'B'), 41u);
        // STKPTR's low five bits: nothing is left on the hardware stack at the END.
        EXPECT_EQ(s.ram.count(0xFFC) ? s.ram.at(0xFFC) & 0x1F : -1, 0);
    }
}

// ON DEBUG: the routine is called before every statement that follows, with the statement's
// byte address in QLX_DEBUG_ADDRESS; its own statements get no calls. Then both handlers: the
// debug routine's statements keep their interrupt checks, so the interrupt handler also runs
// from inside it, and RESUME in each returns to where it was entered.
const char* kDebugProgram = R"(STEPS VAR WORD
AV VAR BYTE BANK1
QLX_DEBUG_ADDRESS VAR WORD BANK2 SYSTEM
ADR VAR WORD[4]
ON DEBUG GOTO dbg
s0:
AV = 1
s1:
AV = AV + 2
s2:
AV = AV * 3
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

const char* kBothProgram = R"(TICKS VAR WORD
STEPS VAR WORD BANK1
I VAR WORD
J VAR BYTE BANK2
ON INTERRUPT GOTO tick
ON DEBUG GOTO dbg
T0CON = %11000000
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

TEST(Pic18InterruptRun, DebugRoutineAloneAndWithTheInterruptHandler) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : kParts) {
        SCOPED_TRACE(part);
        test::TempDir dir;
        const Build b = Compile(dir, "debug", kDebugProgram, part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const auto ram = RunToLabel(b, "_done");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ValueOf(ram, b.At("_STEPS"), 'W'), 4u);
        EXPECT_EQ(ValueOf(ram, b.At("_AV"), 'B'), 9u) << "the statements themselves still run";
        // Statement k starts after label sk and its debug call, the same code each time.
        const int adr = b.At("_ADR").address;
        const int first = static_cast<int>(ValueOf(ram, {adr, -1}, 'W')) - b.At("_s0").address;
        EXPECT_GT(first, 0);
        EXPECT_LT(first, 24);
        for (int k = 1; k < 4; ++k) {
            const int label = b.At("_s" + std::to_string(k)).address;
            EXPECT_EQ(static_cast<int>(ValueOf(ram, {adr + 2 * k, -1}, 'W')) - label, first) << "statement " << k;
        }

        const Build both = Compile(dir, "both", kBothProgram, part);
        ASSERT_EQ(both.exitCode, 0) << both.out << both.err << test::ReadFile(both.File(".ERR"));
        const LabelStop s = RunToLabelWithCycle(both, "_done", 5000000);
        ASSERT_FALSE(s.ram.empty());
        // Debug calls before T0CON =, INTCON =, FOR and 300 x (J =, NEXT).
        EXPECT_EQ(ValueOf(s.ram, both.At("_STEPS"), 'W'), 603u);
        EXPECT_EQ(ValueOf(s.ram, both.At("_J"), 'B'), 44u) << "300 modulo 256";
        // TMR0 overflows every 512 cycles; each one is counted once, most of them inside the
        // debug routine, where the program spends most of its time.
        const unsigned ticks = ValueOf(s.ram, both.At("_TICKS"), 'W');
        EXPECT_GT(s.cycle, 603 * 100);
        EXPECT_GE(ticks, static_cast<unsigned>(s.cycle / 512) - 2);
        EXPECT_LE(ticks, static_cast<unsigned>(s.cycle / 512));
        EXPECT_EQ(s.ram.count(0xFFC) ? s.ram.at(0xFFC) & 0x1F : -1, 0) << "the stack is back at its start";
    }
}

// ON INTERRUPT with priorities (RCON.IPEN set by the program): TMR0 overflows every 1024 cycles
// and TMR1 every 2048 (after the first, at 65536), one source at the high priority vector and
// the other at the low one, then the other way round. The BASIC handler counts both: each
// vector marks the interrupt for the check before the next statement, and after RESUME both
// priorities are enabled again (a lost GIEL stops the low priority source after its first
// interrupt, a lost GIEH stops both).
const char* kPriorityProgram = R"(T0N VAR WORD
T1N VAR WORD BANK1
LOOPS VAR WORD BANK2
ON INTERRUPT GOTO isr
RCON.7 = 1
INTCON2.2 = @T0IP
IPR1.0 = @T1IP
PIE1.0 = 1
T1CON = 1
timer1:
T0CON = %11000001
started:
INTCON = %11100000
WHILE T0N < 100
  LOOPS = LOOPS + 1
WEND
done:
END
DISABLE
isr:
  IF INTCON.2 = 1 THEN
    T0N = T0N + 1
    INTCON.2 = 0
  ENDIF
  IF PIR1.0 = 1 THEN
    T1N = T1N + 1
    TMR1H = $F8
    PIR1.0 = 0
  ENDIF
RESUME
ENABLE
)";

TEST(Pic18InterruptRun, BasicHandlerTakesTheSourcesOfBothPriorityVectors) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : kParts)
        for (bool timer0High : {true, false}) {
            SCOPED_TRACE(std::string(part) + (timer0High ? ": TMR0 high, TMR1 low" : ": TMR0 low, TMR1 high"));
            std::string program = kPriorityProgram;
            program.replace(program.find("@T0IP"), 5, timer0High ? "1" : "0");
            program.replace(program.find("@T1IP"), 5, timer0High ? "0" : "1");
            test::TempDir dir;
            const Build b = Compile(dir, "prio", program, part);
            ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
            const LabelStop timer1 = RunToLabelWithCycle(b, "_timer1", 5000000);
            const LabelStop started = RunToLabelWithCycle(b, "_started", 5000000);
            const LabelStop done = RunToLabelWithCycle(b, "_done", 5000000);
            ASSERT_GT(timer1.cycle, 0);
            ASSERT_GT(started.cycle, 0);
            ASSERT_GT(done.cycle, 0);
            const long long elapsed = done.cycle - started.cycle;
            EXPECT_GE(elapsed, 100 * 1024);
            EXPECT_LT(elapsed, 100 * 1024 + 300) << "every TMR0 overflow is counted once";
            const long long expected = (done.cycle - timer1.cycle - 65536) / 2048 + 1;
            const long long t1 = ValueOf(done.ram, b.At("_T1N"), 'W');
            EXPECT_GE(t1 + 1, expected) << "every TMR1 overflow is counted";
            EXPECT_LE(t1, expected);
            EXPECT_GT(t1, 10);
            EXPECT_GT(ValueOf(done.ram, b.At("_LOOPS"), 'W'), 200u) << "the main loop runs between the interrupts";
            EXPECT_EQ(done.ram.count(0xFF2) ? done.ram.at(0xFF2) & 0xC0 : -1, 0xC0) << "GIEH and GIEL set after RESUME";
            EXPECT_EQ(done.ram.count(0xFFC) ? done.ram.at(0xFFC) & 0x1F : -1, 0) << "nothing left on the stack";
        }
}

// DEFINE INTHAND and INTLHAND: TMR0 overflows (every 1024 cycles) at high priority, counted by
// a handler that spoils W, STATUS and BSR and ends with retfie FAST; TMR1 overflows (every 2048
// cycles after the first, at 65536) at low priority, counted by a handler that saves and
// restores the three itself. The main program's arithmetic across banks must come out right.
// Without priorities (INTLHAND left out, IPEN clear) the high priority handler alone counts.
const char* kHandlerProgram = R"(DEFINE INTHAND hightick
#IF PRIORITIES
DEFINE INTLHAND lowtick
#ENDIF
hticks VAR WORD BANKA SYSTEM
lticks VAR WORD BANKA SYSTEM
lwreg VAR BYTE BANKA SYSTEM
lstatus VAR BYTE BANKA SYSTEM
lbsr VAR BYTE BANKA SYSTEM
AV VAR WORD
BV VAR WORD BANK1
RV VAR WORD BANK2
I VAR BYTE
GOTO start
ASM
hightick
	movlb	0x0F
	movlw	0xA5
	bcf	STATUS, C
	incf	hticks, f
	btfsc	STATUS, Z
	incf	hticks + 1, f
	bcf	INTCON, TMR0IF
	retfie	FAST
lowtick
	movff	STATUS, lstatus
	movff	WREG, lwreg
	movff	BSR, lbsr
	movlb	0x0E
	movlw	0x5A
	bsf	STATUS, C
	incf	lticks, f
	btfsc	STATUS, Z
	incf	lticks + 1, f
	movlw	0xF8
	movwf	TMR1H
	bcf	PIR1, TMR1IF
	movff	lbsr, BSR
	movf	lwreg, W
	movff	lstatus, STATUS
	retfie
ENDASM
start:
#IF PRIORITIES
RCON.7 = 1
IPR1.0 = 0
PIE1.0 = 1
T1CON = 1
#ENDIF
T0CON = %11000001
INTCON = %11100000
FOR I = 1 TO 60
    AV = AV + I * 3
    BV = AV / 7
    RV = AV // 7
    PAUSEUS 150
    PAUSE 1
NEXT I
done:
END
)";

TEST(Pic18InterruptRun, AssemblyHandlersAtBothPriorityVectors) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : kParts)
        for (bool priorities : {false, true}) {
            SCOPED_TRACE(std::string(part) + (priorities ? " with priorities" : ""));
            test::TempDir dir;
            const std::string program =
                std::string(priorities ? "#DEFINE PRIORITIES 1\n" : "#DEFINE PRIORITIES 0\n") + kHandlerProgram;
            const Build b = Compile(dir, "inthand", program, part);
            ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
            const LabelStop s = RunToLabelWithCycle(b, "_done", 5000000);
            ASSERT_GT(s.cycle, 0);
            unsigned a = 0;
            for (unsigned i = 1; i <= 60; ++i) a += i * 3;
            EXPECT_EQ(ValueOf(s.ram, b.At("_AV"), 'W'), a);
            EXPECT_EQ(ValueOf(s.ram, b.At("_BV"), 'W'), a / 7);
            EXPECT_EQ(ValueOf(s.ram, b.At("_RV"), 'W'), a % 7);
            EXPECT_EQ(ValueOf(s.ram, b.At("_I"), 'B'), 61u);
            const unsigned high = ValueOf(s.ram, b.At("hticks"), 'W');
            EXPECT_GE(high + 1, static_cast<unsigned>(s.cycle / 1024)) << "the high priority handler runs on every overflow";
            EXPECT_LE(high, static_cast<unsigned>(s.cycle / 1024));
            EXPECT_GT(high, 80u);
            const unsigned low = ValueOf(s.ram, b.At("lticks"), 'W');
            if (priorities) {
                const unsigned expected = static_cast<unsigned>((s.cycle - 65536) / 2048 + 1);
                EXPECT_GE(low + 1, expected) << "the low priority handler runs on every overflow";
                EXPECT_LE(low, expected);
                EXPECT_GT(low, 10u);
            } else {
                EXPECT_EQ(low, 0u);
            }
        }
}

}  // namespace
}  // namespace qlx::e2e
