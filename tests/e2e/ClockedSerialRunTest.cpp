// SHIFTOUT, SHIFTIN, I2CWRITE and I2CREAD compiled by qlx and run in gpsim: the bits SHIFTOUT
// puts on its pins decoded from the port writes, SHIFTIN fed by a stimulus in step with its own
// clock, and the I2C commands against gpsim's I2C EEPROM model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "sim/Clocked.h"

namespace qlx::e2e {
namespace {

using PortWrite = LoggedWrite;

// The programs write a marker before each statement ("M = n"), a byte in bank 0, logged by its
// address: gpsim takes a name like "_M" for another register.
const char* const kMarker = "M VAR BYTE\n";
std::string MarkerLog(const Build& b) { return "log w " + std::to_string(b.At("_M").address) + "\n"; }

// BANK1 for the variables the tests place there, on parts with RAM in bank 1 (not the 12F675).
std::string Bank1(const std::string& device) { return RamBanks(device) > 1 ? " BANK1" : ""; }

// Pull-ups on bits 2 and 3 of the pins' port. gpsim logs a digit of a port write as '?' while
// a pin of its nibble floats (PORTB of the 18F4550 and 18F26K22); the log reader takes such a
// digit from the next write of the port, which the last clock edge of a run does not have.
std::string QuietNibble(const std::string& port) {
    return "module library libgpsim_modules.so.0\nmodule load pullup QPU2\nmodule load pullup QPU3\n"
           "node qn2\nnode qn3\nattach qn2 " + port + "2 QPU2.pin\nattach qn3 " + port + "3 QPU3.pin\n";
}

// Runs the program to _done logging the writes to the marker and to the register the part drives
// the test pins through (their port, or its latch) and returns the writes, the '?' digits of the
// last ones told by the RAM after the run.
std::vector<PortWrite> RunLogged(const Build& b, const TestPins& pins) {
    const std::string output = Simulate(b, QuietNibble(pins.port) + MarkerLog(b) + "log w " + pins.written +
                                               "\nlog on clk.log\nbreak e _done\n"
                                               "break c 5000000\nrun\nlog off\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    return LoggedWrites(test::ReadFile(b.dir + "/clk.log"), RamDump(output));
}

// The clock edges of one statement: the programs write M = n before statement n, so the writes
// of the pins' register (`reg`: their port or latch) between two marker writes belong to one
// statement. Data on bit 0, clock on bit 1.
struct Segment {
    std::vector<PortWrite> writes;  // the pins' register only
    uint64_t start = 0;             // the cycle of the marker
};

std::vector<Segment> Segments(const Build& b, const std::vector<PortWrite>& writes, const std::string& reg) {
    const int marker = b.At("_M").address;
    std::vector<Segment> segments;
    for (const PortWrite& w : writes) {
        if (w.address == marker) {
            segments.push_back({{}, w.cycle});
        } else if (w.reg == reg && !segments.empty()) {
            segments.back().writes.push_back(w);
        }
    }
    return segments;
}

// The clock pulses of a statement (clock on bit 1 of register `reg`, data on bit 0) as sim/'s
// clocked decoder reads them, and the clock's level at the statement's end.
struct Edges {
    std::vector<int> dataAtActive;       // the data bit at each change of the clock to active
    std::vector<uint64_t> active, idle;  // cycles of the changes to active and back to idle
    int lastClock = -1;
};

Edges ClockEdges(const Segment& s, bool idleHigh, const std::string& reg) {
    const std::vector<sim::Edge> clock = sim::BitEdges(s.writes, reg, 1);
    Edges e;
    for (const sim::ClockPulse& p : sim::ClockPulses(clock, sim::BitEdges(s.writes, reg, 0), idleHigh)) {
        e.active.push_back(p.active);
        e.dataAtActive.push_back(p.data);
        if (p.idle != 0) e.idle.push_back(p.idle);
    }
    if (!clock.empty()) e.lastClock = clock.back().level;
    return e;
}

std::vector<int> Bits(unsigned value, int count, bool msbFirst) {
    std::vector<int> bits;
    for (int i = 0; i < count; ++i) bits.push_back((value >> (msbFirst ? count - 1 - i : i)) & 1);
    return bits;
}

std::vector<int> Concat(std::vector<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// SHIFTOUT and SHIFTIN on a part given by name, data and clock on its first two test pins.
class ShiftRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ShiftRun, ShiftoutPutsEachItemsBitsOnTheDataPinAtTheActiveClockEdge) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const TestPins pins = PinsOf(GetParam());
    test::TempDir dir;
    // Data pin as a port bit, clock pin from a variable; constant, variable and run-time modes
    // and bit counts.
    const Build b = Compile(dir, "shiftout",
                            std::string(kMarker) + "B0 VAR BYTE\nW1 VAR WORD" + Bank1(GetParam()) +
                                "\nCP VAR BYTE\nMV VAR WORD\nNB VAR BYTE\n"
                                "B0 = $A5 : W1 = $1234 : CP = " + pins.Number(1) + " : MV = 5 : NB = 10\n"
                                "M = 0\nSHIFTOUT " + pins.PortBit(0) + ", CP, 0, [B0, W1\\16, 5\\3]\n"
                                "M = 1\nSHIFTOUT " + pins.PortBit(0) + ", CP, 1, [B0, W1\\12, \"A\"]\n"
                                "M = 2\nSHIFTOUT " + pins.PortBit(0) + ", CP, 4, [$C3, 1\\1]\n"
                                "M = 3\nSHIFTOUT " + pins.PortBit(0) + ", CP, MV, [W1\\NB, $FFFF\\0]\n"
                                "M = 4\n"
                            "done:\nEND\n",
                            GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const std::vector<Segment> segments = Segments(b, RunLogged(b, pins), pins.written);
    ASSERT_EQ(segments.size(), 5u);

    struct Expect {
        bool idleHigh;
        std::vector<int> bits;
    };
    const std::vector<Expect> expected = {
        {false, Concat({Bits(0xA5, 8, false), Bits(0x1234, 16, false), Bits(5, 3, false)})},
        {false, Concat({Bits(0xA5, 8, true), Bits(0x234, 12, true), Bits('A', 8, true)})},
        {true, Concat({Bits(0xC3, 8, false), Bits(1, 1, false)})},
        {true, Bits(0x234, 10, true)},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const Edges e = ClockEdges(segments[i], expected[i].idleHigh, pins.written);
        EXPECT_EQ(e.dataAtActive, expected[i].bits) << "statement " << i;
        EXPECT_EQ(e.idle.size(), e.active.size()) << "statement " << i;
        EXPECT_EQ(e.lastClock, expected[i].idleHigh ? 1 : 0) << "statement " << i << ": clock ends idle";
        for (size_t k = 0; k < e.active.size() && k < e.idle.size(); ++k)
            EXPECT_LT(e.active[k], e.idle[k]) << "statement " << i << " bit " << k;
    }
}

// The shortest time the clock stays active, in cycles, over every SHIFTOUT bit of the program,
// run at `mhz` MHz.
uint64_t ActiveCycles(const std::string& device, int mhz, const std::string& defines) {
    const TestPins pins = PinsOf(device);
    test::TempDir dir;
    const Build b = Compile(dir, "pace",
                            ClockDefines(device, mhz) + defines + kMarker + "M = 0\nSHIFTOUT " + pins.Number(0) + ", " + pins.Number(1) +
                                ", 1, [$5A, $3C]\nM = 1\ndone:\nEND\n",
                            device);
    EXPECT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const std::vector<Segment> segments = Segments(b, RunLogged(b, pins), pins.written);
    if (segments.empty()) return 0;
    const Edges e = ClockEdges(segments[0], false, pins.written);
    EXPECT_EQ(e.dataAtActive, Concat({Bits(0x5A, 8, true), Bits(0x3C, 8, true)}));
    uint64_t shortest = UINT64_MAX, longest = 0;
    for (size_t k = 0; k < e.active.size() && k < e.idle.size(); ++k) {
        shortest = std::min(shortest, e.idle[k] - e.active[k]);
        longest = std::max(longest, e.idle[k] - e.active[k]);
    }
    EXPECT_EQ(shortest, longest) << "every bit's clock pulse lasts the same";
    return shortest;
}

TEST_P(ShiftRun, ShiftPauseusLengthensEachClockHalfByItsMicroseconds) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // At 20 MHz a microsecond is 5 cycles.
    const uint64_t plain = ActiveCycles(GetParam(), 20, "");
    const uint64_t paced = ActiveCycles(GetParam(), 20, "DEFINE SHIFT_PAUSEUS 30\n");
    EXPECT_EQ(paced - plain, 150u) << "plain " << plain << ", paced " << paced;
}

// SHIFTIN items, in order: mode, bit count and the value the stimulus presents.
struct ShiftinItem {
    int mode;
    int bits;
    unsigned value;
};

const ShiftinItem kShiftinItems[] = {
    {0, 8, 0xA7},    // MSB first, sampled before the clock pulse
    {2, 8, 0xA7},    // MSB first, after it
    {1, 12, 0x9C5},  // LSB first, before
    {3, 5, 0x16},    // LSB first, after
    {6, 16, 0xB00D}, // MSB first, after, clock idling high
    {5, 7, 0x4E},    // LSB first, before, clock idling high
};

TEST_P(ShiftRun, ShiftinSamplesTheDataPinBeforeOrAfterEachClockPulseByMode) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const TestPins pins = PinsOf(GetParam());
    test::TempDir dir;
    std::ostringstream src;
    src << kMarker << "R VAR WORD[6]\nV0 VAR BYTE\nV1 VAR WORD" << Bank1(GetParam()) << "\n";
    for (size_t i = 0; i < std::size(kShiftinItems); ++i) {
        const ShiftinItem& it = kShiftinItems[i];
        src << "M = " << i << "\nSHIFTIN " << pins.Number(0) << ", " << pins.Number(1) << ", " << it.mode << ", [";
        // A byte, a word in bank 1 and array elements (through a result temporary).
        if (i == 0) src << "V0";
        else if (i == 1) src << "V1";
        else src << "R[" << i << "]";
        src << "\\" << it.bits << "]\n";
    }
    src << "M = 9\ndone:\nEND\n";
    const Build b = Compile(dir, "shiftin", src.str(), GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));

