// The line reader shared by the source echo, the source comments, the Macro Pass and the
// error-file display: reads at most n-1 characters, turning a lone CR into a line feed.
#pragma once

#include <cstdio>
#include <string>

namespace qlx {

// Reads the next line (or piece of a long line) into `line`. Returns false when nothing could
// be read: n of 0 or less, or the end of the stream before any character. With n of 1 the
// line is empty and the result true. A last line without a line end gets one.
bool ReadLine(std::string& line, int n, FILE* stream);

// A stream's lines by number, read once and kept: repeated lookups of lines of the same stream
// (the source comments of every statement) cost no rereading from the start.
class LineIndex {
public:
    // The text of line `line` (1-based) as the line reader would count it with a buffer of n:
    // pieces without a line feed do not count. Empty when the stream ends first.
    static std::string Lookup(FILE* stream, int line, int n);
    static void Clear();
};

}  // namespace qlx
