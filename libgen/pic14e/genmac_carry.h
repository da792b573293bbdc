// genmac_carry.h: in-place addition and subtraction for the cores with addwfc and subwfb (the
// enhanced 14-bit and the PIC18), written alike by both generators.
#pragma once

#include "libgen/core/genmac_table.h"

namespace genmac {

// d = d + y in place (d a byte or word variable, y a byte, word or constant; a byte d keeps the
// low byte). addwfc carries into the high byte; a bank select before it leaves C, and no skip
// guards an instruction a bank select may precede.
void AddInPlace(const Operand& d, const Operand& y, Lines& out);

// d = d - y in place for a register y (constants are added as their negation).
void SubInPlace(const Operand& d, const Operand& y, Lines& out);

}  // namespace genmac
