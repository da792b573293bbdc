// Block statements: their labels, jumps and tests in the exact lines written, the nesting
// messages, the open-block check, and the limits of the control stack and of CASE.
#include "CodegenFixture.h"

#include "frontend/TokenNumbers.h"

namespace qlx::test {
namespace {

// The helpers are public and static because the lambdas in the case table use them without a
// fixture object. They may only run inside a test, after SetUp has declared the variables they
// name.
class ControlFlow : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        for (const char* w : {"A", "B", "I", "J", "X", "Y"}) Declare(w, TYPE_WORD);
        Declare("FLAG", TYPE_BIT);
        Declare("BARR", TYPE_BYTE | FLAG_ARRAY, 10);
    }

public:
    // Assigns a number to Y. It serves as a marker: each body in a case stores a different value,
    // so the MOVE lines show which branch ended up where.
    static TreeNode* Set(int value) { return Assign(V("Y"), N(static_cast<uint16_t>(value))); }
    // The block form, which needs a closing ENDIF. Its test is written inverted, because it jumps
    // over the body: A = B becomes a CMPNE to the label behind the body.
    static TreeNode* If(TreeNode* condition) { return BuildCondition(ST_IF, condition); }
    // The form with a target label, which opens no block and needs no ENDIF. Its test is written
    // as it stands, since it jumps when the condition holds: A > 5 stays CMPGT with _DONE.
    // Condition and label hang on the left and right of the node.
    static TreeNode* IfGoto(TreeNode* condition, const char* label) {
        TreeNode* node = Statement(ST_IF, condition);
        node->pnRight = UserLabel(label);
        return node;
    }
    static TreeNode* For(uint16_t from, TreeNode* to, TreeNode* step = nullptr, int sign = 0) {
        return BuildFor(ST_FOR, Assign(V("I"), N(from)), to, step, sign);
    }
    static TreeNode* Not(TreeNode* operand) { return BuildUnary(OP_LNOT, operand); }
    static TreeNode* Case(TreeNode* items) { return Statement(ST_CASE, items); }
    // Stands for the subject of the enclosing SELECT CASE; in the written tests its place is taken
    // by the subject's variable or temporary.
    static TreeNode* Is() { return MakeIs(); }
};

using FlowCase = CodeCase;

class FlowCode : public ControlFlow, public ::testing::WithParamInterface<FlowCase> {};

// After each case the control stack must be empty, which shows that the closers took off
// everything the openers put on, and that an IF with a target label put nothing there.
TEST_P(FlowCode, WritesTheExpectedLines) {
    ExpectCase(GetParam());
    EXPECT_EQ(ControlStackDepth(), 0);
}

using F = ControlFlow;

