// The node store of a compile and the small node makers and kind tests.
// A deque keeps every node at a fixed address while the store grows.
#include "codegen/TreeNode.h"

#include <deque>
#include <new>

#include "diagnostics/AsmWriter.h"
#include "driver/GlobalState.h"
#include "frontend/TokenNumbers.h"

namespace qlx {

// Creates, stores and classifies the parse-tree nodes that the parser and code generation share.
// The makers here go through NewNode, which appends to one store and stamps the current build
// position, so SetBuildPosition has to run before the nodes it should describe. The makers then
// fill in only the fields their kind uses. The kind tests read nOp and direct operands without
// changing a node, and the typing pass uses them to decide which values need a temporary.
static_assert(OP_CMPEQ == TK_EQ && OP_CMPNE == TK_NOTEQ && OP_CMPLT == TK_LT && OP_CMPGT == TK_GT);
static_assert(OP_CMPLE == TK_LTEQ && OP_CMPGE == TK_GTEQ && OP_CMPT == TK_CMPT && OP_CMPF == TK_CMPF);
static_assert(OP_AIN == TK_AIN && OP_AOUT == TK_AOUT && OP_UMINUS == TK_UMINUS && OP_LNOT == TK_NOT);
// The header spells the kinds as plain numbers, so a renumbered token stops the build here instead
// of silently turning one kind into another.
static_assert(ST_IF == TK_IF && ST_FOR == TK_FOR && ST_NEXT == TK_NEXT && ST_CASE == TK_CASE);
static_assert(ST_COMMAND == TK_COMMANDX && OP_NEXTM == TK_NEXTM && OP_NEXTSTEP == TK_NEXTX);
static_assert(LF_IS == TK_IS && LF_NUMBER == TK_NUMBER && LF_VARIABLE == TK_VARNAME);

namespace {

struct BuildPosition {
    int nLine = 0;
    FILE* pSrc = nullptr;
    SourceName pszFile;
};

std::deque<TreeNode> s_nodes;
BuildPosition s_position;
TreeNode* s_programTree = nullptr;

// Clearing the store destroys the nodes, so the root pointer must be dropped with them, and no
// TreeNode pointer may be kept across a reset.
StateReset s_reset([] {
    s_nodes.clear();
    s_position = BuildPosition{};
    s_programTree = nullptr;
});

}  // namespace

void SetBuildPosition(int line, FILE* src, const std::string& file) {
    s_position.nLine = line;
    s_position.pSrc = src;
    s_position.pszFile = file;
}

// A null node leaves the current position as it was.
void SetBuildPosition(const TreeNode* from) {
    if (from) SetBuildPosition(from->nLine, from->pSrc, from->pszFile);
}

TreeNode* NewNode(int nOp) {
    try {
        TreeNode& node = s_nodes.emplace_back();
        node.nOp = nOp;
        node.nLine = s_position.nLine;
        node.pSrc = s_position.pSrc;
        node.pszFile = s_position.pszFile;
        return &node;
    } catch (const std::bad_alloc&) {
        // Does not return: it throws FatalError, so callers never get a null node.
        g_writer.OutOfMemoryLine(s_position.nLine);
    }
}

// The assignment also replaces the position NewNode stamped, so the copy carries the source line
// and temporary number of the original.
TreeNode* CopyNode(const TreeNode* from) {
    TreeNode* node = NewNode(from->nOp);
    *node = *from;
    return node;
}

TreeNode* MakeNumber(uint16_t value, uint32_t type) {
    TreeNode* node = NewNode(LF_NUMBER);
    node->nValue = value;
    node->nType = type;
    return node;
}

namespace {

// A leaf naming a symbol takes the symbol's flags as its type.
TreeNode* SymbolLeaf(int nOp, Symbol* sym) {
    TreeNode* node = NewNode(nOp);
    node->pSym = sym;
    // The flags are read once, here. For variables the typing pass reads them again and treats a
    // type of 0 as undeclared.
    node->nType = sym ? sym->nFlags : 0;
    return node;
}

}  // namespace

TreeNode* MakeVariable(Symbol* sym, int16_t offset) {
    TreeNode* node = SymbolLeaf(LF_VARIABLE, sym);
    node->nOffset = offset;
    return node;
}

TreeNode* MakeConstantLeaf(Symbol* sym) { return SymbolLeaf(LF_CONSTANT, sym); }

TreeNode* MakeAddressLeaf(Symbol* sym) { return SymbolLeaf(LF_ADDRESS, sym); }

TreeNode* MakeLabelLeaf(Symbol* sym) { return SymbolLeaf(LF_LABEL, sym); }

TreeNode* MakeIs() {
    TreeNode* node = NewNode(LF_IS);
    node->nType = TYPE_WORD;
    return node;
}

TreeNode* MakeResultTemp(uint32_t type) {
    TreeNode* node = NewNode(LF_RESULTTEMP);
    node->nType = type;
    return node;
}

// Unlike a result temporary, whose number the typing pass assigns, this number is final and typing
// leaves it alone.
TreeNode* MakeTempRef(int temp, uint32_t type) {
    TreeNode* node = NewNode(LF_TEMPREF);
    node->nTemp = temp;
    node->nType = type;
    return node;
}

TreeNode* MakePair(int nOp, TreeNode* left, TreeNode* right) {
    TreeNode* node = NewNode(nOp);
    node->pnLeft = left;
    node->pnRight = right;
    return node;
}

TreeNode* MakeLabelDef(Symbol* sym, bool system) {
    TreeNode* node = NewNode(ST_LABELDEF);
    node->pSym = sym;
    if (system) node->nType = FLAG_SYSTEM;
    return node;
}

TreeNode* MakeAsmBlock(const std::string& text) {
    TreeNode* node = NewNode(ST_ASM);
    node->text = text;
    return node;
}

TreeNode* MakeSourceLine(TreeNode* statement, int line, FILE* src, const std::string& file) {
    TreeNode* node = NewNode(ST_SOURCELINE);
    node->pnLeft = statement;
    // Replaces the build position with the line to show; the wrapped statement keeps its own.
    node->nLine = line;
    node->pSrc = src;
    node->pszFile = file;
    return node;
}

void SetProgramTree(TreeNode* root) { s_programTree = root; }
TreeNode* ProgramTree() { return s_programTree; }

bool IsComparison(int nOp) {
    // Two ranges, because 540 to 548 between them hold arithmetic kinds: OP_MAX (546) fails,
    // OP_CMPT (551) passes.
    return (nOp >= OP_CMPEQ && nOp <= OP_CMPGE) || (nOp >= OP_CMPLT && nOp <= OP_CMPF);
}

bool IsConditionKind(int nOp) { return nOp == OP_LNOT || IsComparison(nOp); }

bool IsUnaryOperator(int nOp) {
    switch (nOp) {
    case OP_NOT: case OP_ABS: case OP_COS: case OP_DCD: case OP_NCD: case OP_SIN: case OP_SQR:
    case OP_UMINUS: case OP_DIV32: case OP_LNOT: case OP_CMPT: case OP_CMPF:
        return true;
    default:
        return false;
    }
}

// Negates the result rather than swapping operands: a <= b (538) becomes a > b (550).
int InverseComparison(int nOp) {
    switch (nOp) {
    case OP_CMPEQ: return OP_CMPNE;
    case OP_CMPNE: return OP_CMPEQ;
    case OP_CMPLE: return OP_CMPGT;
    case OP_CMPGT: return OP_CMPLE;
    case OP_CMPGE: return OP_CMPLT;
    case OP_CMPLT: return OP_CMPGE;
    case OP_CMPT: return OP_CMPF;
    case OP_CMPF: return OP_CMPT;
    default: return 0;
    }
}

bool IsSimpleLeaf(const TreeNode* node) {
    if (node == nullptr) return false;
    switch (node->nOp) {
    case LF_IS: case LF_TEMPREF: case LF_NUMBER: case LF_VARIABLE: case LF_CONSTANT: case LF_ADDRESS:
        return true;
    default:
        return false;
    }
}

bool IsSimpleCondition(const TreeNode* node) {
    if (IsSimpleLeaf(node)) return true;
    // Looks through one LNOT only; an LNOT of an LNOT is not simple.
    return node != nullptr && node->nOp == OP_LNOT && IsSimpleLeaf(node->pnRight);
}

static bool IsSimpleBinaryKind(int nOp) {
    switch (nOp) {
    case OP_MUL: case OP_ADD: case OP_SUB: case OP_DIV: case OP_LAND: case OP_LOR:
        return true;
    default:
        // The first range runs from 529 to 550 and the second from 553 to 555, which keeps out the
        // one-operand tests CMPT (551) and CMPF (552).
        return (nOp >= OP_LXOR && nOp <= OP_CMPGT) || (nOp >= OP_LNAND && nOp <= OP_LNXOR);
    }
}

// For example, a + 5 qualifies, but (a + b) + 5 does not, because its left operand is an operator;
// typing then gives a + b a temporary that the outer sum takes over.
bool IsSimpleExpression(const TreeNode* node) {
    if (IsSimpleCondition(node)) return true;
    return node != nullptr && IsSimpleBinaryKind(node->nOp) && IsSimpleLeaf(node->pnLeft) &&
           IsSimpleLeaf(node->pnRight);
}

}  // namespace qlx
