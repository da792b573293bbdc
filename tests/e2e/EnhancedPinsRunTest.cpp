// EnhancedPinsRunTest.cpp: the peripheral pins of the enhanced 14-bit library (QLX14E) run in
// gpsim: HSEROUT and HSERIN on parts whose EUSART pins the library routes through PPS, and HPWM
// on the channels of the parts gpsim simulates (CCP2..CCP4, the PWM modules, APFCON's choice,
// PPS routing), the period and duty read from the pin's recorded edges. (gpsim 0.31 has no CCP2
// registers on the 16F1788 and stops at the first write to them, so its channel 2 is not run.)
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/E2eHarness.h"
#include "sim/Pulses.h"

namespace qlx::e2e {
namespace {

// HSEROUT at 9600 baud seen by gpsim's usart module on the TX pin the library routed, then one
// byte the module sends to the RX pin echoed back; the PPS registers (RxyPPS of TX, RXPPS) as
// the library left them. gpsim routes the EUSART through PPS as the part does (TX follows any
// RxyPPS), and its reset routing already holds these pins, so the registers are checked too.
struct PpsUartCase {
    const char* part;
    const char* tx;     // gpsim's names of the pins
    const char* rx;
    int txPps;          // the address of the TX pin's RxyPPS
    int rxPin;          // RXPPS: the RX pin's number
};

const PpsUartCase kPpsUart[] = {
    {"16F1705", "portc4", "portc5", 0xEA4, 0x15},  // RC4PPS, RC5
    {"16F1709", "portb7", "portb5", 0xE9F, 0x0D},  // RB7PPS, RB5
};

TEST(EnhancedPinsRun, HserOutAndHserInThroughPeripheralPinSelect) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const PpsUartCase& c : kPpsUart) {
        SCOPED_TRACE(c.part);
        test::TempDir dir;
        const Build b = Compile(dir, "pps",
                                "X VAR BYTE\nX = 77\nDEFINE HSER_BAUD 9600\nHSEROUT [\"OK\", DEC X, \"|\"]\n"
                                "HSERIN 100, done, [X]\nHSEROUT [X + 1]\nPAUSE 5\ndone:\nGOTO done\n",
                                c.part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const std::string out = Simulate(b, std::string("module library libgpsim_modules.so.0\nmodule load usart U1\n"
                                                        "U1.rxbaud = 9600\nU1.txbaud = 9600\nU1.console = true\n"
                                                        "frequency 4000000\nnode n1\nattach n1 ") +
                                                c.tx + " U1.RXPIN\nnode n2\nattach n2 " + c.rx +
                                                " U1.TXPIN\nbreak c 20000\nrun\nU1.tx = 0x41\nbreak c 60000\nrun\n"
                                                "echo QLXDUMPR\ndump r\n");
        const size_t sent = out.find("OK77|cycle break");
        EXPECT_NE(sent, std::string::npos) << out;
        EXPECT_NE(out.find("\nBcycle break", sent), std::string::npos) << "the byte echoed\n" << out;
        const auto ram = RamDump(out);
        ASSERT_FALSE(ram.empty()) << out;
        EXPECT_EQ(ram.at(c.txPps), 0x14) << "the TX pin's RxyPPS: the EUSART's TX/CK";
        EXPECT_EQ(ram.at(0xE24), c.rxPin) << "RXPPS: the RX pin";
    }
}

// HPWM on one channel: the pin's edges recorded by gpsim give the period (in instruction
// cycles: OSC / 4 / frequency) and the high time's share of it (duty / 255).
struct PwmPinCase {
    const char* part;
    const char* setup;  // statements before HPWM (an APFCON choice)
    int channel;
    const char* pin;    // gpsim's name of the channel's pin
    int osc, duty, freq;
};

const PwmPinCase kPwmPins[] = {
    {"16F1825", "", 2, "portc3", 4, 64, 2000},          // CCP2
    {"16F1825", "APFCON1.0 = 1\n", 2, "porta5", 4, 100, 2000},  // CCP2SEL: CCP2 on RA5
    {"16F1825", "", 3, "porta2", 8, 128, 5000},          // CCP3
    {"16F1825", "", 4, "portc1", 16, 200, 10000},        // CCP4
    {"16F1823", "", 1, "portc5", 4, 30, 1000},           // CCP1, the only one
    {"12F1822", "", 1, "porta2", 4, 180, 4000},
    {"12F1840", "APFCON.0 = 1\n", 1, "porta5", 4, 90, 3000},
    {"16F1503", "", 1, "portc5", 4, 128, 2000},          // PWM1..PWM4 modules
    {"16F1503", "", 2, "portc3", 4, 50, 2000},
    {"16F1503", "", 3, "porta2", 8, 220, 8000},
    {"16F1503", "", 4, "portc1", 4, 10, 1500},
    {"16F1705", "", 1, "portc5", 4, 128, 2000},          // CCP1, CCP2, PWM3, PWM4 routed by PPS
    {"16F1705", "", 2, "portc3", 4, 70, 2500},
    {"16F1705", "", 3, "porta2", 4, 160, 2000},
    {"16F1705", "", 4, "portc1", 8, 240, 4000},
    {"16F1709", "", 2, "portc3", 4, 100, 2000},
    {"16F1709", "", 4, "portc1", 4, 30, 2000},
};

TEST(EnhancedPinsRun, HpwmDrivesEachChannelsPinWithItsPeriodAndDuty) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const PwmPinCase& c : kPwmPins) {
        SCOPED_TRACE(std::string(c.part) + " " + c.setup + "HPWM " + std::to_string(c.channel) + ", " +
                     std::to_string(c.duty) + ", " + std::to_string(c.freq) + " on " + c.pin);
        test::TempDir dir;
        const Build b = Compile(dir, "pwm",
                                "DEFINE OSC " + std::to_string(c.osc) + "\n" + c.setup + "HPWM " + std::to_string(c.channel) +
                                    ", " + std::to_string(c.duty) + ", " + std::to_string(c.freq) + "\nPAUSE 10\ndone:\nEND\n",
                                c.part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const std::string out = Simulate(b, std::string("module library libgpsim_modules.so.0\nmodule load FileRecorder FR1\n"
                                                        "node n1\nattach n1 ") +
                                                c.pin + " FR1.pin\nFR1.digital = true\nFR1.file = \"pin.txt\"\n"
                                                        "break e _done\nbreak c 2000000\nrun\nFR1.file = \"end.txt\"\n");
        ASSERT_EQ(out.find("cycle break"), std::string::npos) << "_done not reached\n" << out;
        std::ifstream in(b.dir + "/pin.txt");
        int level = -1;
        const std::vector<sim::Edge> edges =
            sim::RecordedEdges(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), &level);
        // Before HPWM makes it an output the pin floats, and gpsim records its level wandering:
        // the edges of the first two periods are left out.
        std::vector<uint64_t> rises = sim::EdgesTo(edges, 1);
        ASSERT_GE(rises.size(), 8u) << "the pin does not toggle";
        rises.erase(rises.begin(), rises.begin() + 2);
        const double period = sim::MeanPeriod(rises);
        const double cycles = c.osc * 1e6 / 4 / c.freq;
        EXPECT_NEAR(period, cycles, cycles * 0.02) << "period in cycles";
        std::vector<sim::Pulse> highs;
        for (const sim::Pulse& p : sim::Pulses(edges, 1))
            if (p.start >= rises.front()) highs.push_back(p);
        ASSERT_GE(highs.size(), 4u);
        double high = 0;
        for (size_t i = 0; i + 1 < highs.size(); ++i) high += static_cast<double>(highs[i].width);
        high /= static_cast<double>(highs.size() - 1);
        EXPECT_NEAR(high / period, c.duty / 255.0, 0.015) << "high " << high << " of " << period << " cycles";
    }
}

