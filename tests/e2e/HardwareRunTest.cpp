// ADCIN, HPWM and the program memory commands compiled by qlx and run in gpsim: conversions of
// voltages a stimulus puts on the 16F877A's analog inputs, the CCP and TMR2 registers HPWM
// leaves for a frequency and duty and the share of time its pin is high, flash words placed,
// read, written and erased, and the assembly stopping for hardware a device lacks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// A FileStimulus module driving `pin` with the voltages of `file` (lines "cycle volts").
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

// Ten bits, right justified, the default clock and acquisition wait: AN0 read four times, 10 ms
// apart, while the stimulus steps through four voltages between the reads.
const char* kTenBitProgram = R"(DEFINE ADC_BITS 10
V VAR WORD[4] BANK1
K VAR BYTE
ADCON1 = %10001110
FOR K = 0 TO 3
  ADCIN 0, V[K]
  PAUSE 10
NEXT K
done:
END
)";

TEST(HardwareRun, AdcinConvertsTheVoltageOnAn0WithTenBits) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "adc10", kTenBitProgram, "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const double volts[4] = {0.0, 1.25, 2.5, 5.0};
    // The reads come about 10200 cycles apart from the start; the voltage changes between them.
    const auto ram = RunWith(b, Voltages(b, "FS1", "porta0", "5000 1.25\n15200 2.5\n25400 5.0\n"));
    ASSERT_FALSE(ram.empty());
    const int v = b.At("_V").address;
    for (int k = 0; k < 4; ++k) {
        const double expected = volts[k] / 5.0 * 1023.0;
        EXPECT_NEAR(ValueOf(ram, {v + 2 * k, -1}, 'W'), expected, 1.0) << volts[k] << " V";
    }
    EXPECT_EQ(ram.at(0x9F) & 0x80, 0x80) << "ADFM: right justified";
    EXPECT_EQ(ram.at(0x1F) & 0xF9, 0xC1) << "ADCON0: RC clock, channel 0, converter on";
}

// Eight bits, left justified, at 20 MHz with DEFINE ADC_CLOCK 6 (Fosc/64: ADCS2 in ADCON1)
// and a short acquisition wait; a channel in a variable, and AN5 on RE0. All pins are outputs
// at first: ADCIN makes the channel's pin an input.
const char* kEightBitProgram = R"(DEFINE OSC 20
DEFINE ADC_BITS 8
DEFINE ADC_CLOCK 6
DEFINE ADC_SAMPLEUS 20
A VAR BYTE BANK1
E VAR WORD BANK2
CH VAR BYTE
TRISA = 0
TRISE = 0
ADCON1 = 0
CH = 1
ADCIN CH, A
ADCIN 5, E
done:
END
)";

TEST(HardwareRun, AdcinWithEightBitsAndAChannelInAVariable) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "adc8", kEightBitProgram, "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunWith(b, Voltages(b, "FS1", "porta1", "1 2.5\n") + Voltages(b, "FS2", "porte0", "1 1.0\n"));
    ASSERT_FALSE(ram.empty());
    EXPECT_NEAR(ValueOf(ram, b.At("_A"), 'B'), 2.5 / 5.0 * 255.0, 1.0);
    EXPECT_NEAR(ValueOf(ram, b.At("_E"), 'W'), 1.0 / 5.0 * 255.0, 1.0);
    EXPECT_EQ(ram.at(0x9F), 0x40) << "ADCON1: left justified, ADCS2 set, the program's PCFG kept";
    EXPECT_EQ(ram.at(0x1F) & 0xF9, 0xA9) << "ADCON0: ADCS 2, channel 5, converter on";
    EXPECT_EQ(ram.at(0x85) & 0x3F, 0x02) << "TRISA: RA1 made an input";
    EXPECT_EQ(ram.at(0x89) & 0x07, 0x01) << "TRISE: RE0 made an input";
}

