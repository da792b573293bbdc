// genmac_groups.h: the command groups of the 14-bit macro file: the shared groups
// (libgen/groups) and the on-chip peripherals, whose routines QLX14HW.LIB holds.
#pragma once

#include <vector>

#include "libgen/groups/genmac_groups.h"
#include "libgen/pic14/genmac_table.h"

namespace genmac {

// On-chip peripherals: ADCIN, HPWM, program memory commands (genmac_hardware.cpp, QLX14HW.LIB).
void AddHardwareCommands(std::vector<MacroFamily>& table);

}  // namespace genmac
