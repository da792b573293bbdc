// The assembler run of the console program: argument vector (no shell), the include list in
// QLXINCLUDE for the default assembler, and the display of its error file.
#include "driver/AsmRun.h"

#include <cstdlib>
#include <cstring>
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

namespace {

// The number after `label` on a line of the listing, or -1.
long ListingFigure(const std::string& line, const char* label) {
    const size_t at = line.find(label);
    if (at == std::string::npos) return -1;
    const char* digits = line.c_str() + at + std::strlen(label);
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    return end == digits ? -1 : value;
}

}  // namespace

void PrintSizeReport(const DriverOptions& options, int32_t ramUsed, int32_t ramAvailable, FILE* out) {
    const platform::PathParts parts = platform::SplitPath(options.szAsm);
    FILE* listing = platform::OpenExisting(parts.directory + parts.base + ".lst", "r");
    if (listing == nullptr) return;
    // gpasm counts words on 14-bit parts and bytes on PIC18 parts, whose words are two bytes.
    long used = -1, unused = -1;
    bool bytes = false;
    std::string line;
    while (ReadLine(line, 4096, listing)) {
        if (long v = ListingFigure(line, "Program Memory Words Used:"); v >= 0) used = v;
        if (long v = ListingFigure(line, "Program Memory Words Free:"); v >= 0) unused = v;
        if (long v = ListingFigure(line, "Program Memory Bytes Used:"); v >= 0) used = v, bytes = true;
        if (long v = ListingFigure(line, "Program Memory Bytes Free:"); v >= 0) unused = v, bytes = true;
    }
    std::fclose(listing);
    if (used < 0 || unused < 0) return;
    std::string text = bytes ? Format("Program memory: %ld of %ld bytes (%ld of %ld words) used.", used, used + unused,
                                      (used + 1) / 2, (used + unused) / 2)
                             : Format("Program memory: %ld of %ld words used.", used, used + unused);
    if (ramUsed >= 0 && ramAvailable >= 0)
        text += Format(" RAM: %d of %d bytes used.", static_cast<int>(ramUsed), static_cast<int>(ramAvailable));
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
}

}  // namespace qlx
