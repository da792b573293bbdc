// Pic18PartsRunTest.cpp: the PIC18 parts and their library (QLX18). Every part gendev wrote
// processor files for compiles and assembles the core program, one test per part so that ctest
// runs them in parallel; the parts gpsim simulates run a program and give its values.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "support/DeviceList.h"

namespace qlx::e2e {
namespace {

// Statements of every group the core library implements; the pins as port bits (PORTB exists
// on every PIC18 part, RB4 too), the number of the part's first pin (@PIN) and a pin chosen at
// run time. A and FAST are operand names of the PIC18 instruction set, not registers: the
// program may name its variables so.
const char* kCoreProgram = R"(
W1 VAR WORD
W2 VAR WORD BANK1
B1 VAR BYTE
T1 VAR BIT
ARR VAR WORD[4] BANK1
BA VAR BIT[12]
I VAR BYTE
R VAR WORD
A VAR BYTE
FAST VAR BIT
W1 = 1234
W2 = W1 / 7 + W1 * 3 - (W1 // 9)
B1 = W1 << 2 | W2 >> 1 & $F0F0
T1 = W1 > W2
A = B1 + 1
FAST = T1
FOR I = 0 TO 3
    ARR[I] = I * 300
    BA[I] = T1
NEXT I
IF W1 <> W2 THEN
    HIGH PORTB.4
    LOW @PIN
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

// READ and WRITE: they assemble on a part with data EEPROM and stop with a message elsewhere.
const char* kEepromProgram = "B VAR BYTE\nWRITE 3, 77\nREAD 3, B\nEND\n";

class EveryPic18Part : public ::testing::TestWithParam<std::string> {};

// The numbers of the pins of the first pin port (QLX_PINS0 of the part's processor file).
std::vector<int> FirstPortPins(const std::string& part) {
    const std::string inc = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + part + ".INC");
    const size_t at = inc.find("QLX_PINS0\tEQU\t0x");
    EXPECT_NE(at, std::string::npos) << part;
    std::vector<int> pins;
    if (at == std::string::npos) return pins;
    const int mask = std::stoi(inc.substr(at + 16, 2), nullptr, 16);
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1 << bit)) pins.push_back(bit);
    return pins;
}

TEST_P(EveryPic18Part, CompilesAndAssemblesTheCoreProgram) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string& part = GetParam();
    test::TempDir dir;
    const std::string inc = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + part + ".INC");
    const std::vector<int> pins = FirstPortPins(part);
    ASSERT_FALSE(pins.empty()) << part;
    std::string program = kCoreProgram;
    program.replace(program.find("@PIN"), 4, std::to_string(pins[0]));
    const Build core = Compile(dir, "core", program, part);
    EXPECT_EQ(core.exitCode, 0) << core.out << core.err;

    const Build eeprom = Compile(dir, "eeprom", kEepromProgram, part);
    if (inc.find("QLX_HAS_EEPROM\tEQU\t1") != std::string::npos) {
        EXPECT_EQ(eeprom.exitCode, 0) << eeprom.out << eeprom.err;
    } else {
        EXPECT_NE(eeprom.exitCode, 0);
        EXPECT_NE(eeprom.err.find("this device has no data EEPROM"), std::string::npos) << eeprom.err;
    }
}

// The on-chip group on every part: each statement assembles, or stops with the part's own
// message (naming the part) where its module or the module's pins are not known. A part whose
// processor file says it drives the module (devices.tsv: adc, ccp, flashwrite) must assemble it.
TEST_P(EveryPic18Part, HardwareCommandsAssembleOrNameThePart) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string& part = GetParam();
    std::set<std::string> features;
    for (const test::ListedDevice& d : test::ListedDevices("PIC16E"))
        if (d.name == part) features = d.features;
    const struct {
        const char* statement;
        const char* feature;  // the part assembles the statement when it has this; "" always,
                              // nullptr: assembles or names the part
    } cases[] = {
        {"ON INTERRUPT GOTO h\nB = 1\nEND\nDISABLE\nh:\nRESUME\n", ""},
        {"ADCIN 0, W\nADCIN B, W\n", "adc"},
        {"HPWM 1, 128, 2000\nHPWM 1, B, W\n", "ccp"},
        {"READCODE $100, W\nPEEKCODE W, B\nPOKECODE @$400, 1, 2\n", ""},
        {"ERASECODE $400\nWRITECODE $400, W\n", "flashwrite"},
        {"HSEROUT [\"A\", DEC W]\nHSERIN 10, t, [B]\nt:\n", nullptr},
        {"HSEROUT2 [\"A\", DEC W]\nHSERIN2 10, t, [B]\nt:\n", "uart2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        test::TempDir dir;
        const Build b = Compile(dir, "hw", std::string("W VAR WORD\nB VAR BYTE\n") + c.statement, part);
        if (c.feature == nullptr) {
            if (b.exitCode != 0) {
                EXPECT_NE(b.err.find("the " + part), std::string::npos) << b.out << b.err;
            }
        } else if (*c.feature == '\0' || features.count(c.feature)) {
            EXPECT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        } else {
            EXPECT_NE(b.exitCode, 0) << "the part has no " << c.feature << " in devices.tsv";
            EXPECT_NE(b.err.find("the " + part), std::string::npos) << b.out << b.err;
        }
    }
}

