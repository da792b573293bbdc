// Formatted input compiled by qlx and run in gpsim: HSERIN through the UART, SERIN2, DEBUGIN and
// SERIN through the software receiver, fed by gpsim's usart module; the values read back from
// RAM, the labels taken on timeouts and parity errors, the timeout's length, and missing
// hardware stopping the assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// Bytes gpsim's usart module sends, in order, on one pin.
struct Feed {
    std::string pin;  // gpsim's pin name, "portb1"
    int baud;
    std::vector<int> bytes;
    uint64_t at = 2000;  // the cycle the module starts sending (feeds in rising order)
};

// A pin gpsim's usart modules listen on, showing what they receive in gpsim's output.
struct Listen {
    std::string pin;
    int baud;
};

// What a run to the program's label _done shows: RAM and the cycle the label was reached at,
// and the characters the listening modules received (in the order they came).
struct FedRun {
    std::map<int, int> ram;
    uint64_t cycle = 0;
    std::string output;
    std::string received;
};

// Runs the program up to each feed's cycle (2000: the UART or pin is set up by then), has that
// feed's module send its bytes, and runs on to _done; `setup` (stimuli) comes first.
FedRun RunFed(const Build& b, const std::vector<Feed>& feeds, int oscMHz = 4, uint64_t maxCycles = 4000000,
              const std::vector<Listen>& listens = {}, const std::string& setup = "") {
    std::string script =
        "module library libgpsim_modules.so.0\nfrequency " + std::to_string(oscMHz * 1000000) + "\n" + setup;
    for (size_t i = 0; i < feeds.size(); ++i) {
        const std::string u = "U" + std::to_string(i + 1);
        script += "module load usart " + u + "\n" + u + ".txbaud = " + std::to_string(feeds[i].baud) + "\nnode n" +
                  std::to_string(i + 1) + "\nattach n" + std::to_string(i + 1) + " " + feeds[i].pin + " " + u +
                  ".TXPIN\n";
    }
    for (size_t i = 0; i < listens.size(); ++i) {
        const std::string u = "L" + std::to_string(i + 1);
        script += "module load usart " + u + "\n" + u + ".rxbaud = " + std::to_string(listens[i].baud) + "\n" + u +
                  ".console = true\nnode r" + std::to_string(i + 1) + "\nattach r" + std::to_string(i + 1) + " " +
                  listens[i].pin + " " + u + ".RXPIN\n";
    }
    for (size_t i = 0; i < feeds.size(); ++i) {
        script += "break c " + std::to_string(feeds[i].at) + "\nrun\n";
        for (int byte : feeds[i].bytes) script += "U" + std::to_string(i + 1) + ".tx = " + std::to_string(byte) + "\n";
    }
    script += "break e _done\nbreak c " + std::to_string(maxCycles) + "\nrun\necho QLXDUMPR\ndump r\n";
    FedRun r;
    r.output = Simulate(b, script);
    EXPECT_EQ(r.output.find("***ERROR"), std::string::npos) << r.output;
    // Each feed's run ends on its cycle break; one more would mean _done was not reached.
    size_t breaks = 0;
    for (size_t at = r.output.find("cycle break"); at != std::string::npos; at = r.output.find("cycle break", at + 1))
        ++breaks;
    EXPECT_EQ(breaks, feeds.size()) << "_done not reached\n" << r.output;
    static const std::regex hit(R"(Hit a Breakpoint![\s\S]*?\n0x([0-9A-Fa-f]{16}) )");
    std::smatch m;
    if (std::regex_search(r.output, m, hit)) r.cycle = std::stoull(m[1], nullptr, 16);
    r.ram = RamDump(r.output);
    // The modules' console prints each character as it comes, between a run's start and its end.
    static const std::string start = "running...\n";
    for (size_t at = r.output.find(start); at != std::string::npos; at = r.output.find(start, at + 1)) {
        const size_t from = at + start.size();
        const size_t end = std::min(r.output.find("Hit a Breakpoint!", from), r.output.find("cycle break", from));
        r.received += r.output.substr(from, end == std::string::npos ? std::string::npos : end - from);
    }
    return r;
}

