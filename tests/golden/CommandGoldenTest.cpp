// Commands compiled from source: the LOOKUP value limit, composed I/O routine names shared by
// every use of one combination, and a program that uses every command of the language once,
// compiled for a real processor.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "driver/CompileContext.h"
#include "golden/GoldenHarness.h"
#include "qlx.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

std::string LookupWithValues(int count) {
    std::ostringstream program;
    program << "I VAR BYTE\nV VAR BYTE\nLOOKUP I, [";
    for (int i = 0; i < count; ++i) program << (i ? ", " : "") << (i % 200);
    program << "], V\n";
    return program.str();
}

// The search resumes one character after each hit, so overlapping occurrences count separately:
// "aa" is found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CommandGolden, LookupTakesAtMost256Values) {
    const std::string accepted = test::CompileGoldenText(LookupWithValues(256));
    // Each value becomes one LURET?C line, so the count shows that none was dropped at the limit.
    EXPECT_EQ(CountOf(accepted, "\tLURET?C\t"), 256u);
    // The number of values is passed to the macro in hexadecimal: 00100h is 256. It stands between
    // the index variable and the label of the table.
    EXPECT_NE(accepted.find("\tLOOKUP?BCLB\t_I, 00100h, L00001, _V\n"), std::string::npos);
    // The messages are the last section of the harness text. If everything from the marker to the
    // end equals the marker, the compile reported nothing.
    EXPECT_EQ(accepted.substr(accepted.find("--- messages\n")), "--- messages\n");

    const std::string refused = test::CompileGoldenText(LookupWithValues(257));
    // One value too many drops the whole command: neither its values nor its LOOKUP? line reach
    // the code, and only the error remains.
    EXPECT_EQ(CountOf(refused, "LURET"), 0u);
    EXPECT_EQ(CountOf(refused, "LOOKUP?"), 0u);
    EXPECT_NE(refused.find("ERROR Line 3: Maximum (256) parameters exceeded in LOOKUP / LOOKDOWN.\n"),
              std::string::npos)
        << refused;
}

TEST(CommandGolden, OneCombinationSharesOneRoutineNumber) {
    // DEC4 and DEC2 lose their digits: both are the routine LCDOUTDEC, numbered once.
    const std::string out =
        test::CompileGoldenText("X VAR WORD\nLCDOUT DEC4 X, HEX X, DEC2 X\nLCDOUT DEC X\n");
    // The three uses are DEC4 and DEC2 in the first LCDOUT and DEC in the second; HEX is used
    // once.
    EXPECT_EQ(CountOf(out, "\tLCDOUTDEC?\t"), 3u) << out;
    EXPECT_EQ(CountOf(out, "\tLCDOUTHEX?\t"), 1u) << out;
    // The symbols are looked up after the compile has returned, so this test depends on the
    // command table keeping its entries until then.
    const Symbol* dec = g_commands.Find("LCDOUTDEC");
    const Symbol* hex = g_commands.Find("LCDOUTHEX");
    ASSERT_NE(dec, nullptr);
    ASSERT_NE(hex, nullptr);
    // Numbers follow first use: DEC4 comes first in the program and takes 1025, HEX follows with
    // 1026, and the later DEC2 and DEC take no new number.
    EXPECT_EQ(dec->nKind, 1025);
    EXPECT_EQ(hex->nKind, 1026);
}

