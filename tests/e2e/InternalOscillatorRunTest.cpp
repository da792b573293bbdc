// The start-up clock on parts with an internal oscillator: OSCCON's IRCF bits written for OSC
// when the configuration word chooses the internal oscillator (PAUSE timed in gpsim's clock where
// gpsim follows OSCCON, the written value read back elsewhere), the factory calibration loaded
// into OSCCAL, IOSCFS chosen by OSC, and an OSC the oscillator cannot give refused.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/E2eHarness.h"
#include "lib/LibHarness.h"

namespace qlx::e2e {
namespace {

// gpsim's clock in MHz as its `frequency` command prints it after each break, in order.
std::vector<double> Frequencies(const std::string& output) {
    static const std::regex clock(R"(Clock frequency: ([0-9.]+) MHz)");
    std::vector<double> out;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), clock); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

struct ClockCase {
    const char* device;
    const char* configOsc;  // "" for the library's default (a crystal on these parts)
    int osc;
    int ircf;               // OSCCON bits 6..4 read back after start-up
    bool gpsimClock;        // gpsim 0.31 sets its clock from OSCCON on this part
};
const ClockCase kClockCases[] = {
    {"16F88", "INTOSCIO", 8, 7, true},
    {"16F88", "INTOSCIO", 4, 6, true},
    {"16F88", "", 4, 0, false},  // XT: OSCCON keeps its reset value
    {"16F887", "INTRC_NOCLKOUT", 8, 7, false},
    {"16F887", "INTRC_NOCLKOUT", 4, 6, false},
    {"16F690", "INTRCIO", 8, 7, true},
    {"16F913", "INTOSCIO", 8, 7, true},
    {"12F683", "INTOSCIO", 8, 7, false},
    // The enhanced parts' default is the internal oscillator; IRCF is bits 6..3 there (8 and 16
    // MHz both read 7 in bits 6..4), and 32 MHz is 8 MHz times the PLL that SPLLEN turns on.
    {"16F1825", "", 8, 7, true},
    {"16F1825", "", 4, 6, true},
    {"16F1825", "", 32, 7, true},
    {"16F1823", "", 16, 7, true},
};

TEST(InternalOscillatorRun, OscconFollowsOscAndPauseKeepsTime) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const ClockCase& c : kClockCases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.configOsc + " OSC " + std::to_string(c.osc));
        std::string source = "DEFINE OSC " + std::to_string(c.osc) + "\n";
        if (*c.configOsc) source += std::string("DEFINE CONFIG_OSC ") + c.configOsc + "\n";
        source += "X VAR BYTE\nX = OSCCON\np1:\nPAUSE 100\np2:\ndone:\nGOTO done\n";
        test::TempDir dir;
        const Build b = Compile(dir, "osc", source, c.device);
        ASSERT_EQ(b.exitCode, 0) << b.err << b.out;
        const auto ram = RunToLabel(b, "_done");
        EXPECT_EQ((ValueOf(ram, b.At("_X"), 'B') >> 4) & 7, static_cast<unsigned>(c.ircf));
        if (!c.gpsimClock) continue;
        // PAUSE 100 in gpsim's time: its cycles at the clock gpsim took from OSCCON.
        const std::string out = Simulate(b, "break e _p1\nbreak e _p2\nrun\nrun\nfrequency\n");
        const std::vector<uint64_t> cycles = BreakCycles(out);
        const std::vector<double> mhz = Frequencies(out);
        ASSERT_EQ(cycles.size(), 2u) << out;
        ASSERT_EQ(mhz.size(), 1u) << out;
        EXPECT_DOUBLE_EQ(mhz[0], c.osc);
        const double ms = static_cast<double>(cycles[1] - cycles[0]) * 4.0 / (mhz[0] * 1000.0);
        EXPECT_NEAR(ms, 100.0, 1.0) << "PAUSE 100 took " << ms << " ms";
    }
}

// The 12F675 keeps its factory calibration, a retlw at 0x3FF (placed here by the program, as
// the part carries it from the factory: gpsim's program memory is blank there).
TEST(InternalOscillatorRun, FactoryCalibrationReachesOsccal) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const bool internal : {true, false}) {
        SCOPED_TRACE(internal ? "INTRCIO" : "XT");
        std::string source = internal ? "DEFINE CONFIG_OSC INTRCIO\n" : "";
        source += "ASM\nfactory = $\n\torg 0x3FF\n\tretlw 0x5C\n\torg factory\nENDASM\n"
                  "X VAR BYTE\nX = OSCCAL\ndone:\nGOTO done\n";
        test::TempDir dir;
        const Build b = Compile(dir, "cal", source, "12F675");
        ASSERT_EQ(b.exitCode, 0) << b.err << b.out;
        const auto ram = RunToLabel(b, "_done");
        // OSCCAL holds bits 7..2; at reset it is 0x80, the middle of its range.
        EXPECT_EQ(ValueOf(ram, b.At("_X"), 'B') & 0xFC, internal ? 0x5Cu : 0x80u);
    }
}

// The 12F615's internal oscillator runs at 4 or 8 MHz by its IOSCFS bit (bit 7).
TEST(InternalOscillatorRun, IoscfsBitFollowsOsc) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const int osc : {4, 8}) {
        test::TempDir dir;
        const Build b = Compile(dir, "fs", "DEFINE OSC " + std::to_string(osc) + "\nDEFINE CONFIG_OSC INTOSCIO\nX VAR BYTE\nX = 1\n", "12F615");
        ASSERT_EQ(b.exitCode, 0) << b.err << b.out;
        qlxlib::AsmResult assembled;
        assembled.hexText = test::ReadFile(b.File(".hex"));
        const std::optional<unsigned> word = qlxlib::ConfigWord(assembled);
        ASSERT_TRUE(word.has_value());
        EXPECT_EQ((*word >> 7) & 1, osc == 8 ? 1u : 0u) << "OSC " << osc << ": word " << std::hex << *word;
    }
}

TEST(InternalOscillatorRun, AnOscTheOscillatorCannotGiveIsRefused) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Refusal {
        const char* device;
        const char* configOsc;
        int osc;
        const char* message;
    };
    const Refusal kRefusals[] = {
        {"16F88", "INTOSCIO", 20, "OSC: the internal oscillator of the 16F88 runs at 8, 4, 2 or 1 MHz"},
        {"16F628A", "_INTOSC_OSC_NOCLKOUT", 8, "OSC: the internal oscillator of the 16F628A runs at 4 MHz"},
        {"12F615", "INTOSCIO", 12, "OSC: the internal oscillator of the 12F615 runs at 8 or 4 MHz"},
    };
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.device);
        test::TempDir dir;
        const Build b = Compile(dir, "bad", "DEFINE OSC " + std::to_string(r.osc) + "\nDEFINE CONFIG_OSC " + r.configOsc + "\nX VAR BYTE\nX = 1\n", r.device);
        EXPECT_NE(b.exitCode, 0);
        EXPECT_NE((b.out + b.err).find(r.message), std::string::npos) << b.out << b.err;
    }
}

}  // namespace
}  // namespace qlx::e2e
