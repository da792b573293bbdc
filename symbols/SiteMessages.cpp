// Messages at a source position. The text is formatted first and handed on as "%s", so that a
// name holding a '%' is printed as written.
#include "symbols/SiteMessages.h"

#include <cstdarg>

#include "driver/CompileContext.h"

namespace qlx {

namespace {

void ErrorWithEcho(const Site& site, const std::string& text) {
    g_writer.ErrorFileLine(site.line, site.file, "%s", text.c_str());
    if (g_ctx.wFlags & FLAG_VERBOSE) g_writer.ShowSourceLine(site.source, site.line);
}

}  // namespace

bool InPass1() { return g_ctx.nPass == 0; }

void Pass1Error(const Site& site, const char* fmt, ...) {
    if (!InPass1()) return;
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    ErrorWithEcho(site, text);
}

void Pass2Error(const Site& site, const char* fmt, ...) {
    if (InPass1()) return;
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    g_writer.StatementError(site.source, site.line, site.file, "%s", text.c_str());
}

void PlainPass2Error(const Site& site, const char* fmt, ...) {
    if (InPass1()) return;
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    g_writer.ErrorFileLine(site.line, site.file, "%s", text.c_str());
}

void EchoedError(const Site& site, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    ErrorWithEcho(site, text);
}

}  // namespace qlx