// HPWM: the registers the command leaves, checked against what they mean: the PWM frequency
// OSC / (4 x prescaler x (PR2 + 1)) and the duty register's share of the period.
struct PwmCase {
    const char* device;
    int osc;
    int channel;
    const char* channelText;  // a constant or the variable C
    int duty;
    const char* dutyText;  // a constant or the variable D
    int freq;
    bool freqInVariable;  // the frequency given as the variable F
};

const PwmCase kPwmCases[] = {
    {"16F628A", 4, 1, "1", 128, "128", 1000, false},  {"16F628A", 20, 1, "1", 255, "D", 20000, false},
    {"16F628A", 4, 1, "C", 0, "0", 2000, false},      {"16F877A", 20, 2, "2", 64, "D", 5000, false},
    {"16F877A", 4, 1, "1", 200, "D", 245, false},     {"16F877A", 8, 2, "C", 77, "77", 40000, false},
    {"16F877A", 20, 1, "1", 1, "1", 65000, false},    {"16F628A", 4, 1, "1", 128, "128", 1000, true},
    {"16F628A", 20, 1, "1", 100, "D", 20000, true},   {"16F877A", 20, 2, "C", 30, "D", 1250, true},
    {"16F877A", 4, 1, "1", 200, "D", 3000, true},     {"16F877A", 8, 2, "2", 250, "D", 65535, true},
};

TEST(HardwareRun, HpwmSetsPeriodPrescalerAndDuty) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const PwmCase& c : kPwmCases) {
        const std::string freqText = c.freqInVariable ? "F" : std::to_string(c.freq);
        SCOPED_TRACE(std::string(c.device) + " OSC " + std::to_string(c.osc) + " HPWM " + c.channelText + ", " +
                     c.dutyText + ", " + freqText + " (" + std::to_string(c.freq) + " Hz)");
        test::TempDir dir;
        const std::string program = "DEFINE OSC " + std::to_string(c.osc) +
                                    "\nD VAR WORD BANK1\nC VAR BYTE BANK2\nF VAR WORD\nD = " + std::to_string(c.duty) +
                                    "\nC = " + std::to_string(c.channel) + "\nF = " + std::to_string(c.freq) +
                                    "\nHPWM " + c.channelText + ", " + c.dutyText + ", " + freqText + "\ndone:\nEND\n";
        const Build b = Compile(dir, "pwm", program, c.device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const auto ram = RunWith(b, "");
        ASSERT_FALSE(ram.empty());
        const int pr2 = ram.at(0x92), t2con = ram.at(0x12);
        const int ccprl = ram.at(c.channel == 1 ? 0x15 : 0x1B), ccpcon = ram.at(c.channel == 1 ? 0x17 : 0x1D);
        EXPECT_EQ(t2con & 0x04, 0x04) << "TMR2 on";
        const int prescaler = (t2con & 3) == 0 ? 1 : (t2con & 3) == 1 ? 4 : 16;
        // PR2 gives the period nearest to the frequency asked for (within 1 % unless the steps
        // are coarser than that, as at 65535 Hz from 8 MHz).
        auto freqAt = [&](int steps) { return c.osc * 1e6 / (4.0 * prescaler * steps); };
        const double freq = freqAt(pr2 + 1);
        EXPECT_NEAR(freq, c.freq, c.freq * 0.02) << "PR2 " << pr2 << ", prescaler " << prescaler;
        EXPECT_LE(std::abs(freq - c.freq), std::abs(freqAt(pr2 + 2) - c.freq)) << "PR2 " << pr2;
        if (pr2 > 0) { EXPECT_LE(std::abs(freq - c.freq), std::abs(freqAt(pr2) - c.freq)) << "PR2 " << pr2; }
        // The smallest prescaler that reaches the frequency keeps the finest duty steps.
        if (prescaler > 1) { EXPECT_GT(c.osc * 1e6 / (4.0 * prescaler / 4 * 256), c.freq); }
        EXPECT_EQ(ccpcon & 0x0F, 0x0C) << "PWM mode";
        const int dc = ccprl * 4 + ((ccpcon >> 4) & 3);
        const int full = 4 * (pr2 + 1);
        EXPECT_NEAR(dc, std::min(std::round(c.duty * full / 255.0), 1023.0), 0.5) << "duty register " << dc;
        const bool portb = std::string(c.device) == "16F628A";
        const int tris = ram.at(portb ? 0x86 : 0x87), pin = portb ? 3 : (c.channel == 1 ? 2 : 1);
        EXPECT_EQ((tris >> pin) & 1, 0) << "the CCP pin is an output";
    }
}

