// The lexer: token streams for the operator, number, string, name and modifier rules, the
// skipped texts, line continuation, bad characters, the token length limit and line counting.
#include <string>
#include <vector>

#include "frontend/LexerTestSupport.h"

namespace qlx {
namespace {

using test::LexedToken;
using test::LexerTest;

constexpr int NL = '\n';

TEST_F(LexerTest, TokenStreams) {
    struct Case {
        const char* text;
        std::vector<int> tokens;  // the end of input (0) is implied
    } cases[] = {
        {"x=y", {TK_NEWNAME, '=', TK_NEWNAME, NL}},
        {"x==y", {TK_NEWNAME, TK_EQ, TK_NEWNAME, NL}},
        {"a<>b", {TK_NEWNAME, TK_NOTEQ, TK_NEWNAME, NL}},
        {"a!=b", {TK_NEWNAME, TK_NOTEQ, TK_NEWNAME, NL}},
        {"a//b", {TK_NEWNAME, TK_MOD, TK_NEWNAME, NL}},
        {"a/ /b", {TK_NEWNAME, '/', '/', TK_NEWNAME, NL}},
        {"< > & | ^ !", {TK_LT, TK_GT, TK_BITAND, TK_BITOR, TK_BITXOR, TK_NOT, NL}},
        {"<= =< >= => ** */", {TK_LTEQ, TK_LTEQ, TK_GTEQ, TK_GTEQ, TK_MULHIGH, TK_MULMID, NL}},
        {"&/ /& |/ /| ^/ /^", {TK_BITNAND, TK_BITNAND, TK_BITNOR, TK_BITNOR, TK_BITNXOR, TK_BITNXOR, NL}},
        {"<< >> && || ^^", {TK_SHIFTL, TK_SHIFTR, TK_AND, TK_OR, TK_XOR, NL}},
        // Longest match: the third character starts the next token.
        {"<<<===>>>", {TK_SHIFTL, TK_LTEQ, TK_EQ, TK_SHIFTR, TK_GT, NL}},
        {"#()+,-:@[]~*/=", {'#', '(', ')', '+', ',', '-', ':', '@', '[', ']', '~', TK_MULMID, '=', NL}},
        {"a and B And c AND d", {TK_NEWNAME, TK_AND, TK_NEWNAME, TK_AND, TK_NEWNAME, TK_AND, TK_NEWNAME, NL}},
        {"IF a EQ b THEN", {TK_IF, TK_NEWNAME, TK_EQ, TK_NEWNAME, TK_THEN, NL}},
        {"\"A\" \"\" \"AB\"", {TK_NUMBER, TK_STRING, TK_STRING, NL}},
        {"_abc __", {TK_NEWNAME, TK_NEWNAME, NL}},
        // `%`, `$` and `.` alone are bad characters, skipped; lexing goes on after them.
        {"% $ . x", {TK_NEWNAME, NL}},
        {"0x1F", {TK_NUMBER, TK_NEWNAME, NL}},
        {"1.5", {TK_NUMBER, TK_MODIFIER, NL}},
        {"a?b ?", {TK_NEWNAME, TK_NEWNAME, NL}},
        {"\t\v\f\x1a x\r\n", {TK_NEWNAME, NL, NL}},
        {"x ' comment \"unclosed : y\nz", {TK_NEWNAME, NL, TK_NEWNAME, NL}},
        {"x ; comment\nz", {TK_NEWNAME, NL, TK_NEWNAME, NL}},
        {"x = 1 + _\n2", {TK_NEWNAME, '=', TK_NUMBER, '+', TK_NUMBER, NL}},
        // A backslash consumes a pending continuation; the newline after it counts again.
        {"x _ \\\ny", {TK_NEWNAME, NL, TK_NEWNAME, NL}},
        {"a \\ b", {TK_NEWNAME, '\\', TK_NEWNAME, NL}},
        // An unclosed quote is a bad character; the rest of the line is lexed normally.
        {"\"abc", {TK_NEWNAME, NL}},
        {"DEC3 ISBIN16 BANK3 BANKA STR", {TK_NUMFMT, TK_NUMFMT, TK_BANK, TK_BANK, TK_STR, NL}},
        // Words without a grammar rule are still reserved: they never come out as names.
        {"user Strn get cmpt", {TK_USER, TK_STRN, TK_GET, TK_CMPT, NL}},
        {"W0.HIGHBYTE.7 W0.BYTE1", {TK_NEWNAME, TK_MODIFIER, TK_NEWNAME, TK_MODIFIER, NL}},
    };
    for (const Case& c : cases) {
        std::vector<int> expected = c.tokens;
        expected.push_back(0);
        EXPECT_EQ(Tokens(Lex(c.text)), expected) << c.text;
    }
}

TEST_F(LexerTest, DeclaredNamesComeOutAsTheirKind) {
    g_symbols.FindOrInsert("PORTB", TK_VARNAME);
    std::vector<LexedToken> t = Lex("HIGH PORTB.0 : LOW portb.1");
    EXPECT_EQ(Tokens(t), (std::vector<int>{TK_HIGH, TK_VARNAME, TK_MODIFIER, ':', TK_LOW, TK_VARNAME, TK_MODIFIER,
                                           NL, 0}));
    Symbol* portb = g_symbols.Find("PORTB");
    EXPECT_EQ(t[1].sym, portb);
    EXPECT_EQ(t[5].sym, portb);
    EXPECT_EQ(t[2].sym, g_symbols.Find(".0"));
    EXPECT_EQ(t[6].sym, g_symbols.Find(".1"));
    // Reserved words without a symbol value carry their token number.
    EXPECT_EQ(t[0].sym, nullptr);
    EXPECT_EQ(t[0].n, static_cast<uint32_t>(TK_HIGH));
    EXPECT_EQ(t[3].n, static_cast<uint32_t>(':'));
}

TEST_F(LexerTest, ValuesOfNumbersStringsAndSymbols) {
    std::vector<LexedToken> t = Lex("123 %101 $1f $FFFF \"A\" \"\xC8\" \"\" \"A B\" DEC3 BANKA .HIGHBYTE.7 newname");
    ASSERT_EQ(t.size(), 14u);
    EXPECT_EQ(t[0].n, 123u);
    EXPECT_EQ(t[1].n, 5u);
    EXPECT_EQ(t[2].n, 31u);
    EXPECT_EQ(t[3].n, 65535u);
    EXPECT_EQ(t[4].n, 65u);
    EXPECT_EQ(t[5].token, TK_NUMBER);
    EXPECT_EQ(t[5].n, 65480u);  // byte 200 as a signed byte, widened
    EXPECT_TRUE(t[6].hasString);
    EXPECT_EQ(t[6].str, "");
    EXPECT_EQ(t[7].str, "A B");
    EXPECT_EQ(t[8].sym, g_symbols.Find("DEC3"));
    EXPECT_EQ(t[9].sym, g_symbols.Find("BANKA"));
    ASSERT_EQ(t[10].sym, g_symbols.Find(".HIGHBYTE.7"));
    EXPECT_EQ(t[10].sym->nBitOff, 7);
    ASSERT_NE(t[11].sym, nullptr);
    EXPECT_EQ(t[11].sym->pszName, "newname");
    EXPECT_EQ(t[11].sym->nKind, TK_NEWNAME);
    EXPECT_EQ(messages.Contents(), "");
}

TEST_F(LexerTest, NumberOverflowWarnsInPassTwoOnly) {
    struct Case {
        const char* text;
        uint32_t value;
        bool warns;
    } cases[] = {
        {"65535", 65535, false},     {"65536", 0, true},          {"70000", 4464, true},
        {"%10000000000000000", 0, true}, {"%1111111111111111", 65535, false},
        {"$10000", 0, true},         {"99999999999", 65535, true},  // saturates at 32 bits first
        {"000000000000000000001", 1, false},
    };
    for (const Case& c : cases) {
        for (int pass : {0, 1}) {
            ResetAllState();
            ASSERT_EQ(LoadKeywordTables(), 0);
            test::TempStream out;
            g_writer.AttachMessages(out.get());
            g_ctx.nPass = pass;
            g_ctx.pszSource = "T.BAS";
            std::vector<LexedToken> t = Lex(std::string("\n") + c.text);
            ASSERT_EQ(t[1].token, TK_NUMBER) << c.text;
            EXPECT_EQ(t[1].n, c.value) << c.text;
            const bool reported = pass == 1 && c.warns;
            EXPECT_EQ(g_writer.WarningCount(), reported ? 1 : 0) << c.text << " pass " << pass;
            EXPECT_EQ(out.Contents(),
                      reported ? std::string("\nT.BAS\tWARNING Line 2: ") + c.text + " Numeric overflow, value truncated."
                               : std::string())
                << c.text;
            g_writer.AttachMessages(nullptr);
        }
    }
}

TEST_F(LexerTest, NamesAreSignificantToThirtyOneCharacters) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    std::vector<LexedToken> t = Lex(forty + " " + forty.substr(0, 31) + " " + forty.substr(0, 30));
    ASSERT_EQ(t.size(), 5u);
    ASSERT_NE(t[0].sym, nullptr);
    EXPECT_EQ(t[0].sym, t[1].sym);
    EXPECT_EQ(t[0].sym->pszName, forty.substr(0, 31));
    EXPECT_NE(t[2].sym, t[0].sym);
}

TEST_F(LexerTest, BadTokensAndModifiersAreReportedInPassTwoAndSkipped) {
    std::vector<LexedToken> t = Lex("a`b`\nc.FOO d");
    EXPECT_EQ(Tokens(t), (std::vector<int>{TK_NEWNAME, TK_NEWNAME, NL, TK_NEWNAME, TK_NEWNAME, NL, 0}));
    EXPECT_EQ(messages.Contents(),
              "\n\tWARNING Line 1: Bad token \"`\"."
              "\n\tWARNING Line 1: Bad token \"`\"."
              "\n\tERROR Line 2: Bad variable modifier: .FOO.");
    EXPECT_EQ(g_writer.WarningCount(), 2);
    EXPECT_EQ(g_writer.ErrorCount(), 1);

    ResetAllState();
    ASSERT_EQ(LoadKeywordTables(), 0);
    test::TempStream pass1;
    g_writer.AttachMessages(pass1.get());
    g_ctx.nPass = 0;
    EXPECT_EQ(Tokens(Lex("a`b`\nc.FOO d")).size(), 7u);
    EXPECT_EQ(pass1.Contents(), "");
    EXPECT_EQ(g_writer.WarningCount() + g_writer.ErrorCount(), 0);
    g_writer.AttachMessages(nullptr);
}

TEST_F(LexerTest, TokenLengthLimit) {
    struct Case {
        std::string text;
        int first;  // the first token
    } cases[] = {
        {'"' + std::string(254, 'x') + '"', TK_STRING},  // 256 characters, ends on the quote
        {'"' + std::string(255, 'x') + '"', TOKEN_ABORT},
        {'"' + std::string(298, 'x') + '"', TOKEN_ABORT},
        {std::string(255, 'n'), TK_NEWNAME},
        {std::string(256, 'n'), TOKEN_ABORT},
        {std::string(256, '1'), TOKEN_ABORT},
        // An unclosed quote scans the rest of its line before falling back.
        {'"' + std::string(300, 'x'), TOKEN_ABORT},
    };
    for (const Case& c : cases) {
        std::vector<LexedToken> t = Lex(c.text);
        EXPECT_EQ(t[0].token, c.first) << c.text.size();
    }
    EXPECT_EQ(messages.Contents(), "");
    EXPECT_EQ(g_writer.WarningCount() + g_writer.ErrorCount(), 0);
}

TEST_F(LexerTest, LineCounting) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"LF", "a\nb\n\nc\n"},
        {"CRLF", "a\r\nb\r\n\r\nc\r\n"},
        {"CR", "a\rb\r\rc\r"},
        {"no final newline", "a\nb\n\nc"},
        {"comments", "a ' x\nb ; y\n\nc"},
        {"continued", "a _\nb\n\nc\n"},
    };
    for (const Case& c : cases) {
        std::vector<LexedToken> t = Lex(c.text);
        std::vector<size_t> seen;  // the tokens other than newlines
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].token != NL && t[i].token != 0) seen.push_back(i);
        }
        ASSERT_EQ(seen.size(), 3u) << c.name;
        EXPECT_EQ(t[seen[0]].line, 1) << c.name;
        EXPECT_EQ(t[seen[1]].line, 2) << c.name;
        EXPECT_EQ(t[seen[2]].line, 4) << c.name;
        // The newline that ends a line is still on that line.
        ASSERT_EQ(t[seen[2] + 1].token, NL) << c.name;
        EXPECT_EQ(t[seen[2] + 1].line, 4) << c.name;
    }
}

