// The lexer's automaton (41 rules, longest match, earliest rule on ties) and the rule actions:
// numbers, strings, operators, names and modifiers through the symbol table, comments,
// line continuation and bad characters.
#include "frontend/Lexer.h"

#include <algorithm>
#include <deque>
#include <cstdint>
#include <new>
#include <string>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/TokenNumbers.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

// One flag for the whole compile: a line continued in one scanner stays continued if the
// next token comes from another (it never does in practice, but the flag is not per file).
bool g_continuation = false;

// The text of every STRING token of the compile.
std::deque<std::string> g_strings;

StateReset s_reset([] {
    g_continuation = false;
    g_strings.clear();
});

constexpr int kSkip = -1000;      // an action that produces no token
constexpr int kNameLength = 31;   // names are significant to this many characters

// Automaton states. The states from kFinal on accept the rule (state - kFinal) and have no
// outgoing transitions, so the scan stops as soon as it reaches one.
enum : uint16_t {
    kStart = 0,
    kDecimal,
    kPercent,
    kBinary,
    kDollar,
    kHex,
    kStar,
    kSlash,
    kEqual,
    kUnderscore,
    kLess,
    kGreater,
    kAmp,
    kBar,
    kCaret,
    kBang,
    kDot,
    kModifier,
    kName,
    kQuote,
    kStringBody,
    kFinal,
};
constexpr int kDead = -1;