std::vector<int> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A character with its parity bit (bit 7) set so that its eight bits have an even number of ones.
int Even(int c) {
    int ones = 0;
    for (int v = c; v != 0; v >>= 1) ones += v & 1;
    return ones % 2 != 0 ? c | 0x80 : c;
}

unsigned Var(const Build& b, const FedRun& r, const std::string& name, char kind) {
    return ValueOf(r.ram, b.At(name), kind);
}

std::string Text(const Build& b, const FedRun& r, const std::string& array, int count) {
    const Location at = b.At(array);
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(ValueOf(r.ram, {at.address + i, -1}, 'B'));
    return s;
}

// Every input item on the UART, in one program: characters, the number formats (digit counts,
// signs, indicators, both cases of hex digits), STR with a count and with a terminator, SKIP,
// WAIT with a retried character, WAITSTR, and an array element with an index in a variable.
// Variables lie in banks 0 and 1.
// The 16F1825's EUSART receives on RC5.
class HserinItemsRun : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(HserinItemsRun, HserinItems) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto& [device, rxPin] = GetParam();
    test::TempDir dir;
    const Build b = Compile(dir, "hsin",
                            "DEFINE HSER_BAUD 9600\n"
                            "G VAR BYTE\nW VAR WORD\nX VAR WORD BANK1\nY VAR WORD\nZ VAR BYTE BANK1\nT VAR BIT\n"
                            "N VAR WORD\nI VAR BYTE\n"
                            "S VAR BYTE[6]\nK VAR BYTE[4] BANK1\nV VAR WORD[3]\nQ VAR BYTE[3]\n"
                            "Q[0] = 71\nQ[1] = 79\nQ[2] = 0\nI = 2\n"
                            "HSERIN [G, DEC W, SDEC X]\n"
                            "HSERIN [HEX2 Y, BIN Z, T]\n"
                            "HSERIN [ISHEX N, STR S\\4, SKIP 2, STR K\\4\\59]\n"
                            "HSERIN [WAIT(\"OK\"), STR V\\2, WAITSTR Q, DEC V[I]]\n"
                            "done:\nGOTO done\n",
                            device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const FedRun r = RunFed(b, {{rxPin, 9600,
                              Bytes("q 00123x..-45 zz3fA--1011 7 x-$1aB!abcdXYpq;rOOKuvXXGOGO 6543.")}});
    EXPECT_EQ(Var(b, r, "_G", 'B'), unsigned('q'));
    EXPECT_EQ(Var(b, r, "_W", 'W'), 123u);
    EXPECT_EQ(Var(b, r, "_X", 'W'), 0x10000u - 45);
    EXPECT_EQ(Var(b, r, "_Y", 'W'), 0x3Fu) << "HEX2 reads two digits, the 'A' after them stays";
    EXPECT_EQ(Var(b, r, "_Z", 'B'), 0b1011u) << "the '-' before the digits of an unsigned BIN is skipped";
    EXPECT_EQ(Var(b, r, "_T", 'T'), 1u) << "a bit takes bit 0 of the character ('7')";
    EXPECT_EQ(Var(b, r, "_N", 'W'), 0x10000u - 0x1AB);
    EXPECT_EQ(Text(b, r, "_S", 4), "abcd");
    EXPECT_EQ(Text(b, r, "_K", 4).substr(0, 2), "pq") << "STR\\n\\c stops at the terminator";
    EXPECT_EQ(Var(b, r, "_V", 'W'), unsigned('u'));
    EXPECT_EQ(ValueOf(r.ram, {b.At("_V").address + 2, -1}, 'W'), unsigned('v'));
    EXPECT_EQ(ValueOf(r.ram, {b.At("_V").address + 4, -1}, 'W'), 6543u);
}

