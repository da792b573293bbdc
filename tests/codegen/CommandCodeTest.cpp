// Command statements: the command's name found by its code, kind letters in source order with
// the extra operand last, operand expressions computed first, and results into array elements.
#include "CodegenFixture.h"

#include "codegen/Commands.h"
#include "codegen/Operands.h"
#include "frontend/TokenNumbers.h"

namespace qlx::test {
namespace {

using CommandCase = CodeCase;

class CommandCode : public CodegenTest, public ::testing::WithParamInterface<CommandCase> {
protected:
    void SetUp() override {
        // First the base class, which empties the symbol table; the build functions of the cases
        // then look these names up.
        CodegenTest::SetUp();
        Declare("LED", TYPE_BIT);
        Declare("B", TYPE_BYTE);
        for (const char* w : {"A", "I", "J"}) Declare(w, TYPE_WORD);
        Declare("BARR", TYPE_BYTE | FLAG_ARRAY, 8);
        Declare("WARR", TYPE_WORD | FLAG_ARRAY, 8);
        g_symbols.FindOrInsert("loop", LABELNAME);
    }
};

TEST_P(CommandCode, WritesTheExpectedLines) {
    // Checks the lines, the number of temporaries and that no message was written.
    ExpectCase(GetParam());
}

// The letters after the question mark give the kinds of the operands: T for a bit, B for a byte, W
// for a word, C for a constant and L for a label. LED, B and 300 thus make PULSOUT?TBC. The trees
// are given as functions because the table is made before any test has declared its symbols.
const CommandCase kCommandCases[] = {
    {"PauseNumber", [] { return BuildCommand(TK_PAUSE, {N(100)}); }, {"\tPAUSE?C\t064h"}, 0},
    {"HighBit", [] { return BuildCommand(TK_HIGH, {V("LED")}); }, {"\tHIGH?T\t_LED"}, 0},
    {"GotoLabel", [] { return BuildCommand(TK_GOTO, {UserLabel("loop")}); }, {"\tGOTO?L\t_loop"}, 0},
    {"ReturnHasNothingAfterItsTab", [] { return BuildCommand(TK_RETURN); }, {"\tRETURN?\t"}, 0},
    {"OperandsInSourceOrder", [] { return BuildCommand(TK_PULSOUT, {nullptr, V("LED"), V("B"), N(300)}); },
     {"\tPULSOUT?TBC\t_LED, _B, 0012Ch"}, 0},
    {"ExpressionOperandsAreComputedFirst",
     [] { return BuildCommand(TK_PAUSE, {MakePair(OP_ADD, V("A"), N(1))}); },
     {"\tADD?WCW\t_A, 001h, T1", "\tPAUSE?W\tT1"}, 1},
    {"TwoExpressionOperandsKeepTheirTemporaries",
     [] { return BuildCommand(TK_WRITE, {MakePair(OP_ADD, V("A"), N(1)), MakePair(OP_SUB, V("I"), V("J"))}); },
     {"\tADD?WCW\t_A, 001h, T1", "\tSUB?WWW\t_I, _J, T2", "\tWRITE?WW\tT1, T2"}, 2},
    {"ExtraOperandComesLast",
     [] { return BuildCommandExtra(TK_SOUND, {N(100)}, MakePair(OP_MUL, V("A"), N(2))); },
     {"\tMUL?WCW\t_A, 002h, T1", "\tSOUND?CW\t064h, T1"}, 1},
    {"InternalCommandName", [] { return BuildCommand(TK_LURET, {N(10)}); }, {"\tLURET?C\t00Ah"}, 0},
    {"InterruptHandlerLabels",
     [] { return BuildCommand(TK_ONINT, {UserLabel("handler"), MakeCompilerLabelLeaf(1)}); },
     {"\tONINT?LL\t_handler, L00001"}, 0},
    {"ResultIntoPlainVariable", [] { return BuildCommandOutVar(V("B"), 1, TK_READ, {N(5), V("B")}); },
     {"\tREAD?CB\t005h, _B"}, 0},
    {"ResultIntoByteArrayElement",
     [] {
         // The same node goes in as the output and as an operand, since the two are matched by
         // pointer. READ delivers into T1 as a word, and AIN then stores it as a byte, hence the W
         // in one macro name and the B in the other.
         TreeNode* element = Element("BARR", V("I"));
         return BuildCommandOutVar(element, 1, TK_READ, {N(5), element});
     },
     {"\tREAD?CW\t005h, T1", "\tAIN?BBW\tT1, _BARR, _I"}, 2},
    {"ResultIntoWordArrayElement",
     [] {
         TreeNode* element = Element("WARR", V("I"));
         return BuildCommandOutVar(element, 1, TK_PEEK, {N(6), element});
     },
     {"\tPEEK?CW\t006h, T1", "\tAIN?WWW\tT1, _WARR, _I"}, 2},
    {"ResultIntoElementWithAComputedIndex",
     [] {
         // T1 holds the result of READ, so the index must stay clear of it: I + 1 goes to T2, J +
         // 1 to T3 and the product back into T3. The index is computed after the command and
         // before the store, and three temporaries suffice.
         TreeNode* index = MakePair(OP_MUL, MakePair(OP_ADD, V("I"), N(1)), MakePair(OP_ADD, V("J"), N(1)));
         TreeNode* element = Element("BARR", index);
         return BuildCommandOutVar(element, 1, TK_READ, {N(5), element});
     },
     {"\tREAD?CW\t005h, T1", "\tADD?WCW\t_I, 001h, T2", "\tADD?WCW\t_J, 001h, T3", "\tMUL?WWW\tT2, T3, T3",
      "\tAIN?BBW\tT1, _BARR, T3"},
     3},
};

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Commands, CommandCode, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CommandMisc : public CodegenTest {};

TEST_F(CommandMisc, LocateSearchesTheKeywordsThenTheInternalNames) {
    EXPECT_EQ(Locate(TK_PAUSE), "PAUSE");
    EXPECT_EQ(Locate(TK_BUTTONPIN), "BUTTONPIN");
    // A code found in neither table is fatal, and its message carries no source line.
    EXPECT_THROW(Locate(9999), FatalError);
    EXPECT_EQ(Messages(), "\nFATAL ERROR: Internal: Locate could not find nCmd = 9999\n");
}

TEST_F(CommandMisc, CommandMacroNamesAreCountedAsUsed) {
    Generate(Program({BuildCommand(TK_PAUSE, {N(1)}), BuildCommand(TK_PAUSE, {N(2)}), BuildCommand(TK_RETURN)}));
    // Uses are counted by the full macro name with its kind letters, and a command without
    // operands is counted under the bare name with the question mark.
    EXPECT_EQ(Uses("PAUSE?C"), 2);
    EXPECT_EQ(Uses("RETURN?"), 1);
}

TEST_F(CommandMisc, TheArgumentStackHolds127Operands) {
    for (int count : {127, 128}) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        At(9);
        std::vector<TreeNode*> operands;
        for (int i = 0; i < count; ++i) operands.push_back(N(static_cast<uint16_t>(i)));
        TreeNode* command = BuildCommand(TK_LOOKUP, operands);
        if (count == 127) {
            std::string code = Generate(command);
            // Position 0 means that the code starts with this text: one C for each of the 127
            // constants, so none was dropped.
            EXPECT_EQ(code.find("\n\n\tLOOKUP?" + std::string(127, 'C') + "\t000h, 001h, "), 0u);
            EXPECT_EQ(Messages(), "");
        } else {
            // One operand more than the stack holds ends the compile with a fatal error.
            EXPECT_THROW(Generate(command), FatalError);
            EXPECT_EQ(Messages(), "\nT.BAS\tFATAL ERROR Line 9: Argument Stack overflow.\n");
        }
    }
}

TEST_F(CommandMisc, PushedOperandsCarryTheirLetterAndModifierByte) {
    Declare("W", TYPE_WORD);
    // PushOperand is called directly here, so the shared stack is emptied first to make the count
    // below exact.
    g_argumentStack.Clear();
    TreeNode* number = N(65);
    // Only the low byte of the modifier reaches the stack: 0x1348 is pushed as 0x48.
    number->nMod = 0x1348;
    TreeNode* byteResult = MakeResultTemp(TYPE_BYTE);
    TreeNode* address = MakeAddressLeaf(g_symbols.FindOrInsert("TABLE", DATALABEL));
    address->nMod = 4;
    PushOperand(number);
    PushOperand(byteResult);
    PushOperand(address);
    PushOperand(MakeIs());
    ASSERT_EQ(g_argumentStack.Size(), 4);
    // Counted from the top, 0 is the operand pushed last, so the number pushed first is at 3.
    EXPECT_EQ(g_argumentStack.FromTop(3).text, "041h");
    EXPECT_EQ(g_argumentStack.FromTop(3).kind, 'C');
    EXPECT_EQ(g_argumentStack.FromTop(3).mod, 0x48);
    EXPECT_EQ(g_argumentStack.FromTop(2).text, "T1");
    EXPECT_EQ(g_argumentStack.FromTop(2).kind, 'B');
    EXPECT_EQ(g_argumentStack.FromTop(1).text, "_TABLE");
    EXPECT_EQ(g_argumentStack.FromTop(1).mod, 4);
    // IS is still pushed, as a zero, although it counts as an error; the other operands keep their
    // places.
    EXPECT_EQ(g_argumentStack.FromTop(0).text, "000h");
    EXPECT_EQ(g_writer.ErrorCount(), 1);  // IS outside a CASE
}

}  // namespace
}  // namespace qlx::test
