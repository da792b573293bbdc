// EnhancedHardwareRunTest.cpp: the on-chip peripheral commands of the enhanced 14-bit library
// (QLX14E) run in gpsim on parts it simulates: ADCIN converting the voltages a stimulus puts on
// a channel's pin, with the channel's TRIS and ANSEL bits and the converter's registers checked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// A FileStimulus module driving `pin` with the voltages of `lines` ("cycle volts").
std::string Voltages(const Build& b, const std::string& module, const std::string& pin, const std::string& lines) {
    const std::string file = module + ".txt";
    std::ofstream(b.dir + "/" + file) << "0 0.0\n" << lines;
    return "module load FileStimulus " + module + "\n" + module + ".file = \"" + file + "\"\nnode n" + module +
           "\nattach n" + module + " " + module + ".pin " + pin + "\n";
}

// Runs to _done with the stimuli given and returns the RAM there (special registers too).
std::map<int, int> RunWith(const Build& b, const std::string& stimuli) {
    const std::string out = Simulate(b, "module library libgpsim_modules.so.0\n" + stimuli +
                                            "break e _done\nbreak c 2000000\nrun\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(out.find("***ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("cycle break"), std::string::npos) << "_done not reached\n" << out;
    return RamDump(out);
}

// Ten bits, right justified, the FRC clock: AN0 (RA0) read four times, 10 ms apart, while the
// stimulus steps through four voltages between the reads.
TEST(EnhancedHardwareRun, AdcinConvertsTheVoltageOnAn0WithTenBits) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : {"16F1825", "12F1822"}) {
        SCOPED_TRACE(part);
        test::TempDir dir;
        const Build b = Compile(dir, "adc10",
                                "DEFINE ADC_BITS 10\nV VAR WORD[4] BANK1\nK VAR BYTE\nFOR K = 0 TO 3\n  ADCIN 0, V[K]\n"
                                "  PAUSE 10\nNEXT K\ndone:\nEND\n",
                                part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const auto ram = RunWith(b, Voltages(b, "FS1", "porta0", "5000 1.25\n15200 2.5\n25400 5.0\n"));
        ASSERT_FALSE(ram.empty());
        const double volts[4] = {0.0, 1.25, 2.5, 5.0};
        const int v = b.At("_V").address;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(ValueOf(ram, {v + 2 * k, -1}, 'W'), volts[k] / 5.0 * 1023.0, 1.0) << volts[k] << " V";
        EXPECT_EQ(ram.at(0x9E) & 0xF0, 0xB0) << "ADCON1: right justified, FRC clock";
        EXPECT_EQ(ram.at(0x9D) & 0x7D, 0x01) << "ADCON0: channel 0, converter on";
        EXPECT_EQ(ram.at(0x18C) & 0x01, 0x01) << "ANSELA: RA0 analog";
        EXPECT_EQ(ram.at(0x8C) & 0x01, 0x01) << "TRISA: RA0 an input";
    }
}

// Eight bits, left justified, at 16 MHz with DEFINE ADC_CLOCK 5 (Fosc/16) and a short
// acquisition wait; the channel in a variable. All pins are outputs and digital at first:
// ADCIN makes only the channel's pin an analog input.
struct EightBitCase {
    const char* part;
    int channel;
    const char* pin;     // gpsim's name of the channel's pin
    int tris, bit;       // its direction register and bit
    int ansel;           // its analog select register (the same bit)
    double volts;
};

const EightBitCase kEightBit[] = {
    {"16F1825", 6, "portc2", 0x8E, 2, 0x18E, 1.0},   // AN6 on RC2
    {"16F1823", 3, "porta4", 0x8C, 4, 0x18C, 3.5},   // AN3 on RA4
    {"12F1822", 2, "porta2", 0x8C, 2, 0x18C, 2.5},   // AN2 on RA2
    {"16F1705", 4, "portc0", 0x8E, 0, 0x18E, 4.0},   // AN4 on RC0; ADCS not named by its header
    {"16F1709", 7, "portc3", 0x8E, 3, 0x18E, 0.5},   // AN7 on RC3
};

TEST(EnhancedHardwareRun, AdcinWithEightBitsAndAChannelInAVariable) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const EightBitCase& c : kEightBit) {
        SCOPED_TRACE(std::string(c.part) + " AN" + std::to_string(c.channel));
        test::TempDir dir;
        const Build b = Compile(dir, "adc8",
                                "DEFINE OSC 16\nDEFINE ADC_BITS 8\nDEFINE ADC_CLOCK 5\nDEFINE ADC_SAMPLEUS 20\n"
                                "A VAR BYTE BANK1\nCH VAR BYTE\nTRISA = 0\n" +
                                    std::string(c.tris == 0x8E ? "TRISC = 0\n" : "") + "CH = " +
                                    std::to_string(c.channel) + "\nADCIN CH, A\ndone:\nEND\n",
                                c.part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const auto ram = RunWith(b, Voltages(b, "FS1", c.pin, "1 " + std::to_string(c.volts) + "\n"));
        ASSERT_FALSE(ram.empty());
        EXPECT_NEAR(ValueOf(ram, b.At("_A"), 'B'), c.volts / 5.0 * 255.0, 1.0);
        EXPECT_EQ(ram.at(0x9E) & 0xF0, 0x50) << "ADCON1: left justified, Fosc/16";
        EXPECT_EQ(ram.at(0x9D) & 0x7D, (c.channel << 2) | 1) << "ADCON0: the channel, converter on";
        // RA3 is an input only (MCLR), its TRIS bit always reads 1.
        EXPECT_EQ(ram.at(c.tris) & (c.tris == 0x8C ? 0xF7 : 0xFF), 1 << c.bit) << "only the channel's pin made an input";
        EXPECT_EQ(ram.at(c.ansel), 1 << c.bit) << "only the channel's pin made analog";
    }
}

// The 12-bit converter of the 16F1788: ADRMD gives a 10-bit result, and the negative input is
// the reference (ADCON2's CHSN all ones) rather than AN0 as at reset. (gpsim converts only
// the first channels of this part: AN1 on RA1.)
TEST(EnhancedHardwareRun, AdcinOnTheTwelveBitConverterOfThe16F1788) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "adc1788", "DEFINE ADC_BITS 10\nV VAR WORD\nADCIN 1, V\ndone:\nEND\n", "16F1788");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const auto ram = RunWith(b, Voltages(b, "FS1", "porta1", "1 2.0\n"));
    ASSERT_FALSE(ram.empty());
    EXPECT_NEAR(ValueOf(ram, b.At("_V"), 'W'), 2.0 / 5.0 * 1023.0, 1.0);
    EXPECT_EQ(ram.at(0x9F) & 0x0F, 0x0F) << "ADCON2: negative channel the reference";
    EXPECT_EQ(ram.at(0x9D) & 0xFD, 0x85) << "ADCON0: 10-bit result, channel 1, converter on";
    EXPECT_EQ(ram.at(0x18C) & 0x02, 0x02) << "ANSELA: RA1 analog";
}

}  // namespace
}  // namespace qlx::e2e
