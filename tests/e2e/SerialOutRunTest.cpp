// Formatted output compiled by qlx and run in gpsim: DEBUG, SEROUT2, SEROUT and HSEROUT
// received by gpsim's usart module, the bit times and levels of the software serial line and
// LCDOUT's display writes decoded from the port writes, and missing hardware stopping the
// assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "e2e/LcdWirings.h"
#include "sim/Lcd.h"
#include "sim/Serial.h"

namespace qlx::e2e {
namespace {

// What gpsim's usart module receives on `pin` ("portb0") at `baud` while the program runs to
// its label _done, up to the end mark "|" the programs send last.
std::string Received(const Build& b, const std::string& pin, int baud, int oscMHz) {
    const std::string output = Simulate(b,
                                        "module library libgpsim_modules.so.0\n"
                                        "module load usart U1\n"
                                        "U1.rxbaud = " + std::to_string(baud) + "\n"
                                        "U1.console = true\n"
                                        "frequency " + std::to_string(oscMHz * 1000000) + "\n"
                                        "node n1\n"
                                        "attach n1 " + pin + " U1.RXPIN\n"
                                        "break e _done\n"
                                        "break c 40000000\n"
                                        "run\n");
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    const size_t start = output.find("running...");
    if (start == std::string::npos) return "(no run) " + output;
    const size_t from = start + std::string("running...").size();
    const size_t end = output.find('|', from);
    if (end == std::string::npos) return "(no end mark) " + output.substr(from);
    std::string text = output.substr(from, end - from);
    if (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}

using sim::Edge;

// The changes of bit `bit` of register `reg` ("portb", "trisb") from a gpsim write log.
std::vector<Edge> Edges(const std::string& log, const std::string& reg, int bit) {
    return sim::BitEdges(LoggedWrites(log), reg, bit);
}

// The frames of an asynchronous line from its edges, the line taken as idle at level `idle`.
std::vector<int> Decode(const std::vector<Edge>& edges, double bitCycles, int idle) {
    return sim::DecodeSerial(edges, bitCycles, idle);
}

// Runs to _done logging the writes of `regs` and returns the log; `after`, where given, gets
// the RAM dumped after the log (which tells the '?' digits of its last writes).
std::string WriteLog(const Build& b, const std::vector<std::string>& regs, std::map<int, int>* after = nullptr) {
    std::string script;
    for (const std::string& r : regs) script += "log w " + r + "\n";
    script += "log on writes.log\nbreak e _done\nbreak c 20000000\nrun\nlog off\necho QLXDUMPR\ndump r\n";
    const std::string output = Simulate(b, script);
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    if (after) *after = RamDump(output);
    return test::ReadFile(b.dir + "/writes.log");
}

// The widest deviation of an edge from the bit grid of the frame it belongs to, in per cent of
// a bit time: every edge of a frame lies a whole number of bit times after its start edge.
double WorstDeviation(const std::vector<Edge>& edges, double bitCycles, int idle) {
    double worst = 0;
    double frameStart = -1;
    for (const Edge& e : edges) {
        const double at = static_cast<double>(e.cycle);
        if (frameStart < 0 || at - frameStart > 9.7 * bitCycles) {
            if (e.level == idle) continue;  // the line settling at idle before a frame
            frameStart = at;
            continue;
        }
        const double bits = std::round((at - frameStart) / bitCycles);
        if (bits < 1) return 100.0;  // an edge within half a bit time of the start edge
        worst = std::max(worst, std::fabs((at - frameStart) / bitCycles - bits) / bits * 100.0);
    }
    return worst;
}

// What the program sent on `pin` ("portb0") at `baud`, true mode, as its write log shows it, up
// to the end mark "|": for the parts where gpsim's usart module hears nothing (the 16F88) and
// where it takes the line's first rise from an input to a driven idle level for a start bit.
std::string Sent(const Build& b, const std::string& pin, int baud, int oscMHz) {
    const std::string reg = DrivenRegister(b.device, pin.substr(0, pin.size() - 1));
    std::map<int, int> after;
    const std::string log = WriteLog(b, {reg}, &after);
    std::string text;
    for (int c : Decode(sim::BitEdges(LoggedWrites(log, after), reg, pin.back() - '0'), oscMHz * 1e6 / 4 / baud, 1)) {
        if (c == '|') return text;
        text += static_cast<char>(c);
    }
    return "(no end mark) " + text;
}

// The items' variables, the arrays in banks 1 and 2 and the word in bank 1 where the device
// has those banks (else in bank 0).
std::string Items(const std::string& device) {
    const int banks = RamBanks(device);
    const auto bank = [banks](int n) { return banks > n ? " BANK" + std::to_string(n) : std::string(); };
    return "w VAR WORD" + bank(1) + "\nb VAR BYTE\nn VAR WORD\nt VAR BYTE[6]" + bank(2) + "\nk VAR WORD[3]" + bank(1) +
           "\n"
           "w = 1234 : b = 7 : n = -300\n"
           "t[0] = \"a\" : t[1] = \"b\" : t[2] = \"c\" : t[3] = 0 : t[4] = \"z\"\n"
           "k[0] = $141 : k[1] = $242 : k[2] = 0\n";
}

// A DEBUG set-up: the clock, the baud rate, the DEFINEs and the pin gpsim receives on; `logged`
// reads the text from the pin's write log (Sent) instead of gpsim's usart module.
struct DebugSetting {
    int osc, baud;
    std::string defines, device, pin;
    bool logged = false;
};

// Every kind of item in one DEBUG statement.
void ExpectEveryItemKind(const DebugSetting& s) {
    SCOPED_TRACE(std::to_string(s.osc) + " MHz on the " + s.device);
    test::TempDir dir;
    const Build b = Compile(dir, "dbg",
                            s.defines + Items(s.device) +
                                "DEBUG \"Hi\", DEC w, \",\", DEC5 w, \",\", DEC2 w, \",\", HEX w, \",\", HEX2 w,"
                                " \",\", HEX5 b, \",\", BIN b, \",\", BIN5 b, \",\", SDEC n, \",\", SDEC w, \",\","
                                " SHEX n, \",\", IDEC b, \",\", IHEX w, \",\", IBIN2 b, \",\", ISDEC n, \",\","
                                " DEC 0, \",\", HEX4 0, \",\", SDEC4 n, \",\", DEC w + 1, \",\", #b, \",\","
                                " STR t\\2, \",\", STR t, \",\", STR k\\2, \",\", STR k, \",\", REP \"x\"\\3,"
                                " REP b\\0, \",\", b + 60, \"|\"\n"
                                "done:\nEND\n",
                            s.device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    EXPECT_EQ((s.logged ? Sent : Received)(b, s.pin, s.baud, s.osc),
              "Hi1234,01234,34,4D2,D2,00007,111,00111,-300,1234,-12C,#7,$4D2,%11,#-300,0,0000,-0300,1235,7,"
              "ab,abc,AB,AB,xxx,C");
}

// The arrays lie in banks 1 and 2 (bank 2 is reached with IRP), the word in bank 1.
TEST(SerialOutRun, DebugSendsEveryItemKindInOneStatement) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    using Setting = DebugSetting;
    // 4 MHz at 9600 baud on RB0; 20 MHz at the default 2400 baud on RB5; the 16F1825 (arrays in
    // banks 1 and 2 through FSR0) on its internal oscillator at 16 MHz, on RC2.
    const Setting settings[] = {
        {4, 9600, "DEFINE DEBUG_REG PORTB\nDEFINE DEBUG_BIT 0\nDEFINE DEBUG_BAUD 9600\n", "16F628A", "portb0"},
        {20, 2400, "DEFINE OSC 20\nDEFINE DEBUG_REG PORTB\nDEFINE DEBUG_BIT 5\n", "16F628A", "portb5"},
        {16, 9600, "DEFINE OSC 16\nDEFINE DEBUG_REG PORTC\nDEFINE DEBUG_BIT 2\nDEFINE DEBUG_BAUD 9600\n", "16F1825",
         "portc2"},
        // PIC18 parts: arrays in banks 1 and 2 through FSR0, the pin's TRIS register 0x12 above it.
        {20, 9600, "DEFINE OSC 20\nDEFINE DEBUG_REG PORTB\nDEFINE DEBUG_BIT 0\nDEFINE DEBUG_BAUD 9600\n", "18F452",
         "portb0"},
        {4, 2400, "DEFINE DEBUG_REG PORTB\nDEFINE DEBUG_BIT 5\n", "18F4550", "portb5"},
        {16, 9600, "DEFINE OSC 16\nDEFINE DEBUG_REG PORTC\nDEFINE DEBUG_BIT 2\nDEFINE DEBUG_BAUD 9600\n", "18F26K22",
         "portc2"},
    };
    for (const Setting& s : settings) ExpectEveryItemKind(s);
}

// Formatted output on a part given by name, on its test pins (PinsOf), the text read from the
// pins' write logs. At 10 MHz and above the 8-pin parts' GP4 and GP5 are the crystal's: the
// fast settings use the first pins.
class SerialOutOnPart : public ::testing::TestWithParam<const char*> {
protected:
    std::string Device() const { return GetParam(); }
    const TestPins pins = PinsOf(GetParam());
};

TEST_P(SerialOutOnPart, DebugSendsEveryItemKindInOneStatement) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string reg = "DEFINE DEBUG_REG " + pins.Reg() + "\nDEFINE DEBUG_BIT ";
    ExpectEveryItemKind(
        {4, 9600, reg + std::to_string(pins.Bit(0)) + "\nDEFINE DEBUG_BAUD 9600\n", Device(), pins.Sim(0), true});
    ExpectEveryItemKind(
        {20, 2400, ClockDefines(Device(), 20) + reg + std::to_string(pins.Bit(1)) + "\n", Device(), pins.Sim(1), true});
}

// One software serial line: the clock, the statement that sends $55 and $A3 on pin `pin` of
// the device's test pins, the baud rate and the idle level.
struct BitCase {
    int osc;
    std::string statement;
    double baud;
    int idle;
    std::string device = "16F628A";
    size_t pin = 3;
};

// DEBUG, SEROUT2 and SEROUT at several clocks and rates on one part: on test pin 3 where the
// part has eight (RB3 of the 16F628A), else on pin 2 (the 8-pin parts' crystal takes GP4/GP5).
std::vector<BitCase> BitCases(const std::string& device) {
    const TestPins pins = PinsOf(device);
    const size_t k = pins.size() >= 8 ? 3 : 2;
    const std::string debug = "DEFINE DEBUG_REG " + pins.Reg() + "\nDEFINE DEBUG_BIT " + std::to_string(pins.Bit(k)) + "\n";
    const std::string number = pins.Number(k);
    return {
        {4, debug + "DEFINE DEBUG_BAUD 9600\nDEBUG $55, $A3\n", 9600, 1, device, k},
        {10, debug + "DEFINE DEBUG_MODE 1\nDEBUG $55, $A3\n", 2400, 0, device, k},
        {20, debug + "DEFINE DEBUG_BAUD 300\nDEBUG $55, $A3\n", 300, 1, device, k},
        {12, "SEROUT2 " + pins.PortBit(k) + ", 84, [$55, $A3]\n", 1e6 / 104, 1, device, k},
        {16, "m VAR WORD\np VAR BYTE\nm = 813 + $4000 : p = " + number + "\nSEROUT2 p, m, [$55, $A3]\n", 1e6 / 833, 0, device, k},
        {8, "INCLUDE \"MODEDEFS.BAS\"\nSEROUT " + number + ", N9600, [$55, $A3]\n", 9600, 0, device, k},
        {20, "INCLUDE \"MODEDEFS.BAS\"\nm VAR BYTE\nm = T1200\nSEROUT " + number + ", m, [$55, $A3]\n", 1200, 1, device, k},
    };
}

// Each frame decoded from the pin's writes, every edge within 1 % of the bit grid.
void ExpectBitTimes(const std::vector<BitCase>& cases) {
    for (const BitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.osc) + " MHz on the " + c.device + ": " + c.statement);
        test::TempDir dir;
        const Build b =
            Compile(dir, "bits", ClockDefines(c.device, c.osc) + c.statement + "done:\nEND\n", c.device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        const TestPins pins = PinsOf(c.device);
        const double bitCycles = c.osc * 1e6 / 4 / c.baud;
        // The line's writes go to the port or, where the part drives its pins through one, its latch.
        const std::vector<Edge> edges = Edges(WriteLog(b, {pins.written}), pins.written, pins.Bit(c.pin));
        EXPECT_EQ(Decode(edges, bitCycles, c.idle), (std::vector<int>{0x55, 0xA3}));
        EXPECT_LT(WorstDeviation(edges, bitCycles, c.idle), 1.0);
    }
}

TEST(SerialOutRun, SoftwareSerialBitTimesStayWithinOnePerCent) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    using Case = BitCase;
    std::vector<Case> cases = BitCases("16F628A");
    const std::vector<Case> pic18 = {
        // The PIC18 runs the same loops (bra for goto: a skipped jump takes 2 cycles there too).
        // gpsim's write log shows the 18F4550's and 18F26K22's PORTB writes as "??": the 18F452.
        {4, "DEFINE DEBUG_REG PORTB\nDEFINE DEBUG_BIT 3\nDEFINE DEBUG_BAUD 9600\nDEBUG $55, $A3\n", 9600, 1, "18F452"},
        {10, "DEFINE DEBUG_REG PORTB\nDEFINE DEBUG_BIT 3\nDEFINE DEBUG_MODE 1\nDEBUG $55, $A3\n", 2400, 0, "18F452"},
        {20, "DEFINE DEBUG_REG PORTB\nDEFINE DEBUG_BIT 3\nDEFINE DEBUG_BAUD 300\nDEBUG $55, $A3\n", 300, 1, "18F452"},
        {12, "SEROUT2 PORTB.3, 84, [$55, $A3]\n", 1e6 / 104, 1, "18F452"},
        {16, "m VAR WORD\np VAR BYTE\nm = 813 + $4000 : p = 3\nSEROUT2 p, m, [$55, $A3]\n", 1e6 / 833, 0, "18F452"},
        {20, "INCLUDE \"MODEDEFS.BAS\"\nm VAR BYTE\nm = T1200\nSEROUT 3, m, [$55, $A3]\n", 1200, 1, "18F452"},
    };
    cases.insert(cases.end(), pic18.begin(), pic18.end());
    // The enhanced parts (Enhanced/SerialOutOnPart) drive the line through the latch.
    ExpectBitTimes(cases);
}

