// Expression and assignment code: operand order, kind letters, temporaries and their reuse,
// operand texts, and the marking of the macro names as used.
#include "CodegenFixture.h"

#include "codegen/Operands.h"

namespace qlx::test {
namespace {

using ExpressionCase = CodeCase;

// Checks the text generated for assignments and expressions, one small tree at a time. SetUp
// declares bytes, words, arrays, a system name and two constants; the builders in the case table
// look those names up, and each row goes to ExpectCase with its expected lines. The ExpressionMisc
// tests declare what they need themselves and check macro use counts, the IS error, label spelling
// and the kind letters of single nodes.
class ExpressionCode : public CodegenTest, public ::testing::WithParamInterface<ExpressionCase> {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        Declare("A", TYPE_BYTE);
        for (const char* w : {"B", "D", "E", "F", "I", "X", "Y", "WA"}) Declare(w, TYPE_WORD);
        Declare("ARR", TYPE_WORD | FLAG_ARRAY, 10);
        Declare("BARR", TYPE_BYTE | FLAG_ARRAY, 10);
        // The dot in the name is needed by the offset case: the operand text turns it into an
        // underscore, and entry 3 of this word array is written as 3 * 2 = 6 bytes, giving _W_X +
        // 00006h.
        Declare("W.X", TYPE_WORD | FLAG_ARRAY, 8);
        // FLAG_SYSTEM makes the operand come out as STATUS, where an ordinary variable would get a
        // leading underscore.
        Declare("STATUS", TYPE_BYTE | FLAG_SYSTEM);
        Symbol* k = g_symbols.FindOrInsert("K", CONNAME);
        k->nFlags = TYPE_WORD | FLAG_CONST;
        Symbol* ext = g_symbols.FindOrInsert("EXTK", CONNAME);
        // The alias flag is what sets this constant apart from K: K is written as _K, EXTK without
        // the underscore.
        ext->nFlags = TYPE_WORD | FLAG_CONST | FLAG_ALIAS;
    }
};

TEST_P(ExpressionCode, WritesTheExpectedLines) {
    ExpectCase(GetParam());
}

// The trees sit in lambdas because this table is initialised before a test runs, when SetUp has
// not yet declared the names. After the question mark a macro name has one letter per operand, in
// operand order: ADD?WCW takes a word, a constant and a word target. The closing number is the
// highest temporary taken, which the lines need not show: unary minus writes no T1 yet expects 1.
// In an array store the index is computed first but lands in T2, the value in T1.
const ExpressionCase kExpressionCases[] = {
    {"ByteFromWord", [] { return Assign(V("A"), V("B")); }, {"\tMOVE?WB\t_B, _A"}, 0},
    {"LongNumber", [] { return Assign(V("A"), N(300)); }, {"\tMOVE?CB\t0012Ch, _A"}, 0},
    {"ShortNumber", [] { return Assign(V("A"), N(5)); }, {"\tMOVE?CB\t005h, _A"}, 0},
    {"SimpleSumGoesStraightToTarget", [] { return Assign(V("WA"), Op(OP_ADD, V("B"), N(1))); },
     {"\tADD?WCW\t_B, 001h, _WA"}, 0},
    {"TwoSumsTimesEachOther",
     [] { return Assign(V("WA"), Op(OP_MUL, Op(OP_ADD, V("B"), V("D")), Op(OP_ADD, V("E"), V("F")))); },
     {"\tADD?WWW\t_B, _D, T1", "\tADD?WWW\t_E, _F, T2", "\tMUL?WWW\tT1, T2, _WA"}, 2},
    {"ProductInsideSum", [] { return Assign(V("X"), Op(OP_ADD, V("WA"), Op(OP_MUL, V("B"), V("D")))); },
     {"\tMUL?WWW\t_B, _D, T1", "\tADD?WWW\t_WA, T1, _X"}, 1},
    {"ChainReusesOneTemporary",
     [] { return Assign(V("X"), Op(OP_SUB, Op(OP_MUL, Op(OP_ADD, V("WA"), V("B")), V("D")), V("E"))); },
     {"\tADD?WWW\t_WA, _B, T1", "\tMUL?WWW\tT1, _D, T1", "\tSUB?WWW\tT1, _E, _X"}, 1},
    {"ComparisonIntoByte", [] { return Assign(V("A"), Op(OP_CMPLT, V("B"), V("D"))); },
     {"\tCMPLT?WWB\t_B, _D, _A"}, 0},
    {"UnaryMinusTakesATemporary", [] { return Assign(V("WA"), Unary(OP_UMINUS, V("B"))); },
     {"\tUMINUS?WW\t_B, _WA"}, 1},
    {"ArrayStoreComputesTheIndexFirst",
     [] { return Assign(Element("ARR", Op(OP_ADD, V("I"), N(1))), Op(OP_MUL, V("X"), V("Y"))); },
     {"\tADD?WCW\t_I, 001h, T2", "\tMUL?WWW\t_X, _Y, T1", "\tAIN?WWW\tT1, _ARR, T2"}, 2},
    {"ArrayStoreOfALeaf", [] { return Assign(Element("BARR", V("I")), N(7)); },
     {"\tAIN?CBW\t007h, _BARR, _I"}, 0},
    {"ByteArrayRead", [] { return Assign(V("WA"), Element("BARR", V("I"))); },
     {"\tAOUT?BWW\t_BARR, _I, _WA"}, 1},
    {"ConstantOffsetCountsBytesAndDotsBecomeUnderscores",
     [] { return Assign(V("WA"), MakeVariable(g_symbols.Find("W.X"), 3)); },
     {"\tMOVE?WW\t_W_X + 00006h, _WA"}, 0},
    {"SystemNameHasNoPrefix", [] { return Assign(V("STATUS"), N(0)); }, {"\tMOVE?CB\t000h, STATUS"}, 0},
    {"NamedConstant", [] { return Assign(V("WA"), MakeConstantLeaf(g_symbols.Find("K"))); },
     {"\tMOVE?CW\t_K, _WA"}, 0},
    {"ExternalConstantIsBare", [] { return Assign(V("WA"), MakeConstantLeaf(g_symbols.Find("EXTK"))); },
     {"\tMOVE?CW\tEXTK, _WA"}, 0},
    {"NotOfAComparison", [] { return Assign(V("A"), Unary(OP_LNOT, Op(OP_CMPEQ, V("B"), V("D")))); },
     {"\tCMPEQ?WWB\t_B, _D, T1", "\tLNOT?BB\tT1, _A"}, 1},
    {"StatementsStartFromTheSameTemporary",
     [] {
         // The second statement begins at T1 again, while the number expected for the whole
         // program stays 2, the peak of the first statement.
         return Program({Assign(V("WA"), Op(OP_MUL, Op(OP_ADD, V("B"), V("D")), Op(OP_ADD, V("E"), V("F")))),
                         Assign(V("X"), Unary(OP_UMINUS, Op(OP_ADD, V("B"), V("D"))))});
     },
     {"\tADD?WWW\t_B, _D, T1", "\tADD?WWW\t_E, _F, T2", "\tMUL?WWW\tT1, T2, _WA", "\tADD?WWW\t_B, _D, T1",
      "\tUMINUS?WW\tT1, _X"},
     2},
};

// The row name becomes part of the test name, so it must be unique in the table and free of spaces
// and punctuation, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Examples, ExpressionCode, ::testing::ValuesIn(kExpressionCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ExpressionMisc : public CodegenTest {};

TEST_F(ExpressionMisc, EveryWrittenMacroNameIsCountedAsUsed) {
    Declare("A", TYPE_BYTE);
    Declare("B", TYPE_WORD);
    // The repeated assignment shows that uses are counted per written line. B + 1 has a constant
    // operand, so it counts for ADD?WCW and leaves ADD?WWW at 0.
    Generate(Program({Assign(V("A"), V("B")), Assign(V("A"), V("B")),
                      Assign(V("B"), Op(OP_ADD, V("B"), N(1)))}));
    EXPECT_EQ(Uses("MOVE?WB"), 2);
    EXPECT_EQ(Uses("ADD?WCW"), 1);
    EXPECT_EQ(Uses("ADD?WWW"), 0);
}

TEST_F(ExpressionMisc, IsOutsideACaseIsReportedAndWrittenAsZero) {
    Declare("W", TYPE_WORD);
    At(4);
    TreeNode* root = Assign(V("W"), MakeIs());
    // The error does not stop generation: IS is replaced by a constant zero, hence the C in the
    // macro name.
    EXPECT_EQ(Generate(root), Code({"\tMOVE?CW\t000h, _W"}));
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 4: IS keyword only valid in a CASE statement expression.");
    EXPECT_EQ(g_writer.ErrorCount(), 1);
}

TEST_F(ExpressionMisc, CompilerLabelsAreBareAndUserLabelsPrefixed) {
    // Compiler label numbers are padded with zeros to five digits, so 7 becomes L00007.
    EXPECT_EQ(OperandText(MakeCompilerLabelLeaf(7)), "L00007");
    EXPECT_EQ(OperandText(UserLabel("loop")), "_loop");
    // Labels past five digits keep working as operands.
    EXPECT_EQ(OperandText(MakeCompilerLabelLeaf(123456)), "L123456");
}

TEST_F(ExpressionMisc, KindLettersOfLeavesAndTemporaries) {
    Declare("BIT1", TYPE_BIT);
    Declare("BARR", TYPE_BYTE | FLAG_ARRAY, 4);
    Declare("WARR", TYPE_WORD | FLAG_ARRAY, 4);
    EXPECT_EQ(OperandKind(V("BIT1")), 'T');
    EXPECT_EQ(OperandKind(MakeIs()), 'C');
    EXPECT_EQ(OperandKind(UserLabel("L1")), 'L');
    TreeNode* byteElement = Element("BARR", N(1));
    // The temporary number is set by hand because this test asks for the kind without generating
    // code.
    byteElement->nTemp = 3;
    TreeNode* wordElement = Element("WARR", N(1));
    wordElement->nTemp = 3;
    EXPECT_EQ(OperandKind(byteElement), 'B');
    EXPECT_EQ(OperandKind(wordElement), 'W');
    TreeNode* comparison = Op(OP_CMPGT, N(1), N(2));
    comparison->nTemp = 2;
    // Both operands are constants, but the result of a comparison held in a temporary counts as a
    // byte.
    EXPECT_EQ(OperandKind(comparison), 'B');
    // A reference to a temporary is a word even when it is made with TYPE_BYTE.
    EXPECT_EQ(OperandKind(MakeTempRef(1, TYPE_BYTE)), 'W');
}

}  // namespace
}  // namespace qlx::test
