// Pulses and periods of one pin from its edges: how long each pulse at a level lasted (PULSOUT,
// X-10 bursts, 1-wire slots), the edges to one level, and the mean period of a square wave.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/Pins.h"

namespace qlx::sim {

// One pulse: the edge that began it and the cycles until the edge that ended it.
struct Pulse {
    uint64_t start = 0;
    uint64_t width = 0;
};

// The complete pulses at `level` among `edges` (an edge to `level` then one away from it); an
// edge from an unknown level (the first of BitEdges without an initial level) begins a pulse too.
std::vector<Pulse> Pulses(const std::vector<Edge>& edges, int level);

// The cycles of the edges to `level`.
std::vector<uint64_t> EdgesTo(const std::vector<Edge>& edges, int level);

// The mean period of a square wave from its rising edges' cycles; 0 with fewer than two.
double MeanPeriod(const std::vector<uint64_t>& rises);

}  // namespace qlx::sim
