// sim/'s reading of a compiled program: declarations and their kinds from the .ASM file's
// source comments, variable references with indexes, the options of qlx-sim and the .test
// format, and the nearest simulated parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Options.h"
#include "sim/Processors.h"
#include "sim/Symbols.h"
#include "sim/TestFile.h"
#include "sim/Text.h"

namespace qlx::sim {
namespace {

// Only the source comments count: the _A EQU line under the first one declares nothing. Keys come
// back in upper case, so "w" is found as W, and a count of 0 marks a name that is not an array.
TEST(SimSymbols, DeclarationCommentsGiveKindsAndLengths) {
    const std::string asmText =
        "; /p/a.bas       \t00001\tA VAR BYTE\n_A EQU RAM_START + 000h\n"
        "; /p/a.bas       \t00002\tw var word[4] ' counters\n"
        "; /p/a.bas       \t00003\tLO VAR W.BYTE0\n"
        "; /p/a.bas       \t00004\tLED VAR PORTB.0\n"
        "; /p/a.bas       \t00005\tTOP VAR W.HIGHBIT\n"
        "; /p/a.bas       \t00006\tALSO VAR LATER\n"
        "; /p/a.bas       \t00007\tLATER VAR BIT[12]\n"
        "; /p/a.bas       \t00008\tA = 5\n";
    const auto d = AsmDeclarations(asmText);
    struct Case {
        const char* name;
        char kind;
        int count;
    };
    // An alias takes its kind from the part it names: LO is a byte although W holds words, and its
    // count is 0 although W has four elements. ALSO names LATER one line before LATER is declared
    // and still gets 'T' and 12, so the result must not depend on the order of declarations.
    const Case cases[] = {{"A", 'B', 0}, {"W", 'W', 4}, {"LO", 'B', 0}, {"LED", 'T', 0},
                          {"TOP", 'T', 0}, {"ALSO", 'T', 12}, {"LATER", 'T', 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(d.count(c.name));
        EXPECT_EQ(d.at(c.name).kind, c.kind);
        EXPECT_EQ(d.at(c.name).count, c.count);
    }
    // Eight source lines give seven names: the assignment "A = 5" adds no entry.
    EXPECT_EQ(d.size(), std::size(cases));
}

// Names match whatever their case: "arr" has to find both the symbol _Arr and the declaration ARR.
// A symbol's value is hex text, or another symbol with a bit offset, as for _Flags. A bit of -1
// means the whole variable is meant.
TEST(SimSymbols, ReferencesResolveToBytesBitsAndElements) {
    ProgramInfo info;
    info.symbols = {{"_Arr", "00000120"}, {"_Ws", "000000A0"}, {"QL01", "00000070"}, {"_Flags", "QL01, 003h"},
                    {"_N", "00000030"}, {"PORTB", "00000006"}};
    info.declarations = {{"ARR", {'B', 5}}, {"WS", {'W', 3}}, {"FLAGS", {'T', 10}}, {"N", {'B', 0}}};
    std::string error;
    struct Case {
        const char* ref;
        int address, bit;
        char kind;
    };
    // The index scales with the kind: WS[2] is 0xA0 + 2 * 2 = 0xA4, while arr[4] is 0x120 + 4. For
    // flags[6], start bit 3 plus 6 is bit 9 counted from QL01 at 0x70, which is bit 1 of 0x71.
    // PORTB has no underscore and no declaration, and resolves as a byte.
    const Case cases[] = {{"arr[4]", 0x124, -1, 'B'}, {"WS[2]", 0xA4, -1, 'W'}, {"flags[6]", 0x71, 1, 'T'},
                          {"N", 0x30, -1, 'B'},       {"PORTB", 6, -1, 'B'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        const auto v = info.Resolve(*ParseVariableRef(c.ref), &error);
        ASSERT_TRUE(v) << error;
        EXPECT_EQ(v->at.address, c.address);
        EXPECT_EQ(v->at.bit, c.bit);
        EXPECT_EQ(v->kind, c.kind);
    }
    // Indexes start at 0, so 5 is the first one outside five elements.
    EXPECT_FALSE(info.Resolve(*ParseVariableRef("ARR[5]"), &error));
    EXPECT_EQ(error, "ARR[5] is past the end of the array (5 elements)");
    EXPECT_FALSE(info.Resolve(*ParseVariableRef("N[1]"), &error));
    EXPECT_EQ(error, "N is not an array");
    EXPECT_FALSE(info.Resolve(*ParseVariableRef("NOPE"), &error));
    EXPECT_EQ(error, "no variable NOPE in the program");
    // Malformed references already fail in parsing. The calls above dereference the parse result
    // unchecked, so their texts must be well formed.
    EXPECT_FALSE(ParseVariableRef("A[-1]"));
    EXPECT_FALSE(ParseVariableRef("1A"));
}

TEST(SimOptions, ValuesAreCheckedAndTextsUnescaped) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(ApplyOption(o, "serial", "RB1:9600:N", &error)) << error;
    EXPECT_EQ(o.serial[0].baud, 9600);
    EXPECT_TRUE(o.serial[0].inverted);
    // Only the first four colons separate fields; the one in "a:b" belongs to the text. Times are
    // kept in microseconds, so 20ms becomes 20000.
    ASSERT_TRUE(ApplyOption(o, "send-serial", "RB0:2400:T:@20ms:a:b\\r", &error)) << error;
    EXPECT_EQ(o.sends[0].text, "a:b\r");
    EXPECT_EQ(o.sends[0].atUs, 20000);
    ASSERT_TRUE(ApplyOption(o, "pin", "RB0=1@10ms,0@2.5s", &error)) << error;
    EXPECT_EQ(o.drives[0].levels, (std::vector<std::pair<double, int>>{{10000, 1}, {2.5e6, 0}}));
    ASSERT_TRUE(ApplyOption(o, "expect", "N=$2A", &error)) << error;
    EXPECT_EQ(o.expects[0].value, 42);
    // The doubled backslashes hand the option a literal \x21 and \n, which it must turn into '!'
    // and a line feed itself.
    ASSERT_TRUE(ApplyOption(o, "expect-serial", "Hi\\x21\\n", &error)) << error;
    EXPECT_EQ(*o.expectSerial, "Hi!\n");
    ASSERT_TRUE(ApplyOption(o, "lcd", "20x4", &error)) << error;
    EXPECT_EQ(o.lcdColumns, 20);
    struct Bad {
        const char* name;
        const char* value;
    };
    // Among these, "RB0=1@10" fails for want of a time unit, "RB0=2@1ms" because a level is 0 or
    // 1, and the last because it has neither a time nor a text.
    const Bad bad[] = {{"serial", "RB1:fast"}, {"serial", "RB1:9600:X"}, {"pin", "RB0=2@1ms"}, {"pin", "RB0=1@10"},
                       {"expect", "N"},        {"ms", "-3"},          {"lcd", "big"},      {"nonsense", "1"},
                       {"send-serial", "RB0:9600:T"}};
    for (const Bad& b : bad) EXPECT_FALSE(ApplyOption(o, b.name, b.value, &error)) << b.name << " " << b.value;
    // The value of a double-dash option may follow ':', '=' or a space. The single-dash -p is used
    // twice: it sets the part and is also kept in qlxOptions.
    const auto inv = ParseCommandLine({"-p16F877A", "prog.bas", "--uart:19200", "--ms=5", "--show", "A,B"}, &error);
    ASSERT_TRUE(inv) << error;
    EXPECT_EQ(inv->part, "16F877A");
    EXPECT_EQ(inv->qlxOptions, (std::vector<std::string>{"-p16F877A"}));
    EXPECT_EQ(*inv->run.uart, 19200);
    EXPECT_EQ(*inv->run.ms, 5);
    EXPECT_EQ(inv->run.show, (std::vector<std::string>{"A", "B"}));
    // A second source file is refused, and so is an option whose value is missing at the end of
    // the line.
    EXPECT_FALSE(ParseCommandLine({"a.bas", "b.bas"}, &error));
    EXPECT_FALSE(ParseCommandLine({"a.bas", "--ms"}, &error));
}

// Keys before the first case are put in front of every case's own, so "first" has 1 + 2 = 3 keys
// and "second case" 1 + 1 = 2. A line splits at its first '=', which lets the quoted value contain
// another.
TEST(SimTestFile, CommonKeysThenCases) {
    std::string error;
    const auto cases = ParseTestFile(
        "# comment\nprogram = hello.bas\n\n[first]\nms = 100\nexpect-serial = \"a = b\\r\\n\"\n[second case]\n"
        "; another comment\nuntil = done\n",
        "t.test", &error);
    ASSERT_TRUE(cases) << error;
    ASSERT_EQ(cases->size(), 2u);
    EXPECT_EQ((*cases)[0].name, "first");
    ASSERT_EQ((*cases)[0].keys.size(), 3u);
    EXPECT_EQ((*cases)[0].keys[0].value, "hello.bas");
    EXPECT_EQ((*cases)[0].keys[2].value, "a = b\\r\\n");  // escapes are the option's to read
    EXPECT_EQ((*cases)[1].name, "second case");
    EXPECT_EQ((*cases)[1].keys.size(), 2u);
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {{"[a]\nms 100\n", "t.test:2: expected \"key = value\", \"[case name]\" or a comment"},
                       {"[a]\n[a]\n", "t.test:2: a second case named a"},
                       {"[a\n", "t.test:1: a case starts with [its name]"},
                       {"[a]\nx = \"open\n", "t.test:2: a quoted value ends with a quote"},
                       {"program = x.bas\n", "t.test:0: no cases (a case starts with a line [its name])"}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(ParseTestFile(b.text, "t.test", &error)) << b.text;
        EXPECT_EQ(error, b.message);
    }
}

TEST(SimProcessors, NearestPartsOfTheSameClassFirst) {
    const std::vector<std::string> list = {"16f628a", "16f84", "16f1823", "16f1825", "16lf1823", "18f452",
                                           "18f4520", "16f877a", "12f675"};
    // The expected order fits the distance between part numbers: 1825 is 2 away from 1827 and 1823
    // is 4 away, with the F part ahead of the LF part of the same number. Names are listed in
    // lower case but returned in upper case.
    EXPECT_EQ(ClosestParts("16F1827", list, 3), (std::vector<std::string>{"16F1825", "16F1823", "16LF1823"}));
    EXPECT_EQ(ClosestParts("18F4525", list, 2), (std::vector<std::string>{"18F4520", "18F452"}));
    EXPECT_EQ(ClosestParts("16F648A", list, 1), (std::vector<std::string>{"16F628A"}));
    // The list holds only 16f84, yet 16F84A counts as simulated; having close neighbours, as
    // 16F1827 does, is not enough.
    EXPECT_TRUE(IsSimulated("16F84A", list));
    EXPECT_FALSE(IsSimulated("16F1827", list));
}

TEST(SimText, NumbersInTheFormsOfProgramsAndListings) {
    EXPECT_EQ(ParseNumber("9600"), 9600);
    EXPECT_EQ(ParseNumber("$2A"), 42);
    EXPECT_EQ(ParseNumber("0x2a"), 42);
    EXPECT_EQ(ParseNumber("2Ah"), 42);
    EXPECT_EQ(ParseNumber("%101"), 5);
    EXPECT_EQ(ParseNumber("D'2000'"), 2000);
    EXPECT_FALSE(ParseNumber("PORTB"));
    // Only the round trip is checked, not how Escape spells each byte. The length of 8 covers
    // control bytes and 0xFF as well as the quote and backslash.
    EXPECT_EQ(Unescape(Escape(std::string("a\r\n\t\\\"\x01\xFF", 8))), std::string("a\r\n\t\\\"\x01\xFF", 8));
}

}  // namespace
}  // namespace qlx::sim