// The software buses on every part, on the first two pins of its first pin port, constant and
// in variables: SHIFT, I2C with STR items, 1-wire with number and STR items and WAITSTR, X-10.
// The routines reach any port through FSR0 and its TRIS register 0x12 above it, jump with bra
// among themselves, and keep their statement state in the access bank.
TEST_P(EveryPic18Part, SoftwareBusesAssemble) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string& part = GetParam();
    const std::vector<int> pins = FirstPortPins(part);
    ASSERT_GE(pins.size(), 2u) << part;
    const std::string d = std::to_string(pins[0]), c = std::to_string(pins[1]);
    test::TempDir dir;
    const Build b = Compile(dir, "buses",
                            "X VAR BYTE\nW VAR WORD\nP VAR BYTE\nAR VAR BYTE[4]\nWA VAR WORD[3]\nP = " + c + "\n"
                            "SHIFTOUT " + d + ", P, 1, [X, W\\12]\nSHIFTIN " + d + ", " + c + ", 2, [X, W\\16]\n"
                            "I2CWRITE " + d + ", " + c + ", $A0, W, [X, STR AR\\2], t\n"
                            "I2CREAD " + d + ", P, $A0, 1, [W, STR WA\\3], t\n"
                            "OWOUT " + d + ", 1, [$CC, #W, STR AR\\2], t\n"
                            "OWIN P, 0, [X, STR WA\\2, WAITSTR AR\\2, SKIP 2]\n"
                            "XOUT " + d + ", " + c + ", [9\\25\\1]\nXIN " + d + ", P, 10, t, [W]\nt:\nEND\n",
                            part);
    EXPECT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
}

// Start-up turns every comparator off and every analog input digital: each such register the
// part's device header lists (ANSELx, ANCONx, CMCON, CMxCON, CMxCON0) is written by
// QLX_DEVICE_INIT, under its name or another name of the same address.
TEST_P(EveryPic18Part, StartUpWritesEveryAnalogSelectAndComparator) {
    const std::string& part = GetParam();
    const std::string inc = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + part + ".INC");
    const std::string headerName = test::IncludedHeader(inc);
    ASSERT_FALSE(headerName.empty());
    const std::string header = test::ReadFile("/usr/share/gputils/header/" + headerName);
    ASSERT_FALSE(header.empty()) << headerName;
    const size_t begin = inc.find("QLX_DEVICE_INIT\tmacro");
    ASSERT_NE(begin, std::string::npos);
    const std::string init = inc.substr(begin, inc.find("\tendm", begin) - begin);
    std::map<std::string, int> address;  // register name -> address
    static const std::regex equ(R"(^([A-Z][A-Z0-9_]*)\s+EQU\s+H'(0F[0-9A-F]{2}|0E[0-9A-F]{2})')");
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, equ)) address[m[1]] = std::stoi(m[2], nullptr, 16);
    }
    std::set<int> written;
    static const std::regex store(R"(\t(?:clrf|movwf)\t([A-Z0-9]+))");
    for (std::sregex_iterator it(init.begin(), init.end(), store), end; it != end; ++it)
        if (address.count((*it)[1])) written.insert(address[(*it)[1]]);
    static const std::regex analog(R"(^(ANSEL[A-Z]?|ANSEL[01]|ANSELH|ANCON[0-9]|CMCON|CM[0-9]CON|CM[0-9]CON0)$)");
    for (const auto& [name, at] : address) {
        if (std::regex_match(name, analog)) {
            EXPECT_TRUE(written.count(at)) << name << " is not set at start-up";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DevicesTsv, EveryPic18Part, ::testing::ValuesIn(PartsOfClass("PIC16E")),
                         [](const auto& info) { return info.param; });

TEST(Pic18Parts, DevicesTsvListsEveryPic18PartButTheOnesLeftOut) {
    // gpasm -l16 lists 313 parts: the 17C parts (class PIC16, another instruction set) and the
    // PIC18 parts, of which gendev leaves out those without a device header.
    EXPECT_GE(PartsOfClass("PIC16E").size(), 290u);
}

// Values of a program read back from RAM: variables in the access bank and in banks reached
// through BSR, tables, EEPROM and the pins through their latches; on parts with four banks or
// more, a byte array of 300 elements that runs across a bank boundary. "BANK@n" asks for bank n,
// or for the part's last bank when it has fewer.
const char* kValueProgram = R"(
W1 VAR WORD
W2 VAR WORD BANK@1
B1 VAR BYTE
B2 VAR BYTE BANK@2
WA VAR WORD[40] BANK@3
J VAR WORD
I VAR BYTE
S VAR WORD BANK@2
R0 VAR WORD
R1 VAR WORD BANK@1
R2 VAR WORD BANK@2
R3 VAR BYTE
R4 VAR WORD BANK@3
R5 VAR WORD
R6 VAR BYTE BANK@1
R7 VAR BYTE
R8 VAR WORD
W1 = 1234
W2 = 567
B1 = 200
B2 = 7
FOR I = 39 TO 0 STEP -1
    WA[I] = I * W2
NEXT I
R0 = W1 * W2 / B2 + W1 // B2
R1 = WA[39] - WA[1]
LOOKUP B2 - 5, [10, 20, 30, 40], R3
LOOKDOWN 30, [10, 20, 30], R6
BRANCH B2 - 6, [lab0, lab1]
lab0:
R4 = 100
GOTO labend
lab1:
R4 = 200
labend:
@EEPROMGOSUB sub
R8 = -W2 + (W1 << 3)
HIGH PORTB.0
LOW 9
)";

