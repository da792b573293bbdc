// The code walk over statements. A source-line marker shows its line as a comment before the
// statement's code; an ASM block is bracketed by the ASM? and ENDASM? macros.
#include "codegen/CodeWalk.h"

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
    g_writer.String(node->text);
    RegisterMacro("ENDASM?");
    g_writer.Instruction("ENDASM?");
}

void GenLocation(const TreeNode* node) {
    if (node->pnLeft == nullptr) return;
    WriteOperation("ORG", {node->pnLeft});
}

}  // namespace

void GenTree(TreeNode* node) {
    if (node == nullptr) return;
    switch (node->nOp) {
    case ST_SEQUENCE:
    case ST_LIST:
        GenTree(node->pnLeft);
        GenTree(node->pnRight);
        return;
    case ST_SOURCELINE:
        g_writer.SourceComment(node->pSrc, node->nLine, node->pszFile);
        GenTree(node->pnLeft);
        return;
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
