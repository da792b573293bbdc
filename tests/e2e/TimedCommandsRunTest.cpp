// Timed pin commands compiled by qlx and run in gpsim: pulse widths and tone periods are read
// from gpsim's log of the port writes, measured widths and counts come from pulses that gpsim
// stimuli put on input pins, and waits are timed by breakpoints on labels. At the default 4 MHz
// one instruction cycle is one microsecond and a pulse unit is 10 cycles. Each test runs on the
// pins the harness picks for its part (PinsOf); "pin k" below is the k-th of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/E2eHarness.h"
#include "sim/Pulses.h"
#include "support/TempFile.h"

namespace qlx::e2e {
namespace {

using sim::Edge;
using Write = LoggedWrite;

// The script lines after a run that log into writes.log: the log closed, then the RAM dumped,
// which tells the '?' digits of the log's last write (LoggedWrites).
const char* const kCloseLog = "log off\necho QLXDUMPR\ndump r\n";

// The writes to `port` (a port or its latch) in the build's writes.log ("log w port") of a run
// that printed `output`.
std::vector<Write> PortWrites(const Build& b, const std::string& output, const std::string& port) {
    std::vector<Write> writes;
    for (const LoggedWrite& w : LoggedWrites(test::ReadFile(b.dir + "/writes.log"), RamDump(output)))
        if (w.reg == port) writes.push_back(w);
    return writes;
}

// The level changes of bit `bit` of `port` in a run of writes, from a level of 0.
std::vector<Edge> PinEdges(const std::vector<Write>& writes, const std::string& port, int bit) {
    return sim::BitEdges(writes, port, bit, 0);
}

std::vector<uint64_t> Rises(const std::vector<Edge>& edges) { return sim::EdgesTo(edges, 1); }

using sim::MeanPeriod;

// The program must reach `label`, and gpsim must have run the script without errors.
void ExpectReached(const std::string& output) {
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "the program did not reach its end\n" << output;
    EXPECT_NE(output.find("QLXEND"), std::string::npos) << output;
}

// Within 1 % of `expected`, or one unit for small values.
void ExpectNear(double got, double expected, const std::string& what) {
    EXPECT_LE(std::fabs(got - expected), std::max(1.0, expected * 0.01)) << what << ": " << got << " for " << expected;
}

Build CompileOk(const test::TempDir& dir, const std::string& source, const std::string& device = "16F628A") {
    Build b = Compile(dir, "prog", source, device);
    EXPECT_EQ(b.exitCode, 0) << b.out << b.err;
    return b;
}

// Runs to `_done` with the writes to `port` logged, and returns them.
std::vector<Write> RunLoggingWrites(const Build& b, const std::string& port, uint64_t maxCycles) {
    const std::string output = Simulate(b, "break e _done\nbreak c " + std::to_string(maxCycles) + "\nlog w " + port +
                                               "\nlog on writes.log\nrun\n" + kCloseLog);
    ExpectReached(output);
    return PortWrites(b, output, port);
}

// The same as level changes of each test pin, by its index in `pins`.
std::vector<std::vector<Edge>> RunLoggingPins(const Build& b, const TestPins& pins, uint64_t maxCycles) {
    const std::vector<Write> writes = RunLoggingWrites(b, pins.written, maxCycles);
    std::vector<std::vector<Edge>> edges;
    for (size_t k = 0; k < pins.size(); ++k) edges.push_back(PinEdges(writes, pins.written, pins.Bit(k)));
    return edges;
}

// The input pins of the measuring tests, written for eight pins: pin k (3..7) counts from the
// last of the part's test pins, so that the five are the last five pins of any part.
struct InputPins {
    explicit InputPins(const std::string& device) : pins(PinsOf(device)) {}
    TestPins pins;
    size_t At(int k) const { return pins.Of8(k); }
    std::string N(int k) const { return pins.Number(At(k)); }
    std::string Sim(int k) const { return pins.Sim(At(k)); }
    std::string PortBit(int k) const { return pins.PortBit(At(k)); }
};

// A timed test on one part: the part and its test pins.
class TimedRun : public ::testing::TestWithParam<const char*> {
protected:
    std::string Device() const { return GetParam(); }
};

class PulsoutRun : public TimedRun {};

// Pulses on a constant pin, a pin number in a variable and a port bit, each inverting the pin's
// level, exactly 10 cycles per unit (counts across 256 too); no pulse for 0 units or for a pin
// number that names no pin.
TEST_P(PulsoutRun, PulseWidthsAreTenCyclesPerUnit) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const TestPins pins = PinsOf(Device());
    const Build b = CompileOk(dir,
                              "P VAR BYTE\nN VAR WORD\n"
                              "HIGH " + pins.Number(0) + "\nLOW " + pins.Number(1) + "\n"
                              "PULSOUT " + pins.Number(0) + ", 5\n"
                              "P = " + pins.Number(1) + "\nN = 300\nPULSOUT P, N\n"
                              "PULSOUT " + pins.PortBit(2) + ", 1\n"
                              "PULSOUT " + pins.Number(1) + ", 0\n"
                              "P = 20\nPULSOUT P, 7\n"
                              "N = 1000\nPULSOUT " + pins.Number(3) + ", N\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    auto edges = RunLoggingPins(b, pins, 100000);
    ASSERT_EQ(edges[0].size(), 3u);  // HIGH 0, then a low pulse
    EXPECT_EQ(edges[0][1].level, 0);
    EXPECT_EQ(edges[0][2].cycle - edges[0][1].cycle, 50u);
    struct Pulse {
        int pin;
        uint64_t width;
    };
    for (const Pulse& p : {Pulse{1, 3000}, Pulse{2, 10}, Pulse{3, 10000}}) {
        ASSERT_EQ(edges[p.pin].size(), 2u) << "pin " << p.pin;
        EXPECT_EQ(edges[p.pin][0].level, 1) << "pin " << p.pin;
        EXPECT_EQ(edges[p.pin][1].cycle - edges[p.pin][0].cycle, p.width) << "pin " << p.pin;
    }
    EXPECT_LT(edges[0][2].cycle, edges[1][0].cycle);
    EXPECT_LT(edges[2][1].cycle, edges[3][0].cycle);
    for (size_t pin = 4; pin < pins.size(); ++pin) EXPECT_TRUE(edges[pin].empty()) << "pin " << pin;
}

INSTANTIATE_TEST_SUITE_P(Devices, PulsoutRun, ::testing::Values("16F628A", "16F877A", "16F84A", "16F88", "16F887"));
INSTANTIATE_TEST_SUITE_P(Pic14, PulsoutRun, ::testing::Values("16F690", "12F675"));

// PULSIN, RCTIME and COUNT on pins driven by stimuli: widths in units of 10 cycles, the high or
// low state, byte results, COUNT's window of exactly ms milliseconds, and PULSIN's timeout.
class TimedInputRun : public TimedRun {};

TEST_P(TimedInputRun, MeasuresPulsesLevelsAndEdges) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const InputPins pin(Device());
    const Build b = CompileOk(dir,
                              "W1 VAR WORD\nW2 VAR WORD\nW3 VAR WORD\nW4 VAR WORD\nW5 VAR WORD\nW6 VAR WORD\n"
                              "B1 VAR BYTE\nP VAR BYTE\n"
                              "W5 = 1234\nW6 = 77\nP = " + pin.N(5) + "\n"
                              "PULSIN " + pin.N(4) + ", 1, W1\n"
                              "PULSIN P, 0, W2\n"
                              "PULSIN " + pin.PortBit(4) + ", 1, B1\n"
                              "rc:\nRCTIME " + pin.N(6) + ", 1, W3\n"
                              "cnt:\nCOUNT " + pin.N(7) + ", 20, W4\n"
                              "COUNT " + pin.N(7) + ", 0, W6\n"
                              "PULSIN " + pin.N(3) + ", 1, W5\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    // Pin 4: a high pulse of 5000 cycles, then one of 2000; pin 5: a low pulse of 2345 cycles,
    // pin 6 high until 30000; pin 7: ten pulses inside COUNT's window (which starts shortly
    // after 30000), one 19.7 ms after its start and one 20.3 ms after it.
    std::vector<uint64_t> train;
    for (uint64_t i = 0; i < 10; ++i) train.insert(train.end(), {32000 + 500 * i, 32100 + 500 * i});
    for (uint64_t at : {30040 + 19700, 30040 + 20300}) train.insert(train.end(), {at, at + 100});
    const std::string script = PinStimulus("st4", pin.Sim(4), 0, {5000, 10000, 16000, 18000}) +
                               PinStimulus("st5", pin.Sim(5), 1, {12000, 14345}) +
                               PinStimulus("st6", pin.Sim(6), 1, {30000}) + PinStimulus("st7", pin.Sim(7), 0, train) +
                               "break e _rc\nbreak e _cnt\nbreak e _done\nbreak c 3000000\nrun\nrun\nrun\n"
                               "echo QLXDUMPR\ndump r\n";
    const std::string output = Simulate(b, script);
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 3u) << output;
    const auto ram = RamDump(output);
    ExpectNear(ValueOf(ram, b.At("_W1"), 'W'), 500, "PULSIN high");
    ExpectNear(ValueOf(ram, b.At("_W2"), 'W'), 234.5, "PULSIN low");
    ExpectNear(ValueOf(ram, b.At("_B1"), 'B'), 200, "PULSIN into a byte");
    // RCTIME counts from its start (a few cycles after the label) to the fall at 30000.
    ExpectNear(ValueOf(ram, b.At("_W3"), 'W'), (30000.0 - at[0]) / 10, "RCTIME");
    EXPECT_NEAR(static_cast<double>(at[1]), 30040, 40) << "COUNT's window starts elsewhere than the test assumes";
    EXPECT_EQ(ValueOf(ram, b.At("_W4"), 'W'), 11u) << "COUNT";
    EXPECT_EQ(ValueOf(ram, b.At("_W6"), 'W'), 0u) << "COUNT of 0 ms";
    EXPECT_EQ(ValueOf(ram, b.At("_W5"), 'W'), 0u) << "PULSIN timeout";
    // The timeout is 65535 units.
    ExpectNear(static_cast<double>(at[2] - at[1]), 20000 + 655350, "PULSIN timeout cycles");
}

// PULSIN lets a pulse that is already running at its start pass and measures the next one.
TEST_P(TimedInputRun, PulsinSkipsARunningPulse) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const InputPins pin(Device());
    const Build b = CompileOk(dir, "W1 VAR WORD\nW2 VAR WORD\nPULSIN " + pin.N(4) + ", 1, W1\nPULSIN " + pin.N(5) +
                                       ", 0, W2\ndone:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b, PinStimulus("st4", pin.Sim(4), 1, {3000, 5000, 6000}) +
                                               PinStimulus("st5", pin.Sim(5), 0, {7000, 8000, 8777}) +
                                               "break e _done\nbreak c 3000000\nrun\necho QLXDUMPR\ndump r\n");
    ExpectReached(output);
    const auto ram = RamDump(output);
    EXPECT_NEAR(ValueOf(ram, b.At("_W1"), 'W'), 100, 1);
    EXPECT_NEAR(ValueOf(ram, b.At("_W2"), 'W'), 77.7, 1);
}