INSTANTIATE_TEST_SUITE_P(Devices, HserinItemsRun,
                         ::testing::Values(std::pair<std::string, std::string>{"16F628A", "portb1"},
                                           std::pair<std::string, std::string>{"16F887", "portc7"},
                                           std::pair<std::string, std::string>{"16F690", "portb5"},
                                           std::pair<std::string, std::string>{"16F1825", "portc5"},
                                           std::pair<std::string, std::string>{"18F452", "portc7"}),
                         [](const auto& info) { return info.param.first; });
// The 16F88's USART receives on RB2.
INSTANTIATE_TEST_SUITE_P(Pic14, HserinItemsRun,
                         ::testing::Values(std::pair<std::string, std::string>{"16F88", "portb2"}),
                         [](const auto& info) { return info.param.first; });

// The second EUSART: HSERIN2's items fed on its RX pin at 9600 baud and sent back by HSEROUT2 on
// its TX pin, while the first EUSART sends at 2400 baud on its own pin; HSERIN2's timeout label;
// each UART's rate register holds its own rate (4 MHz, high-speed divider).
struct SecondUart {
    std::string device, rx, tx, firstTx;
};

class SecondUartRun : public ::testing::TestWithParam<SecondUart> {};

TEST_P(SecondUartRun, Hserin2ItemsEchoedByHserout2) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const SecondUart& u = GetParam();
    test::TempDir dir;
    const Build b = Compile(dir, "hs2",
                            "DEFINE HSER2_BAUD 9600\nDEFINE HSER_BAUD 2400\n"
                            "G VAR BYTE\nW VAR WORD BANK1\nS VAR BYTE[4]\nR VAR BYTE\n"
                            "HSEROUT [\"<\"]\n"
                            "HSERIN2 [G, DEC W, STR S\\3]\n"
                            "HSEROUT2 [\"G=\", G, \" \", DEC W, \" \", STR S\\3, \"!\"]\n"
                            "HSERIN2 5, tout, [G]\n"
                            "R = 1\ntout:\nR = R + 2\ndone:\nGOTO done\n",
                            u.device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const FedRun r = RunFed(b, {{u.rx, 9600, Bytes("q-12.abc")}}, 4, 4000000, {{u.tx, 9600}, {u.firstTx, 2400}});
    EXPECT_EQ(r.received, "<G=q 12 abc!");
    EXPECT_EQ(Var(b, r, "_G", 'B'), unsigned('q')) << "the timed-out item leaves its variable";
    EXPECT_EQ(Var(b, r, "_W", 'W'), 12u);
    EXPECT_EQ(Text(b, r, "_S", 3), "abc");
    EXPECT_EQ(Var(b, r, "_R", 'B'), 2u);
    EXPECT_EQ(ValueOf(r.ram, b.At("SPBRG2"), 'B'), 25u);
    EXPECT_EQ(ValueOf(r.ram, b.At("SPBRG"), 'B'), 103u);
}

// The 18F26K22's EUSART2 lies on RB7 (RX2) and RB6 (TX2), the 18F6520's USART2 on RG2 and RG1;
// the first UART sends on RC6.
INSTANTIATE_TEST_SUITE_P(Pic18, SecondUartRun,
                         ::testing::Values(SecondUart{"18F26K22", "portb7", "portb6", "portc6"},
                                           SecondUart{"18F6520", "portg2", "portg1", "portc6"}),
                         [](const auto& info) { return info.param.device; });

