// EveryPartTest.cpp: every 14-bit part the build wrote processor files for (devices.tsv) compiles
// and assembles the core statements and the software command groups, assembles the commands of
// the modules it has, and stops with its own message on those it lacks. One ctest per part.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "support/DeviceList.h"

namespace qlx::e2e {
namespace {

using test::ListedDevice;

// Two pin numbers of the part: its lowest pin of 0..7, and its lowest of 8..15 (or the next of
// 0..7 on parts whose pins all lie in 0..7).
struct Pins {
    int first = 0;
    int second = 0;
};

int LowestBit(int mask, int from = 0) {
    for (int b = from; b < 8; ++b)
        if (mask & (1 << b)) return b;
    return -1;
}

Pins PinsOf(const std::string& device) {
    const int mask0 = test::IncValue(device, "QLX_PINS0").value_or(0);
    const int mask1 = test::IncValue(device, "QLX_PINS1").value_or(0);
    Pins p;
    p.first = LowestBit(mask0);
    p.second = mask1 != 0 ? 8 + LowestBit(mask1) : LowestBit(mask0, p.first + 1);
    return p;
}

std::string WithPins(std::string text, const Pins& p) {
    for (const auto& [hole, value] : {std::pair<std::string, int>{"{p0}", p.first}, {"{p1}", p.second}})
        for (size_t at = text.find(hole); at != std::string::npos; at = text.find(hole))
            text.replace(at, hole.size(), std::to_string(value));
    return text;
}

// Bytes of RAM the part's BANK lines give the program.
int ProgramRam(const std::string& device) {
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/" + device + ".BAS");
    static const std::regex bank(R"(^BANK\d+ \$([0-9A-F]+), \$([0-9A-F]+))");
    int total = 0;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, bank)) total += std::stoi(m[2], nullptr, 16) - std::stoi(m[1], nullptr, 16) + 1;
    return total;
}

// Variables of every size, arithmetic, FOR, IF, arrays, pins and waits.
const char* const kCore = R"(B VAR BIT
X VAR BYTE
Y VAR BYTE
I VAR BYTE
W VAR WORD
V VAR WORD
A VAR BYTE[6]
WA VAR WORD[3]
W = 1234
V = W * 3 + W / 7 - W // 10
X = W >> 4
Y = X & $0F | 3
B = X.0
FOR I = 0 TO 5
A[I] = I * 3 + X
NEXT I
FOR I = 0 TO 2
WA[I] = V - I
NEXT I
IF W > 1000 AND X < 200 THEN
Y = A[2] + WA[1]
ELSE
Y = 0
ENDIF
HIGH {p0}
LOW {p0}
TOGGLE {p1}
PAUSE 10
PAUSEUS 50
)";

// The same statements for the parts with 36 bytes of RAM, where the library keeps 24 (26 where
// the interrupt vector needs its own save bytes) and the program has 12 or 10.
const char* const kCoreSmall = R"(B VAR BIT
X VAR BYTE
I VAR BYTE
W VAR WORD
A VAR BYTE[2]
W = 1234
W = W * 3 + 7
X = W >> 4
B = X.0
FOR I = 0 TO 1
A[I] = I * 3 + X
NEXT I
IF W > 1000 THEN
X = A[1] + 1
ELSE
X = 0
ENDIF
HIGH {p0}
LOW {p0}
TOGGLE {p1}
PAUSE 10
PAUSEUS 50
)";

// The command groups done in software: they need no module, so every part assembles them.
const char* const kSoftware = R"(X VAR BYTE
Y VAR BYTE
W VAR WORD
ON INTERRUPT GOTO isr
SEROUT {p0}, 2, ["A", #W]
SERIN {p0}, 2, 15, t1, X
t1:
SEROUT2 {p0}, 84, ["B", DEC W]
SERIN2 {p0}, 84, 20, t2, [X]
t2:
SHIFTOUT {p0}, {p1}, 1, [X]
SHIFTIN {p0}, {p1}, 0, [X]
I2CWRITE {p0}, {p1}, $A0, 1, [X], t3
I2CREAD {p0}, {p1}, $A0, 1, [X], t3
t3:
OWOUT {p0}, 1, [$CC], t4
OWIN {p0}, 1, [X], t4
t4:
FREQOUT {p0}, 10, 1000
SOUND {p0}, [100, 2]
PULSIN {p0}, 1, W
PULSOUT {p0}, 5
COUNT {p0}, 10, W
RCTIME {p0}, 0, W
POT {p0}, 127, X
PWM {p0}, 64, 3
BUTTON {p0}, 0, 5, 2, X, 1, t5
t5:
XOUT {p0}, {p1}, [9\25\1]
LOOKUP X, [1, 2, 3], Y
LOOKDOWN X, [1, 2, 3], Y
BRANCH X, [t1, t2]
RANDOM W
END
DISABLE
isr:
X = X + 1
RESUME
ENABLE
)";

