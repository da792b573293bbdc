// genmac_x10.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14X10.LIB.
#include "tools/genmac_groups.h"

namespace genmac {

void AddX10(std::vector<MacroFamily>&) {}

}  // namespace genmac