// A timeout counts milliseconds from the start of each character's wait: the first character
// comes in time, the second not at all, and the label is reached 30 ms (within 1 %) after the
// first arrived.
TEST(SerialInRun, HserinTimeout) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "hstime",
                            "DEFINE HSER_BAUD 9600\nA VAR BYTE\nB VAR BYTE\nR VAR BYTE\nB = 7\n"
                            "HSERIN 5, late, [A]\nR = 1\nHSERIN 30, late, [B]\nR = 2\nGOTO done\n"
                            "late:\nR = R + 10\ndone:\nGOTO done\n");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const FedRun r = RunFed(b, {{"portb1", 9600, {'x'}}});
    EXPECT_EQ(Var(b, r, "_A", 'B'), unsigned('x'));
    EXPECT_EQ(Var(b, r, "_B", 'B'), 7u) << "a timed-out item leaves its variable";
    EXPECT_EQ(Var(b, r, "_R", 'B'), 11u);
    // The byte is queued at cycle 2000 and takes 10 bits of 104 cycles.
    const double afterByte = static_cast<double>(r.cycle) - 2000 - 1040;
    EXPECT_GT(afterByte, 30000 * 0.99) << r.cycle;
    EXPECT_LT(afterByte, 30000 * 1.01) << r.cycle;
}

// DEFINE HSER_EVEN / HSER_ODD: HSEROUT sends 7 data bits with the parity in bit 7, HSERIN takes a
// character of right parity with bit 7 cleared and goes to its parity label on a wrong one.
struct HserParity {
    std::string device, rx, tx;
    bool odd;
};

class HserParityRun : public ::testing::TestWithParam<HserParity> {};

TEST_P(HserParityRun, ParityBitSentAndChecked) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const HserParity& p = GetParam();
    test::TempDir dir;
    const Build b = Compile(dir, "hspar",
                            std::string("DEFINE HSER_BAUD 9600\nDEFINE ") + (p.odd ? "HSER_ODD" : "HSER_EVEN") +
                                " 1\nG VAR BYTE\nH VAR BYTE\nR VAR BYTE\nH = 5\n"
                                "HSEROUT [\"AC\"]\nHSERIN perr, [G]\nR = 1\nHSERIN perr, [H]\nR = 2\nGOTO done\n"
                                "perr:\nR = R + 10\ndone:\nGOTO done\n",
                            p.device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    // 'x' and 'y' with the parity bit the mode wants, then 'y' with the other one.
    const int flip = p.odd ? 0x80 : 0;
    const FedRun r = RunFed(b, {{p.rx, 9600, {Even('x') ^ flip, Even('y') ^ flip ^ 0x80}}}, 4, 4000000, {{p.tx, 9600}});
    // The gpsim session shows a byte above 0x7F as "<XX>".
    const auto shown = [](int c) {
        static const std::string digits = "0123456789ABCDEF";
        return c < 0x80 ? std::string(1, static_cast<char>(c)) : "<" + digits.substr(c >> 4, 1) + digits.substr(c & 15, 1) + ">";
    };
    EXPECT_EQ(r.received, shown(Even('A') ^ flip) + shown(Even('C') ^ flip));
    EXPECT_EQ(Var(b, r, "_G", 'B'), unsigned('x')) << "the parity bit is cleared";
    EXPECT_EQ(Var(b, r, "_R", 'B'), 11u) << "the wrong parity takes the label";
}

INSTANTIATE_TEST_SUITE_P(Devices, HserParityRun,
                         ::testing::Values(HserParity{"16F628A", "portb1", "portb2", false},
                                           HserParity{"16F628A", "portb1", "portb2", true},
                                           HserParity{"16F1825", "portc5", "portc4", true},
                                           HserParity{"18F452", "portc7", "portc6", false},
                                           HserParity{"18F452", "portc7", "portc6", true}),
                         [](const auto& info) { return info.param.device + (info.param.odd ? "Odd" : "Even"); });

