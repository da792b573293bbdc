// genmac18_hardware.h: the PIC18 families of the on-chip group: interrupt and debug handlers,
// ADCIN, HPWM and the program memory commands; their routines are in QLX18HW.LIB.
#pragma once

#include <vector>

#include "libgen/core/genmac_family.h"

namespace genmac::pic18 {

// Appends the group's families; each takes the place of the reserved block of its name.
void AddHardwareCommands(std::vector<MacroFamily>& table);

}  // namespace genmac::pic18
