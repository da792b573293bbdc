// E2eHarness.cpp: compiling with the console program, reading the assembler's listing, and
// running gpsim scripts over the compiled program.

#include "e2e/E2eHarness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>

#include "driver/ProcessRun.h"

namespace qlx::e2e {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Entries of the listing's symbol table; gpasm repeats its page heading inside the table, and
// those lines never take the shape "name  8-hex-digit value" or "name  register, bit".
std::map<std::string, std::string> ListingSymbols(const std::string& listing) {
    std::map<std::string, std::string> symbols;
    const size_t table = listing.find("\nSYMBOL TABLE");
    if (table == std::string::npos) return symbols;
    std::istringstream in(listing.substr(table));
    static const std::regex entry(R"(^([A-Za-z_?.][A-Za-z0-9_?.]*)\s+(\S.*?)\s*$)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, entry)) symbols.emplace(m[1], m[2]);
    return symbols;
}

}  // namespace

bool ToolsAvailable() {
    static const bool available = std::system("gpasm -v >/dev/null 2>&1") == 0 &&
                                  std::system("command -v gpsim >/dev/null 2>&1") == 0;
    return available;
}

std::optional<Location> Build::Find(const std::string& name) const {
    std::string current = name;
    int bit = -1;
    // A bit alias chain ends in "REGISTER, 00Nh"; a plain alias names another symbol.
    for (int depth = 0; depth < 8; ++depth) {
        const auto it = symbols.find(current);
        if (it == symbols.end()) return std::nullopt;
        const std::string& value = it->second;
        static const std::regex number(R"(^[0-9A-Fa-f]{8}$)");
        static const std::regex bitForm(R"(^\s*([A-Za-z_?][A-Za-z0-9_?]*)\s*,\s*0*([0-9A-Fa-f]+)h\s*$)");
        static const std::regex alias(R"(^\s*([A-Za-z_?][A-Za-z0-9_?]*)\s*$)");
        std::smatch m;
        if (std::regex_match(value, m, number)) return Location{std::stoi(value, nullptr, 16), bit};
        if (std::regex_match(value, m, bitForm)) {
            bit = std::stoi(m[2], nullptr, 16);
            current = m[1];
        } else if (std::regex_match(value, m, alias)) {
            current = m[1];
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Location Build::At(const std::string& name) const {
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
    dir.Write(name + ".bas", source);
    std::vector<std::string> args{"-p" + device};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(name + ".bas");
    const test::ProcessResult r = test::RunIn(dir.path(), QLX_CONSOLE, args);
    b.exitCode = r.exitCode;
    b.out = r.out;
    b.err = r.err;
    b.symbols = ListingSymbols(test::ReadFile(b.File(".lst")));
    return b;
}

int RamBanks(const std::string& device, int limit) {
    const std::string text = test::ReadFile(std::string(QLX_BUILD_DIR) + "/" + device + ".BAS");
    static const std::regex bankLine(R"(^BANK(\d+)\s)");
    int banks = 0;
    std::istringstream in(text);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, bankLine)) banks = std::max(banks, std::stoi(m[1]) + 1);
    return std::min(banks, limit);
}

std::vector<std::string> PartsOfClass(const std::string& isa) {
    std::vector<std::string> parts;
    std::istringstream in(test::ReadFile(std::string(QLX_BUILD_DIR) + "/devices.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, cls;
        std::getline(fields, name, '\t');
        std::getline(fields, cls, '\t');
        if (cls == isa) parts.push_back(name);
    }
    return parts;
}

std::string SimProcessor(const std::string& device) {
    const std::string lower = Lower(device);
    return lower == "16f84a" ? "p16f84" : "p" + lower;
}

std::string Simulate(const Build& build, const std::string& script) {
    // gpsim resolves the file names of a script from the script's directory.
    const std::string stc = build.dir + "/run.stc";
    // "load" takes the processor from the .COD file; after a "processor" line gpsim would read a
    // file whose extension is not lower-case ".cod" as a hex file. The 16F84A is known to gpsim
    // only as p16f84, which it does not find from the .COD: that processor is selected first and
    // a copy named .cod is loaded.
    std::string loading = "load " + build.base + ".COD\n";
    if (SimProcessor(build.device) != "p" + Lower(build.device)) {
        std::ifstream in(build.File(".COD"), std::ios::binary);
        std::ofstream(build.dir + "/" + build.base + ".cod", std::ios::binary) << in.rdbuf();
        loading = "processor " + SimProcessor(build.device) + "\nload " + build.base + ".cod\n";
    }
    std::ofstream(stc) << loading << script << "\necho QLXEND\n";
    const std::string cmd = "cd " + test::ShellQuote(build.dir) + " && echo quit | timeout 60 gpsim -i -c " +
                            test::ShellQuote(stc) + " >" + test::ShellQuote(build.dir + "/sim.out") + " 2>&1";
    (void)std::system(cmd.c_str());
    return test::ReadFile(build.dir + "/sim.out");
}

std::vector<LoggedWrite> LoggedWrites(const std::string& log) {
    std::vector<LoggedWrite> writes;
    std::istringstream in(log);
    static const std::regex cycleLine(R"(^0x([0-9A-Fa-f]+)\s)");
    static const std::regex writeLine(R"(Wrote: 0x([0-9A-Fa-f]+) to (\w+)\()");
    std::string line;
    std::smatch m;
    uint64_t cycle = 0;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, cycleLine)) cycle = std::stoull(m[1], nullptr, 16);
        if (!std::regex_search(line, m, writeLine)) continue;
        LoggedWrite w{cycle, m[2], static_cast<unsigned>(std::stoul(m[1], nullptr, 16))};
        if (!writes.empty() && writes.back().cycle == w.cycle && writes.back().reg == w.reg) continue;
        writes.push_back(std::move(w));
    }
    return writes;
}

