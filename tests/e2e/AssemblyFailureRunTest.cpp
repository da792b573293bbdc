// A program the assembler refuses: qlx shows the assembler's messages, exits 1 and leaves no
// program image; with -z the debug-file pass is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// USBINIT names hardware the 16F628A lacks: its macro stops the assembly.
const char* kProgram = "LED VAR PORTB.1\nHIGH LED\nUSBINIT\nEND\n";

TEST(AssemblyFailureRun, StoppedAssemblyGivesExitCodeOne) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const bool debugPass : {false, true}) {
        SCOPED_TRACE(debugPass ? "with -z" : "without -z");
        test::TempDir dir;
        const Build b = Compile(dir, "usb", kProgram, "16F628A", debugPass ? std::vector<std::string>{"-z"}
                                                                            : std::vector<std::string>{});
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find("USBINIT"), std::string::npos) << b.err;
        EXPECT_EQ(b.err, test::ReadFile(b.File(".ERR"))) << "the error file is shown on standard error";
        EXPECT_FALSE(std::filesystem::exists(b.File(".hex")));
        EXPECT_EQ(b.err.find("COD"), std::string::npos) << b.err;
    }
}

// The library's routines jump with plain gotos inside the first code page. A 16F877A program that
// uses so many command groups that their routines pass it is refused with a message naming the
// group that crossed, instead of assembling routines whose jumps would land on the wrong page.
const char* kManyGroups = R"(DEFINE LCD_DREG PORTD
DEFINE LCD_DBIT 4
DEFINE LCD_RSREG PORTE
DEFINE LCD_RSBIT 0
DEFINE LCD_EREG PORTE
DEFINE LCD_EBIT 1
DEFINE HSER_BAUD 9600
B VAR BYTE
W VAR WORD
A VAR BYTE[8]
ON INTERRUPT GOTO isr
DEBUG "x=", DEC W, 13
SEROUT 0, 2, ["a", #B]
SEROUT2 1, 84, [HEX4 W]
HSEROUT [BIN8 B, STR A\4]
LCDOUT $FE, 1, "Hi ", DEC3 B
HSERIN 100, tmo, [DEC W]
tmo:
SERIN2 2, 84, [WAIT("ok"), B]
SERIN 3, 4, ["Q"], B
DEBUGIN [B]
SHIFTOUT 4, 5, 1, [B\8, W\16]
SHIFTIN 4, 5, 0, [B]
I2CWRITE 6, 7, $A0, 0, [B], nak
I2CREAD 6, 7, $A0, 0, [B], nak
nak:
PULSOUT 8, 100
PULSIN 9, 1, W
COUNT 9, 10, W
RCTIME 9, 0, W
FREQOUT 10, 10, 440
SOUND 10, [60, 2]
PWM 10, 128, 2
BUTTON 11, 0, 255, 10, B, 1, nak
NAP 0
SLEEP 1
ADCIN 0, W
HPWM 1, 128, 1000
FOR B = 1 TO 3 : NEXT B
done:
GOTO done
DISABLE
isr:
RESUME
ENABLE
)";

TEST(AssemblyFailureRun, RoutinesPastTheFirstCodePageAreRefused) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "many", kManyGroups, "16F877A");
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_NE(b.err.find("routines run past the first code page"), std::string::npos) << b.err;
    EXPECT_FALSE(std::filesystem::exists(b.File(".hex")));
}

}  // namespace
}  // namespace qlx::e2e
