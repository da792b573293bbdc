// Pic18HardwareRunTest.cpp: ADCIN and HPWM on PIC18 parts compiled by qlx and run in gpsim:
// conversions of voltages a stimulus puts on the analog inputs of the 18F452, 18F4550 and
// 18F26K22 (three converter layouts: ADCS split over ADCON0/ADCON1, ADCON2 with PCFG in ADCON1,
// ADCON2 with ANSELx selects), the CCP and Timer 2 registers HPWM leaves and the share of time
// its pin is high, program memory placed by POKECODE, read, erased and written a write block at a
// time, and the messages of parts whose modules QLX does not know.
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

std::map<int, int> RunWith(const Build& b, const std::string& stimuli) {
    const std::string out = Simulate(b, "module library libgpsim_modules.so.0\n" + stimuli +
                                            "break e _done\nbreak c 2000000\nrun\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(out.find("***ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("cycle break"), std::string::npos) << "_done not reached\n" << out;
    return RamDump(out);
}

// Ten bits, right justified: AN0 (RA0) read four times, 10 ms apart, while the stimulus steps
// through four voltages; then eight bits of AN1 (RA1), the channel chosen at run time. ADCON1
// makes AN0..AN3 analog on the PCFG parts (the K22's selects are set by ADCIN).
const char* kProgram = R"(DEFINE ADC_BITS @BITS
V VAR WORD[4] BANK1
K VAR BYTE
CH VAR BYTE
AV VAR WORD
@ADCON1
FOR K = 0 TO 3
  ADCIN 0, V[K]
  PAUSE 10
NEXT K
CH = 1
ADCIN CH, AV
done:
END
)";

struct Part {
    const char* device;
    const char* adcon1;  // the program's line that makes AN0..AN3 analog, or none
};
const Part kParts[] = {
    {"18F452", "ADCON1 = %10000100"},   // PCFG 0100: AN0, AN1, AN3 analog
    {"18F4550", "ADCON1 = %00001011"},  // PCFG 1011: AN0..AN3 analog
    {"18F26K22", ""},
    {"18F6520", "ADCON1 = %00001011"},  // PCFG 1011: AN0..AN3 analog
};

TEST(Pic18HardwareRun, AdcinConvertsTheVoltagesOnTheAnalogInputs) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const Part& part : kParts)
        for (int bits : {10, 8}) {
            SCOPED_TRACE(std::string(part.device) + " " + std::to_string(bits) + " bits");
            std::string program = kProgram;
            program.replace(program.find("@BITS"), 5, std::to_string(bits));
            program.replace(program.find("@ADCON1"), 7, part.adcon1);
            test::TempDir dir;
            const Build b = Compile(dir, "adc", program, part.device);
            ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
            const double volts[4] = {0.0, 1.25, 2.5, 5.0};
            const auto ram = RunWith(b, Voltages(b, "FS1", "porta0", "5000 1.25\n15200 2.5\n25400 5.0\n") +
                                            Voltages(b, "FS2", "porta1", "100 3.75\n"));
            ASSERT_FALSE(ram.empty());
            const double full = bits == 10 ? 1023.0 : 255.0;
            const int v = b.At("_V").address;
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(ValueOf(ram, {v + 2 * k, -1}, 'W'), volts[k] / 5.0 * full, 1.0) << volts[k] << " V";
            EXPECT_NEAR(ValueOf(ram, b.At("_AV"), 'W'), 0.75 * full, 1.0) << "AN1 at 3.75 V";
            // TRISA: RA0 and RA1 made inputs; on the K22, ANSELA: the two made analog.
            EXPECT_EQ(ram.at(0xF92) & 0x03, 0x03);
            if (std::string(part.device) == "18F26K22") {
                EXPECT_EQ(ram.at(0xF38) & 0x03, 0x03);
            }
        }
}

// The motor-control parts choose channels in groups (ADCHS) and the J94 parts have a converter
// without ADCON0: layouts ADCIN does not drive.
TEST(Pic18HardwareRun, AdcinStopsWhereThePinsAreNotKnown) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : {"18F4431", "18F97J94"}) {
        SCOPED_TRACE(part);
        test::TempDir dir;
        const Build b = Compile(dir, "adc", "V VAR WORD\nADCIN 0, V\nEND\n", part);
        EXPECT_NE(b.exitCode, 0);
        EXPECT_NE(b.err.find(std::string("ADCIN: the ") + part +
                             " has an analog-to-digital converter whose pins or layout QLX does not know"),
                  std::string::npos)
            << b.err;
    }
}