// A changed duty takes effect at once, the period stays.
TEST(HardwareRun, HpwmDutyChangesWhileRunning) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "pwm2",
                            "D VAR BYTE\nSEEN VAR BYTE\nHPWM 1, 64, 4000\nPAUSE 1\nSEEN = CCPR1L\n"
                            "D = 192\nHPWM 1, D, 4000\ndone:\nEND\n");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunWith(b, "");
    ASSERT_FALSE(ram.empty());
    EXPECT_EQ(ram.at(0x92), 249) << "1 MHz / 4000 Hz: 250 steps, prescaler 1";
    EXPECT_EQ(ValueOf(ram, b.At("_SEEN"), 'B'), 251u / 4) << "64 / 255 of 1000 quarter steps is 251";
    EXPECT_EQ(ram.at(0x15) * 4 + ((ram.at(0x17) >> 4) & 3), 753) << "192 / 255 of 1000";
}

// The CCP1 pin itself: the program samples RB3 2000 times per duty and adds up the samples (the
// same code for a high and a low one, so the samples stay evenly spaced). The period of 251
// steps (3984 Hz at 4 MHz) is prime, so the samples fall on every phase of it alike.
const char* kPinProgram = R"(HI VAR WORD[3]
I VAR WORD
K VAR BYTE
D VAR BYTE
FOR K = 0 TO 2
  LOOKUP K, [64, 128, 230], D
  HPWM 1, D, 3984
  FOR I = 1 TO 2000
    HI[K] = HI[K] + PORTB.3
  NEXT I
NEXT K
done:
END
)";

TEST(HardwareRun, HpwmDrivesTheCcpPinWithTheDuty) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "pwmpin", kPinProgram);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunWith(b, "");
    ASSERT_FALSE(ram.empty());
    const int hi = b.At("_HI").address;
    const int duties[3] = {64, 128, 230};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(ValueOf(ram, {hi + 2 * k, -1}, 'W') / 2000.0, duties[k] / 255.0, 0.02) << "duty " << duties[k];
}

// A frequency in a variable below the lowest one (0 too) gets the lowest: prescaler 16, PR2 255.
TEST(HardwareRun, HpwmFrequencyInAVariableBelowTheLowest) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "pwm3",
                            "F VAR WORD\nP VAR BYTE[3]\nT VAR BYTE[3]\n"
                            "F = 0\nHPWM 1, 128, F\nP[0] = PR2\nT[0] = T2CON\n"
                            "F = 100\nHPWM 1, 128, F\nP[1] = PR2\nT[1] = T2CON\n"
                            "F = 245\nHPWM 1, 128, F\nP[2] = PR2\nT[2] = T2CON\ndone:\nEND\n");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunWith(b, "");
    ASSERT_FALSE(ram.empty());
    const int p = b.At("_P").address, t = b.At("_T").address;
    const int expectedPr2[3] = {255, 255, 254};  // 1 MHz / 245 Hz: 4082 steps, 255 of 16
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ValueOf(ram, {p + k, -1}, 'B'), static_cast<unsigned>(expectedPr2[k])) << "case " << k;
        EXPECT_EQ(ValueOf(ram, {t + k, -1}, 'B'), 0x06u) << "case " << k;
    }
}

