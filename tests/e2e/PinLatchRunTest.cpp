// The software pin commands on parts that drive their pins through latches (the enhanced 14-bit
// parts, the PIC18), run in gpsim: a command leaves the latches of the port's other pins alone.
// A write through the port would store the levels read on those pins in their latches.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

#include "e2e/E2eHarness.h"
#include "support/TempFile.h"

namespace qlx::e2e {
namespace {

class PinLatchRun : public ::testing::TestWithParam<std::string> {};

// The last test pin P is an input whose latch is set while a pull-down holds the pin low. After
// each statement, which drives the first test pins, P becomes an output for a moment: it reads
// high only if its latch is still set.
TEST_P(PinLatchRun, CommandsLeaveTheLatchesOfThePortsOtherPins) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const TestPins pins = PinsOf(GetParam());
    ASSERT_GE(pins.size(), 3u);
    const std::string a = pins.Number(0), b = pins.Number(1);
    const size_t last = pins.size() - 1;
    const std::string letter = pins.Reg().substr(4);  // "C" of PORTC
    const std::string bit = "." + std::to_string(pins.Bit(last));
    const std::string lat = "LAT" + letter + bit, tris = "TRIS" + letter + bit;
    // Without a device or mains the bus commands end at their labels (the next line) or after
    // their timeouts.
    const struct {
        std::string statement;
        bool label;
    } cases[] = {
        {"SHIFTOUT " + a + ", " + b + ", 0, [$A5]", false},
        {"I2CWRITE " + a + ", " + b + ", $A0, 0, [1]", true},
        {"OWOUT " + a + ", 1, [$55]", true},
        {"XOUT " + a + ", " + b + ", [0\\0\\1]", false},
        {"SEROUT " + a + ", 2, [\"A\"]", false},
        {"PULSOUT " + a + ", 10", false},
    };
    std::ostringstream src;
    src << "R VAR BYTE[" << std::size(cases) + 1 << "]\n" << lat << " = 1\nR[0] = " << pins.Reg() << "\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string next = "next" + std::to_string(i);
        src << cases[i].statement << (cases[i].label ? ", " + next + "\n" + next + ":" : "") << "\n" << tris
            << " = 0 : R[" << i + 1 << "] = " << pins.Reg() << " : " << tris << " = 1 : " << lat << " = 1\n";
    }
    src << "done:\nEND\n";
    test::TempDir dir;
    const Build build = Compile(dir, "latch", src.str(), GetParam());
    ASSERT_EQ(build.exitCode, 0) << build.out << build.err << test::ReadFile(build.File(".ERR"));
    const std::string output = Simulate(build, "module library libgpsim_modules.so.0\nmodule load pulldown PD\n"
                                               "node np\nattach np " + pins.Sim(last) + " PD.pin\n"
                                               "break e _done\nbreak c 3000000\nrun\necho QLXDUMPR\ndump r\n");
    ASSERT_EQ(output.find("***ERROR"), std::string::npos) << output;
    ASSERT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    const auto ram = RamDump(output);
    const Location r = build.At("_R");
    const unsigned mask = 1u << pins.Bit(last);
    EXPECT_EQ(ValueOf(ram, r, 'B') & mask, 0u) << "the pull-down holds the input low";
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ValueOf(ram, {r.address + static_cast<int>(i) + 1, -1}, 'B') & mask, mask)
            << cases[i].statement << ": the latch of " << pins.Sim(last) << " was cleared";
}

INSTANTIATE_TEST_SUITE_P(Enhanced, PinLatchRun, ::testing::Values("16F1825"));
INSTANTIATE_TEST_SUITE_P(Pic18, PinLatchRun, ::testing::Values("18F452"));

}  // namespace
}  // namespace qlx::e2e
