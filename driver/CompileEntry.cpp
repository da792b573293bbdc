// The compile entry QLXCompile: checks and copies its arguments, resolves the processor file,
// opens the files, runs Pass 1, Pass 2, the output header, Code Gen and the Macro Pass, and
// cleans up. Every call starts from a clean process state.
#include "driver/CompileEntry.h"

#include <cctype>
#include <exception>
#include <new>

#include "codegen/CodeGen.h"
#include "diagnostics/AsmWriter.h"
#include "diagnostics/LineReader.h"
#include "diagnostics/WrittenFile.h"
#include "driver/FindIncludeFile.h"
#include "driver/GlobalState.h"
#include "driver/Platform.h"
#include "frontend/Keywords.h"
#include "frontend/ParseRun.h"
#include "macropass/MacroPass.h"
#include "qlx.h"

namespace qlx {

namespace {

// The stack of the thread a compile runs on (address space; only the pages used are taken).
constexpr size_t kCompileStack = size_t{512} << 20;

// The notification a host gets when it passes none; no step of a compile calls it.
int DefaultNotify() {
    std::fputc('\a', stderr);
    std::fflush(stderr);
    return 0;
}

// The three streams the entry opens itself. They are kept here as well as in the context,
// because a fatal error inside a nested INCLUDE run leaves the context pointing at the
// included file.
struct EntryFiles {
    FILE* source = nullptr;
    FILE* output = nullptr;
    FILE* report = nullptr;  // nullptr while messages go to the standard output
    std::string outputName;
    std::string reportName;

