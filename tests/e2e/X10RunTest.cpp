// The X-10 commands compiled by qlx and run in gpsim. A stimulus puts the zero-crossing square
// wave on a pin (60 Hz: a crossing every 8333 cycles at 4 MHz); what XOUT sends is read from the
// log of the port writes (a burst is the data pin high right after a crossing), and XIN reads
// frames that a second stimulus lays over the crossings. The parameterised tests take the data
// pin and the crossing pin from the part's test pins (PinsOf), the others RB4 and RB5. The
// enhanced 14-bit and PIC18 parts drive the data pin through its latch, whose writes are logged
// there. The expected frames are built
// from the X-10 code tables below, not from the library's encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "sim/Pulses.h"
#include "support/TempFile.h"

namespace qlx::e2e {
namespace {

// H1 H2 H4 H8 of house codes A..P, which are also D1 D2 D4 D8 of units 1..16 (D16 = 0).
const char* const kHouseCodes[16] = {"0110", "1110", "0010", "1010", "0001", "1001", "0101", "1101",
                                     "0111", "1111", "0011", "1011", "0000", "1000", "0100", "1100"};
// D1 D2 D4 D8 D16 of the functions, key numbers 16..31: ALL UNITS OFF, ALL LIGHTS ON, ON, OFF,
// DIM, BRIGHT, ALL LIGHTS OFF, EXTENDED CODE, HAIL REQUEST, HAIL ACKNOWLEDGE, PRESET DIM (two),
// EXTENDED DATA, STATUS ON, STATUS OFF, STATUS REQUEST.
const char* const kFunctionCodes[16] = {"00001", "00011", "00101", "00111", "01001", "01011",
                                        "01101", "01111", "10001", "10011", "10101", "10111",
                                        "11001", "11011", "11101", "11111"};

std::string KeyCode(int key) { return key < 16 ? std::string(kHouseCodes[key]) + "0" : kFunctionCodes[key - 16]; }

// A frame as its 22 half cycles: the start code, then every code bit and its complement.
std::string Frame(int house, int key) {
    std::string s = "1110";
    for (char c : std::string(kHouseCodes[house]) + KeyCode(key)) s += c == '1' ? "10" : "01";
    return s;
}

// The cycles of `count` zero crossings, the first at `first`, `half` cycles apart.
std::vector<uint64_t> Crossings(double first, double half, int count) {
    std::vector<uint64_t> at;
    for (int i = 0; i < count; ++i) at.push_back(static_cast<uint64_t>(std::llround(first + i * half)));
    return at;
}

// What a TW523 puts on its receive output for `bits`, one per crossing from crossing 0: high
// from `delay` cycles after the crossing for `width` cycles for a 1.
std::vector<uint64_t> Envelope(const std::vector<uint64_t>& crossings, const std::string& bits, uint64_t delay,
                               uint64_t width) {
    std::vector<uint64_t> changes;
    for (size_t i = 0; i < bits.size() && i < crossings.size(); ++i)
        if (bits[i] == '1') changes.insert(changes.end(), {crossings[i] + delay, crossings[i] + delay + width});
    return changes;
}

// One burst of the data pin: its rise and how long it stayed high.
using Burst = sim::Pulse;

// The bursts of bit `bit` of register `reg` (a port or its latch) in a log of its writes, with
// the RAM dumped after the log.
std::vector<Burst> Bursts(const std::string& log, const std::map<int, int>& after, int bit, const std::string& reg) {
    return sim::Pulses(sim::BitEdges(LoggedWrites(log, after), reg, bit, 0), 1);
}

// The half cycles as XOUT filled them: '1' where a burst started within `window` cycles after
// the crossing, '0' where none did; a burst anywhere else is a '?' at its half cycle.
std::string HalfCycles(const std::vector<uint64_t>& crossings, const std::vector<Burst>& bursts, uint64_t window) {
    std::string s(crossings.size(), '0');
    for (const Burst& b : bursts) {
        size_t k = 0;
        while (k + 1 < crossings.size() && crossings[k + 1] <= b.start) ++k;
        s[k] = b.start >= crossings[k] && b.start - crossings[k] <= window ? '1' : '?';
    }
    return s;
}

// Runs the program to _done (within `maxCycles`) with the writes of register `reg` logged.
std::string RunLogged(const Build& b, const std::string& stimuli, uint64_t maxCycles, std::string& log,
                      const std::string& reg) {
    const std::string output = Simulate(b, stimuli + "break e _done\nbreak c " + std::to_string(maxCycles) + "\nlog w " +
                                               reg + "\nlog on w.log\nrun\nlog off\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    log = test::ReadFile(b.dir + "/w.log");
    return output;
}

Build CompileOk(const test::TempDir& dir, const std::string& source, const std::string& device = "16F628A") {
    Build b = Compile(dir, "prog", source, device);
    EXPECT_EQ(b.exitCode, 0) << b.out << b.err;
    return b;
}

constexpr double kHalf60 = 1e6 / 120;  // cycles of a 60 Hz half cycle at 4 MHz

// An X-10 test on one part: the data pin is its first test pin, the crossing pin the second.
class X10Run : public ::testing::TestWithParam<const char*> {
protected:
    std::string Device() const { return GetParam(); }
    const TestPins pins = PinsOf(GetParam());
    std::string Data() const { return pins.Number(0); }
    std::string Zc() const { return pins.Number(1); }
};

// Every item as its frames back to back (the default key is unit 1, the default count 2, a
// count of 0 sends nothing), each followed by 6 half cycles without bursts; 1 ms bursts that
// start within a few cycles of their crossing. Pins given as a variable and as a port bit, house
// and key as variables and as the names of X10DEFS.BAS.
TEST_P(X10Run, XoutSendsFramePairsWithTheirGaps) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              "INCLUDE \"X10DEFS.BAS\"\n"
                              "h VAR BYTE\nk VAR WORD\nd VAR BYTE\n"
                              "h = 15 : k = 20 : d = " + Data() + "\n"
                              "XOUT d, " + pins.PortBit(1) +
                                  ", [HOUSE_A, h\\k\\1, HOUSE_C\\X10_ON\\3, 7\\2\\0, 12\\X10_STATUS_REQUEST]\n"
                              "done:\nEND\n",
                              Device());
    const std::vector<uint64_t> crossings = Crossings(1000, kHalf60, 220);
    std::string log;
    const std::string output = RunLogged(b, PinStimulus("zc", pins.Sim(1), 0, crossings), 2000000, log, pins.written);
    const std::vector<Burst> bursts = Bursts(log, RamDump(output), pins.Bit(0), pins.written);
    const std::string sent = HalfCycles(crossings, bursts, 30);
    const std::string gap = "000000";
    const std::string expected = Frame(0, 0) + Frame(0, 0) + gap + Frame(15, 20) + gap + Frame(2, 18) +
                                 Frame(2, 18) + Frame(2, 18) + gap + Frame(12, 31) + Frame(12, 31) + gap;
    const size_t first = sent.find('1');
    ASSERT_NE(first, std::string::npos) << sent;
    EXPECT_LE(first, 1u) << sent;  // the first crossing after the start of the program
    EXPECT_EQ(sent.substr(first, expected.size()), expected);
    EXPECT_EQ(sent.find('1', first + expected.size()), std::string::npos) << sent;
    for (const Burst& burst : bursts) EXPECT_EQ(burst.width, 1000u) << "burst at " << burst.start;
}

// X10_BURSTUS scales the burst (here to fit a faster square wave), at any OSC and on every
// device; the 16F84A's 8 bytes of statement state suffice, the 16F877A's routines sit on page 0
// while the program's code runs from page 1, the PIC18 parts run up to 64 MHz.
TEST(X10DevicesRun, BurstLengthFollowsTheDefineAndTheClock) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    struct Case {
        const char* device;
        int osc;
        const char* written;  // the register RB4 is driven through
    };
    for (const Case& c : {Case{"16F84A", 4, "portb"}, Case{"16F628A", 10, "portb"}, Case{"16F877A", 20, "portb"},
                          Case{"18F452", 40, "latb"}, Case{"18F26K22", 64, "latb"}}) {
        test::TempDir dir;
        std::string source = "DEFINE OSC " + std::to_string(c.osc) + "\nDEFINE X10_BURSTUS 300\n";
        if (std::string(c.device) == "16F877A") source += "GOTO far\n@ ORG 0x800\nfar:\n";
        source += "XOUT 4, 5, [9\\25\\1]\ndone:\nEND\n";
        const Build b = CompileOk(dir, source, c.device);
        const double half = 1000.0 * c.osc / 4;  // 500 Hz: a half cycle of 1 ms
        const std::vector<uint64_t> crossings = Crossings(half, half, 40);
        std::string log;
        const std::string output = RunLogged(b, PinStimulus("zc", "portb5", 0, crossings), 100000 * c.osc, log, c.written);
        const std::vector<Burst> bursts = Bursts(log, RamDump(output), 4, c.written);
        const std::string sent = HalfCycles(crossings, bursts, 30 * c.osc / 4);
        const size_t first = sent.find('1');
        ASSERT_NE(first, std::string::npos) << c.device;
        EXPECT_EQ(sent.substr(first), Frame(9, 25) + std::string(sent.size() - first - 22, '0')) << c.device;
        for (const Burst& burst : bursts)
            EXPECT_NEAR(static_cast<double>(burst.width), 300.0 * c.osc / 4, 3) << c.device << " at " << burst.start;
    }
}

