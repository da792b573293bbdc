// The assembler run inside the console's process: the line end after warnings and the display
// of an error file whose lines are longer than the reader's buffer.
#include <gtest/gtest.h>

#include "diagnostics/AsmWriter.h"
#include "driver/AsmRun.h"
#include "driver/GlobalState.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

TEST(AsmRun, WarningsGetTheirLineEndedBeforeTheAssemblerStep) {
    for (bool warned : {false, true}) {
        SCOPED_TRACE(warned);
        ResetAllState();
        if (warned) {
            testing::internal::CaptureStdout();
            g_writer.Warning("a warning");
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nWARNING: a warning");
        }
        test::TempDir dir;
        DriverOptions o;
        o.bRunAssembler = false;
        o.szAsm = dir.File("t.ASM");
        o.szAsmErrors = dir.File("t.ERR");
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunAssembler(o), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), warned ? "\n" : "");
    }
    ResetAllState();
}

TEST(AsmRun, ErrorFileShownWholeWhateverItsLineLengths) {
    test::TempDir dir;
    std::string longLine(600, 'x');
    dir.Write("t.err", "short\n" + longLine + "\nlast without end");
    DriverOptions o;
    o.szAsmErrors = dir.File("t.ERR");  // found in the case the assembler wrote it
    test::TempStream err;
    EXPECT_EQ(ShowAssemblerErrors(o, err.get()), 0);
    EXPECT_EQ(err.Contents(), "short\n" + longLine + "\nlast without end\n");

    o.szAsmErrors = dir.File("none.ERR");
    test::TempStream nothing;
    EXPECT_EQ(ShowAssemblerErrors(o, nothing.get()), 0);
    EXPECT_EQ(nothing.Contents(), "");
}

}  // namespace
}  // namespace qlx
