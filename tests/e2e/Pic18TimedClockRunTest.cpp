// Pic18TimedClockRunTest.cpp: the timed pin commands at the fast clocks of the PIC18 parts (40,
// 48 and 64 MHz), compiled by qlx and run in gpsim: the counted loops and their padding waits
// keep every length in instruction cycles there too (tone periods, durations, PWM steps, pulse
// units, COUNT's window), read from gpsim's log of the latch writes and from a square wave that
// a stimulus puts on an input pin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "sim/Pulses.h"
#include "support/TempFile.h"

namespace qlx::e2e {
namespace {

// Within 1 % of `expected`, or one unit for small values.
void ExpectNear(double got, double expected, const std::string& what) {
    EXPECT_LE(std::fabs(got - expected), std::max(1.0, expected * 0.01)) << what << ": " << got << " for " << expected;
}

struct Clock {
    const char* device;
    int osc;  // MHz: OSC / 4 instruction cycles a microsecond
};

class Pic18TimedClock : public ::testing::TestWithParam<Clock> {};

// FREQOUT 1000 Hz for 10 ms, PWM duty 100 for two cycles (steps of 3 x OSC cycles), PULSOUT of
// 100 units of 10 cycles, SOUND note 10 (790 Hz) for 12 ms, and COUNT over 50 ms of a square
// wave of 4000 cycles a period on pin 4.
TEST_P(Pic18TimedClock, LoopsKeepTheirCycles) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim missing";
    const Clock c = GetParam();
    const double ms = c.osc * 250.0;  // cycles a millisecond
    test::TempDir dir;
    const Build b = Compile(dir, "fast",
                            "DEFINE OSC " + std::to_string(c.osc) +
                                "\nW VAR WORD\n"
                                "t0:\nFREQOUT 0, 10, 1000\nt1:\nPWM 1, 100, 2\nt2:\nPULSOUT 2, 100\n"
                                "t3:\nSOUND 3, [10, 1]\nt4:\nCOUNT 4, 50, W\n"
                                "done:\nGOTO done\n",
                            c.device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    std::vector<uint64_t> wave;
    for (uint64_t at = 2000; at < 3000000; at += 2000) wave.push_back(at);
    const std::string latch = PinsOf(c.device).written;
    const std::string output = Simulate(b, PinStimulus("sq", PinPort(c.device, 4).Pin(), 0, wave) +
                                               "break e _t0\nbreak e _t1\nbreak e _t2\nbreak e _t3\nbreak e _t4\n"
                                               "break e _done\nbreak c 3000000\nlog w " + latch +
                                               "\nlog on writes.log\nrun\nrun\nrun\nrun\nrun\nlog off\nrun\n"
                                               "echo QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    const std::vector<uint64_t> at = BreakCycles(output);
    ASSERT_EQ(at.size(), 6u) << output;
    std::vector<LoggedWrite> writes;
    for (const LoggedWrite& w : LoggedWrites(test::ReadFile(b.dir + "/writes.log")))
        if (w.reg == latch) writes.push_back(w);
    auto edges = [&](int bit) { return sim::BitEdges(writes, latch, bit, 0); };

    const std::vector<uint64_t> tone = sim::EdgesTo(edges(0), 1);
    ExpectNear(sim::MeanPeriod(tone), ms, "FREQOUT 1000 Hz period");
    ExpectNear(static_cast<double>(at[1] - at[0]), 10 * ms, "FREQOUT 10 ms");

    const std::vector<sim::Edge> pwm = edges(1);
    ASSERT_EQ(pwm.size(), 4u);
    EXPECT_EQ(pwm[1].cycle - pwm[0].cycle, 100u * 3 * static_cast<uint64_t>(c.osc)) << "PWM high time";
    ExpectNear(static_cast<double>(pwm[2].cycle - pwm[0].cycle), 255.0 * 3 * c.osc + 12, "PWM period");

    const std::vector<sim::Edge> pulse = edges(2);
    ASSERT_EQ(pulse.size(), 2u);
    EXPECT_EQ(pulse[1].cycle - pulse[0].cycle, 1000u) << "100 units of 10 cycles at any clock";

    ExpectNear(sim::MeanPeriod(sim::EdgesTo(edges(3), 1)), ms * 1000 / 790, "SOUND note 10");
    ExpectNear(static_cast<double>(at[4] - at[3]), 12 * ms, "SOUND 12 ms");

    // 50 ms of rises every 4000 cycles.
    ExpectNear(ValueOf(RamDump(output), b.At("_W"), 'W'), 50 * ms / 4000, "COUNT over 50 ms");
    ExpectNear(static_cast<double>(at[5] - at[4]), 50 * ms, "COUNT's window");
}

INSTANTIATE_TEST_SUITE_P(Pic18, Pic18TimedClock,
                         ::testing::Values(Clock{"18F452", 40}, Clock{"18F4550", 48}, Clock{"18F26K22", 64}),
                         [](const ::testing::TestParamInfo<Clock>& info) {
                             return std::string("P") + info.param.device + "at" + std::to_string(info.param.osc);
                         });

}  // namespace
}  // namespace qlx::e2e
