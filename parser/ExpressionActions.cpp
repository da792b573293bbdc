// Actions of expressions, constant expressions and operands. Expressions and variable
// references are built in Pass 2; constant expressions in both passes, because the
// declarations of Pass 1 need their values.
#include "codegen/Builders.h"
#include "codegen/Eval.h"
#include "driver/CompileContext.h"
#include "parser/ActionSupport.h"
#include "parser/Actions.h"
#include "symbols/Declarations.h"

namespace qlx::parser {

namespace {

// Turns the parts of an expression into tree nodes. The variable builders return null in Pass 1
// and real leaves in Pass 2, so code that receives their result must accept null. The constant
// builders work in both passes: ConstantOperator joins operands into a tree, ConstantValue folds
// that tree into one 16-bit number leaf, and ValueOf reads the number back, as Dimension does for
// a size. After an error the builders shown here still hand back a usable node in Pass 2. The pass
// number in g_ctx is the state they share.
bool InPass2() { return g_ctx.nPass != 0; }

// Whether a constant tree divides by zero somewhere. Pass 1 leaves such a tree at 0 without
// evaluating it, so that Pass 2 alone reports the division.
bool DividesByZero(const TreeNode* node) {
    if (node == nullptr || node->nOp == LF_NUMBER || node->nOp == LF_CONSTANT) return false;
    // Children come first, so the Eval below never meets a division by zero inside the divisor. In
    // 6 / (4 / 0) the inner division answers true before the outer one evaluates its right side.
    if (DividesByZero(node->pnLeft) || DividesByZero(node->pnRight)) return true;
    return node->nOp == OP_DIV && Eval(node->pnRight) == 0;
}

// Compares the whole flags word, not a mask: a symbol with one further flag bit set is not taken
// for a constant.
bool IsSymbolConstant(const Symbol* sym) { return sym->nFlags == kConstantFlags; }

void CheckDelimiters(const SourceScanner& scanner, int open, int close) {
    checkIndexDelimiters(open, close, scanner.line, g_ctx.pszSource);
}

TreeNode* Element(TreeNode* array, TreeNode* index) {
    // The mark belongs on the array's own leaf, not on the pair, and a null array still gets its
    // pair.
    if (array != nullptr) array->bArrayAddress = true;
    return MakePair(OP_AOUT, array, index);
}

}  // namespace

uint32_t Dimension(const SourceScanner& scanner, int open, const TreeNode* size, int close) {
    // Both passes come through here, so the pass test keeps the delimiter check to one run per
    // source line.
    if (InPass2()) CheckDelimiters(scanner, open, close);
    // The flag tells a given size from none at all: even a size of 0, or a null leaf, yields a
    // nonzero result.
    return kDimensionGiven | ValueOf(size);
}

TreeNode* Declared() { return EmptyStatement(); }

TreeNode* Binary(int nOp, TreeNode* left, TreeNode* right) { return BuildBinary(nOp, left, right); }

TreeNode* Unary(int nOp, TreeNode* operand) { return BuildUnary(nOp, operand); }

TreeNode* CountUse(TreeNode* operand) {
    // Counts in Pass 2 only, or each use would be counted twice. Only a bare variable leaf counts;
    // other trees pass through unchanged.
    if (InPass2() && operand != nullptr && operand->nOp == LF_VARIABLE && operand->pSym != nullptr)
        operand->pSym->nUses++;
    return operand;
}

TreeNode* ConstantOperator(int nOp, TreeNode* left, TreeNode* right) {
    // A null operand makes the whole tree null, which ConstantValue then reports as not constant.
    if (left == nullptr || right == nullptr) return nullptr;
    return MakePair(nOp, left, right);
}

// Accepts nothing but a number leaf; null is refused too. The 0 returned after the error keeps the
// surrounding constant tree complete.
TreeNode* ConstantOperand(const SourceScanner& scanner, TreeNode* operand) {
    if (operand != nullptr && operand->nOp == LF_NUMBER) return operand;
    StatementError(scanner, "Not a constant expression.");
    return MakeNumber(0);
}

TreeNode* ConstantValue(const SourceScanner& scanner, TreeNode* expression) {
    uint32_t value = 0;
    // IsConstant answers 0 for a constant tree, so a nonzero answer leads to the error. The null
    // test must stay in front, because the later branches walk the tree.
    if (expression == nullptr || IsConstant(expression) != 0)
        StatementError(scanner, "Not a constant expression.");
    else if (InPass2() || !DividesByZero(expression))
        value = Eval(expression);
    // Keeps the low 16 bits: 70000 becomes 4464, and -1 becomes 65535. After an error, or a
    // division by zero in Pass 1, the leaf holds 0.
    return MakeNumber(static_cast<uint16_t>(value));
}

uint16_t ValueOf(const TreeNode* numberLeaf) { return numberLeaf != nullptr ? numberLeaf->nValue : 0; }

TreeNode* NumberLeaf(uint32_t value) { return MakeNumber(static_cast<uint16_t>(value)); }

TreeNode* IsLeaf() { return MakeIs(); }

// Built in Pass 1 too: a DATA statement's label names itself in a Pass 1 message.
TreeNode* DataLabelLeaf(Symbol* label) { return MakeAddressLeaf(label); }

TreeNode* ConstantLeaf(Symbol* constant) { return MakeConstantLeaf(constant); }

TreeNode* SymbolOperand(Symbol* symbol) {
    // Tested before the pass, since a constant's value is needed in Pass 1 as well; any other
    // symbol has no leaf until Pass 2.
    if (IsSymbolConstant(symbol)) return MakeNumber(symbol->wValue);
    if (!InPass2()) return nullptr;
    // An alias is followed one step only: the target's own pAlias is not looked at.
    return MakeVariable(symbol->pAlias != nullptr ? symbol->pAlias : symbol);
}

TreeNode* IndexedSymbol(const SourceScanner& scanner, Symbol* symbol, int open, TreeNode* index,
                        int close) {
    if (!InPass2()) return nullptr;
    CheckDelimiters(scanner, open, close);
    if (IsSymbolConstant(symbol)) {
        EchoedError(SiteOf(scanner), "SYMBOL %s is not a variable.", symbol->pszName.c_str());
        // A number keeps the expression around it whole; an empty statement in its place would
        // stop the code walk.
        return ZeroOperand();
    }
    // ValueOf reads the leaf's number without evaluating anything, so the index must already be
    // folded. The cast makes the offset signed: 65535 becomes -1.
    return MakeVariable(symbol->pAlias != nullptr ? symbol->pAlias : symbol,
                        static_cast<int16_t>(ValueOf(index)));
}

TreeNode* StringItems(const SourceScanner& scanner, const std::string& text) {
    if (!InPass2()) return nullptr;
    if (text.empty()) {
        EchoedError(SiteOf(scanner), "Empty string not allowed.");
        // A zero byte stands in for the missing text, so that the caller still gets an item and
        // not null.
        return MakeNumber(0, TYPE_BYTE);
    }
    TreeNode* list = nullptr;
    // The list grows to the left: "ABC" becomes ((65, 66), 67), and a one-character string stays a
    // bare leaf without a list node. Codes from 128 up are sign-extended, so 0xE9 is stored as
    // 65513, which is -23 in 16 bits.
    for (char c : text) {
        // The character code as a signed byte.
        TreeNode* leaf = MakeNumber(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c))), TYPE_BYTE);
        list = list ? MakePair(ST_LIST, list, leaf) : leaf;
    }
    return list;
}

