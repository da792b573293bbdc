// LibPauseTest.cpp: PAUSE and PAUSEUS wait the given milliseconds and microseconds at the DEFINE
// OSC clock, measured in gpsim's instruction cycles (OSC / 4 per microsecond), and the
// configuration word defaults.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qlxlib;

namespace {

struct PauseRow {
    int osc;          // MHz; 0 leaves OSC undefined (4 MHz)
    char kind;        // operand kind of the wait
    unsigned ms;
};

void PrintTo(const PauseRow& r, std::ostream* os) { *os << "OSC " << r.osc << " PAUSE?" << r.kind << " " << r.ms; }

class Pause : public ::testing::TestWithParam<PauseRow> {};

TEST_P(Pause, WaitsWithinOnePercent) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const PauseRow& r = GetParam();
    Program p;
    if (r.osc) p.Define("OSC", std::to_string(r.osc));
    const Var& wb = p.AddVar("MSB", 'B', 0xA0);
    const Var& ww = p.AddVar("MSW", 'W', 0x120);
    if (r.kind == 'B') p.Set(wb, r.ms);
    if (r.kind == 'W') p.Set(ww, r.ms);
    p.Checkpoint();
    switch (r.kind) {
        case 'C': p.Code("PAUSE?C\t" + HexNumber(r.ms)); break;
        case 'B': p.Code("PAUSE?B\t_MSB"); break;
        default: p.Code("PAUSE?W\t_MSW"); break;
    }
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), {}, 200000000);
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    ASSERT_EQ(sim.cycles.size(), 2u);
    const double mhz = r.osc ? r.osc : 4;
    const double expected = r.ms * 1000.0 * mhz / 4.0;   // instruction cycles
    const double got = static_cast<double>(sim.cycles[1] - sim.cycles[0]);
    if (r.ms == 0) {
        EXPECT_LT(got, 40.0);
    } else {
        EXPECT_NEAR(got, expected, expected * 0.01) << "cycles";
    }
}

INSTANTIATE_TEST_SUITE_P(Lib, Pause,
                         ::testing::Values(PauseRow{0, 'C', 100}, PauseRow{4, 'C', 1}, PauseRow{4, 'W', 1000},
                                           PauseRow{8, 'B', 100}, PauseRow{10, 'C', 50}, PauseRow{12, 'C', 25},
                                           PauseRow{16, 'W', 300}, PauseRow{20, 'C', 100}, PauseRow{20, 'B', 255},
                                           PauseRow{4, 'C', 0}, PauseRow{4, 'W', 0}));

// PAUSE n for short n on every part, every operand kind (the variables in the highest bank,
// the longest loads) and both ends of the usual clocks: the call and operand load are paid for
// inside the first millisecond, so even PAUSE 1 is within 1 %.
struct PauseShortRow {
    const char* device;
    int osc;
    char kind;
    unsigned ms;
};

void PrintTo(const PauseShortRow& r, std::ostream* os) {
    *os << r.device << " OSC " << r.osc << " PAUSE?" << r.kind << " " << r.ms;
}

class PauseShort : public ::testing::TestWithParam<PauseShortRow> {};

TEST_P(PauseShort, WaitsWithinOnePercentFromOneMillisecond) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const PauseShortRow& r = GetParam();
    const std::string device = r.device;
    Program p(device);
    p.Define("OSC", std::to_string(r.osc));
    const bool fourBanks = device != "16F84A";
    const Var& vb = p.AddVar("MSB", 'B', fourBanks ? 0x120 : 0x20);
    const Var& vw = p.AddVar("MSW", 'W', device == "16F877A" ? 0x190 : fourBanks ? 0x121 : 0x21);
    const Var& vt = p.AddVar("MST", 'T', fourBanks ? 0xA0 : 0x23, 0);
    if (r.kind == 'B') p.Set(vb, r.ms);
    if (r.kind == 'W') p.Set(vw, r.ms);
    if (r.kind == 'T') p.Set(vt, r.ms);
    p.Checkpoint();
    switch (r.kind) {
        case 'C': p.Code("PAUSE?C\t" + HexNumber(r.ms)); break;
        case 'B': p.Code("PAUSE?B\t_MSB"); break;
        case 'W': p.Code("PAUSE?W\t_MSW"); break;
        default: p.Code("PAUSE?T\t_MST"); break;
    }
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), {}, 20000000);
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    ASSERT_EQ(sim.cycles.size(), 2u);
    const double expected = r.ms * 1000.0 * r.osc / 4.0;
    const double got = static_cast<double>(sim.cycles[1] - sim.cycles[0]);
    EXPECT_NEAR(got, expected, expected * 0.01) << "cycles";
}

