// Conditional compilation on whole source lines. A directive is a line whose first non-blank
// character is '#' followed by one of the words below (any case); every other '#' line reaches
// the lexer unchanged. Directives are read in both passes, so both see the same lines; their
// messages come in Pass 2 only, like the lexer's.
#include "frontend/Conditionals.h"

#include <cctype>
#include <map>
#include <optional>
#include <variant>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"

namespace qlx {

namespace {

// Name (upper case) -> value text as written after it ("" when none was given).
std::map<std::string, std::string> s_names;

// Lets the compile entry drop the names of an earlier compile in the same process, which would
// otherwise decide #IFDEF lines of the next one.
StateReset s_reset([] { s_names.clear(); });

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\f\v");
    return text.substr(first, last - first + 1);
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text before a comment: a ' or ; outside a string starts one, as in BASIC lines.
std::string WithoutComment(const std::string& text) {
    // A doubled quote inside a string toggles twice and leaves the state as it was, so the ';' in
    // "a"";b" does not start a comment.
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') inString = !inString;
        if (!inString && (text[i] == '\'' || text[i] == ';')) return text.substr(0, i);
    }
    return text;
}

// The leading word of `text` (letters, digits, '_') and what follows it.
std::pair<std::string, std::string> SplitWord(const std::string& text) {
    // Text that starts with any other character, a blank included, gives an empty word. Callers
    // use that to detect a missing name, so they trim first.
    size_t end = 0;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    return {text.substr(0, end), text.substr(end)};
}

// nPass is 0 during the first pass; any other value lets messages through.
bool InPass2() { return g_ctx.nPass != 0; }

// ---- #IF expressions ------------------------------------------------------------------------
// Values are numbers or strings. A defined name stands for its value (a number when it reads
// as one, a string when quoted or otherwise, 1 when it was defined without a value); a name
// never defined is 0, so that #IF FEATURE works like #IFDEF FEATURE for flags defined as 1.
// Strings compare with strings, ignoring case, since part names are written either way.
using Value = std::variant<long, std::string>;

// Recursive descent over one expression, loosest binding first: Or, And, Not, Comparison, Primary.
// Each level returns nullopt on a syntax error and its callers pass that up, so one bad piece
// makes the whole expression bad. pos_ is the shared read position and is not restored after a
// failure.
class ExpressionReader {
public:
    explicit ExpressionReader(const std::string& text) : text_(text) {}

    std::optional<Value> Read() {
        std::optional<Value> v = Or();
        Skip();
        // Leftover text is an error, so "1 2" is refused although its first part reads well.
        if (pos_ != text_.size()) return std::nullopt;
        return v;
    }

private:
    void Skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Advances past the token only on a match, so callers can try alternatives in turn. It checks
    // nothing after the token, hence the longest-first order in Comparison.
    bool Symbol(const char* s) {
        Skip();
        const std::string token = s;
        if (text_.compare(pos_, token.size(), token) != 0) return false;
        pos_ += token.size();
        return true;
    }
    // `w` must be upper case, since only the source text is converted before comparing.
    bool Word(const char* w) {
        Skip();
        const std::string word = w;
        if (pos_ + word.size() > text_.size()) return false;
        if (Upper(text_.substr(pos_, word.size())) != word) return false;
        // The word must end here, so "OR" does not match the start of "ORDER".
        if (pos_ + word.size() < text_.size() && IsNameChar(text_[pos_ + word.size()])) return false;
        pos_ += word.size();
        return true;
    }
    // A number is true when it is not 0, a string when it is not empty; the string "0" is
    // therefore true.
    static long Truth(const Value& v) {
        if (const long* n = std::get_if<long>(&v)) return *n != 0;
        return !std::get<std::string>(v).empty();
    }

