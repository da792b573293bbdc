// SimulatedPartTest.cpp: the core program run in gpsim on every 14-bit part of devices.tsv that
// gpsim simulates: arithmetic, arrays in the part's upper banks, a pin driven, PAUSE timed to
// 1 %, data EEPROM READ/WRITE and HSEROUT through gpsim's usart where the part has them.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "support/DeviceList.h"

namespace qlx::e2e {
namespace {

using test::ListedDevice;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The banks the part's .BAS gives the program, and the bytes in them.
struct Ram {
    std::vector<int> banks;
    int bytes = 0;
};

Ram ProgramRam(const std::string& device) {
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/" + device + ".BAS");
    static const std::regex bank(R"(^BANK(\d+) \$([0-9A-F]+), \$([0-9A-F]+))");
    Ram ram;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, bank)) continue;
        ram.banks.push_back(std::stoi(m[1]));
        ram.bytes += std::stoi(m[3], nullptr, 16) - std::stoi(m[2], nullptr, 16) + 1;
    }
    return ram;
}

int LowestBit(int mask) {
    for (int b = 0; b < 8; ++b)
        if (mask & (1 << b)) return b;
    return -1;
}

// Where gpsim 0.31 departs from the part (and from gputils' header and linker script): the
// check it cannot make there.
struct GpsimFault {
    const char* part;
    const char* check;  // "bank2": no RAM in bank 2 and up; "usart": no usart output; "load"
    const char* why;
};
const GpsimFault kGpsimFaults[] = {
    {"16F689", "bank2", "gpsim models no RAM at 0x120..0x16F (the header and linker script have 80 bytes there)"},
    {"16F886", "bank2", "gpsim models no RAM at 0x110..0x1EF (the header and linker script have 192 bytes there)"},
    {"16F87", "usart", "gpsim shows no output of the AUSART on any PORTB pin"},
    {"16F88", "usart", "gpsim shows no output of the AUSART on any PORTB pin"},
    {"16CR83", "load", "gpsim cannot create the processor (\"unable to add a processor\")"},
    {"16CR84", "load", "gpsim cannot create the processor (\"unable to add a processor\")"},
};

const GpsimFault* FaultOf(const std::string& part, const std::string& check) {
    for (const GpsimFault& f : kGpsimFaults)
        if (part == f.part && check == f.check) return &f;
    return nullptr;
}

class SimulatedPart : public ::testing::TestWithParam<ListedDevice> {};

TEST_P(SimulatedPart, CoreProgramRunsWithTheRightValues) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const ListedDevice& d = GetParam();
    if (const GpsimFault* f = FaultOf(d.name, "load")) GTEST_SKIP() << d.name << ": " << f->why;
    Ram ram = ProgramRam(d.name);
    ASSERT_FALSE(ram.banks.empty()) << d.name;
    if (FaultOf(d.name, "bank2"))
        while (ram.banks.size() > 1 && ram.banks.back() >= 2) ram.banks.pop_back();
    const bool small = ram.bytes < 32;  // 36-byte parts: 12 bytes for the program
    const int pin = LowestBit(test::IncValue(d.name, "QLX_PINS0").value_or(0));
    ASSERT_GE(pin, 0) << d.name;
    const std::string high = std::to_string(ram.banks.back());
    const std::string low = std::to_string(ram.banks.size() > 1 ? ram.banks[ram.banks.size() - 2] : ram.banks.back());

    std::string source = "X VAR BYTE\nI VAR BYTE\nW VAR WORD\nE VAR BYTE\n";
    source += small ? "A VAR BYTE[2]\n" : "Y VAR BYTE\nV VAR WORD\nA VAR BYTE[6] BANK" + high + "\nWA VAR WORD[3] BANK" + low + "\n";
    source += "W = 1234\nX = W >> 4\n";
    source += small ? "FOR I = 0 TO 1\n" : "V = W * 3 + W / 7 - W // 10\nY = X & $0F | 3\nFOR I = 0 TO 5\n";
    source += "A[I] = I * 3 + X\nNEXT I\n";
    if (!small) source += "FOR I = 0 TO 2\nWA[I] = V - I\nNEXT I\n";
    source += "HIGH " + std::to_string(pin) + "\nE = 0\n";
    if (d.Has("eeprom")) source += "WRITE 5, 77\nREAD 5, E\n";
    source += "p1:\nPAUSE 100\np2:\ndone:\nGOTO done\n";

    test::TempDir dir;
    const Build b = Compile(dir, "core", source, d.name);
    ASSERT_EQ(b.exitCode, 0) << d.name << "\n" << b.err << b.out;

    // PAUSE 100 at 4 MHz: 100000 instruction cycles, within 1 %.
    const std::string timing = Simulate(b, "break e _p1\nbreak e _p2\nrun\nrun\n");
    const std::vector<uint64_t> cycles = BreakCycles(timing);
    ASSERT_EQ(cycles.size(), 2u) << d.name << "\n" << timing;
    const double ms = static_cast<double>(cycles[1] - cycles[0]) / 1000.0;
    EXPECT_NEAR(ms, 100.0, 1.0) << d.name << ": PAUSE 100 took " << ms << " ms";

    const std::map<int, int> r = RunToLabel(b, "_done");
    EXPECT_EQ(ValueOf(r, b.At("_W"), 'W'), 1234u) << d.name;
    EXPECT_EQ(ValueOf(r, b.At("_X"), 'B'), 77u) << d.name;
    const Location a = b.At("_A");
    for (int i = 0; i < (small ? 2 : 6); ++i)
        EXPECT_EQ(ValueOf(r, {a.address + i, -1}, 'B'), 77u + 3u * i) << d.name << " A[" << i << "] at " << a.address;
    if (!small) {
        EXPECT_EQ(ValueOf(r, b.At("_V"), 'W'), 3874u) << d.name;
        EXPECT_EQ(ValueOf(r, b.At("_Y"), 'B'), 15u) << d.name;
        const Location wa = b.At("_WA");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ValueOf(r, {wa.address + 2 * i, -1}, 'W'), 3874u - i) << d.name << " WA[" << i << "] at " << wa.address;
    }
    if (d.Has("eeprom")) {
        EXPECT_EQ(ValueOf(r, b.At("_E"), 'B'), 77u) << d.name << ": READ after WRITE";
    }
    // HIGH drove the pin: its port bit set, its direction bit an output.
    const std::string port = test::IncText(d.name, "QLX_PORT0");
    const std::string tris = port == "GPIO" ? (b.Find("TRISIO") ? "TRISIO" : "TRISGPIO") : "TRIS" + port.substr(4);
    const auto portAt = b.Find(port), trisAt = b.Find(tris);
    ASSERT_TRUE(portAt && trisAt) << d.name << ": " << port << ", " << tris;
    EXPECT_EQ((ValueOf(r, {portAt->address, pin}, 'T')), 1u) << d.name << " " << port << "." << pin;
    EXPECT_EQ((ValueOf(r, {trisAt->address, pin}, 'T')), 0u) << d.name << " " << tris << "." << pin;
}