    // First run: the clock's times (the routine takes the same time whatever the data).
    const std::vector<Segment> segments = Segments(b, RunLogged(b, pins), pins.written);
    ASSERT_EQ(segments.size(), std::size(kShiftinItems) + 1);
    // Second run: the data pin driven so that bit k is there when sample k is due: from the
    // end of pulse k - 1 for sampling before a pulse, from the start of pulse k for after.
    // (A point at cycle 0 would stop the stimulus: gpsim drops a break at a cycle gone by.)
    std::ostringstream points;
    const char* separator = "";
    for (size_t i = 0; i < std::size(kShiftinItems); ++i) {
        const ShiftinItem& it = kShiftinItems[i];
        const bool after = it.mode & 2, lsbFirst = it.mode & 1, idleHigh = it.mode & 4;
        const Edges e = ClockEdges(segments[i], idleHigh, pins.written);
        ASSERT_EQ(e.active.size(), static_cast<size_t>(it.bits)) << "item " << i;
        const std::vector<int> bits = Bits(it.value, it.bits, !lsbFirst);
        for (int k = 0; k < it.bits; ++k) {
            const uint64_t at = after ? e.active[k] + 2 : (k == 0 ? segments[i].start + 2 : e.idle[k - 1] + 2);
            points << separator << at << ", " << bits[k];
            separator = ", ";
        }
    }
    const std::string stimulus = "stimulus asynchronous_stimulus\ninitial_state 0\nstart_cycle 0\n{ " + points.str() +
                                 " }\nname feed\nend\nnode data\nattach data feed " + pins.Sim(0) + "\n";
    const std::string output = Simulate(b, stimulus + "break e _done\nbreak c 5000000\nrun\necho QLXDUMPR\ndump r\n");
    ASSERT_EQ(output.find("***ERROR"), std::string::npos) << output;
    const auto ram = RamDump(output);
    EXPECT_EQ(ValueOf(ram, b.At("_V0"), 'B'), kShiftinItems[0].value) << stimulus << output;
    EXPECT_EQ(ValueOf(ram, b.At("_V1"), 'W'), kShiftinItems[1].value);
    const Location r = b.At("_R");
    for (size_t i = 2; i < std::size(kShiftinItems); ++i)
        EXPECT_EQ(ValueOf(ram, {r.address + 2 * static_cast<int>(i), -1}, 'W'), kShiftinItems[i].value)
            << "item " << i << " mode " << kShiftinItems[i].mode;
}

