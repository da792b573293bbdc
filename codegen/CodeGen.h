// The Code Gen driver: typing, the DEFINE, RAM and data sections, the INCLUDE lines of the
// macro and library files, the code walk and the closing check of block nesting.
#pragma once

#include "codegen/TreeNode.h"

namespace qlx {

// Code Gen over a program tree: 0 when the code was written, -1 when the tree is null
// (nothing is written) or blocks were left open. Errors counted on the way decide the
// compile's result, not this one.
int CodeGen(TreeNode* root);

// Code Gen over the program tree that Pass 2 left.
int RunCodeGen();

}  // namespace qlx
