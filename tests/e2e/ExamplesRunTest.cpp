// The example programs compiled by qlx and run in gpsim: the blink period measured in simulated
// cycles, the arithmetic example's results on PORTB and in RAM, what the serial example sends as
// its own gpsim script receives it, and the LED period of the timer interrupt example.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

std::string Example(const std::string& name) {
    return test::ReadFile(std::string(QLX_SOURCE_DIR) + "/examples/" + name);
}

// One write to PORTB caught by a write breakpoint: the cycle counter and the port's value.
struct PortWrite {
    uint64_t cycle = 0;
    unsigned value = 0;
};

// Runs to `count` writes of PORTB, reading the cycle counter and the port after each.
std::vector<PortWrite> PortWrites(const Build& b, int count, uint64_t maxCycles) {
    std::ostringstream script;
    script << "break w portb\nbreak c " << maxCycles << "\n";
    for (int i = 0; i < count; ++i) script << "run\necho QLXWRITE\ncycles\nportb\n";
    const std::string output = Simulate(b, script.str());
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    std::vector<PortWrite> writes;
    std::istringstream in(output);
    static const std::regex cycles(R"((\d+) = 0x[0-9a-fA-F]+)");
    static const std::regex port(R"(portb = 0x([0-9a-fA-F]+))");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.find("QLXWRITE") != std::string::npos) writes.emplace_back();
        else if (writes.empty()) continue;
        else if (std::regex_search(line, m, cycles)) writes.back().cycle = std::stoull(m[1]);
        else if (std::regex_search(line, m, port)) writes.back().value = std::stoul(m[1], nullptr, 16);
    }
    return writes;
}

TEST(ExamplesRun, BlinkTogglesRb0Every500MillisecondsAt4MHz) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "blink", Example("blink.bas"));
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    EXPECT_FALSE(test::ReadFile(dir.File("blink.hex")).empty());
    // At 4 MHz an instruction cycle is 1 us: 500 ms are 500000 cycles.
    const std::vector<PortWrite> writes = PortWrites(b, 5, 4000000);
    ASSERT_EQ(writes.size(), 5u);
    for (size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i].value & 1, i % 2 == 0 ? 1u : 0u) << "write " << i << " of PORTB";
    for (size_t i = 1; i < writes.size(); ++i) {
        const uint64_t half = writes[i].cycle - writes[i - 1].cycle;
        EXPECT_GE(half, 495000u) << "half period " << i;
        EXPECT_LE(half, 505000u) << "half period " << i;
    }
}

TEST(ExamplesRun, SquaresShowsEachPartialSumAndEndsWith385) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "squares", Example("squares.bas"));
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const std::vector<PortWrite> writes = PortWrites(b, 10, 4000000);
    ASSERT_EQ(writes.size(), 10u);
    unsigned total = 0;
    for (unsigned i = 1; i <= 10; ++i) {
        total += i * i;
        EXPECT_EQ(writes[i - 1].value, total & 0xFF) << "partial sum " << i;
        if (i > 1) { EXPECT_NEAR(static_cast<double>(writes[i - 1].cycle - writes[i - 2].cycle), 250000.0, 2500.0); }
    }
    const auto ram = RunToLabel(b, "_finished");
    EXPECT_EQ(ValueOf(ram, b.At("_TOTAL"), 'W'), 385u);
    EXPECT_EQ(ValueOf(ram, b.At("_I"), 'B'), 11u) << "the counter is one step past the limit";
}

TEST(ExamplesRun, HelloSerialSendsThreeNumberedLines) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "hello_serial", Example("hello_serial.bas"));
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const std::string output = Simulate(b, Example("hello_serial.stc"));
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("Hello, world 1\r\nHello, world 2\r\nHello, world 3\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Hit a Breakpoint!"), std::string::npos) << output;
}

TEST(ExamplesRun, TickerTogglesRb0FromTimerInterruptsAboutEveryHalfSecond) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "ticker", Example("ticker.bas"));
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    // 61 overflows of TMR0 at 1:32 from the 1 MHz instruction clock: 61 x 8192 cycles.
    const std::vector<PortWrite> writes = PortWrites(b, 4, 3000000);
    ASSERT_EQ(writes.size(), 4u);
    for (size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i].value & 1, i % 2 == 0 ? 1u : 0u) << "write " << i << " of PORTB";
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_NEAR(static_cast<double>(writes[i].cycle - writes[i - 1].cycle), 61.0 * 8192, 61.0 * 8192 * 0.01)
            << "half period " << i;
}

}  // namespace
}  // namespace qlx::e2e
