// The parse-tree node shared by the parser's actions and code generation, its node kinds, and
// the node store that owns every node of one compile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "codegen/SourceName.h"

#include "symbols/Symbol.h"

namespace qlx {

// Node kinds (nOp). They are token numbers of the grammar plus four operator characters, so
// the values are fixed. A command node's nOp is its command code instead (any token number,
// or 1025 and up for composed I/O routines).

// Operators of two operands (pnLeft, pnRight).
constexpr int OP_MUL = 42;
constexpr int OP_ADD = 43;
constexpr int OP_SUB = 45;
constexpr int OP_DIV = 47;
constexpr int OP_NEXTM = 376;    // FOR step with a negative STEP, made at NEXT
constexpr int OP_NEXTSTEP = 377; // FOR step, made at NEXT (macro name NEXT)
constexpr int OP_LAND = 526;
constexpr int OP_LOR = 527;
constexpr int OP_LXOR = 529;
constexpr int OP_AND = 530;
constexpr int OP_OR = 531;
constexpr int OP_XOR = 532;
constexpr int OP_NAND = 533;
constexpr int OP_NOR = 534;
constexpr int OP_NXOR = 535;
constexpr int OP_CMPEQ = 536;
constexpr int OP_CMPNE = 537;
constexpr int OP_CMPLE = 538;
constexpr int OP_CMPGE = 539;
constexpr int OP_MULHIGH = 540;
constexpr int OP_MULMID = 541;
constexpr int OP_MOD = 542;
constexpr int OP_SHIFTL = 543;
constexpr int OP_SHIFTR = 544;
constexpr int OP_MIN = 545;
constexpr int OP_MAX = 546;
constexpr int OP_DIG = 547;
constexpr int OP_REV = 548;
constexpr int OP_CMPLT = 549;
constexpr int OP_CMPGT = 550;
constexpr int OP_LNAND = 553;
constexpr int OP_LNOR = 554;
constexpr int OP_LNXOR = 555;
constexpr int OP_AIN = 556;   // store into an array element: pnLeft array, pnRight index, pnDest value
constexpr int OP_AOUT = 557;  // array element with a bracketed index: pnLeft array, pnRight index

// Operators of one operand: the operand is pnRight, pnLeft is a word number leaf 0.
constexpr int OP_NOT = 126;
constexpr int OP_ABS = 476;
constexpr int OP_COS = 477;
constexpr int OP_DCD = 478;
constexpr int OP_NCD = 479;
constexpr int OP_SIN = 480;
constexpr int OP_SQR = 481;
constexpr int OP_UMINUS = 482;
constexpr int OP_DIV32 = 483;
constexpr int OP_LNOT = 528;
constexpr int OP_CMPT = 551;  // jump/flag when non-zero
constexpr int OP_CMPF = 552;  // jump/flag when zero

// Statements and structure.
constexpr int ST_LIST = 44;       // list pair: pnLeft earlier items, pnRight last item
constexpr int ST_SEQUENCE = 59;   // sequence pair: pnLeft earlier statements, pnRight next one
constexpr int ST_ASSIGN = 61;     // pnLeft target, pnRight value
constexpr int ST_IF = 364;        // pnLeft condition, pnRight label leaf for IF ... THEN label
constexpr int ST_ELSE = 366;
constexpr int ST_ENDIF = 367;
constexpr int ST_ELSEIF = 566;   // pnLeft condition (as of ST_IF): closes one arm, opens the next
constexpr int ST_WHILE = 368;     // pnLeft condition
constexpr int ST_WEND = 369;
constexpr int ST_REPEAT = 370;
constexpr int ST_UNTIL = 371;     // pnLeft condition
constexpr int ST_FOR = 372;       // pnLeft initial assignment, pnRight exit test, pnDest increment
constexpr int ST_NEXT = 374;      // pnLeft variable leaf or null
constexpr int ST_SELECT = 392;    // pnLeft subject
constexpr int ST_CASE = 393;      // pnLeft list of case items
constexpr int ST_CASEELSE = 395;
constexpr int ST_ENDSELECT = 396;
constexpr int ST_LABELDEF = 458;  // pSym the label; nType FLAG_SYSTEM: written without "_"
constexpr int ST_COMMAND = 473;   // pnLeft command node
constexpr int ST_ASM = 492;       // text: the block as read
constexpr int ST_SOURCELINE = 497;  // pnLeft statement; nLine/pSrc/pszFile of the line to show
constexpr int ST_LOCATION = 498;  // pnLeft number leaf
constexpr int ST_DATAREPEAT = 499;
constexpr int ST_DATARESERVE = 500;
constexpr int ST_DATALABEL = 525;
constexpr int ST_EMPTY = 502;

// Leaves.
constexpr int LF_IS = 394;         // the SELECT CASE subject inside a CASE item
constexpr int LF_RESULTTEMP = 506; // value a command leaves in a temporary
constexpr int LF_TEMPREF = 510;    // value already in temporary nTemp
constexpr int LF_NUMBER = 511;     // nValue
constexpr int LF_VARIABLE = 517;   // pSym, nOffset (constant element offset)
constexpr int LF_LABEL = 518;      // pSym
constexpr int LF_CONSTANT = 523;   // pSym of a constant
constexpr int LF_ADDRESS = 524;    // pSym of a data label used as a value
constexpr int LF_MODIFIER = 345;   // pSym of a number-format word

// The typing pass refuses kinds from here on.
constexpr int kFirstBadNodeKind = 567;

struct TreeNode {
    int32_t nOp = 0;
    uint32_t nType = 0;  // low byte: 1 bit, 2 byte, 4 word; symbol leaves copy the nFlags
    int32_t nTemp = 0;   // temporary holding the value (T1, T2, ...), 0 none
    int32_t nMod = 0;    // item modifier; its low byte travels into the argument stack
    TreeNode* pnLeft = nullptr;
    TreeNode* pnRight = nullptr;
    TreeNode* pnDest = nullptr;
    TreeNode* pnModArgs = nullptr;
    // Leaf contents, kept apart from the child links.
    Symbol* pSym = nullptr;
    uint16_t nValue = 0;
    int16_t nOffset = 0;  // counted in elements
    // The leaf stands for where an array's elements lie (the array of an element access, a STR
    // item), not for one element: an array in the linear view is written by its linear address.
    bool bArrayAddress = false;
    std::string text;     // an ASM block's text
    // An AIN that stores a command's result: the result temporary leaf it stores.
    TreeNode* pnResult = nullptr;
    int32_t nLine = 0;
    FILE* pSrc = nullptr;
    SourceName pszFile;
};

// The position that new nodes receive: the parser sets it to the scanner's line, input file
// and source name before it runs an action; code generation sets it from the statement it is
// working on.
void SetBuildPosition(int line, FILE* src, const std::string& file);
void SetBuildPosition(const TreeNode* from);

// A zeroed node of the given kind at the build position. Nodes belong to the store, which is
// emptied by ResetAllState; nobody frees a node.
TreeNode* NewNode(int nOp);
// A node with the same fields as `from` (children shared, not copied).
TreeNode* CopyNode(const TreeNode* from);

// Leaves and small nodes. nType follows the rules of the node kinds: a word number is 4, a
// symbol leaf copies the Symbol's nFlags.
TreeNode* MakeNumber(uint16_t value, uint32_t type = 4);
TreeNode* MakeVariable(Symbol* sym, int16_t offset = 0);
TreeNode* MakeConstantLeaf(Symbol* sym);
TreeNode* MakeAddressLeaf(Symbol* sym);
TreeNode* MakeLabelLeaf(Symbol* sym);
TreeNode* MakeIs();
TreeNode* MakeResultTemp(uint32_t type = 4);
TreeNode* MakeTempRef(int temp, uint32_t type);
TreeNode* MakePair(int nOp, TreeNode* left, TreeNode* right);
TreeNode* MakeLabelDef(Symbol* sym, bool system);
TreeNode* MakeAsmBlock(const std::string& text);
TreeNode* MakeSourceLine(TreeNode* statement, int line, FILE* src, const std::string& file);

// The program tree: the root of the statement list of the file parsed last in Pass 2.
void SetProgramTree(TreeNode* root);
TreeNode* ProgramTree();

// Kind tests.
bool IsComparison(int nOp);     // 536 to 539, 549 to 552
bool IsConditionKind(int nOp);  // a comparison or LNOT: the value is a byte flag
bool IsUnaryOperator(int nOp);  // operand in pnRight
// The inverse comparison, or 0 when the kind has none.
int InverseComparison(int nOp);
// IS, temporary reference, number, variable, named constant or address constant.
bool IsSimpleLeaf(const TreeNode* node);
// A simple leaf, or an LNOT of one.
bool IsSimpleCondition(const TreeNode* node);
// A simple condition, or a two-operand operator of the listed arithmetic, logic and
// comparison kinds over two simple leaves: it needs no temporary of its own.
bool IsSimpleExpression(const TreeNode* node);

}  // namespace qlx