std::vector<PauseShortRow> PauseShortRows() {
    std::vector<PauseShortRow> rows;
    for (const char* device : {"16F84A", "16F628A", "16F877A"})
        for (int osc : {4, 20})
            for (char kind : {'C', 'B', 'W'})
                for (unsigned ms : {1u, 3u}) rows.push_back({device, osc, kind, ms});
    for (const char* device : {"16F84A", "16F628A", "16F877A"})
        for (int osc : {4, 20}) rows.push_back({device, osc, 'T', 1});
    // PIC18 parts (QLX18.LIB): the usual crystals, 40 MHz through the PLL, 64 MHz on the K22's
    // internal oscillator with its PLL, and a long wait.
    for (const char* device : {"18F452", "18F4550", "18F26K22"})
        for (int osc : {4, 10, 20, 40})
            for (char kind : {'C', 'B', 'W', 'T'}) rows.push_back({device, osc, kind, 1});
    for (const char* device : {"18F452", "18F26K22"}) {
        rows.push_back({device, 8, 'W', 3});
        rows.push_back({device, 16, 'B', 7});
        rows.push_back({device, 40, 'W', 500});
    }
    rows.push_back({"18F26K22", 64, 'C', 1});
    rows.push_back({"18F26K22", 64, 'W', 250});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Lib, PauseShort, ::testing::ValuesIn(PauseShortRows()));

// PAUSEUS is exact to the cycle when OSC / 4 is a whole number and within one cycle otherwise;
// a wait below the documented minimum of the clock and device takes the minimum.
struct PauseUsRow {
    const char* device;
    int osc;           // MHz; 0 leaves OSC undefined (4 MHz)
    char kind;         // operand kind of the wait
    unsigned us;
    unsigned minimum;  // the documented shortest wait at this clock on this device
    bool watchdog = false;
};

void PrintTo(const PauseUsRow& r, std::ostream* os) {
    *os << r.device << " OSC " << r.osc << " PAUSEUS?" << r.kind << " " << r.us << (r.watchdog ? " WATCHDOG" : "");
}

class PauseUs : public ::testing::TestWithParam<PauseUsRow> {};

