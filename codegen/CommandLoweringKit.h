// Shared pieces of the lowering builders: the statement sequence they return, list items in
// source order with their limit, and commands that read into a variable or an array element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codegen/TreeNode.h"

namespace qlx::lowering {

// Collects statements into a left-leaning chain of sequence pairs: ((s1 ; s2) ; s3).
class StatementSequence {
public:
    void Add(TreeNode* statement);
    // The chain, or an empty statement when nothing was added.
    TreeNode* Result() const;

private:
    TreeNode* root_ = nullptr;
};

// The elements of a list in source order, without the holes of missing elements.
std::vector<TreeNode*> ListItems(TreeNode* list);

// True when `count` items fit into `limit`; otherwise reports the limit with the command's name.
bool WithinLimit(size_t count, int limit, int nCmd, int line);

// The value hanging from an item's pnDest (a bit count, key or STR count), taken off the item so
// that an item that is an expression computes into its own temporary.
TreeNode* Detach(TreeNode* item);

// The command of a statement made by BuildCommand, or of the pair (command , store).
TreeNode* CommandOf(TreeNode* statement);

// A command whose operand `target` receives a value. When the target is an array element with a
// computed index (AOUT), a result temporary of `resultType` takes its place in the operands and
// an AIN store of it follows; the two stay one list pair. `target` must be one of `operands`.
TreeNode* ReadInto(int nCmd, std::vector<TreeNode*> operands, TreeNode* target, TreeNode* extra,
                   uint32_t resultType);

// TYPE_BYTE for an element of a byte array, else TYPE_WORD.
uint32_t ElementResultType(const TreeNode* element);

// The Symbol's base type of a variable leaf (TYPE_BIT, TYPE_BYTE, TYPE_WORD), 0 for anything else.
uint32_t VariableBaseType(const TreeNode* node);

}  // namespace qlx::lowering
