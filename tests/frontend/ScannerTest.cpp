// The scanner: character delivery with CR/LF folding and the final newline, push-back and its
// limit, comment skipping, the raw block and line readers and their limits, index delimiters.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/Scanner.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

// Each test builds its own scanner over a temporary file, while the messages of the whole test
// collect in one stream. Contents() therefore shows everything reported since SetUp, so an
// expected text after a second block must include what the first one reported.
class ScannerTest : public ::testing::Test {
protected:
    // The reset comes first so that the writer, pass and source name set after it stay in force.
    // "S.BAS" is the name the expected messages begin with.
    void SetUp() override {
        ResetAllState();
        g_writer.AttachMessages(messages.get());
        g_ctx.nPass = 1;
        g_ctx.pszSource = "S.BAS";
    }
    // Runs before the fixture's members are destroyed, so the globals are reset while the message
    // stream still exists.
    void TearDown() override { ResetAllState(); }

    // Everything input() delivers until the end.
    static std::string Drain(Scanner& sc) {
        // The character is kept as an int until the test for a negative value; narrowing it
        // earlier could confuse byte 0xFF with the end.
        std::string out;
        for (int c; (c = sc.input()) >= 0;) out.push_back(static_cast<char>(c));
        return out;
    }

    test::TempStream messages;
};

TEST_F(ScannerTest, SourceReadCharFoldsLineEndsAndEndsWithOneNewline) {
    // A final CR gives two newlines: its own and the one added at the end, so "a\r" becomes
    // "a\n\n". An empty file still delivers one newline.
    struct Case {
        std::string file, delivered;
    } cases[] = {
        {"a\r\nb", "a\r\nb\n"},  // CR before LF stays (white space to the lexer)
        {"a\rb\r", "a\nb\n\n"},  // a lone CR ends a line
        {"a\r", "a\n\n"},
        {"", "\n"},
    };
    for (const Case& c : cases) {
        test::TempStream in(c.file);
        SourceScanner sc;
        sc.inputFile = in.get();
        std::string got;
        for (int ch; (ch = sc.readChar()) >= 0;) got.push_back(static_cast<char>(ch));
        EXPECT_EQ(got, c.delivered);
        // Reading on after the end gives -1 again; the added newline is not delivered twice.
        EXPECT_EQ(sc.readChar(), -1);
    }
}

TEST_F(ScannerTest, PrefixIsLineZeroAndTheFileStartsAtLineOne) {
    test::TempStream in("x\ny\n");
    SourceScanner sc;
    sc.inputFile = in.get();
    sc.setPrefix("P\n");
    EXPECT_EQ(sc.input(), 'P');
    EXPECT_EQ(sc.line, 0);
    EXPECT_EQ(sc.input(), '\n');
    EXPECT_EQ(sc.line, 1);
    EXPECT_EQ(sc.input(), 'x');
    EXPECT_EQ(sc.line, 1);
    EXPECT_EQ(Drain(sc), "\ny\n\n");
    EXPECT_EQ(sc.line, 4);
}

TEST_F(ScannerTest, PushBackGoesInFrontOfHeldCharactersUpToTheLimit) {
    test::TempStream in("z");
    Scanner sc;
    sc.inputFile = in.get();
    // Held characters come back last in, first out, so the newline precedes 'a'. Pushing it back
    // takes the line from 1 to 0, and reading it again restores 1. A plain Scanner adds no final
    // newline after 'z'.
    sc.unput('a');
    sc.unput('\n');
    EXPECT_EQ(sc.line, 0);
    EXPECT_EQ(sc.held(), 2);
    EXPECT_EQ(Drain(sc), "\naz");
    EXPECT_EQ(sc.line, 1);

    SourceScanner full;  // silent on the overflow
    for (int i = 0; i < 256; ++i) full.unput('0' + i % 10);
    EXPECT_FALSE(full.abortFlag);
    EXPECT_EQ(full.held(), 256);
    full.unput('X');  // lost: the buffer holds 256 characters at most
    EXPECT_TRUE(full.abortFlag);
    EXPECT_EQ(full.held(), 256);
    // The last character stored was for i = 255, and 255 % 10 is 5. Getting '5' shows that 'X'
    // overwrote nothing.
    EXPECT_EQ(full.input(), '5');  // the last one pushed back
}

TEST_F(ScannerTest, SkipToStringRestartsNaivelyAndFailsAtTheEnd) {
    struct Case {
        const char* text;
        const char* terminator;
        const char* rest;
    } cases[] = {
        {"comment\nnext", "\n", "next"},
        {"x**/y", "*/", "y"},
        {"aab-", "ab", "-"},
        {"END end ENDASM.", "ENDASM", "."},  // case-sensitive
    };
    for (const Case& c : cases) {
        test::TempStream in(c.text);
        Scanner sc;
        sc.inputFile = in.get();
        sc.skipToString(c.terminator);
        EXPECT_EQ(Drain(sc), c.rest) << c.text;
    }

    test::TempStream in("no end");
    Scanner sc;
    sc.inputFile = in.get();
    EXPECT_THROW(sc.skipToString("\n"), FatalError);
    // This message carries no source name, although SetUp sets one.
    EXPECT_EQ(messages.Contents(), "\nFATAL ERROR Line 1: End of file in comment.\n");
}

