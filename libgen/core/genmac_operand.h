// genmac_operand.h: the operands of a macro block, as every instruction set's templates see
// them: a kind letter and the macro parameters that carry the value.
#pragma once

#include <string>
#include <vector>

namespace genmac {

using Lines = std::vector<std::string>;

// One macro operand: its kind letter and the macro parameters that carry it. A bit operand
// (T) reaches the macro as a register and a bit number, so it has two parameters.
struct Operand {
    char kind = 'B';  // B byte, W word, T bit, C constant, L label
    std::vector<std::string> params;
    std::string ref;       // the parameter of a B, W, C or L operand (or a work register)
    std::string reg, bit;  // the parameters of a T operand
};

// An operand of kind `kind` whose parameters are named after `name` (Reg/Bit + name for bits,
// the kind letter + name otherwise).
Operand MakeOperand(char kind, const std::string& name);
// A label operand named "Label" + suffix.
Operand LabelOperand(const std::string& suffix = "");
// A byte or word operand standing for a work register or for a part of another operand.
Operand Register(char kind, const std::string& ref);

}  // namespace genmac