constexpr int Final(int rule) { return kFinal + rule; }

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordChar(int c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The rule a state accepts, -1 when it accepts none. `%`, `$`, `.` and `"` alone are accepted
// only by the bad-token rule, so an unfinished number, modifier or string falls back to it.
int AcceptedRule(int state) {
    switch (state) {
        case kDecimal: return 0;
        case kBinary: return 1;
        case kHex: return 2;
        case kStar:
        case kSlash:
        case kEqual: return 3;
        case kUnderscore: return 5;  // `_` alone is also a name, but the earlier rule wins
        case kLess: return 6;
        case kGreater: return 7;
        case kAmp: return 8;
        case kBar: return 9;
        case kCaret: return 10;
        case kBang: return 11;
        case kModifier: return 35;
        case kName: return 36;
        case kPercent:
        case kDollar:
        case kDot:
        case kQuote: return 40;
        case kStart:
        case kStringBody: return -1;
        default: return state - kFinal;
    }
}

bool HasTransitions(int state) { return state < kFinal; }

int StepFromStart(int c) {
    if (IsDigit(c)) return kDecimal;
    if (IsLetter(c)) return kName;
    switch (c) {
        case '%': return kPercent;
        case '$': return kDollar;
        case '#': case '(': case ')': case '+': case ',': case '-':
        case ':': case '@': case '[': case ']': case '~': return Final(3);
        case '*': return kStar;
        case '/': return kSlash;
        case '=': return kEqual;
        case '\n': case '\\': return Final(4);
        case '_': return kUnderscore;
        case '<': return kLess;
        case '>': return kGreater;
        case '&': return kAmp;
        case '|': return kBar;
        case '^': return kCaret;
        case '!': return kBang;
        case '\'': return Final(33);
        case ';': return Final(34);
        case '.': return kDot;
        case '"': return kQuote;
        case '\t': case '\v': case '\f': case '\r': case 26: case ' ': return Final(38);
        case '?': return Final(39);
        default: return Final(40);
    }
}

int Step(int state, int c) {
    switch (state) {
        case kStart: return StepFromStart(c);
        case kDecimal: return IsDigit(c) ? kDecimal : kDead;
        case kPercent:
        case kBinary: return (c == '0' || c == '1') ? kBinary : kDead;
        case kDollar:
        case kHex: return IsHexDigit(c) ? kHex : kDead;
        case kStar: return c == '*' ? Final(19) : c == '/' ? Final(20) : kDead;
        case kSlash:
            switch (c) {
                case '/': return Final(21);
                case '&': return Final(23);
                case '|': return Final(25);
                case '^': return Final(27);
                default: return kDead;
            }
        case kEqual: return c == '=' ? Final(12) : c == '<' ? Final(16) : c == '>' ? Final(18) : kDead;
        case kLess: return c == '>' ? Final(13) : c == '=' ? Final(15) : c == '<' ? Final(28) : kDead;
        case kGreater: return c == '=' ? Final(17) : c == '>' ? Final(29) : kDead;
        case kAmp: return c == '/' ? Final(22) : c == '&' ? Final(30) : kDead;
        case kBar: return c == '/' ? Final(24) : c == '|' ? Final(31) : kDead;
        case kCaret: return c == '/' ? Final(26) : c == '^' ? Final(32) : kDead;
        case kBang: return c == '=' ? Final(14) : kDead;
        case kDot: return IsWordChar(c) ? kModifier : kDead;
        case kModifier: return (IsWordChar(c) || c == '.') ? kModifier : kDead;
        case kUnderscore:
        case kName: return IsWordChar(c) ? kName : kDead;
        case kQuote:
        case kStringBody: return c == '"' ? Final(37) : c == '\n' ? kDead : kStringBody;
        default: return kDead;
    }
}

// The token of each fixed operator rule (6 to 32); 0 for the rules that are not operators.
int OperatorToken(int rule) {
    switch (rule) {
        case 6: return TK_LT;
        case 7: return TK_GT;
        case 8: return TK_BITAND;
        case 9: return TK_BITOR;
        case 10: return TK_BITXOR;
        case 11: return TK_NOT;
        case 12: return TK_EQ;
        case 13: case 14: return TK_NOTEQ;
        case 15: case 16: return TK_LTEQ;
        case 17: case 18: return TK_GTEQ;
        case 19: return TK_MULHIGH;
        case 20: return TK_MULMID;
        case 21: return TK_MOD;
        case 22: case 23: return TK_BITNAND;
        case 24: case 25: return TK_BITNOR;
        case 26: case 27: return TK_BITNXOR;
        case 28: return TK_SHIFTL;
        case 29: return TK_SHIFTR;
        case 30: return TK_AND;
        case 31: return TK_OR;
        case 32: return TK_XOR;
        default: return 0;
    }
}

bool InPass2() { return g_ctx.nPass != 0; }

// The next character of the scan at position `pos`: a held one, else a new one from readChar,
// which is then held too. -1 at the end of the input (nothing is held for it).
int CharAt(Scanner& sc, int pos) {
    if (pos < sc.held()) return static_cast<unsigned char>(sc.buffer[static_cast<size_t>(pos)]);
    int c = sc.readChar();
    if (c < 0) return -1;
    sc.buffer.push_back(static_cast<char>(c));
    return c;
}

// Tokens whose value is the symbol record: the actions read the spelling or the declaration.
bool CarriesSymbol(int token) {
    switch (token) {
        case TK_NUMFMT: case TK_REP: case TK_SKIP: case TK_STR: case TK_WAIT: case TK_WAITSTR:
        case TK_BANK: case TK_DEFNAME: case TK_VARNAME: case TK_LABELNAME: case TK_NEWNAME:
        case TK_SYMNAME: case TK_MODIFIER: case TK_CONNAME: case TK_DATALABEL: return true;
        default: return false;
    }
}

int SymbolToken(Symbol* sym, TokenValue& value) {
    const int token = static_cast<uint16_t>(sym->nKind);
    value.n = static_cast<uint32_t>(token);
    if (CarriesSymbol(token)) value.sym = sym;
    return token;
}

int NumberAction(Scanner& sc, int rule, TokenValue& value) {
    const std::string text = sc.tokenText();
    const int base = rule == 0 ? 10 : rule == 1 ? 2 : 16;
    uint64_t v = 0;
    for (size_t i = rule == 0 ? 0 : 1; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        const int digit = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (v > 0xFFFFFFFFull) {
            v = 0xFFFFFFFFull;  // saturates like an unsigned 32-bit conversion
            break;
        }
    }
    if (v > 0xFFFF && InPass2())
        g_writer.WarningFileLine(sc.line, g_ctx.pszSource, "%s Numeric overflow, value truncated.", text.c_str());
    value.n = static_cast<uint32_t>(v & 0xFFFF);
    return TK_NUMBER;
}

int StringAction(Scanner& sc, TokenValue& value) {
    const std::string inner = sc.buffer.substr(1, static_cast<size_t>(sc.tokenLength) - 2);
    if (inner.size() == 1) {
        // A character constant: the code as a signed byte, widened to 16 bits.
        value.n = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(inner[0])));
        return TK_NUMBER;
    }
    value.str = &g_strings.emplace_back(inner);
    return TK_STRING;
}

