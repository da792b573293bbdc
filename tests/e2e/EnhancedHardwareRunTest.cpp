// EnhancedHardwareRunTest.cpp: the on-chip peripheral commands of the enhanced 14-bit library
// (QLX14E) run in gpsim on parts it simulates: ADCIN converting the voltages a stimulus puts on
// a channel's pin, with the channel's TRIS and ANSEL bits and the converter's registers checked;
// HPWM's Timer2 and CCP1 registers for a frequency and duty, its pin's share of high samples,
// and the pin APFCON moves CCP1 to; program memory read, written and erased.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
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

// HPWM: the registers the command leaves, checked against what they mean: the PWM frequency
// OSC / (4 x prescaler x (PR2 + 1)) and the duty register's share of the period. Timer2 and
// CCP1 lie in banks 0 and 5 on these parts (PR2 0x1B, T2CON 0x1C, CCPR1L 0x291, CCP1CON 0x293).
struct PwmCase {
    const char* part;
    int osc;
    int duty;
    const char* dutyText;  // a constant or the variable D
    int freq;
    bool freqInVariable;   // the frequency given as the variable F
    int tris, bit;         // CCP1's pin
};

const PwmCase kPwmCases[] = {
    {"16F1825", 4, 128, "128", 1000, false, 0x8E, 5},   {"16F1825", 16, 255, "D", 20000, false, 0x8E, 5},
    {"16F1823", 8, 77, "77", 40000, true, 0x8E, 5},     {"12F1822", 4, 200, "D", 245, false, 0x8C, 2},
    {"12F1840", 16, 30, "D", 1250, true, 0x8C, 2},      {"16F1788", 4, 0, "0", 3000, true, 0x8E, 2},
};

TEST(EnhancedHardwareRun, HpwmSetsPeriodPrescalerAndDuty) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const PwmCase& c : kPwmCases) {
        const std::string freqText = c.freqInVariable ? "F" : std::to_string(c.freq);
        SCOPED_TRACE(std::string(c.part) + " OSC " + std::to_string(c.osc) + " HPWM 1, " + c.dutyText + ", " + freqText +
                     " (" + std::to_string(c.freq) + " Hz)");
        test::TempDir dir;
        const std::string program = "DEFINE OSC " + std::to_string(c.osc) + "\nD VAR WORD BANK1\nF VAR WORD\nD = " +
                                    std::to_string(c.duty) + "\nF = " + std::to_string(c.freq) + "\nHPWM 1, " +
                                    c.dutyText + ", " + freqText + "\ndone:\nEND\n";
        const Build b = Compile(dir, "pwm", program, c.part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const auto ram = RunWith(b, "");
        ASSERT_FALSE(ram.empty());
        const int pr2 = ram.at(0x1B), t2con = ram.at(0x1C), ccprl = ram.at(0x291), ccpcon = ram.at(0x293);
        EXPECT_EQ(t2con & 0x04, 0x04) << "TMR2 on";
        const int prescaler = (t2con & 3) == 0 ? 1 : (t2con & 3) == 1 ? 4 : 16;
        auto freqAt = [&](int steps) { return c.osc * 1e6 / (4.0 * prescaler * steps); };
        const double freq = freqAt(pr2 + 1);
        EXPECT_NEAR(freq, c.freq, c.freq * 0.02) << "PR2 " << pr2 << ", prescaler " << prescaler;
        EXPECT_LE(std::abs(freq - c.freq), std::abs(freqAt(pr2 + 2) - c.freq)) << "PR2 " << pr2;
        if (prescaler > 1) { EXPECT_GT(c.osc * 1e6 / (4.0 * prescaler / 4 * 256), c.freq); }
        EXPECT_EQ(ccpcon & 0xCF, 0x0C) << "PWM mode, single output";
        const int full = 4 * (pr2 + 1);
        EXPECT_NEAR(ccprl * 4 + ((ccpcon >> 4) & 3), std::min(std::round(c.duty * full / 255.0), 1023.0), 0.5);
        EXPECT_EQ((ram.at(c.tris) >> c.bit) & 1, 0) << "the CCP pin is an output";
    }
}

// The CCP1 pin itself (RC5 of the 16F1825): the program samples it 2000 times per duty and adds
// up the samples. The period of 251 steps (3984 Hz at 4 MHz) is prime, so the samples fall on
// every phase of it alike.
TEST(EnhancedHardwareRun, HpwmDrivesTheCcpPinWithTheDuty) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "pwmpin",
                            "HI VAR WORD[3]\nI VAR WORD\nK VAR BYTE\nD VAR BYTE\nFOR K = 0 TO 2\n"
                            "  LOOKUP K, [64, 128, 230], D\n  HPWM 1, D, 3984\n  FOR I = 1 TO 2000\n"
                            "    HI[K] = HI[K] + PORTC.5\n  NEXT I\nNEXT K\ndone:\nEND\n",
                            "16F1825");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const auto ram = RunWith(b, "");
    ASSERT_FALSE(ram.empty());
    const int hi = b.At("_HI").address;
    const int duties[3] = {64, 128, 230};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(ValueOf(ram, {hi + 2 * k, -1}, 'W') / 2000.0, duties[k] / 255.0, 0.02) << "duty " << duties[k];
}

