// The 1-wire commands compiled by qlx and run in gpsim, which has no 1-wire device model: what
// OWOUT puts on the bus is decoded from the log of the pin's direction writes (the bus is open
// drain, so a low pulse is the pin made an output), and OWIN reads a timed stimulus laid over
// the read slots of an earlier run of the same program. At 4 MHz a cycle is a microsecond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/E2eHarness.h"
#include "sim/Pulses.h"
#include "support/TempFile.h"

namespace qlx::e2e {
namespace {

// One low pulse of the bus: the cycle the pin became an output and the cycles it stayed one.
using Pulse = sim::Pulse;

// The writes of register `reg` ("trisb") in a gpsim write log.
std::vector<LoggedWrite> Writes(const std::string& log, const std::string& reg) {
    std::vector<LoggedWrite> writes;
    for (const LoggedWrite& w : LoggedWrites(log))
        if (w.reg == reg) writes.push_back(w);
    return writes;
}

// The low pulses of direction bit `bit` of `tris` (set at reset: released).
std::vector<Pulse> LowPulses(const std::string& log, const std::string& tris, int bit) {
    return sim::Pulses(sim::BitEdges(LoggedWrites(log), tris, bit, 1), 0);
}

// The bus as symbols: "R" a reset (at least 480 us), "1" a short slot (1..15 us low), "0" a long
// one (60..120 us); "?" anything else.
std::string Symbols(const std::vector<Pulse>& pulses) {
    std::string s;
    for (const Pulse& p : pulses) {
        if (p.width >= 480 && p.width <= 485)
            s += 'R';
        else if (p.width >= 1 && p.width <= 15)
            s += '1';
        else if (p.width >= 60 && p.width <= 120)
            s += '0';
        else
            s += '?';
    }
    return s;
}

// A byte's slots, low bit first.
std::string Bits(int byte) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += ((byte >> i) & 1) ? '1' : '0';
    return s;
}

std::string Bits(const std::string& text) {
    std::string s;
    for (char c : text) s += Bits(static_cast<unsigned char>(c));
    return s;
}

// The slot timing every master must keep: each slot starts at least 60 us after the one before
// and 1 us after its release; slots of one byte follow each other within 120 us; after a reset
// the next slot waits for the presence window (480 us).
void ExpectSlotTiming(const std::vector<Pulse>& pulses) {
    for (size_t i = 1; i < pulses.size(); ++i) {
        const Pulse& a = pulses[i - 1];
        const Pulse& b = pulses[i];
        const uint64_t gap = b.start - a.start;
        EXPECT_GE(b.start, a.start + a.width + 1) << "slot " << i;
        if (a.width >= 480)
            EXPECT_GE(b.start, a.start + a.width + 480) << "slot " << i << " after a reset";
        else
            EXPECT_GE(gap, 60u) << "slot " << i;
    }
}

// Runs to _done (at most `maxCycles`) with the writes of `regs` logged; returns gpsim's output
// and the log.
std::string RunLoggedUpTo(const Build& b, const std::string& stimulus, const std::vector<std::string>& regs,
                          uint64_t maxCycles, std::string& log) {
    std::string script = stimulus + "break e _done\nbreak c " + std::to_string(maxCycles) + "\n";
    for (const std::string& r : regs) script += "log w " + r + "\n";
    script += "log on w.log\nrun\nlog off\ndump r\n";
    const std::string output = Simulate(b, script);
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    log = test::ReadFile(b.dir + "/w.log");
    return output;
}

// As RunLoggedUpTo, and the program must reach _done; returns the RAM there.
std::map<int, int> RunLogged(const Build& b, const std::string& stimulus, const std::vector<std::string>& regs,
                             std::string& log) {
    const std::string output = RunLoggedUpTo(b, stimulus, regs, 2000000, log);
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    return RamDump(output);
}

// The part a test runs on, and the registers of pin 5 there: RB5 of the 16F628A; RA5 of the
// 14-pin enhanced parts (no PORTB: pins 0..7 are PORTA), whose pin writes go to the latch.
struct Target {
    std::string device;
    std::string tris;   // gpsim's name of the direction register
    std::string latch;  // the register a pin write reaches
    std::string pin;    // gpsim's name of the pin
    int oscs[2];        // two clocks the part runs at (the enhanced parts: the internal oscillator)
    int latchAddress = -1;  // where the RAM dump shows the latch, where the log does not
};

// A 14-bit part without latches: pin 5 where the part's port rule puts it (RB5, GP5), written
// through its port.
Target OnPin5(const std::string& device) {
    const PinPlace place = PinPort(device, 5);
    return {device, TrisOf(place.port), place.port, place.Pin(), {10, 20}};
}

const Target kTargets[] = {
    {"16F628A", "trisb", "portb", "portb5", {10, 20}},
    {"16F1825", "trisa", "lata", "porta5", {8, 16}},
    {"16F1823", "trisa", "lata", "porta5", {8, 16}},
};

// Test names and failure messages show the part.
void PrintTo(const Target& t, std::ostream* os) { *os << t.device; }

class OneWireOnPart : public ::testing::TestWithParam<Target> {};

Build CompileOk(const test::TempDir& dir, const std::string& source, const std::string& device = "16F628A") {
    Build b = Compile(dir, "prog", source, device);
    EXPECT_EQ(b.exitCode, 0) << b.out << b.err;
    return b;
}

TEST_P(OneWireOnPart, OutputBytesStringsRepeatsDecimalsAndSingleBits) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    const Target& t = GetParam();
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              "b VAR BYTE\nw VAR WORD\nar VAR BYTE[4]\n"
                              "b = $A5 : w = 1234\n"
                              "ar[0] = \"x\" : ar[1] = \"y\" : ar[2] = 0\n"
                              "OWOUT 5, 1, [b, $10F, #w, STR ar, REP \"z\"\\2]\n"
                              "OWOUT 5, 6, [1, 0, 3, STR ar\\2]\n"
                              "done:\nEND\n", t.device);
    std::string log;
    std::vector<std::string> logged = {t.tris};
    if (!t.latch.empty()) logged.push_back(t.latch);
    const std::map<int, int> ram = RunLogged(b, PinStimulus("up", t.pin, 1, {}), logged, log);
    const std::vector<Pulse> pulses = LowPulses(log, t.tris, 5);
    EXPECT_EQ(Symbols(pulses), "R" + Bits(0xA5) + Bits(0x0F) + Bits("1234xyzz") + "10101" + "R");
    ExpectSlotTiming(pulses);
    for (const Pulse& p : pulses) {
        if (p.width < 20) EXPECT_EQ(p.width, 6u);
        else if (p.width < 200) EXPECT_EQ(p.width, 60u);
        else EXPECT_EQ(p.width, 480u);
    }
    // The latch is never set: a released pin is never driven high (every write of it, and on
    // the PIC18 its value at the end; where gpsim's log hides the pin's digit, the value filled
    // in is not what was written: not checked).
    if (!t.latch.empty()) {
        for (const LoggedWrite& w : Writes(log, t.latch)) {
            if ((w.hidden & 0x20u) == 0) {
                EXPECT_EQ(w.value & 0x20u, 0u) << "cycle " << w.cycle;
            }
        }
    }
    if (t.latchAddress >= 0) {
        EXPECT_EQ(ValueOf(ram, {t.latchAddress, 5}, 'T'), 0u) << "the latch at the end";
    }
}

