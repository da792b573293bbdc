// Decoding of clocked serial lines.
#include "sim/Clocked.h"

#include <iomanip>
#include <sstream>

namespace qlx::sim {

// Turns recorded pin edges into what a clocked line carried. ClockPulses pairs the clock's edges
// with the data level, while LineStates merges two edge lists into one list of bus states, which
// I2cEvents reads as a small state machine. The edge lists must be in cycle order.
std::vector<ClockPulse> ClockPulses(const std::vector<Edge>& clock, const std::vector<Edge>& data, bool idleHigh,
                                    int clockInitial, int dataInitial) {
    std::vector<ClockPulse> pulses;
    int level = clockInitial;
    for (const Edge& e : clock) {
        // Edges that repeat the current level are dropped, as is the first edge after an unknown
        // level.
        const bool changed = level >= 0 && e.level != level;
        level = e.level;
        if (!changed) continue;
        const bool active = (e.level == 1) != idleHigh;
        if (active) {
            pulses.push_back({e.cycle, 0, LevelAt(data, e.cycle, dataInitial)});
        } else if (!pulses.empty() && pulses.back().idle == 0) {
            pulses.back().idle = e.cycle;
        }
    }
    return pulses;
}

std::vector<LineState> LineStates(const std::vector<Edge>& a, const std::vector<Edge>& b, int aInitial,
                                  int bInitial) {
    std::vector<LineState> states;
    LineState now{0, aInitial, bInitial};
    size_t i = 0, k = 0;
    while (i < a.size() || k < b.size()) {
        // Takes the earlier of the two next edges. Testing b's end first keeps both indexes in
        // range.
        const uint64_t cycle = k >= b.size() || (i < a.size() && a[i].cycle <= b[k].cycle) ? a[i].cycle : b[k].cycle;
        const LineState before = now;
        while (i < a.size() && a[i].cycle == cycle) now.a = a[i++].level;
        while (k < b.size() && b[k].cycle == cycle) now.b = b[k++].level;
        now.cycle = cycle;
        // A line that leaves its level and returns within one cycle adds no state.
        if (now.a != before.a || now.b != before.b) states.push_back(now);
    }
    return states;
}

std::vector<I2cEvent> I2cEvents(const std::vector<LineState>& lines, int sdaInitial, int sclInitial) {
    std::vector<I2cEvent> events;
    int sda = sdaInitial, scl = sclInitial, bits = 0;
    unsigned byte = 0;
    bool open = false;
    for (const LineState& l : lines) {
        if (scl == 1 && l.b == 1 && l.a != sda) {
            // The data line changing while the clock stays high: a start when it falls.
            events.push_back({l.a == 0 ? (open ? "Sr" : "S") : "P", l.cycle});
            open = l.a == 0;
            // Drops a partial byte. This matters before a stop, whose clock rise has already been
            // counted as a bit.
            bits = 0;
            byte = 0;
        } else if (scl == 0 && l.b == 1 && open) {
            // The ninth bit is the acknowledge and must not shift the byte: 1,0,1,0,0,0,0,0 stays
            // A0.
            if (bits < 8) byte = (byte << 1) | static_cast<unsigned>(l.a);
            if (++bits == 9) {
                std::ostringstream hex;
                hex << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << (byte & 0xFF);
                // The byte carries the cycle of its ninth clock rise, not of its first bit.
                events.push_back({hex.str(), l.cycle});
                bits = 0;
                byte = 0;
            }
        }
        sda = l.a;
        scl = l.b;
    }
    return events;
}

}  // namespace qlx::sim
