// Fuzz target: arbitrary bytes as a BASIC source, compiled through the compile entry with a
// small processor file and macro file. The assembler is never run.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "driver/CompileContext.h"
#include "qlx.h"

namespace {

// Declares what a real processor file declares, so that programs reach code generation.
constexpr std::string_view kProcessorFile =
    "BANK0 $20, $6F\n"
    "BANK1 $A0, $EF\n"
    "EEPROM $2100, $217F\n"
    "LIBRARY \"FUZZ\"\n"
    "PORTA VAR BYTE EXT\n"
    "PORTB VAR BYTE EXT\n"
    "TRISB VAR BYTE EXT\n"
    "STATUS VAR BYTE EXT\n"
    "C VAR STATUS.0\n"
    "Z VAR STATUS.2\n";

constexpr std::string_view kMacroFile =
    "ADD?WWW macro A, B, C\n\tendm\nENDMOD\n"
    "LABEL?L macro L\nL\n\tendm\nENDMOD\n"
    "GOTO?L macro L\n\tgoto L\n\tendm\nENDMOD\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlx::fuzz;
    static const bool once = [] {
        WriteScratch("FUZZPIC.BAS", kProcessorFile);
        WriteScratch("FUZZ.MAC", kMacroFile);
        WriteScratch("FUZZ.LIB", "");
        return true;
    }();
    (void)once;
    const std::string dir = ScratchDir();
    const std::string source = WriteScratch("PROG.BAS", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string program = dir + "qlx";
    const std::string asmFile = dir + "PROG.ASM";
    const std::string macFile = dir + "PROG.MAC";
    const std::string errorFile = dir + "PROG.ER";
    QLXCompile(program.c_str(), source.c_str(), asmFile.c_str(), macFile.c_str(), errorFile.c_str(), "zk", "FUZZPIC",
               "FUZZ.LIB", "FUZZ.MAC", dir.c_str(), "QLX fuzz", qlx::FLAG_FOLD_CONSTANTS | qlx::FLAG_SOURCE_COMMENTS,
               nullptr);
    return 0;
}