// XIN: noise and a frame with a broken pair are passed over; a word gets house and key, a byte
// the key alone, frames sent back to back are read one per variable; a timeout in half cycles
// goes to the label and leaves its variable unchanged; a frame inside the timeout is read.
TEST_P(X10Run, XinReadsFramesAndTimesOut) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    test::TempDir dir;
    const std::string pair = Data() + ", " + Zc();
    const Build b = CompileOk(dir,
                              "w1 VAR WORD\nb VAR BYTE\nw2 VAR WORD\nw3 VAR WORD\nr VAR BYTE\n"
                              "w3 = $1234 : r = 0\n"
                              "XIN " + pair + ", [w1, b]\n"
                              "XIN " + pair + ", 30, expired, [w3]\n"
                              "r = 1\n"
                              "expired:\n"
                              "XIN " + pins.PortBit(0) + ", " + pins.PortBit(1) + ", 100, never, [w2]\n"
                              "r = r + 2\n"
                              "never:\n"
                              "done:\nEND\n",
                              Device());
    std::string broken = Frame(0, 3);
    broken[20] = '1';  // the last pair (D16 and its complement) "11"
    const std::string frames = "00" + std::string("1011") + broken + "000000" + Frame(15, 21) + Frame(2, 9);
    // The timed XIN starts after the last of these and samples 30 half cycles; the next frame
    // comes 45 half cycles after it.
    const std::string bits = frames + std::string(45, '0') + Frame(7, 22) + "000";
    const std::vector<uint64_t> crossings = Crossings(2000, kHalf60, static_cast<int>(bits.size()) + 5);
    const std::string stimuli = PinStimulus("zc", pins.Sim(1), 0, crossings) +
                                PinStimulus("rx", pins.Sim(0), 0, Envelope(crossings, bits, 50, 1000));
    std::string log;
    const auto ram = RamDump(RunLogged(b, stimuli, 2000000, log, pins.port));
    EXPECT_EQ(ValueOf(ram, b.At("_w1"), 'W'), 0x0F15u);  // P, BRIGHT
    EXPECT_EQ(ValueOf(ram, b.At("_b"), 'B'), 9u);         // unit 10
    EXPECT_EQ(ValueOf(ram, b.At("_w3"), 'W'), 0x1234u);   // timed out
    EXPECT_EQ(ValueOf(ram, b.At("_r"), 'B'), 2u);
    EXPECT_EQ(ValueOf(ram, b.At("_w2"), 'W'), 0x0716u);  // H, ALL LIGHTS OFF
}

