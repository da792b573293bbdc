// Expression code. The typing pass has already decided which values live in temporaries; a
// child is generated only when its value is in one, since a leaf needs no code.
#include "codegen/Expressions.h"

#include <cstdint>

#include "codegen/CodeWalk.h"
#include "codegen/Operands.h"
#include "diagnostics/AsmWriter.h"

namespace qlx {

namespace {

void GenIfTemporary(TreeNode* node) {
    if (node != nullptr && node->nTemp != 0) GenTree(node);
}

void RequireOperands(const TreeNode* node) {
    if (node->pnLeft == nullptr || node->pnRight == nullptr)
        g_writer.Fatal("No args l=%x r=%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(node->pnLeft)),
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(node->pnRight)));
}

bool IsMoveSource(const TreeNode* node) {
    switch (node->nOp) {
    case LF_VARIABLE: case LF_NUMBER: case LF_IS: case LF_TEMPREF: case LF_CONSTANT: case LF_ADDRESS:
        return true;
    default:
        return false;
    }
}

}  // namespace

void WriteOperation(const std::string& base, std::initializer_list<const TreeNode*> operands) {
    std::string name = base + "?";
    for (const TreeNode* operand : operands) name += OperandKind(operand);
    RegisterMacro(name);
    g_writer.Instruction("%s\t", name.c_str());
    bool first = true;
    for (const TreeNode* operand : operands) {
        if (!first) g_writer.Separator();
        PrintOperand(operand);
        first = false;
    }
}

void GenOperator(TreeNode* node) {
    RequireOperands(node);
    GenIfTemporary(node->pnLeft);
    GenIfTemporary(node->pnRight);
    const TreeNode* dest = node->pnDest ? node->pnDest : node;
    if (IsUnaryOperator(node->nOp))
        WriteOperation(OpName(node->nOp), {node->pnRight, dest});
    else
        WriteOperation(OpName(node->nOp), {node->pnLeft, node->pnRight, dest});
}

void GenArrayStore(TreeNode* node) {
    RequireOperands(node);
    GenIfTemporary(node->pnLeft);
    GenIfTemporary(node->pnRight);
    GenTree(node->pnDest);
    if (node->pnDest != nullptr && node->pnDest != node) {
        WriteOperation("AIN", {node->pnDest, node->pnLeft, node->pnRight});
        return;
    }
    // The value is a command's result, left in its result temporary just before this store.
    // The store's own temporary follows it, so without a named result the one below is taken.
    TreeNode value = *node;
    value.pnDest = nullptr;
    if (node->pnResult != nullptr && node->pnResult->nTemp != 0)
        value.nTemp = node->pnResult->nTemp;
    else if (node->nTemp > 1)
        value.nTemp = node->nTemp - 1;
    WriteOperation("AIN", {&value, node->pnLeft, node->pnRight});
}

void GenAssignment(TreeNode* node) {
    TreeNode* target = node->pnLeft;
    TreeNode* value = node->pnRight;
    if (target == nullptr || value == nullptr) g_writer.Fatal("Untyped node!");
    if (target->nOp == LF_VARIABLE && IsMoveSource(value)) {
        WriteOperation("MOVE", {value, target});
    } else if (target->nOp == OP_AOUT) {
        target->nOp = OP_AIN;
        target->pnDest = value;
        GenArrayStore(target);
    } else {
        value->pnDest = target;
        GenTree(value);
    }
}

}  // namespace qlx
