// E2eHarness.cpp: compiling with the console program, reading the assembler's listing, and
// running gpsim scripts over the compiled program.

#include "e2e/E2eHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

#include "driver/ProcessRun.h"
#include "sim/Gpsim.h"
#include "sim/GpsimOutput.h"
#include "sim/Processors.h"
#include "sim/Text.h"

namespace qlx::e2e {

bool ToolsAvailable() {
    // The static local makes the shell probes run once per process; later calls reuse the answer.
    // gpasm is actually started, while gpsim is only looked up on the path.
    static const bool available = std::system("gpasm -v >/dev/null 2>&1") == 0 &&
                                  std::system("command -v gpsim >/dev/null 2>&1") == 0;
    return available;
}

std::optional<Location> Build::Find(const std::string& name) const { return sim::FindLocation(symbols, name); }

Location Build::At(const std::string& name) const {
    // A missing name is reported without stopping the test: the caller goes on with a default
    // Location, since a function that returns a value can't use ASSERT.
    const auto found = Find(name);
    EXPECT_TRUE(found.has_value()) << "no symbol " << name << " in " << File(".lst");
    return found.value_or(Location{});
}

Build Compile(const test::TempDir& dir, const std::string& name, const std::string& source,
              const std::string& device, const std::vector<std::string>& options) {
    Build b;
    b.dir = dir.path();
    b.base = name;
    b.device = device;
    // The source has to be on disk before qlx starts. The arguments are the device, the caller's
    // options, then the file, such as -p16F628A -z blink.bas.
    dir.Write(name + ".bas", source);
    std::vector<std::string> args{"-p" + device};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(name + ".bas");
    const test::ProcessResult r = test::RunIn(dir.path(), QLX_CONSOLE, args);
    // A failed build is returned like any other and fails nothing here, because tests of refused
    // programs expect exit code 1. Callers check exitCode before they rely on the symbols.
    b.exitCode = r.exitCode;
    b.out = r.out;
    b.err = r.err;
    b.symbols = sim::ListingSymbols(test::ReadFile(b.File(".lst")));
    return b;
}

int RamBanks(const std::string& device, int limit) {
    const std::string text = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + device + ".BAS");
    static const std::regex bankLine(R"(^BANK(\d+)\s)");
    int banks = 0;
    std::istringstream in(text);
    std::string line;
    std::smatch m;
    // The result is the highest bank number plus one, not a count of matching lines: BANK0, BANK1
    // and BANK3 give 4.
    while (std::getline(in, line))
        if (std::regex_search(line, m, bankLine)) banks = std::max(banks, std::stoi(m[1]) + 1);
    return std::min(banks, limit);
}

namespace {

// The value of `QLX_<name> EQU value` in the device's processor file NAME.INC beside qlx, nullopt
// when the file has no such line.
std::optional<std::string> IncValue(const std::string& device, const std::string& name) {
    const std::string text = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + device + ".INC");
    // The whitespace required after the name keeps PORT1 from matching a longer name such as
    // PORT10. The captured value stays text, as it may be a register name or a number; the first
    // matching line wins.
    const std::regex line("^QLX_" + name + R"(\s+EQU\s+(\w+))");
    std::istringstream in(text);
    std::string l;
    std::smatch m;
    while (std::getline(in, l))
        if (std::regex_search(l, m, line)) return m[1].str();
    return std::nullopt;
}

}  // namespace

PinPlace PinPort(const std::string& device, int pin) {
    // Eight pin numbers go to each port. Pin 12 of the 16F1825 gives 12 / 8 = 1, so QLX_PORT1
    // (PORTC), and bit 12 % 8 = 4: "portc4".
    const auto port = IncValue(device, "PORT" + std::to_string(pin / 8));
    if (!port) {
        ADD_FAILURE() << device << ".INC names no port for pin " << pin;
        return {};
    }
    return {sim::Lower(*port), pin % 8};
}