std::string PinStimulus(const std::string& name, const std::string& pin, int initial,
                        const std::vector<uint64_t>& changes) {
    std::string points;
    int level = initial;
    for (uint64_t c : changes) {
        level ^= 1;
        points += (points.empty() ? "" : ", ") + std::to_string(c) + ", " + std::to_string(level);
    }
    if (points.empty()) points = "1, " + std::to_string(initial);  // gpsim wants one point at least
    return "stimulus asynchronous_stimulus\ninitial_state " + std::to_string(initial) + "\nstart_cycle 0\n{ " +
           points + " }\nname " + name + "\nend\nnode n" + name + "\nattach n" + name + " " + name + " " + pin +
           "\n";
}

std::vector<uint64_t> BreakCycles(const std::string& output) {
    std::vector<uint64_t> cycles;
    std::istringstream in(output);
    static const std::regex cycleLine(R"(^0x([0-9A-Fa-f]{16})\s)");
    std::string line;
    std::smatch m;
    bool afterBreak = false;
    while (std::getline(in, line)) {
        if (line.find("Hit a Breakpoint!") != std::string::npos) {
            afterBreak = true;
        } else if (afterBreak && std::regex_search(line, m, cycleLine)) {
            cycles.push_back(std::stoull(m[1], nullptr, 16));
            afterBreak = false;
        }
    }
    return cycles;
}

namespace {

// Rows "addr:  hh hh ... (16 cells)"; "--" cells are unimplemented addresses. Each dump restarts
// the collection, so the last dump wins.
std::map<int, int> DumpRows(const std::string& output, const std::string& command) {
    std::map<int, int> cells;
    std::istringstream in(output);
    static const std::regex row(R"(^\s*([0-9a-f]{2,4}):((?:\s+(?:[0-9a-f]{2}|--)){16}))");
    std::string line;
    std::smatch m;
    bool inDump = false;
    while (std::getline(in, line)) {
        if (line.find(command) != std::string::npos || line.find("00 01 02 03 04 05 06 07") != std::string::npos) {
            if (!inDump) cells.clear();
            inDump = true;
            continue;
        }
        if (!std::regex_search(line, m, row)) {
            if (!line.empty()) inDump = false;
            continue;
        }
        int address = std::stoi(m[1], nullptr, 16);
        std::istringstream words(m[2].str());
        std::string cell;
        for (; words >> cell; ++address)
            if (cell != "--") cells[address] = std::stoi(cell, nullptr, 16);
    }
    return cells;
}

}  // namespace

std::map<int, int> RamDump(const std::string& output) { return DumpRows(output, "QLXDUMPR"); }

std::vector<int> EepromDump(const std::string& output) {
    const std::map<int, int> cells = DumpRows(output, "QLXDUMPE");
    std::vector<int> bytes;
    for (const auto& [address, value] : cells) {
        if (address != static_cast<int>(bytes.size())) break;
        bytes.push_back(value);
    }
    return bytes;
}

unsigned ValueOf(const std::map<int, int>& ram, const Location& at, char kind) {
    auto byte = [&](int address) {
        const auto it = ram.find(address);
        EXPECT_NE(it, ram.end()) << "address " << address << " not in the RAM dump";
        return it == ram.end() ? 0u : static_cast<unsigned>(it->second);
    };
    switch (kind) {
        case 'W': return byte(at.address) | byte(at.address + 1) << 8;
        case 'T': return (byte(at.address) >> (at.bit < 0 ? 0 : at.bit)) & 1;
        default: return byte(at.address);
    }
}

std::map<int, int> RunToLabel(const Build& build, const std::string& label, uint64_t maxCycles) {
    const std::string output = Simulate(build, "break e " + label + "\nbreak c " + std::to_string(maxCycles) +
                                                   "\nrun\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(output.find("***ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("cycle break"), std::string::npos) << "label " << label << " not reached\n" << output;
    EXPECT_NE(output.find("QLXEND"), std::string::npos) << output;
    return RamDump(output);
}

}  // namespace qlx::e2e
