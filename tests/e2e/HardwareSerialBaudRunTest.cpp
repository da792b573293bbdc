// Baud rates of the hardware UART across clocks: HSEROUT and HSERIN through gpsim's usart at
// rates the 8-bit divider reaches (high and low speed) and at rates only the 16-bit divider of
// the parts with SPBRGH and BRG16 reaches (1200 baud and below at 20 MHz); where neither reaches
// the rate the assembly stops.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2eHarness.h"
#include "support/DeviceList.h"

namespace qlx::e2e {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// gpsim's name of one of the part's UART pins ("portc6").
std::string UartPin(const std::string& device, const std::string& which) {
    const std::string tris = test::IncText(device, "QLX_UART_TRIS");
    const int bit = test::IncValue(device, which).value_or(-1);
    EXPECT_TRUE(!tris.empty() && bit >= 0) << device;
    return "port" + Lower(tris.substr(4)) + std::to_string(bit);
}

struct BaudCase {
    const char* device;
    int osc;
    int baud;
    const char* divider;  // what the rate needs, for the trace
};
const BaudCase kBaudCases[] = {
    {"16F887", 20, 300, "16-bit"},
    {"16F887", 20, 1200, "16-bit"},
    {"16F690", 20, 1200, "16-bit"},
    {"16F887", 4, 9600, "8-bit, high speed"},
    {"16F877A", 20, 2400, "8-bit, low speed"},
    {"16F628A", 20, 9600, "8-bit, high speed"},
};

TEST(HardwareSerialBaudRun, EchoAtTheRateTheUsartRuns) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const BaudCase& c : kBaudCases) {
        SCOPED_TRACE(std::string(c.device) + " OSC " + std::to_string(c.osc) + ", " + std::to_string(c.baud) + " baud (" +
                     c.divider + ")");
        test::TempDir dir;
        const Build b = Compile(dir, "baud",
                                "DEFINE OSC " + std::to_string(c.osc) + "\nDEFINE HSER_BAUD " + std::to_string(c.baud) +
                                    "\nA VAR BYTE\nHSEROUT [\"OK\"]\nHSERIN [A]\nHSEROUT [A + 1, \"|\"]\ndone:\nGOTO done\n",
                                c.device);
        ASSERT_EQ(b.exitCode, 0) << b.err << b.out;
        const std::string baud = std::to_string(c.baud);
        // The byte is sent once the UART is set up, before the first character has left it.
        // Ten bits a character: four characters and as much again, in cycles of OSC / 4 (the last
        // characters still leave the UART after the program reached its end).
        const uint64_t limit = 8ull * 10 * c.osc * 250000 / c.baud;
        const std::string out = Simulate(b, "module library libgpsim_modules.so.0\nfrequency " + std::to_string(c.osc * 1000000) +
                                                "\nmodule load usart U1\nU1.rxbaud = " + baud + "\nU1.txbaud = " + baud +
                                                "\nU1.console = true\nnode n1\nattach n1 " + UartPin(c.device, "QLX_UART_TX") +
                                                " U1.RXPIN\nnode n2\nattach n2 " + UartPin(c.device, "QLX_UART_RX") +
                                                " U1.TXPIN\nbreak c 300\nrun\nU1.tx = 0x61\nbreak c " + std::to_string(limit) + "\nrun\n");
        EXPECT_NE(out.find("OKb|"), std::string::npos) << out;
    }
}

TEST(HardwareSerialBaudRun, ARateNoDividerReachesStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // 20 MHz / (64 x 1200) is 260, past the 8-bit divider; the 16F877A has no 16-bit one.
    test::TempDir dir;
    const Build b = Compile(dir, "slow", "DEFINE OSC 20\nDEFINE HSER_BAUD 1200\nHSEROUT [\"A\"]\n", "16F877A");
    EXPECT_NE(b.exitCode, 0);
    EXPECT_NE((b.out + b.err).find("HSER_BAUD: this rate cannot be reached at this OSC"), std::string::npos) << b.out << b.err;
}

}  // namespace
}  // namespace qlx::e2e
