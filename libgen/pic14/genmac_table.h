// genmac_table.h: the 14-bit part of the macro file: the code of the shared families and the
// command groups, for the table every instruction set shares (libgen/core).
#pragma once

#include <string>

#include "libgen/core/genmac_table.h"
#include "libgen/pic14/genmac_code.h"

namespace genmac {

// The 14-bit instruction set's code for the shared table.
Isa Pic14();

// The text of QLX14.MAC.
std::string MacroFileText();

}  // namespace genmac