// RCTIME: 0 when the pin is not in the state at the start, and 0 when it stays there longer
// than 65535 units; a low state is measured as well.
TEST_P(TimedInputRun, RctimeStartAndOverflow) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const InputPins pin(Device());
    const Build b = CompileOk(dir,
                              "W1 VAR WORD\nW2 VAR WORD\nW3 VAR WORD\n"
                              "W1 = 9\nW2 = 9\nW3 = 9\n"
                              "RCTIME " + pin.N(4) + ", 0, W1\n"
                              "RCTIME " + pin.N(4) + ", 1, W2\n"
                              "r3:\nRCTIME " + pin.N(5) + ", 0, W3\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b, PinStimulus("st4", pin.Sim(4), 1, {1000000}) +
                                               PinStimulus("st5", pin.Sim(5), 0, {1000000, 1002000}) +
                                               "break e _r3\nbreak e _done\nbreak c 3000000\nrun\nrun\necho QLXDUMPR\ndump r\n");
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 2u) << output;
    const auto ram = RamDump(output);
    EXPECT_EQ(ValueOf(ram, b.At("_W1"), 'W'), 0u);  // pin 4 is high at the start
    EXPECT_EQ(ValueOf(ram, b.At("_W2"), 'W'), 0u);  // high for more than 655350 cycles
    // Pin 5 goes high at 1000000, long after the two RCTIMEs before, and low 2000 cycles later:
    // RCTIME 5, 0 saw it low from its start until then.
    ExpectNear(ValueOf(ram, b.At("_W3"), 'W'), (1000000.0 - at[0]) / 10, "RCTIME low");
}

