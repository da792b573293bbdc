// Writing VCD files.
#include "sim/Vcd.h"

#include <cmath>
#include <map>
#include <sstream>

namespace qlx::sim {

// Builds the whole file in memory: a header declaring the wires, their starting values, then the
// changes in time order. The traces are per pin, so their edges are first merged into one map
// keyed by nanoseconds, and a trace's index gives the identifier that ties its parts together.
std::string VcdText(const std::vector<PinTrace>& traces, double nsPerCycle, uint64_t endCycle) {
    std::ostringstream out;
    out << "$timescale 1ns $end\n$scope module qlx_sim $end\n";
    // Identifiers are printable characters from '!' on.
    auto id = [](size_t i) {
        std::string s;
        do {
            // Index 93 gives "~"; index 94 needs a second character and gives !".
            s += static_cast<char>('!' + i % 94);
            i /= 94;
        } while (i);
        return s;
    };
    for (size_t i = 0; i < traces.size(); ++i) out << "$var wire 1 " << id(i) << " " << traces[i].pin.Text() << " $end\n";
    out << "$upscope $end\n$enddefinitions $end\n$dumpvars\n";
    for (size_t i = 0; i < traces.size(); ++i) out << "x" << id(i) << "\n";
    out << "$end\n";
    std::map<uint64_t, std::string> changes;  // time -> lines
    for (size_t i = 0; i < traces.size(); ++i)
        for (const Edge& e : traces[i].edges)
            changes[static_cast<uint64_t>(std::llround(static_cast<double>(e.cycle) * nsPerCycle))] +=
                std::to_string(e.level) + id(i) + "\n";
    for (const auto& [time, lines] : changes) out << "#" << time << "\n" << lines;
    const auto end = static_cast<uint64_t>(std::llround(static_cast<double>(endCycle) * nsPerCycle));
    // Time stamps must rise, so the end is written just when it lies past the last change.
    if (changes.empty() || changes.rbegin()->first < end) out << "#" << end << "\n";
    return out.str();
}

}  // namespace qlx::sim
