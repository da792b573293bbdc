// The tree builders as the parser's actions call them: the shapes they build, their messages,
// and that Pass 1 builds nothing.
#include "CodegenFixture.h"

#include "frontend/TokenNumbers.h"

namespace qlx::test {
namespace {

class Builders : public CodegenTest {
protected:
    void SetUp() override {
        // The base class resets the whole compile state, symbols included, so the declarations
        // have to follow it.
        CodegenTest::SetUp();
        for (const char* w : {"A", "B", "I"}) Declare(w, TYPE_WORD);
        Declare("ARR", TYPE_WORD | FLAG_ARRAY, 4);
    }
};

TEST_F(Builders, PassOneBuildsNothing) {
    TreeNode* a = V("A");
    TreeNode* assignment = Assign(V("I"), N(1));
    // The operands above are built while the pass is still 1. Changing it only now ties the null
    // results to the builders called below.
    g_ctx.nPass = 0;
    EXPECT_EQ(BuildCommand(TK_PAUSE, {a}), nullptr);
    EXPECT_EQ(BuildCommandExtra(TK_SOUND, {a}, a), nullptr);
    EXPECT_EQ(BuildCommandOutVar(a, 1, TK_READ, {N(1), a}), nullptr);
    EXPECT_EQ(BuildCommandOutVar(N(3), 1, TK_READ, {N(1)}), nullptr);
    EXPECT_EQ(BuildCondition(ST_IF, a), nullptr);
    EXPECT_EQ(BuildFor(ST_FOR, assignment, N(10), nullptr, 0), nullptr);
    EXPECT_EQ(BuildList(a, a), nullptr);
    EXPECT_EQ(BuildBinary(OP_ADD, N(1), N(2)), nullptr);
    EXPECT_EQ(BuildUnary(OP_UMINUS, a), nullptr);
    // That includes the call with the number 3 as its output, which is an error in the other pass
    // but is silent in this one.
    EXPECT_EQ(Messages(), "");
}

TEST_F(Builders, CommandOperandsBecomeALeftLeaningList) {
    TreeNode* a = V("A");
    TreeNode* b = V("B");
    TreeNode* c = N(3);
    // The null operands are dropped and the rest nest to the left: a, b and c become ((a, b), c),
    // so the last operand is the right child of the top list node.
    TreeNode* statement = BuildCommand(TK_PULSOUT, {nullptr, a, nullptr, b, c});
    ASSERT_EQ(statement->nOp, ST_COMMAND);
    TreeNode* command = statement->pnLeft;
    EXPECT_EQ(command->nOp, TK_PULSOUT);
    ASSERT_EQ(command->pnLeft->nOp, ST_LIST);
    EXPECT_EQ(command->pnLeft->pnRight, c);
    EXPECT_EQ(command->pnLeft->pnLeft->pnLeft, a);
    EXPECT_EQ(command->pnLeft->pnLeft->pnRight, b);
    EXPECT_EQ(command->pnRight, nullptr);

    // Without operands there is no list at all, and a single operand hangs directly under the
    // command without a list node.
    EXPECT_EQ(BuildCommand(TK_RETURN)->pnLeft->pnLeft, nullptr);
    EXPECT_EQ(BuildCommand(TK_HIGH, {a})->pnLeft->pnLeft, a);
}

TEST_F(Builders, OutputThatIsNotAVariableIsRefused) {
    TreeNode* result = BuildCommandOutVar(N(3), 12, TK_READ, {N(1), N(3)});
    EXPECT_EQ(result->nOp, ST_EMPTY);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 12: Output parameter must be a variable.");
}

TEST_F(Builders, AnArrayElementOutputGoesThroughAResultTemporary) {
    TreeNode* element = Element("ARR", V("I"));
    // The element is passed twice, as the output and as an operand. The builder finds the operand
    // to replace by comparing pointers, so both must be the same node.
    TreeNode* result = BuildCommandOutVar(element, 1, TK_READ, {N(1), element});
    ASSERT_EQ(result->nOp, ST_LIST);
    // The three steps go from the command statement to its command node and then to the operand
    // list. The store is the right child of the outer list, so it runs after the command.
    TreeNode* list = result->pnLeft->pnLeft->pnLeft;
    ASSERT_EQ(list->nOp, ST_LIST);
    EXPECT_EQ(list->pnRight->nOp, LF_RESULTTEMP);
    EXPECT_EQ(list->pnRight->nType, TYPE_WORD);
    TreeNode* store = result->pnRight;
    EXPECT_EQ(store->nOp, OP_AIN);
    // The store takes over the element's own array and index nodes; they are not copied.
    EXPECT_EQ(store->pnLeft, element->pnLeft);
    EXPECT_EQ(store->pnRight, element->pnRight);
}

TEST_F(Builders, AnUnmatchedOutputBuildsTheCommandUnchanged) {
    TreeNode* element = Element("ARR", V("I"));
    TreeNode* other = Element("ARR", V("I"));
    // `other` has the same shape as `element` but is a different node, so it does not match. The
    // error is reported and the command is still built with `other` in place.
    TreeNode* result = BuildCommandOutVar(element, 4, TK_READ, {N(1), other});
    ASSERT_EQ(result->nOp, ST_COMMAND);
    EXPECT_EQ(result->pnLeft->pnLeft->pnRight, other);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 4: INTERNAL: BuildCommandOutVar, pnVar not matched.");
}

TEST_F(Builders, ConditionsAreInvertedInPlaceOrWrapped) {
    TreeNode* equal = Op(OP_CMPEQ, V("A"), V("B"));
    // The tree holds the condition for jumping away, so the comparison is turned round: IF A = B
    // tests for A <> B. The node itself is changed and no new one is made.
    TreeNode* statement = BuildCondition(ST_IF, equal);
    EXPECT_EQ(statement->nOp, ST_IF);
    EXPECT_EQ(statement->pnLeft, equal);
    EXPECT_EQ(equal->nOp, OP_CMPNE);

    const std::pair<int, int> inverses[] = {{OP_CMPNE, OP_CMPEQ}, {OP_CMPLE, OP_CMPGT}, {OP_CMPGT, OP_CMPLE},
                                            {OP_CMPGE, OP_CMPLT}, {OP_CMPLT, OP_CMPGE}, {OP_CMPT, OP_CMPF},
                                            {OP_CMPF, OP_CMPT}};
    for (auto [written, inverted] : inverses)
        EXPECT_EQ(BuildCondition(ST_WHILE, Op(written, V("A"), V("B")))->pnLeft->nOp, inverted);

    // A value that is no comparison cannot be inverted that way. It becomes the right operand of
    // an OP_CMPF node whose left operand is the number 0.
    TreeNode* sum = Op(OP_ADD, V("A"), V("B"));
    TreeNode* wrapped = BuildCondition(ST_UNTIL, sum)->pnLeft;
    EXPECT_EQ(wrapped->nOp, OP_CMPF);
    EXPECT_EQ(wrapped->pnLeft->nOp, LF_NUMBER);
    EXPECT_EQ(wrapped->pnLeft->nValue, 0);
    EXPECT_EQ(wrapped->pnRight, sum);

    // A negated leaf comes back as the same node, while a negated comparison is treated as a plain
    // value and wrapped.
    TreeNode* notLeaf = BuildUnary(OP_LNOT, V("A"));
    EXPECT_EQ(BuildCondition(ST_IF, notLeaf)->pnLeft, notLeaf);
    TreeNode* notComparison = BuildUnary(OP_LNOT, Op(OP_CMPEQ, V("A"), V("B")));
    TreeNode* wrappedNot = BuildCondition(ST_IF, notComparison)->pnLeft;
    EXPECT_EQ(wrappedNot->nOp, OP_CMPF);
    EXPECT_EQ(wrappedNot->pnRight, notComparison);
    // The comparison under the negation keeps its operator: only a comparison at the top is
    // inverted. A unary node has its operand on the right.
    EXPECT_EQ(notComparison->pnRight->nOp, OP_CMPEQ);

    TreeNode* leaf = V("A");
    EXPECT_EQ(BuildCondition(ST_IF, leaf)->pnLeft, leaf);
}

TEST_F(Builders, ForLoopsShareTheCounter) {
    struct ForCase {
        int sign;
        TreeNode* step;
        int test;
        int stepOp;
        uint16_t stepValue;
    };
    // The test is the one that ends the loop. Counting 1 to 10 stops on I > 10 and adds 1 when no
    // step is given; with '-' and 2 the test is I < 10 and the step subtracts 2.
    const ForCase cases[] = {{0, nullptr, OP_CMPGT, OP_ADD, 1}, {'-', N(2), OP_CMPLT, OP_SUB, 2}};
    for (const ForCase& c : cases) {
        TreeNode* counter = V("I");
        TreeNode* limit = N(10);
        TreeNode* initial = Assign(counter, N(1));
        // Taken after the start assignment is built, so that the difference shows only what
        // BuildFor adds.
        const int usesBefore = counter->pSym->nUses;
        TreeNode* loop = BuildFor(ST_FOR, initial, limit, c.step, c.sign);
        ASSERT_EQ(loop->nOp, ST_FOR);
        EXPECT_EQ(loop->pnLeft, initial);
        EXPECT_EQ(loop->pnRight->nOp, c.test);
        // The one counter node is shared by the start assignment, the test and both sides of the
        // increment. A change made to it through one of them shows in the others.
        EXPECT_EQ(loop->pnRight->pnLeft, counter);
        EXPECT_EQ(loop->pnRight->pnRight, limit);
        TreeNode* increment = loop->pnDest;
        EXPECT_EQ(increment->nOp, ST_ASSIGN);
        EXPECT_EQ(increment->pnLeft, counter);
        EXPECT_EQ(increment->pnRight->nOp, c.stepOp);
        EXPECT_EQ(increment->pnRight->pnLeft, counter);
        EXPECT_EQ(increment->pnRight->pnRight->nValue, c.stepValue);
        EXPECT_EQ(counter->pSym->nUses, usesBefore + 1);
    }
}

TEST_F(Builders, AnArrayElementCannotCountAForLoop) {
    // BuildFor takes no line argument, so the message gets its line from the build position.
    At(7);
    TreeNode* result = BuildFor(ST_FOR, Assign(Element("ARR", N(1)), N(1)), N(3), nullptr, 0);
    EXPECT_EQ(result->nOp, ST_EMPTY);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 7: Arrays are not allowed to be used as FOR ... NEXT counter variables.");
}

TEST_F(Builders, CheckVarParamAcceptsOnlyVariables) {
    struct VarCase {
        // A function and not a finished tree, because each case resets the compile state and looks
        // its symbols up again afterwards.
        TreeNode* (*node)();
        int result;
        const char* message;
    };
    const VarCase cases[] = {
        {[] { return V("A"); }, 1, ""},
        {[] { return Element("ARR", V("I")); }, 1, ""},
        {[] { return MakePair(OP_AIN, V("ARR"), V("I")); }, 1, ""},
        {[]() -> TreeNode* { return nullptr; }, 0, ""},
        {[] { return N(5); }, 0, "\nT.BAS\tERROR Line 3: Parameter #2 is not a variable."},
    };
    for (const VarCase& c : cases) {
        // A new message stream for every case, so that each text is compared alone. The null node
        // is refused without any message.
        TearDown();
        SetUp();
        EXPECT_EQ(CheckVarParam(3, 2, c.node()), c.result);
        EXPECT_EQ(Messages(), c.message);
    }
}

TEST_F(Builders, BuildListPutsTheFirstElementFirst) {
    TreeNode* a = N(1);
    TreeNode* b = N(2);
    TreeNode* c = N(3);
    TreeNode* x = N(9);
    // The list arrives as ((a, b), c), yet x has to come out ahead of a and not beside the top
    // node.
    EXPECT_EQ(CollectList(BuildList(x, List({a, b, c}))), (std::vector<TreeNode*>{x, a, b, c}));
    EXPECT_EQ(CollectList(BuildList(nullptr, List({a, b, c}))), (std::vector<TreeNode*>{a, b, c}));
    // With nothing to put in front, a single element is returned as it is, with no list node round
    // it.
    EXPECT_EQ(BuildList(nullptr, a), a);
    EXPECT_EQ(CollectList(BuildList(x, a)), (std::vector<TreeNode*>{x, a}));
}

TEST_F(Builders, CopiesFollowTheLeafRules) {
    At(6);
    TreeNode* byteNumber = MakeNumber(65, TYPE_BYTE);
    TreeNode* copy = CopyTree(byteNumber);
    EXPECT_NE(copy, byteNumber);
    EXPECT_EQ(copy->nOp, LF_NUMBER);
    EXPECT_EQ(copy->nValue, 65);
    // The copy of a number does not keep the byte type but becomes a word, and it takes the
    // current line, 6.
    EXPECT_EQ(copy->nType, TYPE_WORD);
    EXPECT_EQ(copy->nLine, 6);

    TreeNode* element = MakeVariable(g_symbols.Find("ARR"), 2);
    // With the node's own type cleared, the type of the copy can only have come from the symbol's
    // flags.
    element->nType = 0;
    TreeNode* elementCopy = CopyTree(element);
    EXPECT_EQ(elementCopy->pSym, element->pSym);
    EXPECT_EQ(elementCopy->nOffset, 2);
    EXPECT_EQ(elementCopy->nType, TYPE_WORD | FLAG_ARRAY);

    TreeNode* temp = MakeTempRef(3, TYPE_BYTE);
    EXPECT_EQ(CopyTree(temp)->nTemp, 3);
    // The number of the temporary is kept, but its byte type is replaced by word.
    EXPECT_EQ(CopyTree(temp)->nType, TYPE_WORD);

    TreeNode* sum = Op(OP_ADD, V("A"), N(1));
    sum->nTemp = 4;
    sum->nType = TYPE_WORD;
    TreeNode* sumCopy = CopyTree(sum);
    EXPECT_EQ(sumCopy->nOp, OP_ADD);
    // An operator's copy drops what typing worked out, the temporary and the type, and has no
    // line. Its children are copied as well, while the symbols they point to stay shared.
    EXPECT_EQ(sumCopy->nTemp, 0);
    EXPECT_EQ(sumCopy->nType, 0u);
    EXPECT_EQ(sumCopy->nLine, 0);
    EXPECT_NE(sumCopy->pnLeft, sum->pnLeft);
    EXPECT_EQ(sumCopy->pnLeft->pSym, sum->pnLeft->pSym);
    EXPECT_EQ(sumCopy->pnRight->nValue, 1);

    TreeNode* label = UserLabel("loop");
    EXPECT_EQ(CopyTree(label)->pSym, label->pSym);
}

}  // namespace
}  // namespace qlx::test
