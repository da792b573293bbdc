// genmac_timing.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14TIM.LIB.
#include "tools/genmac_groups.h"

namespace genmac {

void AddTimedCommands(std::vector<MacroFamily>&) {}

}  // namespace genmac
