// Parsing gpsim's script output.
#include "sim/GpsimOutput.h"

#include <regex>
#include <sstream>

namespace qlx::sim {

// Pairs each breakpoint message with the next line that starts with a cycle counter. A message
// with no such line after it adds nothing, and two messages before one counter give a single
// entry.
std::vector<uint64_t> BreakCycles(const std::string& output) {
    std::vector<uint64_t> cycles;
    std::istringstream in(output);
    // Exactly 16 hex digits, which always fit in 64 bits, so the conversion below cannot overflow.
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

std::map<int, int> DumpCells(const std::string& output, const std::string& marker) {
    // Each dump restarts the collection, so the last dump wins.
    std::map<int, int> cells;
    std::istringstream in(output);
    // A row needs an address and all 16 cells in lowercase hex; a shorter line is not taken as a
    // row.
    static const std::regex row(R"(^\s*([0-9a-f]{2,4}):((?:\s+(?:[0-9a-f]{2}|--)){16}))");
    std::string line;
    std::smatch m;
    bool inDump = false;
    while (std::getline(in, line)) {
        if (line.find(marker) != std::string::npos || line.find("00 01 02 03 04 05 06 07") != std::string::npos) {
            // The marker and the column heading may both come before one table, so only the first
            // of them clears the cells.
            if (!inDump) cells.clear();
            inDump = true;
            continue;
        }
        if (!std::regex_search(line, m, row)) {
            // Blank lines leave the table open; other text closes it, and the next heading then
            // starts afresh.
            if (!line.empty()) inDump = false;
            continue;
        }
        int address = std::stoi(m[1], nullptr, 16);
        std::istringstream words(m[2].str());
        std::string cell;
        // The address advances over "--" cells too: "20: 00 -- 05 ..." sets 0x20 to 0 and 0x22 to
        // 5, and leaves 0x21 out.
        for (; words >> cell; ++address)
            if (cell != "--") cells[address] = std::stoi(cell, nullptr, 16);
    }
    return cells;
}

std::string PinStimulus(const std::string& name, const std::string& pin, int initial,
                        const std::vector<uint64_t>& changes) {
    std::string points;
    int level = initial;
    for (uint64_t c : changes) {
        // Flipping the low bit needs an initial level of 0 or 1. From 0, changes at 100 and 250
        // give "100, 1, 250, 0".
        level ^= 1;
        points += (points.empty() ? "" : ", ") + std::to_string(c) + ", " + std::to_string(level);
    }
    if (points.empty()) points = "1, " + std::to_string(initial);  // gpsim wants one point at least
    return "stimulus asynchronous_stimulus\ninitial_state " + std::to_string(initial) + "\nstart_cycle 0\n{ " +
           points + " }\nname " + name + "\nend\nnode n" + name + "\nattach n" + name + " " + name + " " + pin +
           "\n";
}

}  // namespace qlx::sim