    std::optional<Value> Or() {
        std::optional<Value> left = And();
        while (left && (Word("OR") || Symbol("||"))) {
            // The right side is read even when the left already decides the result, because its
            // text must be consumed and its syntax checked.
            std::optional<Value> right = And();
            if (!right) return std::nullopt;
            left = Value(Truth(*left) || Truth(*right) ? 1L : 0L);
        }
        return left;
    }
    std::optional<Value> And() {
        // And reads its operands below Or, so "1 OR 0 AND 0" groups as 1 OR (0 AND 0) and gives 1.
        std::optional<Value> left = Not();
        while (left && (Word("AND") || Symbol("&&"))) {
            std::optional<Value> right = Not();
            if (!right) return std::nullopt;
            left = Value(Truth(*left) && Truth(*right) ? 1L : 0L);
        }
        return left;
    }
    std::optional<Value> Not() {
        // A '!' followed by '=' is left alone because it belongs to "!=". The position moves only
        // in the last operand, after the other tests have passed.
        if (Word("NOT") || (Skip(), pos_ < text_.size() && text_[pos_] == '!' &&
                            (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '=') && (++pos_, true))) {
            // The operand is a further Not, which allows "NOT NOT X", and reaches down to
            // Comparison, so "NOT A = 1" means NOT (A = 1).
            std::optional<Value> v = Not();
            if (!v) return std::nullopt;
            return Value(Truth(*v) ? 0L : 1L);
        }
        return Comparison();
    }
    std::optional<Value> Comparison() {
        std::optional<Value> left = Primary();
        if (!left) return std::nullopt;
        // Longest operators first.
        static const char* const kOps[] = {"==", "<>", "!=", "<=", ">=", "=<", "=>", "=", "<", ">"};
        // With "<" tried first, "A<=2" would leave "=2" as the right operand and fail.
        for (const char* op : kOps) {
            if (!Symbol(op)) continue;
            std::optional<Value> right = Primary();
            // A number and a string do not compare. A name never defined is the number 0, so
            // testing it against a quoted string makes the expression bad instead of false.
            if (!right || left->index() != right->index()) return std::nullopt;
            int order;
            if (left->index() == 0) {
                const long a = std::get<long>(*left), b = std::get<long>(*right);
                order = a < b ? -1 : a > b ? 1 : 0;
            } else {
                const std::string a = Upper(std::get<std::string>(*left)), b = Upper(std::get<std::string>(*right));
                order = a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
            }
            const std::string o = op;
            bool result = false;
            if (o == "=" || o == "==") result = order == 0;
            else if (o == "<>" || o == "!=") result = order != 0;
            else if (o == "<") result = order < 0;
            else if (o == ">") result = order > 0;
            else if (o == "<=" || o == "=<") result = order <= 0;
            else result = order >= 0;
            // Returning after one operator rules out chains: "1 < 2 < 3" leaves "< 3" unread, and
            // Read refuses it.
            return Value(result ? 1L : 0L);
        }
        return left;
    }
    std::optional<Value> Primary() {
        Skip();
        if (pos_ >= text_.size()) return std::nullopt;
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            // Parentheses restart at the loosest level, so a whole OR expression may stand inside
            // them.
            std::optional<Value> v = Or();
            if (!v || !Symbol(")")) return std::nullopt;
            return v;
        }
        if (c == '"') {
            // There is no escape for a quote inside a string; the next '"' closes it.
            const size_t close = text_.find('"', pos_ + 1);
            if (close == std::string::npos) return std::nullopt;
            std::string s = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return Value(s);
        }
        if (c == '$' || c == '%' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t end = pos_ + 1;
            while (end < text_.size() && IsNameChar(text_[end])) ++end;
            // The whole run of name characters goes to Number, so "12AB" is refused instead of
            // being read as 12 followed by a name.
            std::optional<long> n = Number(text_.substr(pos_, end - pos_));
            if (!n) return std::nullopt;
            pos_ = end;
            return Value(*n);
        }
        if (IsNameChar(c)) {
            size_t end = pos_;
            while (end < text_.size() && IsNameChar(text_[end])) ++end;
            const std::string name = Upper(text_.substr(pos_, end - pos_));
            pos_ = end;
            // DEFINED tests the table itself, so a name defined with the value 0 still gives 1.
            // The parentheses are optional, but an opened one must be closed.
            if (name == "DEFINED") {
                const bool paren = Symbol("(");
                Skip();
                size_t e = pos_;
                while (e < text_.size() && IsNameChar(text_[e])) ++e;
                if (e == pos_) return std::nullopt;
                const bool known = s_names.count(Upper(text_.substr(pos_, e - pos_))) != 0;
                pos_ = e;
                if (paren && !Symbol(")")) return std::nullopt;
                return Value(known ? 1L : 0L);
            }
            auto it = s_names.find(name);
            if (it == s_names.end()) return Value(0L);
            // The value text is read once as a number or string and is not looked up again: a name
            // defined as another name yields that name's text.
            return ValueOfText(it->second);
        }
        return std::nullopt;
    }

public:
    // A number as BASIC writes it: decimal, $hex or %binary.
    static std::optional<long> Number(const std::string& t) {
        if (t.empty()) return std::nullopt;
        int base = 10;
        size_t start = 0;
        if (t[0] == '$') base = 16, start = 1;
        if (t[0] == '%') base = 2, start = 1;
        // A lone "$" or "%" has no digits and is no number.
        if (start == t.size()) return std::nullopt;
        long v = 0;
        for (size_t i = start; i < t.size(); ++i) {
            const int ch = std::toupper(static_cast<unsigned char>(t[i]));
            // 99 is above each base, so a character that is no hex digit fails the same test as a
            // digit too large for the base, such as '2' after '%'.
            int digit = std::isdigit(ch) ? ch - '0' : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : 99;
            if (digit >= base) return std::nullopt;
            // "$1F" gives 1, then 1 * 16 + 15 = 31.
            v = v * base + digit;
            // Checked after each digit, so a long run of digits stops at the first value above 32
            // bits instead of growing on.
            if (v > 0xFFFFFFFFL) return std::nullopt;
        }
        return v;
    }
    // Turns a stored definition into a value. Text that Number refuses, including "-1" or a number
    // above 0xFFFFFFFF, becomes a string instead of an error.
    static Value ValueOfText(const std::string& raw) {
        const std::string text = Trim(raw);
        // This makes a bare definition true, while one written as "" becomes an empty string and
        // is false.
        if (text.empty()) return Value(1L);
        if (std::optional<long> n = Number(text)) return Value(*n);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return Value(text.substr(1, text.size() - 2));
        return Value(text);
    }

private:
    // A reference, not a copy: the expression text must outlive the reader.
    const std::string& text_;
    size_t pos_ = 0;
};

}  // namespace

