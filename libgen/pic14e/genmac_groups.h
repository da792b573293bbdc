// genmac_groups.h: the command groups of the enhanced 14-bit macro file: the shared groups
// (libgen/groups) and the on-chip peripherals, whose routines QLX14EHW.LIB holds.
#pragma once

#include <vector>

#include "libgen/groups/genmac_groups.h"
#include "libgen/pic14e/genmac_table.h"

namespace genmac {

// On-chip peripherals: ADCIN, HPWM, program memory commands (genmac_hardware.cpp, QLX14EHW.LIB).
void AddHardwareCommands(std::vector<MacroFamily>& table);

}  // namespace genmac
