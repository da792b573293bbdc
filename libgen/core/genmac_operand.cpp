// genmac_operand.cpp: building the operands of macro blocks.
#include "libgen/core/genmac_operand.h"

namespace genmac {

// Builds operands: params holds the names a block declares on its macro line, while ref, or reg
// and bit for kind T, is what code refers to.
Operand MakeOperand(char kind, const std::string& name) {
    Operand op;
    op.kind = kind;
    if (kind == 'T') {
        op.reg = "Reg" + name;
        op.bit = "Bit" + name;
        op.params = {op.reg, op.bit};
    } else {
        op.ref = std::string(1, kind) + name;
        op.params = {op.ref};
    }
    return op;
}

Operand LabelOperand(const std::string& suffix) {
    Operand op;
    op.kind = 'L';
    op.ref = "Label" + suffix;
    op.params = {op.ref};
    return op;
}

Operand Register(char kind, const std::string& ref) {
    Operand op;
    op.kind = kind;
    op.ref = ref;
    // params stays empty, so this operand declares no macro parameter.
    return op;
}

}  // namespace genmac
