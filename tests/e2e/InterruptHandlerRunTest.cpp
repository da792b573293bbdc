// DEFINE INTHAND: an interrupt handler in assembly, written as such handlers are (W saved in a
// variable at $70 that every bank sees, STATUS in bank 0, retfie; on the enhanced parts only
// the bank select and retfie), counts TMR0 overflows in
// gpsim while the main program runs commands that use the library's work registers. The
// count must follow the cycles run and the main program's results must be unharmed.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

const char* kVariables = R"(DEFINE INTHAND countticks
ticks VAR WORD BANK0 SYSTEM
A VAR WORD
B VAR WORD BANK1
R VAR WORD BANK2
I VAR BYTE
)";

const char* kHandler = R"(wsave VAR BYTE $70 SYSTEM
ssave VAR BYTE BANK0 SYSTEM
psave VAR BYTE BANK0 SYSTEM
GOTO start
' On parts with more than one code page the vector has saved W, STATUS and PCLATH already.
#IF __PROCESSOR__ = "16F877A"
ASM
countticks
ENDASM
#ELSE
ASM
countticks
	movwf	wsave
	swapf	STATUS, W
	clrf	STATUS
	movwf	ssave
	movf	PCLATH, W
	movwf	psave
ENDASM
#ENDIF
ASM
	incf	ticks, f
	btfsc	STATUS, Z
	incf	ticks + 1, f
	bcf	INTCON, T0IF
	movf	psave, W
	movwf	PCLATH
	swapf	ssave, W
	movwf	STATUS
	swapf	wsave, f
	swapf	wsave, W
	retfie
ENDASM
)";

// The enhanced 14-bit parts save W, STATUS, BSR, FSRs and PCLATH on the interrupt themselves:
// the handler selects its bank and ends with retfie.
const char* kEnhancedHandler = R"(GOTO start
ASM
countticks
	movlb	0
	incf	ticks, f
	btfsc	STATUS, Z
	incf	ticks + 1, f
	bcf	INTCON, TMR0IF
	retfie
ENDASM
)";

const char* kMain = R"(start:
OPTION_REG = %10000000          ' TMR0 from the instruction clock, prescaler 1:2: 512 cycles
INTCON = %10100000              ' GIE and the TMR0 overflow interrupt
FOR I = 1 TO 60
    A = A + I * 3
    B = A / 7
    R = A // 7
    PAUSEUS 150
    PAUSE 1
    SEROUT 1, 2, [#A, 13]
NEXT I
done:
END
)";

TEST(InterruptHandlerRun, AssemblyHandlerCountsWhileTheProgramRuns) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Case {
        const char* device;
        const char* handler;
    };
    for (const Case& c : {Case{"16F628A", kHandler}, Case{"16F877A", kHandler}, Case{"16F1825", kEnhancedHandler},
                          Case{"16F1823", kEnhancedHandler}}) {
        const char* device = c.device;
        SCOPED_TRACE(device);
        test::TempDir dir;
        const Build b = Compile(dir, "inthand", std::string(kVariables) + c.handler + kMain, device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const std::string output = Simulate(b, "break e _done\nbreak c 20000000\nrun\necho QLXDUMPR\ndump r\n");
        ASSERT_EQ(output.find("cycle break"), std::string::npos) << output;
        const std::vector<uint64_t> cycles = BreakCycles(output);
        ASSERT_FALSE(cycles.empty()) << output;
        const auto ram = RamDump(output);
        unsigned a = 0;
        for (unsigned i = 1; i <= 60; ++i) a += i * 3;
        EXPECT_EQ(ValueOf(ram, b.At("_A"), 'W'), a);
        EXPECT_EQ(ValueOf(ram, b.At("_B"), 'W'), a / 7);
        EXPECT_EQ(ValueOf(ram, b.At("_R"), 'W'), a % 7);
        EXPECT_EQ(ValueOf(ram, b.At("_I"), 'B'), 61u);
        // One overflow every 512 cycles from the write of INTCON on, a few dozen cycles in.
        const unsigned expected = static_cast<unsigned>(cycles.front() / 512);
        const unsigned ticks = ValueOf(ram, b.At("ticks"), 'W');
        EXPECT_GE(ticks + 1, expected) << "the handler runs on every overflow";
        EXPECT_LE(ticks, expected);
        EXPECT_GT(ticks, 100u);
    }
}

TEST(InterruptHandlerRun, OnInterruptAndIntHandAreRefusedTogether) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "both", "DEFINE INTHAND myint\nON INTERRUPT GOTO handler\nhandler:\nRESUME\n");
    EXPECT_NE(b.exitCode, 0);
    EXPECT_NE(b.out.find("ERROR Line 1: DEFINE INTHAND and ON INTERRUPT cannot be used together"), std::string::npos)
        << b.out;
}

}  // namespace
}  // namespace qlx::e2e
