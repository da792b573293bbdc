// The typing pass: before any code is written it gives every expression node its type and
// decides which intermediate results live in the word temporaries T1, T2, ...
#pragma once

#include "codegen/TreeNode.h"

namespace qlx {

// Types the subtree; `direct` tells that the caller takes the node's result straight into a
// destination of its own. Returns non-zero when the node's value ends up in a temporary.
int TypeTree(TreeNode* node, int direct);
// The next temporary number; raises the highest number taken so far.
int NewTemp();

// Starts a Code Gen run's typing state (temporary numbers from 0, no open SELECT CASE), types
// the whole tree and returns the highest temporary number taken: the count of temporaries
// that variable allocation reserves.
int TypeProgram(TreeNode* root);
int HighestTemp();

// Open SELECT CASE statements whose temporary number the typing pass keeps at most.
constexpr int kSelectSaveDepth = 256;

}  // namespace qlx