TEST_P(SerialOutOnPart, SoftwareSerialBitTimesStayWithinOnePerCent) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectBitTimes(BitCases(Device()));
}

// Mode bit 13: 7 data bits and even parity; "C" ($43) has 3 ones, so bit 7 is set; "A" and
// "0" ($41, $30) have 2. Bit 15: open drain, the direction bit carries the level; the latch
// stays low. On test pins 4, 6 and 7 of eight (RB4, RB6, RB7 of the 16F628A).
void ExpectParityAndOpenDrain(const std::string& device) {
    SCOPED_TRACE(device);
    const TestPins pins = PinsOf(device);
    const size_t p4 = pins.Of8(4), p6 = pins.Of8(6), p7 = pins.Of8(7);
    test::TempDir dir;
    const Build b = Compile(dir, "par",
                            "SEROUT2 " + pins.PortBit(p4) + ", 84 + $2000, [\"C\", \"A\"]\n"
                            "SEROUT2 " + pins.Number(p6) + ", 84 + $8000, [\"0\"]\n"
                            "SEROUT " + pins.Number(p7) + ", 10, [\"1\"]\n"
                            "done:\nEND\n",
                            device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const std::string log = WriteLog(b, {pins.written, pins.tris});
    {
        // Read as 7E1, as qlx-sim reads the mode: the characters, each with its parity right.
        sim::SerialDecoder parity(104, false, true, {7, sim::Parity::Even});
        for (const Edge& e : Edges(log, pins.written, pins.Bit(p4))) parity.Feed(e);
        parity.Finish(UINT64_MAX / 2);
        std::vector<int> chars;
        for (const sim::SerialFrame& f : parity.Take()) {
            chars.push_back(f.byte);
            EXPECT_FALSE(f.parityError) << f.byte;
            EXPECT_FALSE(f.framingError) << f.byte;
        }
        EXPECT_EQ(chars, (std::vector<int>{'C', 'A'}));
        EXPECT_EQ(Decode(Edges(log, pins.written, pins.Bit(p4)), 104, 1), (std::vector<int>{0xC3, 0x41}))
            << "the parity bit in bit 7";
        EXPECT_EQ(Decode(Edges(log, pins.tris, pins.Bit(p6)), 104, 1), (std::vector<int>{0x30}));
        EXPECT_LT(WorstDeviation(Edges(log, pins.tris, pins.Bit(p6)), 104, 1), 1.0);
        // SEROUT mode 10 (OT9600): open drain as well.
        EXPECT_EQ(Decode(Edges(log, pins.tris, pins.Bit(p7)), 1e6 / 9600, 1), (std::vector<int>{0x31}));
    }
}

TEST(SerialOutRun, ParityAndOpenDrainLevels) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F628A", "18F452"}) ExpectParityAndOpenDrain(device);
}