TEST_F(LexerTest, PrefixLineIsLineZero) {
    std::vector<LexedToken> t = Lex("first\nsecond\n", "INCLUDE\t\"P.BAS\"\t'Automaticly included by QLX.\n");
    // The file's own final newline is followed by the one the scanner adds at its end.
    ASSERT_EQ(Tokens(t), (std::vector<int>{TK_INCLUDE, TK_STRING, NL, TK_NEWNAME, NL, TK_NEWNAME, NL, NL, 0}));
    EXPECT_EQ(t[0].line, 0);
    EXPECT_EQ(t[1].str, "P.BAS");
    EXPECT_EQ(t[2].line, 0);
    EXPECT_EQ(t[3].line, 1);
    EXPECT_EQ(t[5].line, 2);
}

TEST_F(LexerTest, ContinuationFlagOutlivesTheScannerUntilReset) {
    // A file always ends in a newline, which consumes a pending continuation; only a parse run
    // that aborts leaves the flag set for the next scanner.
    const std::string aborted = "x _ \"" + std::string(300, 'x') + "\"";
    EXPECT_EQ(Tokens(Lex(aborted)), (std::vector<int>{TK_NEWNAME, TOKEN_ABORT}));
    EXPECT_EQ(Tokens(Lex("\ny")), (std::vector<int>{TK_NEWNAME, NL, 0}));
    Lex(aborted);
    ResetLexerState();
    EXPECT_EQ(Tokens(Lex("\ny")), (std::vector<int>{NL, TK_NEWNAME, NL, 0}));
    Lex(aborted);
    ResetAllState();
    ASSERT_EQ(LoadKeywordTables(), 0);
    EXPECT_EQ(Tokens(Lex("\ny")), (std::vector<int>{NL, TK_NEWNAME, NL, 0}));
    EXPECT_EQ(Tokens(Lex("x _")), (std::vector<int>{TK_NEWNAME, 0}));
}

