// The qlx-sim program on the examples and small programs: the serial example's greeting, the
// blink example's pin trace and timing, an LCD screen, variables by name across banks, input
// over the UART, a software serial line and pin stimuli, failing expectations (exit status 1
// with the diff), a .test file with passing and failing cases, a compile error and an unknown
// part (exit status 2).
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/ProcessRun.h"
#include "e2e/E2eHarness.h"
#include "support/TempFile.h"

namespace qlx::test {
namespace {

// Each test gives the program a fresh temporary directory as its working directory, so bare names
// such as "lcd.bas" in the arguments find the files the test wrote there with dir.Write.
ProcessResult Sim(const TempDir& dir, const std::vector<std::string>& args) { return RunIn(dir.path(), QLX_SIM, args); }

// Examples are named by their path from the source tree, because a relative name would be looked
// up in the test's temporary directory.
std::string Example(const std::string& name) { return std::string(QLX_SOURCE_DIR) + "/examples/" + name; }

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test would carry on. It goes first in a test,
// before any simulation is started.
#define REQUIRE_TOOLS() \
    if (!e2e::ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed"

TEST(QlxSim, TheSerialExampleGreetsOverTheUart) {
    REQUIRE_TOOLS();
    TempDir dir;
    const ProcessResult r = Sim(dir, {Example("hello_serial.bas"), "--uart", "--ms", "100", "--show", "N"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Comparing the whole of stdout also checks that nothing else is printed there. The reason for
    // stopping goes to stderr, which is why it is looked for in r.err.
    EXPECT_EQ(r.out, "Hello, world 1\r\nHello, world 2\r\nHello, world 3\r\nN = 4 ($04)\n") << r.err;
    EXPECT_NE(r.err.find("stopped after 100 ms"), std::string::npos) << r.err;
}

TEST(QlxSim, TheBlinkExampleTogglesEveryHalfSecond) {
    REQUIRE_TOOLS();
    TempDir dir;
    const std::string vcd = dir.File("blink.vcd");
    const ProcessResult r = Sim(dir, {Example("blink.bas"), "--trace", "LED", "--vcd", vcd, "--ms", "2100"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // "      TIME us  RB0 LEVEL": the pin becomes an output low, goes high, then changes every
    // 500 ms (PAUSE 500 at 4 MHz, within 1 %).
    static const std::regex line(R"(^\s*([0-9.]+) us  RB0 ([01])$)");
    std::vector<std::pair<double, int>> changes;
    std::istringstream in(r.out);
    std::string text;
    std::smatch m;
    while (std::getline(in, text)) {
        // Every line of stdout must be a pin change; one stray line fails the test here instead of
        // being dropped from the timing below.
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        changes.emplace_back(std::stod(m[1]), std::stoi(m[2]));
    }
    // The first two changes come at the start, low and then high. The toggles at about 500, 1000,
    // 1500 and 2000 ms follow within the 2100 ms run, which makes six.
    ASSERT_EQ(changes.size(), 6u) << r.out;
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_NE(changes[i].second, changes[i - 1].second) << i;
    // Starts at 2 because the gap between the first two changes is only the program's start-up,
    // not a PAUSE. The tolerance of 5000 us is 1 % of 500000.
    for (size_t i = 2; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i].first - changes[i - 1].first, 500000, 5000) << r.out;
    const std::string wave = ReadFile(vcd);
    EXPECT_NE(wave.find("$var wire 1 ! RB0 $end"), std::string::npos) << wave;
    // In a VCD file each time stamp begins with '#'. The only wire has the identifier '!', so
    // counting '#' counts time stamps alone.
    EXPECT_EQ(std::count(wave.begin(), wave.end(), '#'), 7) << wave;  // six changes and the end
}

TEST(QlxSim, TheLcdShowsItsLinesAndTheFinalScreen) {
    REQUIRE_TOOLS();
    TempDir dir;
    dir.Write("lcd.bas",
              "DEFINE LCD_DREG PORTB\nDEFINE LCD_DBIT 4\nDEFINE LCD_RSREG PORTA\nDEFINE LCD_RSBIT 1\n"
              "DEFINE LCD_EREG PORTA\nDEFINE LCD_EBIT 2\n"
              "w VAR WORD\nw = 42\n"
              "LCDOUT $FE, 1, \"Hi \", DEC w\nLCDOUT $FE, $C0, \"second\"\n"
              "done:\nGOTO done\n");
    // The doubled backslash passes a backslash and an n to the program, which itself turns them
    // into the line break between the two rows. The expected text leaves out the blanks that pad
    // each row to 16 columns in the drawn screen.
    const ProcessResult r = Sim(dir, {"lcd.bas", "--lcd", "--until", "done", "--expect-lcd", "Hi 42\\nsecond"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("LCD 1: Hi 42\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("+----------------+\n|Hi 42           |\n|second          |\n+----------------+\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("reached label done"), std::string::npos) << r.err;
}

TEST(QlxSim, VariablesByNameInEveryBank) {
    REQUIRE_TOOLS();
    TempDir dir;
    // Each value shows that the right bytes are read: 1234 is $04D2, so its alias lo, the high
    // byte, must give 4, and 777 needs both bytes of a word element. Setting g but not f tells the
    // two bits apart.
    dir.Write("banks.bas",
              "a VAR BYTE\nw VAR WORD BANK1\nk VAR WORD[3] BANK2\nt VAR BYTE[4] BANK3\nf VAR BIT\ng VAR BIT\n"
              "lo VAR w.BYTE1\n"
              "a = 7 : w = 1234 : k[2] = 777 : t[3] = 9 : g = 1\n"
              "done:\nGOTO done\n");
    // The program declares k but K[2] is asked for: names match without regard to case, and the
    // output repeats the spelling of the request.
    const ProcessResult r = Sim(dir, {"-p16F877A", "banks.bas", "--until", "done", "--show", "a,w,K[2],t,f,g,lo",
                                      "--expect", "w=1234", "--expect", "t[3]=9"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out,
              "a = 7 ($07)\nw = 1234 ($04D2)\nK[2] = 777 ($0309)\nt = [0, 0, 0, 9]\nf = 0\ng = 1\nlo = 4 ($04)\n")
        << r.err;
}

TEST(QlxSim, InputOverTheUartASoftwareLineAndPins) {
    REQUIRE_TOOLS();
    TempDir dir;
    dir.Write("input.bas",
              "DEFINE HSER_BAUD 9600\nn VAR WORD\nm VAR WORD\nbeforePress VAR BYTE\n"
              "HSERIN [DEC n]\n"
              "SERIN2 PORTB.5, 84, [DEC m]\n"  // 9600 baud, true mode
              "beforePress = PORTB.0\n"
              "WHILE PORTB.0 = 0 : WEND\n"
              "done:\nGOTO done\n");
    // The inputs must arrive in the order the program reads them. At 9600 baud a character takes
    // about 1.04 ms, so "1234\r" needs about 5.2 ms and is over before the software line starts at
    // 10 ms. That line's four characters end near 14.2 ms, well before the pin rises at 30 ms. The
    // \r marks the end of each number for DEC.
    const ProcessResult r = Sim(dir, {"input.bas", "--send-uart", "1234\\r", "--send-serial", "RB5:9600:T:@10ms:567\\r",
                                      "--pin", "RB0=1@30ms", "--until", "done", "--expect", "n=1234", "--expect",
                                      "m=567", "--expect", "beforePress=0"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The loop waits for the pin: the label is reached just after 30 ms.
    static const std::regex at(R"(reached label done at ([0-9.]+) ms)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, at)) << r.err;
    // Together with beforePress=0 this shows that the loop really waited: the pin was still low
    // when the program read it, and the label came within 0.1 ms of the change.
    EXPECT_NEAR(std::stod(m[1]), 30.0, 0.1);
}

TEST(QlxSim, FailingExpectationsExitWithOneAndShowTheDifference) {
    REQUIRE_TOOLS();
    TempDir dir;
    const ProcessResult r = Sim(dir, {Example("hello_serial.bas"), "--uart", "--until", "done", "--expect", "N=5",
                                      "--expect-serial", "Hello, world 1\\r\\nHello, world 9\\r\\n"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("N: expected 5, got 4 ($04)"), std::string::npos) << r.err;
    // Each greeting line is 14 characters plus CR and LF, so 48 are received and 32 expected. The
    // differing digit follows 16 + 13 characters, making it number 30 counted from 1. The caret is
    // placed by the escaped text, where \r\n takes four columns.
    EXPECT_NE(r.err.find("    serial text differs at character 30 (48 received, 32 expected):\n"
                         "      expected: \"Hello, world 1\\r\\nHello, world 9\\r\\n\"\n"
                         "      received: \"Hello, world 1\\r\\nHello, world 2\\r\\nHello, world 3\\r\\n\"\n"
                         "                                                ^\n"),
              std::string::npos)
        << r.err;
    // Line ends compare as a terminal shows them: LF for CR LF, none needed at the end.
    const ProcessResult lines = Sim(dir, {Example("hello_serial.bas"), "--uart", "--until", "done", "--expect-serial",
                                          "Hello, world 1\nHello, world 2\nHello, world 3"});
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    // A label the run never reaches is a failure too.
    const ProcessResult missed = Sim(dir, {Example("blink.bas"), "--until", "nowhere"});
    // A label missing from the program makes the request itself invalid, hence status 2. In the
    // next run the label exists but the time limit comes first, which is a failed check with
    // status 1.
    EXPECT_EQ(missed.exitCode, 2) << missed.err;
    EXPECT_NE(missed.err.find("--until: no label nowhere in the program"), std::string::npos) << missed.err;
    const ProcessResult late = Sim(dir, {Example("hello_serial.bas"), "--until", "done", "--ms", "5"});
    EXPECT_EQ(late.exitCode, 1) << late.err;
    EXPECT_NE(late.err.find("label done not reached: stopped after 5 ms"), std::string::npos) << late.err;
}

// SEROUT2's mode bit 13 (7 data bits, even parity) read with the mode's frame: the characters
// themselves; read as 8N1 the parity bit shows in bit 7; an 8N1 line read as 7E1 has a wrong
// parity bit in "C" (three ones, bit 7 clear), which fails --expect-serial and is reported
// otherwise.
TEST(QlxSim, SerialLinesWithSevenBitsAndEvenParity) {
    REQUIRE_TOOLS();
    TempDir dir;
    dir.Write("par.bas", "SEROUT2 PORTB.4, 84 + $2000, [\"CA\"]\nSEROUT2 PORTB.5, 84, [\"CA\"]\ndone:\nGOTO done\n");
    struct Case {
        const char* serial;
        const char* expected;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"RB4:9600:T7E", "CA", 0, "every expectation holds"},
        {"RB4:9600:T", "\\xC3A", 0, "every expectation holds"},
        {"RB5:9600:7E", "CA", 1, "RB5: parity error in character 1 (\"C\") at "},
        {"RB5:9600:T8N", "CA", 0, "every expectation holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        const ProcessResult r = Sim(dir, {"par.bas", "--serial", c.serial, "--until", "done", "--expect-serial", c.expected});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const ProcessResult wrong = Sim(dir, {"par.bas", "--serial", "RB5:9600:T9E", "--until", "done"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("7E (7 data bits, even parity)"), std::string::npos) << wrong.err;
    // Without an expectation the parity error is reported and the run still succeeds.
    const ProcessResult lines = Sim(dir, {"par.bas", "--serial", "RB5:9600:T7E", "--until", "done"});
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_NE(lines.err.find("qlx-sim: RB5: parity error in character 1 (\"C\")"), std::string::npos) << lines.err;
    EXPECT_EQ(lines.err.find("character 2"), std::string::npos) << "\"A\" has two ones: its bit 7 is right" << lines.err;

    // Sent with the mode's frame, SERIN2 in the parity mode takes the character; sent as 8N1,
    // "C" has the wrong parity bit and SERIN2 goes to its parity label.
    dir.Write("in.bas", "c VAR BYTE\ne VAR BYTE\nSERIN2 PORTB.6, 84 + $2000, perr, [c]\nGOTO done\nperr: e = 1\n"
                        "done:\nGOTO done\n");
    struct Input {
        const char* send;
        const char* c;
        const char* e;
    };
    for (const Input& in : {Input{"RB6:9600:T7E:C", "c=67", "e=0"}, Input{"RB6:9600:T:C", "c=0", "e=1"}}) {
        const ProcessResult r = Sim(dir, {"in.bas", "--send-serial", in.send, "--until", "done", "--expect", in.c,
                                          "--expect", in.e});
        EXPECT_EQ(r.exitCode, 0) << in.send << "\n" << r.out << r.err;
    }
}

TEST(QlxSim, ATestFileReportsEachCase) {
    REQUIRE_TOOLS();
    TempDir dir;
    dir.Write("count.bas", "n VAR BYTE\nFOR n = 1 TO 5\nNEXT n\ndone:\nGOTO done\n");
    dir.Write("broken.bas", "n VAR BYTE\nn = = 1\n");
    // Settings above the first [case] apply to all cases, and a case can replace them, as the
    // second does with the part and the last with the program. FOR leaves n one past its limit, so
    // 6 is the right count and the case expecting 5 must fail.
    dir.Write("count.test",
              "# the loop's counter\nprogram = count.bas\nuntil = done\n\n"
              "[counts to six]\nexpect = n=6\n\n"
              "[on the 16F877A too]\npart = 16F877A\nexpect = n=6\n\n"
              "[a wrong count]\nexpect = n=5\n\n"
              "[does not compile]\nprogram = broken.bas\n");
    const ProcessResult r = Sim(dir, {"--test", "count.test"});
    // A program that does not compile counts as one failed case here, so the status is 1, whereas
    // the same error in a direct run gives 2.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("PASS counts to six\nPASS on the 16F877A too\nFAIL a wrong count\n    n: expected 5, got 6 ($06)\n"
                         "FAIL does not compile\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("the program does not compile"), std::string::npos) << r.out;
    // The summary is 19 characters long with its newline and must be the last thing printed. The
    // size check comes first because a shorter output would make the subtraction wrap and substr
    // throw.
    EXPECT_TRUE(r.out.size() > 19 && r.out.substr(r.out.size() - 19) == "2 passed, 2 failed\n") << r.out;
    dir.Write("good.test", "program = count.bas\n[one]\nuntil = done\nexpect = n=6\n");
    const ProcessResult good = Sim(dir, {"--test", "good.test"});
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    EXPECT_EQ(good.out, "PASS one\n1 passed, 0 failed\n");
    dir.Write("bad.test", "[one]\nnonsense\n");
    const ProcessResult bad = Sim(dir, {"--test", "bad.test"});
    // A malformed test file is reported by file and line and gives status 2, unlike a case that
    // runs and fails.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("bad.test:2: expected \"key = value\""), std::string::npos) << bad.err;
}

TEST(QlxSim, TheExampleTestFilePasses) {
    REQUIRE_TOOLS();
    TempDir dir;
    const ProcessResult r = Sim(dir, {"--test", Example("hello_serial.test")});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The number of passed cases is left open, so cases can be added to the example file without
    // changing this test.
    EXPECT_NE(r.out.find(" passed, 0 failed\n"), std::string::npos) << r.out;
}

TEST(QlxSim, ACompileErrorExitsWithTwo) {
    REQUIRE_TOOLS();
    TempDir dir;
    dir.Write("bad.bas", "x VAR BYTE\nx = = 3\n");
    const ProcessResult r = Sim(dir, {"bad.bas", "--ms", "1"});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("ERROR Line 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the program does not compile"), std::string::npos) << r.err;
    EXPECT_EQ(Sim(dir, {"bad.bas", "--serial", "RB0:fast"}).exitCode, 2);
    EXPECT_EQ(Sim(dir, {}).exitCode, 2);
}

// The enhanced 14-bit and PIC18 parts: a character sent to the UART and its text out, a pin's
// trace (a pulse of PAUSE 1 and nothing else: an analog pin that floats before it is an output
// makes no edges), variables in other banks (and PIC18's access bank) by name, and --expect
// holding and failing. PIC18 programs set the EUSART up
// through its registers, as their library has no HSEROUT yet (gpsim's 18F452 sends only with
// TRISC.6 an output, made one after SPEN so that the pin's latch does not pull the line low).
struct PartCase {
    const char* part;
    const char* led;   // a pin of the part
    const char* bank;  // the bank of the array, beside the word in bank 1
    bool pic18;        // (the received byte then goes to the access bank)
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.part; }

class QlxSimOnPart : public ::testing::TestWithParam<PartCase> {};

TEST_P(QlxSimOnPart, UartTracesVariablesAndExpectations) {
    REQUIRE_TOOLS();
    const PartCase& c = GetParam();
    TempDir dir;
    std::string source = std::string("DEFINE HSER_BAUD 9600\nv VAR BYTE\nw VAR WORD BANK1\nk VAR WORD[3] ") + c.bank +
                         "\nf VAR BIT\nLED VAR " + c.led + "\nr VAR BYTE" + (c.pic18 ? " BANKA" : "") + "\n"
                         "v = 7 : w = 1234 : k[2] = 777 : f = 1\nHIGH LED\nPAUSE 1\nLOW LED\n";
    if (c.pic18) {
        source += "TXSTA = $24 : RCSTA = $90 : SPBRG = 25 : TRISC.6 = 0\n"  // 9615 baud at 4 MHz
                  "WHILE PIR1.5 = 0 : WEND\nr = RCREG\n"
                  "TXREG = \"H\"\nWHILE PIR1.4 = 0 : WEND\nTXREG = \"i\"\nWHILE PIR1.4 = 0 : WEND\n";
    } else {
        source += "HSERIN [r]\nHSEROUT [\"Hi\"]\n";
    }
    source += "PAUSE 5\ndone:\nGOTO done\n";
    dir.Write("part.bas", source);
    const ProcessResult r = Sim(dir, {std::string("-p") + c.part, "part.bas", "--until", "done", "--uart:9600",
                                      "--send-uart", "@2ms:Z", "--trace", "LED", "--show", "v,w,k[2],f,r", "--expect",
                                      "w=1234", "--expect", "k[2]=777", "--expect", "f=1", "--expect", "r=90", "--expect",
                                      "v=8", "--expect-serial", "Hi"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("qlx-sim: FAILED\n    v: expected 8, got 7 ($07)\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("expected 1234"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("serial text"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("] UART: Hi\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("v = 7 ($07)\nw = 1234 ($04D2)\nk[2] = 777 ($0309)\nf = 1\nr = 90 ($5A)\n"), std::string::npos)
        << r.out;
    // The trace: maybe the pin made an output low first, then high for 1 ms, then low.
    const std::string pin = c.led[4] == 'A' ? "RA" + std::string(1, c.led[6]) : "RB" + std::string(1, c.led[6]);
    static const std::regex line(R"(^\s*([0-9.]+) us  (R[A-K][0-7]) ([01])$)");
    std::vector<std::pair<double, int>> changes;
    std::istringstream in(r.out);
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_match(text, m, line)) {
            EXPECT_EQ(m[2], pin);
            changes.emplace_back(std::stod(m[1]), std::stoi(m[3]));
        }
    ASSERT_GE(changes.size(), 2u) << r.out;
    ASSERT_LE(changes.size(), 3u) << r.out;
    EXPECT_EQ(changes[changes.size() - 2].second, 1) << r.out;
    EXPECT_EQ(changes.back().second, 0) << r.out;
    EXPECT_NEAR(changes.back().first - changes[changes.size() - 2].first, 1000, 30) << r.out;
    if (changes.size() == 3) {
        EXPECT_EQ(changes[0].second, 0) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, QlxSimOnPart,
                         ::testing::Values(PartCase{"16F1825", "PORTA.2", "BANK2", false},
                                           PartCase{"12F1822", "PORTA.2", "BANK1", false},
                                           PartCase{"18F452", "PORTB.0", "BANK2", true},
                                           PartCase{"18F4550", "PORTB.0", "BANK2", true},
                                           PartCase{"18F26K22", "PORTB.0", "BANK2", true}),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.part); });

TEST(QlxSim, APartGpsimLacksIsRefusedWithTheClosestItHas) {
    REQUIRE_TOOLS();
    TempDir dir;
    const ProcessResult r = Sim(dir, {"-p16F1827", Example("blink.bas"), "--ms", "1"});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    // The suggested names depend on the parts the installed gpsim offers; one that simulates the
    // 16F1827 would not give this refusal.
    EXPECT_NE(r.err.find("gpsim does not simulate the 16F1827; the closest parts it has: 16F1825, 16F1823"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace qlx::test