int NameAction(Scanner& sc, TokenValue& value) {
    const std::string name = sc.buffer.substr(0, static_cast<size_t>(std::min(sc.tokenLength, kNameLength)));
    Symbol* sym = nullptr;
    try {
        sym = g_symbols.FindOrInsert(name, TK_NEWNAME);
    } catch (const std::bad_alloc&) {
        sym = nullptr;
    }
    if (sym == nullptr) g_writer.OutOfMemoryLine(sc.line);
    return SymbolToken(sym, value);
}

int ModifierAction(Scanner& sc, TokenValue& value) {
    const std::string text = sc.tokenText();
    if (Symbol* sym = g_symbols.Find(text)) return SymbolToken(sym, value);
    if (InPass2()) g_writer.ErrorFileLine(sc.line, "", "Bad variable modifier: %s.", text.c_str());
    return kSkip;
}

int RunAction(Scanner& sc, int rule, TokenValue& value) {
    const int c = static_cast<unsigned char>(sc.buffer[0]);
    switch (rule) {
        case 0: case 1: case 2: return NumberAction(sc, rule, value);
        case 3:
            value.n = static_cast<uint32_t>(c);
            return c;
        case 4:
            if (g_continuation) {
                g_continuation = false;
                return kSkip;
            }
            value.n = static_cast<uint32_t>(c);
            return c;
        case 5:
            g_continuation = true;
            return kSkip;
        case 33: case 34:
            // The comment text goes; its newline stays to end the statement.
            sc.skipToString("\n");
            sc.unput('\n');
            return kSkip;
        case 35: return ModifierAction(sc, value);
        case 36: return NameAction(sc, value);
        case 37: return StringAction(sc, value);
        case 38: case 39: return kSkip;
        case 40:
            if (InPass2()) g_writer.WarningFileLine(sc.line, "", "Bad token \"%c\".", c);
            return kSkip;
        default: {
            const int token = OperatorToken(rule);
            value.n = static_cast<uint32_t>(token);
            return token;
        }
    }
}

}  // namespace

void ResetLexerState() { g_continuation = false; }

int nextToken(SourceScanner& sc, TokenValue& value) {
    sc.abortFlag = false;
    if (sc.states.size() < static_cast<size_t>(sc.size) + 1) sc.states.resize(static_cast<size_t>(sc.size) + 1);
    for (;;) {
        // The previous token's newlines are counted only now, so that while the parser
        // reduces a statement on its newline the line is still the statement's.
        if (sc.tokenLength > 0) {
            for (int i = 0; i < sc.tokenLength; ++i) {
                if (sc.buffer[static_cast<size_t>(i)] == '\n') ++sc.line;
            }
            sc.lastChar = static_cast<unsigned char>(sc.buffer[static_cast<size_t>(sc.tokenLength) - 1]);
            sc.buffer.erase(0, static_cast<size_t>(sc.tokenLength));
            sc.tokenLength = 0;
        }

        int state = kStart;
        int fed = 0;
        sc.states[0] = kStart;
        while (HasTransitions(state)) {
            if (fed >= sc.size) {
                sc.abortError("Token buffer overflow");
                break;
            }
            const int c = CharAt(sc, fed);
            if (c < 0) break;
            const int next = Step(state, c);
            if (next == kDead) break;
            state = next;
            sc.states[static_cast<size_t>(++fed)] = static_cast<uint16_t>(state);
        }
        if (sc.abortFlag) {
            sc.tokenLength = fed;
            return TOKEN_ABORT;
        }
        if (fed == 0) {
            if (sc.atEnd()) return TOKEN_END;
            continue;
        }

        // Longest accepted prefix; every first character is accepted by some rule.
        int length = fed;
        while (length > 1 && AcceptedRule(sc.states[static_cast<size_t>(length)]) < 0) --length;
        sc.tokenLength = length;

        value = TokenValue{};
        const int token = RunAction(sc, AcceptedRule(sc.states[static_cast<size_t>(length)]), value);
        if (token != kSkip) return token;
    }
}

}  // namespace qlx
