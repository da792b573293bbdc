// The tree builders that the parser's actions call while Pass 2 runs: command statements,
// conditions, FOR loops, lists and tree copies. In Pass 1 every builder returns nullptr.
#pragma once

#include <initializer_list>
#include <vector>

#include "codegen/TreeNode.h"

namespace qlx {

// A command statement (473) over a command node for nCmd whose operand list holds the non-null
// operands in the given order: one operand alone, or a left-leaning chain of list pairs.
TreeNode* BuildCommand(int nCmd, std::initializer_list<TreeNode*> operands = {});
TreeNode* BuildCommand(int nCmd, const std::vector<TreeNode*>& operands);
// The same with one extra operand, written after all others.
TreeNode* BuildCommandExtra(int nCmd, const std::vector<TreeNode*>& operands, TreeNode* extra);

// A command that stores a result into pnVar, one of the operands. An array element with a
// computed index becomes a result temporary in the command plus an AIN store, returned as a
// list pair (command statement , AIN).
TreeNode* BuildCommandOutVar(TreeNode* pnVar, int line, int nCmd,
                             std::initializer_list<TreeNode*> operands);
TreeNode* BuildCommandOutVar(TreeNode* pnVar, int line, int nCmd,
                             const std::vector<TreeNode*>& operands);

// The AIN node that stores the result temporary `result` into the array element `element`
// (an AOUT node). The lowering builders use it for their array-element outputs.
TreeNode* BuildResultStore(TreeNode* element, TreeNode* result);

// IF, WHILE or UNTIL with its condition changed so that it holds when the written one is false.
TreeNode* BuildCondition(int kind, TreeNode* condition);

// A FOR node; sign is '-' for a downward loop (STEP - n), anything else for upward.
TreeNode* BuildFor(int kind, TreeNode* initial, TreeNode* limit, TreeNode* step, int sign);

// 1 when node is a variable leaf, an AOUT or an AIN node; else 0, with a message unless the
// node is null.
int CheckVarParam(int line, int number, TreeNode* node);

// The list rebuilt to start with `first` (or, when null, with its own first element) and go
// on with its elements in source order.
TreeNode* BuildList(TreeNode* first, TreeNode* list);
// The elements of a chain of list pairs in source order; a single element stands alone.
std::vector<TreeNode*> CollectList(TreeNode* list);

// A deep copy; leaves follow the copying rules of the node kinds.
TreeNode* CopyTree(const TreeNode* node);
// Nodes belong to the compile's node store and live until the next compile starts, so freeing
// a subtree gives nothing back; the call stays so that callers state where a tree is dropped.
void FreeTree(TreeNode* node);

}  // namespace qlx
