// genmac_code.h: the enhanced 14-bit code templates of the macro file generator: the instruction
// sequences that load, combine, compare and store the operands of a macro block.
#pragma once

#include <string>
#include <vector>

#include "libgen/core/genmac_operand.h"
#include "libgen/groups/genmac_shifts.h"
#include "libgen/groups/genmac_templates.h"

namespace genmac {

// Instruction sequences. Each appends to `out`; the helper macros (QL?BK, QL?B0, QL?J..) are
// those of QLX14E.LIB, and between two macros bank 0 is selected.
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
void GenNot(const Operand& y, const Operand& d, Lines& out);
// The core's rotates and its shifts (lslf/lsrf), for the shared shift templates.
extern const ShiftIsa kShift14e;
// MUL: into a byte by a constant inline where additions or a shift do it, else the routine,
// which leaves the 32-bit product for DIV32.
void GenMul(const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenUminus(const Operand& y, const Operand& d, Lines& out);
void GenAbs(const Operand& y, const Operand& d, Lines& out);
// Whether a DIV or MOD of these kinds calls QLX_DIV only for some constant divisors (placed
// at assembly time by QL?NEEDDIV), so that the macro does not mark QLX_DIV_USED.
bool DivisionMayBeInline(const Operand& x, const Operand& y, const Operand& d);
// x / y and x // y: by a constant power of two inline, else a call of QLX_DIV.
void GenDivMod(bool mod, const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenMove(const Operand& x, const Operand& d, Lines& out);
// FOR steps of a byte, word or bit counter.
bool GenNext(const Operand& x, const Operand& y, const Operand& label, Lines& out);
bool GenNextm(const Operand& x, const Operand& y, const Operand& label, Lines& out);
// Pin commands (HIGH, LOW, ...) on a constant pin number, a port bit or a pin number variable.
void GenPinConst(const std::string& name, const Operand& pin, Lines& out);
void GenPinBit(const std::string& name, const Operand& pin, Lines& out);
void GenPinVar(const std::string& name, const Operand& pin, Lines& out);
// W = the low byte of a value of any kind, bank 0 selected (through QLX_R4).
void LowByteToW(const Operand& value, Lines& out);
// QLX_R4 = the address of an array's first element, low byte first; its high byte (at most
// 0x0F) is or'ed with `flags` (bits 5..7), for the routines that walk an array.
void ArrayPointer(const Operand& array, int flags, Lines& out);

// A pin number held in a byte or word variable, looked up by QLX_PINADR: FSR0 the port's address,
// W and QLX_R4 the pin's mask, Z set when the number names no pin (a word of 256 or more names
// none). Bank 0 is selected afterwards.
void GenPinLookup(const Operand& pin, Lines& out);
// Array elements: `array` is a byte (B), word (W) or bit (T) array, its element `index` lies
// index elements (bits for a bit array) from its start, a word element low byte first. A
// constant index names the element's register directly; any other is added to the array's
// address in FSR0. There is no range check.
void GenArrayStore(const Operand& value, const Operand& array, const Operand& index, Lines& out);
void GenArrayLoad(const Operand& array, const Operand& index, const Operand& dest, Lines& out);

// Tables. BRANCH, LOOKUP and LOOKDOWN commands are followed by one step per entry and the end
// label; LOOKDOWN2's comparison code (0 =, 1 <>, 2 >, 3 <, 4 <=, 5 >=) reaches its steps
// through an assembler variable.
void GenBranch(const Operand& index, const Operand& count, const Operand& end, Lines& out);
void GenBranchStep(const Operand& label, Lines& out);
void GenLookup(const Operand& index, const Operand& count, const Operand& end, const Operand& dest, Lines& out);
void GenLookupStep(const Operand& value, Lines& out);
// LOOKUP's constants: into a byte or bit a computed jump (brw) into one retlw per value
// (constant time); into a word the steps above, which keep the high bytes. QLXLUW tells the
// steps which.
void GenLookupTable(const Operand& index, const Operand& count, const Operand& end, const Operand& dest, Lines& out);
void GenLookupTableStep(const Operand& value, Lines& out);
void GenLookdown(const Operand& x, const Operand& count, const Operand& end, const std::string& code,
                 const Operand& dest, Lines& out);
void GenLookdownStep(const Operand& value, Lines& out);
void GenPeek(const Operand& address, const Operand& dest, Lines& out);
void GenPoke(const Operand& address, const Operand& value, Lines& out);

}  // namespace genmac