// The slot times scale with OSC: widths and slot lengths in cycles at 10 and 20 MHz.
TEST_P(OneWireOnPart, SlotTimesFollowTheClock) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    const Target& t = GetParam();
    for (int osc : t.oscs) {
        test::TempDir dir;
        const Build b = CompileOk(dir, "DEFINE OSC " + std::to_string(osc) + "\nOWOUT 5, 1, [$A5]\ndone:\nEND\n", t.device);
        std::string log;
        RunLogged(b, PinStimulus("up", t.pin, 1, {}), {t.tris}, log);
        const std::vector<Pulse> pulses = LowPulses(log, t.tris, 5);
        ASSERT_EQ(pulses.size(), 9u) << "OSC " << osc;
        const auto cycles = [osc](int us) { return static_cast<uint64_t>((us * osc + 2) / 4); };
        EXPECT_EQ(pulses[0].width, cycles(480)) << "OSC " << osc;
        for (size_t i = 1; i < pulses.size(); ++i) {
            const bool one = (0xA5 >> (i - 1)) & 1;
            EXPECT_EQ(pulses[i].width, cycles(one ? 6 : 60)) << "OSC " << osc << " bit " << i - 1;
            if (i > 1) {
                EXPECT_EQ(pulses[i].start - pulses[i - 1].start, cycles(70)) << "OSC " << osc << " bit " << i - 1;
            }
        }
        EXPECT_GE(pulses[1].start, pulses[0].start + cycles(960)) << "OSC " << osc;
    }
}

