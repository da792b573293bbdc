// The Macro Pass over small macro files: which blocks are copied, how ENDMOD, comments and
// INCLUDE lines are handled, and the errors for missing files and macros.
#include <gtest/gtest.h>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "macropass/MacroPass.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

// Runs MacroPass on macro files written to a temporary directory and compares the return code, the
// generated file and the messages with exact text. The fixture points the global context at that
// directory and sends messages to a temporary stream; a test then writes its library, marks macros
// as used and calls the pass. The state is global, so it is reset before and after each test.
class MacroPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllState();
        g_writer.AttachMessages(messages.get());
        g_ctx.nPass = 1;
        g_ctx.pszBanner = "QLX 0.1.0, test";
        g_ctx.pszMac = dir.File("PROG.MAC");
        g_ctx.pszMacroFile = "LIB.MAC";
        g_ctx.ppszIncludeDirs = {dir.path() + "/"};
    }
    // Runs while the message stream and the directory still exist, as members are destroyed only
    // after TearDown.
    void TearDown() override { ResetAllState(); }
    std::string Mac() const { return test::ReadFile(g_ctx.pszMac); }

    test::TempDir dir;
    test::TempStream messages;
};

// Block names and keywords match in any case, but the copy keeps the file's own spelling. An
// included block appears where its INCLUDE line stood, here ahead of pause?c, and the last ENDMOD
// needs no line end.
TEST_F(MacroPassTest, CopiesExactlyTheUsedBlocks) {
    dir.Write("LIB.MAC",
              "; a comment that says MACRO\n"
              "ADD?WWW macro A, B, C\n"
              "\tmovf A, W\n"
              "\tendm\n"
              "  endmod\n"
              "text between blocks\n"
              "UNUSED?C macro X\n"
              "\tnop\n"
              "ENDMOD\n"
              "\tINCLUDE \"more.mac\"\n"
              "pause?c Macro T\n"
              "\tcall P\n"
              "ENDMOD");
    dir.Write("more.mac", "  ; MACRO in a comment\nLABEL?L macro L\nL\n endm\nENDMOD\n");
    g_writer.MarkMacroUsed("ADD?WWW");
    g_writer.MarkMacroUsed("LABEL?L");
    g_writer.MarkMacroUsed("PAUSE?C");
    // A second mark must not lead to a second copy.
    g_writer.MarkMacroUsed("ADD?WWW");
    EXPECT_EQ(MacroPass(g_ctx), 0);
    EXPECT_EQ(Mac(),
              "\n\tNOLIST\n; QLX 0.1.0, test\n\n"
              "ADD?WWW macro A, B, C\n\tmovf A, W\n\tendm\n\n"
              "LABEL?L macro L\nL\n endm\n\n"
              "pause?c Macro T\n\tcall P\n\n"
              "\n\tLIST\n");
    EXPECT_EQ(messages.Contents(), "");
    EXPECT_EQ(g_symbols.Find("ADD?WWW")->nUses, 1);  // now counts the copies
    EXPECT_EQ(g_ctx.pszMacroFile, dir.File("LIB.MAC"));
}

// The NOLIST and LIST frame is written even when no block is copied.
TEST_F(MacroPassTest, NoMacrosUsed) {
    dir.Write("LIB.MAC", "X macro\nENDMOD\n");
    EXPECT_EQ(MacroPass(g_ctx), 0);
    EXPECT_EQ(Mac(), "\n\tNOLIST\n; QLX 0.1.0, test\n\n\n\tLIST\n");
}

// Errors do not end the pass: the faulty INCLUDE lines are reported first, then the missing macros
// in the order they were marked, and A?C is still copied although the result is -1.
TEST_F(MacroPassTest, ErrorsForIncludesAndMissingMacros) {
    dir.Write("LIB.MAC",
              "INCLUDE\n"
              "INCLUDE \"nosuch.mac\"\n"
              "INCLUDE \"LIB.MAC\"\n"
              "A?C macro\nENDMOD\n");
    g_writer.MarkMacroUsed("B?C");
    g_writer.MarkMacroUsed("A?C");
    g_writer.MarkMacroUsed("C?W");
    EXPECT_EQ(MacroPass(g_ctx), -1);
    std::string lib = dir.File("LIB.MAC");
    EXPECT_EQ(messages.Contents(),
              "\nERROR Line 1: Missing filename."
              "\n" + lib + "\tERROR Line 2: Opening file nosuch.mac."
              "\n" + lib + "\tERROR Line 3: Macro file LIB.MAC includes itself."
              "\nERROR: Macro B?C not found in macro file."
              "\nERROR: Macro C?W not found in macro file.");
    EXPECT_EQ(Mac(), "\n\tNOLIST\n; QLX 0.1.0, test\n\nA?C macro\n\n\n\tLIST\n");
}

TEST_F(MacroPassTest, MissingMacroFileAndUncreatableOutput) {
    g_ctx.pszMacroFile = "NOSUCH.MAC";
    EXPECT_EQ(MacroPass(g_ctx), -4);
    EXPECT_EQ(g_ctx.nStatus, -4);
    EXPECT_EQ(messages.Contents(), "\nERROR: Unable to open file NOSUCH.MAC");

    // An empty library is enough to get past opening the input, so the failure that follows comes
    // from the output path.
    dir.Write("LIB.MAC", "");
    g_ctx.pszMacroFile = "LIB.MAC";
    g_ctx.pszMac = dir.File("no/such/dir/P.MAC");
    EXPECT_EQ(MacroPass(g_ctx), -4);
    // The stream still holds the message from the first half, hence a search instead of an exact
    // comparison.
    EXPECT_NE(messages.Contents().find("\nERROR: Unable to create file " + g_ctx.pszMac), std::string::npos);
}

}  // namespace
}  // namespace qlx
