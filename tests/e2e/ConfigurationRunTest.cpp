// The configuration a program sets itself: @ DEVICE lines mapped onto the part's options (the
// library's defaults kept for the fields they do not name), and __CONFIG in @ lines, ASM and
// #CONFIG blocks, which leave the library's word out. The word is read back from the .hex; the
// programs still run in gpsim.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2eHarness.h"
#include "lib/LibHarness.h"

namespace qlx::e2e {
namespace {

std::optional<unsigned> ConfigWordOf(const Build& b) {
    qlxlib::AsmResult assembled;
    assembled.hexText = test::ReadFile(b.File(".hex"));
    return qlxlib::ConfigWord(assembled);
}

// The 16F628A's and 16F877A's configuration bits (data sheets, "Configuration Word"): the
// library's default on both is the XT oscillator with the watchdog and low-voltage programming
// off and the power-up timer on.
struct Case {
    const char* name;
    const char* device;
    const char* lines;  // put before the program
    unsigned expected;
};
const Case kCases[] = {
    // FOSC INTOSCIO (bits 4,1,0 = 1,0,0), WDTE, MCLRE, BOREN off, CP off; PWRTE on and LVP off
    // stay the library's.
    {"DEVICE lines in any case", "16F628A",
     "@ device pic16F628A, INTRC_OSC_NOCLKOUT, wdt_off, mclr_off, protect_off\n@ DEVICE BOD_OFF\n", 0x3F10},
    // HS (bits 1,0 = 1,0), watchdog on, power-up timer off; LVP off stays the library's.
    {"DEVICE with the library's other fields", "16F877A", "@ DEVICE pic16F877A, HS_OSC, WDT_ON, PWRT_OFF\n", 0x3F7E},
    {"DEVICE, one option per line", "16F877A", "@ DEVICE HS_OSC\n@ DEVICE WDT_ON\n@ DEVICE PWRT_OFF\n", 0x3F7E},
    {"__config in an @ line", "16F877A", "@ __config _XT_OSC & _WDT_OFF & _LVP_OFF\n", 0x3F79},
    {"__CONFIG in an ASM block", "16F628A", "ASM\n __CONFIG _HS_OSC & _WDT_ON & _LVP_ON & _MCLRE_OFF\nENDASM\n", 0x3FCE},
    {"a #CONFIG block", "16F877A", "#CONFIG\n__config _HS_OSC & _WDT_OFF & _LVP_OFF\n#ENDCONFIG\n", 0x3F7A},
};

TEST(ConfigurationRun, TheProgramsOwnConfigurationIsTheWordWritten) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const Build b = Compile(dir, "cfg", std::string(c.lines) + "X VAR BYTE\nX = 42\ndone:\nEND\n", c.device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        EXPECT_EQ(ConfigWordOf(b), std::optional<unsigned>(c.expected));
        const auto ram = RunToLabel(b, "_done");
        EXPECT_EQ(ValueOf(ram, b.At("_X"), 'B'), 42u);
    }
}

TEST(ConfigurationRun, DeviceLinesNameTheirFaults) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "bad", "A VAR BYTE\n@ DEVICE pic16F877, XT_OSC, FOO_ON, lvp_off\n", "16F877A");
    EXPECT_NE(b.exitCode, 0);
    EXPECT_NE(b.out.find("WARNING Line 2: @ DEVICE names the 16F877; the program is compiled for the 16F877A."),
              std::string::npos)
        << b.out;
    EXPECT_NE(b.out.find("ERROR Line 2: @ DEVICE option FOO_ON: the 16F877A has no such configuration option."),
              std::string::npos)
        << b.out;
    // The 16F84A has no MCLR or brown-out option.
    const Build small = Compile(dir, "small", "@ DEVICE XT_OSC, BOD_OFF\n", "16F84A");
    EXPECT_NE(small.out.find("@ DEVICE option BOD_OFF: the 16F84A has no such configuration option."), std::string::npos)
        << small.out;
}

// Enhanced 14-bit parts take the same lines: their processor files hold the same option symbols.
TEST(ConfigurationRun, EnhancedPartsTakeTheSameLines) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* lines : {"@ DEVICE pic16F1827, INTRC_OSC_NOCLKOUT, WDT_OFF, MCLR_OFF\n",
                              "@ __CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF\n"}) {
        SCOPED_TRACE(lines);
        test::TempDir dir;
        const Build b = Compile(dir, "enh", std::string(lines) + "X VAR BYTE\nX = 42\nEND\n", "16F1827");
        EXPECT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    }
}

}  // namespace
}  // namespace qlx::e2e