// NAP and SLEEP waiting awake: NAP n about 18 ms x 2^n, SLEEP s seconds; the last step is
// `last` taking `lastCycles` (at most 100 cycles when 0). `prefix` goes before the program.
void ExpectAwakeWaits(const std::string& device, const std::string& prefix, const std::string& last, double lastCycles) {
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              prefix + "N VAR BYTE\nN = 2\n"
                              "t0:\nNAP 0\nt1:\nNAP N\nt2:\nSLEEP 1\nt3:\nNAP 12\nt4:\n" + last + "\n"
                              "done:\nGOTO done\n",
                              device);
    if (b.exitCode != 0) return;
    const std::string output =
        Simulate(b, "break e _t0\nbreak e _t1\nbreak e _t2\nbreak e _t3\nbreak e _t4\nbreak e _done\n"
                    "break c " + std::to_string(static_cast<uint64_t>(lastCycles) + 6000000) + "\nrun\nrun\nrun\nrun\nrun\nrun\n");
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 6u) << output;
    ExpectNear(static_cast<double>(at[1] - at[0]), 18000, "NAP 0");
    ExpectNear(static_cast<double>(at[2] - at[1]), 72000, "NAP 2");
    ExpectNear(static_cast<double>(at[3] - at[2]), 1000000, "SLEEP 1");
    ExpectNear(static_cast<double>(at[4] - at[3]), 18000 * 128, "NAP above 7");
    if (lastCycles == 0)
        EXPECT_LT(at[5] - at[4], 100u) << last;
    else
        ExpectNear(static_cast<double>(at[5] - at[4]), lastCycles, last);
}

// With the watchdog off NAP and SLEEP wait awake; SLEEP 0 returns at once.
class TimedWaitRun : public TimedRun {};

