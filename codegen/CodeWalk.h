// The code walk: one pass over the typed program tree that writes the code of every statement
// in order, dispatching to expressions, block statements and commands.
#pragma once

#include "codegen/TreeNode.h"

namespace qlx {

// Writes the code of the node and everything below it.
void GenTree(TreeNode* node);

// The code section of the output: a newline, then the code of the whole program. Starts with
// an empty control stack; the open blocks left afterwards are CheckBlockNesting's.
void GenCode(TreeNode* root);

}  // namespace qlx
