// Shared pieces of the lowering builders. Limits are checked on the elements actually present,
// so that holes the parser has already reported do not count.
#include "codegen/CommandLoweringKit.h"

#include "codegen/Builders.h"
#include "codegen/Commands.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"

namespace qlx::lowering {

// Gives the builders their common steps: flatten a list, check its length, take attached values
// off the items, build commands and append them to one chain. Add ignores a null statement and
// keeps a first statement bare, so a pair appears only from the second one on. ReadInto and
// CommandOf belong together: the first may return a pair of command and store, and the second
// finds the command in either shape.
void StatementSequence::Add(TreeNode* statement) {
    if (statement == nullptr) return;
    root_ = root_ ? MakePair(ST_SEQUENCE, root_, statement) : statement;
}

TreeNode* StatementSequence::Result() const { return root_ ? root_ : NewNode(ST_EMPTY); }

std::vector<TreeNode*> ListItems(TreeNode* list) {
    std::vector<TreeNode*> items;
    for (TreeNode* item : CollectList(list))
        if (item != nullptr) items.push_back(item);
    return items;
}

bool WithinLimit(size_t count, int limit, int nCmd, int line) {
    // A list of exactly limit elements passes; with a limit of 256 the first refused length is
    // 257.
    if (count <= static_cast<size_t>(limit)) return true;
    g_writer.ErrorFileLine(line, g_ctx.pszSource, "Maximum (%d) list items exceeded in %s.", limit,
                           Locate(nCmd).c_str());
    return false;
}

TreeNode* Detach(TreeNode* item) {
    if (item == nullptr) return nullptr;
    TreeNode* value = item->pnDest;
    item->pnDest = nullptr;
    return value;
}

TreeNode* CommandOf(TreeNode* statement) {
    // In a pair made by ReadInto the command is on the left and the store on the right.
    if (statement != nullptr && statement->nOp == ST_LIST) statement = statement->pnLeft;
    return statement != nullptr && statement->nOp == ST_COMMAND ? statement->pnLeft : nullptr;
}

TreeNode* ReadInto(int nCmd, std::vector<TreeNode*> operands, TreeNode* target, TreeNode* extra,
                   uint32_t resultType) {
    if (target == nullptr || target->nOp != OP_AOUT) return BuildCommandExtra(nCmd, operands, extra);
    TreeNode* result = MakeResultTemp(resultType);
    // Operands are matched by node identity, not by content. The vector is a copy, so the caller's
    // operands stay unchanged while target itself is kept for the store.
    for (TreeNode*& operand : operands)
        if (operand == target) operand = result;
    return MakePair(ST_LIST, BuildCommandExtra(nCmd, operands, extra), BuildResultStore(target, result));
}

uint32_t ElementResultType(const TreeNode* element) {
    const TreeNode* array = element ? element->pnLeft : nullptr;
    // An element whose array is not a plain variable leaf with a symbol is treated as a word.
    const bool byteArray = array != nullptr && array->nOp == LF_VARIABLE && array->pSym != nullptr &&
                           (array->pSym->nFlags & TYPE_MASK) == TYPE_BYTE;
    return byteArray ? TYPE_BYTE : TYPE_WORD;
}

uint32_t VariableBaseType(const TreeNode* node) {
    if (node == nullptr || node->nOp != LF_VARIABLE || node->pSym == nullptr) return 0;
    return node->pSym->nFlags & TYPE_MASK;
}

}  // namespace qlx::lowering