TEST_P(SerialOutOnPart, ParityAndOpenDrainLevels) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectParityAndOpenDrain(Device());
}

// On test pin 1 (RB1 of the 16F628A); the character after "Q" is $40 + p, p the pin number.
void ExpectPinsAndModesInVariables(const std::string& device, bool logged) {
    SCOPED_TRACE(device);
    const TestPins pins = PinsOf(device);
    test::TempDir dir;
    const Build b = Compile(dir, "vars",
                            "INCLUDE \"MODEDEFS.BAS\"\n" + ClockDefines(device, 20) +
                            "w VAR WORD\nm VAR WORD\np VAR BYTE\nc VAR BYTE\n"
                            "w = 65535 : m = 84 : p = " + pins.Number(1) + " : c = \"Q\"\n"
                            "SEROUT2 " + pins.PortBit(1) + ", 84, [\"A\", DEC w, \",\"]\n"
                            "SEROUT2 p, m, 2, [\"B\", SDEC w, \",\", HEX4 c, \",\"]\n"
                            "SEROUT " + pins.Number(1) + ", T9600, [\"C\", #w, \",\", c, $40 + p]\n"
                            "m = T9600\n"
                            "SEROUT p, m, [\",D\", #c, \"|\"]\n"
                            "done:\nEND\n",
                            device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const char after = static_cast<char>('@' + pins.numbers[1]);
    EXPECT_EQ((logged ? Sent : Received)(b, pins.Sim(1), 9600, 20), std::string("A65535,B-1,0051,C65535,Q") + after + ",D81");
}

TEST(SerialOutRun, Serout2AndSeroutWithPinsAndModesInVariables) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F628A", "18F452"}) ExpectPinsAndModesInVariables(device, false);
}