TEST_F(LexerTest, RawReadersContinueAfterTheCurrentToken) {
    // After a name the lexer holds one character read ahead; a raw reader gets it first, and
    // the lexer goes on after what the reader took.
    test::TempStream in("REM it's: \"odd\nASM x ENDASM y\n");
    SourceScanner sc;
    sc.inputFile = in.get();
    TokenValue v;
    ASSERT_EQ(nextToken(sc, v), TK_REM);
    sc.skipToString("\n");
    sc.unput('\n');
    EXPECT_EQ(nextToken(sc, v), NL);
    EXPECT_EQ(sc.line, 1);
    ASSERT_EQ(nextToken(sc, v), TK_ASM);
    EXPECT_EQ(sc.line, 2);
    std::string block;
    g_ctx.pszSource = "T.BAS";
    EXPECT_EQ(sc.readBlockUntilWord("ENDASM", block, 8192), 3);
    EXPECT_EQ(block, " x ");
    EXPECT_EQ(nextToken(sc, v), TK_NEWNAME);
    EXPECT_EQ(v.sym->pszName, "y");
    EXPECT_EQ(nextToken(sc, v), NL);
    EXPECT_EQ(nextToken(sc, v), NL);
    EXPECT_EQ(nextToken(sc, v), 0);
}

}  // namespace
}  // namespace qlx
