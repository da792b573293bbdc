// Constant folding of expressions: which trees are compile-time constants and their value in
// 32-bit unsigned arithmetic, and the operator builders that fold as they build.
#pragma once

#include <cstdint>

#include "codegen/TreeNode.h"

namespace qlx {

// The number of leaves that are not compile-time constants; 0 means the tree can be folded.
int IsConstant(const TreeNode* node);
// The value of a constant tree, right operand first. A division by zero and a kind that is not
// constant are reported and give 0.
uint32_t Eval(const TreeNode* node);

// A two-operand operator node; with constant folding on (wFlags bit 1) and a constant tree it
// is replaced at once by a word number leaf holding the value modulo 65536.
TreeNode* BuildBinary(int nOp, TreeNode* left, TreeNode* right);
// A one-operand operator node (operand in pnRight, a word number 0 in pnLeft); never folded.
TreeNode* BuildUnary(int nOp, TreeNode* operand);
// Replaces a constant tree by its number leaf when folding is on; otherwise returns it.
TreeNode* FoldConstant(TreeNode* node);

}  // namespace qlx
