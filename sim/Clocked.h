// Clocked serial lines from pin edges: the data bit at each active clock edge (SHIFTOUT,
// SHIFTIN's clock) and an I2C bus's starts, stops and bytes (I2CWRITE, I2CREAD), with the
// changes of both lines at one cycle taken as one change of the bus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Pins.h"

namespace qlx::sim {

// One clock pulse: the change to the active level, the change back to idle (0 while the clock
// is still active) and the data line's level at the active edge (a data change at the same
// cycle counts).
struct ClockPulse {
    uint64_t active = 0, idle = 0;
    int data = 0;
};

// The pulses of a clock idling at `idleHigh`; a change to the idle level before the first
// active edge (setting the clock's idle level) begins none. The clock's level before its first
// edge is `clockInitial` (-1: unknown, the first edge only sets it), the data's `dataInitial`.
std::vector<ClockPulse> ClockPulses(const std::vector<Edge>& clock, const std::vector<Edge>& data, bool idleHigh,
                                    int clockInitial = -1, int dataInitial = 0);

// The levels of two lines after each cycle at which either changed.
struct LineState {
    uint64_t cycle = 0;
    int a = 0, b = 0;
};
std::vector<LineState> LineStates(const std::vector<Edge>& a, const std::vector<Edge>& b, int aInitial,
                                  int bInitial);

// An I2C bus event: "S" a start, "Sr" a start with no stop since the last one, "P" a stop, or a
// byte as two hex digits (the eight bits at the rising clock edges, high bit first; the
// acknowledge bit is not shown).
struct I2cEvent {
    std::string token;
    uint64_t cycle = 0;
};
// The events of a bus whose data line (SDA) is `a` and clock (SCL) `b` of `lines`.
std::vector<I2cEvent> I2cEvents(const std::vector<LineState>& lines, int sdaInitial = 1, int sclInitial = 1);

}  // namespace qlx::sim
