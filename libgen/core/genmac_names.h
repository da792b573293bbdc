// genmac_names.h: the names of the macro table that the library reserves without code yet: the
// commands, and the steps and composed item routines of formatted I/O, each stopping assembly.
#pragma once

#include <vector>

#include "libgen/core/genmac_family.h"

namespace genmac {

// The number-format words without their digit counts: the stems of their routine names.
extern const std::vector<std::string> kNumberFormats;

// Commands of the keyword and internal-name tables the library does not implement yet, each
// with the operand kinds the compiler's command builders give its positions.
void AddReservedCommands(std::vector<MacroFamily>& table);

// Formatted I/O: the steps of every command (pins, modes, counts, number loads, terminators,
// timeouts), SERIN and SEROUT, and the item routines composed from a command, a modifier
// stem and the F and P suffixes, with the operands the formatted I/O builders pass them.
void AddFormattedIo(std::vector<MacroFamily>& table);

}  // namespace genmac
