// EnhancedPartsRunTest.cpp: the enhanced 14-bit parts and their library (QLX14E). Every part
// gendev wrote processor files for compiles and assembles the core program, one test per part
// so that ctest runs them in parallel; the parts gpsim simulates run it and give its values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// Statements of every group the core library implements, with the pins named as port bits
// (PORTA.0 and PORTA.1 exist on every part of the class) and one chosen at run time.
const char* kCoreProgram = R"(
W1 VAR WORD
W2 VAR WORD BANK1
B1 VAR BYTE
T1 VAR BIT
ARR VAR WORD[4] BANK1
BA VAR BIT[12]
I VAR BYTE
R VAR WORD
W1 = 1234
W2 = W1 / 7 + W1 * 3 - (W1 // 9)
B1 = W1 << 2 | W2 >> 1 & $F0F0
T1 = W1 > W2
FOR I = 0 TO 3
    ARR[I] = I * 300
    BA[I] = T1
NEXT I
IF W1 <> W2 THEN
    HIGH PORTA.0
    LOW PORTA.1
    TOGGLE I
ENDIF
LOOKUP B1, [1, 2, 3], W2
LOOKDOWN W2, [3, 2, 1], B1
BRANCH B1, [l1, l2]
l1:
GOSUB sub
PAUSE 1
PAUSEUS 100
R = SQR W1 + SIN B1 + (NCD W1) + (DCD 3) + (W1 REV 4) + (W1 DIG 2) + ABS W2 + (W1 MIN W2) + (W1 ** W2)
R = DIV32 7
SWAP W1, W2
RANDOM W1
PEEK $20, B1
POKE $21, B1
CLEAR
l2:
END
sub:
RETURN
)";

// READ and WRITE: they assemble on a part with data EEPROM and stop with the part's own
// message elsewhere.
const char* kEepromProgram = "B VAR BYTE\nWRITE 3, 77\nREAD 3, B\nEND\n";

// Formatted output and input: the software serial commands assemble everywhere, the EUSART's
// only where the part has one whose pins are known, and the assembly stops with the part's own
// message elsewhere.
const char* kSerialProgram = R"(B VAR BYTE
W VAR WORD
A VAR BYTE[4]
SEROUT2 PORTA.0, 84, ["x", DEC W, STR A\2]
SEROUT PORTA.0, 2, ["y", #W]
SERIN PORTA.1, 2, 100, gone, B
DEBUG "a", HEX B
gone:
HSEROUT [DEC W, 13]
HSERIN 50, gone, [DEC W, STR A\3]
END
)";

// The command groups that work on port bits in software, one program each: the timed pin
// commands, clocked serial, 1-wire with LCDOUT, X-10. PORTA.0 and PORTA.1 exist on every part.
const char* const kPinGroupPrograms[] = {
    "B VAR BYTE\nW VAR WORD\nPULSOUT PORTA.0, 100\nPULSIN PORTA.1, 1, W\nCOUNT PORTA.1, 10, W\n"
    "RCTIME PORTA.1, 0, W\nFREQOUT PORTA.0, 10, 440\nSOUND PORTA.0, [60, 5]\nPWM PORTA.0, 128, 10\n"
    "BUTTON PORTA.1, 0, 100, 10, B, 1, gone\nNAP 1\ngone:\nEND\n",
    "B VAR BYTE\nW VAR WORD\nA VAR BYTE[4]\nSHIFTOUT PORTA.0, PORTA.1, 1, [B, W\\12]\nSHIFTIN PORTA.0, PORTA.1, 0, [B]\n"
    "I2CWRITE PORTA.0, PORTA.1, $A0, 5, [B, STR A\\2], gone\nI2CREAD PORTA.0, PORTA.1, $A0, 5, [B, STR A\\2], gone\n"
    "gone:\nEND\n",
    "B VAR BYTE\nW VAR WORD\nA VAR BYTE[4]\nOWOUT PORTA.0, 1, [B, STR A\\2]\nOWIN PORTA.0, 0, [B, STR A\\2]\n"
    "LCDOUT $FE, 1, \"x\", DEC W\nEND\n",
    "B VAR BYTE\nW VAR WORD\nXOUT PORTA.0, PORTA.1, [B\\W]\nEND\n",
};

