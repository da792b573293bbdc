// The writer's message forms, counts and error limit, and its output line forms.
#include <gtest/gtest.h>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

// Fixture for the global writer: each test starts from reset state, with messages and assembler
// output caught in two separate temporary streams, so a text sent to the wrong one shows up.
// TearDown runs before the member streams are destroyed, so the global state is reset while both
// still exist.
class AsmWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllState();
        g_writer.AttachMessages(messages.get());
        g_writer.AttachOutput(output.get());
        // Statement errors are reported in this pass; at 0 StatementError stays silent and returns
        // 0.
        g_ctx.nPass = 1;
    }
    void TearDown() override { ResetAllState(); }
    test::TempStream messages;
    test::TempStream output;
};

// Warnings return 0 and errors -1, and the two are counted apart. Each message opens with a line
// feed rather than ending in one, and a file name goes before the severity, followed by a tab.
TEST_F(AsmWriterTest, MessagePrefixesAndCounts) {
    EXPECT_EQ(g_writer.Warning("w%d", 1), 0);
    EXPECT_EQ(g_writer.WarningLine(3, "w2"), 0);
    EXPECT_EQ(g_writer.WarningFileLine(4, "A.BAS", "w3"), 0);
    EXPECT_EQ(g_writer.Error("e1"), -1);
    EXPECT_EQ(g_writer.ErrorLine(5, "e2"), -1);
    EXPECT_EQ(g_writer.ErrorFileLine(6, "B.BAS", "e3 %s", "x"), -1);
    // No source stream is needed here, since the verbose flag is not set.
    EXPECT_EQ(g_writer.StatementError(nullptr, 7, "C.BAS", "Syntax error."), -1);
    EXPECT_EQ(messages.Contents(),
              "\nWARNING: w1\nWARNING Line 3: w2\nA.BAS\tWARNING Line 4: w3\nERROR: e1"
              "\nERROR Line 5: e2\nB.BAS\tERROR Line 6: e3 x\nC.BAS\tERROR Line 7: Syntax error.");
    EXPECT_EQ(g_writer.WarningCount(), 3);
    EXPECT_EQ(g_writer.ErrorCount(), 4);
}

TEST_F(AsmWriterTest, StatementErrorIsSilentInPassOne) {
    g_ctx.nPass = 0;
    EXPECT_EQ(g_writer.StatementError(nullptr, 7, "C.BAS", "Syntax error."), 0);
    EXPECT_EQ(messages.Contents(), "");
    EXPECT_EQ(g_writer.ErrorCount(), 0);
}

TEST_F(AsmWriterTest, TwentyErrorsPassAndTheTwentyFirstIsFatal) {
    // Error 21 is still written and counted before the limit throws, which gives 20 + 1 + 1 = 22
    // in the count below.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(g_writer.Error("e"), -1);
    EXPECT_THROW(g_writer.Error("e"), FatalError);
    std::string text = messages.Contents();
    EXPECT_NE(text.find("\nERROR: e\nFATAL ERROR: Too many errors. (21)\n"), std::string::npos);
    EXPECT_EQ(g_writer.ErrorCount(), 22);  // the fatal error counts once more
}

TEST_F(AsmWriterTest, FatalFormsEndWithALineFeedAndThrow) {
    EXPECT_THROW(g_writer.FatalLine(9, "Out of %s.", "Memory"), FatalError);
    EXPECT_THROW(g_writer.FatalFileLine(2, "X.BAS", "Internal: bad"), FatalError);
    EXPECT_THROW(g_writer.RequireMemory(4, nullptr), FatalError);
    EXPECT_EQ(g_writer.RequireMemory(4, this), 0);
    // Fatal messages both open and close with a line feed, so two in a row leave an empty line
    // between them. The RequireMemory call with a non-null pointer writes and counts nothing.
    EXPECT_EQ(messages.Contents(),
              "\nFATAL ERROR Line 9: Out of Memory.\n\nX.BAS\tFATAL ERROR Line 2: Internal: bad\n"
              "\nFATAL ERROR Line 4: Out of Memory.\n");
    EXPECT_EQ(g_writer.ErrorCount(), 3);
}