// The same groups one by one, for parts too small for all of them together.
const char* const kGroupVars = "X VAR BYTE\nY VAR BYTE\nW VAR WORD\n";
const char* const kSoftwareGroups[] = {
    "SEROUT {p0}, 2, [\"A\", #W]\nSERIN {p0}, 2, 15, t1, X\nt1:\n",
    "SEROUT2 {p0}, 84, [\"B\", DEC W]\nSERIN2 {p0}, 84, 20, t2, [X]\nt2:\n",
    "SHIFTOUT {p0}, {p1}, 1, [X]\nSHIFTIN {p0}, {p1}, 0, [X]\n",
    "I2CWRITE {p0}, {p1}, $A0, 1, [X], t3\nI2CREAD {p0}, {p1}, $A0, 1, [X], t3\nt3:\n",
    "OWOUT {p0}, 1, [$CC], t4\nOWIN {p0}, 1, [X], t4\nt4:\n",
    "FREQOUT {p0}, 10, 1000\nSOUND {p0}, [100, 2]\n",
    "PULSIN {p0}, 1, W\nPULSOUT {p0}, 5\nCOUNT {p0}, 10, W\nRCTIME {p0}, 0, W\nPOT {p0}, 127, X\nPWM {p0}, 64, 3\n",
    "BUTTON {p0}, 0, 5, 2, X, 1, t5\nt5:\nXOUT {p0}, {p1}, [9\\25\\1]\n",
    "LOOKUP X, [1, 2, 3], Y\nLOOKDOWN X, [1, 2, 3], Y\nRANDOM W\n",
    "ON INTERRUPT GOTO isr\nEND\nDISABLE\nisr:\nX = X + 1\nRESUME\nENABLE\n",
};

// One statement per module command: present on the part, it must assemble; absent, the
// assembly stops with the part's own message.
struct ModuleCommand {
    const char* feature;  // devices.tsv capability; "" for none any 14-bit part has
    const char* statement;
    const char* message;  // the start of the refusal, before ": the NAME "
};

const ModuleCommand kModules[] = {
    {"adc", "ADCIN 0, W\n", "ADCIN"},
    {"ccp", "HPWM 1, 128, 1000\n", "HPWM"},
    {"ccp2", "HPWM 2, 128, 1000\n", "HPWM channel 2"},
    {"uart", "HSEROUT [\"A\", DEC W]\n", "HSEROUT"},
    {"uart", "HSERIN 5, m1, [X]\nm1:\n", "HSERIN"},
    {"eeprom", "READ 0, X\n", "READ"},
    {"eeprom", "WRITE 1, X\n", "WRITE"},
    {"flash", "READCODE 0, W\n", "READCODE"},
    {"flash", "WRITECODE W, 1\n", "WRITECODE"},
    {"", "HSEROUT2 [\"A\"]\n", "HSEROUT2"},
    {"", "USBINIT\n", "USBINIT"},
};

class EveryPart : public ::testing::TestWithParam<ListedDevice> {};