// One program per peripheral command group: the .INC line that says the part has the module,
// the program, and the start of the refusal elsewhere.
struct ModuleProgram {
    std::string has, program, refusal;
};
const ModuleProgram kModulePrograms[] = {
    {"QLX_HAS_ADC\tEQU\t1", "W VAR WORD\nC VAR BYTE\nADCIN 0, W\nADCIN C, W\nEND\n", "ADCIN"},
    {"QLX_HAS_CCP\tEQU\t1", "W VAR WORD\nC VAR BYTE\nHPWM 1, W, 2000\nHPWM C, 10, W\nEND\n", "HPWM"},
    {"QLX_PWM_CHANNELS\tEQU\t4", "HPWM 4, 10, 1000\nEND\n", "HPWM channel 4"},
    {"QLX_HAS_FLASHRW\tEQU\t1", "W VAR WORD\nB VAR BYTE\nREADCODE W, W\nPEEKCODE 5, B\nERASECODE W\nWRITECODE W, B\nEND\n",
     "READCODE"},
};

bool HasUart(const std::string& part) {
    const std::string inc = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + part + ".INC");
    return inc.find("QLX_HAS_UART\tEQU\t1") != std::string::npos;
}

class EveryEnhancedPart : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryEnhancedPart, CompilesAndAssemblesTheCoreProgram) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string& part = GetParam();
    test::TempDir dir;
    const Build core = Compile(dir, "core", kCoreProgram, part);
    const std::string inc = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + part + ".INC");
    // The core program takes about 1K words: on the parts of 1024 words it may not fit, and then
    // the build must say so instead of letting the code wrap around.
    const size_t end = inc.find("QLX_CODE_END\tEQU\t");
    const unsigned words = end == std::string::npos ? 0 : std::stoul(inc.substr(end + 17), nullptr, 16) + 1;
    const std::string tooLarge = "the part has " + std::to_string(words) + ")";
    if (words <= 1024 && core.exitCode != 0) {
        EXPECT_NE(core.err.find(tooLarge), std::string::npos) << core.out << core.err;
    } else {
        EXPECT_EQ(core.exitCode, 0) << core.out << core.err;
    }

    const Build eeprom = Compile(dir, "eeprom", kEepromProgram, part);
    if (inc.find("QLX_HAS_EEPROM\tEQU\t1") != std::string::npos) {
        EXPECT_EQ(eeprom.exitCode, 0) << eeprom.out << eeprom.err;
    } else {
        EXPECT_NE(eeprom.exitCode, 0);
        EXPECT_NE(eeprom.err.find("WRITE: the " + part + " has no data EEPROM"), std::string::npos) << eeprom.err;
    }

    // A group the part has too little program memory for stops with the library's message.
    for (const char* program : kPinGroupPrograms) {
        const Build group = Compile(dir, "group", program, part);
        if (group.exitCode != 0) {
            EXPECT_NE(group.err.find("Program memory exceeded"), std::string::npos) << program << group.out << group.err;
        }
    }

    // The peripheral commands: each assembles where the part's .INC says it has the module the
    // library drives, and stops with the part's own message elsewhere.
    for (const auto& [has, program, refusal] : kModulePrograms) {
        const Build module = Compile(dir, "module", program, part);
        if (inc.find(has) != std::string::npos) {
            EXPECT_EQ(module.exitCode, 0) << program << module.out << module.err;
        } else {
            EXPECT_NE(module.exitCode, 0) << program;
            EXPECT_NE(module.err.find(refusal + (": the " + part + " ")), std::string::npos) << program << module.err;
        }
    }

    const Build serial = Compile(dir, "serial", kSerialProgram, part);
    if (HasUart(part)) {
        EXPECT_EQ(serial.exitCode, 0) << serial.out << serial.err;
    } else {
        EXPECT_NE(serial.exitCode, 0);
        EXPECT_NE(serial.err.find("HSEROUT: the " + part + " has "), std::string::npos) << serial.err;
    }
}

