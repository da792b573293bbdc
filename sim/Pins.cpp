// Pin names and the level changes gpsim reports.
#include "sim/Pins.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

#include "sim/Symbols.h"
#include "sim/Text.h"

namespace qlx::sim {

// Turns pin names into Pin values, and gpsim's text output into level changes. A name is tried
// first as a literal pin and then as a bit alias found through the symbols; both ways end in the
// same lower-case port form, so pins compare equal however they were written. Recorder text
// becomes edges directly, while a write log goes through LoggedWrites, which settles the '?'
// digits before BitEdges follows a single bit. Edges keep the order of their input, and LevelAt
// relies on that order being by cycle.
std::string Pin::GpsimName() const { return port == "gpio" ? "gpio" + std::to_string(bit) : "port" + port + std::to_string(bit); }

std::string Pin::Text() const { return port == "gpio" ? "GP" + std::to_string(bit) : "R" + Upper(port) + std::to_string(bit); }

std::optional<Pin> ParsePin(const std::string& text) {
    // The whole text must match, so RB12 is read as bit 12 although one digit is tried first, and
    // RB16 is refused.
    static const std::regex shortForm(R"(^R([A-K])([0-9]|1[0-5])$)", std::regex::icase);
    static const std::regex portForm(R"(^PORT([A-K])\.?([0-9]|1[0-5])$)", std::regex::icase);
    static const std::regex gpioForm(R"(^(?:GP|GPIO\.?)([0-7])$)", std::regex::icase);
    const std::string t = Trim(text);
    std::smatch m;
    // Both forms capture the port letter and then the bit, so RB3 and portb.3 both give {"b", 3}.
    if (std::regex_match(t, m, shortForm) || std::regex_match(t, m, portForm))
        return Pin{Lower(m[1]), std::stoi(m[2])};
    if (std::regex_match(t, m, gpioForm)) return Pin{"gpio", std::stoi(m[1])};
    return std::nullopt;
}

std::optional<Pin> PinOfRegister(const std::map<std::string, std::string>& symbols, int address, int bit) {
    static const std::regex portName(R"(^(?:PORT|LAT)([A-K])$)");
    for (const auto& [name, value] : symbols) {
        std::smatch m;
        const bool port = std::regex_match(name, m, portName);
        if (!port && name != "GPIO") continue;
        const auto at = FindLocation(symbols, name);
        if (!at || at->address != address) continue;
        return port ? Pin{Lower(m[1]), bit} : Pin{"gpio", bit};
    }
    return std::nullopt;
}

std::optional<Pin> ResolvePin(const std::map<std::string, std::string>& symbols, const std::string& text) {
    if (auto pin = ParsePin(text)) return pin;
    const std::string upper = Upper(Trim(text));
    // The underscored name is searched through all symbols before the bare one, so it wins when
    // both exist. A symbol without a bit is passed over; the first one with a bit decides, even if
    // its address belongs to no port and the result is nullopt.
    for (const std::string& name : {"_" + upper, upper}) {
        for (const auto& [symbol, value] : symbols) {
            if (Upper(symbol) != name) continue;
            const auto at = FindLocation(symbols, symbol);
            if (at && at->bit >= 0) return PinOfRegister(symbols, at->address, at->bit);
        }
    }
    return std::nullopt;
}

std::vector<Edge> RecordedEdges(const std::string& recorderText, int* level) {
    std::vector<Edge> edges;
    std::istringstream in(recorderText);
    uint64_t cycle = 0;
    std::string value, line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Blank or malformed lines are skipped; the next line that parses sets both fields anew.
        if (!(fields >> cycle >> value)) continue;
        // A digital line holds 0 or 1; the voltage line beside it (5, 7.5e-06, or the level of a
        // floating input charging up) is not the logic level: an analog input at 0.6 V still
        // reads 0, and its digital line says so.
        if (value != "0" && value != "1") continue;
        const int now = value == "1" ? 1 : 0;
        // With the level at -1 the first digital line is an edge. With the level carried over from
        // an earlier file, a file that opens by repeating it adds none.
        if (now == *level) continue;
        edges.push_back({cycle, now});
        *level = now;
    }
    return edges;
}

namespace {

// A value of gpsim's log, "0x00?1": the bits and the bits of its '?' digits.
void ParseLoggedValue(const std::string& digits, unsigned* value, unsigned* unknown) {
    *value = 0;
    *unknown = 0;
    // Both numbers shift by four bits for each digit and so stay aligned: "1?" gives value 0x10
    // and unknown 0x0F.
    for (char c : digits) {
        *value <<= 4;
        *unknown <<= 4;
        if (c == '?')
            *unknown |= 0xF;
        else
            *value |= static_cast<unsigned>(std::stoul(std::string(1, c), nullptr, 16));
    }
}

}  // namespace

