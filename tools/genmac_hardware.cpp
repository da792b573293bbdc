// genmac_hardware.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14HW.LIB.
#include "tools/genmac_groups.h"

namespace genmac {

void AddHardwareCommands(std::vector<MacroFamily>&) {}

}  // namespace genmac