TEST_P(TimedWaitRun, NapAndSleepWaitAwake) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    ExpectAwakeWaits(Device(), "", "SLEEP 0", 0);
}

// On PIC18 parts the watchdog's period is a configuration setting, so with the watchdog on NAP
// and SLEEP wait awake as with it off, and clear the watchdog as they wait: SLEEP 13 outlasts
// gpsim's period at the library's 1:128 (about 11.5 s; a reset would run the labels again).
class WatchdogAwakeRun : public TimedRun {};

TEST_P(WatchdogAwakeRun, NapAndSleepWaitAwakeClearingTheWatchdog) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    ExpectAwakeWaits(Device(), "DEFINE WATCHDOG 1\n", "SLEEP 13", 13000000);
}

// With the watchdog on, NAP and SLEEP sleep until it wakes the part: gpsim's watchdog period
// differs from the part's nominal 18 ms, so the test checks the prescaler's ratios: NAP 2
// four times NAP 0, SLEEP 1 56 times it (1:32 + 1:16 + 1:8), and the program runs on after.
class WatchdogWaitRun : public TimedRun {};

TEST_P(WatchdogWaitRun, NapAndSleepOnTheWatchdog) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              "DEFINE WATCHDOG 1\nX VAR BYTE\n"
                              "t0:\nNAP 0\nt1:\nNAP 2\nt2:\nSLEEP 1\nt3:\nX = 5\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b,
                                        "break e _t0\nbreak e _t1\nbreak e _t2\nbreak e _t3\nbreak e _done\n"
                                        "break c 20000000\nrun\nrun\nrun\nrun\nrun\necho QLXDUMPR\ndump r\n");
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 5u) << output;
    const double nap0 = static_cast<double>(at[1] - at[0]);
    EXPECT_GT(nap0, 5000);
    EXPECT_NEAR((at[2] - at[1]) / nap0, 4.0, 0.05);
    EXPECT_NEAR((at[3] - at[2]) / nap0, 56.0, 0.5);
    EXPECT_EQ(ValueOf(RamDump(output), b.At("_X"), 'B'), 5u);
}

// FREQOUT with one frequency: a square wave of that frequency for ms milliseconds; with two,
// the samples alternate between the two square waves, each of its own frequency. Frequencies
// above what the sample rate carries are taken as the highest it does; a pin number that names
// no pin plays nothing (and does not wait).
class FreqoutRun : public TimedRun {};

TEST_P(FreqoutRun, FrequencyAndDuration) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const TestPins pins = PinsOf(Device());
    const Build b = CompileOk(dir,
                              "P VAR BYTE\nF VAR WORD\nMS VAR WORD\n"
                              "t0:\nFREQOUT " + pins.Number(0) + ", 20, 1000\n"
                              "P = " + pins.Number(1) + "\nF = 2200\nMS = 15\n"
                              "t1:\nFREQOUT P, MS, F, 700\n"
                              "t2:\nP = 30\nFREQOUT P, 50, 1000\n"
                              "t3:\nFREQOUT " + pins.PortBit(2) + ", 5, 0\n"
                              "t4:\nFREQOUT " + pins.Number(4) + ", 5, 20000\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b,
                                        "break e _t0\nbreak e _t1\nbreak e _t2\nbreak e _t3\nbreak e _t4\n"
                                        "break e _done\nbreak c 500000\nlog w " + pins.written + "\nlog on writes.log\n"
                                        "run\nrun\nrun\nrun\nrun\nrun\n" + kCloseLog);
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 6u) << output;
    const std::vector<Write> writes = PortWrites(b, output, pins.written);
    const auto edges = [&pins](const std::vector<Write>& w, size_t pin) { return PinEdges(w, pins.written, pins.Bit(pin)); };
    auto between = [&writes](uint64_t from, uint64_t to) {
        std::vector<Write> part;
        for (const Write& w : writes)
            if (w.cycle >= from && w.cycle < to) part.push_back(w);
        return part;
    };
    // One frequency: 1000 Hz is a period of 1000 cycles; 20 ms of it.
    const std::vector<Write> one = between(at[0], at[1]);
    ASSERT_FALSE(one.empty());
    const std::vector<uint64_t> rises = Rises(edges(one, 0));
    ExpectNear(MeanPeriod(rises), 1000, "FREQOUT 1000 Hz period");
    EXPECT_NEAR(static_cast<double>(rises.size()), 20, 1);
    ExpectNear(static_cast<double>(one.back().cycle - one.front().cycle), 20000, "FREQOUT 20 ms");
    ExpectNear(static_cast<double>(at[1] - at[0]), 20000, "FREQOUT 20 ms in all");
    // Two frequencies: the writes alternate between 2200 Hz and 700 Hz.
    const std::vector<Write> two = between(at[1], at[2]);
    std::vector<Write> first, second;
    for (size_t i = 0; i < two.size(); ++i) (i % 2 == 0 ? first : second).push_back(two[i]);
    ExpectNear(MeanPeriod(Rises(edges(first, 1))), 1000000.0 / 2200, "first of two frequencies");
    ExpectNear(MeanPeriod(Rises(edges(second, 1))), 1000000.0 / 700, "second of two frequencies");
    ExpectNear(static_cast<double>(at[2] - at[1]), 15000, "FREQOUT 15 ms");
    for (const Write& w : two) EXPECT_EQ(w.value & ~(1u << pins.Bit(1)), 0u) << "only pin 1 changes";
    // No pin: no write, no wait.
    EXPECT_TRUE(between(at[2], at[3]).empty());
    EXPECT_LT(at[3] - at[2], 200u);
    // 0 Hz: the pin stays low for the time.
    const std::vector<Write> none = between(at[3], at[4]);
    EXPECT_FALSE(none.empty());
    for (const Write& w : none) EXPECT_EQ(w.value & (1u << pins.Bit(2)), 0u);
    ExpectNear(static_cast<double>(none.back().cycle - none.front().cycle), 5000, "FREQOUT 0 Hz 5 ms");
    // 20000 Hz is beyond the 8500 Hz a tone can reach at 4 MHz (17 pairs of samples a ms):
    // it plays 8499 Hz.
    ExpectNear(MeanPeriod(Rises(edges(between(at[4], at[5]), 4))), 1000000.0 / 8499, "FREQOUT above the limit");
}