// The array across banks, for parts with four banks or more.
const char* kBigArray = R"(
BIG VAR BYTE[300]
FOR J = 0 TO 299
    BIG[J] = J
NEXT J
S = 0
FOR J = 0 TO 299 STEP 3
    S = S + BIG[J]
NEXT J
R2 = BIG[299] + BIG[256] * 2
)";

std::string ValueProgram(int banks, bool eeprom) {
    std::string text = kValueProgram;
    text.replace(text.find("@EEPROM"), 7, eeprom ? "WRITE 17, B1\nREAD 17, R7\n" : "R7 = B1\n");
    for (size_t at = text.find("BANK@"); at != std::string::npos; at = text.find("BANK@", at)) {
        const int want = text[at + 5] - '0';
        text.replace(at, 6, "BANK" + std::to_string(std::min(want, banks - 1)));
    }
    if (banks >= 4) text += kBigArray;
    return text + "done:\nEND\nsub:\nR5 = W1 MAX W2\nRETURN\n";
}

struct Expected {
    const char* name;
    char kind;
    unsigned value;
};

unsigned BigSum() {
    unsigned s = 0;
    for (unsigned j = 0; j < 300; j += 3) s += j & 0xFF;
    return s & 0xFFFF;
}

std::vector<Expected> Values(bool bigArray) {
    std::vector<Expected> values = {
        {"_R0", 'W', (((1234 * 567) & 0xFFFF) / 7 + 1234 % 7) & 0xFFFF},
        {"_R1", 'W', (39 * 567 - 567) & 0xFFFF},
        {"_R3", 'B', 30},
        {"_R4", 'W', 200},
        {"_R5", 'W', 1234},
        {"_R6", 'B', 2},
        {"_R7", 'B', 200},
        {"_R8", 'W', (0x10000 - 567 + (1234 << 3)) & 0xFFFF},
    };
    if (bigArray) {
        values.push_back({"_S", 'W', BigSum()});
        values.push_back({"_R2", 'W', (299 & 0xFF) + (256 & 0xFF) * 2});
    }
    return values;
}

class SimulatedPic18Part : public ::testing::TestWithParam<std::string> {};

