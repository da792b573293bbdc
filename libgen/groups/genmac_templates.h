// genmac_templates.h: the code templates that are the same on every core (logical operators,
// routine calls, PAUSE, READ/WRITE, RANDOM, SWAP); each core's generator declares the rest.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "libgen/core/genmac_table.h"

namespace genmac {

// W (0 or 1) stored as a flag value into a byte, word or bit destination.
void StoreFlagValue(const Operand& dest, Lines& out);

// Logical and / or / xor of the truth values (non-zero is true), y's negated on request.
void GenLogical(const std::string& op, bool negateY, const Operand& x, const Operand& y, const Operand& d,
                Lines& out);

void GenLnot(const Operand& y, const Operand& d, Lines& out);

// A library routine on QLX_R0 (and QLX_R1) whose result lands in work register `result`.
void GenRoutine(const std::string& entry, const std::string& result, const std::vector<Operand>& inputs,
                const Operand& d, Lines& out);

void GenPause(const Operand& ms, Lines& out);

// PAUSEUS: the load of the microseconds is padded to a fixed number of cycles, so the call's
// whole cost is a constant the routine takes off the wait.
void GenPauseUs(const Operand& us, Lines& out);

// Data EEPROM bytes, RANDOM's next value, SWAP.
void GenRead(const Operand& address, const Operand& dest, Lines& out);

void GenWrite(const Operand& address, const Operand& value, Lines& out);

void GenRandom(const Operand& var, Lines& out);

void GenSwap(const Operand& a, const Operand& b, Lines& out);

// A comparison of a bit with a constant that jumps: the bit is 0 or 1, so the comparison comes
// down at assembly time to "jump when set", "jump when clear", always or never.
void BitComparisonJump(const std::string& name, const Operand& x, const Operand& y, const Operand& label,
                       Lines& out);

// d = x for two bit operands; each core's library says by QL?PAIR (QLXPAIR) when two bit tests
// may do it.
void MoveBitToBit(const Operand& x, const Operand& d, Lines& out);

// LOOKUP's constants into a byte or bit as a computed jump into one retlw per value: `table`
// writes it for the index operand `at` (the index, or QLX_T holding it) once `compareGe` has
// left C set when the index is not below the count. Into a word, and for more than 255 values,
// the core's `steps` (which keep high bytes) instead; QLXLUW tells the steps which.
void GenRetlwLookup(const Operand& index, const Operand& count, const Operand& dest, const std::function<void()>& steps,
                    const std::function<void(const Operand&, const Operand&, Lines&)>& compareGe,
                    const std::function<void(const Operand&)>& table, Lines& out);

// A LOOKUP step: a retlw entry of the table, or (QLXLUW) the core's step.
void GenRetlwStep(const Operand& value, const std::function<void()>& step, Lines& out);

}  // namespace genmac
