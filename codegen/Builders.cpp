// The tree builders of the parser's actions. Messages go to the source file being compiled at
// the line the action passes; in Pass 1 nothing is built and nothing is reported.
#include "codegen/Builders.h"

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"

namespace qlx {

namespace {

// Passes count from 0, so Pass 1 is nPass 0.
bool InPassOne() { return g_ctx.nPass == 0; }

// Null operands are skipped and leave no gap. The operands a, null, b, c give the pairs ((a, b),
// c), one operand comes back without a pair, and none gives null.
TreeNode* ChainOperands(TreeNode* const* begin, TreeNode* const* end) {
    TreeNode* list = nullptr;
    for (auto it = begin; it != end; ++it) {
        TreeNode* operand = *it;
        if (operand == nullptr) continue;
        list = list ? MakePair(ST_LIST, list, operand) : operand;
    }
    return list;
}

// The ST_COMMAND node is what the code walk recognises; it hands the command node on its left to
// GenCommand. Operands hang to the left of that command node and the extra operand to its right.
TreeNode* CommandStatement(int nCmd, TreeNode* list, TreeNode* extra) {
    TreeNode* command = NewNode(nCmd);
    command->pnLeft = list;
    command->pnRight = extra;
    TreeNode* statement = NewNode(ST_COMMAND);
    statement->pnLeft = command;
    return statement;
}

bool IsVariableNode(const TreeNode* node) {
    return node != nullptr &&
           (node->nOp == LF_VARIABLE || node->nOp == OP_AOUT || node->nOp == OP_AIN);
}

}  // namespace

TreeNode* BuildCommand(int nCmd, std::initializer_list<TreeNode*> operands) {
    if (InPassOne()) return nullptr;
    return CommandStatement(nCmd, ChainOperands(operands.begin(), operands.end()), nullptr);
}

TreeNode* BuildCommand(int nCmd, const std::vector<TreeNode*>& operands) {
    if (InPassOne()) return nullptr;
    return CommandStatement(nCmd, ChainOperands(operands.data(), operands.data() + operands.size()),
                            nullptr);
}

TreeNode* BuildCommandExtra(int nCmd, const std::vector<TreeNode*>& operands, TreeNode* extra) {
    if (InPassOne()) return nullptr;
    return CommandStatement(nCmd, ChainOperands(operands.data(), operands.data() + operands.size()),
                            extra);
}

// The new node takes over the element's two subtrees without copying them, so element and store
// share them afterwards.
TreeNode* BuildResultStore(TreeNode* element, TreeNode* result) {
    if (InPassOne()) return nullptr;
    TreeNode* store = MakePair(OP_AIN, element->pnLeft, element->pnRight);
    store->pnResult = result;
    return store;
}

TreeNode* BuildCommandOutVar(TreeNode* pnVar, int line, int nCmd,
                             std::initializer_list<TreeNode*> operands) {
    return BuildCommandOutVar(pnVar, line, nCmd, std::vector<TreeNode*>(operands));
}

// pnVar must be the very node that stands in the operands, since it is found by pointer and not by
// content. For operands (x, e) with e an array element, the command gets (x, t), and the list pair
// places the store of t into e after it.
TreeNode* BuildCommandOutVar(TreeNode* pnVar, int line, int nCmd,
                             const std::vector<TreeNode*>& operands) {
    if (InPassOne()) return nullptr;
    // A null pnVar ends here too. The empty statement keeps the tree whole, and the code walk
    // writes nothing for it.
    if (!IsVariableNode(pnVar)) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "Output parameter must be a variable.");
        return NewNode(ST_EMPTY);
    }
    // Other variable nodes stay in the operand list as they are, and no temporary is taken.
    if (pnVar->nOp != OP_AOUT) return BuildCommand(nCmd, operands);

    // The replacement is made in a copy, so the caller's operand list stays as it was.
    std::vector<TreeNode*> changed = operands;
    TreeNode* result = MakeResultTemp(TYPE_WORD);
    bool matched = false;
    for (TreeNode*& operand : changed) {
        if (operand == pnVar) {
            operand = result;
            matched = true;
            break;
        }
    }
    if (!matched) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "INTERNAL: BuildCommandOutVar, pnVar not matched.");
        return BuildCommand(nCmd, operands);
    }
    // The store names the temporary it stores, so that temporaries taken by the element's own
    // index expression cannot be mistaken for the command's result.
    return MakePair(ST_LIST, BuildCommand(nCmd, changed), BuildResultStore(pnVar, result));
}

// A condition that IsSimpleCondition accepts goes into the statement as it is; others are turned
// round first. A missing condition counts as the number 0.
TreeNode* BuildCondition(int kind, TreeNode* condition) {
    if (InPassOne()) return nullptr;
    if (condition == nullptr) condition = MakeNumber(0);
    if (!IsSimpleCondition(condition)) {
        // The operator is changed in the node itself, so the caller's tree changes as well.
        // InverseComparison returns 0 for an operator without an inverse; such a value is compared
        // with 0 instead.
        if (int inverse = InverseComparison(condition->nOp)) {
            condition->nOp = inverse;
        } else {
            condition = MakePair(OP_CMPF, MakeNumber(0), condition);
        }
    }
    TreeNode* statement = NewNode(kind);
    statement->pnLeft = condition;
    return statement;
}

