// Messages with their prefixes and counts, the fatal-error escape, and the output operations
// that give the generated code its fixed line forms.
#include "diagnostics/AsmWriter.h"

#include <algorithm>
#include <vector>

#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "symbols/SymbolTable.h"

namespace qlx {

// Turns printf-style arguments into text on two independently attached streams, one for messages
// and one for assembler code, each falling back to standard output while its pointer is null.
// Warnings and errors are written first and counted afterwards; errors are counted in CountError,
// which escalates to a fatal error once the limit is passed. Fatal messages end by throwing
// FatalError, so control does not come back to the caller. Messages, instructions and comments
// open with a line feed instead of closing with one, so later calls can extend the current line.
AsmWriter g_writer;

namespace {
StateReset s_reset([] { g_writer.Reset(); });

FILE* OrStdout(FILE* f) { return f ? f : stdout; }
}  // namespace

// Formats twice: the first pass only measures, and runs on a copy because vsnprintf consumes its
// va_list. The caller must not read further arguments from `args` afterwards. Empty output and a
// formatting failure both give an empty string.
std::string FormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int len = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (len <= 0) return {};
    // One extra byte holds the terminator vsnprintf writes: for "abc", len is 3, the buffer 4, and
    // the returned string 3 again.
    std::vector<char> buf(static_cast<size_t>(len) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    return std::string(buf.data(), static_cast<size_t>(len));
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    return s;
}

// The streams are only detached, not closed; closing them stays with whoever attached them.
void AsmWriter::Reset() {
    pOutput = nullptr;
    pMessages = nullptr;
    nErrors = 0;
    nWarnings = 0;
}

// The previous stream comes back as stdout, not null, when none was attached, so the result can be
// written to directly or attached again later.
FILE* AsmWriter::AttachOutput(FILE* stream) {
    FILE* old = OrStdout(pOutput);
    pOutput = stream;
    return old;
}

FILE* AsmWriter::AttachMessages(FILE* stream) {
    FILE* old = OrStdout(pMessages);
    pMessages = stream;
    return old;
}

// The prefix is written with fputs, apart from the format, so a percent sign in a file name is not
// taken as a conversion.
void AsmWriter::WriteMessage(const std::string& prefix, const char* fmt, va_list args) {
    FILE* out = OrStdout(pMessages);
    std::fputc('\n', out);
    std::fputs(prefix.c_str(), out);
    std::string text = FormatV(fmt, args);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

int AsmWriter::CountError() {
    ++nErrors;
    // Twenty errors are tolerated; the 21st is written like the others, then ends the compile with
    // "Too many errors. (21)".
    if (nErrors > kErrorLimit) Fatal("Too many errors. (%d)", nErrors);
    return -1;
}

// Stands in for a forwarding function, since a `...` list cannot be passed on. It relies on the
// enclosing function naming its format parameter `fmt`, and declares `args`, so it fits once per
// scope.
#define QLX_MESSAGE(prefix)      \
    va_list args;                \
    va_start(args, fmt);         \
    WriteMessage(prefix, fmt, args); \
    va_end(args)

int AsmWriter::Warning(const char* fmt, ...) {
    QLX_MESSAGE("WARNING: ");
    ++nWarnings;
    return 0;
}

int AsmWriter::WarningLine(int line, const char* fmt, ...) {
    QLX_MESSAGE(Format("WARNING Line %d: ", line));
    ++nWarnings;
    return 0;
}

int AsmWriter::WarningFileLine(int line, const std::string& file, const char* fmt, ...) {
    QLX_MESSAGE(Format("%s\tWARNING Line %d: ", file.c_str(), line));
    ++nWarnings;
    return 0;
}

int AsmWriter::Error(const char* fmt, ...) {
    QLX_MESSAGE("ERROR: ");
    return CountError();
}

int AsmWriter::ErrorLine(int line, const char* fmt, ...) {
    QLX_MESSAGE(Format("ERROR Line %d: ", line));
    return CountError();
}

int AsmWriter::ErrorFileLine(int line, const std::string& file, const char* fmt, ...) {
    QLX_MESSAGE(Format("%s\tERROR Line %d: ", file.c_str(), line));
    return CountError();
}

int AsmWriter::StatementError(FILE* source, int line, const std::string& file, const char* fmt, ...) {
    if (g_ctx.nPass == 0) return 0;
    {
        QLX_MESSAGE(Format("%s\tERROR Line %d: ", file.c_str(), line));
    }
    // The echo comes after the message and before the limit check can end the compile.
    if (g_ctx.wFlags & FLAG_VERBOSE) ShowSourceLine(source, line);
    return CountError();
}

int AsmWriter::Detail(const char* fmt, ...) {
    QLX_MESSAGE("  ");
    return 0;
}

#undef QLX_MESSAGE

// Raises the count directly because CountError calls Fatal beyond the limit and would recurse. The
// catcher of FatalError therefore finds a non-zero error count.
void AsmWriter::RaiseFatal(const std::string& prefix, const char* fmt, va_list args) {
    ++nErrors;
    WriteMessage(prefix, fmt, args);
    FILE* out = OrStdout(pMessages);
    std::fputc('\n', out);
    std::fflush(out);
    throw FatalError{};
}

void AsmWriter::Fatal(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    RaiseFatal("FATAL ERROR: ", fmt, args);
}

void AsmWriter::FatalLine(int line, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    RaiseFatal(Format("FATAL ERROR Line %d: ", line), fmt, args);
}

void AsmWriter::FatalFileLine(int line, const std::string& file, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    RaiseFatal(Format("%s\tFATAL ERROR Line %d: ", file.c_str(), line), fmt, args);
}

void AsmWriter::OutOfMemory() { Fatal("Out of Memory."); }

void AsmWriter::OutOfMemoryLine(int line) { FatalLine(line, "Out of Memory."); }

int AsmWriter::RequireMemory(int line, const void* reference) {
    if (reference == nullptr) OutOfMemoryLine(line);
    return 0;
}

int AsmWriter::ShowSourceLine(FILE* source, int line) {
    std::string text = LineIndex::Lookup(source, line, 256);
    // Without a line feed, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\n'));
    std::printf("\nLine %05d:\t%s", line, text.c_str());
    std::fflush(stdout);
    return 0;
}

int AsmWriter::ConsolePrint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vprintf(fmt, args);
    va_end(args);
    std::fflush(stdout);
    return 0;
}

int AsmWriter::Text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vfprintf(OrStdout(pOutput), fmt, args);
    va_end(args);
    return 0;
}