TEST_P(SerialOutOnPart, Serout2AndSeroutWithPinsAndModesInVariables) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectPinsAndModesInVariables(Device(), true);
}

// Statements enough to push the code after them into the 16F877A's second code page.
std::string PageFiller() {
    std::string s = "fill VAR WORD\n";
    for (int i = 0; i < 520; ++i) s += "fill = fill + 3\n";
    return s;
}

TEST(SerialOutRun, HseroutThroughTheUart) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Device {
        const char* name;
        const char* txPin;
    };
    // The 16F877A has several code pages: there the statement lies in the second page and the
    // items' routines in the first.
    // The 16F1825's EUSART sends on RC4 with its 16-bit rate generator; the PIC18 parts' on RC6.
    for (const Device& d : {Device{"16F628A", "portb2"}, Device{"16F877A", "portc6"}, Device{"16F1825", "portc4"},
                            Device{"18F452", "portc6"}, Device{"18F4550", "portc6"}, Device{"18F26K22", "portc6"}}) {
        SCOPED_TRACE(d.name);
        test::TempDir dir;
        const bool paged = std::string(d.name) == "16F877A";
        const Build b = Compile(dir, "hser",
                                (paged ? PageFiller() : std::string()) + "DEFINE HSER_BAUD 9600\n"
                                "w VAR WORD\nb VAR BYTE\ns VAR BYTE[3]\n"
                                "w = 4660 : b = 200 : s[0] = \"o\" : s[1] = \"k\"\n"
                                "HSEROUT [\"H\", HEX w, \",\", #b, \",\", IBIN4 b, \",\", REP \"-\"\\3, STR s\\2, \"|\"]\n"
                                "PAUSE 5\n"
                                "done:\nEND\n",
                                d.name);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        if (paged) { EXPECT_GE(b.At("_done").address, 0x800); }
        EXPECT_EQ(Received(b, d.txPin, 9600, 4), "H1234,200,%1000,---ok");
    }
}