TestPins PinsOf(const std::string& device) {
    const bool latches = device.rfind("18", 0) == 0 || IncValue(device, "LATCHES").has_value();
    TestPins best;
    for (int port = 0; port < 2; ++port) {
        const auto name = IncValue(device, "PORT" + std::to_string(port));
        const auto mask = IncValue(device, "PINS" + std::to_string(port));
        if (!name || !mask) continue;
        // Base 0 lets the mask be written in hex with 0x or in decimal.
        const int bits = std::stoi(*mask, nullptr, 0);
        TestPins pins;
        pins.port = sim::Lower(*name);
        pins.tris = TrisOf(pins.port);
        // The latch takes the port's last letter: "portc" becomes "latc".
        pins.written = latches ? "lat" + pins.port.substr(pins.port.size() - 1) : pins.port;
        for (int bit = 0; bit < 8; ++bit) {
            // The port name matters as well as the mask: a six-pin PORTC keeps its bit 3, while
            // GPIO or PORTA with mask 0x3F yields bits 0, 1, 2, 4 and 5.
            const bool mclr = bit == 3 && bits == 0x3F && (pins.port == "gpio" || pins.port == "porta");
            if ((bits >> bit & 1) && !mclr) pins.numbers.push_back(8 * port + bit);
        }
        // The strict comparison keeps port 0 on a tie. Where both ports give five pins, the
        // numbers stay 0, 1, 2, 4, 5 and do not become 8, 9, 10, 12, 13.
        if (pins.size() > best.size()) best = pins;
    }
    if (best.size() == 0) ADD_FAILURE() << device << ".INC names no pins";
    return best;
}

int StatementRam(const std::string& device) {
    const auto size = IncValue(device, "STATE_SIZE");
    EXPECT_TRUE(size.has_value()) << device << ".INC has no QLX_STATE_SIZE";
    return size ? std::stoi(*size, nullptr, 0) : 0;
}

std::string ClockDefines(const std::string& device, int mhz) {
    std::string lines = "DEFINE OSC " + std::to_string(mhz) + "\n";
    const std::vector<std::string> enhanced = PartsOfClass("PIC14E");
    const bool internal = mhz == 1 || mhz == 2 || mhz == 4 || mhz == 8 || mhz == 16 || mhz == 32;
    // For 20 MHz a PIC14E part gets both DEFINE lines and any other part only the OSC line.
    if (!internal && std::find(enhanced.begin(), enhanced.end(), device) != enhanced.end())
        lines += "DEFINE CONFIG_OSC _FOSC_ECH\n";
    return lines;
}

std::string TrisOf(const std::string& port) { return port == "gpio" ? "trisio" : "tris" + port.substr(port.size() - 1); }

std::string TestPins::Reg() const {
    std::string reg = port;
    // The parameter is unsigned char because toupper is undefined for negative char values.
    std::transform(reg.begin(), reg.end(), reg.begin(), [](unsigned char c) { return std::toupper(c); });
    return reg;
}