// Bypasses formatting, so percent signs and zero bytes in the text arrive unchanged.
int AsmWriter::String(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), OrStdout(pOutput));
    return 0;
}

void AsmWriter::WriteLine(const char* start, const char* fmt, va_list args) {
    FILE* out = OrStdout(pOutput);
    std::fputs(start, out);
    std::vfprintf(out, fmt, args);
}

int AsmWriter::Instruction(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    WriteLine("\n\t", fmt, args);
    va_end(args);
    return 0;
}

int AsmWriter::Comment(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    WriteLine("\n; ", fmt, args);
    va_end(args);
    return 0;
}

// Label 12 is written as L00012; a definition puts the macro call before it and counts that macro
// as used. The caller supplies the line feed.
int AsmWriter::LabelRef(int label, bool define) {
    FILE* out = OrStdout(pOutput);
    if (define) {
        MarkMacroUsed("LABEL?L");
        std::fputs("\tLABEL?L\t", out);
    }
    std::fprintf(out, "L%05d", label);
    return 0;
}

int AsmWriter::Number(uint16_t value) {
    // The leading zero keeps a value such as FFh from reading as a name: 255 gives 0FFh, 256 gives
    // 00100h.
    std::fprintf(OrStdout(pOutput), value <= 255 ? "0%02Xh" : "0%04Xh", static_cast<unsigned>(value));
    return 0;
}

int AsmWriter::Separator() {
    std::fputs(", ", OrStdout(pOutput));
    return 0;
}

int AsmWriter::LineFeeds(int count) {
    for (int i = 0; i < count; ++i) std::fputc('\n', OrStdout(pOutput));
    return 0;
}

int AsmWriter::Tabs(int count) {
    for (int i = 0; i < count; ++i) std::fputc('\t', OrStdout(pOutput));
    return 0;
}

int AsmWriter::SourceComment(FILE* source, int line, const std::string& file) {
    if (line == 0) return 0;
    // Negative line numbers name no line: they get an empty text like a line past the end.
    std::string text = LineIndex::Lookup(source, line, 256);
    text = text.substr(0, text.find('\n'));
    // The name column is padded to at least 25 characters, so a 10-character name leaves 215 for
    // source text and a 100-character one 140. Names beyond 240 leave none.
    int keep = 240 - std::max(25, static_cast<int>(file.size()));
    if (keep < 0) keep = 0;
    if (static_cast<int>(text.size()) > keep) text.resize(static_cast<size_t>(keep));
    Comment("%-25s\t%05d\t%s", file.c_str(), line, text.c_str());
    return 0;
}

void AsmWriter::MarkMacroUsed(const std::string& name) {
    Symbol* sym = g_symbols.FindOrInsert(name, MACRONAME);
    if (sym == nullptr) OutOfMemory();
    sym->nUses++;
}

}  // namespace qlx
