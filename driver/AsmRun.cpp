// The assembler run of the console program: argument vector (no shell), the include list in
// QLXINCLUDE for the default assembler, and the display of its error file.
#include "driver/AsmRun.h"

#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "diagnostics/LineReader.h"
#include "driver/CompileContext.h"
#include "driver/Platform.h"

namespace qlx {

int RunAssembler(DriverOptions& options) {
    bool otherAssembler = (options.wFlags & FLAG_OTHER_ASSEMBLER) != 0;
    // Short names never fail here (there are none), so the "short name" message cannot occur.
    if (!otherAssembler) options.szAsm = platform::ShortName(options.szAsm);

    std::vector<std::string> args = options.apszAsmParams;
    args.push_back(options.szAsm);

    // An assembler may have written the error file in another letter case; none may survive
    // to be shown as this run's result.
    platform::RemoveIgnoringCase(options.szAsmErrors);

    if (g_writer.WarningCount() > 0) {
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    if (!options.bRunAssembler) return 0;

    // The .ASM file names its includes without a directory for the default assembler, which
    // therefore needs the directories the compiler searched.
    std::vector<std::string> env;
    if (!otherAssembler) env.push_back("QLXINCLUDE=" + options.szIncludePaths);

    std::string programDir = platform::SplitPath(options.szProgram).directory;
    int status = platform::RunProgram(options.szAssembler, args, programDir, env);
    if (status < 0) {
        std::printf("\nERROR: Unable to execute %s.", options.szAssembler.c_str());
        std::fflush(stdout);
        return -1;
    }
    // A failed assembly is a failed build, even though its messages come through the error file.
    return status == 0 ? 0 : -1;
}

int ShowAssemblerErrors(const DriverOptions& options, FILE* err) {
    FILE* file = platform::OpenExisting(options.szAsmErrors, "r");
    if (file == nullptr) return 0;
    std::fflush(stdout);
    std::string line;
    while (ReadLine(line, 260, file)) std::fwrite(line.data(), 1, line.size(), err);
    std::fflush(err);
    std::fclose(file);
    return 0;
}

}  // namespace qlx