TreeNode* VariableLeaf(Symbol* variable) { return InPass2() ? MakeVariable(variable) : nullptr; }

TreeNode* IndexedVariable(const SourceScanner& scanner, Symbol* variable, int open, TreeNode* index,
                          int close) {
    if (!InPass2()) return nullptr;
    CheckDelimiters(scanner, open, close);
    TreeNode* leaf = MakeVariable(variable);
    // Elements of bit arrays always stay element accesses.
    if (IsConstant(index) != 0 || (variable->nFlags & TYPE_MASK) == TYPE_BIT) return Element(leaf, index);
    leaf->nOffset = static_cast<int16_t>(Eval(index));
    return leaf;
}

TreeNode* ModifiedVariable(const SourceScanner& scanner, Symbol* variable, Symbol* modifier) {
    if (!InPass2()) return nullptr;
    return MakeVariable(ResolveModifier(SiteOf(scanner), variable, modifier));
}

TreeNode* ModifiedElement(const SourceScanner& scanner, Symbol* variable, Symbol* modifier, int open,
                          TreeNode* index, int close) {
    if (!InPass2()) return nullptr;
    CheckDelimiters(scanner, open, close);
    // Unlike IndexedVariable, this keeps the element access even when the index is constant.
    return Element(MakeVariable(ResolveModifier(SiteOf(scanner), variable, modifier)), index);
}

TreeNode* MisplacedIndex(const SourceScanner& scanner, Symbol* variable, int open, TreeNode* index,
                         int close, const char* message) {
    if (!InPass2()) return nullptr;
    CheckDelimiters(scanner, open, close);
    // The message goes through "%s" so that a percent sign in it is not read as a format. The
    // element is built all the same, which leaves the expression around it whole.
    EchoedError(SiteOf(scanner), "%s", message);
    return Element(MakeVariable(variable), index);
}

TreeNode* BadArrayExpression(const SourceScanner& scanner, Symbol* variable) {
    if (!InPass2()) return nullptr;
    EchoedError(SiteOf(scanner), "Bad array expression.");
    return MakeVariable(variable);
}

}  // namespace qlx::parser
