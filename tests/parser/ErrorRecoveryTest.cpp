// Syntax errors: one message per bad statement, recovery at the statement's end so that the
// following statements are parsed, the messages of the error productions, and the silent end
// of a parse run on a too deep nesting or a token the lexer cannot finish.
#include <gtest/gtest.h>

#include <string>

#include "parser/Parser.h"
#include "parser/ParserTestSupport.h"

namespace qlx {
namespace {

using test::ParserTest;

TEST_F(ParserTest, BadStatementGivesOneSyntaxErrorAndTheRestIsParsed) {
    EXPECT_EQ(Parse("HIGH 1\nGOTO 5\nLOW 2\nLIST 5\n"), 0);
    EXPECT_EQ(Messages(),
              ErrorAt(2, "Syntax error.") + ErrorAt(4, "Bad parameter to LIST command."));
    EXPECT_TRUE(Reduced(275));  // LOW 2
}

TEST_F(ParserTest, TokensDroppedDuringRecoveryGiveNoFurtherMessage) {
    const char* programs[] = {
        "HIGH 1 2 3 4 5\nLOW 1\n",
        "HIGH 1 \"ab\" \"cd\" X\nLOW 1\n",  // dropped strings are freed
    };
    for (const char* program : programs) {
        EXPECT_EQ(Parse(program), 0) << program;
        EXPECT_EQ(Messages(), ErrorAt(1, "Syntax error.")) << program;
        EXPECT_TRUE(Reduced(275)) << program;
    }
}

TEST_F(ParserTest, ColonEndsTheBadStatement) {
    Parse("GOTO 5 : LIST 5\n");
    EXPECT_EQ(Messages(),
              ErrorAt(1, "Syntax error.") + ErrorAt(1, "Bad parameter to LIST command."));
}

TEST_F(ParserTest, TwoBadConsecutiveLinesGiveTwoMessages) {
    const char* programs[] = {
        "GOTO 5\nGOTO 6\n",  // the second error two tokens after the recovery
        "GOTO 5\n) 6\n",     // the second error on the first token after the recovery
    };
    for (const char* program : programs) {
        EXPECT_EQ(Parse(program), 0) << program;
        EXPECT_EQ(Messages(), ErrorAt(1, "Syntax error.") + ErrorAt(2, "Syntax error.")) << program;
    }
}

TEST_F(ParserTest, StatementCutOffByTheEndOfTheFile) {
    EXPECT_EQ(Parse("HIGH 1\nGOTO"), 0);
    EXPECT_EQ(Messages(), ErrorAt(2, "Syntax error."));
}

TEST_F(ParserTest, SyntaxErrorsAreReportedInPassTwoOnly) {
    Parse("GOTO 5\n", 0);
    EXPECT_EQ(Messages(), "");
    EXPECT_TRUE(Reduced(440));
}

TEST_F(ParserTest, MissingArgumentIsReportedInPassOneOnly) {
    // The error token takes the argument's place; the command itself is kept.
    EXPECT_EQ(Parse("PAUSE )\n"), 0);
    EXPECT_TRUE(Reduced(179));
    EXPECT_TRUE(Reduced(271));
    EXPECT_EQ(Messages(), "");
    Parse("PAUSE )\n", 0);
    EXPECT_EQ(Messages(), ErrorAt(1, "Bad expression."));
}

TEST_F(ParserTest, ErrorProductionsNameTheProblem) {
    struct Case {
        const char* program;
        int production;
        const char* message;
    } cases[] = {
        {"EEPROM\n", 7, "EEPROM statement."},
        {"I2CREAD\n", 28, "I2CREAD"},
        {"I2CWRITE\n", 29, "I2CWRITE"},
        {"SOUND P, [5\n", 122, "Expected ']'."},
        {"SOUND P, 5]\n", 123, "Expected '['."},
        {"NEWV VAR 5\n", 130, "Bad data type."},
        {"NEWV VAR BYTE \"st\"\n", 136, "Bad BANK number."},
        {"LIBRARY 5\n", 223, "LIBRARY, Bad parameter."},
        {"LIST 5\n", 225, "Bad parameter to LIST command."},
        {"LOOKDOWN2 X, ** [1], Y\n", 366, "Bad comparison operator."},
        {"NEWC CON 5 BYTE\n", 406, "Bad constant predicut."},
        {"BANK0 \"st\"\n", 418, "Bad BANK statement."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.program), 0) << c.program;
        EXPECT_TRUE(Reduced(c.production)) << c.program;
        EXPECT_FALSE(Reduced(440)) << c.program;
        EXPECT_EQ(GrammarMessages(), ErrorAt(1, c.message)) << c.program;
    }
}

TEST_F(ParserTest, LibraryErrorIsGivenInBothPasses) {
    Parse("LIBRARY 5\n", 0);
    EXPECT_EQ(Messages(), ErrorAt(1, "LIBRARY, Bad parameter."));
}

TEST_F(ParserTest, TooDeepNestingEndsTheRunWithAnError) {
    const std::string deep = "X = " + std::string(200, '(') + "1" + std::string(200, ')') + "\n";
    EXPECT_EQ(Parse(deep + "LIST 5\n"), 1);
    // Nothing of the rest of the file is read (the LIST statement is not reported), but the
    // run's end is: the compile must fail.
    EXPECT_EQ(Messages(), ErrorAt(1, "Expression or statement nested too deeply."));
    EXPECT_FALSE(Reduced(225));

    const std::string shallow = "X = " + std::string(100, '(') + "1" + std::string(100, ')') + "\n";
    EXPECT_EQ(Parse(shallow + "LIST 5\n"), 0);
    EXPECT_EQ(Messages(), ErrorAt(2, "Bad parameter to LIST command."));
}

TEST_F(ParserTest, StackHoldsExactlyTheParserDepth) {
    // For X = (((...1))) the deepest stack holds the start state, X, '=', the n parentheses,
    // the innermost expression and the first ')': n + 5 states.
    int deepest = 0;
    for (int n = 1; n < 200; ++n) {
        const std::string text = "X = " + std::string(n, '(') + "1" + std::string(n, ')') + "\n";
        if (Parse(text) != 0) break;
        deepest = n;
    }
    EXPECT_EQ(deepest + 5, kParserDepth);
    EXPECT_EQ(Messages(), ErrorAt(1, "Expression or statement nested too deeply."));
}

TEST_F(ParserTest, TokenTooLongForTheLexerEndsTheRunWithAnError) {
    const std::string longString = "\"" + std::string(300, 'a') + "\"";
    EXPECT_EQ(Parse("HIGH 1\nLCDOUT \"ab\", " + longString + "\nLIST 5\n"), 1);
    EXPECT_EQ(Messages(), ErrorAt(2, "Token too long: more than 255 characters."));
    EXPECT_TRUE(Reduced(276));
    EXPECT_FALSE(Reduced(59));
    EXPECT_FALSE(Reduced(3));  // the program is not completed
}

}  // namespace
}  // namespace qlx
