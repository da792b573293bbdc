// The code walk over whole programs: source comments, ASM blocks, code locations, commands
// from a result pair, and the fatal internal errors of typing and code generation.
#include "CodegenFixture.h"

#include "codegen/Operands.h"
#include "frontend/TokenNumbers.h"

namespace qlx::test {
namespace {

class CodeWalk : public CodegenTest {
protected:
    void SetUp() override {
        // The base class clears the symbol table, so it has to run before the declarations.
        CodegenTest::SetUp();
        Declare("A", TYPE_BYTE);
        Declare("W", TYPE_WORD);
    }
};

TEST_F(CodeWalk, ASourceLineMarkerShowsItsLineBeforeTheStatement) {
    TempStream source("first line\nA = 5\nthird\n");
    // The markers carry the line number and the stream, and the text is fetched from there. The
    // second marker holds an empty statement, so only its comment is written.
    TreeNode* root = Program({MakeSourceLine(Assign(V("A"), N(5)), 2, source.get(), "T.BAS"),
                              MakeSourceLine(NewNode(ST_EMPTY), 3, source.get(), "T.BAS")});
    EXPECT_EQ(Generate(root), Code({"; T.BAS                    \t00002\tA = 5", "\tMOVE?CB\t005h, _A",
                                    "; T.BAS                    \t00003\tthird"}));
}

TEST_F(CodeWalk, AnAsmBlockIsBracketedAndKeptAsRead) {
    // The first text brings its own leading newline and gets no second one; its trailing newline
    // gives the blank line before ENDASM?. The second text has neither, so the walk adds the line
    // break.
    TreeNode* root = Program({MakeAsmBlock("\n\tbsf PORTB, 0 ; keep\n"), MakeAsmBlock(" movlw 1")});
    // An @ line's text starts a line of its own: written after ASM? it would be the macro's
    // operand, and the assembler would refuse it.
    EXPECT_EQ(Generate(root), Code({"\tASM?", "\tbsf PORTB, 0 ; keep", "", "\tENDASM?", "\tASM?", " movlw 1",
                                    "\tENDASM?"}));
    EXPECT_EQ(Uses("ASM?"), 2);
    EXPECT_EQ(Uses("ENDASM?"), 2);
}

TEST_F(CodeWalk, ACodeLocationWritesAnOrigin) {
    TreeNode* location = Statement(ST_LOCATION, N(0x100));
    EXPECT_EQ(Generate(Program({location, NewNode(ST_EMPTY)})), Code({"\tORG?C\t00100h"}));
    EXPECT_EQ(Uses("ORG?C"), 1);
}

TEST_F(CodeWalk, AProgramOfDeclarationsAssignmentsBlocksAndCommands) {
    Declare("I", TYPE_WORD);
    Symbol* top = g_symbols.FindOrInsert("top", LABELNAME);
    TreeNode* root = Program({NewNode(ST_EMPTY),  // a declaration
                              MakeLabelDef(top, false),
                              BuildFor(ST_FOR, Assign(V("I"), N(1)), N(3), nullptr, 0),
                              Assign(V("W"), MakePair(OP_ADD, V("W"), V("I"))),
                              Statement(ST_NEXT, V("I")),
                              BuildCommand(TK_PAUSE, {V("W")}),
                              BuildCommand(TK_GOTO, {MakeLabelLeaf(top)})});
    // The loop tests at its top: I > 3 jumps to L00002, which NEXT places after its own jump back
    // to L00001.
    EXPECT_EQ(Generate(root), Code({"", "\tLABEL?L\t_top\t", "\tMOVE?CW\t001h, _I", "\tLABEL?L\tL00001\t",
                                    "\tCMPGT?WCL\t_I, 003h, L00002", "\tADD?WWW\t_W, _I, _W",
                                    "\tNEXT?WCL\t_I, 001h, L00001", "\tLABEL?L\tL00002\t", "\tPAUSE?W\t_W",
                                    "\tGOTO?L\t_top"}));
    // The sum is written straight into _W, so no temporary is taken.
    EXPECT_EQ(highestTemp, 0);
    EXPECT_EQ(Messages(), "");
}

// The message is the beginning of the expected text, not always all of it: the one about missing
// operands goes on after "r=".
struct FatalCase {
    const char* name;
    void (*run)();
    const char* message;
};

TEST_F(CodeWalk, InternalErrorsStopTheCompileWithTheirTexts) {
    const FatalCase cases[] = {
        {"bad node kind", [] { TypeProgram(NewNode(567)); }, "\nFATAL ERROR: Internal: Bad parse tree nOp value.\n"},
        {"undeclared operand",
         [] { TypeProgram(Assign(V("W"), MakePair(OP_ADD, MakeVariable(g_symbols.FindOrInsert("Q", NEWNAME)), N(1)))); },
         "\nFATAL ERROR: Internal: Undeclared variable (Q)\n"},
        {"undeclared target", [] { TypeProgram(Assign(MakeVariable(g_symbols.FindOrInsert("Q", NEWNAME)), N(1))); },
         "\nFATAL ERROR: Variable 'Q' undeclared\n"},
        {"untyped target", [] { TypeProgram(Assign(MakeResultTemp(0), N(1))); }, "\nFATAL ERROR: Untyped node!\n"},
        {"operator without operand", [] { GenTree(MakePair(OP_ADD, nullptr, N(1))); }, "\nFATAL ERROR: No args l=0 r="},
        {"bad variable type",
         [] {
             TreeNode* leaf = V("W");
             // 0x108 is 264, the number shown in the message.
             leaf->nType = 0x108;
             OperandKind(leaf);
         },
         "\nFATAL ERROR: Bad variable type (264)\n\n"},
        {"bad operand", [] { PrintOperand(NewNode(ST_EMPTY)); }, "\nFATAL ERROR: Bad val op = 502\n"},
        {"bad pushed operand", [] { PushOperand(MakePair(OP_ADD, V("W"), N(1))); }, "\nFATAL ERROR: Bad val op = 43\n"},
        {"bad operator", [] { OpName(ST_IF); }, "\nFATAL ERROR: Bad op (364)\n"},
        {"bad type size", [] { CGTypeSize(0x808); }, "\nFATAL ERROR: CGTypeSize: Bad type (2056)\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal error leaves the compile state half way through. Starting anew also gives an
        // empty message stream, and the trees are built by `run` only after this.
        TearDown();
        SetUp();
        EXPECT_THROW(c.run(), FatalError);
        // Cutting the output to the length of the expected text compares just the beginning.
        EXPECT_EQ(Messages().substr(0, std::string(c.message).size()), c.message);
    }
}

TEST_F(CodeWalk, TypeSizes) {
    // The size is that of one element: the array and constant flags do not change it, and a bit
    // counts as 1 like a byte.
    EXPECT_EQ(CGTypeSize(TYPE_BIT), 1);
    EXPECT_EQ(CGTypeSize(TYPE_BYTE | FLAG_ARRAY), 1);
    EXPECT_EQ(CGTypeSize(TYPE_WORD | FLAG_CONST), 2);
}

TEST_F(CodeWalk, NodesLiveUntilTheNextCompile) {
    TreeNode* root = Assign(V("W"), N(1));
    SetProgramTree(root);
    EXPECT_EQ(ProgramTree(), root);
    // After the reset the program tree is null, so a pointer kept from before, such as `root`,
    // must not be used again.
    ResetAllState();
    EXPECT_EQ(ProgramTree(), nullptr);
}

}  // namespace
}  // namespace qlx::test