INSTANTIATE_TEST_SUITE_P(Devices, FreqoutRun, ::testing::Values("16F628A", "16F88", "16F887"));
INSTANTIATE_TEST_SUITE_P(Pic14, FreqoutRun, ::testing::Values("16F690", "12F675"));

// SOUND: notes 1..127 are tones of 79 x note Hz, note 0 silence, 128..255 noise; each for
// time x 12 ms.
class SoundRun : public TimedRun {};

TEST_P(SoundRun, NotesSilenceAndNoise) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const TestPins pins = PinsOf(Device());
    const Build b = CompileOk(dir,
                              "N VAR BYTE\nN = 100\n"
                              "t0:\nSOUND " + pins.Number(3) + ", [10, 2, N, 1]\n"
                              "t1:\nSOUND " + pins.Number(3) + ", [0, 1]\n"
                              "t2:\nSOUND " + pins.Number(3) + ", [250, 2]\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b,
                                        "break e _t0\nbreak e _t1\nbreak e _t2\nbreak e _done\n"
                                        "break c 500000\nlog w " + pins.written + "\nlog on writes.log\n"
                                        "run\nrun\nrun\nrun\n" + kCloseLog);
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 4u) << output;
    const std::vector<Edge> edges =
        PinEdges(PortWrites(b, output, pins.written), pins.written, pins.Bit(3));
    std::vector<uint64_t> low, high, silent, noise;
    for (uint64_t r : Rises(edges)) {
        if (r < at[0] + 24000) low.push_back(r);
        else if (r < at[1]) high.push_back(r);
        else if (r < at[2]) silent.push_back(r);
        else noise.push_back(r);
    }
    ExpectNear(MeanPeriod(low), 1000000.0 / 790, "note 10");
    ExpectNear(MeanPeriod(high), 1000000.0 / 7900, "note 100");
    ExpectNear(static_cast<double>(at[1] - at[0]), 36000, "24 ms and 12 ms");
    EXPECT_TRUE(silent.empty());
    ExpectNear(static_cast<double>(at[2] - at[1]), 12000, "silence of 12 ms");
    ExpectNear(static_cast<double>(at[3] - at[2]), 24000, "noise of 24 ms");
    // Noise: many changes at irregular intervals.
    ASSERT_GT(noise.size(), 20u);
    uint64_t shortest = UINT64_MAX, longest = 0;
    for (size_t i = 1; i < noise.size(); ++i) {
        shortest = std::min(shortest, noise[i] - noise[i - 1]);
        longest = std::max(longest, noise[i] - noise[i - 1]);
    }
    EXPECT_GT(longest, 3 * shortest);
}

INSTANTIATE_TEST_SUITE_P(Devices, SoundRun, ::testing::Values("16F628A", "16F88", "16F887"));
INSTANTIATE_TEST_SUITE_P(Pic14, SoundRun, ::testing::Values("16F690", "12F675"));

// PWM: 255 steps of 12 cycles at 4 MHz a cycle, the first duty of them high: a high time of
// 12 x duty cycles and a period of 3073 cycles, for the number of cycles asked.
class PwmRun : public TimedRun {};