// ADC_BITS against the converter's resolution: 12 only where the converter has 12 bits (the K80,
// K90 and 18F4523 converters; ADC_BITS 10 there takes the top 10 bits), 8 and 10 everywhere.
TEST(Pic18HardwareRun, AdcBitsAreCheckedAgainstTheConvertersResolution) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const struct {
        const char* device;
        int bits;
        const char* message;  // empty: the program assembles
    } cases[] = {
        {"18F452", 12, "ADC_BITS 12: the converter of the 18F452 gives 10 bits"},
        {"18F45K50", 12, "ADC_BITS 12: the converter of the 18F45K50 gives 10 bits"},
        {"18F452", 9, "ADC_BITS must be 8, 10 or 12"},
        {"18F26K80", 12, ""}, {"18F26K80", 10, ""}, {"18F26K80", 8, ""},
        {"18F87K22", 12, ""}, {"18F4523", 12, ""}, {"18F4523", 10, ""}, {"18F45K50", 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " ADC_BITS " + std::to_string(c.bits));
        test::TempDir dir;
        const Build b = Compile(dir, "adc", "DEFINE ADC_BITS " + std::to_string(c.bits) + "\nV VAR WORD\nADCIN 3, V\nEND\n", c.device);
        if (*c.message == 0) {
            EXPECT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        } else {
            EXPECT_NE(b.exitCode, 0);
            EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
        }
    }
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
    {"18F452", 4, 1, "1", 128, "128", 1000, false},    {"18F452", 20, 2, "C", 255, "D", 20000, false},
    {"18F452", 40, 1, "1", 64, "D", 5000, true},       {"18F4550", 20, 1, "C", 0, "0", 2000, false},
    {"18F4550", 48, 2, "2", 200, "D", 40000, true},    {"18F4550", 8, 1, "1", 77, "77", 500, true},
    {"18F26K22", 16, 1, "1", 1, "1", 65000, false},    {"18F26K22", 64, 2, "C", 30, "D", 16000, true},
    {"18F26K22", 4, 2, "2", 250, "D", 3000, false},
    {"18F6520", 20, 1, "1", 100, "D", 10000, false},   {"18F6520", 10, 2, "C", 180, "180", 2500, true},
};

TEST(Pic18HardwareRun, HpwmSetsPeriodPrescalerAndDuty) {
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
        const std::string n = std::to_string(c.channel);
        const int pr2 = ram.at(b.At("PR2").address), t2con = ram.at(b.At("T2CON").address);
        const int ccprl = ram.at(b.At("CCPR" + n + "L").address), ccpcon = ram.at(b.At("CCP" + n + "CON").address);
        EXPECT_EQ(t2con & 0x04, 0x04) << "TMR2 on";
        const int prescaler = (t2con & 3) == 0 ? 1 : (t2con & 3) == 1 ? 4 : 16;
        auto freqAt = [&](int steps) { return c.osc * 1e6 / (4.0 * prescaler * steps); };
        const double freq = freqAt(pr2 + 1);
        EXPECT_NEAR(freq, c.freq, c.freq * 0.02) << "PR2 " << pr2 << ", prescaler " << prescaler;
        EXPECT_LE(std::abs(freq - c.freq), std::abs(freqAt(pr2 + 2) - c.freq)) << "PR2 " << pr2;
        if (pr2 > 0) {
            EXPECT_LE(std::abs(freq - c.freq), std::abs(freqAt(pr2) - c.freq)) << "PR2 " << pr2;
        }
        if (prescaler > 1) {
            EXPECT_GT(c.osc * 1e6 / (4.0 * prescaler / 4 * 256), c.freq) << "the smallest prescaler that reaches";
        }
        EXPECT_EQ(ccpcon & 0x0F, 0x0C) << "PWM mode";
        const int dc = ccprl * 4 + ((ccpcon >> 4) & 3);
        const int full = 4 * (pr2 + 1);
        EXPECT_NEAR(dc, std::min(std::round(c.duty * full / 255.0), 1023.0), 0.5) << "duty register " << dc;
        // CCP1 on RC2, CCP2 on RC1 (the CCP2MX default) on every part of the table.
        EXPECT_EQ((ram.at(b.At("TRISC").address) >> (c.channel == 1 ? 2 : 1)) & 1, 0) << "the CCP pin is an output";
    }
}