// Every command form family of the grammar, once.
const char* const kEveryCommand = R"(' Every command once.
B VAR BYTE
C VAR BYTE
W VAR WORD
F VAR BIT
ARR VAR BYTE[8]
WARR VAR WORD[4]
main:
ADCIN 0, B
BRANCH B, [main, done]
BRANCHL B, [main, done]
BUTTON 0, 0, 255, 10, C, 1, done
CALL sub
CLEAR
CLEARWDT
COUNT 1, 100, W
DEBUG "B=", DEC B, #W, 13
DEBUGIN 1000, done, [DEC W]
DTMFOUT 1, [1, 2]
DTMFOUT 1, 100, 50, [3]
ERASECODE W
FREQOUT 1, 100, 440
FREQOUT 1, 100, 440, 880
GOSUB sub
HIGH 1
HPWM 1, 127, 1000
HSERIN done, 100, done, [WAIT("A"), B]
HSERIN2 [B]
HSEROUT [HEX2 B, STR ARR\4]
HSEROUT2 [B]
I2CREAD 1, 2, $A0, W, [B, STR ARR\2], done
I2CWRITE 1, 2, $A0, W, [B, C]
INPUT 1
LCDIN 0, [B, ARR(B)]
LCDOUT $FE, 1, "Hi", DEC W
LET W = W + 1
LOOKDOWN B, [1, 2, 3], C
LOOKDOWN2 W, > [100, 200], C
LOOKUP B, ["abc"], C
LOOKUP2 B, [W, 300], W
LOW 1
NAP 1
OUTPUT 1
OWIN 1, 0, [B]
OWOUT 1, 1, [$CC, REP $00\2]
PAUSE 10
PAUSEUS 10
PEEK 5, B
PEEKCODE 0, W
POKE 5, B
POKECODE 1, 2, 3
POT 1, 255, B
PULSIN 1, 1, W
PULSOUT 1, 100
PWM 1, 127, 100
RANDOM W
RCTIME 1, 1, W
READ 0, ARR(B)
READCODE 0, W
REVERSE 1
SERIN 1, 2, 100, done, ["A"], #B, C
SEROUT 1, 2, ["Hi", #B]
SERIN2 1\2, 84, 100, done, [STR ARR\4\13]
SEROUT2 1\2, 84, 5, 100, done, [DEC W]
SHIFTIN 1, 2, 0, [B\4, W\16]
SHIFTOUT 1, 2, 0, [B\4, W]
SLEEP 1
SOUND 1, [100, 10]
SWAP B, C
TOGGLE 1
USBINIT
USBIN 1, ARR, B, done
USBOUT 1, ARR, 4, done
WRITE 0, B
WRITECODE 0, W
XIN 1, 2, 100, done, [B]
XOUT 1, 2, [0\3\2]
B = 1
STOP
sub:
RETURN
done:
RESUME
RESUME done
END
)";

// Calls QLXCompile directly instead of going through the golden harness, because the harness
// supplies its own small processor file and empty macros, while this test needs the real ones.
TEST(CommandGolden, EveryCommandCompilesForThe16F628A) {
    test::TempDir dir;
    // The inner block below closes the stream before the compile starts, so that the complete
    // program is in the file when it is read.
    const std::string source = dir.File("every.bas");
    { std::ofstream(source) << kEveryCommand; }
    const std::string asmFile = dir.File("every.ASM");
    const std::string errorFile = dir.File("every.ERR");
    // The build directory holds the processor files, the library and the generated macro file.
    const std::string includes = std::string(QLX_BUILD_DIR) + "/";
    // The result is not checked, since errors from the library macros are tolerated here. The test
    // judges the error file and the code lines instead.
    QLXCompile(QLX_CONSOLE, source.c_str(), asmFile.c_str(), dir.File("every.MAC").c_str(), errorFile.c_str(),
               "zk", "16F628A", "", "", includes.c_str(), "every", FLAG_FOLD_CONSTANTS, nullptr);
    const std::string errors = test::ReadFile(errorFile);
    // The assembler may still refuse library macros that are not written yet; the compiler
    // itself reports nothing.
    EXPECT_EQ(errors.find("every.bas"), std::string::npos) << errors;
    // Searched for separately, so that an unimplemented command fails the test even when its
    // message does not name the source file.
    EXPECT_EQ(errors.find("not implemented"), std::string::npos) << errors;
    const std::string code = test::ReadFile(asmFile);
    // Each entry is searched from the start of the text, so order is not checked. An entry ending
    // in a tab checks only the macro name; the others check operands too. For example, W\16 in
    // SHIFTIN must give 010h, the last value of POKECODE 1, 2, 3 must give 003h, and user names
    // carry a leading underscore.
    for (const char* line : {"\tADCIN?CB\t",
                             "\tBRLGOTO?L\t_done",
                             "\tBUTTON?BL\t_C, _done",
                             "\tDEBUGD?W\t_W",
                             "\tDEBUGINTIME?C\t",
                             "\tHSERINWAITP?CLLL\t",
                             "\tI2CREADSTRS?BL\t_ARR, _done",
                             "\tI2CWRITES?B\t_C",
                             "\tLCDINA?C\t",
                             "\tLD2RET?C\t",
                             "\tLU2RET?W\t_W",
                             "\tOWOUTREP?C\t",
                             "\tPOKECODE?C\t003h",
                             "\tSERIND?BL\t_B, _done",
                             "\tSEROUTD?B\t_B",
                             "\tSERIN2STRCF?BL\t_ARR, _done",
                             "\tSEROUT2NUM?W\t_W",
                             "\tSEROUT2DECF?L\t_done",
                             "\tSHIFTIN?WC\t_W, 010h",
                             "\tSWAP?BB\t_B, _C",
                             "\tUSBIN?CBBL\t",
                             "\tXINTIME?C\t",
                             "\tXOUT?C\t002h",
                             "\tRESUME?L\t_done"})
        EXPECT_NE(code.find(line), std::string::npos) << line << "\n" << code;
}

}  // namespace
}  // namespace qlx
