// Constant folding as the parser applies it to the operator nodes it builds: 32-bit unsigned
// arithmetic, right operand first, the result modulo 65536, and division by zero.
#include "CodegenFixture.h"

namespace qlx::test {
namespace {

// Checks how BuildBinary reduces an operator over constants to a single LF_NUMBER leaf, and when
// it keeps the operator node instead. Trees made with MakePair stay unfolded, so the tests can
// hand them straight to Eval for their value or to IsConstant for the count of leaves that are not
// constant. SetUp provides K with a value, EXTK flagged as an alias, and the variable W.
class Folding : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        Symbol* k = g_symbols.FindOrInsert("K", CONNAME);
        k->nFlags = TYPE_WORD | FLAG_CONST;
        k->wValue = 10;
        Symbol* ext = g_symbols.FindOrInsert("EXTK", CONNAME);
        ext->nFlags = TYPE_WORD | FLAG_CONST | FLAG_ALIAS;
        Declare("W", TYPE_WORD);
    }
};

struct FoldCase {
    const char* name;
    int nOp;
    uint16_t left;
    uint16_t right;
    uint16_t value;
};

TEST_F(Folding, ConstantOperationsBecomeWordNumbers) {
    // The cut to 16 bits comes last: 100 * 1000 = 100000 = 186A0h leaves 86A0h, and 5 - 7 wraps to
    // 65534. A shift count of 33 acts as 1, so 8000h becomes 4000h.
    const FoldCase cases[] = {
        {"100 * 1000 wraps to 16 bits", OP_MUL, 100, 1000, 0x86A0},
        {"1 << 33 shifts by 33 mod 32", OP_SHIFTL, 1, 33, 2},
        {"0x8000 >> 33", OP_SHIFTR, 0x8000, 33, 0x4000},
        {"5 - 7 is unsigned", OP_SUB, 5, 7, 65534},
        {"7 / 2", OP_DIV, 7, 2, 3},
        {"65535 + 1", OP_ADD, 65535, 1, 0},
        {"0x0F0F & 0x00FF", OP_AND, 0x0F0F, 0x00FF, 0x000F},
        {"0x0F00 | 0x00F0", OP_OR, 0x0F00, 0x00F0, 0x0FF0},
        {"0x00FF ^ 0x0F0F", OP_XOR, 0x00FF, 0x0F0F, 0x0FF0},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreeNode* folded = BuildBinary(c.nOp, N(c.left), N(c.right));
        // A node that did not fold has no number to compare, so the test ends here, with the trace
        // naming the row.
        ASSERT_EQ(folded->nOp, LF_NUMBER);
        EXPECT_EQ(folded->nValue, c.value);
        EXPECT_EQ(folded->nType, TYPE_WORD);
    }
    EXPECT_EQ(g_writer.ErrorCount(), 0);
}

TEST_F(Folding, DivisionByZeroIsReportedAtTheLeftOperandAndGivesZero) {
    At(5);
    TreeNode* seven = N(7);
    At(6);
    TreeNode* folded = BuildBinary(OP_DIV, seven, N(0));
    ASSERT_EQ(folded->nOp, LF_NUMBER);
    EXPECT_EQ(folded->nValue, 0);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 5: Eval: Divide by Zero while constant folding.");
    EXPECT_EQ(g_writer.ErrorCount(), 1);
}

TEST_F(Folding, TheRightOperandIsEvaluatedFirst) {
    At(7);
    TreeNode* left = MakePair(OP_DIV, N(1), N(0));
    At(8);
    TreeNode* right = MakePair(OP_DIV, N(2), N(0));
    EXPECT_EQ(Eval(MakePair(OP_ADD, left, right)), 0u);
    EXPECT_EQ(Messages(),
              "\nT.BAS\tERROR Line 8: Eval: Divide by Zero while constant folding."
              "\nT.BAS\tERROR Line 7: Eval: Divide by Zero while constant folding.");
}

TEST_F(Folding, NamedConstantsFoldUnlessTheAssemblerHoldsTheirValue) {
    TreeNode* folded = BuildBinary(OP_ADD, MakeConstantLeaf(g_symbols.Find("K")), N(1));
    ASSERT_EQ(folded->nOp, LF_NUMBER);
    EXPECT_EQ(folded->nValue, 11);

    TreeNode* kept = BuildBinary(OP_ADD, MakeConstantLeaf(g_symbols.Find("EXTK")), N(1));
    EXPECT_EQ(kept->nOp, OP_ADD);
    // EXTK counts as one non-constant leaf, which is why the sum above keeps its node.
    EXPECT_EQ(IsConstant(kept), 1);
}

TEST_F(Folding, VariablesComparisonsAndDisabledFoldingLeaveTheNode) {
    EXPECT_EQ(BuildBinary(OP_ADD, V("W"), N(1))->nOp, OP_ADD);
    EXPECT_EQ(BuildBinary(OP_CMPEQ, N(1), N(1))->nOp, OP_CMPEQ);
    EXPECT_EQ(BuildBinary(OP_MOD, N(7), N(2))->nOp, OP_MOD);
    // Clearing the flags turns folding off: the product that otherwise becomes 86A0h stays an
    // OP_MUL node.
    g_ctx.wFlags = 0;
    EXPECT_EQ(BuildBinary(OP_MUL, N(100), N(1000))->nOp, OP_MUL);
}

TEST_F(Folding, EvalOfANonConstantKindIsReportedWithoutALine) {
    // Both operands are numbers, yet Eval does not handle OP_MOD: it reports the node and returns
    // 0.
    EXPECT_EQ(Eval(MakePair(OP_MOD, N(7), N(2))), 0u);
    EXPECT_EQ(Messages(), "\nERROR: Not a constant expression.");
}

TEST_F(Folding, IsConstantCountsTheNonConstantLeaves) {
    TreeNode* tree = MakePair(OP_ADD, MakePair(OP_MUL, V("W"), N(2)), MakePair(OP_SUB, V("W"), V("W")));
    // W counts once on the left and twice in W - W, so 1 + 2 = 3. A count of 0 means the tree is
    // constant throughout.
    EXPECT_EQ(IsConstant(tree), 3);
    EXPECT_EQ(IsConstant(MakePair(OP_SHIFTL, N(1), MakeConstantLeaf(g_symbols.Find("K")))), 0);
}

}  // namespace
}  // namespace qlx::test