INSTANTIATE_TEST_SUITE_P(DevicesTsv, EveryEnhancedPart, ::testing::ValuesIn(PartsOfClass("PIC14E")),
                         [](const auto& info) { return info.param; });

TEST(EnhancedParts, DevicesTsvListsEveryEnhancedPartButTheOnesLeftOut) {
    // gpasm -l14e lists 136 parts; for the two 16(L)F1458 gpasm -s has no data, and gendev
    // takes their configuration words from the header and their common RAM from the linker script.
    EXPECT_GE(PartsOfClass("PIC14E").size(), 136u);
}

// The values of a small program, read back from RAM: it fits the smallest simulated part
// (12F1822: 80 bytes in bank 0, 32 in bank 1) and spreads its variables over two banks.
const char* kValueProgram = R"(
W1 VAR WORD
W2 VAR WORD BANK1
B1 VAR BYTE
B2 VAR BYTE BANK1
ARR VAR WORD[4] BANK1
BA VAR BIT[12]
I VAR BYTE
R0 VAR WORD
R1 VAR WORD
R2 VAR WORD BANK1
R3 VAR BYTE
R4 VAR WORD
R5 VAR WORD BANK1
R6 VAR WORD
R7 VAR WORD
R8 VAR BYTE BANK1
R9 VAR BYTE
R10 VAR WORD
R11 VAR BYTE
R12 VAR BYTE BANK1
R13 VAR BYTE
R14 VAR WORD
R15 VAR BIT
W1 = 1234
W2 = 567
B1 = 200
B2 = 7
R0 = W1 + W2
R1 = W1 - W2 * B2
R2 = W1 / B2
R3 = W1 // B2
R4 = (W1 << 3) | (B1 >> 2)
R5 = (W1 MIN W2) + (B1 MAX B2)
R6 = SQR W1 + NCD W2 + (W1 ** W2)
FOR I = 0 TO 3
    ARR[I] = I * W2
NEXT I
R7 = ARR[3] - ARR[1]
BA[I + 5] = 1
R8 = BA[9] + BA[8] * 2
IF W1 > W2 AND B1 <> B2 THEN
    R9 = 1
ELSE
    R9 = 2
ENDIF
LOOKUP B2 - 5, [10, 20, 30, 40], R10
LOOKDOWN 30, [10, 20, 30], R11
BRANCH B2 - 6, [lab0, lab1]
lab0:
R12 = 100
GOTO labend
lab1:
R12 = 200
labend:
GOSUB sub
R13 = R13 + 1
R14 = -W2
R15 = W2 >= W1
HIGH PORTA.0
done:
END
sub:
R13 = 41
RETURN
)";

struct Expected {
    const char* name;
    char kind;
    unsigned value;
};

const Expected kValues[] = {
    {"_R0", 'W', 1234 + 567},
    {"_R1", 'W', (1234 - 567 * 7) & 0xFFFF},
    {"_R2", 'W', 1234 / 7},
    {"_R3", 'B', 1234 % 7},
    {"_R4", 'W', ((1234 << 3) | (200 >> 2)) & 0xFFFF},
    {"_R5", 'W', 567 + 200},
    {"_R6", 'W', 35 + 10 + ((1234 * 567) >> 16)},
    {"_R7", 'W', 3 * 567 - 567},
    {"_R8", 'B', 1},
    {"_R9", 'B', 1},
    {"_R10", 'W', 30},
    {"_R11", 'B', 2},
    {"_R12", 'B', 200},
    {"_R13", 'B', 42},
    {"_R14", 'W', (0x10000 - 567) & 0xFFFF},
    {"_R15", 'T', 0},
};

class SimulatedEnhancedPart : public ::testing::TestWithParam<std::string> {};

