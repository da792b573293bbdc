// LCDIN compiled by qlx and run in gpsim, which has no display model usable headless: the
// enable pulses are decoded from the log of the port and direction writes (RS, RW, the data
// pins' direction at each pulse), and the display's answer is a timed stimulus on the data pins
// laid over the read pulses an earlier run of the same program showed.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "e2e/LcdWirings.h"
#include "sim/Lcd.h"
#include "support/TempFile.h"

namespace qlx::e2e {
namespace {

using Pulse = sim::LcdDecoder::EnablePulse;
using Wiring = LcdWiring;

// The enable pulses of a log of the port and direction writes, and the RW pin's latch and
// direction and the data pins' directions at the end.
struct Decoded {
    std::vector<Pulse> pulses;
    int rwLatchAtEnd = -1;
    bool rwInputAtEnd = true, dataInputAtEnd = true;
};

Decoded Decode(const std::string& log, const std::map<int, int>& after, const Wiring& w) {
    const sim::LcdWiring wiring = w.Pins();
    sim::LcdDecoder lcd(wiring);
    lcd.FeedLoggedWrites(LoggedWrites(log, after));
    Decoded d{lcd.Pulses(), lcd.Level(*wiring.rw), lcd.Input(*wiring.rw), false};
    for (const sim::Pin& p : wiring.data) d.dataInputAtEnd = d.dataInputAtEnd || lcd.Input(p);
    return d;
}

std::string PinName(char reg, int bit) { return sim::Pin{std::string(1, reg), bit}.GpsimName(); }

// The display's answer: during each read pulse the data pins carry the next half (4 pins, high
// half first) or byte of `bytes`; low otherwise.
std::string Answer(const std::vector<Pulse>& pulses, const std::vector<int>& bytes, const Wiring& w) {
    std::vector<int> parts;
    for (int byte : bytes) {
        if (w.bits == 8) {
            parts.push_back(byte);
        } else {
            parts.push_back(byte >> 4);
            parts.push_back(byte & 0x0F);
        }
    }
    std::string script;
    for (int pin = 0; pin < w.bits; ++pin) {
        std::string points;
        size_t part = 0;
        for (const Pulse& p : pulses) {
            if (p.rw == 0 || part >= parts.size()) continue;
            if (((parts[part++] >> pin) & 1) == 0) continue;
            points += (points.empty() ? "" : ", ") + std::to_string(p.rise) + ", 1, " + std::to_string(p.fall) + ", 0";
        }
        if (points.empty()) points = "1, 0";
        const std::string name = "d" + std::to_string(pin);
        script += "stimulus asynchronous_stimulus\ninitial_state 0\nstart_cycle 0\n{ " + points + " }\nname " + name +
                  "\nend\nnode n" + name + "\nattach n" + name + " " + name + " " +
                  PinName(w.dataReg, w.dataShift + pin) + "\n";
    }
    return script;
}

// Runs to _done with the port and direction writes of the wiring logged; returns the RAM there.
std::map<int, int> RunLogged(const Build& b, const Wiring& w, const std::string& stimulus, std::string& log) {
    std::string logs;
    for (const std::string& reg : w.Registers(b.device, true)) logs += "log w " + reg + "\n";
    const std::string output = Simulate(b, stimulus + "break e _done\nbreak c 2000000\n" + logs +
                                               "log on w.log\nrun\nlog off\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    log = test::ReadFile(b.dir + "/w.log");
    return RamDump(output);
}

// The bytes the pulses carry: write pulses (RW low) as (RS, byte), reads as (RS | 2, 0).
std::vector<std::pair<int, int>> Bytes(const std::vector<Pulse>& pulses, size_t from, int bits) {
    std::vector<std::pair<int, int>> out;
    const size_t step = bits == 4 ? 2 : 1;
    for (size_t i = from; i + step - 1 < pulses.size(); i += step) {
        const Pulse& p = pulses[i];
        const int data = bits == 4 ? (p.data << 4 | pulses[i + 1].data) : p.data;
        out.emplace_back(p.rs | (p.rw << 1), p.rw ? 0 : data);
    }
    return out;
}

const Wiring kWirings[] = {
    {"DEFINE LCD_RSREG PORTB\nDEFINE LCD_RSBIT 4\nDEFINE LCD_RWREG PORTB\nDEFINE LCD_RWBIT 5\n", 'a', 0, 4, 'b', 4, 'b', 3,
     'b', 5, 0x28, 2000, 50},
    {"DEFINE LCD_DREG PORTB\nDEFINE LCD_DBIT 4\nDEFINE LCD_RSREG PORTA\nDEFINE LCD_RSBIT 1\n"
     "DEFINE LCD_EREG PORTA\nDEFINE LCD_EBIT 2\nDEFINE LCD_RWREG PORTA\nDEFINE LCD_RWBIT 3\nDEFINE LCD_DATAUS 100\n",
     'b', 4, 4, 'a', 1, 'a', 2, 'a', 3, 0x28, 2000, 100},
    {"DEFINE LCD_DREG PORTB\nDEFINE LCD_BITS 8\nDEFINE LCD_RSREG PORTA\nDEFINE LCD_RSBIT 0\n"
     "DEFINE LCD_EREG PORTA\nDEFINE LCD_EBIT 1\nDEFINE LCD_RWREG PORTA\nDEFINE LCD_RWBIT 2\n",
     'b', 0, 8, 'a', 0, 'a', 1, 'a', 2, 0x38, 2000, 50},
    // Register names in DEFINE values work in any case.
    {"DEFINE LCD_DREG PortB\nDEFINE LCD_DBIT 4\nDEFINE LCD_RSREG porta\nDEFINE LCD_RSBIT 1\n"
     "DEFINE LCD_EREG PortA\nDEFINE LCD_EBIT 2\nDEFINE LCD_RWREG pOrTa\nDEFINE LCD_RWBIT 3\nDEFINE LCD_DATAUS 100\n",
     'b', 4, 4, 'a', 1, 'a', 2, 'a', 3, 0x28, 2000, 100},
};

// The pins of the part's test port a wiring leaves free, where the part drives its pins through
// latches: the program sets their latches while they stay inputs held low, and a display write
// that read the port back into the latches would clear them.
std::vector<int> FreeLatchedBits(const std::string& device, const Wiring& w) {
    const TestPins pins = PinsOf(device);
    std::vector<int> bits;
    if (DrivenRegister(device, pins.port) == pins.port) return bits;
    for (size_t i = 0; i < pins.size(); ++i)
        if (!w.Uses(pins.port.back(), pins.Bit(i))) bits.push_back(pins.Bit(i));
    return bits;
}

// LCDIN before any LCDOUT sets the display up (RW already an output at 0), writes the address
// as a command, and reads one byte per variable with RS and RW high and the data pins inputs;
// afterwards the pins are outputs again and RW low, so LCDOUT writes as before. The free pins'
// latches (FreeLatchedBits) keep what the program wrote.
void ExpectReadsBytesIntoVariables(const std::string& device, const std::vector<Wiring>& wirings) {
    for (const Wiring& w : wirings) {
        SCOPED_TRACE(device + ": " + w.defines);
        const TestPins pins = PinsOf(device);
        const std::string latch = "LAT" + pins.Reg().substr(4);
        std::string setLatches, held;
        unsigned freeMask = 0;
        for (int bit : FreeLatchedBits(device, w)) {
            setLatches += latch + "." + std::to_string(bit) + " = 1\n";
            held += PinStimulus("k" + std::to_string(bit), pins.port + std::to_string(bit), 0, {});
            freeMask |= 1u << bit;
        }
        test::TempDir dir;
        const Build b = Compile(dir, "lcdin",
                                w.defines +
                                    "v VAR BYTE\nc VAR BYTE\nw VAR WORD\nr VAR BYTE[3]\nl VAR BYTE\n" + setLatches +
                                    "w = $FFFF : r[1] = 7\n"
                                    "LCDIN $80, [v, c]\n"
                                    "LCDOUT $FE, $C0, \"x\"\n"
                                    "LCDIN [w, r[1]]\n" +
                                    (freeMask ? "l = " + latch + "\n" : std::string()) +
                                    "done:\nEND\n",
                                device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err;

        // With the data pins held low: where the pulses are, and what they carry.
        std::string log;
        std::map<int, int> ram = RunLogged(b, w, held + Answer({}, {}, w), log);
        const Decoded first = Decode(log, ram, w);
        const size_t wake = w.bits == 4 ? 4 : 3;
        ASSERT_GT(first.pulses.size(), wake);
        EXPECT_EQ(first.pulses[0].rw, 0);
        EXPECT_FALSE(first.pulses[0].rwInput) << "RW an output from the first write on";
        const std::vector<std::pair<int, int>> bytes = Bytes(first.pulses, wake, w.bits);
        const int function = 0x28 | (w.bits == 8 ? 0x10 : 0);
        const std::vector<std::pair<int, int>> expected = {
            {0, function}, {0, 0x0C}, {0, 0x06}, {0, 0x01},  // set-up
            {0, 0x80},     {3, 0},    {3, 0},                // LCDIN $80, [v, c]
            {0, 0xC0},     {1, 'x'},                         // LCDOUT
            {3, 0},        {3, 0}};                          // LCDIN [w, r[1]]
        EXPECT_EQ(bytes, expected);
        for (const Pulse& p : first.pulses) {
            EXPECT_EQ(p.dataInputs, p.rw == 1) << "data pins inputs exactly while reading, cycle " << p.rise;
            EXPECT_GE(p.fall - p.rise, 1u) << "E high at least 450 ns";
        }
        // After each read byte the display gets LCD_DATAUS (1 us a cycle at 4 MHz) to move on.
        const size_t step = w.bits == 4 ? 2 : 1;
        for (size_t i = wake; i + step < first.pulses.size(); i += step) {
            if (first.pulses[i].rw == 0) continue;
            EXPECT_GE(first.pulses[i + step].rise - first.pulses[i + step - 1].fall, static_cast<uint64_t>(w.dataUs))
                << "after the read at cycle " << first.pulses[i].rise;
        }
        EXPECT_EQ(first.rwLatchAtEnd, 0);
        EXPECT_FALSE(first.rwInputAtEnd);
        EXPECT_FALSE(first.dataInputAtEnd) << "data pins outputs again";
        EXPECT_EQ(ValueOf(ram, b.At("_v"), 'B'), 0u);
        EXPECT_EQ(ValueOf(ram, b.At("_w"), 'W'), 0u);

        // The display answers in those pulses.
        ram = RunLogged(b, w, held + Answer(first.pulses, {0xA5, 0x3C, 0x96, 0xC3}, w), log);
        EXPECT_EQ(ValueOf(ram, b.At("_v"), 'B'), 0xA5u);
        EXPECT_EQ(ValueOf(ram, b.At("_c"), 'B'), 0x3Cu);
        EXPECT_EQ(ValueOf(ram, b.At("_w"), 'W'), 0x96u) << "a word gets the byte, high byte 0";
        const Location r = b.At("_r");
        EXPECT_EQ(ValueOf(ram, {r.address + 1, -1}, 'B'), 0xC3u);
        EXPECT_EQ(ValueOf(ram, {r.address, -1}, 'B'), 0u);
        if (freeMask) {
            EXPECT_EQ(ValueOf(ram, b.At("_l"), 'B') & freeMask, freeMask) << "the free pins' latches";
        }
        const Decoded second = Decode(log, ram, w);
        ASSERT_EQ(second.pulses.size(), first.pulses.size());
        for (size_t i = 0; i < first.pulses.size(); ++i) EXPECT_EQ(second.pulses[i].rise, first.pulses[i].rise) << i;
    }
}

TEST(LcdInRun, ReadsBytesIntoVariables) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectReadsBytesIntoVariables("16F628A", {std::begin(kWirings), std::end(kWirings)});
}

// A program that only writes but defines the RW pin gets it as an output at 0 before its first
// enable pulse, and it stays low.
void ExpectRwPinHeldLow(const std::string& device, const Wiring& w) {
    test::TempDir dir;
    const Build b = Compile(dir, "lcdrw", w.defines + "LCDOUT $FE, 1, \"ok\"\ndone:\nEND\n", device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    std::string log;
    const std::map<int, int> ram = RunLogged(b, w, "", log);
    const Decoded d = Decode(log, ram, w);
    const std::vector<std::pair<int, int>> expected = {{0, 0x0C}, {0, 0x06}, {0, 0x01}, {0, 0x01}, {1, 'o'}, {1, 'k'}};
    ASSERT_GT(d.pulses.size(), 5u);
    EXPECT_EQ(d.pulses[0].rw, 0);
    EXPECT_FALSE(d.pulses[0].rwInput);
    EXPECT_EQ(Bytes(d.pulses, 6, w.bits), expected) << "after the wake-up and function set";
    for (const Pulse& p : d.pulses) {
        EXPECT_EQ(p.rw, 0) << "cycle " << p.rise;
        EXPECT_FALSE(p.dataInputs) << "cycle " << p.rise;
    }
}

TEST(LcdInRun, LcdoutHoldsTheRwPinLow) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectRwPinHeldLow("16F628A", kWirings[1]);
}

// The parts whose test port has six or eight pins (PartLcdWirings; the 12F675's five cannot
// carry a display).
class LcdInOnPart : public ::testing::TestWithParam<const char*> {};

TEST_P(LcdInOnPart, ReadsBytesIntoVariables) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectReadsBytesIntoVariables(GetParam(), PartLcdWirings(GetParam(), true));
}

TEST_P(LcdInOnPart, LcdoutHoldsTheRwPinLow) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    ExpectRwPinHeldLow(GetParam(), PartLcdWirings(GetParam(), true)[0]);
}

INSTANTIATE_TEST_SUITE_P(Pic14, LcdInOnPart, ::testing::Values("16F88", "16F887", "16F690"));
INSTANTIATE_TEST_SUITE_P(Pic18, LcdInOnPart, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Enhanced, LcdInOnPart, ::testing::Values("16F1823", "16F1825"));

// Reading needs the RW pin: without it the assembly stops with a message saying so; half an RW
// definition stops LCDOUT too.
TEST(LcdInRun, MissingRwPinStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"a VAR BYTE\nLCDIN [a]\n", "LCDIN needs DEFINE LCD_RWREG and LCD_RWBIT"},
        {"a VAR BYTE\nLCDOUT \"x\"\nLCDIN $80, [a]\n", "LCDIN needs DEFINE LCD_RWREG and LCD_RWBIT"},
        {"DEFINE LCD_RWREG PORTB\nLCDOUT \"x\"\n", "LCDOUT: DEFINE LCD_RWREG needs LCD_RWBIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        test::TempDir dir;
        const Build b = Compile(dir, "norw", c.source);
        EXPECT_NE(b.exitCode, 0);
        EXPECT_NE((b.out + b.err).find(c.message), std::string::npos) << b.out << b.err;
    }
}

}  // namespace
}  // namespace qlx::e2e