// The software receivers on one part: the data line, DEBUGIN's line and SERIN2's flow pin on the
// first, fourth and fifth of the pins PinsOf picks (pins 0, 3 and 4 on PORTB of the 16F628A and
// the PIC18 parts, 8, 11 and 12 on the 16F690's PORTC, GP0, GP4 and GP5 on the 12F675).
class SoftwareReceiverRun : public ::testing::TestWithParam<std::string> {
protected:
    int Line(size_t i) const { return PinsOf(GetParam()).numbers.at(i); }
    int Data() const { return Line(0); }
    int DebugLine() const { return Line(3); }
    int Flow() const { return Line(4); }
    std::string DataNumber() const { return std::to_string(Data()); }
    std::string Pin(int pin) const { return PinPort(GetParam(), pin).Pin(); }
    // The BASIC name of the port pin `pin` lies on ("PORTB") and the pin ("PORTB.4").
    std::string Port(int pin) const {
        std::string port = PinPort(GetParam(), pin).port;
        std::transform(port.begin(), port.end(), port.begin(), [](unsigned char c) { return std::toupper(c); });
        return port;
    }
    std::string PortBit(int pin) const { return Port(pin) + "." + std::to_string(PinPort(GetParam(), pin).bit); }
};

// SERIN2 on pin 0 at several clocks and rates: the pin and the mode in variables (worked out
// before the first character comes), a flow pin, SDEC, a WAIT retried on "OOK", 7 data bits with
// even parity, STR up to a terminator; then the same with one character of wrong parity, which
// takes the parity label.
TEST_P(SoftwareReceiverRun, Serin2) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Rate {
        int osc, baud, mode;
    };
    for (const Rate& rate : {Rate{4, 9600, 84}, Rate{8, 19200, 32}, Rate{20, 2400, 396}}) {
        SCOPED_TRACE("OSC " + std::to_string(rate.osc) + ", " + std::to_string(rate.baud) + " baud");
        const std::string mode = std::to_string(rate.mode), parity = std::to_string(rate.mode + 8192);
        test::TempDir dir;
        const Build b = Compile(dir, "s2",
                                ClockDefines(GetParam(), rate.osc) +
                                    "U VAR BYTE\nW VAR WORD BANK1\nB VAR BYTE\nC VAR BYTE\nS VAR BYTE[6]\n"
                                    "R VAR BYTE\nP VAR BYTE\nM VAR WORD\nP = " + DataNumber() + "\nM = " + mode + "\n"
                                    "SERIN2 P, M, [U]\n"
                                    "SERIN2 " + PortBit(Data()) + "\\" + PortBit(Flow()) + ", " + mode + ", [SDEC W, WAIT(\"OK\"), B]\n"
                                    "SERIN2 " + DataNumber() + ", " + parity + ", perr, [C]\n"
                                    "SERIN2 " + DataNumber() + ", " + parity + ", perr, 20, tout, [STR S\\5\\13]\n"
                                    "R = 1\nGOTO done\nperr:\nR = 3\nGOTO done\ntout:\nR = 2\ndone:\nGOTO done\n",
                                GetParam());
        if (StatementRam(GetParam()) <= 8) {
            // The flow pin's state does not fit the 8 bytes of the small parts.
            EXPECT_EQ(b.exitCode, 1);
            EXPECT_NE(b.err.find("SERIN2 flow pin: too little RAM for it on this device"), std::string::npos) << b.err;
            continue;
        }
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        std::vector<int> bytes = Bytes("x-42;OOK#");
        for (int c : {'a', 'h', 'i', '\r'}) bytes.push_back(Even(c));
        const FedRun r = RunFed(b, {{Pin(Data()), rate.baud, bytes}}, rate.osc, 40000000);
        EXPECT_EQ(Var(b, r, "_U", 'B'), unsigned('x'));
        EXPECT_EQ(Var(b, r, "_W", 'W'), 0x10000u - 42);
        EXPECT_EQ(Var(b, r, "_B", 'B'), unsigned('#'));
        EXPECT_EQ(Var(b, r, "_C", 'B'), unsigned('a')) << "the parity bit is taken off";
        EXPECT_EQ(Text(b, r, "_S", 2), "hi");
        EXPECT_EQ(Var(b, r, "_R", 'B'), 1u);
        // The flow pin is an output and back at "not ready" (high) after the character.
        const int flowBit = PinPort(GetParam(), Flow()).bit;
        EXPECT_EQ(ValueOf(r.ram, {b.At(Port(Flow())).address, flowBit}, 'T'), 1u);
        EXPECT_EQ(ValueOf(r.ram, {b.At("TRIS" + Port(Flow()).substr(4)).address, flowBit}, 'T'), 0u);

        bytes[bytes.size() - 3] = 'h';  // 'h' has three ones: its parity bit must be set
        const FedRun bad = RunFed(b, {{Pin(Data()), rate.baud, bytes}}, rate.osc, 40000000);
        EXPECT_EQ(Var(b, bad, "_R", 'B'), 3u);
        EXPECT_EQ(Var(b, bad, "_C", 'B'), unsigned('a'));
    }
}

