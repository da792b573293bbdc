// Handlers that use the compiler's temporaries, run in gpsim while the main program holds a
// SELECT subject in one: an ON DEBUG routine called before the statements and a TMR0 ON
// INTERRUPT handler taken at the checks. Every pass must take the arm its subject selects.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// 600 passes over X = 1, 2, 3: each arm counts 200. The handler computes an expression of a
// word temporary, as the subject X + 0 is one.
std::string SelectProgram(const std::string& setup, const std::string& handler) {
    return "X VAR BYTE\nZ VAR BYTE\nI VAR WORD\nA VAR WORD\nB VAR WORD\nC VAR WORD\nTICKS VAR WORD\n" + setup +
           "FOR I = 1 TO 600\n"
           "  X = X + 1\n"
           "  IF X > 3 THEN X = 1\n"
           "  SELECT CASE X + 0\n"
           "  CASE 1\n"
           "    A = A + 1\n"
           "  CASE 2\n"
           "    B = B + 1\n"
           "  CASE ELSE\n"
           "    C = C + 1\n"
           "  END SELECT\n"
           "NEXT I\n"
           "done:\n"
           "END\n" +
           handler;
}

TEST(HandlerTemporariesRun, SelectSubjectSurvivesDebugAndInterruptHandlers) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Case {
        const char* name;
        std::string program;
        unsigned minTicks;  // handler runs the pass must have seen
    } cases[] = {
        {"debug routine", SelectProgram("ON DEBUG GOTO monitor\n",
                                        "DISABLE DEBUG\nmonitor:\n  TICKS = TICKS + 1\n  Z = (X + 1) * 2\nRESUME\n"),
         600},
        // TMR0 at 1:1 (prescaler on the watchdog): an overflow every 256 cycles.
        {"TMR0 interrupt", SelectProgram("ON INTERRUPT GOTO tick\nOPTION_REG = %10001000\nINTCON = %10100000\n",
                                         "DISABLE\ntick:\n  TICKS = TICKS + 1\n  Z = (X + 1) * 2\n"
                                         "  INTCON.2 = 0\nRESUME\nENABLE\n"),
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const Build b = Compile(dir, "sel", c.program);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const std::map<int, int> ram = RunToLabel(b, "_done");
        EXPECT_EQ(ValueOf(ram, b.At("_A"), 'W'), 200u);
        EXPECT_EQ(ValueOf(ram, b.At("_B"), 'W'), 200u);
        EXPECT_EQ(ValueOf(ram, b.At("_C"), 'W'), 200u);
        EXPECT_GE(ValueOf(ram, b.At("_TICKS"), 'W'), c.minTicks);
    }
}

}  // namespace
}  // namespace qlx::e2e