std::vector<LoggedWrite> LoggedWrites(const std::string& log) { return LoggedWrites(log, {}); }

std::vector<LoggedWrite> LoggedWrites(const std::string& log, const std::map<int, int>& after) {
    std::vector<LoggedWrite> writes;
    std::vector<std::optional<unsigned>> was;  // per write: the register's byte before it
    std::istringstream in(log);
    static const std::regex cycleLine(R"(^0x([0-9A-Fa-f]+)\s)");
    // The address and the "was" byte are optional groups: a line without them still counts as a
    // write, with address -1 and no byte before it.
    static const std::regex writeLine(
        R"(Wrote: 0x([0-9A-Fa-f?]+) to (\w+)\((?:0x([0-9A-Fa-f]+))?(?:[^)]*\)\s+was 0x([0-9A-Fa-f]+))?)");
    std::string line;
    std::smatch m;
    uint64_t cycle = 0;
    while (std::getline(in, line)) {
        // The cycle stays in force for the lines after it, since the "Wrote:" line need not be the
        // one that starts the entry.
        if (std::regex_search(line, m, cycleLine)) cycle = std::stoull(m[1], nullptr, 16);
        if (!std::regex_search(line, m, writeLine)) continue;
        LoggedWrite w{cycle, m[2]};
        ParseLoggedValue(m[1], &w.value, &w.unknown);
        w.hidden = w.unknown;
        if (m[3].matched) w.address = static_cast<int>(std::stoul(m[3], nullptr, 16));
        std::optional<unsigned> before;
        if (m[4].matched) before = static_cast<unsigned>(std::stoul(m[4], nullptr, 16));
        if (!writes.empty() && writes.back().cycle == w.cycle && writes.back().reg == w.reg) {
            // The repeat of the entry a break stopped on: the digits it shows add to the first copy.
            LoggedWrite& first = writes.back();
            // Bits unknown in the first copy and known in the repeat: 0x1? followed by 0x13 gives
            // shown = 0x0F and the value 0x13.
            const unsigned shown = first.unknown & ~w.unknown;
            first.value = (first.value & ~shown) | (w.value & shown);
            first.unknown &= w.unknown;
            first.hidden = first.unknown;
            continue;
        }
        writes.push_back(std::move(w));
        was.push_back(before);
    }
    // '?' digits from the "was" of the next write to the register (for the last write, from
    // the register file after the log), else the write before.
    std::map<std::string, size_t> next;
    // Going backwards, `next` already holds the following write to the same register when an
    // earlier write looks for it.
    for (size_t i = writes.size(); i-- > 0;) {
        LoggedWrite& w = writes[i];
        const auto later = next.find(w.reg);
        std::optional<unsigned> stored;
        if (later != next.end()) {
            // A later write without a "was" leaves this empty. The dump is not asked then, because
            // it tells only what the last write left.
            stored = was[later->second];
        } else if (const auto dumped = after.find(w.address); dumped != after.end()) {
            stored = static_cast<unsigned>(dumped->second);
        }
        if (w.unknown && stored) {
            // Only the '?' bits are replaced: value 0x10, unknown 0x0F and a stored 0xA5 give
            // 0x15.
            w.value = (w.value & ~w.unknown) | (*stored & w.unknown);
            w.unknown = 0;
        }
        next[w.reg] = i;
    }
    std::map<std::string, const LoggedWrite*> previous;
    // This pass goes forwards so that each write can lean on one already filled in. The vector no
    // longer grows here, so the pointers in `previous` stay valid.
    for (LoggedWrite& w : writes) {
        const auto before = previous.find(w.reg);
        if (w.unknown && before != previous.end()) {
            const LoggedWrite& p = *before->second;
            w.value = (w.value & ~w.unknown) | (p.value & w.unknown);
            // A bit unknown in both writes stays unknown.
            w.unknown &= p.unknown;
        }
        previous[w.reg] = &w;
    }
    return writes;
}

std::vector<Edge> BitEdges(const std::vector<LoggedWrite>& writes, const std::string& reg, int bit, int initial) {
    std::vector<Edge> edges;
    int level = initial;
    for (const LoggedWrite& w : writes) {
        if (w.reg != reg || ((w.unknown >> bit) & 1)) continue;
        const int now = static_cast<int>(w.value >> bit) & 1;
        if (now != level) edges.push_back({w.cycle, now});
        level = now;
    }
    return edges;
}

int LevelAt(const std::vector<Edge>& edges, uint64_t cycle, int initial) {
    // Finds the first edge after the cycle, so an edge at the cycle itself already counts: with
    // edges at 10 and 20, cycle 20 gets the level of the second.
    const auto after = std::upper_bound(edges.begin(), edges.end(), cycle,
                                        [](uint64_t c, const Edge& e) { return c < e.cycle; });
    return after == edges.begin() ? initial : std::prev(after)->level;
}

}  // namespace qlx::sim
