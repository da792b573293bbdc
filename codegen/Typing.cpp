// The typing pass. Temporaries are numbered from the same start for every statement; an
// operation takes over a child's temporary, so a chain of operations reuses one temporary.
#include "codegen/Typing.h"

#include <algorithm>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/GlobalState.h"

namespace qlx {

namespace {

int s_current = 0;
int s_highest = 0;
// The temporary number at each open SELECT CASE: its CASE items are typed from there, so that
// they do not reuse the subject's temporary.
std::vector<int> s_selectSave;

StateReset s_reset([] {
    s_current = 0;
    s_highest = 0;
    s_selectSave.clear();
});

int TypeAssignment(TreeNode* node) {
    TreeNode* target = node->pnLeft;
    TreeNode* value = node->pnRight;
    const bool element = target != nullptr && target->nOp == OP_AOUT;
    int result = TypeTree(value, !element && IsSimpleExpression(value) ? 1 : 0);
    if (element) {
        TypeTree(target->pnLeft, 0);
        TypeTree(target->pnRight, 0);
        node->nType = target->pnLeft ? target->pnLeft->nType : 0;
    } else if (target != nullptr && target->nOp == LF_VARIABLE) {
        target->nType = target->pSym ? target->pSym->nFlags : 0;
        if (target->nType == 0)
            g_writer.Fatal("Variable '%s' undeclared", target->pSym ? target->pSym->pszName.c_str() : "");
        node->nType = target->nType;
    } else {
        if (target == nullptr || target->nType == 0) g_writer.Fatal("Untyped node!");
        node->nType = target->nType;
    }
    return result;
}

// A jump-form IF whose condition is neither a simple condition nor a comparison is tested on
// its value, so that value needs a temporary even when it is a simple expression.
bool NeedsValueTest(const TreeNode* ifNode) {
    const TreeNode* condition = ifNode->pnLeft;
    return ifNode->pnRight != nullptr && condition != nullptr && !IsSimpleCondition(condition) &&
           !IsComparison(condition->nOp);
}

int TypeOperator(TreeNode* node, int direct) {
    const int childDirect = IsSimpleExpression(node) ? 1 : 0;
    TreeNode* left = node->pnLeft;
    TreeNode* right = node->pnRight;
    const int leftTemp = left ? TypeTree(left, childDirect) : 0;
    const int rightTemp = right ? TypeTree(right, childDirect) : 0;
    if (right == nullptr)
        node->nType = left ? left->nType : 0;
    else
        node->nType = (left != nullptr && left->nType == right->nType) ? left->nType : TYPE_WORD;
    if (rightTemp)
        node->nTemp = right->nTemp;
    else if (leftTemp)
        node->nTemp = left->nTemp;
    else
        node->nTemp = direct ? 0 : NewTemp();
    return node->nTemp;
}

// Chains of pairs are as long as the program, so they are walked in loops, not recursively.
// Each statement of a sequence starts from the temporaries in use where the sequence began.
int TypeChain(TreeNode* node) {
    int highest = 0;
    while (node != nullptr && (node->nOp == ST_SEQUENCE || node->nOp == ST_LIST || node->nOp == ST_SOURCELINE)) {
        const int saved = s_current;
        const int kind = node->nOp;
        std::vector<TreeNode*> spine;
        TreeNode* leftmost = node;
        for (; leftmost != nullptr && leftmost->nOp == kind; leftmost = leftmost->pnLeft) spine.push_back(leftmost);
        highest = std::max(highest, TypeTree(leftmost, 0));
        for (std::size_t link = spine.size(); link-- > 0;) {
            if (kind == ST_SEQUENCE) {
                s_current = saved;
                spine[link]->nTemp = 0;
            }
            if (link > 0) highest = std::max(highest, TypeTree(spine[link]->pnRight, 0));
        }
        node = spine.front()->pnRight;
    }
    return std::max(highest, TypeTree(node, 0));
}

}  // namespace

int NewTemp() {
    ++s_current;
    s_highest = std::max(s_highest, s_current);
    return s_current;
}

int TypeTree(TreeNode* node, int direct) {
    if (node == nullptr) return 0;
    if (node->nOp >= kFirstBadNodeKind) g_writer.Fatal("Internal: Bad parse tree nOp value.");
    switch (node->nOp) {
    case ST_SEQUENCE:
    case ST_LIST:
    case ST_SOURCELINE:
        return TypeChain(node);
    case ST_ASSIGN:
        return TypeAssignment(node);
    case ST_IF:
        TypeTree(node->pnLeft, !NeedsValueTest(node) && IsSimpleExpression(node->pnLeft) ? 1 : 0);
        return 0;
    case ST_WHILE:
    case ST_UNTIL:
    case ST_ELSEIF:
        TypeTree(node->pnLeft, IsSimpleExpression(node->pnLeft) ? 1 : 0);
        return 0;
    case ST_FOR:
        TypeTree(node->pnDest, IsSimpleExpression(node->pnDest) ? 1 : 0);
        TypeTree(node->pnLeft, IsSimpleExpression(node->pnLeft) ? 1 : 0);
        TypeTree(node->pnRight, IsSimpleExpression(node->pnRight) ? 1 : 0);
        return 0;
    case ST_SELECT:
        TypeTree(node->pnLeft, 0);
        // Kept even beyond the limit so that every END SELECT still pairs with its SELECT.
        s_selectSave.push_back(s_current);
        if (static_cast<int>(s_selectSave.size()) > kSelectSaveDepth)
            g_writer.ErrorFileLine(node->nLine, node->pszFile,
                                   "SELECT CASE nested too deeply (more than %d open SELECT CASE statements).",
                                   kSelectSaveDepth);
        return 0;
    case ST_CASE:
        if (!s_selectSave.empty()) {
            const int saved = s_current;
            s_current = s_selectSave.back();
            TypeTree(node->pnLeft, 0);
            s_current = saved;
        }
        return 0;
    case ST_ENDSELECT:
        if (!s_selectSave.empty()) s_selectSave.pop_back();
        return 0;
    case ST_COMMAND: {
        const TreeNode* command = node->pnLeft;
        if (command == nullptr) return 0;
        const int list = TypeTree(command->pnLeft, 0);
        const int extra = TypeTree(command->pnRight, 0);
        return std::max(list, extra);
    }
    case LF_VARIABLE:
        node->nType = node->pSym ? node->pSym->nFlags : 0;
        if (node->nType == 0)
            g_writer.Fatal("Internal: Undeclared variable (%s)", node->pSym ? node->pSym->pszName.c_str() : "");
        return 0;
    case LF_RESULTTEMP:
        node->nTemp = NewTemp();
        return node->nTemp;
    case LF_TEMPREF:
        return 0;
    case LF_IS:
    case LF_NUMBER:
    case LF_LABEL:
    case LF_CONSTANT:
    case LF_ADDRESS:
    case LF_MODIFIER:
    case ST_ELSE:
    case ST_ENDIF:
    case ST_WEND:
    case ST_REPEAT:
    case ST_NEXT:
    case ST_CASEELSE:
    case ST_LABELDEF:
    case ST_ASM:
    case ST_LOCATION:
    case ST_DATAREPEAT:
    case ST_DATARESERVE:
    case ST_DATALABEL:
    case ST_EMPTY:
        node->nTemp = 0;
        return 0;
    default:
        return TypeOperator(node, direct);
    }
}

int TypeProgram(TreeNode* root) {
    s_current = 0;
    s_highest = 0;
    s_selectSave.clear();
    TypeTree(root, 0);
    return s_highest;
}

int HighestTemp() { return s_highest; }

}  // namespace qlx