TEST_P(PauseUs, WaitsTheMicrosecondsOrTheMinimum) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const PauseUsRow& r = GetParam();
    const std::string device = r.device;
    Program p(device);
    if (r.osc) p.Define("OSC", std::to_string(r.osc));
    if (r.watchdog) p.Define("WATCHDOG", "1");
    // Variables in the highest bank the device has: the longest operand loads.
    const bool fourBanks = device != "16F84A";
    const Var& vb = p.AddVar("USB", 'B', fourBanks ? 0x120 : 0x20);
    const Var& vw = p.AddVar("USW", 'W', device == "16F877A" ? 0x190 : fourBanks ? 0x121 : 0x21);
    const Var& vt = p.AddVar("UST", 'T', fourBanks ? 0xA0 : 0x23, 5);
    if (r.kind == 'B') p.Set(vb, r.us);
    if (r.kind == 'W') p.Set(vw, r.us);
    if (r.kind == 'T') p.Set(vt, r.us);
    if (r.watchdog) {
        // The prescaler goes to timer 0, so the watchdog times out after about 18 ms.
        const Var& option = p.AddVar("OPTIONREG", 'B', 0x81);
        p.Set(option, 0x07);
    }
    p.Checkpoint();
    switch (r.kind) {
        case 'C': p.Code("PAUSEUS?C\t" + HexNumber(r.us)); break;
        case 'B': p.Code("PAUSEUS?B\t_USB"); break;
        case 'W': p.Code("PAUSEUS?W\t_USW"); break;
        default: p.Code("PAUSEUS?T\t_UST"); break;
    }
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), {}, 20000000);
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    ASSERT_EQ(sim.cycles.size(), 2u) << "a watchdog reset or a lost return";
    const int osc = r.osc ? r.osc : 4;
    const double expected = std::max(r.us, r.minimum) * osc / 4.0;  // instruction cycles
    const double got = static_cast<double>(sim.cycles[1] - sim.cycles[0]);
    EXPECT_NEAR(got, expected, osc % 4 == 0 ? 0.0 : 1.0) << "cycles";
}

INSTANTIATE_TEST_SUITE_P(
    Lib, PauseUs,
    ::testing::Values(
        // Each clock: at the minimum, with all four low bits set, and long enough for many passes.
        PauseUsRow{"16F628A", 0, 'C', 38, 38}, PauseUsRow{"16F628A", 4, 'W', 1000, 38},
        PauseUsRow{"16F628A", 4, 'B', 255, 38}, PauseUsRow{"16F628A", 4, 'C', 65535, 38},
        PauseUsRow{"16F628A", 8, 'C', 19, 19}, PauseUsRow{"16F628A", 8, 'B', 100, 19},
        PauseUsRow{"16F628A", 10, 'C', 16, 16}, PauseUsRow{"16F628A", 10, 'W', 1001, 16},
        PauseUsRow{"16F628A", 10, 'B', 31, 16}, PauseUsRow{"16F628A", 12, 'C', 13, 13},
        PauseUsRow{"16F628A", 12, 'W', 12345, 13}, PauseUsRow{"16F628A", 16, 'C', 10, 10},
        PauseUsRow{"16F628A", 16, 'B', 47, 10}, PauseUsRow{"16F628A", 20, 'C', 8, 8},
        PauseUsRow{"16F628A", 20, 'W', 65535, 8}, PauseUsRow{"16F628A", 20, 'B', 23, 8},
        // Below the minimum, the minimum: zero, one, a bit operand, one short of it.
        PauseUsRow{"16F628A", 4, 'C', 0, 38}, PauseUsRow{"16F628A", 4, 'W', 37, 38},
        PauseUsRow{"16F628A", 4, 'T', 1, 38}, PauseUsRow{"16F628A", 20, 'T', 0, 8},
        PauseUsRow{"16F628A", 10, 'B', 1, 16},
        // Four code pages: the page settings around the call make the minimum longer.
        PauseUsRow{"16F877A", 4, 'W', 42, 42}, PauseUsRow{"16F877A", 4, 'B', 41, 42},
        PauseUsRow{"16F877A", 8, 'C', 21, 21}, PauseUsRow{"16F877A", 10, 'W', 17, 17},
        PauseUsRow{"16F877A", 10, 'C', 2003, 17}, PauseUsRow{"16F877A", 12, 'T', 1, 14},
        PauseUsRow{"16F877A", 16, 'W', 11, 11}, PauseUsRow{"16F877A", 20, 'W', 9, 9},
        PauseUsRow{"16F877A", 20, 'B', 200, 9}, PauseUsRow{"16F84A", 4, 'W', 500, 38},
        PauseUsRow{"16F84A", 10, 'T', 1, 16},
        // Every pass clears the watchdog, which would otherwise reset the part during the wait
        // (gpsim times it in its own 20 MHz clock: 18 ms are 90000 cycles).
        PauseUsRow{"16F628A", 20, 'W', 65535, 8, true}, PauseUsRow{"16F877A", 8, 'W', 65535, 21, true},
        PauseUsRow{"16F877A", 20, 'C', 65535, 9, true},
        // PIC18 parts: a fixed cost of 49 cycles (QLX_US_MIN microseconds: 49 at 4 MHz, 10 at
        // 20, 5 at 40, 4 at 64), whatever bank the operand is in.
        PauseUsRow{"18F452", 4, 'C', 49, 49}, PauseUsRow{"18F452", 4, 'W', 1000, 49},
        PauseUsRow{"18F452", 4, 'B', 48, 49}, PauseUsRow{"18F452", 4, 'T', 1, 49},
        PauseUsRow{"18F452", 10, 'W', 1001, 20}, PauseUsRow{"18F452", 20, 'B', 255, 10},
        PauseUsRow{"18F452", 20, 'C', 10, 10}, PauseUsRow{"18F452", 40, 'W', 65535, 5},
        PauseUsRow{"18F4550", 8, 'C', 25, 25}, PauseUsRow{"18F4550", 12, 'W', 12345, 17},
        PauseUsRow{"18F4550", 20, 'T', 0, 10}, PauseUsRow{"18F4550", 40, 'B', 23, 5},
        PauseUsRow{"18F26K22", 16, 'W', 47, 13}, PauseUsRow{"18F26K22", 64, 'C', 4, 4},
        PauseUsRow{"18F26K22", 64, 'W', 10000, 4}, PauseUsRow{"18F26K22", 64, 'B', 2, 4}));