// DEBUGIN on the DEFINEd pin and rate, and SERIN on another pin: qualifiers ("AB" and the
// decimal text of a variable, broken off twice and retried), a character, a "#" decimal and a
// timeout.
TEST_P(SoftwareReceiverRun, DebuginAndSerin) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "dbgin",
                            "DEFINE DEBUGIN_REG " + Port(DebugLine()) + "\nDEFINE DEBUGIN_BIT " +
                                std::to_string(PinPort(GetParam(), DebugLine()).bit) + "\nDEFINE DEBUG_BAUD 9600\n"
                                "G VAR BYTE\nH VAR WORD\nB VAR BYTE\nW VAR WORD\nC VAR BYTE\nR VAR BYTE\nC = 5\n"
                                "DEBUGIN [G, HEX H]\n"
                                "Q VAR WORD\nQ = 305\n"
                                "SERIN " + DataNumber() + ", 2, [\"AB\", #Q], B, #W\n"
                                "SERIN " + DataNumber() + ", 2, 15, tout, C\n"
                                "R = 1\nGOTO done\ntout:\nR = 2\ndone:\nGOTO done\n",
                            GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const FedRun r =
        RunFed(b, {{Pin(DebugLine()), 9600, Bytes("Q1aF!")}, {Pin(Data()), 9600, Bytes("xAAB30AB33056AB305Q500."), 30000}});
    EXPECT_EQ(Var(b, r, "_G", 'B'), unsigned('Q'));
    EXPECT_EQ(Var(b, r, "_H", 'W'), 0x1AFu);
    EXPECT_EQ(Var(b, r, "_B", 'B'), unsigned('Q'));
    EXPECT_EQ(Var(b, r, "_W", 'W'), 500u);
    EXPECT_EQ(Var(b, r, "_C", 'B'), 5u);
    EXPECT_EQ(Var(b, r, "_R", 'B'), 2u);
}

// DEBUGIN on the PIC18 (the 14-bit receive loop, bra for goto): a character and a hex word at
// 9600 baud on RB3, at 4 and 20 MHz.
TEST(SerialInRun, DebuginOnThePic18) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const int osc : {4, 20}) {
        SCOPED_TRACE("OSC " + std::to_string(osc));
        test::TempDir dir;
        const Build b = Compile(dir, "dbgin18",
                                "DEFINE OSC " + std::to_string(osc) +
                                    "\nDEFINE DEBUGIN_REG PORTB\nDEFINE DEBUGIN_BIT 3\nDEFINE DEBUG_BAUD 9600\n"
                                    "G VAR BYTE\nH VAR WORD BANK1\nR VAR BYTE\n"
                                    "DEBUGIN [G, HEX H]\nR = 1\ndone:\nGOTO done\n",
                                "18F452");
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const FedRun r = RunFed(b, {{"portb3", 9600, Bytes("Q1aF!")}}, osc);
        EXPECT_EQ(Var(b, r, "_G", 'B'), unsigned('Q'));
        EXPECT_EQ(Var(b, r, "_H", 'W'), 0x1AFu);
        EXPECT_EQ(Var(b, r, "_R", 'B'), 1u);
    }
}

