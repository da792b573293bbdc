// genmac_shifts.h: shifts by a constant count and multiplications by a constant into a byte,
// inline, for every core; each core names its rotate and shift instructions.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "libgen/core/genmac_table.h"

namespace genmac {

// The one-bit rotates through the carry of a core and, where it has them, its shifts that put a
// zero in without the carry being cleared first (nullptr: none).
struct ShiftIsa {
    const char* rotateLeft;   // rlf, rlcf
    const char* rotateRight;  // rrf, rrcf
    const char* shiftLeft;    // lslf
    const char* shiftRight;   // lsrf
};

// Whether a shift, or a division or multiplication, of these kinds may be inline: a constant
// count (divisor, factor), byte or word operand and destination.
bool ConstantShiftKinds(const Operand& x, const Operand& y, const Operand& d);

// d (a byte) = the low byte of x << i, or of x >> i for a byte x (0 <= i).
void ByteShift(const ShiftIsa& isa, bool left, const Operand& x, int i, const Operand& d, Lines& out);

// d = x << i or x >> i (0 <= i < 16), x and d bytes or words.
void ShiftBy(const ShiftIsa& isa, bool left, const Operand& x, int i, const Operand& d, Lines& out);

// For i = 0..15: "if k == value(i)" with the code of `each`, nested; `rest` in the last else.
void ChainOfCounts(const std::string& k, const std::function<std::string(int)>& value,
                   const std::function<void(int)>& each, const std::function<void()>& rest, Lines& out);

// SHIFTL / SHIFTR: by a constant inline (a count of 16 or more gives 0), else the routine.
void GenShift(const ShiftIsa& isa, bool left, const Operand& x, const Operand& y, const Operand& d, Lines& out);

// The SHIFTL and SHIFTR families of a core in `c`: GenShift with `isa`, the routine linked only
// where the count is not a constant.
void AddShiftFamilies(const ShiftIsa& isa, std::map<std::string, FamilyCode>& c);

// A product into a byte by a constant (y), of which only the low byte counts: small factors are
// additions, powers of two shifts, 0 a clear; any other factor is `routine`.
void MulIntoByte(const ShiftIsa& isa, const Operand& x, const Operand& y, const Operand& d,
                 const std::function<void()>& routine, Lines& out);

}  // namespace genmac
