// genmac18_groups.h: the command groups QLX18.MAC shares with the 14-bit macro files
// (libgen/groups); the families whose routines QLX18.LIB does not have yet stop the assembly.
#pragma once

#include <vector>

#include "libgen/core/genmac_family.h"

namespace genmac::pic18 {

// Appends the shared groups' families.
void AddSharedGroups(std::vector<MacroFamily>& table);

}  // namespace genmac::pic18