// TMR0 overflows (prescaler 1:4, one every 1024 cycles) counted by a BASIC handler while the
// main loop works on a word in the part's highest bank: on parts without RAM seen from every
// bank the vector must keep W and STATUS itself, whichever bank the interrupt came in.
TEST_P(SimulatedPart, TimerInterruptsAreCountedInEveryBank) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const ListedDevice& d = GetParam();
    if (const GpsimFault* f = FaultOf(d.name, "load")) GTEST_SKIP() << d.name << ": " << f->why;
    Ram ram = ProgramRam(d.name);
    if (FaultOf(d.name, "bank2"))
        while (ram.banks.size() > 1 && ram.banks.back() >= 2) ram.banks.pop_back();
    const std::string source = "TICKS VAR BYTE\nLOOPS VAR WORD BANK" + std::to_string(ram.banks.back()) +
                               "\nON INTERRUPT GOTO tick\nOPTION_REG = %10000001\nINTCON = %10100000\n"
                               "WHILE TICKS < 20\nLOOPS = LOOPS + 1\nWEND\ndone:\nGOTO done\n"
                               "DISABLE\ntick:\nTICKS = TICKS + 1\nINTCON.2 = 0\nRESUME\nENABLE\n";
    test::TempDir dir;
    const Build b = Compile(dir, "tick", source, d.name);
    if (test::IncValue(d.name, "QLX_ISR_SAVE").value_or(0) == 0 && test::IncValue(d.name, "QLX_SCRATCH_SHARED") == 0) {
        EXPECT_NE(b.err.find("ON INTERRUPT: the " + d.name + " "), std::string::npos) << b.err;
        return;
    }
    ASSERT_EQ(b.exitCode, 0) << d.name << "\n" << b.err << b.out;
    const std::map<int, int> r = RunToLabel(b, "_done", 2000000);
    EXPECT_EQ(ValueOf(r, b.At("_TICKS"), 'B'), 20u) << d.name;
    EXPECT_GT(ValueOf(r, b.At("_LOOPS"), 'W'), 20u) << d.name << ": the main loop ran between the interrupts";
}

// HSEROUT at 9600 baud, received by gpsim's usart module on the part's TX pin.
TEST_P(SimulatedPart, HserOutReachesTheUsart) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const ListedDevice& d = GetParam();
    if (!d.Has("uart")) GTEST_SKIP() << d.name << " has no UART";
    for (const char* check : {"usart", "load"})
        if (const GpsimFault* f = FaultOf(d.name, check)) GTEST_SKIP() << d.name << ": " << f->why;
    const std::string tris = test::IncText(d.name, "QLX_UART_TRIS");
    const int tx = test::IncValue(d.name, "QLX_UART_TX").value_or(-1);
    ASSERT_TRUE(!tris.empty() && tx >= 0) << d.name;
    const std::string pin = tris == "TRISIO" ? "gpio" + std::to_string(tx) : "port" + Lower(tris.substr(4)) + std::to_string(tx);
    test::TempDir dir;
    const Build b = Compile(dir, "hser", "X VAR BYTE\nX = 77\nDEFINE HSER_BAUD 9600\nHSEROUT [\"OK\", DEC X, \"|\"]\nPAUSE 10\ndone:\nGOTO done\n", d.name);
    ASSERT_EQ(b.exitCode, 0) << d.name << "\n" << b.err << b.out;
    const std::string output = Simulate(b,
                                        "module library libgpsim_modules.so.0\nmodule load usart U1\nU1.rxbaud = 9600\n"
                                        "U1.console = true\nfrequency 4000000\nnode n1\nattach n1 " + pin + " U1.RXPIN\n"
                                        "break e _done\nbreak c 4000000\nrun\n");
    EXPECT_NE(output.find("OK77|"), std::string::npos) << d.name << " on " << pin << "\n" << output;
}

