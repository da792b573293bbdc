// Conditional compilation in a program of two files, compiled for two parts and run in gpsim:
// the lines kept are those the conditions choose (by #DEFINE in the INCLUDE file, by DEFINE, by
// __PROCESSOR__), lines skipped are never compiled, and a message after skipped lines still
// names the line as the source has it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

const char* kSettings = R"(' settings shared by the project
#DEFINE USE_TABLE
#define LEVEL 3
)";

const char* kProgram = R"(INCLUDE "settings.bas"
DEFINE OSC 4
PATH VAR BYTE
PART VAR BYTE
DEPTH VAR BYTE
#IFDEF USE_TABLE
PATH = 1
#ELSE
PATH = 2
this line would not compile
#ENDIF
#IF __PROCESSOR__ = "16F877A"
PART = 77
#ELSE
  #IF __PROCESSOR__ = "16F628A" AND OSC = 4
PART = 28
  #ELSE
PART = 99
  #ENDIF
#ENDIF
#IF LEVEL > 2 AND NOT (LEVEL = 5)
DEPTH = 3
#ENDIF
#IFNDEF USE_TABLE
DEPTH = 0
#endif
done:
END
)";

TEST(ConditionalRun, KeptLinesRunOnEachPart) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const struct {
        const char* device;
        unsigned part;
    } cases[] = {{"16F628A", 28}, {"16F877A", 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        test::TempDir dir;
        dir.Write("settings.bas", kSettings);
        const Build b = Compile(dir, "cond", kProgram, c.device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const auto ram = RunToLabel(b, "_done");
        ASSERT_FALSE(ram.empty());
        EXPECT_EQ(ValueOf(ram, b.At("_PATH"), 'B'), 1u);
        EXPECT_EQ(ValueOf(ram, b.At("_PART"), 'B'), c.part);
        EXPECT_EQ(ValueOf(ram, b.At("_DEPTH"), 'B'), 3u) << "by #define LEVEL 3 in the INCLUDE file";
    }
}

TEST(ConditionalRun, MessagesKeepTheSourceLineNumbers) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "lines", "#IF 0\nA = 1\nB = 2\n#ENDIF\nC = 3\n");
    EXPECT_NE(b.exitCode, 0);
    EXPECT_NE(b.out.find("ERROR Line 5:"), std::string::npos) << b.out;
    EXPECT_EQ(b.out.find("ERROR Line 2:"), std::string::npos) << "skipped lines are not compiled: " << b.out;
}

}  // namespace
}  // namespace qlx::e2e
