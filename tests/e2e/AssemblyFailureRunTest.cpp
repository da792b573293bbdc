// A program the assembler refuses: qlx shows the assembler's messages, exits 1 and leaves no
// program image; with -z the debug-file pass is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// USBINIT names hardware the 16F628A lacks: its macro stops the assembly.
const char* kProgram = "LED VAR PORTB.1\nHIGH LED\nUSBINIT\nEND\n";

TEST(AssemblyFailureRun, StoppedAssemblyGivesExitCodeOne) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const bool debugPass : {false, true}) {
        SCOPED_TRACE(debugPass ? "with -z" : "without -z");
        test::TempDir dir;
        const Build b = Compile(dir, "usb", kProgram, "16F628A", debugPass ? std::vector<std::string>{"-z"}
                                                                            : std::vector<std::string>{});
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find("USBINIT"), std::string::npos) << b.err;
        EXPECT_EQ(b.err, test::ReadFile(b.File(".ERR"))) << "the error file is shown on standard error";
        EXPECT_FALSE(std::filesystem::exists(b.File(".hex")));
        EXPECT_EQ(b.err.find("COD"), std::string::npos) << b.err;
    }
}

}  // namespace
}  // namespace qlx::e2e
