// genmac_table.h: the enhanced 14-bit part of the macro file: the code of the shared families and the
// command groups, for the table every instruction set shares (libgen/core).
#pragma once

#include <string>

#include "libgen/core/genmac_table.h"
#include "libgen/pic14e/genmac_code.h"

namespace genmac {

// The enhanced 14-bit instruction set's code for the shared table.
Isa Pic14e();

// The text of QLX14E.MAC.
std::string MacroFileText();

}  // namespace genmac
