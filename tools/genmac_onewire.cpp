// genmac_onewire.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14OW.LIB.
#include "tools/genmac_groups.h"

namespace genmac {

void AddOneWire(std::vector<MacroFamily>&) {}

}  // namespace genmac