// The routines of the software buses step from a pin's port register to its direction
// register; a latch bit has its direction register elsewhere, so the PIC18 and the enhanced
// 14-bit core refuse one as the pin (SHIFT, I2C, X-10, SERIN2, and through the serial pin step
// 1-wire and SEROUT) by name, while the port bit builds.
TEST(LatchBitPins, StopTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const struct {
        const char* device;
        const char* statement;
        const char* message;
    } cases[] = {
        {"18F452", "SHIFTOUT LATB.0, 1, 0, [X]", "SHIFTIN/SHIFTOUT data pin is a latch bit"},
        {"18F452", "SHIFTIN 0, LATB.1, 0, [X]", "SHIFTIN/SHIFTOUT clock pin is a latch bit"},
        {"18F452", "I2CWRITE LATB.0, 1, $A0, [X]", "I2C data pin is a latch bit"},
        {"18F452", "OWOUT LATB.5, 1, [X]", "serial pin is a latch bit"},
        {"18F452", "SEROUT LATB.2, 2, [X]", "serial pin is a latch bit"},
        {"18F452", "SERIN2 LATB.3, 84, [X]", "serial input pin is a latch bit"},
        {"18F452", "SHIFTOUT PORTB.0, PORTB.1, 0, [X]", nullptr},
        {"18F452", "OWOUT PORTB.5, 1, [X]", nullptr},
        {"16F1825", "SHIFTOUT LATC.0, 1, 0, [X]", "SHIFTIN/SHIFTOUT data pin is a latch bit"},
        {"16F1825", "SHIFTIN 0, LATA.1, 0, [X]", "SHIFTIN/SHIFTOUT clock pin is a latch bit"},
        {"16F1825", "I2CWRITE PORTC.0, LATC.1, $A0, [X]", "I2C clock pin is a latch bit"},
        {"16F1825", "OWOUT LATC.5, 1, [X]", "serial pin is a latch bit"},
        {"16F1825", "SEROUT LATC.2, 2, [X]", "serial pin is a latch bit"},
        {"16F1825", "SERIN2 LATC.3, 84, [X]", "serial input pin is a latch bit"},
        {"16F1825", "XOUT LATC.0, PORTC.1, [X]", "X-10 pins must be port bits, not latch bits"},
        {"16F1825", "PULSOUT LATC.4, 10", "not its latch"},
        {"16F1825", "SHIFTOUT PORTC.0, PORTC.1, 0, [X]", nullptr},
        {"16F1825", "OWOUT PORTA.5, 1, [X]", nullptr},
        {"16F1825", "SERIN2 PORTC.3, 84, [X]", nullptr},
        // A latch bit stays a plain bit for the statements that write a bit.
        {"16F1825", "HIGH LATC.0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.statement);
        test::TempDir dir;
        const Build b = Compile(dir, "latch", std::string("X VAR BYTE\n") + c.statement + "\nEND\n", c.device);
        if (c.message == nullptr) {
            EXPECT_EQ(b.exitCode, 0) << b.out << b.err;
        } else {
            EXPECT_NE(b.exitCode, 0);
            EXPECT_NE((b.out + b.err + test::ReadFile(b.File(".ERR"))).find(c.message), std::string::npos) << b.out << b.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ShiftRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic18, ShiftRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic14, ShiftRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
INSTANTIATE_TEST_SUITE_P(Enhanced, ShiftRun, ::testing::Values("16F1823", "16F1825"));

// ---- I2C ------------------------------------------------------------------------------------

// gpsim lines that put a 2 kbit I2C EEPROM (device address 0: control $A0) with pull-ups on the
// two pins.
std::string EepromBus(const std::string& sdaPin, const std::string& sclPin) {
    return "module library libgpsim_modules.so.0\nmodule load I2C-EEPROM2k EE1\n"
           "module load pullup PU1\nmodule load pullup PU2\nnode sda\nnode scl\n"
           "attach sda " + sdaPin + " EE1.SDA PU1.pin\nattach scl " + sclPin + " EE1.SCL PU2.pin\n";
}

// gpsim lines that record the levels on the bus lines of EepromBus into sda.txt and scl.txt (the
// files are complete once another file is named after the run: RecordedBusEnd).
const char* const kRecordBus =
    "module load FileRecorder FRD\nmodule load FileRecorder FRC\nattach sda FRD.pin\nattach scl FRC.pin\n"
    "FRD.digital = true\nFRC.digital = true\nFRD.file = \"sda.txt\"\nFRC.file = \"scl.txt\"\n";
const char* const kRecordBusEnd = "FRD.file = \"sda.end\"\nFRC.file = \"scl.end\"\n";

// The level a recorded line had at `cycle` (-1 before the recording's first value).
int LevelAt(const std::string& recorded, uint64_t cycle) {
    int level = -1, at = -1;
    for (const sim::Edge& e : sim::RecordedEdges(recorded, &level)) {
        if (e.cycle > cycle) break;
        at = e.level;
    }
    return at;
}

struct BusRun {
    std::map<int, int> ram;
    std::vector<int> eeprom;
};

BusRun RunOnBus(const Build& b, const std::string& sdaPin, const std::string& sclPin, const std::string& extra = "") {
    const std::string output = Simulate(b, EepromBus(sdaPin, sclPin) + extra +
                                               "break e _done\nbreak c 5000000\nrun\necho QLXDUMPE\ndump e EE1\n"
                                               "echo QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    const size_t ramAt = output.find("QLXDUMPR");
    return {RamDump(output), EepromDump(output.substr(0, ramAt == std::string::npos ? 0 : ramAt))};
}

// The I2C part of both programs: writes at 16 (bytes, a word high byte first, a string), at 32
// (a STR array from a byte variable address), at 48 (STR without a count) and at 0 (a word
// address: two address bytes), reads them back, and talks to a device that is not there.
const char* const kI2cStatements =
    "I2CWRITE SDA, SCL, $A0, 16, [$12, $3456, \"Hi\"], fail\n"
    "PAUSE 10\n"
    "AR[0] = 7 : AR[1] = 8 : AR[2] = 9 : AR[3] = 10 : ADDR = 32\n"
    "I2CWRITE SDA, SCL, $A0, ADDR, [STR AR\\3], fail\n"
    "PAUSE 10\n"
    "Z[0] = $41 : Z[1] = $42 : Z[2] = 0 : Z[3] = $43\n"
    "I2CWRITE SDA, SCL, $A0, 48, [STR Z], fail\n"
    "PAUSE 10\n"
    "WA = $0002\n"
    "I2CWRITE SDA, SCL, $A0, WA, [$99], fail\n"
    "PAUSE 10\n"
    "I2CREAD SDA, SCL, $A0, 16, [B0, W0, STR R\\2], fail\n"
    "I2CREAD SDA, SCL, $A0, ADDR, [STR S\\3]\n"
    "I2CREAD SDA, SCL, $A0, 1, [B1]\n"
    "I2CREAD SDA, SCL, $A0, 17, [STR WR\\2]\n"
    "STAGE = 1\n"
    "KEEP = 77\n"
    "I2CREAD SDA, SCL, $A4, 0, [KEEP]\n"
    "STAGE = 2\n"
    "I2CWRITE SDA, SCL, $A2, 0, [1], nodev\n"
    "STAGE = 99\n"
    "GOTO done\n"
    "nodev:\nSTAGE = STAGE + 1\n"
    "done:\nEND\n"
    "fail:\nSTAGE = 100\nGOTO done\n";

// The variables, some in bank 1 where the device has RAM there.
std::string I2cVariables(const std::string& device) {
    const std::string bank1 = Bank1(device);
    return "B0 VAR BYTE\nB1 VAR BYTE\nW0 VAR WORD" + bank1 + "\nWA VAR WORD\nAR VAR BYTE[4]\nR VAR BYTE[2]" + bank1 +
           "\nS VAR BYTE[3]\nADDR VAR BYTE\nSTAGE VAR BYTE\nKEEP VAR BYTE\nZ VAR BYTE[4]\nWR VAR WORD[2]" + bank1 + "\n";
}

void CheckI2cResults(const Build& b, const BusRun& run) {
    EXPECT_EQ(ValueOf(run.ram, b.At("_STAGE"), 'B'), 3u) << "1 after the reads, 2 after the missing device, then nodev";
    EXPECT_EQ(ValueOf(run.ram, b.At("_B0"), 'B'), 0x12u);
    EXPECT_EQ(ValueOf(run.ram, b.At("_W0"), 'W'), 0x3456u);
    const Location r = b.At("_R"), s = b.At("_S");
    EXPECT_EQ(ValueOf(run.ram, r, 'B'), unsigned('H'));
    EXPECT_EQ(ValueOf(run.ram, {r.address + 1, -1}, 'B'), unsigned('i'));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ValueOf(run.ram, {s.address + i, -1}, 'B'), 7u + i) << "S(" << i << ")";
    EXPECT_EQ(ValueOf(run.ram, b.At("_B1"), 'B'), 0x99u);
    const Location wr = b.At("_WR");
    EXPECT_EQ(ValueOf(run.ram, wr, 'W'), 0x3456u) << "a word element takes two bytes, high byte first";
    EXPECT_EQ(ValueOf(run.ram, {wr.address + 2, -1}, 'W'), 0x4869u);
    EXPECT_EQ(ValueOf(run.ram, b.At("_KEEP"), 'B'), 77u) << "a failed read leaves the variable";

    ASSERT_GE(run.eeprom.size(), 256u) << "the 2 kbit EEPROM's contents";
    const std::vector<std::pair<int, int>> bytes = {
        {0, 0x02}, {1, 0x99}, {2, 0x00},   // word address $0002: $00 the address, $02 and $99 data
        {15, 0x00}, {16, 0x12}, {17, 0x34}, {18, 0x56}, {19, 'H'}, {20, 'i'}, {21, 0x00},
        {32, 7}, {33, 8}, {34, 9}, {35, 0x00},         // STR AR\3: three elements, not four
        {48, 0x41}, {49, 0x42}, {50, 0x00}, {51, 0x00}, // STR Z: up to the element that is 0
    };
    for (const auto& [at, value] : bytes) EXPECT_EQ(run.eeprom[at], value) << "EEPROM byte " << at;
}

// I2CWRITE and I2CREAD on a part given by name, data and clock on its first two test pins.
class I2cRun : public ::testing::TestWithParam<std::string> {};

TEST_P(I2cRun, I2cWritesAndReadsAnEepromAndTakesTheLabelWithoutAcknowledge) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const TestPins pins = PinsOf(GetParam());
    test::TempDir dir;
    const Build b = Compile(dir, "i2c",
                            I2cVariables(GetParam()) + "SDA CON " + pins.Number(0) + "\nSCL CON " + pins.Number(1) + "\n" +
                                kI2cStatements,
                            GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    CheckI2cResults(b, RunOnBus(b, pins.Sim(0), pins.Sim(1)));
}

TEST(ClockedSerialRun, I2cRunsFromALaterCodePageOfThe16F877AInStandardMode) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    std::ostringstream src;
    // Pins from variables (RC4 data, RC3 clock), the statements behind enough code to start in
    // code page 1, the routines in page 0.
    src << "DEFINE OSC 20\nDEFINE I2C_SLOW 1\nDEFINE I2C_HOLD 1\n" << I2cVariables("16F877A")
        << "SDA VAR BYTE\nSCL VAR WORD\nF VAR WORD\nGOTO start\n";
    for (int i = 0; i < 360; ++i) src << "F = F + SCL\n";
    src << "start:\nSDA = 12 : SCL = 11\n" << kI2cStatements;
    const Build b = Compile(dir, "i2cpages", src.str(), "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    EXPECT_GE(b.At("_start").address, 0x800);
    EXPECT_LT(b.At("QLX_I2CWRITE").address, 0x800);
    CheckI2cResults(b, RunOnBus(b, "portc4", "portc3"));
}

// The master's side of the bus from the writes of its direction register `tris` (data bit 0,
// clock bit 1): a line is low while its direction bit is 0, released (high) at reset. A byte
// the slave sends reads FF, since the master releases the line for it.
std::vector<sim::LineState> Lines(const std::vector<PortWrite>& writes, const std::string& tris = "trisb") {
    return sim::LineStates(sim::BitEdges(writes, tris, 0, 1), sim::BitEdges(writes, tris, 1, 1), 1, 1);
}

// The bus events from cycle `from` on.
std::vector<sim::I2cEvent> MasterBus(const std::vector<PortWrite>& writes, uint64_t from,
                                     const std::string& tris = "trisb") {
    std::vector<sim::I2cEvent> events;
    for (const sim::I2cEvent& e : sim::I2cEvents(Lines(writes, tris)))
        if (e.cycle >= from) events.push_back(e);
    return events;
}

std::vector<std::string> Tokens(const std::vector<sim::I2cEvent>& events) {
    std::vector<std::string> tokens;
    for (const sim::I2cEvent& e : events) tokens.push_back(e.token);
    return tokens;
}

// The line changes (cycle, data, clock) from cycle `from` on.
std::vector<std::array<uint64_t, 3>> LineChanges(const std::vector<PortWrite>& writes, uint64_t from,
                                                 const std::string& tris = "trisb") {
    std::vector<std::array<uint64_t, 3>> changes;
    for (const sim::LineState& l : Lines(writes, tris))
        if (l.cycle >= from) changes.push_back({l.cycle, static_cast<uint64_t>(l.a), static_cast<uint64_t>(l.b)});
    return changes;
}

TEST_P(I2cRun, I2cReadAfterAnAddressUsesARepeatedStartWithI2cRestart) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const TestPins pins = PinsOf(GetParam());
    const std::string tris = TrisOf(pins.port);
    const std::string pair = pins.Number(0) + ", " + pins.Number(1);
    struct Case {
        const char* defines;
        std::vector<std::string> bus;  // from the read statement's start on
    };
    // gpsim's EEPROM model does not answer after a repeated start, so the restart case is
    // checked up to the read control byte and for a stop at its end.
    const std::vector<Case> cases = {
        {"", {"S", "A0", "11", "P", "S", "A1", "FF", "FF", "P"}},
        {"DEFINE I2C_RESTART 1\n", {"S", "A0", "11", "Sr", "A1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defines);
        test::TempDir dir;
        // 20 MHz in standard mode: the repeated start's times are checked against 4.7 and 4 us.
        const Build b = Compile(dir, "restart",
                                ClockDefines(GetParam(), 20) + "DEFINE I2C_SLOW 1\n" + c.defines +
                                    kMarker + "B0 VAR BYTE\nB1 VAR BYTE\nB0 = 1 : B1 = 2\n"
                                    "I2CWRITE " + pair + ", $A0, 16, [$12, $34, $56]\nPAUSE 10\n"
                                    "M = 1\nI2CREAD " + pair + ", $A0, 17, [B0, B1]\nM = 2\n"
                                    "done:\nEND\n",
                                GetParam());
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const std::string output = Simulate(b, EepromBus(pins.Sim(0), pins.Sim(1)) + kRecordBus + MarkerLog(b) +
                                                   "log w " + tris + "\nlog on clk.log\n"
                                                   "break e _done\nbreak c 5000000\nrun\nlog off\n" + kRecordBusEnd +
                                                   "echo QLXDUMPR\ndump r\n");
        ASSERT_EQ(output.find("***ERROR"), std::string::npos) << output;
        ASSERT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
        const std::vector<PortWrite> writes = LoggedWrites(test::ReadFile(b.dir + "/clk.log"), RamDump(output));
        const std::vector<Segment> segments = Segments(b, writes, tris);
        ASSERT_EQ(segments.size(), 2u);
        const std::vector<sim::I2cEvent> bus = MasterBus(writes, segments[0].start, tris);
        const std::vector<std::string> tokens = Tokens(bus);
        ASSERT_GE(tokens.size(), c.bus.size());
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.begin() + c.bus.size()), c.bus);
        EXPECT_EQ(tokens.back(), "P") << "the statement ends with a stop";
        const std::vector<std::array<uint64_t, 3>> lines = LineChanges(writes, segments[0].start, tris);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()[1] + lines.back()[2], 2u) << "both lines released at the end";

        if (c.defines[0] == '\0') {
            const auto ram = RamDump(output);
            EXPECT_EQ(ValueOf(ram, b.At("_B0"), 'B'), 0x34u);
            EXPECT_EQ(ValueOf(ram, b.At("_B1"), 'B'), 0x56u);
            continue;
        }
        // The repeated start: the data line released while the clock is low (the master
        // released it for the acknowledge), then the clock rises, then the data line falls while
        // the clock is high. 5 cycles a microsecond.
        const auto sr = std::find_if(bus.begin(), bus.end(), [](const sim::I2cEvent& e) { return e.token == "Sr"; });
        ASSERT_NE(sr, bus.end());
        const auto fall = std::find_if(lines.begin(), lines.end(),
                                       [&](const auto& l) { return l[0] == sr->cycle; });
        ASSERT_TRUE(fall != lines.end() && fall - lines.begin() >= 2) << "the repeated start's edges";
        const auto& sclFallBefore = fall[-2];  // after the address's acknowledge clock
        const auto& sclRise = fall[-1];
        EXPECT_EQ(sclFallBefore[1], 1u) << "the data line released while the clock is low";
        EXPECT_EQ(sclFallBefore[2], 0u);
        EXPECT_EQ(sclRise[1], 1u);
        EXPECT_EQ(sclRise[2], 1u);
        // The lines themselves (what the pull-ups and the EEPROM leave on them) just before the
        // data line is pulled low: both high, so the EEPROM has let go of its acknowledge and the
        // falling data line is a start to it.
        EXPECT_EQ(LevelAt(test::ReadFile(b.dir + "/sda.txt"), fall[0][0] - 1), 1) << "data line at " << fall[0][0] - 1;
        EXPECT_EQ(LevelAt(test::ReadFile(b.dir + "/scl.txt"), fall[0][0] - 1), 1) << "clock line at " << fall[0][0] - 1;
        EXPECT_GE(sclRise[0] - sclFallBefore[0], 24u) << "clock low at least 4.7 us";
        EXPECT_GE(fall[0][0] - sclRise[0], 24u) << "repeated start setup at least 4.7 us";
        ASSERT_LT(static_cast<size_t>(fall - lines.begin()) + 1, lines.size());
        EXPECT_EQ(fall[1][2], 0u) << "next the clock falls";
        EXPECT_GE(fall[1][0] - fall[0][0], 20u) << "repeated start hold at least 4 us";
    }
}

// The clock's low and high times over a write and a read, in cycles, against the mode's
// minimums (fast mode 1.3 and 0.6 us, standard mode with I2C_SLOW 4.7 and 4.0 us) at each clock:
// never shorter, and longer only by the routines' own instructions.
TEST_P(I2cRun, ClockTimesKeepTheModesMinimumsAtEachOsc) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const TestPins pins = PinsOf(GetParam());
    const std::string tris = TrisOf(pins.port);
    std::vector<int> clocks = {4, 20};
    if (GetParam().rfind("18F", 0) == 0) clocks.push_back(40);
    for (const int osc : clocks) {
        for (const bool slow : {false, true}) {
            SCOPED_TRACE("OSC " + std::to_string(osc) + (slow ? " I2C_SLOW" : ""));
            test::TempDir dir;
            const Build b = Compile(dir, "rate",
                                    ClockDefines(GetParam(), osc) + (slow ? "DEFINE I2C_SLOW 1\n" : "") +
                                        "B0 VAR BYTE\nB1 VAR BYTE\n"
                                        "I2CWRITE " + pins.Number(0) + ", " + pins.Number(1) + ", $A0, 16, [$5A, $C3]\nPAUSE 10\n"
                                        "I2CREAD " + pins.Number(0) + ", " + pins.Number(1) + ", $A0, 16, [B0, B1]\ndone:\nEND\n",
                                    GetParam());
            ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
            const std::string output = Simulate(b, EepromBus(pins.Sim(0), pins.Sim(1)) + "log w " + tris +
                                                       "\nlog on clk.log\nbreak e _done\nbreak c 5000000\nrun\n"
                                                       "log off\necho QLXDUMPR\ndump r\n");
            ASSERT_EQ(output.find("***ERROR"), std::string::npos) << output;
            const auto ram = RamDump(output);
            EXPECT_EQ(ValueOf(ram, b.At("_B0"), 'B'), 0x5Au);
            EXPECT_EQ(ValueOf(ram, b.At("_B1"), 'B'), 0xC3u);
            const std::vector<std::array<uint64_t, 3>> lines =
                LineChanges(LoggedWrites(test::ReadFile(b.dir + "/clk.log")), 0, tris);
            // Tenths of a microsecond to cycles, rounded up.
            const auto cycles = [osc](int tenths) { return (static_cast<uint64_t>(tenths) * osc + 39) / 40; };
            const uint64_t minLow = cycles(slow ? 47 : 13), minHigh = cycles(slow ? 40 : 6);
            uint64_t lowest = UINT64_MAX, highest = UINT64_MAX;
            std::vector<uint64_t> periods;
            int pulses = 0;
            uint64_t lastFall = 0;
            for (size_t k = 1; k + 1 < lines.size(); ++k) {
                if (lines[k][2] == lines[k - 1][2]) continue;  // a data line change
                // The clock's next change.
                size_t next = k + 1;
                while (next < lines.size() && lines[next][2] == lines[k][2]) ++next;
                if (next == lines.size()) break;
                const uint64_t span = lines[next][0] - lines[k][0];
                if (lines[k][2] == 1) {
                    highest = std::min(highest, span);
                    ++pulses;
                } else if (span < 2000) {  // not the pause between the statements
                    lowest = std::min(lowest, span);
                }
                if (lines[k][2] == 0) {
                    if (lastFall != 0 && lines[k][0] - lastFall < 2000) periods.push_back(lines[k][0] - lastFall);
                    lastFall = lines[k][0];
                }
            }
            EXPECT_GE(pulses, 2 * 9 * 4) << "two statements of four bytes with their acknowledges";
            EXPECT_GE(lowest, minLow);
            EXPECT_GE(highest, minHigh);
            // Most clock periods are those within a byte; the gaps between bytes are longer.
            ASSERT_FALSE(periods.empty());
            std::sort(periods.begin(), periods.end());
            const uint64_t typical = periods[periods.size() / 2];
            EXPECT_LE(typical, minLow + minHigh + 40) << "the routines' instructions add at most 40 cycles a bit";
        }
    }
}

// STR items of a word array that runs across a 256-byte boundary of the PIC18's RAM: a filler
// array puts the word array's first element 6 bytes below a boundary (word variables start at
// even addresses), so that elements 3 to 7 lie above it. The elements go out from RAM and come
// back into it (cleared in between).
class I2cArrayRun : public ::testing::TestWithParam<std::string> {};

TEST_P(I2cArrayRun, StrItemsOfAWordArrayRunAcrossA256ByteBoundary) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const TestPins pins = PinsOf(GetParam());
    // Arrays too large for the access bank are placed from the first banked address on, the
    // smaller one first; a probe finds that address.
    test::TempDir dir;
    const Build probe = Compile(dir, "probe", "P VAR WORD[100]\nP[0] = 1\nEND\n", GetParam());
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
    const int first = probe.At("_P").address;
    const int filler = 0x100 - 6 - (first & 0xFF);
    ASSERT_GT(filler, 100) << "the filler array fits the access bank";
    const std::string source = "FILL VAR BYTE[" + std::to_string(filler) +
                               "]\nWB VAR WORD[100]\nJ VAR BYTE\n"
                               "FOR J = 0 TO 7\nWB[J] = $A1B2 + J * $0101\nNEXT J\n"
                               "I2CWRITE 0, 1, $A0, $40, [STR WB\\8]\nPAUSE 10\n"
                               "FOR J = 0 TO 7\nWB[J] = 0\nNEXT J\n"
                               "I2CREAD 0, 1, $A0, $40, [STR WB\\8]\n"
                               "done:\nEND\n";
    const Build b = Compile(dir, "boundary", source, GetParam());
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    const int wb = b.At("_WB").address;
    ASSERT_EQ(wb & 0xFF, 0xFA) << "the word array no longer starts 6 bytes below a boundary";
    const BusRun run = RunOnBus(b, pins.Sim(0), pins.Sim(1));
    ASSERT_GE(run.eeprom.size(), 0x50u);
    for (int j = 0; j < 8; ++j) {
        const unsigned value = 0xA1B2 + j * 0x0101;
        EXPECT_EQ(run.eeprom[0x40 + 2 * j], static_cast<int>(value >> 8)) << "element " << j << " high byte";
        EXPECT_EQ(run.eeprom[0x41 + 2 * j], static_cast<int>(value & 0xFF)) << "element " << j << " low byte";
        EXPECT_EQ(ValueOf(run.ram, {wb + 2 * j, -1}, 'W'), value) << "element " << j << " read back";
    }
}

INSTANTIATE_TEST_SUITE_P(Pic18, I2cArrayRun, ::testing::Values("18F452", "18F4550", "18F26K22"));

INSTANTIATE_TEST_SUITE_P(Devices, I2cRun, ::testing::Values("16F628A"));
INSTANTIATE_TEST_SUITE_P(Pic18, I2cRun, ::testing::Values("18F452", "18F4550", "18F26K22"));
INSTANTIATE_TEST_SUITE_P(Pic14, I2cRun, ::testing::Values("16F88", "16F887", "16F690", "12F675"));
INSTANTIATE_TEST_SUITE_P(Enhanced, I2cRun, ::testing::Values("16F1823", "16F1825"));

}  // namespace
}  // namespace qlx::e2e
