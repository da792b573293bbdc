// Reading what gpsim prints in a script run: the cycles of its breakpoint messages and the
// "dump r" / "dump e" tables; and the stimulus block that drives a pin at given cycles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qlx::sim {

// The cycle counters of gpsim's breakpoint messages in `output`, in the order of the breaks.
std::vector<uint64_t> BreakCycles(const std::string& output);

// Cells of the last table of 16-cell rows ("addr:  hh hh ... ") after a line holding `marker`
// (or the column heading), by address; "--" cells (unimplemented addresses) are missing.
std::map<int, int> DumpCells(const std::string& output, const std::string& marker);

// gpsim commands for a stimulus named `name` that drives `pin` ("portb5"): level `initial`,
// then the other level at each cycle of `changes` in turn; attached through node n<name>.
std::string PinStimulus(const std::string& name, const std::string& pin, int initial,
                        const std::vector<uint64_t>& changes);

}  // namespace qlx::sim
