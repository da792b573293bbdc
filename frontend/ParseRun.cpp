// The parse run and INCLUDE nesting.
// The nested run gets its own scanner and parser; the context is saved and restored around it.
#include "frontend/ParseRun.h"

#include "diagnostics/AsmWriter.h"
#include "driver/FindIncludeFile.h"
#include "driver/Platform.h"
#include "frontend/Scanner.h"
#include "parser/Parser.h"

namespace qlx {

int runParse(CompileContext& ctx) {
    SourceScanner scanner(256);
    scanner.inputFile = ctx.pSource;
    scanner.outputFile = ctx.pOutput;
    if (ctx.bFirstLine) {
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
    KeepIncludedFile(file);
    g_ctx.pSource = file;
    g_ctx.pszSource = path;
    if (beforeRun) beforeRun();
    runParse(g_ctx);
    KeepIncludeResults(saved, g_ctx);
    g_ctx = saved;
    return 0;
}

}  // namespace qlx
