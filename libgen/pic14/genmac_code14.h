// genmac_code14.h: code templates the two 14-bit cores write alike (the classic and the
// enhanced one, libgen/pic14 and libgen/pic14e): byte comparisons, complements, pins, FOR over
// a bit, BRANCH, LOOKUP and LOOKDOWN; each core's genmac_code.h declares the public ones.
#pragma once

#include <string>

#include "libgen/core/genmac_table.h"
#include "libgen/groups/genmac_bytes.h"

namespace genmac {

// Leaves Z set when p == q; ends in bank 0.
void CompareEqBytes(const Operand& p0, const Operand& q0, Lines& out);

// Leaves Z set when p == q; ends in bank 0. A byte against a constant above 255 is unequal at
// assembly time; a value against 0 is tested without a constant.
void CompareEq(const Operand& p0, const Operand& q0, Lines& out);

// The high byte of an addition's second operand, incremented by the carry of the low bytes;
// for a subtraction the borrow (carry clear) increments it.
void HighWithCarry(const Byte& yh, bool borrow, Lines& out);

// W = the pin number of a byte or word variable, bank 0 selected. A word of 256 or more names
// no pin: the routine gets a number above 15.
void LoadPinNumber(const Operand& pin, Lines& out);

// QLX_T = QLX_T - 1 (a word).
void CountDownT(Lines& out);

// QLX_R0 = -QLX_R0 (two's complement of the word).
void NegateR0(Lines& out);

// d = the product of two bytes through QLX_MUL8, which leaves it in QLX_R3:QLX_R2 (`result` is
// the part of it the command takes: QLX_R2 for MUL).
void MulBytes(const Operand& x, const Operand& y, const Operand& d, const std::string& result, Lines& out);

// Each core's own: a jump to `label`, a label a few words on inside the same macro, behind the
// skip instruction `skip` ("" for none).
void LocalJump(const std::string& skip, const std::string& label, Lines& out);

// Each core's own: C set when p >= q (unsigned, 16 bits); ends in bank 0.
void CompareGeBytes(const Operand& p0, const Operand& q0, Lines& out);

// Leaves C set when p >= q (unsigned 16-bit); ends in bank 0. A byte compared with a constant
// takes no high byte at run time: a constant above 255 decides at assembly time.
void CompareGe(const Operand& p0, const Operand& q0, Lines& out);

// QLX_T = index; a jump to `end` when it is not below `count`.
void IndexBelowCount(const Operand& index, const Operand& count, const Operand& end, Lines& out);

// A FOR step of a bit counter: the counter changes by the step's bit 0 (x + y and x - y agree on
// bit 0), and the loop goes on (the jump to the label) unless the sum or difference leaves 0..1:
// when the step is 0, or the step is 1 and the counter was 0 (up) or 1 (down).
void GenNextBit(bool down, const Operand& x, const Operand& y, const Operand& label, Lines& out);

}  // namespace genmac