TEST_F(AsmWriterTest, NumberAndLabelForms) {
    struct Case {
        // Up to 255 the form is a zero and two hex digits, above that a zero and four: 255 gives
        // 0FFh, 256 gives 00100h. The leading zero keeps a value such as FFh from reading as a
        // name in assembler source.
        uint16_t value;
        const char* text;
    } cases[] = {{0, "000h"}, {5, "005h"}, {255, "0FFh"}, {256, "00100h"}, {65535, "0FFFFh"}};
    for (const auto& c : cases) {
        test::TempStream out;
        g_writer.AttachOutput(out.get());
        g_writer.Number(c.value);
        EXPECT_EQ(out.Contents(), c.text) << c.value;
        // Puts the fixture's stream back before `out` is destroyed at the end of the iteration.
        g_writer.AttachOutput(output.get());
    }
    // With true, the LABEL?L macro call is written first and its name entered as a used macro;
    // with false only the label follows, so nUses stays 1. Labels are padded to five digits but
    // not cut: 7 gives L00007, 123456 keeps all six.
    g_writer.LabelRef(7, true);
    g_writer.Separator();
    g_writer.LabelRef(123456, false);
    EXPECT_EQ(output.Contents(), "\tLABEL?L\tL00007, L123456");
    Symbol* label = g_symbols.Find("LABEL?L");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->nKind, MACRONAME);
    EXPECT_EQ(label->nUses, 1);
}

TEST_F(AsmWriterTest, InstructionCommentAndSpacing) {
    g_writer.Instruction("ADD?WWW\t%s, %s", "_A", "T1");
    g_writer.Comment("note");
    g_writer.LineFeeds(2);
    g_writer.Tabs(3);
    // String takes no format: the percent sign comes out as it is.
    g_writer.String("%d");
    EXPECT_EQ(output.Contents(), "\n\tADD?WWW\t_A, T1\n; note\n\n\t\t\t%d");
}

TEST_F(AsmWriterTest, AttachReturnsThePreviousStreamAndNullMeansStdout) {
    EXPECT_EQ(g_writer.AttachOutput(nullptr), output.get());
    // The null attached just before is reported back as stdout, not as null.
    EXPECT_EQ(g_writer.AttachOutput(output.get()), stdout);
    EXPECT_EQ(g_writer.AttachMessages(nullptr), messages.get());
}

TEST_F(AsmWriterTest, SourceComments) {
    test::TempStream source("first\nsecond line\r\nthird");
    g_writer.SourceComment(source.get(), 2, "A.BAS");
    g_writer.SourceComment(source.get(), 0, "A.BAS");
    g_writer.SourceComment(source.get(), 3, "A.BAS");
    g_writer.SourceComment(source.get(), 9, "A.BAS");
    EXPECT_EQ(output.Contents(),
              "\n; A.BAS                    \t00002\tsecond line\r"
              "\n; A.BAS                    \t00003\tthird"
              "\n; A.BAS                    \t00009\t");
}

TEST_F(AsmWriterTest, SourceCommentShortensTextForLongFileNames) {
    std::string name(30, 'N');
    std::string text(300, 'x');
    test::TempStream source(text + "\n");
    g_writer.SourceComment(source.get(), 1, name);
    // A 300-character line reaches the reader in pieces; the piece with its line end counts.
    std::string expected = "\n; " + name + "\t00001\t" + std::string(300 - 255, 'x');
    EXPECT_EQ(output.Contents(), expected);

    test::TempStream out2;
    g_writer.AttachOutput(out2.get());
    test::TempStream longLine(std::string(250, 'y') + "\n");
    g_writer.SourceComment(longLine.get(), 1, name);
    // This line fits in one piece, so the width limit applies instead: the 30-character name
    // leaves 240 - 30 = 210 of the 250 characters.
    EXPECT_EQ(out2.Contents(), "\n; " + name + "\t00001\t" + std::string(240 - 30, 'y'));
}

TEST_F(AsmWriterTest, SourceCommentsDoNotDisturbAStreamBeingRead) {
    test::TempStream source("a\nb\nc\n");
    EXPECT_EQ(std::fgetc(source.get()), 'a');
    g_writer.SourceComment(source.get(), 3, "F");
    EXPECT_EQ(std::fgetc(source.get()), '\n');
}

TEST_F(AsmWriterTest, VerboseStatementErrorEchoesTheLine) {
    g_ctx.wFlags = FLAG_VERBOSE;
    test::TempStream source("1\n2\n3\n4\n5\n6\nseven here\n8\n");
    // The echo goes to the real stdout, not to the attached message stream, so capture has to
    // start before the call.
    testing::internal::CaptureStdout();
    g_writer.StatementError(source.get(), 7, "P.BAS", "Syntax error.");
    std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echoed, "\nLine 00007:\tseven here");
}

}  // namespace
}  // namespace qlx