// The falling edges of the read slots of a run, and a bus answer for them: a presence pulse
// after each reset that is to be answered, and for every 0 bit the line held low for 30 us.
std::string Answer(const std::vector<Pulse>& pulses, const std::string& bits, size_t answeredResets, const std::string& pin) {
    std::vector<uint64_t> changes;
    size_t bit = 0, resets = 0;
    for (const Pulse& p : pulses) {
        if (p.width >= 480) {
            if (resets++ < answeredResets) {
                changes.push_back(p.start + p.width + 20);
                changes.push_back(p.start + p.width + 140);
            }
        } else if (bit < bits.size()) {
            if (bits[bit] == '0') {
                changes.push_back(p.start + 1);
                changes.push_back(p.start + 30);
            }
            ++bit;
        }
    }
    return PinStimulus("dev", pin, 1, changes);
}

TEST_P(OneWireOnPart, InputReadsSlotsAndTakesTheLabelWithoutPresence) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    const Target& t = GetParam();
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              "b VAR BYTE\nw VAR WORD\nc VAR BYTE\nx VAR BIT\ny VAR BYTE\nar VAR WORD[3]\n"
                              "f1 VAR BYTE\nf2 VAR BYTE\n"
                              "w = $FFFF : ar[2] = $5555 : f1 = 0 : f2 = 0\n"
                              "OWIN 5, 1, [b, w, STR ar\\2, SKIP 1, c], nodev1\n"
                              "OWIN 5, 4, [x, y]\n"
                              "OWOUT 5, 1, [$CC], nodev2\n"
                              "GOTO done\n"
                              "nodev1: f1 = 1 : GOTO done\n"
                              "nodev2: f2 = 1\n"
                              "done:\nEND\n", t.device);
    // First with the line held low: every reset sees a presence pulse, every slot reads 0; the
    // slots lie where the answering run finds them.
    std::string log;
    std::map<int, int> ram = RunLogged(b, PinStimulus("dev", t.pin, 0, {}), {t.tris}, log);
    EXPECT_EQ(ValueOf(ram, b.At("_b"), 'B'), 0u);
    EXPECT_EQ(ValueOf(ram, b.At("_f2"), 'B'), 0u);
    const std::vector<Pulse> slots = LowPulses(log, t.tris, 5);
    ASSERT_EQ(Symbols(slots), "R" + std::string(6 * 8 + 2, '1') + "R" + Bits(0xCC));
    ExpectSlotTiming(slots);

    const std::string bits = Bits(0xA5) + Bits(0x34) + Bits("OK") + Bits(0x00) + Bits(0x3C) + "10";
    ram = RunLogged(b, Answer(slots, bits, 1, t.pin), {t.tris}, log);
    EXPECT_EQ(ValueOf(ram, b.At("_b"), 'B'), 0xA5u);
    EXPECT_EQ(ValueOf(ram, b.At("_w"), 'W'), 0x34u);
    const Location a = b.At("_ar");
    EXPECT_EQ(ValueOf(ram, {a.address, -1}, 'W'), static_cast<unsigned>('O'));
    EXPECT_EQ(ValueOf(ram, {a.address + 2, -1}, 'W'), static_cast<unsigned>('K'));
    EXPECT_EQ(ValueOf(ram, {a.address + 4, -1}, 'W'), 0x5555u) << "STR ar\\2 stops after two elements";
    EXPECT_EQ(ValueOf(ram, b.At("_c"), 'B'), 0x3Cu);
    EXPECT_EQ(ValueOf(ram, b.At("_x"), 'T'), 1u);
    EXPECT_EQ(ValueOf(ram, b.At("_y"), 'B'), 0u);
    EXPECT_EQ(ValueOf(ram, b.At("_f1"), 'B'), 0u) << "a presence pulse came";
    EXPECT_EQ(ValueOf(ram, b.At("_f2"), 'B'), 1u) << "the last reset had no presence pulse";
    // Without a presence pulse OWOUT leaves its items unsent.
    EXPECT_EQ(Symbols(LowPulses(log, t.tris, 5)), "R" + std::string(6 * 8 + 2, '1') + "R");
}

