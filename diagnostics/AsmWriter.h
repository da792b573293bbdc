// The one output object of a compile: every message (warnings, errors, fatal errors) and every
// line of assembler text goes through it, with the fixed line forms of the generated code.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "diagnostics/LineReader.h"

#define QLX_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

namespace qlx {

// Thrown by the fatal-error operations; the compile entry catches it, cleans up and returns -1.
struct FatalError : std::exception {
    const char* what() const noexcept override { return "fatal compile error"; }
};

class AsmWriter {
public:
    static constexpr int kErrorLimit = 20;

    // Attaching nullptr selects the standard output. Both return the previous stream.
    FILE* AttachOutput(FILE* stream);
    FILE* AttachMessages(FILE* stream);
    FILE* Output() const { return pOutput; }
    FILE* Messages() const { return pMessages; }

    int ErrorCount() const { return nErrors; }
    int WarningCount() const { return nWarnings; }

    // Messages. Each starts with a line feed and ends without one.
    int Warning(const char* fmt, ...) QLX_PRINTF(2, 3);
    int WarningLine(int line, const char* fmt, ...) QLX_PRINTF(3, 4);
    int WarningFileLine(int line, const std::string& file, const char* fmt, ...) QLX_PRINTF(4, 5);
    int Error(const char* fmt, ...) QLX_PRINTF(2, 3);
    int ErrorLine(int line, const char* fmt, ...) QLX_PRINTF(3, 4);
    int ErrorFileLine(int line, const std::string& file, const char* fmt, ...) QLX_PRINTF(4, 5);
    // Pass 2 only: in Pass 1 it writes and counts nothing and returns 0. With the verbose bit
    // the offending source line follows on the standard output.
    int StatementError(FILE* source, int line, const std::string& file, const char* fmt, ...)
        QLX_PRINTF(5, 6);
    // A line that adds to the message before it ("\n  text"); counted as neither.
    int Detail(const char* fmt, ...) QLX_PRINTF(2, 3);
    [[noreturn]] void Fatal(const char* fmt, ...) QLX_PRINTF(2, 3);
    [[noreturn]] void FatalLine(int line, const char* fmt, ...) QLX_PRINTF(3, 4);
    [[noreturn]] void FatalFileLine(int line, const std::string& file, const char* fmt, ...)
        QLX_PRINTF(4, 5);
    [[noreturn]] void OutOfMemory();
    [[noreturn]] void OutOfMemoryLine(int line);
    // Raises "Out of Memory." at the line when the reference is null.
    int RequireMemory(int line, const void* reference);
    // Echoes source line `line` of the stream as "\nLine %05d:\t%s" on the standard output.
    int ShowSourceLine(FILE* source, int line);
    int ConsolePrint(const char* fmt, ...) QLX_PRINTF(2, 3);

    // Output operations; none ends a line by itself.
    int Text(const char* fmt, ...) QLX_PRINTF(2, 3);
    int String(const std::string& text);
    int Instruction(const char* fmt, ...) QLX_PRINTF(2, 3);
    int Comment(const char* fmt, ...) QLX_PRINTF(2, 3);
    int LabelRef(int label, bool define);
    int Number(uint16_t value);
    int Separator();
    int LineFeeds(int count);
    int Tabs(int count);
    int SourceComment(FILE* source, int line, const std::string& file);

    // Marks a macro name as used: enters it as MACRONAME and counts the use.
    void MarkMacroUsed(const std::string& name);

    // Back to the program-start state: standard output for both streams, counts zero.
    void Reset();

private:
    int CountError();
    void WriteMessage(const std::string& prefix, const char* fmt, va_list args);
    // An output line: the start ("\n\t" or "\n; ") and the formatted text.
    void WriteLine(const char* start, const char* fmt, va_list args);
    [[noreturn]] void RaiseFatal(const std::string& prefix, const char* fmt, va_list args);

    FILE* pOutput = nullptr;    // nullptr means stdout
    FILE* pMessages = nullptr;  // nullptr means stdout
    int nErrors = 0;
    int nWarnings = 0;
};

extern AsmWriter g_writer;

// Formats like vsnprintf into a std::string.
std::string FormatV(const char* fmt, va_list args);
std::string Format(const char* fmt, ...) QLX_PRINTF(1, 2);

}  // namespace qlx
