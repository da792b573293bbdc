// LibPauseTest.cpp: PAUSE waits the given milliseconds at the DEFINE OSC clock, measured in
// gpsim's instruction cycles (OSC / 4 per microsecond), and the configuration word defaults.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <cmath>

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
