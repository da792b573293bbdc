// The example program compiles with a real processor file, which declares its registers as EXT
// variables and names its RAM banks, EEPROM and library; the code lines come out in order and
// the Macro Pass finds every macro they use.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "qlx.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

TEST(ExampleProgram, BlinkCompilesForThe16F628A) {
    test::TempDir dir;
    const std::string source = std::string(QLX_SOURCE_DIR) + "/examples/blink.bas";
    const std::string asmFile = dir.File("blink.ASM");
    const std::string macFile = dir.File("blink.MAC");
    const std::string errorFile = dir.File("blink.ERR");
    // The build directory holds the processor files, the library and the generated macro file.
    const std::string includes = std::string(QLX_BUILD_DIR) + "/";
    const int result = QLXCompile(QLX_CONSOLE, source.c_str(), asmFile.c_str(), macFile.c_str(), errorFile.c_str(),
                                  "zk", "16F628A", "", "", includes.c_str(), "example", FLAG_FOLD_CONSTANTS, nullptr);
    EXPECT_EQ(test::ReadFile(errorFile), "");
    EXPECT_EQ(result, 0);
    const std::string text = test::ReadFile(asmFile);
    const std::string code =
        "\tINCLUDE\t\"QLX14.LIB\"\n\n\n\tLABEL?L\t_loop\t\n\tHIGH?T\t_LED\n\tPAUSE?C\t001F4h\n\tLOW?T\t_LED\n"
        "\tPAUSE?C\t001F4h\n\tGOTO?L\t_loop\n\n"
        "\tifdef\tQLX_CODE_END\nQLX_CODE_WORDS = $\n\tif\tQLX_CODE_WORDS > QLX_CODE_END + 1\n"
        "\terror\t\"Program memory exceeded\"\n\tifdef\tQLX_CODE_BYTES\n"
        "\tQLX_BYTES_NEEDED_#v(QLX_CODE_WORDS)_AVAILABLE_#v(QLX_CODE_END + 1)\n\telse\n"
        "\tQLX_WORDS_NEEDED_#v(QLX_CODE_WORDS)_AVAILABLE_#v(QLX_CODE_END + 1)\n"
        "\tendif\n\tendif\n\tendif\n\n\tEND\n";
    EXPECT_NE(text.find(code), std::string::npos) << text;
    // LED is an alias of bit 0 of PORTB, an EXT register of the processor file.
    EXPECT_NE(text.find("#define _LED"), std::string::npos) << text;
    const std::string mac = test::ReadFile(macFile);
    for (const char* macro : {"LABEL?L", "HIGH?T", "PAUSE?C", "LOW?T", "GOTO?L"})
        EXPECT_NE(mac.find(macro), std::string::npos) << macro;
}

}  // namespace
}  // namespace qlx
