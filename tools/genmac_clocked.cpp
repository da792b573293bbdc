// genmac_clocked.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14CLK.LIB.
#include "tools/genmac_groups.h"

namespace genmac {

void AddClockedSerial(std::vector<MacroFamily>&) {}

}  // namespace genmac
