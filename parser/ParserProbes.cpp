// The parser's observation points.
#include "parser/ParserProbes.h"

#include <utility>

namespace qlx::parser {
namespace {
// Keeps one raw text probe and one reduction trace for the whole process, both empty until set;
// the parser's calls do nothing while they are empty.
RawTextProbe& InstalledProbe() {
    static RawTextProbe probe;
    return probe;
}
ReductionTrace& InstalledTrace() {
    static ReductionTrace trace;
    return trace;
}
}  // namespace

RawTextProbe SetRawTextProbe(RawTextProbe probe) {
    // The old probe is moved out to the caller, who can install it again later.
    return std::exchange(InstalledProbe(), std::move(probe));
}

ReductionTrace SetReductionTrace(ReductionTrace trace) {
    return std::exchange(InstalledTrace(), std::move(trace));
}

void RunRawTextProbe(int production, SourceScanner& scanner, bool lookaheadHeld) {
    if (InstalledProbe()) InstalledProbe()(production, scanner, lookaheadHeld);
}

void TraceReduction(int position) {
    if (InstalledTrace()) InstalledTrace()(position);
}

}  // namespace qlx::parser