// The characters the usart printed during the runs of a script: what follows each "running..."
// up to gpsim's break message.
std::string ConsoleText(const std::string& output) {
    std::string text;
    const std::string run = "running...\n";
    for (size_t at = output.find(run); at != std::string::npos; at = output.find(run, at)) {
        at += run.size();
        const size_t end = output.find("Hit a Breakpoint!", at);
        text += output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return text;
}

// SEROUT2 with a flow pin waits for it at the level of a start bit (low in true mode) before
// each character; with a timeout it gives up after that many milliseconds and goes on at the
// label. On the 16F877A the statements lie in the second code page, the routines in the first.
// The line on test pin 1, the flow pins on pins 6 and 7 of eight (RB1, RB6, RB7 of the 16F628A).
void ExpectFlowPinAndTimeout(const std::string& device, bool logged) {
    const TestPins pins = PinsOf(device);
    const size_t flowA = pins.Of8(6), flowB = pins.Of8(7);
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(device + (ready ? ": flow pin low" : ": flow pin high"));
        test::TempDir dir;
        const std::string line = pins.PortBit(1) + "\\";
        const Build b = Compile(dir, "flow",
                                (device == "16F877A" ? PageFiller() : "") +
                                    "w VAR WORD\nr VAR BYTE\nw = 321\n"
                                    "SEROUT2 " + line + pins.PortBit(flowA) + ", 84, [\"A\", DEC w]\n"
                                    "start:\n"
                                    "SEROUT2 " + line + pins.PortBit(flowB) + ", 84, 20, nope, [\"B\", DEC w, \"|\"]\n"
                                    "r = 2\nGOTO done\n"
                                    "nope:\nr = 3\n"
                                    "done:\nEND\n",
                                device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        if (device == "16F877A") {
            EXPECT_GE(b.At("_start").address, 0x800);
        }
        const std::string output = Simulate(b,
                                            "module library libgpsim_modules.so.0\n"
                                            "module load usart U1\nU1.rxbaud = 9600\nU1.console = true\n"
                                            "frequency 4000000\nnode n1\nattach n1 " + pins.Sim(1) + " U1.RXPIN\n" +
                                                PinStimulus("fa", pins.Sim(flowA), 0, {}) +
                                                PinStimulus("fb", pins.Sim(flowB), ready ? 0 : 1, {}) +
                                                "log w " + pins.written + "\nlog on writes.log\n"
                                                "break e _start\nbreak e _done\nbreak c 2000000\n"
                                                "run\nrun\nlog off\necho QLXDUMPR\ndump r\n");
        EXPECT_EQ(output.find("cycle break"), std::string::npos) << output;
        const auto ram = RamDump(output);
        EXPECT_EQ(ValueOf(ram, b.At("_r"), 'B'), ready ? 2u : 3u);
        std::string text = ConsoleText(output);
        if (logged) {
            text.clear();
            const auto written = LoggedWrites(test::ReadFile(b.dir + "/writes.log"), ram);
            for (int c : Decode(sim::BitEdges(written, pins.written, pins.Bit(1)), 104, 1)) text += static_cast<char>(c);
        }
        EXPECT_EQ(text, ready ? "A321B321|" : "A321");
        const std::vector<uint64_t> cycles = BreakCycles(output);
        ASSERT_EQ(cycles.size(), 2u) << output;
        if (!ready) {
            // 20 ms at 4 MHz are 20000 cycles; the statement's set-up adds a few.
            EXPECT_GE(cycles[1] - cycles[0], 20000u);
            EXPECT_LE(cycles[1] - cycles[0], 20500u);
        }
    }
}

TEST(SerialOutRun, Serout2FlowPinAndTimeout) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const char* device : {"16F628A", "16F877A", "18F452"}) ExpectFlowPinAndTimeout(device, false);
}