// Labels are numbered from L00001 in each case. The number that ends a row goes with the
// temporaries the case takes, such as 2 for the computed FOR limit and step, which use T1 and T2.
const FlowCase kFlowCases[] = {
    {"IfElseEndif",
     [] {
         // When A differs from B the test jumps to L00001. ELSE first writes the GOTO to L00002,
         // so that the first body skips the second, and only then places L00001. ENDIF places
         // L00002. With the jump and the label swapped, the first body would run on into the
         // second.
         return Program({F::If(Op(OP_CMPEQ, V("A"), V("B"))), F::Set(1), Statement(ST_ELSE), F::Set(2),
                         Statement(ST_ENDIF)});
     },
     {"\tCMPNE?WWL\t_A, _B, L00001", "\tMOVE?CW\t001h, _Y", "\tGOTO?L\tL00002", "\tLABEL?L\tL00001\t",
      "\tMOVE?CW\t002h, _Y", "\tLABEL?L\tL00002\t"},
     0},
    {"IfEndif",
     [] { return Program({F::If(Op(OP_CMPEQ, V("A"), V("B"))), F::Set(1), Statement(ST_ENDIF)}); },
     {"\tCMPNE?WWL\t_A, _B, L00001", "\tMOVE?CW\t001h, _Y", "\tLABEL?L\tL00001\t"},
     0},
    {"IfBitVariable", [] { return Program({F::If(V("FLAG")), Statement(ST_ENDIF)}); },
     {"\tCMPF?TL\t_FLAG, L00001", "\tLABEL?L\tL00001\t"}, 0},
    {"IfNotBitVariable", [] { return Program({F::If(F::Not(V("FLAG"))), Statement(ST_ENDIF)}); },
     {"\tCMPT?TL\t_FLAG, L00001", "\tLABEL?L\tL00001\t"}, 0},
    {"IfExpressionIsTestedForZero",
     [] { return Program({F::If(Op(OP_ADD, V("A"), V("B"))), Statement(ST_ENDIF)}); },
     {"\tADD?WWW\t_A, _B, T1", "\tCMPF?WL\tT1, L00001", "\tLABEL?L\tL00001\t"}, 1},
    {"IfComputedComparison",
     [] { return Program({F::If(Op(OP_CMPGT, V("A"), Op(OP_ADD, V("B"), N(1)))), Statement(ST_ENDIF)}); },
     {"\tADD?WCW\t_B, 001h, T1", "\tCMPLE?WWL\t_A, T1, L00001", "\tLABEL?L\tL00001\t"}, 1},
    {"IfThenLabelComparison", [] { return F::IfGoto(Op(OP_CMPGT, V("A"), N(5)), "DONE"); },
     {"\tCMPGT?WCL\t_A, 005h, _DONE"}, 0},
    {"IfThenLabelBit", [] { return F::IfGoto(V("FLAG"), "DONE"); }, {"\tCMPT?TL\t_FLAG, _DONE"}, 0},
    {"IfThenLabelNotBit", [] { return F::IfGoto(F::Not(V("FLAG")), "DONE"); }, {"\tCMPF?TL\t_FLAG, _DONE"}, 0},
    {"IfThenLabelExpressionJumpsWhenNonZero", [] { return F::IfGoto(Op(OP_ADD, V("A"), V("B")), "DONE"); },
     {"\tADD?WWW\t_A, _B, T1", "\tCMPT?WL\tT1, _DONE"}, 1},
    {"IfThenLabelNotOfComparison", [] { return F::IfGoto(F::Not(Op(OP_CMPEQ, V("A"), V("B"))), "DONE"); },
     {"\tCMPEQ?WWB\t_A, _B, T1", "\tLNOT?BB\tT1, T1", "\tCMPT?BL\tT1, _DONE"}, 1},
    {"While",
     [] { return Program({BuildCondition(ST_WHILE, Op(OP_CMPLT, V("I"), N(10))), F::Set(1), Statement(ST_WEND)}); },
     {"\tLABEL?L\tL00001\t", "\tCMPGE?WCL\t_I, 00Ah, L00002", "\tMOVE?CW\t001h, _Y", "\tGOTO?L\tL00001",
      "\tLABEL?L\tL00002\t"},
     0},
    {"RepeatUntil",
     [] { return Program({Statement(ST_REPEAT), F::Set(1), BuildCondition(ST_UNTIL, Op(OP_CMPEQ, V("I"), N(5)))}); },
     {"\tLABEL?L\tL00001\t", "\tMOVE?CW\t001h, _Y", "\tCMPNE?WCL\t_I, 005h, L00001", "\tLABEL?L\tL00002\t"},
     0},
    {"ForNext", [] { return Program({F::For(1, N(10)), F::Set(1), Statement(ST_NEXT, V("I"))}); },
     {"\tMOVE?CW\t001h, _I", "\tLABEL?L\tL00001\t", "\tCMPGT?WCL\t_I, 00Ah, L00002", "\tMOVE?CW\t001h, _Y",
      "\tNEXT?WCL\t_I, 001h, L00001", "\tLABEL?L\tL00002\t"},
     0},
    {"ForStepDown", [] { return Program({F::For(10, N(1), N(2), '-'), Statement(ST_NEXT)}); },
     {"\tMOVE?CW\t00Ah, _I", "\tLABEL?L\tL00001\t", "\tCMPLT?WCL\t_I, 001h, L00002",
      "\tNEXTM?WCL\t_I, 002h, L00001", "\tLABEL?L\tL00002\t"},
     0},
    {"ForComputedLimitAndStep",
     [] {
         // Both sums stand between the loop label and NEXT, so limit and step are computed again
         // in every round and follow changes to X and Y. They have separate temporaries, T1 for
         // the step and T2 for the limit.
         return Program({F::For(1, Op(OP_ADD, V("X"), N(1)), Op(OP_ADD, V("Y"), N(1))), Statement(ST_NEXT, V("I"))});
     },
     {"\tMOVE?CW\t001h, _I", "\tLABEL?L\tL00001\t", "\tADD?WCW\t_X, 001h, T2", "\tCMPGT?WWL\t_I, T2, L00002",
      "\tADD?WCW\t_Y, 001h, T1", "\tNEXT?WWL\t_I, T1, L00001", "\tLABEL?L\tL00002\t"},
     2},
    {"SelectCase",
     [] {
         // The list 1, 5 is tested from its end. 5 jumps to the body at L00003 when equal; 1,
         // tested last, jumps to the next CASE at L00004 when not equal, and otherwise falls into
         // the body. Each following CASE first closes the body before it with a GOTO to L00002,
         // the end. The last body needs none, because END SELECT places L00002 directly behind it.
         return Program({Statement(ST_SELECT, V("X")), F::Case(List({N(1), N(5)})), F::Set(1),
                         F::Case(Op(OP_CMPGT, F::Is(), N(10))), F::Set(2), Statement(ST_CASEELSE), F::Set(3),
                         Statement(ST_ENDSELECT)});
     },
     {"\tCMPEQ?WCL\t_X, 005h, L00003", "\tCMPNE?WCL\t_X, 001h, L00004", "", "\tLABEL?L\tL00003\t",
      "\tMOVE?CW\t001h, _Y", "\tGOTO?L\tL00002", "\tLABEL?L\tL00004\t", "\tCMPLE?WCL\t_X, 00Ah, L00005",
      "\tMOVE?CW\t002h, _Y", "\tGOTO?L\tL00002", "\tLABEL?L\tL00005\t", "\tMOVE?CW\t003h, _Y",
      "\tLABEL?L\tL00002\t"},
     1},  // the comparison item holds a flag temporary it never needs
    {"SelectCaseOfAByteElementClearsItsTemporary",
     [] {
         // The subject is compared as a word (CMPNE?WCL), but AOUT?BWB fills only a byte of T1.
         // The MOVE of zero in front clears the other byte; without it the comparison with 3 could
         // fail on an old value.
         return Program({Statement(ST_SELECT, Element("BARR", V("I"))), F::Case(N(3)), F::Set(1),
                         Statement(ST_ENDSELECT)});
     },
     {"\tMOVE?CW\t000h, T1", "\tAOUT?BWB\t_BARR, _I, T1", "\tCMPNE?WCL\tT1, 003h, L00003", "\tMOVE?CW\t001h, _Y",
      "\tLABEL?L\tL00003\t", "\tLABEL?L\tL00002\t"},
     1},
    {"CaseItemsAreTypedAboveTheSubjectTemporary",
     [] {
         // The subject X + 1 stays in T1 until END SELECT, because each CASE compares against it.
         // Y + 1 therefore has to use T2; in T1 it would overwrite the subject.
         return Program({Statement(ST_SELECT, Op(OP_ADD, V("X"), N(1))),
                         F::Case(Op(OP_CMPLT, F::Is(), Op(OP_ADD, V("Y"), N(1)))), Statement(ST_ENDSELECT)});
     },
     {"\tADD?WCW\t_X, 001h, T1", "\tADD?WCW\t_Y, 001h, T2", "\tCMPGE?WWL\tT1, T2, L00003", "\tLABEL?L\tL00003\t",
      "\tLABEL?L\tL00002\t"},
     2},
    {"CaseNotOfIsIsTestedOnItsValue",
     [] {
         // A negated comparison is not turned into its opposite jump. It is computed as a flag,
         // inverted by LNOT and then tested. The items again run from the last to the first: the
         // one for 2 jumps into the body on true, the one for 1 jumps past it on false.
         return Program({Statement(ST_SELECT, V("X")),
                         F::Case(List({F::Not(Op(OP_CMPEQ, F::Is(), N(1))), F::Not(Op(OP_CMPEQ, F::Is(), N(2)))})),
                         Statement(ST_ENDSELECT)});
     },
     {"\tCMPEQ?WCB\t_X, 002h, T2", "\tLNOT?BB\tT2, T2", "\tCMPT?BL\tT2, L00003", "\tCMPEQ?WCB\t_X, 001h, T1",
      "\tLNOT?BB\tT1, T1", "\tCMPF?BL\tT1, L00004", "", "\tLABEL?L\tL00003\t", "\tLABEL?L\tL00004\t",
      "\tLABEL?L\tL00002\t"},
     2},
    {"CaseConditionWithoutIsIsComparedByValue",
     [] {
         // Without IS the condition is an ordinary value. Y > 2 is computed into T1 and X is
         // compared with that result, so the case matches when X equals the flag, not when Y is
         // above 2.
         return Program({Statement(ST_SELECT, V("X")), F::Case(Op(OP_CMPGT, V("Y"), N(2))), Statement(ST_ENDSELECT)});
     },
     {"\tCMPGT?WCB\t_Y, 002h, T1", "\tCMPNE?WBL\t_X, T1, L00003", "\tLABEL?L\tL00003\t", "\tLABEL?L\tL00002\t"},
     1},
    {"IsAloneMatchesEverything",
     [] { return Program({Statement(ST_SELECT, V("X")), F::Case(F::Is()), F::Set(1), Statement(ST_ENDSELECT)}); },
     {"\tMOVE?CW\t001h, _Y", "\tLABEL?L\tL00003\t", "\tLABEL?L\tL00002\t"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Blocks, FlowCode, ::testing::ValuesIn(kFlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One closing or middle statement, either alone or inside a block of the wrong kind. The message
// is the full text, since some of these errors name file and line and others do not.
struct NestingCase {
    const char* name;
    int opener;  // 0: none
    int closer;
    const char* message;
};

TEST_F(ControlFlow, NestingMessages) {
    // A closer without any open block is mostly reported with its line, and a mismatch mostly
    // without. NEXT in WHILE does carry the line, and CASE and CASE ELSE never do. The expected
    // texts fix these differences exactly.
    const NestingCase cases[] = {
        {"ELSE alone", 0, ST_ELSE, "\nT.BAS\tERROR Line 3: ELSE without a matching IF..THEN."},
        {"ELSE in WHILE", ST_WHILE, ST_ELSE, "\nERROR: ELSE: Mismatched block nesting."},
        {"ELSEIF alone", 0, ST_ELSEIF, "\nT.BAS\tERROR Line 3: ELSEIF without a matching IF..THEN."},
        {"ELSEIF in WHILE", ST_WHILE, ST_ELSEIF, "\nERROR: ELSEIF: Mismatched block nesting."},
        {"ENDIF alone", 0, ST_ENDIF, "\nT.BAS\tERROR Line 3: ENDIF without a matching IF..THEN."},
        {"ENDIF in WHILE", ST_WHILE, ST_ENDIF, "\nERROR: ENDIF: Mismatched block nesting."},
        {"WEND alone", 0, ST_WEND, "\nT.BAS\tERROR Line 3: WEND without a matching WHILE."},
        {"WEND in IF", ST_IF, ST_WEND, "\nERROR: WEND: Mismatched block nesting."},
        {"UNTIL alone", 0, ST_UNTIL, "\nT.BAS\tERROR Line 3: UNTIL without a matching REPEAT."},
        {"UNTIL in WHILE", ST_WHILE, ST_UNTIL, "\nERROR: UNTIL: Mismatched block nesting."},
        {"NEXT alone", 0, ST_NEXT, "\nT.BAS\tERROR Line 3: NEXT without a matching FOR."},
        {"NEXT in WHILE", ST_WHILE, ST_NEXT, "\nT.BAS\tERROR Line 3: NEXT: Mismatched block nesting."},
        {"NEXT of another variable", ST_FOR, ST_NEXT, "\nT.BAS\tERROR Line 3: Mismatch FOR I with NEXT J"},
        {"CASE alone", 0, ST_CASE, "\nERROR: Control Stack underflow SELECT CASE"},
        {"CASE in WHILE", ST_WHILE, ST_CASE, "\nERROR: Control Stack underflow no SELECT CASE found"},
        {"CASE ELSE alone", 0, ST_CASEELSE, "\nERROR: Control Stack underflow SELECT CASE"},
        {"CASE ELSE in WHILE", ST_WHILE, ST_CASEELSE, "\nERROR: Control Stack underflow no SELECT CASE found"},
        {"END SELECT alone", 0, ST_ENDSELECT, "\nT.BAS\tERROR Line 3: END SELECT without a matching SELECT CASE."},
        {"END SELECT in WHILE", ST_WHILE, ST_ENDSELECT, "\nERROR: END SELECT: Mismatched block nesting."},
    };
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, so that an opener left over from one row can not serve as
        // the partner of the next, and messages and error count start from nothing.
        TearDown();
        SetUp();
        // Opener and closer get different lines, 2 and 3, so that the messages show that the
        // closer's line is the one reported.
        At(2);
        TreeNode* opener = nullptr;
        if (c.opener == ST_WHILE) opener = BuildCondition(ST_WHILE, V("FLAG"));
        if (c.opener == ST_IF) opener = If(V("FLAG"));
        if (c.opener == ST_FOR) opener = For(1, N(10));
        At(3);
        TreeNode* closer = Statement(c.closer);
        // The FOR helper counts with I, so NEXT J gives the variable mismatch. In the other NEXT
        // rows the statement stays without a variable.
        if (c.closer == ST_NEXT && c.opener == ST_FOR) closer->pnLeft = V("J");
        // UNTIL, CASE and ELSEIF get the operand they need, leaving the nesting as the only thing
        // to report.
        if (c.closer == ST_UNTIL) closer->pnLeft = V("FLAG");
        if (c.closer == ST_CASE) closer->pnLeft = N(1);
        if (c.closer == ST_ELSEIF) closer->pnLeft = V("FLAG");
        // Blocks still open at the end add no message here, because the check for open blocks is a
        // separate call that this test does not make.
        Generate(opener ? Program({opener, closer}) : closer);
        EXPECT_EQ(Messages(), c.message);
        EXPECT_EQ(g_writer.ErrorCount(), 1);
    }
}

// The single line break is the one that every output starts with, so the refused WEND has added no
// code at all.
TEST_F(ControlFlow, ABlockWithAnErrorWritesNothingMore) {
    At(3);
    EXPECT_EQ(Generate(Statement(ST_WEND)), "\n");
}

TEST_F(ControlFlow, OpenBlocksAreReportedInnermostFirstAtTheirLines) {
    At(1);
    TreeNode* loop = BuildCondition(ST_WHILE, V("FLAG"));
    At(2);
    TreeNode* test = If(V("FLAG"));
    At(3);
    TreeNode* repeat = Statement(ST_REPEAT);
    Generate(Program({loop, test, repeat}));
    EXPECT_EQ(CheckBlockNesting(), -1);
    EXPECT_EQ(Messages(),
              "\nT.BAS\tERROR Line 3: BLOCK without a matching ENDBLOCK."
              "\nT.BAS\tERROR Line 2: IF without a matching ENDIF."
              "\nT.BAS\tERROR Line 1: WHILE without a matching WEND.");
    // The check also empties the stack after reporting, so a following run does not meet the old
    // blocks.
    EXPECT_EQ(ControlStackDepth(), 0);
}

// Four statements give only three messages: ELSE takes the place of the IF it belongs to, so that
// one open entry remains and is reported as ELSE.
TEST_F(ControlFlow, OpenBlockWordsOfEveryKind) {
    At(4);
    Generate(Program({For(1, N(2)), Statement(ST_SELECT, V("X")), If(V("FLAG")), Statement(ST_ELSE)}));
    EXPECT_EQ(CheckBlockNesting(), -1);
    EXPECT_EQ(Messages(),
              "\nT.BAS\tERROR Line 4: ELSE without a matching ENDIF."
              "\nT.BAS\tERROR Line 4: SELECT CASE without a matching END SELECT."
              "\nT.BAS\tERROR Line 4: FOR without a matching NEXT.");
}

TEST_F(ControlFlow, ClosedProgramPassesTheNestingCheck) {
    Generate(Program({If(V("FLAG")), Statement(ST_ENDIF)}));
    EXPECT_EQ(CheckBlockNesting(), 0);
    EXPECT_EQ(Messages(), "");
}

// The block beyond the limit is reported but its WEND must still find it. If it were simply
// dropped, each WEND would close the wrong loop and the last one would find none.
TEST_F(ControlFlow, TheSixtyFifthOpenBlockIsRefusedOnceAndTheBlocksStillPair) {
    std::vector<TreeNode*> statements;
    for (int i = 1; i <= kControlStackDepth + 1; ++i) {
        At(i);
        statements.push_back(BuildCondition(ST_WHILE, V("FLAG")));
    }
    // Counts from 0 up to and including the depth, which gives 65 closers for the 65 loops.
    for (int i = 0; i <= kControlStackDepth; ++i) statements.push_back(Statement(ST_WEND));
    TreeNode* root = nullptr;
    for (TreeNode* s : statements) root = root ? MakePair(ST_SEQUENCE, root, s) : s;
    // Each WHILE takes two labels, so the first 64 loops use 1 to 128 and the innermost one has
    // 129 and 130. These are the numbers looked for in the code below.
    std::string code = Generate(root);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 65: Control Stack overflow: more than 64 blocks open.");
    EXPECT_EQ(g_writer.ErrorCount(), 1);
    EXPECT_EQ(CheckBlockNesting(), 0);
    // The innermost loop still closes with its own labels.
    EXPECT_NE(code.find("\n\tGOTO?L\tL00129\n\tLABEL?L\tL00130\t"), std::string::npos);
}

TEST_F(ControlFlow, SixtyFourOpenBlocksAreAccepted) {
    TreeNode* root = nullptr;
    for (int i = 0; i < kControlStackDepth; ++i) {
        TreeNode* s = Statement(ST_REPEAT);
        root = root ? MakePair(ST_SEQUENCE, root, s) : s;
    }
    Generate(root);
    EXPECT_EQ(Messages(), "");
    // The blocks stay open on purpose: the limit is reached exactly, no overflow is reported, and
    // all 64 entries are still on the stack.
    EXPECT_EQ(ControlStackDepth(), kControlStackDepth);
}

TEST_F(ControlFlow, ACaseListsAtMost129Items) {
    // Runs the largest list accepted and one item more. The message is expected only for the
    // second.
    for (int count : {kMaxCaseItems, kMaxCaseItems + 1}) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        TreeNode* items = nullptr;
        // Joins the items to the left, as the first item alone and then pairs of list so far and
        // next item, the shape in which the list is walked.
        for (int i = 0; i < count; ++i) {
            TreeNode* item = N(static_cast<uint16_t>(i));
            items = items ? MakePair(ST_LIST, items, item) : item;
        }
        At(2);
        Generate(Program({Statement(ST_SELECT, V("X")), Case(items), Statement(ST_ENDSELECT)}));
        EXPECT_EQ(Messages(), count > kMaxCaseItems ? "\nT.BAS\tERROR Line 2: CASE has more than 129 items." : "");
    }
}

TEST_F(ControlFlow, SelectNestingBeyondTheSaveStackIsRefused) {
    TreeNode* root = nullptr;
    for (int i = 1; i <= kSelectSaveDepth + 1; ++i) {
        At(i);
        TreeNode* s = Statement(ST_SELECT, V("X"));
        root = root ? MakePair(ST_SEQUENCE, root, s) : s;
    }
    // Only typing is run. Writing the code would also push these blocks onto the control stack,
    // whose limit of 64 would be exceeded long before and add its own message.
    TypeProgram(root);
    EXPECT_EQ(Messages(),
              "\nT.BAS\tERROR Line 257: SELECT CASE nested too deeply (more than 256 open SELECT CASE statements).");
}

TEST_F(ControlFlow, LabelsPastFiveDigitsAreWrittenAlike) {
    // Uses up 1 to 99998, so that the two labels of the loop fall on either side of the change
    // from five digits to six. Five is only the minimum width: L100000 must not be cut.
    for (int i = 0; i < 99998; ++i) NewLabel();
    std::string code =
        Generate(Program({BuildCondition(ST_WHILE, Op(OP_CMPLT, V("I"), N(10))), Statement(ST_WEND)}));
    EXPECT_EQ(code, Code({"\tLABEL?L\tL99999\t", "\tCMPGE?WCL\t_I, 00Ah, L100000", "\tGOTO?L\tL99999",
                          "\tLABEL?L\tL100000\t"}));
}

// Builders and block statements draw from one counter. After labels 1 and 2 have been taken by
// hand, REPEAT starts at 3. Separate counters would define the same label twice.
TEST_F(ControlFlow, LabelsCountOnFromTheBuildersLabels) {
    EXPECT_EQ(NewLabel(), 1);
    EXPECT_EQ(LabelName(NewLabel()), "L00002");
    std::string code = Generate(Program({Statement(ST_REPEAT), BuildCondition(ST_UNTIL, V("FLAG"))}));
    EXPECT_EQ(code, Code({"\tLABEL?L\tL00003\t", "\tCMPF?TL\t_FLAG, L00003", "\tLABEL?L\tL00004\t"}));
    // LABEL?L is counted for both the loop start and the loop end, although nothing jumps to the
    // latter here.
    EXPECT_EQ(Uses("LABEL?L"), 2);
    EXPECT_EQ(Uses("CMPF?TL"), 1);
}

TEST_F(ControlFlow, UserAndPlacedLabelDefinitionsLeaveAnEmptyLine) {
    // This fixture declares no labels, so the symbol is inserted here and then shared by the
    // definition and the GOTO.
    Symbol* loop = g_symbols.FindOrInsert("loop", LABELNAME);
    std::string code = Generate(Program({MakeLabelDef(loop, false), MakeCompilerLabelDef(9),
                                         BuildCommand(TK_GOTO, {MakeLabelLeaf(loop)})}));
    // Both definitions are preceded by an empty line, unlike most labels that the block statements
    // place. The compiler label's number 9 is padded to L00009, in the same form as labels taken
    // from the counter.
    EXPECT_EQ(code, Code({"", "\tLABEL?L\t_loop\t", "", "\tLABEL?L\tL00009\t", "\tGOTO?L\t_loop"}));
}

}  // namespace
}  // namespace qlx::test