std::vector<std::string> PartsOfClass(const std::string& isa) {
    std::vector<std::string> parts;
    std::istringstream in(test::ReadFile(std::string(QLX_BUILD_DIR) + "/devices.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, cls;
        // Only the first two tab-separated columns, name and class, are read; the class must match
        // exactly.
        std::getline(fields, name, '\t');
        std::getline(fields, cls, '\t');
        if (cls == isa) parts.push_back(name);
    }
    return parts;
}

int BankOf(const std::string& device, int address) {
    // Address 0x18C is in bank 3 of a 14-bit part (0x18C / 0x80) but in bank 1 of a PIC18.
    return device.rfind("18", 0) == 0 ? address / 0x100 : address / 0x80;
}

std::string SimProcessor(const std::string& device) { return sim::GpsimName(device); }

std::string Simulate(const Build& build, const std::string& script) {
    // gpsim resolves the file names of a script from the script's directory.
    const std::string stc = build.dir + "/run.stc";
    // "load" takes the processor from the .COD file; after a "processor" line gpsim would read a
    // file whose extension is not lower-case ".cod" as a hex file. The 16F84A is known to gpsim
    // only as p16f84, which it does not find from the .COD: that processor is selected first and
    // a copy named .cod is loaded.
    std::string loading = "load " + build.base + ".COD\n";
    if (SimProcessor(build.device) != "p" + sim::Lower(build.device)) {
        std::ifstream in(build.File(".COD"), std::ios::binary);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the copy before gpsim opens it. The script file below depends on the same thing.
        std::ofstream(build.dir + "/" + build.base + ".cod", std::ios::binary) << in.rdbuf();
        loading = "processor " + SimProcessor(build.device) + "\nload " + build.base + ".cod\n";
    }
    // The newline before the echo ends a script that lacks its own. QLXEND in the output shows
    // that gpsim got through the whole script, which RunToLabel checks.
    std::ofstream(stc) << loading << script << "\necho QLXEND\n";
    return sim::RunScript(build.dir, stc);
}

std::vector<LoggedWrite> LoggedWrites(const std::string& log) { return sim::LoggedWrites(log); }

std::vector<LoggedWrite> LoggedWrites(const std::string& log, const std::map<int, int>& after) {
    return sim::LoggedWrites(log, after);
}

std::string PinStimulus(const std::string& name, const std::string& pin, int initial,
                        const std::vector<uint64_t>& changes) {
    return sim::PinStimulus(name, pin, initial, changes);
}

std::vector<uint64_t> BreakCycles(const std::string& output) { return sim::BreakCycles(output); }

// The script must echo this marker just before its "dump r", as RunToLabel does; EepromDump needs
// QLXDUMPE in the same way.
std::map<int, int> RamDump(const std::string& output) { return sim::DumpCells(output, "QLXDUMPR"); }

std::vector<int> EepromDump(const std::string& output) {
    const std::map<int, int> cells = sim::DumpCells(output, "QLXDUMPE");
    std::vector<int> bytes;
    for (const auto& [address, value] : cells) {
        // The map runs in ascending address order, so stopping at the first gap keeps each vector
        // index equal to its EEPROM address. Cells 0, 1 and 3 give two bytes.
        if (address != static_cast<int>(bytes.size())) break;
        bytes.push_back(value);
    }
    return bytes;
}

unsigned ValueOf(const std::map<int, int>& ram, const Location& at, char kind) {
    // An address absent from the dump fails the test and reads as 0, so the caller still gets a
    // number.
    auto byte = [&](int address) {
        const auto it = ram.find(address);
        EXPECT_NE(it, ram.end()) << "address " << address << " not in the RAM dump";
        return it == ram.end() ? 0u : static_cast<unsigned>(it->second);
    };
    switch (kind) {
        // Bytes 0x34 and 0x12 at successive addresses give 0x1234.
        case 'W': return byte(at.address) | byte(at.address + 1) << 8;
        // A negative bit number means the location names no bit, and bit 0 is taken.
        case 'T': return (byte(at.address) >> (at.bit < 0 ? 0 : at.bit)) & 1;
        default: return byte(at.address);
    }
}

std::map<int, int> RunToLabel(const Build& build, const std::string& label, uint64_t maxCycles) {
    // Two breaks are set for a single run, and the first to fire ends it. The dump follows either
    // way, so the "cycle break" message is what tells a timeout from an arrival at the label.
    const std::string output = Simulate(build, "break e " + label + "\nbreak c " + std::to_string(maxCycles) +
                                                   "\nrun\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "label " << label << " not reached\n" << output;
    EXPECT_NE(output.find("QLXEND"), std::string::npos) << output;
    return RamDump(output);
}

LabelStop RunToLabelWithCycle(const Build& build, const std::string& label, uint64_t maxCycles,
                              const std::string& setup) {
    // The setup text is joined directly to the break command, so it must end with a newline when
    // not empty.
    const std::string out = Simulate(build, setup + "break e " + label + "\nbreak c " + std::to_string(maxCycles) +
                                                "\nrun\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(out.find("***ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("cycle break"), std::string::npos) << label << " not reached\n" << out;
    LabelStop s;
    s.ram = RamDump(out);
    const std::vector<uint64_t> cycles = BreakCycles(out);
    // The single run stops at the first break, so the first counter is the one wanted. With no
    // break message, cycle stays -1.
    if (!cycles.empty()) s.cycle = static_cast<long long>(cycles.front());
    return s;
}

std::string DrivenRegister(const std::string& device, const std::string& port) {
    // Names such as "gpio" come back unchanged. The length check also guarantees that port[4],
    // read below, is the port's letter.
    if (port.rfind("port", 0) != 0 || port.size() != 5) return port;
    const std::string latch = "lat" + port.substr(4);
    if (device.rfind("18", 0) == 0) return latch;
    // The enhanced 14-bit parts: bit n of QLX_LATCHES for PORTA + n.
    const auto latches = IncValue(device, "LATCHES");
    // With a mask of 0x05, "portc" tests bit 'c' - 'a' = 2, which is set, and gives "latc";
    // "portb" tests bit 1, which is clear, and stays "portb".
    if (latches && (std::stoi(*latches, nullptr, 0) >> (port[4] - 'a') & 1)) return latch;
    return port;
}

}  // namespace qlx::e2e
