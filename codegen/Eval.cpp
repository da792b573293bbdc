// Constant folding. Shift counts are taken modulo 32, the result of a fold modulo 65536.
// A divisor of zero is an ordinary error: the fold goes on with 0.
#include "codegen/Eval.h"

#include "codegen/Builders.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"

namespace qlx {

// IsConstant, Eval and FoldConstant share this list. A kind added here also needs its own case in
// Eval, whose last switch treats whatever is left as a right shift.
static bool IsFoldableKind(int nOp) {
    switch (nOp) {
    case OP_MUL: case OP_ADD: case OP_SUB: case OP_DIV: case OP_AND: case OP_OR: case OP_XOR:
    case OP_SHIFTL: case OP_SHIFTR:
        return true;
    default:
        return false;
    }
}

int IsConstant(const TreeNode* node) {
    // A missing operand counts as one non-constant leaf, so FoldConstant leaves such a tree alone
    // and never brings Eval to a null child.
    if (node == nullptr) return 1;
    if (IsFoldableKind(node->nOp)) return IsConstant(node->pnLeft) + IsConstant(node->pnRight);
    if (node->nOp == LF_CONSTANT) return (node->pSym && (node->pSym->nFlags & FLAG_ALIAS)) ? 1 : 0;
    if (node->nOp == LF_NUMBER) return 0;
    return 1;
}

uint32_t Eval(const TreeNode* node) {
    if (node == nullptr) {
        g_writer.Error("Not a constant expression.");
        return 0;
    }
    switch (node->nOp) {
    case LF_NUMBER: return node->nValue;
    case LF_CONSTANT: return node->pSym ? node->pSym->wValue : 0;
    default: break;
    }
    if (!IsFoldableKind(node->nOp)) {
        g_writer.Error("Not a constant expression.");
        return 0;
    }
    // Both sides are 32-bit unsigned, so 3 - 5 gives 0FFFFFFFEh here, which FoldConstant cuts to
    // 0FFFEh.
    const uint32_t right = Eval(node->pnRight);
    const uint32_t left = Eval(node->pnLeft);
    switch (node->nOp) {
    case OP_MUL: return left * right;
    case OP_ADD: return left + right;
    case OP_SUB: return left - right;
    case OP_DIV:
        if (right == 0) {
            const TreeNode* at = node->pnLeft;
            g_writer.ErrorFileLine(at->nLine, at->pszFile, "Eval: Divide by Zero while constant folding.");
            if (g_ctx.wFlags & FLAG_VERBOSE) g_writer.ShowSourceLine(at->pSrc, at->nLine);
            return 0;
        }
        return left / right;
    case OP_AND: return left & right;
    case OP_OR: return left | right;
    case OP_XOR: return left ^ right;
    // C++ leaves a shift by 32 or more undefined; with the modulo, 1 << 33 gives 2.
    case OP_SHIFTL: return left << (right % 32);
    default: return left >> (right % 32);  // OP_SHIFTR
    }
}

TreeNode* FoldConstant(TreeNode* node) {
    if (node == nullptr || !IsFoldableKind(node->nOp) || !(g_ctx.wFlags & FLAG_FOLD_CONSTANTS) ||
        IsConstant(node) != 0)
        return node;
    TreeNode* leaf = MakeNumber(static_cast<uint16_t>(Eval(node)));
    // Eval reports a zero divisor at the left operand's position, and that operand may itself be a
    // folded leaf, so the position is copied before FreeTree releases the node. Callers must go on
    // with the returned pointer.
    leaf->nLine = node->nLine;
    leaf->pSrc = node->pSrc;
    leaf->pszFile = node->pszFile;
    FreeTree(node);
    return leaf;
}

TreeNode* BuildBinary(int nOp, TreeNode* left, TreeNode* right) {
    if (g_ctx.nPass == 0) return nullptr;
    return FoldConstant(MakePair(nOp, left, right));
}

TreeNode* BuildUnary(int nOp, TreeNode* operand) {
    if (g_ctx.nPass == 0) return nullptr;
    // The 0 keeps pnLeft non-null, which RequireOperands insists on before GenOperator writes
    // anything.
    return MakePair(nOp, MakeNumber(0), operand);
}

}  // namespace qlx