// The pin ADCIN makes an input for the lowest channel of the part's .INC (the first "bsf TRISx, n"
// of its QLX_ADC_PIN macro, after "xorlw n" names the channel): gpsim's pin name and the channel.
std::optional<std::pair<std::string, int>> FirstAdcChannel(const std::string& device) {
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/" + device + ".INC");
    static const std::regex xorlw(R"(^\txorlw\t0x([0-9A-F]+))"), bsf(R"(^\tbsf\tTRIS(IO|GPIO|[A-Z]), ([0-7]))");
    bool inMacro = false;
    int channel = -1;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("QLX_ADC_PIN\tmacro", 0) == 0) inMacro = true;
        if (!inMacro) continue;
        if (std::regex_search(line, m, xorlw)) channel = std::stoi(m[1], nullptr, 16);
        if (std::regex_search(line, m, bsf) && channel >= 0) {
            const std::string port = m[1].length() > 1 ? "gpio" : "port" + Lower(m[1]);
            return std::make_pair(port + std::string(m[2]), channel);
        }
    }
    return std::nullopt;
}

// ADCIN of the part's lowest channel while a stimulus holds 2 V on its pin: 8 bits, left
// justified (PCFG parts first make every pin analog, ADCON1 = 0; parts with analog selects
// leave that to ADCIN).
TEST_P(SimulatedPart, AdcinReadsTheVoltageOnItsPin) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const ListedDevice& d = GetParam();
    if (!d.Has("adc")) GTEST_SKIP() << d.name << " has no converter the library drives";
    for (const char* check : {"adc", "load"})
        if (const GpsimFault* f = FaultOf(d.name, check)) GTEST_SKIP() << d.name << ": " << f->why;
    const auto channel = FirstAdcChannel(d.name);
    ASSERT_TRUE(channel.has_value()) << d.name;
    std::ifstream inc(std::string(QLX_BUILD_DIR) + "/" + d.name + ".INC");
    const std::string text((std::istreambuf_iterator<char>(inc)), std::istreambuf_iterator<char>());
    const bool pcfg = text.find("\tmovwf\tADCON1\n") != std::string::npos;
    test::TempDir dir;
    const Build b = Compile(dir, "adc", std::string("V VAR BYTE\n") + (pcfg ? "ADCON1 = 0\n" : "") + "ADCIN " +
                                            std::to_string(channel->second) + ", V\ndone:\nGOTO done\n", d.name);
    ASSERT_EQ(b.exitCode, 0) << d.name << "\n" << b.err << b.out;
    std::ofstream(b.dir + "/volts.txt") << "0 2.0\n";
    const std::string out = Simulate(b, "module library libgpsim_modules.so.0\nmodule load FileStimulus FS1\n"
                                        "FS1.file = \"volts.txt\"\nnode na\nattach na FS1.pin " + channel->first +
                                        "\nbreak e _done\nbreak c 200000\nrun\necho QLXDUMPR\ndump r\n");
    ASSERT_EQ(out.find("***ERROR"), std::string::npos) << d.name << "\n" << out;
    ASSERT_EQ(out.find("cycle break"), std::string::npos) << d.name << ": _done not reached\n" << out;
    EXPECT_NEAR(ValueOf(RamDump(out), b.At("_V"), 'B'), 2.0 / 5.0 * 255.0, 1.5)
        << d.name << " AN" << channel->second << " on " << channel->first;
}

// The 14-bit parts gpsim simulates (gpsim knows the 16F84A as the 16F84).
std::vector<ListedDevice> SimulatedParts() {
    const std::set<std::string> gpsim = test::GpsimProcessors();
    std::vector<ListedDevice> parts;
    for (const ListedDevice& d : test::ListedDevices("PIC14")) {
        std::string name = "pic" + Lower(d.name);
        if (name == "pic16f84a") name = "pic16f84";
        if (gpsim.count(name) && !d.Has("refused")) parts.push_back(d);
    }
    return parts;
}

INSTANTIATE_TEST_SUITE_P(Gpsim, SimulatedPart, ::testing::ValuesIn(SimulatedParts()),
                         [](const auto& info) { return info.param.name; });

TEST(SimulatedPartList, HoldsThePartsGpsimSimulates) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    EXPECT_GE(SimulatedParts().size(), 50u) << "gpsim_processors.txt in the build directory lists gpsim's processors";
}

}  // namespace
}  // namespace qlx::e2e
