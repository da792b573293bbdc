// The character side of the lexer: where characters come from, the token and push-back buffer,
// line counting, and the raw readers for comments, ASM blocks, @ lines and DEFINE bodies.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "frontend/Conditionals.h"

namespace qlx {

class Scanner {
public:
    explicit Scanner(int capacity = 256);
    virtual ~Scanner() = default;
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The six virtual operations.
    virtual int readChar();  // next byte of the input, or -1
    virtual int atEnd() { return 1; }
    virtual void reportError(const char* fmt, ...) QLX_PRINTF(2, 3);
    virtual void echoChar(int c);
    virtual void abortError(const char* message);
    virtual void echoToken();

    // Next character for raw readers and the comment rule: the first character held after the
    // current token, else readChar. Adjusts the line at once.
    int input();
    // Pushes c back right after the current token; lost (abort flag set) when 256 are held.
    void unput(int c);
    // Reads until the characters just read spell the terminator (case-sensitive).
    void skipToString(const std::string& terminator);
    // Raw text up to (without) `word`, matched ignoring case; see the .cpp for the limits.
    int readBlockUntilWord(const std::string& word, std::string& text, int capacity);
    // Raw text up to a character of `stopSet`, which is pushed back.
    int readUntilChar(const std::string& stopSet, std::string& text, int capacity);

    // The current token's text.
    std::string tokenText() const { return buffer.substr(0, static_cast<size_t>(tokenLength)); }

    // State shared with the lexer, which drives the token buffer directly.
    std::vector<uint16_t> states;  // automaton states passed while matching the token
    int size;                      // capacity of the token buffer
    int startCondition = 0;
    int lastChar = '\n';  // the character before the current token
    bool abortFlag = false;
    // The held characters: the current token (first tokenLength) and those read ahead or pushed
    // back after it. held == buffer.size().
    std::string buffer;
    int tokenLength = 0;
    FILE* inputFile = nullptr;
    FILE* outputFile = nullptr;
    int line = 1;

    int held() const { return static_cast<int>(buffer.size()); }
};

// The scanner of a parse run: delivers an optional prefix line (counted as line 0), then the
// file with CR/LF folding and one extra newline at the end, line by line through the file's
// conditional-compilation state. Its error reports are silent.
class SourceScanner : public Scanner {
public:
    explicit SourceScanner(int capacity = 256) : Scanner(capacity) {}

    int readChar() override;
    void reportError(const char* fmt, ...) override QLX_PRINTF(2, 3);

    void setPrefix(const std::string& text) {
        prefix = text;
        hasPrefix = true;
        prefixPosition = 0;
    }

    std::string prefix;
    bool hasPrefix = false;
    bool endNewlineGiven = false;
    int prefixPosition = 0;
    std::string fileName;  // for the messages of the conditional lines

private:
    // Reads the next physical line as the file delivers it (line end folded to '\n'); false at
    // the end of the file.
    bool ReadFileLine();

    ConditionalLines conditionals_;
    std::string pending_;  // the rest of the current line, handed out one character at a time
    size_t pendingPosition_ = 0;
    int fileLine_ = 0;     // physical lines of the file read so far
    bool fileEnded_ = false;
};

// `[` must be closed by `]` and `(` by `)`; otherwise an error at file and line and -1.
int checkIndexDelimiters(int open, int close, int line, const std::string& file);

}  // namespace qlx
