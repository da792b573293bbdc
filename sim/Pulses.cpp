// Pulse widths and periods from pin edges.
#include "sim/Pulses.h"

namespace qlx::sim {

// Folds the edges of one pin into pulses, edge times and a mean period; the input must be in time
// order, because widths and periods are unsigned differences.
std::vector<Pulse> Pulses(const std::vector<Edge>& edges, int level) {
    std::vector<Pulse> pulses;
    bool open = false;
    uint64_t began = 0;
    for (const Edge& e : edges) {
        if (e.level == level) {
            // A repeated edge to the level keeps the first start.
            if (!open) began = e.cycle;
            open = true;
        } else if (open) {
            pulses.push_back({began, e.cycle - began});
            open = false;
        }
    }
    return pulses;
}

std::vector<uint64_t> EdgesTo(const std::vector<Edge>& edges, int level) {
    std::vector<uint64_t> at;
    for (const Edge& e : edges)
        if (e.level == level) at.push_back(e.cycle);
    return at;
}

double MeanPeriod(const std::vector<uint64_t>& rises) {
    if (rises.size() < 2) return 0;
    // Rises at 0, 100 and 200 span two periods, so the mean is 100.
    return static_cast<double>(rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
}

}  // namespace qlx::sim