TEST_P(EveryPart, CompilesAndAssemblesOrRefusesByItsModules) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const ListedDevice& d = GetParam();
    if (d.Has("refused")) {
        // A part the library cannot drive stops every assembly with a message that says so.
        test::TempDir dir;
        const Build b = Compile(dir, "core", "X VAR BYTE\nX = 1\nEND\n", d.name);
        EXPECT_NE(b.exitCode, 0) << d.name;
        EXPECT_NE(b.err.find("QLX does not support the " + d.name + ": "), std::string::npos) << b.err;
        return;
    }
    const Pins pins = PinsOf(d.name);
    ASSERT_GE(pins.first, 0) << d.name << ": no pin in 0..7";
    ASSERT_GE(pins.second, 0) << d.name << ": only one pin";

    {
        test::TempDir dir;
        const char* core = ProgramRam(d.name) >= 32 ? kCore : kCoreSmall;
        const Build b = Compile(dir, "core", WithPins(std::string(core) + "END\n", pins), d.name);
        EXPECT_EQ(b.exitCode, 0) << d.name << " core statements:\n" << b.err << b.out;
    }
    {
        test::TempDir dir;
        const Build b = Compile(dir, "soft", WithPins(kSoftware, pins), d.name);
        if (b.exitCode != 0) {
            // All groups together may outgrow a small part: each group alone must assemble, or
            // be refused for the program memory or RAM it needs, or with the part's own message.
            for (const char* group : kSoftwareGroups) {
                test::TempDir one;
                const Build g = Compile(one, "group", WithPins(std::string(kGroupVars) + group + "END\n", pins), d.name);
                if (g.exitCode == 0) continue;
                const bool refused = g.err.find("Program memory exceeded") != std::string::npos ||
                                     g.err.find("Unable to fit variable") != std::string::npos ||
                                     g.err.find(": the " + d.name + " ") != std::string::npos;
                EXPECT_TRUE(refused) << d.name << ":\n" << group << g.err << g.out;
            }
        }
    }
    // The commands of modules the part has, in one program; those it lacks in another, whose
    // assembly reports every refusal (gpasm goes on after an error directive).
    std::string present = "X VAR BYTE\nW VAR WORD\n", absent = present;
    std::vector<std::string> messages;
    for (const ModuleCommand& m : kModules) {
        if (*m.feature != '\0' && d.Has(m.feature)) {
            present += m.statement;
        } else {
            absent += m.statement;
            messages.push_back(std::string(m.message) + ": the " + d.name + " ");
        }
    }
    {
        test::TempDir dir;
        const Build b = Compile(dir, "present", WithPins(present + "END\n", pins), d.name);
        if (b.exitCode != 0 && b.err.find("Program memory exceeded") != std::string::npos) {
            for (const ModuleCommand& m : kModules) {
                if (*m.feature == '\0' || !d.Has(m.feature)) continue;
                test::TempDir one;
                const Build g = Compile(one, "module", WithPins(std::string("X VAR BYTE\nW VAR WORD\n") + m.statement + "END\n", pins), d.name);
                if (g.exitCode != 0) {
                    EXPECT_NE(g.err.find("Program memory exceeded"), std::string::npos) << d.name << ":\n" << m.statement << g.err;
                }
            }
        } else {
            EXPECT_EQ(b.exitCode, 0) << d.name << " module commands:\n" << present << b.err << b.out;
        }
    }
    {
        test::TempDir dir;
        const Build b = Compile(dir, "absent", WithPins(absent + "END\n", pins), d.name);
        EXPECT_NE(b.exitCode, 0) << d.name;
        for (const std::string& m : messages) EXPECT_NE(b.err.find(m), std::string::npos) << d.name << ": no \"" << m << "\" in\n" << b.err;
    }
}

std::vector<ListedDevice> Parts14() { return test::ListedDevices("PIC14"); }

INSTANTIATE_TEST_SUITE_P(Devices, EveryPart, ::testing::ValuesIn(Parts14()),
                         [](const auto& info) { return info.param.name; });

// A part is found by its name in any letter case, and with the data sheet's "PIC" prefix.
TEST(EveryPartList, NamesWithAndWithoutThePrefixFindThePart) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* name : {"16F88", "16f88", "PIC16F88", "pic16f88"}) {
        test::TempDir dir;
        const Build b = Compile(dir, "named", "ANSEL = 0\nX VAR BYTE\nX = OSCCON\nEND\n", name);
        EXPECT_EQ(b.exitCode, 0) << name << "\n" << b.err << b.out;
        EXPECT_NE(test::ReadFile(b.File(".ASM")).find("INCLUDE\t\"16F88.INC\""), std::string::npos) << name;
    }
}

// The list itself: gendev wrote every part of gpasm's 14-bit class, among them the parts
// programs are most often written for.
TEST(EveryPartList, HoldsTheFourteenBitParts) {
    const std::vector<ListedDevice> parts = Parts14();
    EXPECT_GE(parts.size(), 160u);
    for (const char* wanted : {"16F628A", "16F84A", "16F877A", "16F88", "16F887", "12F675", "16F690", "16F676", "12F683"}) {
        bool found = false;
        for (const ListedDevice& d : parts) found = found || d.name == wanted;
        EXPECT_TRUE(found) << wanted;
    }
}

}  // namespace
}  // namespace qlx::e2e
