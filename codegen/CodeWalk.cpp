// The code walk over statements. A source-line marker shows its line as a comment before the
// statement's code; an ASM block is bracketed by the ASM? and ENDASM? macros.
#include "codegen/CodeWalk.h"

#include <vector>

#include "codegen/Commands.h"
#include "codegen/ControlFlow.h"
#include "codegen/Expressions.h"
#include "codegen/Operands.h"
#include "diagnostics/AsmWriter.h"

namespace qlx {

namespace {

void GenAsmBlock(const TreeNode* node) {
    RegisterMacro("ASM?");
    g_writer.Instruction("ASM?");
    // An @ line's text is the rest of its line: it starts a line of its own, not the macro's
    // operands. An ASM block's text begins with the end of the ASM line already.
    if (!node->text.empty() && node->text.front() != '\n') g_writer.LineFeeds(1);
    g_writer.String(node->text);
    RegisterMacro("ENDASM?");
    g_writer.Instruction("ENDASM?");
}

void GenLocation(const TreeNode* node) {
    if (node->pnLeft == nullptr) return;
    WriteOperation("ORG", {node->pnLeft});
}

}  // namespace

// A program's statements hang from one chain of pairs with as many links as statements (built
// to the left by the parser, to the right by some builders), so chains are walked in loops:
// recursing along them would run out of stack on long programs.
void GenTree(TreeNode* node) {
    while (node != nullptr && (node->nOp == ST_SEQUENCE || node->nOp == ST_LIST || node->nOp == ST_SOURCELINE)) {
        if (node->nOp == ST_SOURCELINE) {
            g_writer.SourceComment(node->pSrc, node->nLine, node->pszFile);
            node = node->pnLeft;
            continue;
        }
        std::vector<TreeNode*> spine;
        TreeNode* leftmost = node;
        for (; leftmost != nullptr && leftmost->nOp == node->nOp; leftmost = leftmost->pnLeft) spine.push_back(leftmost);
        GenTree(leftmost);
        for (std::size_t link = spine.size() - 1; link > 0; --link) GenTree(spine[link]->pnRight);
        node = spine.front()->pnRight;
    }
    if (node == nullptr) return;
    switch (node->nOp) {
    case ST_ASSIGN:
        SetBuildPosition(node);
        GenAssignment(node);
        return;
    case ST_COMMAND:
        SetBuildPosition(node);
        GenCommand(node->pnLeft);
        return;
    case ST_IF: SetBuildPosition(node); GenIf(node); return;
    case ST_ELSE: GenElse(node); return;
    case ST_ELSEIF: SetBuildPosition(node); GenElseIf(node); return;
    case ST_ENDIF: GenEndif(node); return;
    case ST_WHILE: SetBuildPosition(node); GenWhile(node); return;
    case ST_WEND: GenWend(node); return;
    case ST_REPEAT: GenRepeat(node); return;
    case ST_UNTIL: SetBuildPosition(node); GenUntil(node); return;
    case ST_FOR: SetBuildPosition(node); GenFor(node); return;
    case ST_NEXT: SetBuildPosition(node); GenNext(node); return;
    case ST_SELECT: SetBuildPosition(node); GenSelect(node); return;
    case ST_CASE: SetBuildPosition(node); GenCase(node); return;
    case ST_CASEELSE: GenCaseElse(node); return;
    case ST_ENDSELECT: GenEndSelect(node); return;
    case ST_LABELDEF: WriteLabelDefNode(node); return;
    case ST_ASM: GenAsmBlock(node); return;
    case ST_LOCATION: GenLocation(node); return;
    case ST_EMPTY:
    case ST_DATAREPEAT:
    case ST_DATARESERVE:
    case ST_DATALABEL:
    case LF_IS:
    case LF_RESULTTEMP:
    case LF_TEMPREF:
    case LF_NUMBER:
    case LF_VARIABLE:
    case LF_LABEL:
    case LF_CONSTANT:
    case LF_ADDRESS:
    case LF_MODIFIER:
        return;
    case OP_AIN:
        GenArrayStore(node);
        return;
    default:
        GenOperator(node);
        return;
    }
}

void GenCode(TreeNode* root) {
    ResetControlStack();
    g_writer.LineFeeds(1);
    GenTree(root);
}

}  // namespace qlx
