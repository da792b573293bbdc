// genmac_bytes.h: the byte-level pieces of the code templates that every core writes alike (a
// byte of an operand as register, constant or known zero; loads, stores, truth tests).
#pragma once

#include <map>
#include <string>

#include "libgen/core/genmac_table.h"

namespace genmac {

enum class ByteKind { Reg, Const, Zero };

struct Byte {
    ByteKind kind;
    std::string text;
};

extern const std::map<std::string, std::string> kLiteralOp;   // add -> addlw, ...
extern const std::map<std::string, std::string> kRegisterOp;  // add -> addwf, ...

std::string HighOf(const std::string& reg);

// The value of a constant or zero byte as an assembler expression.
std::string ConstText(const Byte& b);

// Byte i (0 low, 1 high) of a byte, word or constant operand's 16-bit value. Bit operands are
// copied into a work register first (AsBytes).
Byte ByteOf(const Operand& op, int i);

// A bit operand becomes a work register holding 0 or 1; other operands stay as they are.
Operand AsBytes(const Operand& op, const std::string& scratch, Lines& out);

// W = byte b. Neither form changes the carry.
void Load(const Byte& b, Lines& out);

// W = b op W (for sub: W = b - W).
void OpW(const std::string& op, const Byte& b, Lines& out);

// Stores W into byte i of a byte or word destination.
void StoreW(const Operand& dest, int i, Lines& out);

// Stores bit 0 of W into a bit destination. The bit is set or cleared, never both, so a port
// pin does not pass through the other level.
void StoreBitW(const Operand& dest, Lines& out);

void ClearHigh(const Operand& dest, Lines& out);

// W = 0 or 1 from a bit of STATUS, or the bit's complement.
void FlagToW(const std::string& test, Lines& out);

// Instruction on register `reg` with its bank selected.
void On(const std::string& op, const std::string& reg, const std::string& rest, Lines& out);

// W = the complement of byte b.
void LoadComplement(const Byte& b, Lines& out);

// d = x op y for op and, or, xor (y complemented first with negateY), byte by byte; on d itself
// when d is x. A byte that is 0 in either factor of `and` clears the destination's byte, one that
// is 0 in `or`/`xor` leaves the other's.
void GenBitwise(const std::string& op, bool negateY, const Operand& x, const Operand& y, const Operand& d, Lines& out);

// d = ~y, byte by byte; a bit complemented in place (d the bit y itself) by QL?BTG, the core's
// one-bit toggle.
void GenNot(const Operand& y, const Operand& d, Lines& out);

// Whether d = x op y may work on d in place: d a byte or word variable, x the same register
// (a byte destination takes the low byte of any byte or word x), y no bit.
bool InPlaceKinds(const Operand& x, const Operand& y, const Operand& d);

// Z set when QLX_T is zero.
void TestT(Lines& out);

// W = 1 when the operand is not zero, else 0; Z tells the same.
void Truth(const Operand& op, Lines& out);

// Wraps `inPlace` and `general` in an assembly-time test of x and d being one register.
template <typename A, typename B>
void WhenSame(const Operand& x, const Operand& d, A inPlace, B general, Lines& out) {
    out.push_back("\tif (" + x.ref + ") == (" + d.ref + ")");
    inPlace();
    out.push_back("\telse");
    general();
    out.push_back("\tendif");
}

}  // namespace genmac