// WAIT and WAITSTR read as many slots as the data makes them, and their retries take their own
// time: each run answers the slots where the run before found them, which is right up to the
// first slot whose time depends on a byte not yet answered right, until the slots stay put.
TEST_P(OneWireOnPart, InputWaitsForSequencesAndStopsStringsAtTheTerminator) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    const Target& t = GetParam();
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              "b VAR BYTE\nd VAR BYTE\ns VAR BYTE[3]\nar VAR BYTE[4]\n"
                              "s[0] = \"x\" : s[1] = \"y\" : s[2] = 0 : ar[2] = \"-\"\n"
                              "OWIN 5, 1, [WAIT(\"AB\"), b, WAITSTR s, STR ar\\4\\\".\", d]\n"
                              "done:\nEND\n", t.device);
    const std::string bits = Bits("AAB") + Bits(0x11) + Bits("xxy") + Bits("pq.") + Bits(0x33);
    std::vector<Pulse> slots;
    std::string log, output;
    for (int run = 0; run < 12; ++run) {
        output = RunLoggedUpTo(b, Answer(slots, bits, 1, t.pin), {t.tris}, 40000, log);
        std::vector<Pulse> now = LowPulses(log, t.tris, 5);
        const bool same = now.size() == slots.size() &&
                          std::equal(now.begin(), now.end(), slots.begin(),
                                     [](const Pulse& x, const Pulse& y) { return x.start == y.start; });
        slots = std::move(now);
        if (same) break;
    }
    ASSERT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    EXPECT_EQ(Symbols(slots), "R" + std::string(bits.size(), '1'));
    const std::map<int, int> ram = RamDump(output);
    EXPECT_EQ(ValueOf(ram, b.At("_b"), 'B'), 0x11u);
    const Location a = b.At("_ar");
    EXPECT_EQ(ValueOf(ram, {a.address, -1}, 'B'), static_cast<unsigned>('p'));
    EXPECT_EQ(ValueOf(ram, {a.address + 1, -1}, 'B'), static_cast<unsigned>('q'));
    EXPECT_EQ(ValueOf(ram, {a.address + 2, -1}, 'B'), static_cast<unsigned>('-')) << "the terminator is not stored";
    EXPECT_EQ(ValueOf(ram, b.At("_d"), 'B'), 0x33u);
}

TEST(OneWireRun, PinNumberInAVariableOn16F877A) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm/gpsim not installed";
    test::TempDir dir;
    const Build b = CompileOk(dir,
                              "p VAR BYTE\nf VAR BYTE\ng VAR BYTE\n"
                              "p = 10 : f = 0 : g = 0\n"
                              "OWOUT p, 3, [$96, \"A\"]\n"
                              "OWOUT PORTC.2, 1, [$55], nodev\n"
                              "GOTO done\n"
                              "nodev: f = 1 : p = 16\n"
                              "OWOUT p, 1, [$55], nopin\n"
                              "GOTO done\n"
                              "nopin: g = 1\n"
                              "done:\nEND\n",
                              "16F877A");
    std::string log;
    const std::map<int, int> ram = RunLogged(b, PinStimulus("up", "portc2", 1, {}), {"trisc"}, log);
    const std::vector<Pulse> pulses = LowPulses(log, "trisc", 2);
    EXPECT_EQ(Symbols(pulses), "R" + Bits(0x96) + Bits("A") + "R" + "R");
    ExpectSlotTiming(pulses);
    EXPECT_EQ(ValueOf(ram, b.At("_f"), 'B'), 1u);
    EXPECT_EQ(ValueOf(ram, b.At("_g"), 'B'), 1u) << "a pin number that names no pin has no device";
}

INSTANTIATE_TEST_SUITE_P(Parts, OneWireOnPart, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.device); });
INSTANTIATE_TEST_SUITE_P(Pic14, OneWireOnPart,
                         ::testing::Values(OnPin5("16F88"), OnPin5("16F887"), OnPin5("16F690"), OnPin5("12F675")),
                         [](const auto& info) { return info.param.device; });

// The PIC18 parts: pin 5 is RB5, its latch LATB (0xF8A).
const Target kPic18Targets[] = {
    {"18F452", "trisb", "latb", "portb5", {10, 40}, 0xF8A},
    {"18F4550", "trisb", "latb", "portb5", {20, 48}, 0xF8A},
    {"18F26K22", "trisb", "latb", "portb5", {16, 64}, 0xF8A},
};
INSTANTIATE_TEST_SUITE_P(Pic18, OneWireOnPart, ::testing::ValuesIn(kPic18Targets),
                         [](const auto& info) { return std::string(info.param.device); });

}  // namespace
}  // namespace qlx::e2e
