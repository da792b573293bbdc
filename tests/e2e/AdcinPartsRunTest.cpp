// ADCIN on the converter layouts of the 14-bit families, run in gpsim where it models the
// converter: a FileStimulus puts a voltage on the channel's pin, and the value read (10 bits
// right justified, 8 bits left justified) is checked against it. ADCIN makes the pin an input
// and, on parts with analog selects (ANSEL, ANSELH), analog; on PCFG parts (16F87x) the program
// makes it analog itself.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

struct AdcCase {
    const char* device;
    int channel;
    const char* pin;       // gpsim's name of the channel's pin
    const char* setup;     // the program's own lines before ADCIN ("" on parts with ANSEL)
    const char* layout;    // what differs, for the trace
};
const AdcCase kAdcCases[] = {
    {"16F877A", 1, "porta1", "ADCON1 = %00000100\n", "ADCON0 CHS2:0, ADCS1:0; ADCON1 ADFM, ADCS2, PCFG"},
    {"16F88", 2, "porta2", "", "ADCON0 CHS2:0; ADCON1 ADFM, ADCS2; ANSEL in bank 1"},
    {"16F88", 5, "portb6", "", "AN5 on PORTB"},
    {"16F887", 3, "porta3", "", "ADCON0 CHS3:0, ADCS1:0; ADCON1 ADFM; ANSEL, ANSELH in bank 3"},
    {"16F887", 12, "portb0", "", "AN12 by ANSELH"},
    {"16F690", 4, "portc0", "", "ADCON0 ADFM, CHS3:0; ADCON1 ADCS2:0; ANSEL, ANSELH in bank 2"},
    {"16F690", 10, "portb4", "", "AN10 by ANSELH"},
    {"12F675", 3, "gpio4", "", "ADCON0 ADFM, CHS1:0; ANSEL ADCS2:0 and ANS3:0"},
    {"12F683", 1, "gpio1", "", "as the 12F675"},
    {"16F684", 6, "portc2", "", "ADCON0 ADFM, CHS2:0; ADCON1 ADCS2:0; ANSEL"},
    {"16F819", 4, "porta4", "ADCON1 = %00000000\n", "ADCON1 PCFG3:0, ADCS2"},
    {"16F914", 7, "porte2", "", "ADCON0 ADFM, CHS2:0; ADCON1 ADCS2:0; ANSEL"},
    {"16F913", 4, "porta5", "", "the 28-pin part: AN4 its last channel"},
};

void PrintTo(const AdcCase& c, std::ostream* os) { *os << c.device << " AN" << c.channel; }

class AdcinParts : public ::testing::TestWithParam<AdcCase> {};

TEST_P(AdcinParts, ReadsTheVoltageOnTheChannelsPin) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const AdcCase& c = GetParam();
    SCOPED_TRACE(std::string(c.device) + " AN" + std::to_string(c.channel) + " on " + c.pin + ": " + c.layout);
    for (const int bits : {10, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        test::TempDir dir;
        const std::string ch = std::to_string(c.channel);
        // Every pin an output at first, where the part has the register: ADCIN makes the
        // channel's pin an input. The same conversion twice: 1.5 V, then 3.75 V.
        const Build b = Compile(dir, "adc",
                                "DEFINE ADC_BITS " + std::to_string(bits) + "\nV VAR WORD\nU VAR WORD\n" + c.setup +
                                    "ADCIN " + ch + ", V\nPAUSE 5\nADCIN " + ch + ", U\ndone:\nGOTO done\n",
                                c.device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        std::ofstream(b.dir + "/volts.txt") << "0 1.5\n3000 3.75\n";
        const std::string out = Simulate(b, std::string("module library libgpsim_modules.so.0\nmodule load FileStimulus FS1\n") +
                                                "FS1.file = \"volts.txt\"\nnode na\nattach na FS1.pin " + c.pin +
                                                "\nbreak e _done\nbreak c 200000\nrun\necho QLXDUMPR\ndump r\n");
        ASSERT_EQ(out.find("***ERROR"), std::string::npos) << out;
        ASSERT_EQ(out.find("cycle break"), std::string::npos) << "_done not reached\n" << out;
        const auto ram = RamDump(out);
        const double full = bits == 10 ? 1023.0 : 255.0;
        EXPECT_NEAR(ValueOf(ram, b.At("_V"), 'W'), 1.5 / 5.0 * full, 1.5);
        EXPECT_NEAR(ValueOf(ram, b.At("_U"), 'W'), 3.75 / 5.0 * full, 1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, AdcinParts, ::testing::ValuesIn(kAdcCases), [](const auto& info) {
    return std::string(info.param.device) + "_AN" + std::to_string(info.param.channel);
});

}  // namespace
}  // namespace qlx::e2e