    // The written files are closed with their status checked. The .ASM goes first, so that its
    // failure is still reported into the error file; a failure of the error file itself is
    // reported on the standard output.
    void Close() {
        if (source) std::fclose(source);
        source = nullptr;
        if (output) {
            g_writer.AttachOutput(nullptr);
            CloseWrittenFile(output, outputName);
        }
        if (report) {
            g_writer.AttachMessages(nullptr);
            CloseWrittenFile(report, reportName);
        }
    }
};

EntryFiles s_files;

bool Verbose() { return (g_ctx.wFlags & FLAG_VERBOSE) != 0; }

// May run more than once per call; later runs find everything released and only recompute
// the result.
int CleanUp() {
    try {
        s_files.Close();
    } catch (const FatalError&) {
        // The error limit reached by a failed write: the compile has failed in any case.
    }
    CloseIncludedFiles();
    LineIndex::Clear();
    g_ctx.pSource = nullptr;
    g_ctx.pOutput = nullptr;
    g_ctx.pReport = nullptr;
    // Messages given after the compile (the COD pass) need a stream that is still open.
    g_writer.AttachOutput(nullptr);
    g_writer.AttachMessages(nullptr);

    g_ctx.pszProgram.clear();
    g_ctx.pszSource.clear();
    g_ctx.pszAsm.clear();
    g_ctx.pszMac.clear();
    g_ctx.pszErrorFile.clear();
    g_ctx.pszAssembler.clear();
    g_ctx.pszProcessor.clear();
    g_ctx.pszLibrary.clear();
    g_ctx.pszMacroFile.clear();
    g_ctx.pszIncludePaths.clear();
    g_ctx.pszBanner.clear();
    g_ctx.pszFirstLine.clear();
    g_ctx.ppszIncludeDirs.clear();

    if (g_writer.ErrorCount() > 0) g_ctx.nStatus = -1;
    return g_ctx.nStatus;
}

// Resolves the processor file and prepares the line that includes it before the source.
// 0, or -1 when the processor file is not found.
int PrepareProcessorLine() {
    SplitIncludePaths(g_ctx);
    int result = 0;
    std::string processorFile = g_ctx.pszProcessor;
    // "-pPIC16F88" names the part as its data sheet does; the processor files are named without
    // the prefix. A file named with the prefix is still taken first.
    if (FindIncludeFile(processorFile, g_ctx) != 0 && g_ctx.pszProcessor.size() > 3 &&
        platform::UpperCase(g_ctx.pszProcessor.substr(0, 3)) == "PIC" &&
        std::isdigit(static_cast<unsigned char>(g_ctx.pszProcessor[3]))) {
        g_ctx.pszProcessor.erase(0, 3);
        processorFile = g_ctx.pszProcessor;
    }
    if (FindIncludeFile(processorFile, g_ctx) != 0) {
        g_writer.Error("Unable to find -p<pic> processor file %s.BAS\n", g_ctx.pszProcessor.c_str());
        result = -1;
    } else if (IsSameFile(processorFile, platform::ResolveExisting(g_ctx.pszSource))) {
        // The source would be read as its own processor file.
        g_writer.Error("Program %s has the name of the processor file %s.BAS: rename the program.",
                       g_ctx.pszSource.c_str(), g_ctx.pszProcessor.c_str());
        result = -1;
    }
    // The parser resolves the name again when it reads the line, so it stays as passed.
    g_ctx.pszFirstLine =
        Format("INCLUDE\t\"%s.BAS\"\t'Automaticly included by QLX.\n", g_ctx.pszProcessor.c_str());
    return result;
}

int OpenAllFiles() {
    g_bankRanges.fill(BankRange{});
    g_ctx.nStatus = -3;
    if (LoadKeywordTables() != 0) return CleanUp();

    g_ctx.nStatus = -4;
    std::string source = platform::ResolveExisting(g_ctx.pszSource);
    if (!source.empty()) s_files.source = std::fopen(source.c_str(), "r");
    if (s_files.source == nullptr) {
        g_writer.Error("Unable to open file %s", g_ctx.pszSource.c_str());
        return CleanUp();
    }
    // Messages and source comments name the file that is really read.
    g_ctx.pszSource = source;
    g_ctx.pSource = s_files.source;

    s_files.output = std::fopen(g_ctx.pszAsm.c_str(), "w+");
    s_files.outputName = g_ctx.pszAsm;
    if (s_files.output == nullptr) {
        g_writer.Error("Unable to open file %s", g_ctx.pszAsm.c_str());
        return CleanUp();
    }
    g_ctx.pOutput = s_files.output;

    if (!g_ctx.pszErrorFile.empty()) {
        s_files.report = std::fopen(g_ctx.pszErrorFile.c_str(), "w+");
        s_files.reportName = g_ctx.pszErrorFile;
        if (s_files.report == nullptr) {
            g_writer.Error("Unable to open file %s", g_ctx.pszErrorFile.c_str());
            return CleanUp();
        }
        g_ctx.pReport = s_files.report;
    } else {
        g_ctx.pReport = stdout;
    }

    // The Macro Pass fills it later; it exists (empty) even when the compile fails.
    FILE* mac = std::fopen(g_ctx.pszMac.c_str(), "w+");
    if (mac == nullptr) {
        g_writer.Error("Unable to create file %s", g_ctx.pszMac.c_str());
        return CleanUp();
    }
    if (!CloseWrittenFile(mac, g_ctx.pszMac)) return CleanUp();
    if (!(g_ctx.wFlags & FLAG_OTHER_ASSEMBLER)) g_ctx.pszMac = platform::ShortName(g_ctx.pszMac);

    g_ctx.nStatus = 0;
    return 0;
}

void WriteOutputHeader() {
    std::string assembler = platform::UpperCase(platform::SplitPath(g_ctx.pszAssembler).base);
    g_writer.Comment("%s", g_ctx.pszBanner.c_str());
    g_writer.LineFeeds(1);
    g_writer.Text("%s_USED\t\t\tEQU\t1", assembler.c_str());
    g_writer.LineFeeds(1);
    g_writer.Instruction("INCLUDE\t\"%s\"", ProcessorIncludeName(g_ctx).c_str());
    g_writer.LineFeeds(1);
}

// LIST ON and LIST OFF switch the source comments from their statement on, in each pass: every
// pass and Code Gen start with the setting the command line gave.
void RestoreSourceComments(uint16_t commandLine) {
    g_ctx.wFlags = static_cast<uint16_t>((g_ctx.wFlags & ~FLAG_SOURCE_COMMENTS) | commandLine);
}

void RunPasses() {
    const uint16_t sourceComments = g_ctx.wFlags & FLAG_SOURCE_COMMENTS;
    if (Verbose()) g_writer.ConsolePrint("Pass %d: ", 1);
    g_ctx.bFirstLine = true;
    runParse(g_ctx);

    g_ctx.nPass++;
    std::rewind(g_ctx.pSource);
    if (Verbose()) {
        g_writer.ConsolePrint("\n");
        g_writer.ConsolePrint("Pass %d: ", 2);
    }
    g_ctx.bFirstLine = true;
    RestoreSourceComments(sourceComments);
    runParse(g_ctx);

    WriteOutputHeader();

    if (Verbose()) {
        g_writer.ConsolePrint("\n");
        g_writer.ConsolePrint("Code Gen: ");
    }
    RestoreSourceComments(sourceComments);
    int codeGen = RunCodeGen();
    if (codeGen == 0) {
        g_writer.LineFeeds(1);
        g_writer.Instruction("END");
        g_writer.LineFeeds(1);
    }

    if (Verbose()) {
        g_writer.ConsolePrint("\n");
        g_writer.ConsolePrint("Macro Pass: ");
    }
    if (codeGen == 0) MacroPass(g_ctx);
}

// Turns exceptions that are not the writer's own escape into fatal errors, so that they are
// reported and counted like one.
void ReportAsFatal(const char* text) {
    try {
        g_writer.Fatal("%s", text);
    } catch (const FatalError&) {
    }
}

int Compile(const char* program, const char* source, const char* asmFile, const char* macFile,
            const char* errorFile, const char* assembler, const char* processor, const char* library,
            const char* macroFile, const char* includePaths, const char* banner, uint32_t flags,
            QLXNotify notify) {
    g_ctx.wFlags = static_cast<uint16_t>(flags & 0xFFFF);
    g_ctx.nCmdNumber = 1024;
    g_ctx.nIntState = -1;
    g_ctx.nDebugState = -1;
    g_ctx.nRamAvailable = -1;
    g_ctx.nRamUsed = -1;

    // On POSIX no copy is upper-cased: these are the user's names and directories, and the
    // file system is case-sensitive.
    g_ctx.pszProgram = program;
    g_ctx.pszSource = source;
    g_ctx.pszAsm = asmFile;
    g_ctx.pszMac = macFile;
    g_ctx.pszErrorFile = errorFile;
    g_ctx.pszAssembler = assembler;
    g_ctx.pszProcessor = processor;
    g_ctx.pszLibrary = library;
    g_ctx.pszMacroFile = macroFile;
    g_ctx.pszIncludePaths = includePaths;
    g_ctx.pszBanner = banner;
    for (char& c : g_ctx.pszBanner)
        if (c == '\n') c = ' ';
    g_ctx.pszFirstLine.clear();
    g_ctx.pfnNotify = notify ? notify : DefaultNotify;

    if (PrepareProcessorLine() != 0) return CleanUp();
    if (OpenAllFiles() != 0) return CleanUp();

    g_writer.AttachOutput(g_ctx.pOutput);
    g_writer.AttachMessages(g_ctx.pReport);

    bool finished = false;
    try {
        RunPasses();
        finished = true;
    } catch (const FatalError&) {
    }
    int result = CleanUp();
    if (finished && Verbose()) g_writer.ConsolePrint("\n");
    return result;
}

}  // namespace

void SplitIncludePaths(CompileContext& ctx) {
    ctx.ppszIncludeDirs.clear();
    const std::string& list = ctx.pszIncludePaths;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string piece = list.substr(start, end - start);
        if (!piece.empty()) {
            if (piece.back() != platform::kDirSeparator) piece.push_back(platform::kDirSeparator);
            ctx.ppszIncludeDirs.push_back(std::move(piece));
        }
        start = end + 1;
    }
}