// The configuration word: XT up to 4 MHz and HS above, watchdog off, power-up timer on,
// low-voltage programming off, code protection off; DEFINEs change it.
TEST(LibConfig, DefaultsAndDefines) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Row {
        const char* device;
        std::vector<std::pair<std::string, std::string>> defines;
        unsigned expected;
    };
    const Row rows[] = {
        {"16F628A", {}, 0x3FED & 0x3FFB & 0x3FF7 & 0x3F7F},
        {"16F628A", {{"OSC", "20"}}, 0x3FEE & 0x3FFB & 0x3FF7 & 0x3F7F},
        {"16F628A", {{"CONFIG_OSC", "_INTOSC_OSC_NOCLKOUT"}, {"MCLR_OFF", "1"}}, 0x3FFC & 0x3FFB & 0x3FF7 & 0x3F7F & 0x3FDF},
        {"16F628A", {{"WATCHDOG", "1"}, {"PWRT_OFF", "1"}, {"LVP_ON", "1"}}, 0x3FED},
        {"16F84A", {}, 0x3FFD & 0x3FFB & 0x3FF7},
        {"16F84A", {{"OSC", "10"}, {"CODE_PROTECT", "1"}}, 0x3FFE & 0x3FFB & 0x3FF7 & 0x000F},
        {"16F877A", {}, 0x3FFD & 0x3FFB & 0x3FF7 & 0x3F7F},
        {"16F877A", {{"OSC", "16"}, {"BOR_OFF", "1"}}, 0x3FFE & 0x3FFB & 0x3FF7 & 0x3F7F & 0x3FBF},
    };
    for (const Row& r : rows) {
        Program p(r.device);
        for (const auto& [name, text] : r.defines) p.Define(name, text);
        AsmResult a = Assemble(p);
        ASSERT_TRUE(a.ok) << r.device << "\n" << a.messages;
        auto word = ConfigWord(a);
        ASSERT_TRUE(word.has_value()) << r.device;
        EXPECT_EQ(*word, r.expected) << r.device << " with " << r.defines.size() << " defines";
    }
    Program none;
    none.Define("NO_CONFIG", "1");
    AsmResult a = Assemble(none);
    ASSERT_TRUE(a.ok) << a.messages;
    EXPECT_FALSE(ConfigWord(a).has_value());
}

}  // namespace