// Program memory of the 16F877A: POKECODE values placed at assembly time (retlw words) read back
// whole by READCODE and as bytes by PEEKCODE; a four-word block written word by word with
// WRITECODE and read back; ERASECODE sets the block holding its address to $3FFF.
const char* kCodeProgram = R"(W1 VAR WORD
P VAR BYTE BANK2
R VAR WORD[4] BANK3
E VAR WORD BANK1
K VAR BYTE
POKECODE @$1800, $41, $42, 7
READCODE $1800, W1
PEEKCODE $1801, P
FOR K = 0 TO 3
  WRITECODE $1804 + K, $1000 + K * 5
NEXT K
FOR K = 0 TO 3
  READCODE $1804 + K, R[K]
NEXT K
WRITECODE $1808, $2222
WRITECODE $1809, $1111
ERASECODE $180A
READCODE $1809, E
done:
END
)";

TEST(HardwareRun, ProgramMemoryIsReadWrittenAndErasedOnThe16F877A) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "code", kCodeProgram, "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunWith(b, "");
    ASSERT_FALSE(ram.empty());
    EXPECT_EQ(ValueOf(ram, b.At("_W1"), 'W'), 0x3441u) << "retlw $41";
    EXPECT_EQ(ValueOf(ram, b.At("_P"), 'B'), 0x42u);
    const int r = b.At("_R").address;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ValueOf(ram, {r + 2 * k, -1}, 'W'), 0x1000u + 5 * k) << "word " << k;
    EXPECT_EQ(ValueOf(ram, b.At("_E"), 'W'), 0x3FFFu) << "the whole block is erased";
}

// Commands whose hardware the device lacks, and forms the library does not take: the assembly
// stops with a message naming the command.
struct Refused {
    const char* device;
    const char* statement;
    const char* message;
};

const Refused kRefused[] = {
    {"16F628A", "ADCIN 0, V", "ADCIN: the 16F628A has no analog-to-digital converter"},
    {"16F84A", "ADCIN 0, V", "ADCIN: the 16F84A has no analog-to-digital converter"},
    {"16F84A", "HPWM 1, 128, 1000", "HPWM: the 16F84A has no CCP module"},
    {"16F628A", "HPWM 2, 128, 1000", "HPWM channel 2: the 16F628A has only CCP1"},
    {"16F877A", "HPWM 3, 128, 1000", "HPWM channel must be 1 or 2"},
    {"16F877A", "HPWM 1, 128, 100", "HPWM frequency too low for this OSC"},
    {"16F877A", "USBINIT", "USBINIT: the 16F877A has no USB module"},
    {"16F628A", "USBOUT 1, B, 4, done", "USBOUT: the 16F628A has no USB module"},
    {"16F84A", "USBIN 1, B, V, done", "USBIN: the 16F84A has no USB module"},
    {"16F628A", "READCODE 0, V", "READCODE: the 16F628A cannot read or write its program memory"},
    {"16F84A", "PEEKCODE 0, V", "PEEKCODE: the 16F84A cannot read or write its program memory"},
    {"16F628A", "WRITECODE V, 1", "WRITECODE: the 16F628A cannot read or write its program memory"},
    {"16F84A", "ERASECODE 0", "ERASECODE: the 16F84A cannot read or write its program memory"},
    {"16F877A", "POKECODE 1, 2", "POKECODE needs a location (@address) before its first value"},
    {"16F628A", "POKECODE @$800, 1", "POKECODE location beyond the program memory of this device"},
};

TEST(HardwareRun, MissingHardwareStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(std::string(r.device) + ": " + r.statement);
        test::TempDir dir;
        const Build b = Compile(dir, "refused", std::string("V VAR WORD\nB VAR BYTE[4]\n") + r.statement +
                                                     "\ndone:\nEND\n", r.device);
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find(r.message), std::string::npos) << b.err;
    }
}

}  // namespace
}  // namespace qlx::e2e
