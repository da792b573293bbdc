// Pin level changes as a Value Change Dump file for a waveform viewer (GTKWave): one wire per
// pin, times in nanoseconds from the instruction cycles at the program's clock.
#pragma once

#include <string>
#include <vector>

#include "sim/Pins.h"

namespace qlx::sim {

struct PinTrace {
    Pin pin;
    std::vector<Edge> edges;
};

// The file's text; `nsPerCycle` converts cycles into the file's time unit, `endCycle` is the
// last cycle of the run (the viewer shows the levels up to it).
std::string VcdText(const std::vector<PinTrace>& traces, double nsPerCycle, uint64_t endCycle);

}  // namespace qlx::sim