// The 12F675's statement RAM cannot hold the flow pin and timeout (MissingHardwareStopsTheAssembly).
class SeroutFlowOnPart : public SerialOutOnPart {};

TEST_P(SeroutFlowOnPart, Serout2FlowPinAndTimeout) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectFlowPinAndTimeout(Device(), true);
}

// LCDOUT: the display is set up on first use (the interface width, function set, display on,
// entry mode, clear), then every character is a data write and the one after $FE a command;
// clear waits LCD_COMMANDUS, other characters LCD_DATAUS.
void ExpectLcdoutWrites(const std::string& device, const std::vector<LcdWiring>& wirings) {
    for (const LcdWiring& w : wirings) {
        SCOPED_TRACE(device + ": " + w.defines);
        test::TempDir dir;
        const Build b = Compile(dir, "lcd",
                                w.defines +
                                    "w VAR WORD\nw = 42\n"
                                    "LCDOUT $FE, 1, \"Hi\", DEC w\n"
                                    "LCDOUT $FE, $C0, \"x\"\n"
                                    "done:\nEND\n",
                                device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
        sim::LcdDecoder lcd(w.Pins());
        std::map<int, int> after;
        const std::string log = WriteLog(b, w.Registers(device, false), &after);
        lcd.FeedLoggedWrites(LoggedWrites(log, after));
        const std::vector<sim::LcdDecoder::Byte>& raw = lcd.Writes();
        // Power-up: three times "8-bit interface", then (4 bits) the switch to 4 bits.
        const size_t wake = w.bits == 4 ? 4 : 3;
        ASSERT_GT(raw.size(), wake) << "no enable pulses";
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(raw[i].value, w.bits == 4 ? 0x3 : 0x30) << i;
        EXPECT_GE(raw[0].cycle, 15000u) << "15 ms after power-up at 4 MHz";
        // Both halves of a byte carry the same RS.
        for (size_t i = wake; w.bits == 4 && i + 1 < raw.size(); i += 2) EXPECT_EQ(raw[i].rs, raw[i + 1].rs) << i;
        ASSERT_GE(lcd.Bytes().size(), wake);
        const std::vector<sim::LcdDecoder::Byte> bytes(lcd.Bytes().begin() + static_cast<long>(wake), lcd.Bytes().end());
        const std::vector<std::pair<int, int>> expected = {
            {0, w.function}, {0, 0x0C}, {0, 0x06}, {0, 0x01},                      // set-up
            {0, 0x01}, {1, 'H'}, {1, 'i'}, {1, '4'}, {1, '2'}, {0, 0xC0}, {1, 'x'}};  // the program
        ASSERT_EQ(bytes.size(), expected.size());
        // One line (function set $20) shows the first line only.
        EXPECT_EQ(lcd.Lines(), (std::vector<std::string>{"Hi42", w.function & 0x08 ? "x" : ""}));
        for (size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(bytes[i].rs, expected[i].first) << i;
            EXPECT_EQ(bytes[i].value, expected[i].second) << i;
            if (i + 1 < bytes.size()) {
                const uint64_t gap = bytes[i + 1].cycle - bytes[i].cycle;
                EXPECT_GE(gap, static_cast<uint64_t>(bytes[i].value == 0x01 && bytes[i].rs == 0 ? w.commandUs : w.dataUs))
                    << "wait after byte " << i;
            }
        }
    }
}

TEST(SerialOutRun, LcdoutWritesTheDisplay) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // RA4 is an open-drain pin, so RS goes elsewhere.
    ExpectLcdoutWrites("16F628A",
                       {
                           {"DEFINE LCD_RSREG PORTB\nDEFINE LCD_RSBIT 4\n", 'a', 0, 4, 'b', 4, 'b', 3, 0, -1, 0x28, 2000, 50},
                           {"DEFINE LCD_DREG PORTB\nDEFINE LCD_DBIT 4\nDEFINE LCD_RSREG PORTA\nDEFINE LCD_RSBIT 1\n"
                            "DEFINE LCD_EREG PORTA\nDEFINE LCD_EBIT 2\nDEFINE LCD_LINES 1\nDEFINE LCD_COMMANDUS 3000\n"
                            "DEFINE LCD_DATAUS 100\n",
                            'b', 4, 4, 'a', 1, 'a', 2, 0, -1, 0x20, 3000, 100},
                           {"DEFINE LCD_DREG PORTB\nDEFINE LCD_BITS 8\nDEFINE LCD_RSREG PORTA\nDEFINE LCD_RSBIT 0\n"
                            "DEFINE LCD_EREG PORTA\nDEFINE LCD_EBIT 1\n",
                            'b', 0, 8, 'a', 0, 'a', 1, 0, -1, 0x38, 2000, 50},
                       });
}

