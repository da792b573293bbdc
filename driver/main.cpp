// The qlx console program: banner, include directories, options, the compile entry, the
// assembler run with its error file, and the optional COD pass. The exit code is the negated
// result of the first failing step.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/AsmRun.h"
#include "driver/CodPass.h"
#include "driver/DriverOptions.h"
#include "driver/Platform.h"
#include "qlx.h"

int main(int argc, char** argv) {
    using namespace qlx;

    DriverOptions options;
    options.szProgram = platform::ProgramPath(argc > 0 ? argv[0] : nullptr);

    if (int r = PrintBanner(options, stdout); r != 0) return -r;
    if (argc <= 1) {
        PrintUsage(stdout);
        return 0;
    }

    std::string currentDir = platform::CurrentDirectory();
    if (int r = BuildIncludeList(options, currentDir, platform::GetEnv("QLXINCLUDE"), stdout); r != 0) return -r;

    std::vector<std::string> args(argv + 1, argv + argc);
    switch (ParseCommandLine(args, options, currentDir, stdout)) {
    case CommandLineResult::ShowedUsage:
        return 0;
    case CommandLineResult::NoInput:
        return 4;
    case CommandLineResult::Compile:
        break;
    }
    // Checked before anything is written: a source named like an output would be destroyed.
    if (!CheckSourceName(options, stdout)) return 1;
    RemoveEarlierOutputs(options);

    int compiled = QLXCompile(options.szProgram.c_str(), options.szSource.c_str(), options.szAsm.c_str(),
                              options.szMac.c_str(), options.szErrorFile.c_str(),
                              options.szAssembler.c_str(), options.szProcessor.c_str(),
                              options.szLibrary.c_str(), options.szMacroFile.c_str(),
                              options.szIncludePaths.c_str(), options.szBanner.c_str(), options.wFlags,
                              nullptr);
    if (compiled != 0) return -compiled;

    int assembled = RunAssembler(options);
    ShowAssemblerErrors(options, stderr);
    // With -s the pass still runs: it finds no debug file of this build and says so.
    if (assembled == 0 && options.bCod) {
        if (int c = RunCodPass(options); c != 0) {
            std::printf("Error processing COD file %s\n", options.szCod.c_str());
            assembled = c;
        }
    }
    if (assembled == 0 && options.bRunAssembler && !options.bQuiet) {
        int32_t ramUsed = -1, ramAvailable = -1;
        QLXRamUse(&ramUsed, &ramAvailable);
        PrintSizeReport(options, ramUsed, ramAvailable, stdout);
    }
    std::fflush(stdout);
    return -assembled;
}