TEST_P(SimulatedEnhancedPart, CoreProgramGivesTheLibraryValues) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "values", kValueProgram, GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    for (const Expected& e : kValues) EXPECT_EQ(ValueOf(ram, b.At(e.name), e.kind), e.value) << e.name;
    // The variables really lie in two banks, and the pin is driven through its latch.
    EXPECT_EQ(b.At("_W2").address / 0x80, 1);
    EXPECT_EQ(ValueOf(ram, {0x10C, 0}, 'T'), 1u) << "LATA.0";
    EXPECT_EQ(ValueOf(ram, {0x08C, 0}, 'T'), 0u) << "TRISA.0";
}

// The enhanced parts gpsim 0.31 simulates, and an LF twin.
INSTANTIATE_TEST_SUITE_P(Gpsim, SimulatedEnhancedPart,
                         ::testing::Values("12F1822", "12F1840", "16F1503", "16F1705", "16F1709", "16F1788", "16F1823",
                                           "16F1825", "16LF1825"),
                         [](const auto& info) { return info.param; });

// Timing on this core: PAUSE 10 is 10 ms within 1 % (plus the call), 10000 cycles at 4 MHz and
// four times as many at 16 MHz (the internal oscillator's IRCF bits); a PULSOUT unit is 40/OSC
// microseconds, 10 cycles at any clock, so 100 units are 1000 cycles plus the set-up.
TEST(EnhancedParts, PauseAndPulsoutScaleToTheClock) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const int osc : {4, 16}) {
        SCOPED_TRACE(std::to_string(osc) + " MHz");
        test::TempDir dir;
        const Build b = Compile(dir, "timing",
                                "DEFINE OSC " + std::to_string(osc) +
                                    "\nLOW PORTA.0\nstart:\nPAUSE 10\nmid:\nPULSOUT PORTA.0, 100\ndone:\nEND\n",
                                "16F1825");
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const std::string output = Simulate(b, "break e _start\nbreak e _mid\nbreak e _done\nrun\nrun\nrun\n");
        const std::vector<uint64_t> cycles = BreakCycles(output);
        ASSERT_EQ(cycles.size(), 3u) << output;
        const double pause = static_cast<double>(cycles[1] - cycles[0]);
        EXPECT_GE(pause, 10000.0 * osc / 4);
        EXPECT_LE(pause, 10000.0 * osc / 4 * 1.01 + 40);
        const uint64_t pulse = cycles[2] - cycles[1];
        EXPECT_GE(pulse, 1000u);
        EXPECT_LE(pulse, 1000u + 120);
    }
}

// The 64-pin parts keep PORTF and PORTG in bank 5: their direction registers lie one bank above
// (TRISF 0x30C), not at the port's address with bit 7 set, which is the port itself. HIGH must
// select bank 6 for the direction bit and bank 5 for the port.
TEST(EnhancedParts, PortsInAnOddBankReachTheirDirectionRegister) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build build = Compile(dir, "portf", "HIGH PORTF.1\nEND\n", "16F1947");
    ASSERT_EQ(build.exitCode, 0) << build.out << build.err;
    const std::string lst = test::ReadFile(build.File(".lst"));
    // Listing lines "ADDR   CODE ...": movlb 6 (0026), bcf 0x0C,1 (108C), movlb 5 (0025),
    // bsf 0x0C,1 (148C), in this order.
    const size_t direction = lst.find("0026               M         movlb   (((PORTF) + 0x80)");
    ASSERT_NE(direction, std::string::npos) << lst;
    const size_t clear = lst.find("108C               M         bcf     (PORTF) + 0x80, 001h", direction);
    const size_t bank = lst.find("0025               M         movlb", clear);
    const size_t set = lst.find("148C               M         bsf     QLXOUTREG, 001h", bank);
    EXPECT_NE(clear, std::string::npos);
    EXPECT_NE(bank, std::string::npos);
    EXPECT_NE(set, std::string::npos);
}

}  // namespace
}  // namespace qlx::e2e
