// genmac_code.h: the 14-bit PIC code templates of the macro file generator: the instruction
// sequences that load, combine, compare and store the operands of a macro block.
#pragma once

#include <string>
#include <vector>

#include "libgen/core/genmac_operand.h"
#include "libgen/groups/genmac_templates.h"

namespace genmac {

// Instruction sequences. Each appends to `out`; the helper macros (QL?BK, QL?B0, QL?J..) are
// those of QLX14.LIB, and between two macros bank 0 is selected.
void LoadWord(const Operand& op, const std::string& scratch, Lines& out);
void StoreWord(const std::string& scratch, const Operand& dest, Lines& out);

// Operations: x, y the inputs, d the destination (a label for comparison jumps).
void GenAdd(const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenSub(const Operand& x, const Operand& y, const Operand& d, Lines& out);
// and / or / xor of x and y, or of x and the complement of y.
void GenBitwise(const std::string& op, bool negateY, const Operand& x, const Operand& y, const Operand& d, Lines& out);
// One of CMPEQ, CMPNE, CMPLT, CMPGT, CMPLE, CMPGE: a flag value or, for a label, a jump.
void GenComparison(const std::string& name, const Operand& x, const Operand& y, const Operand& d, Lines& out);
// CMPT (jump when non-zero) or CMPF (jump when zero).
void GenTruthJump(bool whenTrue, const Operand& y, const Operand& label, Lines& out);
// Shifts, / and // by a constant inline (a count or divisor from a variable, and a divisor
// that is no power of two, by the routines); multiplication of two bytes by the 8 x 8 routine,
// into a byte by a small constant or a power of two inline. `result` names the work register
// of the product (QLX_R2, QLX_R3, QLX_R2 + 1).
bool ShiftInline(const Operand& x, const Operand& y, const Operand& d);
// Whether a DIV or MOD of these kinds calls QLX_DIV only for some constant divisors (placed
// at assembly time by QL?NEEDDIV), so that the macro does not mark QLX_DIV_USED.
bool DivisionMayBeInline(const Operand& x, const Operand& y, const Operand& d);
void GenShift(bool left, const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenDivMod(bool mod, const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenMul(const Operand& x, const Operand& y, const Operand& d, const std::string& result, Lines& out);
void GenNot(const Operand& y, const Operand& d, Lines& out);
void GenUminus(const Operand& y, const Operand& d, Lines& out);
void GenAbs(const Operand& y, const Operand& d, Lines& out);
void GenMove(const Operand& x, const Operand& d, Lines& out);
// FOR steps of a byte, word or bit counter.
bool GenNext(const Operand& x, const Operand& y, const Operand& label, Lines& out);
bool GenNextm(const Operand& x, const Operand& y, const Operand& label, Lines& out);
// Pin commands (HIGH, LOW, ...) on a constant pin number, a port bit or a pin number variable.
void GenPinConst(const std::string& name, const Operand& pin, Lines& out);
void GenPinBit(const std::string& name, const Operand& pin, Lines& out);
void GenPinVar(const std::string& name, const Operand& pin, Lines& out);
// W = the low byte of a value of any kind, bank 0 selected (a bit through QLX_R4).
void LowByteToW(const Operand& value, Lines& out);
// QLX_R4 = the FSR value of an array's first element, QLX_R4 + 1 = its IRP bit (bit 8 of the
// address) or'ed with `flags`, for the routines that walk an array.
void ArrayPointer(const Operand& array, int flags, Lines& out);

// A pin number held in a byte or word variable, looked up by QLX_PINADR: FSR the port's address,
// W and QLX_R4 the pin's mask, Z set when the number names no pin (a word of 256 or more names
// none). Bank 0 is selected afterwards.
void GenPinLookup(const Operand& pin, Lines& out);
// Array elements, reached through FSR and IRP: `array` is a byte (B), word (W) or bit (T)
// array, its element `index` lies index elements (bits for a bit array) from its start, a word
// element low byte first. There is no range check: the address wraps within the 512 bytes
// indirect addressing reaches. Both leave IRP clear.
void GenArrayStore(const Operand& value, const Operand& array, const Operand& index, Lines& out);
void GenArrayLoad(const Operand& array, const Operand& index, const Operand& dest, Lines& out);

// Tables. BRANCH, LOOKUP and LOOKDOWN commands are followed by one step per entry and the end
// label; LOOKDOWN2's comparison code (0 =, 1 <>, 2 >, 3 <, 4 <=, 5 >=) reaches its steps
// through an assembler variable.
void GenBranch(const Operand& index, const Operand& count, const Operand& end, Lines& out);
void GenBranchStep(const Operand& label, Lines& out);
void GenLookup(const Operand& index, const Operand& count, const Operand& end, const Operand& dest, Lines& out);
void GenLookupStep(const Operand& value, Lines& out);
// LOOKUP's constants: into a byte or bit a computed jump into one retlw per value (constant
// time); into a word the steps above, which keep the high bytes. QLXLUW tells the steps which.
void GenLookupTable(const Operand& index, const Operand& count, const Operand& end, const Operand& dest, Lines& out);
void GenLookupTableStep(const Operand& value, Lines& out);
void GenLookdown(const Operand& x, const Operand& count, const Operand& end, const std::string& code,
                 const Operand& dest, Lines& out);
void GenLookdownStep(const Operand& value, Lines& out);
void GenPeek(const Operand& address, const Operand& dest, Lines& out);
void GenPoke(const Operand& address, const Operand& value, Lines& out);

}  // namespace genmac
