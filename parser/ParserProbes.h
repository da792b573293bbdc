// Observation points of the parser for tests and debugging: a hook at the reductions whose
// actions read raw source text, and a trace of every production reduced.
#pragma once

#include <functional>

#include "frontend/Scanner.h"

namespace qlx::parser {

// Called at the reductions that read raw text (INCLUDE, @, ASM, REM, DEFINE) before their
// actions, with the production number, the scanner positioned right after the production's
// last token, and whether the parser held a lookahead token at that moment.
using RawTextProbe =
    std::function<void(int production, SourceScanner& scanner, bool lookaheadHeld)>;

// Called before every reduction with the production's position in the grammar source: 1 for
// the first production written, 2 for the next, and so on.
using ReductionTrace = std::function<void(int position)>;

// Install a probe or trace (an empty function removes it); each returns the previous one.
RawTextProbe SetRawTextProbe(RawTextProbe probe);
ReductionTrace SetReductionTrace(ReductionTrace trace);

void RunRawTextProbe(int production, SourceScanner& scanner, bool lookaheadHeld);
void TraceReduction(int position);

// The number of productions written in the grammar source.
int ProductionCount();

}  // namespace qlx::parser