// A channel the part lacks, given as a constant, stops the assembly with the part's message;
// one given in a variable does nothing (the channel's pin stays an input).
TEST(EnhancedPinsRun, HpwmChannelsThePartLacks) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::pair<const char*, const char*> cases[] = {
        {"16F1823", "HPWM channel 2: the 16F1823 has 1 HPWM channel in QLX"},
        {"16F1788", "HPWM channel 3: the 16F1788 has 2 HPWM channels in QLX"},
    };
    for (const auto& [part, message] : cases) {
        SCOPED_TRACE(part);
        test::TempDir dir;
        const Build b = Compile(dir, "lack", std::string("HPWM ") + message[13] + ", 128, 1000\nEND\n", part);
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find(message), std::string::npos) << b.err;
    }
    test::TempDir dir;
    const Build b = Compile(dir, "lackvar", "C VAR BYTE\nC = 3\nHPWM C, 128, 2000\nC = 1\nHPWM C, 128, 2000\ndone:\nEND\n",
                            "16F1823");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const auto ram = RunToLabel(b, "_done", 200000);
    ASSERT_FALSE(ram.empty());
    EXPECT_EQ(ram.at(0x8C) & 0x04, 0x04) << "RA2 (CCP3 of the 16F1825) still an input";
    EXPECT_EQ(ram.at(0x8E) & 0x20, 0x00) << "RC5, CCP1's pin, an output";
}

}  // namespace
}  // namespace qlx::e2e