TEST_P(PwmRun, DutyAndPeriod) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const TestPins pins = PinsOf(Device());
    const Build b = CompileOk(dir,
                              "P VAR BYTE\nD VAR BYTE\nP = " + pins.Number(1) + "\nD = 200\n"
                              "PWM " + pins.Number(0) + ", 64, 3\nPWM P, D, 2\nPWM " + pins.PortBit(2) + ", 0, 2\nPWM " +
                                  pins.Number(3) + ", 255, 1\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    auto edges = RunLoggingPins(b, pins, 200000);
    struct Expect {
        int pin;
        unsigned duty, cycles;
    };
    for (const Expect& e : {Expect{0, 64, 3}, Expect{1, 200, 2}}) {
        const std::vector<Edge>& pin = edges[e.pin];
        ASSERT_EQ(pin.size(), 2 * e.cycles) << "pin " << e.pin;
        for (unsigned i = 0; i < e.cycles; ++i) {
            const double high = static_cast<double>(pin[2 * i + 1].cycle - pin[2 * i].cycle);
            EXPECT_EQ(high, 12.0 * e.duty) << "pin " << e.pin;
            if (i > 0) {
                EXPECT_EQ(pin[2 * i].cycle - pin[2 * i - 2].cycle, 3073u) << "pin " << e.pin;
            }
        }
        ExpectNear(12.0 * e.duty / 3073 * 255, e.duty, "duty");
    }
    EXPECT_TRUE(edges[2].empty());
    ASSERT_EQ(edges[3].size(), 1u);  // high all the time, and left so (an input now)
    EXPECT_EQ(edges[3][0].level, 1);
}

// BUTTON: debounce, the delay before auto-repeat and the repeat rate counted in the caller's
// variable, the target state, delay 255 (no repeat) and delay 0 (no debounce, no repeat), and a
// down state of 1. Pins 4 and 5 are held low and high; pin 6 is low only for 5 ms, less than
// the debounce.
class ButtonRun : public TimedRun {};

TEST_P(ButtonRun, DebounceDelayRateAndTarget) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const InputPins pin(Device());
    const Build b = CompileOk(dir,
                              "B VAR BYTE\nC VAR BYTE\nD VAR BYTE\nE VAR WORD\nF VAR BYTE\nG VAR BYTE\n"
                              "I VAR BYTE\nNA VAR BYTE\nNB VAR BYTE\nNT VAR BYTE\nND VAR BYTE\nNH VAR BYTE\n"
                              "NF VAR BYTE\nNG VAR BYTE\n"
                              "BUTTON " + pin.N(6) + ", 0, 5, 2, G, 1, glitch\nGOTO loop\nglitch:\nNG = 1\nloop:\n"
                              "FOR I = 1 TO 20\n"
                              "BUTTON " + pin.N(4) + ", 0, 5, 2, B, 1, la\nGOTO xa\nla:\nNA = NA + 1\nxa:\n"
                              "BUTTON " + pin.N(5) + ", 0, 5, 2, C, 1, lb\nGOTO xb\nlb:\nNB = NB + 1\nxb:\n"
                              "BUTTON " + pin.N(5) + ", 0, 5, 2, C, 0, lz\nGOTO xz\nlz:\nNT = NT + 1\nxz:\n"
                              "BUTTON " + pin.N(4) + ", 0, 255, 2, D, 1, ld\nGOTO xd\nld:\nND = ND + 1\nxd:\n"
                              "BUTTON " + pin.PortBit(4) + ", 0, 0, 2, E, 1, lh\nGOTO xh\nlh:\nNH = NH + 1\nxh:\n"
                              "BUTTON " + pin.N(5) + ", 1, 3, 1, F, 1, lf\nGOTO xf\nlf:\nNF = NF + 1\nxf:\n"
                              "NEXT\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b, PinStimulus("st4", pin.Sim(4), 0, {}) + PinStimulus("st5", pin.Sim(5), 1, {}) +
                                               PinStimulus("st6", pin.Sim(6), 0, {5000}) +
                                               "break e _done\nbreak c 2000000\nrun\necho QLXDUMPR\ndump r\n");
    ExpectReached(output);
    const auto ram = RamDump(output);
    struct Value {
        const char* name;
        unsigned expected;
    };
    // Pin 4 held down: a press at the first call, then delay 5 calls, then every 2nd call.
    for (const Value& v : {Value{"_NG", 0}, Value{"_G", 0}, Value{"_NA", 9}, Value{"_B", 2}, Value{"_NB", 0},
                           Value{"_C", 0}, Value{"_NT", 20}, Value{"_ND", 1}, Value{"_D", 255}, Value{"_NH", 20},
                           Value{"_E", 0}, Value{"_NF", 18}, Value{"_F", 1}})
        EXPECT_EQ(ValueOf(ram, b.At(v.name), v.name == std::string("_E") ? 'W' : 'B'), v.expected) << v.name;
}

// DTMFOUT: each key's column and row frequencies as FREQOUT's two tones for the on time, then
// the pin low for the off time.
class DtmfRun : public TimedRun {};

