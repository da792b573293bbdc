// Scanner character delivery, push-back and the raw readers.
// SourceScanner adds the prefix line, CR/LF folding and the final newline.
#include "frontend/Scanner.h"

#include <cctype>

#include "driver/CompileContext.h"

namespace qlx {

// Characters flow from readChar() through input(), which first hands out what is held in buffer
// behind the current token. The raw readers pull from input() and so see pushed-back characters
// before fresh ones. SourceScanner replaces only the source end: its readChar() drains the prefix,
// then pending_, which ReadFileLine() refills one filtered line at a time. The line counter is
// shared state that input() and unput() must move in opposite directions.
Scanner::Scanner(int capacity) : states(static_cast<size_t>(capacity) + 1), size(capacity) {
    buffer.reserve(static_cast<size_t>(capacity) + 1);
}

int Scanner::readChar() {
    if (inputFile == nullptr) return -1;
    int c = std::fgetc(inputFile);
    return c == EOF ? -1 : c;
}

void Scanner::reportError(const char* fmt, ...) {
    FILE* out = outputFile ? outputFile : stderr;
    if (line != 0) std::fprintf(out, "%d: ", line);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(out, fmt, args);
    va_end(args);
    std::fputc('\n', out);
}

void Scanner::echoChar(int c) { std::fputc(c, outputFile ? outputFile : stdout); }

void Scanner::abortError(const char* message) {
    reportError("%s", message);
    abortFlag = true;
}

void Scanner::echoToken() {
    std::string text = tokenText();
    std::fwrite(text.data(), 1, text.size(), outputFile ? outputFile : stdout);
}

int Scanner::input() {
    int c;
    if (held() > tokenLength) {
        // The cast keeps bytes from 0x80 up positive; as negative values they would be taken for
        // the end of input.
        c = static_cast<unsigned char>(buffer[static_cast<size_t>(tokenLength)]);
        buffer.erase(static_cast<size_t>(tokenLength), 1);
    } else {
        c = readChar();
    }
    if (c < 0) return -1;
    lastChar = c;
    if (c == '\n') ++line;
    return c;
}

void Scanner::unput(int c) {
    // The limit counts the token and the characters behind it together, so a long token leaves
    // less room for push-back.
    if (held() >= size) {
        abortError("Push-back buffer overflow");
        return;
    }
    // Each character goes in front of those pushed earlier, so a sequence must be pushed back last
    // character first.
    buffer.insert(buffer.begin() + tokenLength, static_cast<char>(c));
    if (c == '\n') --line;
}

void Scanner::skipToString(const std::string& terminator) {
    size_t matched = 0;
    while (matched < terminator.size()) {
        int c = input();
        // The loop has no exit of its own for the end of input, so it relies on FatalLine not
        // returning.
        if (c < 0) g_writer.FatalLine(line, "End of file in comment.");
        if (c == static_cast<unsigned char>(terminator[matched])) {
            ++matched;
        } else {
            matched = (c == static_cast<unsigned char>(terminator[0])) ? 1 : 0;
        }
    }
}

static int UpperAscii(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

int Scanner::readBlockUntilWord(const std::string& word, std::string& text, int capacity) {
    // The end-of-file error points at the line where reading began, not at the last line.
    const int startLine = line;
    const int wordLength = static_cast<int>(word.size());
    text.clear();
    int matched = 0;
    // With capacity 100 and a six-letter word, reading stops at 99 characters; if the word was not
    // found, trimming leaves 93, which meets 100 - 6 - 1 and is fatal.
    while (matched < wordLength && static_cast<int>(text.size()) < capacity - 1) {
        int c = input();
        if (c < 0) {
            g_writer.ErrorFileLine(startLine, g_ctx.pszSource, "End of file in ASM block");
            break;
        }
        text.push_back(static_cast<char>(c));
        if (UpperAscii(c) == UpperAscii(static_cast<unsigned char>(word[static_cast<size_t>(matched)]))) {
            ++matched;
        } else {
            matched = (UpperAscii(c) == UpperAscii(static_cast<unsigned char>(word[0]))) ? 1 : 0;
        }
    }
    const bool found = matched == wordLength;
    // The matched word is never part of the block, even when nothing stands before it.
    if (static_cast<int>(text.size()) > wordLength || (found && static_cast<int>(text.size()) == wordLength))
        text.resize(text.size() - static_cast<size_t>(wordLength));
    // A block that ends exactly at the buffer's end with its word found is complete.
    if (!found && static_cast<int>(text.size()) > wordLength &&
        static_cast<int>(text.size()) >= capacity - wordLength - 1)
        g_writer.FatalFileLine(line, g_ctx.pszSource, "Block overflow for %s.", word.c_str());
    return static_cast<int>(text.size());
}

int Scanner::readUntilChar(const std::string& stopSet, std::string& text, int capacity) {
    text.clear();
    for (;;) {
        int c = input();
        if (c < 0) {
            g_writer.ErrorFileLine(line, g_ctx.pszSource, "End of file in ASM block.");
            return static_cast<int>(text.size());
        }
        if (stopSet.find(static_cast<char>(c)) != std::string::npos) {
            // The stop character stays available to the next input() call, and pushing back a
            // newline also takes back its line count.
            unput(c);
            return static_cast<int>(text.size());
        }
        text.push_back(static_cast<char>(c));
        // The check follows the append, so at most capacity - 1 characters can be returned: with
        // capacity 4 the fourth is already fatal.
        if (static_cast<int>(text.size()) >= capacity)
            g_writer.FatalFileLine(line, g_ctx.pszSource, "Source block too large for buffer for command %s.",
                                   stopSet.c_str());
    }
}

int SourceScanner::readChar() {
    if (hasPrefix && prefixPosition < static_cast<int>(prefix.size())) {
        line = 0;
        return static_cast<unsigned char>(prefix[static_cast<size_t>(prefixPosition++)]);
    }
    // A successful refill holds at least a newline, so the index below is valid even when the
    // filter returns an empty line.
    if (pendingPosition_ >= pending_.size() && !ReadFileLine()) return -1;
    return static_cast<unsigned char>(pending_[pendingPosition_++]);
}

bool SourceScanner::ReadFileLine() {
    pending_.clear();
    pendingPosition_ = 0;
    if (fileEnded_) return false;
    // A carriage return before a line feed stays (the lexer treats it as white space); a lone
    // one ends the line; the end of the file ends the last line, once.
    std::string text;
    bool ended = false;
    for (;;) {
        int c = inputFile ? std::fgetc(inputFile) : EOF;
        if (c == EOF) {
            fileEnded_ = true;
            // Text A without a line end gives one line, while A with a newline gives A and then an
            // empty line; an empty or null file gives one empty line.
            if (!text.empty() || !endNewlineGiven) {
                endNewlineGiven = true;
                ended = true;
            }
            break;
        }
        if (c == '\r') {
            int next = std::fgetc(inputFile);
            if (next == '\n') {
                text.push_back('\r');
                ended = true;
                break;
            }
            // The byte after a lone carriage return belongs to the next line.
            if (next != EOF) std::ungetc(next, inputFile);
            ended = true;
            break;
        }
        if (c == '\n') {
            ended = true;
            break;
        }
        text.push_back(static_cast<char>(c));
    }
    if (!ended) return false;
    ++fileLine_;
    std::string body = text;
    const bool carriageReturn = !body.empty() && body.back() == '\r';
    // The filter sees the line without its carriage return, which is put back only if the text
    // came through unchanged.
    if (carriageReturn) body.pop_back();
    std::string kept = conditionals_.Filter(body, fileLine_, fileName.empty() ? g_ctx.pszSource : fileName);
    if (kept == body && carriageReturn) kept.push_back('\r');
    pending_ = kept + "\n";
    // Runs after the last line has been filtered, and once, because later calls leave at the
    // fileEnded_ test.
    if (fileEnded_) conditionals_.AtEnd(fileName.empty() ? g_ctx.pszSource : fileName);
    return true;
}

// abortError() still sets abortFlag after calling this, so the flag is the only sign of a
// push-back overflow.
void SourceScanner::reportError(const char*, ...) {}

int checkIndexDelimiters(int open, int close, int line, const std::string& file) {
    if ((open == '[' && close == ']') || (open == '(' && close == ')')) return 0;
    g_writer.ErrorFileLine(line, file, "Mismatched array delimeters %c %c", open, close);
    return -1;
}

}  // namespace qlx