// On the 16F877A the statement lies on the second code page, the routines on the first.
TEST(SerialInRun, HserinOnSecondCodePage) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "page",
                            "DEFINE HSER_BAUD 9600\nU VAR BYTE\nW VAR WORD\nR VAR BYTE\nGOTO far\n"
                            "ASM\n\torg 0x0900\nENDASM\n"
                            "far:\nHSERIN [U, DEC W]\nHSERIN 10, tout, [U]\nR = 1\nGOTO done\n"
                            "tout:\nR = 2\ndone:\nGOTO done\n",
                            "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    ASSERT_GE(b.At("_far").address, 0x800);
    const FedRun r = RunFed(b, {{"portc7", 9600, Bytes("Z77\r")}});
    EXPECT_EQ(Var(b, r, "_U", 'B'), unsigned('Z'));
    EXPECT_EQ(Var(b, r, "_W", 'W'), 77u);
    EXPECT_EQ(Var(b, r, "_R", 'B'), 2u);
}

// The software receiver's timeouts with an idle line: 25 ms of SERIN2, then 10 ms of DEBUGIN,
// at 4 and at 20 MHz, within 1 %.
TEST_P(SoftwareReceiverRun, SoftwareTimeout) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (int osc : {4, 20}) {
        SCOPED_TRACE("OSC " + std::to_string(osc));
        test::TempDir dir;
        const Build b = Compile(dir, "stime",
                                ClockDefines(GetParam(), osc) +
                                    "U VAR BYTE\nR VAR BYTE\nSERIN2 " + DataNumber() + ", 84, 25, t1, [U]\nR = 1\n"
                                    "t1:\nDEBUGIN 10, done, [U]\nR = 2\ndone:\nGOTO done\n",
                                GetParam());
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const FedRun r = RunFed(b, {}, osc);
        EXPECT_EQ(Var(b, r, "_R", 'B'), 0u);
        const double expected = 35.0 * osc * 250;
        EXPECT_GT(static_cast<double>(r.cycle), expected * 0.99) << r.cycle;
        EXPECT_LT(static_cast<double>(r.cycle), expected * 1.01) << r.cycle;
    }
}

// An inverted line (idle low) driven by a stimulus on pin 0, 104 cycles a bit (9615 baud at 4 MHz),
// characters back to back: SERIN2 mode bit 14 and SERIN's N9600.
TEST_P(SoftwareReceiverRun, InvertedLine) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "inv",
                            "U VAR BYTE\nW VAR WORD\nB VAR BYTE\n"
                            "SERIN2 " + DataNumber() + ", 16468, [U, DEC W]\nSERIN " + DataNumber() + ", 6, B\ndone:\nGOTO done\n",
                            GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    // 8N1 frames, LSB first; a start bit and a 0 data bit are high on an inverted line.
    std::string points = "1, 0";
    uint64_t t = 3000;
    for (char c : std::string("z31.k")) {
        points += ", " + std::to_string(t) + ", 1";
        for (int bit = 0; bit < 8; ++bit)
            points += ", " + std::to_string(t + 104 * (bit + 1)) + ", " + ((c >> bit) & 1 ? "0" : "1");
        points += ", " + std::to_string(t + 104 * 9) + ", 0";
        t += 104 * 10;
    }
    const std::string output = Simulate(b, "stimulus asynchronous_stimulus\ninitial_state 0\nstart_cycle 0\n{ " +
                                               points + " }\nname line\nend\nnode nl\nattach nl line " + Pin(Data()) +
                                               "\nbreak e _done\nbreak c 200000\nrun\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    const std::map<int, int> ram = RamDump(output);
    EXPECT_EQ(ValueOf(ram, b.At("_U"), 'B'), unsigned('z'));
    EXPECT_EQ(ValueOf(ram, b.At("_W"), 'W'), 31u);
    EXPECT_EQ(ValueOf(ram, b.At("_B"), 'B'), unsigned('k'));
}

INSTANTIATE_TEST_SUITE_P(Devices, SoftwareReceiverRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic18, SoftwareReceiverRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
// Pins 0, 3 and 4 are RA0, RA3 (input only, as DEBUGIN needs) and RA4 on the 14-pin parts.
INSTANTIATE_TEST_SUITE_P(Enhanced, SoftwareReceiverRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Pic14, SoftwareReceiverRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));

