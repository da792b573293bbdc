// Text helpers of the simulator runner.
#include "sim/Text.h"

#include <cstdarg>
#include <cstdio>

#include <cctype>
#include <fstream>
#include <sstream>

namespace qlx::sim {

std::string Lower(std::string s) {
    // The cast to unsigned char matters because tolower is undefined for the negative values a
    // signed char takes from bytes of 0x80 up.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    // Text that is empty or all blanks ends here, so the length below is computed from two valid
    // positions.
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Empty fields are kept: "a,,b" gives three parts, and an empty string gives one empty part, so
// the result has at least one element.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

namespace {

// Reads bare digits without sign or prefix. Empty text and more than 16 characters are refused,
// leading zeros included in the count.
std::optional<int64_t> Digits(const std::string& digits, int base) {
    if (digits.empty() || digits.size() > 16) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : 99;
        // The 99 given to a character that is no hex digit exceeds each base used, so this one
        // test refuses both 'G' in hex and 'A' in decimal.
        if (d >= base) return std::nullopt;
        value = value * base + d;
    }
    return value;
}

}  // namespace

std::optional<int64_t> ParseNumber(const std::string& raw) {
    const std::string t = Trim(raw);
    if (t.empty()) return std::nullopt;
    if (t[0] == '-') {
        // The recursion lets a minus sign precede any of the forms: "-$10" gives -16.
        const auto v = ParseNumber(t.substr(1));
        return v ? std::optional<int64_t>(-*v) : std::nullopt;
    }
    if (t[0] == '$') return Digits(t.substr(1), 16);
    if (t[0] == '%') return Digits(t.substr(1), 2);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return Digits(t.substr(2), 16);
    // At least one character must stand between the quotes. D'12' has five characters, so the
    // inner text is the two from index 2.
    if (t.size() > 3 && t[1] == '\'' && t.back() == '\'') {
        const std::string inner = t.substr(2, t.size() - 3);
        switch (std::toupper(static_cast<unsigned char>(t[0]))) {
            case 'D': return Digits(inner, 10);
            case 'H': return Digits(inner, 16);
            case 'B': return Digits(inner, 2);
            default: return std::nullopt;
        }
    }
    // The form must start with a decimal digit: "0FFh" gives 255, while "FFh" falls through to the
    // decimal reading and is refused.
    if (t.size() > 1 && (t.back() == 'h' || t.back() == 'H') && std::isdigit(static_cast<unsigned char>(t[0])))
        return Digits(t.substr(0, t.size() - 1), 16);
    return Digits(t, 10);
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            case 'x':
                // Here i stands on the 'x', so both hex digits must lie within the text. If they
                // are missing or invalid, the "\x" stays as written and the loop copies what
                // follows.
                if (i + 2 < text.size()) {
                    const auto v = Digits(text.substr(i + 1, 2), 16);
                    if (v) {
                        out += static_cast<char>(*v);
                        i += 2;
                        break;
                    }
                }
                out += "\\x";
                break;
            default: out += c; break;
        }
    }
    return out;
}

std::string Escape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default:
                // Bytes from 0x7F up are escaped too, always with two digits, as Unescape expects:
                // 0xE9 becomes \xE9.
                if (c < 0x20 || c >= 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Binary mode keeps line ends and other bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminating null, which lands on the string's own terminator.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

}  // namespace qlx::sim