// The CCP1 pin itself: the program samples RC2 2000 times per duty and adds up the samples. The
// period of 251 steps (3984 Hz at 4 MHz) is prime, so the samples fall on every phase of it alike.
const char* kPinProgram = R"(HI VAR WORD[3]
I VAR WORD
K VAR BYTE
D VAR BYTE
FOR K = 0 TO 2
  LOOKUP K, [64, 128, 230], D
  HPWM 1, D, 3984
  FOR I = 1 TO 2000
    HI[K] = HI[K] + PORTC.2
  NEXT I
NEXT K
done:
END
)";

TEST(Pic18HardwareRun, HpwmDrivesTheCcpPinWithTheDuty) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* part : {"18F452", "18F4550", "18F26K22", "18F6520"}) {
        SCOPED_TRACE(part);
        test::TempDir dir;
        const Build b = Compile(dir, "pwmpin", kPinProgram, part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const auto ram = RunWith(b, "");
        ASSERT_FALSE(ram.empty());
        const int hi = b.At("_HI").address;
        const int duties[3] = {64, 128, 230};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(ValueOf(ram, {hi + 2 * k, -1}, 'W') / 2000.0, duties[k] / 255.0, 0.02) << "duty " << duties[k];
    }
}

TEST(Pic18HardwareRun, HpwmStopsWhereTheModuleIsNotKnown) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const struct {
        const char* device;
        const char* statement;
        const char* message;
    } cases[] = {
        {"18F1220", "HPWM 2, 128, 1000", "HPWM channel 2: the 18F1220 has only CCP1"},
        {"18F2439", "HPWM 1, 128, 1000", "HPWM: the 18F2439 has a CCP module whose pin or registers QLX does not know"},
        {"18F452", "HPWM 3, 128, 1000", "HPWM channel must be 1 or 2"},
        {"18F46J11", "HPWM 1, 128, 1000",
         "HPWM: the 18F46J11 has a CCP module whose output pins are remappable (RPINRn, RPORn); QLX does not route them"},
        {"18F26K80", "HPWM 2, 128, 1000", "HPWM channel 2: the 18F26K80 has only CCP1"},
        {"18F66K80", "HPWM 1, 128, 1000", "HPWM: the 18F66K80 has a CCP module whose pin or registers QLX does not know"},
        {"18F87K90", "HPWM 2, 128, 1000", "HPWM channel 2: the 18F87K90 has only CCP1"},
        {"18F4580", "HPWM 2, 128, 1000", "HPWM channel 2: the 18F4580 has only CCP1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        test::TempDir dir;
        const Build b = Compile(dir, "pwm", std::string(c.statement) + "\nEND\n", c.device);
        EXPECT_NE(b.exitCode, 0);
        EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
    }
}

// Program memory by byte address: POKECODE words read back whole by READCODE and as a byte by
// PEEKCODE; ERASECODE of a poked word, the next erase block untouched; a write block written
// word by word after ERASECODE and read back. gpsim reads an erased word as 0 (the part: $FFFF),
// so the erase shows as the poked value gone. gpsim 0.31 holds 8 bytes of table writes on every
// PIC18 part (each TBLWT lands in the 8-byte buffer at its address's low bits; WR programs them at
// the table pointer's 8-byte boundary): of a larger write block only the last 8 bytes reach the
// simulated memory, and only when the routine starts the write once, after the block's last word.
const char* kCodeProgram = R"(W1 VAR WORD
P VAR BYTE BANK2
R VAR WORD[32] BANK3
E VAR WORD BANK1
GONE VAR WORD
K VAR BYTE
POKECODE @$@@00, $4142, 7
POKECODE @$@@80, $1234, $5678
POKECODE @$@@C0, $ABCD
READCODE $@@00, W1
PEEKCODE $@@01, P
ERASECODE $@@80
READCODE $@@80, GONE
READCODE $@@C0, E
ERASECODE $@@40
FOR K = 0 TO @WORDS - 1
  WRITECODE $@@40 + K * 2, $1000 + K * 5