TEST_F(ScannerTest, ReadBlockUntilWord) {
    // The word matches in any case and needs no word boundary. In "x EENDASMy" the first E goes
    // back to the block when the second one fails to match N. The word itself is consumed and left
    // out of both block and count.
    struct Case {
        const char* text;
        const char* block;
        const char* rest;
    } cases[] = {
        {"\n movlw 1 ; endasm here\nmore", "\n movlw 1 ; ", " here\nmore"},
        {"ENDASM tail", "", " tail"},
        {"x EENDASMy", "x E", "y"},
        {"  EndAsm", "  ", ""},
    };
    for (const Case& c : cases) {
        test::TempStream in(c.text);
        Scanner sc;
        sc.inputFile = in.get();
        std::string block;
        EXPECT_EQ(sc.readBlockUntilWord("ENDASM", block, 8192), static_cast<int>(std::string(c.block).size()));
        EXPECT_EQ(block, c.block);
        EXPECT_EQ(Drain(sc), c.rest);
    }
    EXPECT_EQ(messages.Contents(), "");
}

TEST_F(ScannerTest, ReadBlockUntilWordAtTheEndOfInputAndWhenFull) {
    {
        test::TempStream in("\nline two\nline three");
        Scanner sc;
        sc.inputFile = in.get();
        std::string block;
        sc.readBlockUntilWord("ENDASM", block, 8192);
        // Reported with the line where the block began.
        EXPECT_EQ(messages.Contents(), "\nS.BAS\tERROR Line 1: End of file in ASM block");
        // An unfinished block is an ordinary error: the call returns, where skipToString throws.
        EXPECT_EQ(g_writer.ErrorCount(), 1);
    }
    {
        test::TempStream in(std::string(40, 'x') + "ENDASM");
        Scanner sc;
        sc.inputFile = in.get();
        std::string block;
        EXPECT_THROW(sc.readBlockUntilWord("ENDASM", block, 20), FatalError);
    }
    {
        // A word that completes on the last free character still ends the block.
        test::TempStream in(std::string(13, 'x') + "ENDASM");
        Scanner sc;
        sc.inputFile = in.get();
        std::string block;
        // The 13 characters and the 6 of the word make 19, the most that a limit of 20 takes. The
        // returned count leaves the word out.
        EXPECT_EQ(sc.readBlockUntilWord("ENDASM", block, 20), 13);
    }
}

TEST_F(ScannerTest, ReadUntilCharStopsBeforeTheStopCharacter) {
    test::TempStream in(" movlw 1 ; keep\tthis ' comment\n");
    Scanner sc;
    sc.inputFile = in.get();
    std::string text;
    // Only the quote and the newline stop the reading, so the semicolon and the tab are part of
    // the 21 characters.
    EXPECT_EQ(sc.readUntilChar("'\n", text, 1024), 21);
    EXPECT_EQ(text, " movlw 1 ; keep\tthis ");
    EXPECT_EQ(sc.input(), '\'');  // pushed back for the lexer
}

TEST_F(ScannerTest, ReadUntilCharLimit) {
    {
        test::TempStream in(std::string(1023, 'a') + "\nnext");
        Scanner sc;
        sc.inputFile = in.get();
        std::string text;
        // The limit is one more than the longest text: 1023 characters pass with 1024, and one
        // more is fatal.
        EXPECT_EQ(sc.readUntilChar("'\n", text, 1024), 1023);
        EXPECT_EQ(sc.input(), '\n');
    }
    EXPECT_EQ(messages.Contents(), "");
    {
        test::TempStream in(std::string(1024, 'a') + "\n");
        Scanner sc;
        sc.inputFile = in.get();
        std::string text;
        EXPECT_THROW(sc.readUntilChar("'\n", text, 1024), FatalError);
        // The message quotes the stop characters as they are, so its text breaks after the quote
        // and the period starts a new line.
        EXPECT_EQ(messages.Contents(),
                  "\nS.BAS\tFATAL ERROR Line 1: Source block too large for buffer for command '\n.\n");
    }
}

TEST_F(ScannerTest, ReadUntilCharAtTheEndOfInput) {
    test::TempStream in("abc");
    Scanner sc;
    sc.inputFile = in.get();
    std::string text;
    // The text read so far is still delivered when the input ends, along with a non-fatal error.
    EXPECT_EQ(sc.readUntilChar("'\n", text, 1024), 3);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(messages.Contents(), "\nS.BAS\tERROR Line 1: End of file in ASM block.");
}

TEST_F(ScannerTest, CheckIndexDelimiters) {
    EXPECT_EQ(checkIndexDelimiters('[', ']', 3, "A.BAS"), 0);
    EXPECT_EQ(checkIndexDelimiters('(', ')', 3, "A.BAS"), 0);
    EXPECT_EQ(messages.Contents(), "");
    // Brackets and parentheses are both accepted, but not mixed. The name and line in the message
    // come from the arguments, not from the context's "S.BAS".
    EXPECT_EQ(checkIndexDelimiters('[', ')', 5, "A.BAS"), -1);
    EXPECT_EQ(checkIndexDelimiters('(', ']', 6, "A.BAS"), -1);
    EXPECT_EQ(messages.Contents(),
              "\nA.BAS\tERROR Line 5: Mismatched array delimeters [ )"
              "\nA.BAS\tERROR Line 6: Mismatched array delimeters ( ]");
    EXPECT_EQ(g_writer.ErrorCount(), 2);
}

}  // namespace
}  // namespace qlx