// SERIN2's flow pin goes to "ready" and back while a character is waited for (here until the
// timeout). On the parts that drive their pins through latches the port's other latches keep
// what the program wrote: the latch of the pin after the data pin is set while that pin is an
// input held low, which a write of the port would store in it. (gpsim shows no such store while
// its usart module is attached to the port, hence no character.)
TEST(SerialInRun, Serin2FlowPinLeavesTheOtherLatches) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F1825", "18F452"}) {
        SCOPED_TRACE(device);
        const TestPins pins = PinsOf(device);
        const std::string latch = "LAT" + pins.Reg().substr(4);
        test::TempDir dir;
        const Build b = Compile(dir, "sflow",
                                "U VAR BYTE\nL VAR BYTE\n" + latch + "." + std::to_string(pins.Bit(1)) + " = 1\nSERIN2 " +
                                    pins.PortBit(0) + "\\" + pins.PortBit(4) + ", 84, 5, t1, [U]\n"
                                    "t1:\nL = " + latch + "\ndone:\nGOTO done\n",
                                device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const FedRun r = RunFed(b, {}, 4, 4000000, {}, PinStimulus("held", pins.Sim(1), 0, {}));
        const unsigned l = Var(b, r, "_L", 'B');
        EXPECT_EQ(l >> pins.Bit(1) & 1, 1u) << "the held pin's latch";
        EXPECT_EQ(l >> pins.Bit(4) & 1, 1u) << "the flow pin back at \"not ready\"";
    }
}

// The 16F84A keeps only eight state bytes: the STR terminator waits in a work register.
TEST(SerialInRun, SoftwareReceiverOn16F84A) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "f84",
                            "A VAR BYTE\nW VAR WORD\nS VAR BYTE[4]\n"
                            "SERIN2 PORTB.0, 84, 20, done, [A, STR S\\4\\13, DEC W]\ndone:\nGOTO done\n",
                            "16F84A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const FedRun r = RunFed(b, {{"portb0", 9600, Bytes("mok\r99.")}});
    EXPECT_EQ(Var(b, r, "_A", 'B'), unsigned('m'));
    EXPECT_EQ(Text(b, r, "_S", 2), "ok");
    EXPECT_EQ(Var(b, r, "_W", 'W'), 99u);
}

// Hardware a device lacks stops the assembly with the command and the device named.
TEST(SerialInRun, MissingUartStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Case {
        const char* device;
        const char* program;
        const char* message;
    };
    for (const Case& c : {Case{"16F628A", "A VAR BYTE\nHSERIN2 [A]\nEND\n", "HSERIN2: the 16F628A has no second UART"},
                          Case{"16F877A", "A VAR BYTE\nHSERIN2 100, t, [DEC A]\nt:\nEND\n",
                               "HSERIN2: the 16F877A has no second UART"},
                          Case{"16F84A", "A VAR BYTE\nHSERIN [A]\nEND\n", "HSERIN: the 16F84A has no UART"},
                          Case{"18F452", "B VAR BYTE\nHSERIN2 10, t, [HEX B]\nt:\nEND\n", "HSERIN2: the 18F452 has no second UART"},
                          Case{"18F65J94", "B VAR BYTE\nHSERIN [B]\nEND\n",
                               "HSERIN: the 18F65J94 has an EUSART whose pins are remappable (RPINRn, RPORn); QLX does not route them"},
                          Case{"18F65J94", "B VAR BYTE\nHSERIN2 [B]\nEND\n",
                               "HSERIN2: the 18F65J94 has a second EUSART whose pins are remappable (RPINRn, RPORn); QLX does not route them"}}) {
        SCOPED_TRACE(c.program);
        test::TempDir dir;
        const Build b = Compile(dir, "nouart", c.program, c.device);
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
    }
}

}  // namespace
}  // namespace qlx::e2e