std::string ProcessorIncludeName(const CompileContext& ctx) {
    std::string name = platform::UpperCase(ctx.pszProcessor + ".INC");
    if (ctx.wFlags & FLAG_OTHER_ASSEMBLER) return platform::SplitPath(ctx.pszProgram).directory + name;
    return platform::ShortName(name);
}

}  // namespace qlx

extern "C" QLX_EXPORT int32_t QLX_CALL QLXCompile(const char* program, const char* source, const char* asmFile,
                                                  const char* macFile, const char* errorFile,
                                                  const char* assembler, const char* processor,
                                                  const char* library, const char* macroFile,
                                                  const char* includePaths, const char* banner,
                                                  uint32_t flags, QLXNotify notify) {
    using namespace qlx;
    ResetAllState();
    s_files.Close();
    const char* required[] = {program, source,    asmFile,   macFile,      errorFile, assembler,
                              processor, library, macroFile, includePaths, banner};
    for (const char* arg : required)
        if (arg == nullptr) return -1;
    // An empty source, .ASM or .MAC name is a failure: 0 would tell the host the compile worked.
    if (*source == '\0' || *asmFile == '\0' || *macFile == '\0') return -1;

    // Every nested INCLUDE run takes some kilobytes of stack; the compile gets a stack of its own
    // large enough for the deepest nesting the parse run allows.
    return platform::RunWithStack(kCompileStack, [&]() -> int {
        try {
            return Compile(program, source, asmFile, macFile, errorFile, assembler, processor, library,
                           macroFile, includePaths, banner, flags, notify);
        } catch (const FatalError&) {
        } catch (const std::bad_alloc&) {
            ReportAsFatal("Out of Memory.");
        } catch (const std::exception& e) {
            ReportAsFatal((std::string("Internal: ") + e.what()).c_str());
        }
        return CleanUp();
    });
}

extern "C" QLX_EXPORT int32_t QLX_CALL QLXRamUse(int32_t* used, int32_t* available) {
    using namespace qlx;
    if (used == nullptr || available == nullptr || g_ctx.nRamUsed < 0) return -1;
    *used = g_ctx.nRamUsed;
    *available = g_ctx.nRamAvailable;
    return 0;
}
