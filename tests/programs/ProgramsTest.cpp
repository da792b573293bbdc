// The realistic programs of tests/programs compiled and assembled on the parts people build them
// for, with only the register names changed that differ between the parts, and the results of
// those whose outcome needs no outside device checked in gpsim.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "driver/ProcessRun.h"
#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

std::string Program(const std::string& name) {
    return test::ReadFile(std::string(QLX_SOURCE_DIR) + "/tests/programs/" + name + ".bas");
}

// The program as written for the 16F628A/16F877A (PORTB, TRISB, CMCON, OPTION_REG), with the
// names a part calls otherwise: GPIO/TRISIO on the 8-pin 14-bit parts, PORTA on the 12F1822,
// PORTC on the 16F1825 (no PORTB), CM1CON0 on the enhanced parts, and on the PIC18 T0CON (its
// timer 0 setting for OPTION_REG's 1:32 from the instruction clock) and INTCON2's RBPU.
std::string ForPart(std::string source, const std::string& part) {
    std::vector<std::pair<std::string, std::string>> renames;
    if (part == "12F675" || part == "12F683")
        renames = {{"PORTB", "GPIO"}, {"TRISB", "TRISIO"}, {"PORTA", "GPIO"}, {"TRISA", "TRISIO"}, {"CMCON", "CMCON0"}};
    if (part == "12F675") renames.pop_back();
    if (part == "12F1822") renames = {{"PORTB", "PORTA"}, {"TRISB", "TRISA"}};
    if (part == "16F1825") renames = {{"PORTB", "PORTC"}, {"TRISB", "TRISC"}};
    if (part.rfind("16F1", 0) == 0 || part.rfind("12F1", 0) == 0) renames.emplace_back("CMCON", "CM1CON0");
    if (part.rfind("18F", 0) == 0)
        renames = {{"OPTION_REG = %00000100", "T0CON = %11000100"}, {"OPTION_REG.7", "INTCON2.7"}};
    for (const auto& [from, to] : renames)
        source = std::regex_replace(source, std::regex("\\b" + std::regex_replace(from, std::regex("[.%]"), "\\$&") + "\\b"), to);
    return source;
}

const std::vector<std::string> kAll = {"16F628A", "16F877A", "16F88",   "12F675",  "12F683",
                                       "16F1827", "16F1825", "16F1847", "16F1938", "12F1822",
                                       "18F452",  "18F2620", "18F4550", "18F26K22", "18F46K22"};

std::vector<std::string> Without(std::vector<std::string> parts, const std::vector<std::string>& gone) {
    for (const std::string& g : gone) std::erase(parts, g);
    return parts;
}

// Which parts each program is built for: all, or those with the ports, UART, ADC, CCP or
// program memory it needs.
std::vector<std::pair<std::string, std::string>> Builds() {
    const std::vector<std::string> twoPorts = Without(kAll, {"12F675", "12F683", "12F1822"});
    const std::vector<std::string> uart = Without(kAll, {"12F675", "12F683"});
    const std::map<std::string, std::vector<std::string>> programs = {
        {"adc_thermometer", Without(kAll, {"16F628A"})},
        {"asm_blocks", kAll},
        {"blink_timer0", kAll},
        {"common_names", kAll},
        {"eeprom_settings", kAll},
        {"gps_parser", uart},
        {"i2c_logger", kAll},
        {"keypad_scan", twoPorts},
        {"lcd_clock", twoPorts},
        // 40 s of assembly each: the 16K-word enhanced part and, by its run below, the 18F452.
        {"long_menu", {"16F1938"}},
        {"math_gosub", kAll},
        {"onewire_temp", kAll},
        {"oscillators", kAll},
        {"paged_menu", Without(uart, {"16F628A", "12F1822"})},
        {"pwm_sound", Without(kAll, {"12F675"})},
        {"serial_menu", uart},
        {"servo_pulses", kAll},
        {"seven_segment", twoPorts},
        {"shift_registers", kAll},
        {"soft_serial", kAll},
        {"traffic_lights", kAll},
    };
    std::vector<std::pair<std::string, std::string>> builds;
    for (const auto& [program, parts] : programs)
        for (const std::string& part : parts) builds.emplace_back(program, part);
    return builds;
}