TreeNode* BuildFor(int kind, TreeNode* initial, TreeNode* limit, TreeNode* step, int sign) {
    if (InPassOne()) return nullptr;
    // A failed assignment has been reported by its own action already.
    if (initial == nullptr || initial->nOp != ST_ASSIGN || initial->pnLeft == nullptr)
        return NewNode(ST_EMPTY);
    const bool down = sign == '-';
    TreeNode* counter = initial->pnLeft;
    if (counter->nOp == OP_AOUT) {
        g_writer.ErrorFileLine(initial->nLine, g_ctx.pszSource,
                               "Arrays are not allowed to be used as FOR ... NEXT counter variables.");
        return NewNode(ST_EMPTY);
    }
    // The loop's test and increment use the counter again beyond the written assignment, so its
    // symbol gets one more use.
    if (counter->pSym) counter->pSym->nUses++;
    if (step == nullptr) step = MakeNumber(1);
    if (limit == nullptr) limit = MakeNumber(0);

    // This test holds when the loop is over. FOR i = 1 TO 3 ends once i is 4, above the limit;
    // from 10 down to 4 in steps of 3, i takes 10, 7 and 4 and ends at 1, below it.
    TreeNode* exitTest = MakePair(down ? OP_CMPLT : OP_CMPGT, counter, limit);
    // The step is kept as written and the direction picks addition or subtraction. The same
    // counter node serves the assignment, the test and the increment; it is not copied.
    TreeNode* increment = MakePair(ST_ASSIGN, counter, MakePair(down ? OP_SUB : OP_ADD, counter, step));
    TreeNode* loop = NewNode(kind);
    loop->pnLeft = initial;
    loop->pnRight = exitTest;
    loop->pnDest = increment;
    return loop;
}

int CheckVarParam(int line, int number, TreeNode* node) {
    if (node == nullptr) return 0;
    if (IsVariableNode(node)) return 1;
    g_writer.ErrorFileLine(line, g_ctx.pszSource, "Parameter #%d is not a variable.", number);
    return 0;
}

// Pairs are followed down their left links, which yields the last element first: ((a, b), c) gives
// c, b, a, and the final reversal restores a, b, c. A null list gives an empty vector. A list
// hanging on the right of a pair is not opened but counts as one element.
std::vector<TreeNode*> CollectList(TreeNode* list) {
    std::vector<TreeNode*> reversed;
    TreeNode* node = list;
    while (node != nullptr && node->nOp == ST_LIST) {
        reversed.push_back(node->pnRight);
        node = node->pnLeft;
    }
    if (node != nullptr) reversed.push_back(node);
    return std::vector<TreeNode*>(reversed.rbegin(), reversed.rend());
}

TreeNode* BuildList(TreeNode* first, TreeNode* list) {
    if (InPassOne()) return nullptr;
    constexpr size_t kMaxElements = 256;
    std::vector<TreeNode*> elements = CollectList(list);
    // `first` is not part of this count. The message does not stop the building, so the caller
    // still gets the whole list.
    if (elements.size() > kMaxElements) {
        const TreeNode* where = first ? first : elements.front();
        g_writer.ErrorFileLine(where->nLine, g_ctx.pszSource, "List has more than %d elements.",
                               static_cast<int>(kMaxElements));
    }
    size_t next = 0;
    TreeNode* result = first;
    // Without `first`, the list's own first element starts the result and next moves past it, so
    // it is not added twice. When both are missing the result is null.
    if (result == nullptr) {
        if (elements.empty()) return nullptr;
        result = elements[next++];
    }
    for (; next < elements.size(); ++next) result = MakePair(ST_LIST, result, elements[next]);
    return result;
}

// Links are copied recursively, while symbols stay shared between the copy and the original.
// Numbers and symbol leaves keep their source position; nodes of the default case get theirs
// cleared.
TreeNode* CopyTree(const TreeNode* node) {
    if (node == nullptr) return nullptr;
    auto leafCopy = [node]() {
        TreeNode* copy = NewNode(node->nOp);
        copy->nLine = node->nLine;
        copy->pSrc = node->pSrc;
        copy->pszFile = node->pszFile;
        return copy;
    };
    switch (node->nOp) {
    case LF_IS:
    case LF_TEMPREF:
    case LF_NUMBER: {
        TreeNode* copy = leafCopy();
        copy->nType = TYPE_WORD;
        // Only a temporary reference carries a temporary's number; the other two kinds get 0.
        copy->nTemp = node->nOp == LF_TEMPREF ? node->nTemp : 0;
        copy->nValue = node->nValue;
        return copy;
    }
    case LF_VARIABLE:
    case LF_CONSTANT:
    case LF_ADDRESS: {
        TreeNode* copy = leafCopy();
        copy->pSym = node->pSym;
        // The type is read afresh from the symbol's flags and not from the node copied, with 0
        // when there is no symbol.
        copy->nType = node->pSym ? node->pSym->nFlags : 0;
        if (node->nOp == LF_VARIABLE) copy->nOffset = node->nOffset;
        return copy;
    }
    default: {
        TreeNode* copy = NewNode(node->nOp);
        copy->nLine = 0;
        copy->pSrc = nullptr;
        copy->pszFile.clear();
        // What a leaf holds besides its links (a label's Symbol, a block's text) is part of it.
        copy->pSym = node->pSym;
        copy->nValue = node->nValue;
        copy->nOffset = node->nOffset;
        copy->text = node->text;
        copy->pnLeft = CopyTree(node->pnLeft);
        copy->pnRight = CopyTree(node->pnRight);
        copy->pnDest = CopyTree(node->pnDest);
        return copy;
    }
    }
}

void FreeTree(TreeNode* /*node*/) {}

}  // namespace qlx