// APFCON's CCP1SEL moves CCP1 of the 12F1822 from RA2 to RA5: HPWM then makes RA5 the output
// and leaves RA2 an input.
TEST(EnhancedHardwareRun, HpwmDrivesThePinApfconChose) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const int moved : {0, 1}) {
        SCOPED_TRACE(moved ? "CCP1SEL set" : "CCP1SEL clear");
        test::TempDir dir;
        const Build b = Compile(dir, "pwmapf", "APFCON.0 = " + std::to_string(moved) + "\nHPWM 1, 100, 2000\ndone:\nEND\n",
                                "12F1822");
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const auto ram = RunWith(b, "");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ram.at(0x8C) & 0x24, moved ? 0x04 : 0x20) << "TRISA";
    }
}

// Forms the library does not take and hardware the part lacks stop the assembly.
TEST(EnhancedHardwareRun, HpwmRefusals) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::pair<const char*, const char*> cases[] = {
        {"16F1823", "HPWM 2, 128, 1000"}, {"16F1825", "HPWM 5, 128, 1000"}, {"16F1825", "HPWM 0, 128, 1000"},
        {"16F1825", "HPWM 1, 128, 30"},   {"16LF1904", "HPWM 1, 128, 1000"},
    };
    const char* messages[] = {"HPWM channel 2: the 16F1823 has 1 HPWM channel in QLX", "HPWM channel must be 1, 2, 3 or 4",
                              "HPWM channel must be 1, 2, 3 or 4", "HPWM frequency too low for this OSC",
                              "HPWM: the 16LF1904 has no CCP module"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].second);
        test::TempDir dir;
        const Build b = Compile(dir, "refused", std::string(cases[i].second) + "\nEND\n", cases[i].first);
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find(messages[i]), std::string::npos) << b.err;
    }
}

// Program memory: POKECODE values placed at assembly time (retlw words) read back whole by
// READCODE and as a byte by PEEKCODE; words written by WRITECODE into an erased row, and a row
// erased by ERASECODE, checked by calling them: a retlw word returns its value, an erased one
// ($3FFF, addlw $FF) runs on into the next. gpsim 0.31 leaves WR set after a program memory write
// and ignores RD from then on, so the written words are not read back with READCODE here.
struct CodeCase {
    const char* part;
    int base;  // a free row of program memory on the part
};

const CodeCase kCodeCases[] = {
    {"16F1825", 0x1800},  // EEADRL ... EECON1 with EEPGD
    {"12F1822", 0x0700},
    {"16F1503", 0x0700},  // PMADRL ... PMCON1
    {"16F1709", 0x1800},
};

TEST(EnhancedHardwareRun, ProgramMemoryIsReadWrittenAndErased) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const CodeCase& c : kCodeCases) {
        SCOPED_TRACE(c.part);
        auto at = [&](int offset) {
            char text[16];
            std::snprintf(text, sizeof text, "$%X", c.base + offset);
            return std::string(text);
        };
        auto call = [&](int offset, const std::string& dest) {
            return "\tcall\t" + std::to_string((c.base + offset) & 0x7FF) + "\n\tmovwf\t" + dest + "\n";
        };
        const std::string program = "W1 VAR WORD\nP VAR BYTE BANK1\nG VAR BYTE[3]\nK VAR BYTE\n"
                                    "POKECODE @" + at(0) + ", $41, $42, 7\nREADCODE " + at(0) + ", W1\nPEEKCODE " + at(1) +
                                    ", P\nERASECODE " + at(0x20) + "\nFOR K = 0 TO 1\n  WRITECODE " + at(0x24) +
                                    " + K * 12, $3455 + K * $22\nNEXT K\nWRITECODE " + at(0x40) + ", $3411\nERASECODE " +
                                    at(0x40) + "\nWRITECODE " + at(0x41) + ", $3466\nASM\n\tmovlp\t" +
                                    std::to_string(c.base >> 8) + "\n" + call(0x24, "_G") + call(0x30, "_G + 1") +
                                    call(0x40, "_G + 2") + "\tmovlp\t0\nENDASM\ndone:\nEND\n";
        test::TempDir dir;
        const Build b = Compile(dir, "code", program, c.part);
        ASSERT_EQ(b.exitCode, 0) << program << b.out << b.err;
        const auto ram = RunWith(b, "");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ValueOf(ram, b.At("_W1"), 'W'), 0x3441u) << "retlw $41";
        EXPECT_EQ(ValueOf(ram, b.At("_P"), 'B'), 0x42u);
        const int g = b.At("_G").address;
        EXPECT_EQ(ram.at(g), 0x55) << "WRITECODE " << at(0x24);
        EXPECT_EQ(ram.at(g + 1), 0x77) << "WRITECODE " << at(0x30);
        EXPECT_EQ(ram.at(g + 2), 0x66) << "ERASECODE " << at(0x40) << " left $3FFF before the word written after it";
    }
}

}  // namespace
}  // namespace qlx::e2e
