// Valid programs of every statement group parse without a message; the raw-text productions
// reach their actions before any token is read behind them; the precedences and the other
// conflict resolutions pick the productions the language defines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/ParserTestSupport.h"

namespace qlx {
namespace {

using test::ParserTest;

TEST_F(ParserTest, ValidProgramsOfEveryStatementGroupGiveNoMessage) {
    const char* programs[] = {
        // Declarations.
        "NEWV VAR BYTE\n",
        "NEWW VAR WORD[8] BANK1 SYSTEM\n",
        "NEWB VAR BIT $30\n",
        "NEWE VAR WORD EXT\n",
        "ALIAS1 VAR W0.HIGHBYTE\n",
        "ALIAS2 VAR ARR[2] SYSTEM\n",
        "X VAR BYTE\n",
        "NEWC CON 3 * 4 + K\n",
        "NEWD CON EXT\n",
        "K CON 5 SYSTEM\n",
        "SYMBOL NEWS = 7\nSYMBOL NEWT = X\nSYMBOL S = 1 << 2\nSYMBOL X = Y.LOWBYTE\n",
        "BANK0 $20, $7F\n",
        "EEPROM 0, 255\nEEPROM 16, [1, \"ab\", TBL]\nEEPROM [K, 2]\n",
        "DATA 1, WORD 2, @4, (3), \"xy\", , TBL, BYTE TBL, WORD (2), 3 (4)\n",
        "NEWTBL DATA 1, 2\nTBL DATA 3\n",
        "POKECODE 1, 2\n",
        // Labels, jumps, handlers.
        "NEWLABEL\nLOOP\nLOOP: HIGH 1\n",
        "GOTO LOOP\nGOSUB LBL\nCALL EXTERNAL\nGOTO NOWHERE\nRETURN\n",
        "BRANCH X, [LOOP, LBL, , DONE]\nBRANCHL X, [LOOP]\n",
        "ON INTERRUPT GOTO LBL\nON DEBUG GOTO LBL\nENABLE\nDISABLE INTERRUPT\nENABLE DEBUG\n",
        "DISABLE\nDISABLE DEBUG\nENABLE INTERRUPT\nRESUME\nRESUME LBL\n",
        // Control flow.
        "IF X > 1 THEN HIGH 1 : LOW 2\n",
        "IF X THEN\nELSE\nENDIF\n",
        "IF X = 1 AND Y <> 2 THEN LOOP\nIF X THEN GOTO DONE\nIF NOT X THEN\nENDIF\n",
        "FOR I = 10 TO 1 STEP -1\nNEXT I\nFOR I = 0 TO 100 STEP 5\nNEXT\nFOR I = 1 TO 3\nNEXT\n",
        "WHILE X < 10\nX = X + 1\nWEND\n",
        "REPEAT\nUNTIL X == 0\n",
        "SELECT CASE X\nCASE 1, 2\nCASE IS < 5\nCASE ELSE\nEND SELECT\n",
        // Assignments and expressions.
        "X = ARR[I] + ARR(2) * -Y\n",
        "LET Y = X MIN 5 MAX 2\n",
        "W0.LOWBYTE = $FF\nW0.BYTE1(1) = 2\n",
        "X = ABS Y + SQR 4 DIG 1 + SIN X + COS X + NCD X + DCD X + DIV32 X REV 3\n",
        "X = ~Y ** 2 */ 3 // 4 & 5 | 6 ^ 7 &/ 8 |/ 9 ^/ 10 ANDNOT 1 ORNOT 2 XORNOT 3\n",
        "X = A >= B OR A <= B XOR A != B AND A == B || A && B ^^ !A\n",
        "X = S + S[1] + TBL + K + \"A\"\n",
        // Commands.
        "PAUSE 100\nHIGH X\nLOW P\nTOGGLE P : INPUT P : OUTPUT P : REVERSE P\n",
        "SEROUT2 P, 84, [\"Hi\", DEC X, HEX4 Y, REP \"*\"\\3, STR ARR\\2, 13]\n",
        "SEROUT2 P, 84, 100, [X]\nSEROUT2 P, 84, 100, 5, LBL, [X]\nSEROUT2 P, 84, 100, LBL, [X]\n",
        "SERIN2 P, 84, 100, LBL, [WAIT(\"A\"), DEC X, STR ARR\\4, SKIP 2]\n",
        "SERIN2 P\\M, 84, [X]\nSERIN2 P, 84, LBL, [X]\nSERIN2 P, 84, LBL, 100, LBL, [X]\n",
        "SEROUT P, 2, [\"x\", #X]\nSEROUT P, 2, 100, LBL, [X]\n",
        "SERIN P, M, [\"Q\"], X, #Y\nSERIN P, M, X\nSERIN P, M, TV + 0, LBL, X\n",
        "LCDOUT $FE, 1, \"Hello \", DEC X\nLCDIN 0, [X, Y]\nLCDIN [X]\n",
        "DEBUG \"x=\", DEC X, 13, 10\nDEBUGIN [X]\nDEBUGIN 100, LBL, [DEC X]\n",
        "DEBUGIN LBL, 100, LBL, [X]\nDEBUGIN LBL, [X]\n",
        "HSEROUT [\"A\", X]\nHSEROUT2 [X]\nHSERIN 100, LBL, [X]\nHSERIN2 [WAITSTR ARR\\2]\n",
        "OWOUT P, 1, [$CC, $44]\nOWIN P, 0, [X, Y]\nOWIN P, 0, [STR ARR\\8], LBL\n",
        "I2CREAD P, M, $A0, X, [Y]\nI2CREAD P, M, $A0, [Y], LBL\nI2CREAD P, M, $A0\n",
        "I2CWRITE P, M, $A0, [X, STR ARR\\2], LBL\nI2CWRITE P, M, $A0, X, Y\n",
        "LOOKUP X, [1, 2, \"abc\"], Y\nLOOKDOWN X, [1, 2], Y\n",
        "LOOKUP2 X, [100, Y], Z\nLOOKDOWN2 X, < [10, 20], Y\nLOOKDOWN2 X, [1], Y\n",
        "SHIFTOUT P, M, 0, [X\\8, Y]\nSHIFTIN P, M, 0, [X\\4, Y]\n",
        "FREQOUT P, 1000, 440\nFREQOUT P, 1000, 440, 880\nSOUND P, [100, 10]\n",
        "DTMFOUT P, [1, 2, 3]\nDTMFOUT P, 200, 50, [1]\n",
        "BUTTON P, 0, 255, 0, B, 1, LBL\n",
        "XOUT P, M, [X\\Y]\nXIN P, M, [X]\nXIN P, M, 100, LBL, [X, Y]\n",
        "USBINIT\nUSBIN 1, ARR, X, LBL\nUSBOUT 1, ARR, 4, LBL\n",
        "PULSIN P, 1, X\nPULSOUT P, 100\nRCTIME P, 1, X\nPOT P, 127, X\nCOUNT P, 100, X\n",
        "PWM P, 127, 100\nHPWM 1, 127, 1000\nADCIN 0, X\nREAD 0, X\nWRITE 0, X\n",
        "PEEK 5, X\nPOKE 5, X\nPEEKCODE 0, X\nREADCODE 0, X\nWRITECODE 0, X\nERASECODE 0\n",
        "SWAP X, Y\nRANDOM X\nSLEEP 1\nNAP 2\nPAUSEUS 10\nCLEAR\nCLEARWDT\nSTOP\nEND\n",
        // Source handling and directives.
        "ASM\n  movlw 1 ; \"x\": y\nENDASM\nHIGH 1\n",
        "@ nop ; a: b\n",
        "DEFINE OSC 20\nDEFINE LCD_DREG PORTB\n",
        "REM it's \"a\": b\n",
        "INCLUDE \"FILE.BAS\"\nLIBRARY \"MY.LIB\"\nLIST OFF\nLIST ON\nENDASM\n",
        "GET 1, 2\nAUXIO\n",
        // Empty statements, comments and continued lines.
        "\n:\nHIGH 1 : : LOW 2\n",
        "X = 1 ' comment: \"x\"\nX = 1 + _\n2\n",
        "HIGH 1",  // the end of the file ends the statement
    };
    for (const char* program : programs) {
        // Each program starts from the declared names alone: the actions of one program change
        // how the names of the next would be read.
        SetUp();
        EXPECT_EQ(Parse(program), 0) << program;
        EXPECT_FALSE(Recovered()) << program;
        EXPECT_EQ(GrammarMessages(), "") << program;
    }
}

TEST_F(ParserTest, RawTextProductionsReduceBeforeTheNextTokenIsRead) {
    struct Case {
        const char* program;
        int production;
        const char* raw;  // what the action can read right behind the production
    } cases[] = {
        {"ASM\n movlw 5 ; \"q\": x (\nENDASM\n", 129, "\n movlw 5 ; \"q\": x (\n"},
        {"@ movlw 1 : \"x\" (\n", 127, " movlw 1 : \"x\" ("},
        {"DEFINE OSC 20 : 4 (\n", 417, " 20 : 4 ("},
        {"DEFINE LCD_DREG PORTB\n", 416, " PORTB"},
        {"REM it's \"quoted\": X = ( \n", 232, " it's \"quoted\": X = ( "},
        {"INCLUDE \"F.BAS\" : (junk\n", 126, " : (junk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.program), 0) << c.program;
        EXPECT_FALSE(Recovered()) << c.program;
        ASSERT_EQ(raw_.size(), 1u) << c.program;
        EXPECT_EQ(raw_[0].production, c.production) << c.program;
        EXPECT_FALSE(raw_[0].lookaheadHeld) << c.program;
        EXPECT_EQ(raw_[0].text, c.raw) << c.program;
    }
}

TEST_F(ParserTest, ColonAfterThenCommandsContinuesTheIf) {
    Parse("IF X THEN HIGH 1 : LOW 2\n");
    // Both commands go into then_cmds; no command becomes a statement of its own.
    EXPECT_EQ(ReducedAmong({287, 494, 286, 14, 466, 471}),
              (std::vector<int>{287, 494, 286, 14, 466}));
    // So a non-command after such a ':' cannot end the IF: the parser has to recover (here
    // through the IF's condition, which Pass 1 reports).
    Parse("IF X THEN HIGH 1 : ENDIF\n", 0);
    EXPECT_TRUE(Recovered());
    EXPECT_FALSE(Reduced(14));
    EXPECT_EQ(Messages(), ErrorAt(1, "Bad expression."));
}

TEST_F(ParserTest, IfThenLabelIsAJump) {
    Parse("IF X THEN LOOP\n");
    EXPECT_TRUE(Reduced(392));
    EXPECT_FALSE(Reduced(14));
    Parse("IF X THEN NOWHERE\n");
    EXPECT_TRUE(Reduced(391));
}

TEST_F(ParserTest, MinusAfterStepSelectsTheNegativeStep) {
    Parse("FOR I = 10 TO 1 STEP -1\n");
    EXPECT_TRUE(Reduced(383));
    EXPECT_FALSE(Reduced(156));
    Parse("FOR I = 10 TO 1 STEP (-1)\n");
    EXPECT_TRUE(Reduced(384));
    EXPECT_TRUE(Reduced(156));
    EXPECT_FALSE(Reduced(383));
}

TEST_F(ParserTest, LabelAndCommandOnOneLineAreTwoStatements) {
    // The file's own newline ends the last statement.
    Parse("LOOP: HIGH 1");
    EXPECT_EQ(ReducedAmong({459, 471, 476, 474}), (std::vector<int>{459, 476, 471, 474}));
    Parse("FRESH: HIGH 1");
    EXPECT_EQ(ReducedAmong({6, 458, 471, 476, 474}), (std::vector<int>{6, 458, 476, 471, 474}));
}

TEST_F(ParserTest, OperatorPrecedenceAndAssociativity) {
    struct Case {
        const char* program;
        std::vector<int> operators;  // the operator productions of the expression
        std::vector<int> order;      // in the order they must be reduced
    } cases[] = {
        {"X = 1 + 2 * 3 << 1\n", {80, 82, 168}, {168, 82, 80}},
        {"X = A & B = C\n", {96, 79}, {79, 96}},
        {"X = A = B == C\n", {87, 79}, {87, 79}},
        {"X = NOT A = B\n", {158, 79}, {158, 79}},
        {"X = -A << 2\n", {156, 168}, {156, 168}},
        {"X = A - B + C\n", {80, 81}, {81, 80}},
        {"X = A AND B OR C\n", {93, 94}, {93, 94}},
        {"X = A * B MOD C\n", {82, 84}, {82, 84}},
        {"X = A | B XOR C & Z\n", {95, 96, 97}, {97, 96, 95}},
        {"X = A + B < C\n", {80, 90}, {80, 90}},
        {"X = A << B + C\n", {80, 168}, {168, 80}},
        {"X = (A + B) * C\n", {80, 82}, {80, 82}},
        {"X = A MAX B * C\n", {82, 171}, {171, 82}},
        // Constant expressions: & | ^ loosest, then + -, then * /, then << >>.
        {"NEWC CON 1 + 2 * 3 << 1\n", {106, 108, 151}, {151, 108, 106}},
        {"NEWC CON 1 | 2 + 3\n", {106, 111}, {106, 111}},
        {"NEWC CON 8 - 2 + 1\n", {106, 107}, {107, 106}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.program), 0) << c.program;
        EXPECT_FALSE(Recovered()) << c.program;
        EXPECT_EQ(ReducedAmong(c.operators), c.order) << c.program;
    }
}

TEST_F(ParserTest, ConstantExpressionsTakeNoParentheses) {
    Parse("NEWC CON (2+3)\n");
    EXPECT_EQ(Messages(), ErrorAt(1, "Syntax error."));
}

TEST_F(ParserTest, SymbolFollowedByBracketIsIndexed) {
    Parse("DATA S(2)\n");
    EXPECT_TRUE(Reduced(143));
    EXPECT_FALSE(Reduced(423));
    Parse("DATA 3 (2)\n");
    EXPECT_TRUE(Reduced(423));
}

TEST_F(ParserTest, VariableBeforeCommaInSerinIsAnItem) {
    Parse("SERIN P, M, TV, X\n");
    EXPECT_EQ(ReducedAmong({216, 30}), (std::vector<int>{216, 216, 30}));
    EXPECT_EQ(GrammarMessages(), "");
    // A plain variable cannot be the timeout: the label in the item list is an error.
    Parse("SERIN P, M, TV, LBL, X\n");
    EXPECT_FALSE(Reduced(31));
    EXPECT_NE(GrammarMessages(), "");
}

TEST_F(ParserTest, TimeoutExpressionInSerinTakesTheLabelForm) {
    Parse("SERIN P, M, TV + 0, LBL, X\n");
    EXPECT_TRUE(Reduced(31));
    EXPECT_EQ(GrammarMessages(), "");
}

TEST_F(ParserTest, ErrorBeforeCommaIsAnArgument) {
    // The missing first argument becomes arg: error, reported in Pass 1 only.
    EXPECT_EQ(Parse("LCDIN , [X]\n"), 0);
    EXPECT_TRUE(Reduced(179));
    EXPECT_FALSE(Reduced(123));
    EXPECT_TRUE(Reduced(288));
    EXPECT_EQ(GrammarMessages(), "");
    Parse("LCDIN , [X]\n", 0);
    EXPECT_EQ(Messages(), ErrorAt(1, "Bad expression."));
}

TEST_F(ParserTest, ErrorIsShiftedWhereAnEmptyListCompetes) {
    // Recovery inside the first item of a list stops at the list's start, where the error
    // token is an argument rather than the end of an empty list: the statement survives and
    // Pass 2 says nothing.
    EXPECT_EQ(Parse("SOUND P, [1 + )]\n"), 0);
    EXPECT_TRUE(Reduced(179));
    EXPECT_TRUE(Reduced(252));
    EXPECT_EQ(GrammarMessages(), "");
}

}  // namespace
}  // namespace qlx