TEST_P(DtmfRun, DtmfKeys) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const TestPins pins = PinsOf(Device());
    const Build b = CompileOk(dir, "K VAR BYTE\nK = 11\nDTMFOUT " + pins.Number(0) + ", 20, 10, [1, 0, K]\ndone:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::vector<Write> writes = RunLoggingWrites(b, pins.written, 500000);
    ASSERT_FALSE(writes.empty());
    const uint64_t start = writes.front().cycle;
    struct Key {
        double column, row;
    };
    const Key keys[] = {{1209, 697}, {1336, 941}, {1477, 941}};
    for (size_t k = 0; k < 3; ++k) {
        // Each key costs some cycles of set-up besides its 30 ms: the windows keep off the edges.
        const uint64_t from = start + 30000 * k + 500, to = from + 19000;
        std::vector<Write> column, row;
        for (size_t i = 0; i < writes.size(); ++i)
            if (writes[i].cycle >= from && writes[i].cycle < to) (i % 2 == 0 ? column : row).push_back(writes[i]);
        ExpectNear(MeanPeriod(Rises(PinEdges(column, pins.written, pins.Bit(0)))), 1000000 / keys[k].column, "column of key " + std::to_string(k));
        ExpectNear(MeanPeriod(Rises(PinEdges(row, pins.written, pins.Bit(0)))), 1000000 / keys[k].row, "row of key " + std::to_string(k));
        for (const Write& w : writes)
            if (w.cycle >= to + 1500 && w.cycle < to + 9500) {
                EXPECT_EQ(w.value & (1u << pins.Bit(0)), 0u) << "off time of key " << k;
            }
    }
    ExpectNear(static_cast<double>(writes.back().cycle - start), 90000, "three keys of 20 + 10 ms");
}

// A DEFINE OSC other than 4 scales the waits: at 20 MHz a millisecond is 5000 cycles (an
// external clock on the enhanced parts, ClockDefines).
class ToneRun : public TimedRun {};

TEST_P(ToneRun, TimingFollowsOsc) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const TestPins pins = PinsOf(Device());
    const Build b = CompileOk(dir,
                              ClockDefines(Device(), 20) + "W VAR WORD\n"
                              "t0:\nFREQOUT " + pins.Number(0) + ", 10, 1000\nt1:\nNAP 0\nt2:\nPWM " + pins.Number(1) +
                                  ", 100, 2\nt3:\nPULSOUT " + pins.Number(2) + ", 100\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b,
                                        "break e _t0\nbreak e _t1\nbreak e _t2\nbreak e _t3\nbreak e _done\n"
                                        "break c 2000000\nlog w " + pins.written + "\nlog on writes.log\n"
                                        "run\nrun\nrun\nrun\nrun\n" + kCloseLog);
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 5u) << output;
    const std::vector<Write> writes = PortWrites(b, output, pins.written);
    ExpectNear(MeanPeriod(Rises(PinEdges(writes, pins.written, pins.Bit(0)))), 5000, "1000 Hz at 20 MHz");
    ExpectNear(static_cast<double>(at[1] - at[0]), 50000, "10 ms at 20 MHz");
    ExpectNear(static_cast<double>(at[2] - at[1]), 90000, "NAP 0 at 20 MHz");
    const std::vector<Edge> pwm = PinEdges(writes, pins.written, pins.Bit(1));
    ASSERT_EQ(pwm.size(), 4u);
    EXPECT_EQ(pwm[1].cycle - pwm[0].cycle, 100u * 60);
    ExpectNear(static_cast<double>(pwm[2].cycle - pwm[0].cycle), 15312, "PWM period at 20 MHz");
    const std::vector<Edge> pulse = PinEdges(writes, pins.written, pins.Bit(2));
    ASSERT_EQ(pulse.size(), 2u);
    EXPECT_EQ(pulse[1].cycle - pulse[0].cycle, 1000u);  // 100 units of 10 cycles at any clock
}

// POT: 1 ms of charging with the pin high, then the units it reads high as an input, scaled
// by scale / 256, at most 255.
TEST_P(TimedInputRun, PotScalesTheChargeTime) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    test::TempDir dir;
    const InputPins pin(Device());
    const Build b = CompileOk(dir,
                              "W1 VAR WORD\nB1 VAR BYTE\nB2 VAR BYTE\nS VAR BYTE\nS = 200\n"
                              "p1:\nPOT " + pin.N(4) + ", 128, W1\np2:\nPOT " + pin.N(5) + ", S, B1\nPOT " + pin.N(6) +
                                  ", 255, B2\n"
                              "done:\nGOTO done\n",
                              Device());
    if (b.exitCode != 0) return;
    const std::string output = Simulate(b, PinStimulus("st4", pin.Sim(4), 1, {4000}) + PinStimulus("st5", pin.Sim(5), 1, {9000}) +
                                               PinStimulus("st6", pin.Sim(6), 1, {}) +
                                               "break e _p1\nbreak e _p2\nbreak e _done\nbreak c 3000000\n"
                                               "run\nrun\nrun\necho QLXDUMPR\ndump r\n");
    ExpectReached(output);
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 3u) << output;
    const auto ram = RamDump(output);
    // The input phase begins 1 ms after the command.
    EXPECT_NEAR(ValueOf(ram, b.At("_W1"), 'W'), (4000.0 - at[0] - 1000) / 10 * 128 / 256, 2);
    EXPECT_NEAR(ValueOf(ram, b.At("_B1"), 'B'), std::min(255.0, (9000.0 - at[1] - 1000) / 10 * 200 / 256), 2);
    EXPECT_EQ(ValueOf(ram, b.At("_B2"), 'B'), 255u);  // never discharges
}

