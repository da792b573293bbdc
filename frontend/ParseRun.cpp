// The parse run and INCLUDE nesting.
// The nested run gets its own scanner and parser; the context is saved and restored around it.
#include "frontend/ParseRun.h"

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/FindIncludeFile.h"
#include "driver/GlobalState.h"
#include "driver/Platform.h"
#include "frontend/Scanner.h"
#include "parser/Parser.h"

namespace qlx {

namespace {

// Every nested run takes stack (about 10 KB, several times that under the sanitizers); the
// compile's own stack holds this many with room to spare.
constexpr size_t kMaxIncludeDepth = 4000;

// A file as the file system knows it, whatever name it was opened by.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};

// The identities of the included files' streams, which are memory streams without a
// descriptor: the file each was read from.
std::map<FILE*, FileIdentity> s_readFrom;

FileIdentity IdentityOf(FILE* file) {
    if (auto it = s_readFrom.find(file); it != s_readFrom.end()) return it->second;
    struct stat info {};
    if (file == nullptr || fileno(file) < 0 || fstat(fileno(file), &info) != 0) return {};
    return FileIdentity{info.st_dev, info.st_ino, true};
}

// The files whose parse runs are open around the current one: every file that includes,
// directly or through others, the file being parsed, counted by identity so that a chain of
// thousands of INCLUDE files is checked without walking it each time.
std::map<std::pair<dev_t, ino_t>, int> s_includers;
size_t s_includeDepth = 0;

// Keeps a file on the list for the time of its nested run, whatever way the run ends.
class IncluderScope {
public:
    explicit IncluderScope(FILE* file) : identity_(IdentityOf(file)) {
        ++s_includeDepth;
        if (identity_.known) ++s_includers[{identity_.device, identity_.inode}];
    }
    ~IncluderScope() {
        --s_includeDepth;
        if (!identity_.known) return;
        auto it = s_includers.find({identity_.device, identity_.inode});
        if (--it->second == 0) s_includers.erase(it);
    }
    IncluderScope(const IncluderScope&) = delete;
    IncluderScope& operator=(const IncluderScope&) = delete;

private:
    FileIdentity identity_;
};

bool IsBeingParsed(const FileIdentity& identity) {
    return identity.known && s_includers.count({identity.device, identity.inode}) != 0;
}

// The whole file; false when a read fails.
bool ReadAll(FILE* file, std::string& text) {
    text.clear();
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    return !std::ferror(file);
}

StateReset s_reset([] {
    s_readFrom.clear();
    s_includers.clear();
    s_includeDepth = 0;
});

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
    if (s_includeDepth >= kMaxIncludeDepth) {
        std::fclose(file);
        if (g_ctx.nPass != 0)
            g_writer.ErrorFileLine(line, g_ctx.pszSource, "INCLUDE files nested more than %zu deep.",
                                   kMaxIncludeDepth);
        return 2;
    }
    IncluderScope includer(g_ctx.pSource);
    const FileIdentity identity = IdentityOf(file);
    // A file that includes itself, directly or through others, would nest runs without end.
    if (IsBeingParsed(identity)) {
        std::fclose(file);
        if (g_ctx.nPass != 0)
            g_writer.ErrorFileLine(line, g_ctx.pszSource, "INCLUDE file %s includes itself.", path.c_str());
        return 2;
    }
    // The file is read whole and closed at once; its text is parsed from memory.
    std::string text;
    const bool read = ReadAll(file, text);
    std::fclose(file);
    FILE* source = read ? KeepIncludedText(std::move(text)) : nullptr;
    if (source == nullptr) {
        g_writer.Warning("Unable to open INCLUDE file %s.", path.c_str());
        return 1;
    }
    s_readFrom[source] = identity;
    g_ctx.pSource = source;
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