// Clears the table before setting the processor name. When the same source is read again, a name
// left from the earlier reading would change the #IFDEF lines that stand above its #DEFINE.
void StartConditionalNames(const std::string& processor) {
    s_names.clear();
    std::string part = Upper(processor);
    if (part.rfind("PIC", 0) == 0) part = part.substr(3);
    // The quotes keep the part a string even if it is all digits, which ValueOfText would
    // otherwise turn into a number. "pic16f84" is stored as "16F84" with its quotes.
    s_names["__PROCESSOR__"] = "\"" + part + "\"";
}

// A bad expression sets `ok` to false and counts as false, so a caller that ignores `ok` skips the
// branch.
bool EvaluateCondition(const std::string& expression, bool& ok) {
    ExpressionReader reader(expression);
    std::optional<Value> v = reader.Read();
    ok = v.has_value();
    if (!v) return false;
    if (const long* n = std::get_if<long>(&*v)) return *n != 0;
    return !std::get<std::string>(*v).empty();
}

// Opens one nesting level. Taking() is asked before the new entry is added, so it answers for the
// enclosing level. The line number is kept for the message in AtEnd.
void ConditionalLines::Push(bool condition, int lineNumber) {
    Open entry;
    entry.line = lineNumber;
    if (!Taking()) {
        // Inside a skipped branch nothing is taken, whatever the condition.
        entry.anyTaken = true;
    } else {
        // Both follow the condition, so a later #ELSE is taken exactly when this branch was not.
        entry.taking = condition;
        entry.anyTaken = condition;
    }
    open_.push_back(entry);
}

// Carries out one directive and returns the text that stands in for its line: empty, except for
// #CONFIG. The conditional words are handled before the Taking() test, because nesting must be
// counted inside skipped branches too. `word` must be upper case and come without its '#'.
std::string ConditionalLines::Directive(const std::string& word, const std::string& rest, int lineNumber,
                                        const std::string& file) {
    const std::string argument = Trim(WithoutComment(rest));
    auto error = [&](const char* format, const char* text) {
        if (InPass2()) g_writer.ErrorFileLine(lineNumber, file, format, text);
    };
    if (word == "IFDEF" || word == "IFNDEF") {
        const std::string name = Upper(SplitWord(argument).first);
        if (name.empty()) error("%s needs a name.", ("#" + word).c_str());
        const bool known = s_names.count(name) != 0;
        // The level is opened even when the name is missing, so the matching #ENDIF does not cause
        // a second message.
        Push(word == "IFDEF" ? known : !known, lineNumber);
        return {};
    }
    if (word == "IF") {
        bool ok = true;
        bool condition = false;
        // Inside a skipped branch the expression is not evaluated, so a bad one there gives no
        // message; the level is still counted.
        if (Taking()) {
            condition = EvaluateCondition(argument, ok);
            if (!ok) error("Bad #IF expression: %s", argument.c_str());
        }
        Push(condition, lineNumber);
        return {};
    }
    if (word == "ELSE") {
        // A second #ELSE at the same level is reported and changes nothing.
        if (open_.empty() || open_.back().seenElse) {
            error("%s without a matching #IF.", "#ELSE");
            return {};
        }
        Open& top = open_.back();
        top.seenElse = true;
        // Push sets anyTaken for a level inside a skipped branch, so its #ELSE stays skipped as
        // well.
        top.taking = !top.anyTaken;
        top.anyTaken = true;
        return {};
    }
    if (word == "ENDIF") {
        if (open_.empty()) {
            error("%s without a matching #IF.", "#ENDIF");
            return {};
        }
        open_.pop_back();
        return {};
    }
    // From here on directives have effects of their own, which a skipped branch must not cause.
    if (!Taking()) return {};
    if (word == "DEFINE") {
        auto [name, value] = SplitWord(argument);
        if (name.empty()) {
            error("%s needs a name.", "#DEFINE");
            return {};
        }
        // A second definition replaces the first without a message. "#DEFINE size 8 ' bytes"
        // stores "8" under "SIZE", since the comment was cut off above.
        s_names[Upper(name)] = Trim(value);
        return {};
    }
    if (word == "UNDEF" || word == "UNDEFINE") {
        // Erasing a name that is not defined does nothing.
        s_names.erase(Upper(SplitWord(argument).first));
        return {};
    }
    if (word == "CONFIG") {
        // A #CONFIG block is passed on as an ASM block. inConfig_ tells Filter to end it at
        // #ENDCONFIG and to indent its lines.
        inConfig_ = true;
        inAsm_ = true;
        return "ASM";
    }
    return {};
}