TEST_P(SimulatedPic18Part, ProgramGivesTheLibraryValues) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const std::string part = GetParam();
    // gpsim 0.31 models only 512 bytes of RAM of some parts (18F242: 768) and no EEADRH on the
    // parts with 1024 bytes of data EEPROM: a first run finds the RAM it models, and those parts
    // copy B1 instead of going through the EEPROM.
    const Build probe = Compile(dir, "probe", "B VAR BYTE\nB = 1\ndone:\nEND\n", part);
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
    const auto modelled = RunToLabel(probe, "_done");
    int banks = RamBanks(part, 4);
    ASSERT_GE(banks, 1) << "no processor file for " << part;
    while (banks > 1 && !modelled.count(banks * 0x100 - 1)) --banks;
    const std::string inc = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + part + ".INC");
    const bool eeprom = inc.find("QLX_HAS_EEPROM\tEQU\t1") != std::string::npos &&
                        inc.find("QLX_EEPROM_SIZE\tEQU\t1024") == std::string::npos;
    const Build b = Compile(dir, "values", ValueProgram(banks, eeprom), part);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    for (const Expected& e : Values(banks >= 4)) EXPECT_EQ(ValueOf(ram, b.At(e.name), e.kind), e.value) << e.name;
    // The variables lie where they were asked for, the array across a bank boundary.
    EXPECT_LT(b.At("_W1").address, 0x60) << "not in the access bank";
    EXPECT_EQ(BankOf(part, b.At("_R4").address), std::min(3, banks - 1));
    if (banks >= 4) {
        const int big = b.At("_BIG").address;
        EXPECT_NE(BankOf(part, big), BankOf(part, big + 299)) << "the array does not cross a bank boundary";
    }
    // Pins through the latches: PORTB.0 (LATB 0xF8A, TRISB 0xF93) and pin 9, bit 1 of the second
    // pin port (PORTC, or PORTA on parts without PORTC: their latches 0xF8B / 0xF89).
    const bool portA = inc.find("QLX_PORT1\tEQU\tPORTA") != std::string::npos;
    const int lat1 = portA ? 0xF89 : 0xF8B;
    EXPECT_EQ(ValueOf(ram, {0xF8A, 0}, 'T'), 1u) << "LATB.0";
    EXPECT_EQ(ValueOf(ram, {0xF93, 0}, 'T'), 0u) << "TRISB.0";
    EXPECT_EQ(ValueOf(ram, {lat1, 1}, 'T'), 0u) << "latch of pin 9";
    EXPECT_EQ(ValueOf(ram, {lat1 + 9, 1}, 'T'), 0u) << "direction of pin 9";
}

// ADCIN on every simulated part whose processor file drives the converter: AN0 (RA0 on each of
// them) read with 8 bits, left justified, while a stimulus holds 2 V on the pin. Parts that
// choose analog pins through ADCON1's PCFG bits (the start-up writes ADCON1) first make every
// pin analog with ADCON1 = 0; parts with analog selects leave that to ADCIN.
TEST_P(SimulatedPic18Part, AdcinReadsTheVoltageOnAn0) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string part = GetParam();
    const std::string inc = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + part + ".INC");
    if (inc.find("QLX_HAS_ADC\tEQU\t1") == std::string::npos) GTEST_SKIP() << part << ": ADCIN is refused there";
    const size_t pin = inc.find("QLX_ADC_PIN\tmacro\n\txorlw\t0x00\n\tbtfsc\tSTATUS, Z\n\tbsf\tTRISA, 0\n");
    ASSERT_NE(pin, std::string::npos) << "channel 0 on RA0";
    const bool pcfg = inc.find("\tmovwf\tADCON1\n") != std::string::npos;
    test::TempDir dir;
    const Build b = Compile(dir, "adc", std::string("V VAR BYTE\n") + (pcfg ? "ADCON1 = 0\n" : "") +
                                            "ADCIN 0, V\ndone:\nGOTO done\n", part);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    std::ofstream(b.dir + "/volts.txt") << "0 2.0\n";
    const std::string out = Simulate(b, "module library libgpsim_modules.so.0\nmodule load FileStimulus FS1\n"
                                        "FS1.file = \"volts.txt\"\nnode na\nattach na FS1.pin porta0\n"
                                        "break e _done\nbreak c 200000\nrun\necho QLXDUMPR\ndump r\n");
    ASSERT_EQ(out.find("***ERROR"), std::string::npos) << out;
    ASSERT_EQ(out.find("cycle break"), std::string::npos) << "_done not reached\n" << out;
    EXPECT_NEAR(ValueOf(RamDump(out), b.At("_V"), 'B'), 2.0 / 5.0 * 255.0, 1.5);
}

// The PIC18 parts gpsim 0.31 simulates, but the 18F448 and 18F458: gpsim models them without
// their comparator module, and the start-up's write to CMCON stops the simulation.
INSTANTIATE_TEST_SUITE_P(Gpsim, SimulatedPic18Part,
                         ::testing::Values("18F242", "18F252", "18F442", "18F452", "18F248", "18F258", "18F1220", "18F1320", "18F14K22", "18F2221", "18F2321",
                                           "18F2420", "18F2455", "18F2520", "18F2525", "18F2550", "18F2620",
                                           "18F26K22", "18F4221", "18F4321", "18F4420", "18F4455", "18F4520",
                                           "18F4550", "18F4620", "18F6520", "18C242", "18C252", "18C442", "18C452"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace qlx::e2e
