// genmac_serin.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14SIN.LIB.
#include "tools/genmac_groups.h"

namespace genmac {

void AddSerialInput(std::vector<MacroFamily>&) {}

}  // namespace genmac