// On a part's test pins (PartLcdWirings), the first wiring with one line and a longer wait
// after a clear; where the part drives its pins through latches, the second once more with
// the pins named by their latches (LATB for PORTB). The 12F675's five pins cannot carry a
// display.
class LcdoutOnPart : public SerialOutOnPart {};

TEST_P(LcdoutOnPart, LcdoutWritesTheDisplay) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    std::vector<LcdWiring> wirings = PartLcdWirings(Device(), false);
    wirings[0].defines += "DEFINE LCD_LINES 1\nDEFINE LCD_COMMANDUS 3000\n";
    wirings[0].function = 0x20;
    wirings[0].commandUs = 3000;
    if (DrivenRegister(Device(), pins.port) != pins.port) {
        LcdWiring latches = wirings[1];
        latches.defines = std::regex_replace(latches.defines, std::regex("REG PORT"), "REG LAT");
        wirings.push_back(latches);
    }
    ExpectLcdoutWrites(Device(), wirings);
}

TEST(SerialOutRun, DebugOnThe16F84A) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "dbg84",
                            "DEFINE DEBUG_REG PORTA\nDEFINE DEBUG_BIT 1\nDEFINE DEBUG_BAUD 4800\nDEFINE DEBUG_PACING 500\n"
                            "w VAR WORD\nw = 99\n"
                            "DEBUG \"x=\", DEC3 w, \" \", ISHEX w, \"|\"\n"
                            "done:\nEND\n",
                            "16F84A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    EXPECT_EQ(Received(b, "porta1", 4800, 4), "x=099 $63");
}

