// The parse run and INCLUDE nesting.
// The nested run gets its own scanner and parser; the context is saved and restored around it.
#include "frontend/ParseRun.h"

#include <sys/stat.h>

#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/FindIncludeFile.h"
#include "driver/Platform.h"
#include "frontend/Scanner.h"
#include "parser/Parser.h"

namespace qlx {

namespace {

// A file as the file system knows it, whatever name it was opened by.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};

FileIdentity IdentityOf(FILE* file) {
    struct stat info {};
    if (file == nullptr || fstat(fileno(file), &info) != 0) return {};
    return FileIdentity{info.st_dev, info.st_ino, true};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// The files whose parse runs are open around the current one, outermost first: every file
// that includes, directly or through others, the file being parsed.
std::vector<FILE*> s_includers;

// Keeps a file on the list for the time of its nested run, whatever way the run ends.
class IncluderScope {
public:
    explicit IncluderScope(FILE* file) { s_includers.push_back(file); }
    ~IncluderScope() { s_includers.pop_back(); }
    IncluderScope(const IncluderScope&) = delete;
    IncluderScope& operator=(const IncluderScope&) = delete;
};

bool IsBeingParsed(FILE* file) {
    const FileIdentity identity = IdentityOf(file);
    for (FILE* open : s_includers)
        if (SameFile(IdentityOf(open), identity)) return true;
    return false;
}

}  // namespace

int runParse(CompileContext& ctx) {
    SourceScanner scanner(256);
    scanner.inputFile = ctx.pSource;
    scanner.outputFile = ctx.pOutput;
    scanner.fileName = ctx.pszSource;
    if (ctx.bFirstLine) {
        // A run with the processor line is a pass over the whole program.
        StartConditionalNames(ctx.pszProcessor);
        scanner.setPrefix(ctx.pszFirstLine);
        ctx.bFirstLine = false;
    }
    return Parse(scanner);
}

int IncludeSource(const std::string& name, int line, const std::function<void()>& beforeRun) {
    CompileContext saved = g_ctx;
    std::string path = name;
    FindIncludeFile(path, g_ctx);
    FILE* file = platform::OpenExisting(path, "r");
    if (file == nullptr) {
        g_writer.Warning("Unable to open INCLUDE file %s.", path.c_str());
        return 1;
    }
    IncluderScope includer(g_ctx.pSource);
    // A file that includes itself, directly or through others, would nest runs without end.
    if (IsBeingParsed(file)) {
        std::fclose(file);
        if (g_ctx.nPass != 0)
            g_writer.ErrorFileLine(line, g_ctx.pszSource, "INCLUDE file %s includes itself.", path.c_str());
        return 2;
    }
    KeepIncludedFile(file);
    g_ctx.pSource = file;
    g_ctx.pszSource = path;
    if (beforeRun) beforeRun();
    runParse(g_ctx);
    KeepIncludeResults(saved, g_ctx);
    // The LIBRARY statement of an included file (the processor file's, above all) names the
    // library of the whole program.
    saved.pszLibrary = g_ctx.pszLibrary;
    saved.pszMacroFile = g_ctx.pszMacroFile;
    g_ctx = saved;
    return 0;
}

}  // namespace qlx