// The 16F628A as the tests were first written for, and the 14-bit parts of other pin rules.
INSTANTIATE_TEST_SUITE_P(Devices, TimedInputRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, TimedInputRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
INSTANTIATE_TEST_SUITE_P(Devices, TimedWaitRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, TimedWaitRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
// The parts with WDTCON (16F88, 16F887, 16F690) are left out: their watchdog period in gpsim
// does not follow the prescaler (a few hundred cycles on the 16F88 and 16F887, NAP 1 ten times
// NAP 0 on the 16F690), so the ratios cannot be checked there.
INSTANTIATE_TEST_SUITE_P(Devices, WatchdogWaitRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, WatchdogWaitRun, ::testing::Values("12F675"));
INSTANTIATE_TEST_SUITE_P(Devices, PwmRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, PwmRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
INSTANTIATE_TEST_SUITE_P(Devices, ButtonRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, ButtonRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
// DTMFOUT does not fit the 12F675's statement RAM (TimedAssemblyRun shows its message).
INSTANTIATE_TEST_SUITE_P(Devices, DtmfRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, DtmfRun, ::testing::Values("16F88", "16F887", "16F690"));
INSTANTIATE_TEST_SUITE_P(Devices, ToneRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic14, ToneRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
// The enhanced 14-bit parts, which drive their pins through the latches; DTMFOUT does not fit
// the 16F1823's statement RAM.
INSTANTIATE_TEST_SUITE_P(Enhanced, PulsoutRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, FreqoutRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, SoundRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, TimedInputRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, TimedWaitRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, WatchdogWaitRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, PwmRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, ButtonRun, ::testing::Values("16F1823", "16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, DtmfRun, ::testing::Values("16F1825"));
INSTANTIATE_TEST_SUITE_P(Enhanced, ToneRun, ::testing::Values("16F1823", "16F1825"));
// The PIC18 parts (pins 0..7 on PORTB, driven through LATB). WatchdogWaitRun is not among them:
// the watchdog's period is a configuration setting there, so NAP and SLEEP wait awake
// (WatchdogAwakeRun).
INSTANTIATE_TEST_SUITE_P(Pic18, PulsoutRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, FreqoutRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, SoundRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, TimedInputRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, TimedWaitRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, WatchdogAwakeRun, ::testing::Values("18F452"));
INSTANTIATE_TEST_SUITE_P(Pic18, PwmRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, ButtonRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, DtmfRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic18, ToneRun, ::testing::Values("18F452", "18F4550", "18F26K22"));

// Pins the commands cannot use stop the assembly with a message, and so does DTMFOUT on the
// 16F84A, the 12F675 and the 16F1823, whose statement RAM cannot hold its on and off times.
TEST(TimedAssemblyRun, RefusedPinsAndDevices) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    struct Refused {
        const char* source;
        const char* device;
        const char* message;
    };
    const Refused cases[] = {
        {"PULSOUT 16, 5\n", "16F628A", "pin number out of range 0..15"},
        {"W VAR WORD\nPULSIN 13, 1, W\n", "16F84A", "pin number names no pin of this device"},
        {"X VAR BYTE\nF VAR X.1\nFREQOUT F, 10, 440\n", "16F628A", "timed pin commands need a port bit as their pin"},
        {"DTMFOUT 1, [5]\n", "16F84A", "DTMFOUT: the statement RAM of the library is too small on this device (16F84A)"},
        {"DTMFOUT 1, [5]\n", "12F675", "DTMFOUT: the statement RAM of the library is too small on this device (12F675)"},
        {"W VAR WORD\nPULSIN LATB.0, 1, W\n", "18F452", "timed pin commands need the port register as their pin, not its latch"},
        {"DTMFOUT 1, [5]\n", "16F1823", "DTMFOUT: the statement RAM of the library is too small on this device (16F1823)"},
        {"PULSOUT 6, 5\n", "16F1825", "pin number names no pin of this device"},
    };
    for (const Refused& r : cases) {
        test::TempDir dir;
        const Build b = Compile(dir, "refused", r.source, r.device);
        EXPECT_EQ(b.exitCode, 1) << r.source;
        EXPECT_NE(b.err.find(r.message), std::string::npos) << r.source << b.err;
    }
}

}  // namespace
}  // namespace qlx::e2e