TEST(SerialOutRun, MissingHardwareStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Case {
        const char* device;
        const char* statement;
        const char* message;
    };
    const Case cases[] = {
        {"16F84A", "HSEROUT [\"A\", DEC 5]", "HSEROUT: the 16F84A has no UART"},
        {"16F628A", "HSEROUT2 [\"A\", DEC 5]", "HSEROUT2: the 16F628A has no second UART"},
        {"16F877A", "HSEROUT2 [\"A\"]", "HSEROUT2: the 16F877A has no second UART"},
        {"16F84A", "SEROUT2 1\\2, 84, [\"A\"]", "SEROUT2 flow pin and timeout: too little RAM for them on this device"},
        {"12F675", "SEROUT2 1\\2, 84, [\"A\"]", "SEROUT2 flow pin and timeout: too little RAM for them on this device"},
        {"16F1503", "HSEROUT [\"A\", DEC 5]", "HSEROUT: the 16F1503 has no UART"},
        // Output commands the PIC18 library has no routines for yet stop the same way.
        {"18F452", "HSEROUT2 [\"A\", DEC 5]", "HSEROUT2: the 18F452 has no second UART"},
        {"18F46J11", "HSEROUT2 [\"A\"]",
         "HSEROUT2: the 18F46J11 has a second EUSART whose pins are remappable (RPINRn, RPORn); QLX does not route them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        test::TempDir dir;
        const Build b = Compile(dir, "nouart", std::string(c.statement) + "\nEND\n", c.device);
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Pic14, SerialOutOnPart, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
INSTANTIATE_TEST_SUITE_P(Pic14, LcdoutOnPart, ::testing::Values("16F88", "16F887", "16F690"));
INSTANTIATE_TEST_SUITE_P(Pic18, LcdoutOnPart, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic14, SeroutFlowOnPart, ::testing::Values("16F88", "16F887", "16F690"));
INSTANTIATE_TEST_SUITE_P(Enhanced, SerialOutOnPart, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, LcdoutOnPart, ::testing::Values("16F1823", "16F1825"));
// The 16F1823 keeps 8 bytes of statement RAM, as the 12F675 does.
INSTANTIATE_TEST_SUITE_P(Enhanced, SeroutFlowOnPart, ::testing::Values("16F1825"));

}  // namespace
}  // namespace qlx::e2e
