// genmac18_code.h: the PIC18 code templates of the macro file generator: the instruction
// sequences that load, combine, compare and store the operands of a QLX18.MAC block.
#pragma once

#include <string>
#include <vector>

#include "libgen/core/genmac_operand.h"
#include "libgen/groups/genmac_templates.h"

namespace genmac::pic18 {

// Each template appends to `out`. The helper macros (QL?BK, QL?B0, QL?J..) are those of
// QLX18.LIB; between two macros BSR is 0, and registers of the access bank need none.
void LoadWord(const Operand& op, const std::string& scratch, Lines& out);
void StoreWord(const std::string& scratch, const Operand& dest, Lines& out);

void GenAdd(const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenSub(const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenComparison(const std::string& name, const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenTruthJump(bool whenTrue, const Operand& y, const Operand& label, Lines& out);
// MUL: into a byte by a constant (MulIntoByteInline) the low byte of the hardware product, else
// the routine, which leaves the 32-bit product for DIV32. Of the kinds MulByHardware accepts
// (a byte or word by a constant, a byte product, two bytes into a word) a program without DIV32
// gets the hardware product inline.
bool MulIntoByteInline(const Operand& x, const Operand& y, const Operand& d);
bool MulByHardware(const Operand& x, const Operand& y, const Operand& d);
void GenMul(const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenUminus(const Operand& y, const Operand& d, Lines& out);
void GenAbs(const Operand& y, const Operand& d, Lines& out);
// Whether a DIV or MOD of these kinds calls QLX_DIV only for some constant divisors (placed
// at assembly time by QL?NEEDDIV), so that the macro does not mark QLX_DIV_USED.
bool DivisionMayBeInline(const Operand& x, const Operand& y, const Operand& d);
// x / y and x // y: by a constant power of two inline, else a call of QLX_DIV.
void GenDivMod(bool mod, const Operand& x, const Operand& y, const Operand& d, Lines& out);
void GenMove(const Operand& x, const Operand& d, Lines& out);
void GenMul(const std::string& part, const Operand& x, const Operand& y, const Operand& d, Lines& out);
bool GenNext(const Operand& x, const Operand& y, const Operand& label, Lines& out);
bool GenNextm(const Operand& x, const Operand& y, const Operand& label, Lines& out);
void GenPin(const std::string& name, const Operand& pin, Lines& out);
// Array elements through FSR0, which reaches all of the RAM: arrays may run across banks.
void GenArrayStore(const Operand& value, const Operand& array, const Operand& index, Lines& out);
void GenArrayLoad(const Operand& array, const Operand& index, const Operand& dest, Lines& out);
// BRANCH jumps through a table of gotos; LOOKUP and LOOKDOWN steps are called as a subroutine
// that counts the entries in QLX_T, as on the 14-bit parts.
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

}  // namespace genmac::pic18