// A low-active receive line (DEFINE X10_RXINVERT 1), and the sample time of X10_SAMPLEUS: an
// envelope that starts after it is not seen, so the first frame is lost and the second read.
TEST_P(X10Run, XinFollowsTheSampleTimeAndTheLineLevel) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              "DEFINE X10_RXINVERT 1\nDEFINE X10_SAMPLEUS 1500\n"
                              "w VAR WORD\nXIN " + Data() + ", " + Zc() + ", [w]\ndone:\nEND\n",
                              Device());
    const std::vector<uint64_t> crossings = Crossings(2000, kHalf60, 60);
    // Inverted: the line is high except while a burst is received. The first frame's envelope
    // starts 1600 cycles after the crossings, after the sample; the second's at 1000.
    std::vector<uint64_t> changes = {10};
    for (uint64_t c : Envelope(crossings, "00" + Frame(4, 16), 1600, 600)) changes.push_back(c);
    const std::vector<uint64_t> later(crossings.begin() + 30, crossings.end());
    for (uint64_t c : Envelope(later, Frame(11, 30), 1000, 1000)) changes.push_back(c);
    std::string log;
    const auto ram = RamDump(
        RunLogged(b, PinStimulus("zc", pins.Sim(1), 0, crossings) + PinStimulus("rx", pins.Sim(0), 0, changes), 1000000,
                  log, pins.port));
    EXPECT_EQ(ValueOf(ram, b.At("_w"), 'W'), 0x0B1Eu);  // L, STATUS OFF
}

// Without mains (a zero-crossing pin that never changes) a half cycle ends after 20 ms, so a
// timeout of 3 half cycles goes to the label after about 60 ms, and XOUT still finishes.
TEST_P(X10Run, NoMainsEndsHalfCyclesAfter20ms) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    test::TempDir dir;
    const std::string pair = Data() + ", " + Zc();
    const Build b = CompileOk(dir,
                              "w VAR WORD\nr VAR BYTE\nw = 7 : r = 0\n"
                              "start:\nXIN " + pair + ", 3, expired, [w]\nr = 1\nexpired:\n"
                              "XOUT " + pair + ", [0\\0\\1]\ndone:\nEND\n",
                              Device());
    const std::string output = Simulate(b, "break e _start\nbreak e _expired\nbreak e _done\nbreak c 3000000\n"
                                           "run\nrun\nrun\necho QLXDUMPR\ndump r\n");
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 3u) << output;
    EXPECT_NEAR(static_cast<double>(at[1] - at[0]), 60000, 600);
    // 28 half cycles, 12 of them with a burst.
    EXPECT_NEAR(static_cast<double>(at[2] - at[1]), 28 * 20000 + 12 * 1000, 28 * 200);
    const auto ram = RamDump(output);
    EXPECT_EQ(ValueOf(ram, b.At("_w"), 'W'), 7u);
    EXPECT_EQ(ValueOf(ram, b.At("_r"), 'B'), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, X10Run, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, X10Run, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
INSTANTIATE_TEST_SUITE_P(Pic18, X10Run, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Enhanced, X10Run, ::testing::Values("16F1823", "16F1825"));

}  // namespace
}  // namespace qlx::e2e