// Returns what is to be compiled in place of one source line. An open ASM or #CONFIG block is
// tested first, then directives, then skipping, so directive words inside such a block are not
// acted on here.
std::string ConditionalLines::Filter(const std::string& line, int lineNumber, const std::string& file) {
    const std::string trimmed = Trim(line);
    if (inAsm_) {
        // The assembler's own '#' lines (#define, #include) stay its own.
        const std::string upper = Upper(trimmed);
        if (inConfig_) {
            // "#ENDCONFIG" is 10 characters long, so index 10 is the one after it. It must not
            // continue the word, and a blank stands in when the line ends there.
            if (upper.rfind("#ENDCONFIG", 0) == 0 && !IsNameChar(upper.size() > 10 ? upper[10] : ' ')) {
                inConfig_ = false;
                inAsm_ = false;
                return "ENDASM";
            }
            // A configuration line is an assembler directive, which must not stand in column 1.
            return trimmed.empty() ? std::string() : "\t" + trimmed;
        }
        if (upper.find("ENDASM") != std::string::npos) inAsm_ = false;
        return line;
    }
    if (!trimmed.empty() && trimmed[0] == '#') {
        // The word must follow '#' directly: "# IF" gives an empty word, matches nothing below and
        // is treated as an ordinary line.
        auto [word, rest] = SplitWord(trimmed.substr(1));
        const std::string upper = Upper(word);
        static const char* const kWords[] = {"IFDEF", "IFNDEF", "IF",    "ELSE",     "ENDIF",
                                             "DEFINE", "UNDEF", "UNDEFINE", "CONFIG"};
        for (const char* known : kWords)
            if (upper == known) return Directive(upper, rest, lineNumber, file);
        if (upper == "ENDCONFIG") {
            // Inside an open block the test above handles this word, so here it is a stray. It is
            // dropped in both passes and reported only where lines are being taken.
            if (Taking() && InPass2()) g_writer.ErrorFileLine(lineNumber, file, "#ENDCONFIG without a matching #CONFIG.");
            return {};
        }
    }
    // Reached by ordinary lines and unknown '#' lines, which become empty in a skipped branch.
    if (!Taking()) return {};
    // DEFINE statements define names as #DEFINE does, and ASM blocks are the assembler's.
    auto [word, rest] = SplitWord(trimmed);
    const std::string upper = Upper(word);
    if (upper == "DEFINE") {
        auto [name, value] = SplitWord(Trim(WithoutComment(rest)));
        // The name is recorded in the same table, but the statement itself is still returned below
        // for the compiler to read.
        if (!name.empty()) s_names[Upper(name)] = Trim(value);
    } else if (upper == "ASM" && Trim(WithoutComment(rest)).empty()) {
        // Set only for an ASM that stands alone on its line apart from a comment. The line itself
        // is passed on, and the block rules apply from the next one.
        inAsm_ = true;
    }
    return line;
}

void ConditionalLines::AtEnd(const std::string& file) {
    // An open #CONFIG block is an open ASM block, which the block reader reports.
    for (const Open& entry : open_)
        if (InPass2()) g_writer.ErrorFileLine(entry.line, file, "#IF without a matching #ENDIF.");
    // Emptied in both passes, so levels left open at the end of one reading do not carry over into
    // the next.
    open_.clear();
}

}  // namespace qlx