NEXT K
FOR K = 0 TO @WORDS - 1
  READCODE $@@40 + K * 2, R[K]
NEXT K
done:
END
)";

TEST(Pic18HardwareRun, ProgramMemoryIsReadErasedAndWrittenInBlocks) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const struct {
        const char* part;
        int block, erase;  // the write and erase blocks in bytes
        bool simulated;    // gpsim 0.31 simulates the part
        const char* page;  // the high byte of the addresses used (the 18F14K22 has 16K bytes)
    } parts[] = {{"18F452", 8, 64, true, "60"},     {"18F4550", 32, 64, true, "60"},   {"18F6520", 8, 64, true, "60"},
                 {"18F4520", 32, 64, true, "60"},   {"18F2620", 64, 64, true, "60"},   {"18F26K22", 64, 64, true, "60"},
                 {"18F14K22", 16, 64, true, "30"},  {"18F25K20", 32, 64, false, "60"}, {"18F46J11", 64, 1024, false, "60"}};
    for (const auto& [part, block, erase, simulated, page] : parts) {
        SCOPED_TRACE(part);
        std::string program = kCodeProgram;
        for (size_t at; (at = program.find("@WORDS")) != std::string::npos;) program.replace(at, 6, std::to_string(block / 2));
        for (size_t at; (at = program.find("@@")) != std::string::npos;) program.replace(at, 2, page);
        test::TempDir dir;
        const Build b = Compile(dir, "code", program, part);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        auto written = b.symbols.find("QLX_FLASH_WRITE");
        ASSERT_NE(written, b.symbols.end());
        EXPECT_EQ(std::stoi(written->second, nullptr, 16), block) << "the write block the routine completes";
        auto erased = b.symbols.find("QLX_FLASH_ERASE");
        ASSERT_NE(erased, b.symbols.end());
        EXPECT_EQ(std::stoi(erased->second, nullptr, 16), erase) << "the erase block";
        if (!simulated) continue;
        const auto ram = RunWith(b, "");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ValueOf(ram, b.At("_W1"), 'W'), 0x4142u);
        EXPECT_EQ(ValueOf(ram, b.At("_P"), 'B'), 0x41u) << "the high byte of the first word";
        EXPECT_NE(ValueOf(ram, b.At("_GONE"), 'W'), 0x1234u) << "erased";
        EXPECT_EQ(ValueOf(ram, b.At("_E"), 'W'), 0xABCDu) << "the next 64-byte block is untouched";
        // The last 8 bytes hold their words; the words before them were in gpsim's buffer, written
        // over before the one write at the block's end (a write after every 8 bytes would keep them).
        const int r = b.At("_R").address;
        for (int k = 0; k < block / 2; ++k) {
            const unsigned word = ValueOf(ram, {r + 2 * k, -1}, 'W');
            if (2 * k >= block - 8) {
                EXPECT_EQ(word, 0x1000u + 5 * k) << "word " << k;
            } else {
                EXPECT_NE(word, 0x1000u + 5 * k) << "word " << k << " written before the block was complete";
            }
        }
    }
}

TEST(Pic18HardwareRun, ProgramMemoryWritesStopWhereTheBlockIsNotKnown) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const struct {
        const char* part;
        const char* lack;
    } cases[] = {
        {"18F1230", "QLX does not know the program memory write block of the 18F1230"},
        {"18F2410", "the device header of the 18F2410 names no EECON1 with FREE, or no TABLAT"},
    };
    for (const auto& [part, lack] : cases)
        for (const char* statement : {"WRITECODE $1000, 5", "ERASECODE $1000"}) {
            SCOPED_TRACE(std::string(part) + ": " + statement);
            test::TempDir dir;
            const Build b = Compile(dir, "code", std::string("W VAR WORD\nREADCODE $100, W\n") + statement + "\nEND\n", part);
            EXPECT_NE(b.exitCode, 0);
            const std::string command = std::string(statement).substr(0, 9);
            EXPECT_NE(b.err.find(command + ": " + lack), std::string::npos) << b.err;
        }
}

}  // namespace
}  // namespace qlx::e2e
