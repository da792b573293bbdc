// genmac18_table.h: the PIC18 part of the macro file: the code of the shared families and the
// command groups the PIC18 library implements, for the table in libgen/core.
#pragma once

#include <string>

#include "libgen/core/genmac_table.h"

namespace genmac::pic18 {

// The PIC18 instruction set's code for the shared table.
Isa Pic18();

// The text of QLX18.MAC.
std::string MacroFileText();

}  // namespace genmac::pic18