class ProgramBuild : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(ProgramBuild, CompilesAndAssembles) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto& [program, part] = GetParam();
    test::TempDir dir;
    const Build b = Compile(dir, program, ForPart(Program(program), part), part);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    EXPECT_FALSE(test::ReadFile(b.File(".hex")).empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramBuild, ::testing::ValuesIn(Builds()),
                         [](const auto& info) { return info.param.first + "_" + info.param.second; });

// A program run to its label Done and the values its variables must hold there.
struct RunCase {
    std::string program;
    std::string part;
    std::map<std::string, std::pair<char, unsigned>> expected;  // assembler name: kind, value
};

void PrintTo(const RunCase& run, std::ostream* out) { *out << run.program << " on the " << run.part; }

// What the menu programs add up in Checks over their pages: the low byte of each page's
// Reading */ (300 + 7 n), Reading being n * 37 + 11.
unsigned MenuChecks(unsigned pages) {
    unsigned checks = 0;
    for (unsigned n = 0; n < pages; ++n) {
        const unsigned reading = n * 37 + 11;
        checks = (checks + (((reading * (300 + 7 * n)) >> 8) & 0xFF)) & 0xFFFF;
    }
    return checks;
}

std::vector<RunCase> Runs() {
    // CRC-16/CCITT of "123456789" from $FFFF is $29B1; gcd(1071, 462) = 21.
    const std::map<std::string, std::pair<char, unsigned>> math = {
        {"_Gcd", {'W', 21}},       {"_Crc", {'W', 0x29B1}},  {"_Root", {'B', 100}},
        {"_Magnitude", {'W', 1234}}, {"_Highest", {'B', 9}}, {"_Mask", {'B', 32}},
        {"_Reversed", {'W', 8}},   {"_Digits", {'B', 2}},    {"_MaxDepth", {'B', 3}}};
    // C is the sum over i of the squares 0..i for i = 0..9: 825.
    const std::map<std::string, std::pair<char, unsigned>> names = {
        {"_A", {'B', 7}},     {"_B", {'B', 10}},      {"_W", {'B', 70}},     {"_F", {'B', 63}},
        {"_C", {'W', 825}},   {"_TEMP", {'W', 117}},  {"_KEY", {'B', 6}},    {"_VALUE", {'W', 0x1335}},
        {"_FLAGS", {'B', 0x81}}, {"_FLAG", {'T', 1}}, {"_INDEX", {'B', 7}}};
    const std::map<std::string, std::pair<char, unsigned>> assembly = {
        {"_Swapped", {'B', 0x5A}}, {"_Bits", {'B', 4}}, {"_Result", {'W', 0x5A * 4 + 4}}};
    // The checksum of bytes 0..7 (5, 200, $34, $12, "QLX", 0) is 520, $08 as a byte.
    const std::map<std::string, std::pair<char, unsigned>> eeprom = {
        {"_Setting", {'B', 5}}, {"_Limit", {'B', 200}}, {"_Span", {'W', 0x1235}}, {"_Checksum", {'B', 8}},
        {"_Boots", {'B', 1}},   {"_Bad", {'B', 0}}};
    // gpsim 0.31 loads no data EEPROM contents of the enhanced parts (0xF000 of the hex file): there
    // the run checks what the program wrote and read back itself.
    const std::map<std::string, std::pair<char, unsigned>> eepromWritten = {{"_Boots", {'B', 1}}, {"_Bad", {'B', 0}}};
    // No key pressed: 301 scans; the display ends showing 1236, whose units digit 6 is $7D.
    const std::map<std::string, std::pair<char, unsigned>> keypad = {{"_Scans", {'W', 301}}, {"_Count1", {'B', 0}}};
    const std::map<std::string, std::pair<char, unsigned>> segments = {{"_Number", {'W', 1237}}, {"_Check", {'B', 6}}};
    const std::map<std::string, std::pair<char, unsigned>> traffic = {{"_Cycles", {'B', 2}}, {"_State", {'B', 0}}};
    std::vector<RunCase> runs;
    for (const std::string part : {"16F628A", "16F877A", "16F88", "12F675", "12F683", "16F1825", "12F1822",
                                   "18F452", "18F4550", "18F26K22"}) {
        runs.push_back({"math_gosub", part, math});
        runs.push_back({"common_names", part, names});
        runs.push_back({"asm_blocks", part, assembly});
        const bool enhanced = part == "16F1825" || part == "12F1822";
        runs.push_back({"eeprom_settings", part, enhanced ? eepromWritten : eeprom});
        runs.push_back({"traffic_lights", part, traffic});
        // Six half-second flashes counted from the timer interrupt.
        runs.push_back({"blink_timer0", part, {{"_Flashes", {'W', 6}}, {"_Seconds", {'B', 3}}}});
        if (part != "12F675" && part != "12F683" && part != "12F1822") {
            // The 16F1825's PORTC has no RC6 and RC7, which read as pressed keys.
            if (part != "16F1825") runs.push_back({"keypad_scan", part, keypad});
            runs.push_back({"seven_segment", part, segments});
        }
    }
    // Calls and returns across the code pages: six pages of text on parts of 4 and 8 pages, and
    // the 24 of long_menu (more than 8K words) on the 18F452.
    for (const std::string part : {"16F877A", "16F88", "16F1825", "18F452"})
        runs.push_back({"paged_menu", part, {{"_Checks", {'W', MenuChecks(6)}}, {"_Page", {'B', 6}}}});
    runs.push_back({"long_menu", "18F452", {{"_Checks", {'W', MenuChecks(24)}}, {"_Page", {'B', 24}}}});
    return runs;
}

class ProgramRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, EndsWithTheComputedValues) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const RunCase& run = GetParam();
    test::TempDir dir;
    const Build b = Compile(dir, run.program, ForPart(Program(run.program), run.part), run.part);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const std::map<int, int> ram = RunToLabel(b, "_Done");
    for (const auto& [name, value] : run.expected)
        EXPECT_EQ(ValueOf(ram, b.At(name), value.first), value.second) << name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramRun, ::testing::ValuesIn(Runs()),
                         [](const auto& info) { return info.param.program + "_" + info.param.part; });

// The programs with qlx-sim test files (tests/programs/NAME.test) run on each part: what the
// serial programs send for what they are sent, over the UART or the software serial pins, and
// the LCD clock's screen.
std::vector<std::pair<std::string, std::string>> SimRuns() {
    const std::vector<std::string> uart = {"16F628A", "16F877A", "16F88",  "16F1825",
                                           "12F1822", "18F452",  "18F4550", "18F26K22"};
    std::vector<std::pair<std::string, std::string>> runs;
    for (const std::string& part : uart) {
        runs.emplace_back("serial_menu", part);
        runs.emplace_back("gps_parser", part);
        runs.emplace_back("soft_serial", part);
        // On the 18F26K22 the division routine sits at the top of its 64 KB (DEC2): with code in
        // the last word, gpsim read no configuration and ran into empty memory, so the clock
        // started again after 2.4 s.
        if (part != "12F1822") runs.emplace_back("lcd_clock", part);
    }
    runs.emplace_back("soft_serial", "12F675");
    runs.emplace_back("soft_serial", "12F683");
    return runs;
}

class ProgramSim : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(ProgramSim, AnswersAsItsTestFileExpects) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const auto& [program, part] = GetParam();
    test::TempDir dir;
    dir.Write(program + ".bas", ForPart(Program(program), part));
    const std::string tests =
        test::ReadFile(std::string(QLX_SOURCE_DIR) + "/tests/programs/" + program + ".test");
    ASSERT_FALSE(tests.empty());
    // Keys before the first case apply to every case: the part first.
    dir.Write(program + ".test", "part = " + part + "\n" + tests);
    const test::ProcessResult r = test::RunIn(dir.path(), QLX_SIM, {"--test", program + ".test"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" passed, 0 failed"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramSim, ::testing::ValuesIn(SimRuns()),
                         [](const auto& info) { return info.param.first + "_" + info.param.second; });

}  // namespace
}  // namespace qlx::e2e
