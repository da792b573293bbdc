// The word tables, the modifier records and the number-format words, and their loading into
// the main symbol table and the command-name table.
#include "frontend/Keywords.h"

#include <new>
#include <string>
#include <vector>

#include "frontend/TokenNumbers.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

// Fills the two symbol tables that turn spellings into token numbers. The constant arrays are
// entered as they stand, while the modifiers and number-format words are first generated as lists
// from a few stems. LoadKeywordTables calls LoadAll, which puts everything a source program can
// spell into g_symbols and the internal names into g_commands. The load has to come before the
// first line is lexed: the lexer enters an unknown name as TK_NEWNAME, and a word already present
// keeps the kind it has.
struct Word {
    // The lexer cuts a name to 31 characters before looking it up, so a longer word in these
    // tables would not be matched.
    const char* name;
    // Becomes the nKind of the symbol. The lexer reads it back through uint16_t, so the number has
    // to fit in 16 bits.
    int token;
};

// A reserved word is a symbol whose kind is its token, so the lexer needs no other list.
constexpr Word kReservedWords[] = {
    {"AND", TK_AND},         {"ANDNOT", TK_ANDNOT},   {"ASM", TK_ASM},
    {"BANK0", TK_BANK},      {"BANK1", TK_BANK},      {"BANK2", TK_BANK},
    {"BANK3", TK_BANK},      {"BANK4", TK_BANK},      {"BANK5", TK_BANK},
    {"BANK6", TK_BANK},      {"BANK7", TK_BANK},      {"BANK8", TK_BANK},
    {"BANK9", TK_BANK},      {"BANK10", TK_BANK},     {"BANK11", TK_BANK},
    {"BANK12", TK_BANK},     {"BANK13", TK_BANK},     {"BANK14", TK_BANK},
    {"BANK15", TK_BANK},     {"BANKA", TK_BANK},      {"BIT", TK_BIT},
    {"BYTE", TK_BYTE},       {"CALL", TK_CALL},       {"CON", TK_CON},
    {"DATA", TK_DATA},       {"DEFINE", TK_DEFINE},   {"DISABLE", TK_DISABLE},
    {"EEPROM", TK_EEPROM},   {"ELSE", TK_ELSE},       {"ENABLE", TK_ENABLE},
    {"ENDASM", TK_ENDASM},   {"ENDIF", TK_ENDIF},     {"EXT", TK_EXT},
    {"FOR", TK_FOR},         {"GOSUB", TK_GOSUB},     {"GOTO", TK_GOTO},
    {"IF", TK_IF},           {"INCLUDE", TK_INCLUDE}, {"INTERRUPT", TK_INTERRUPT},
    {"LET", TK_LET},         {"LIBRARY", TK_LIBRARY}, {"LIST", TK_LIST},
    {"MOD", TK_MOD},         {"NEXT", TK_NEXT},       {"NOT", TK_NOT},
    {"OFF", TK_OFF},         {"ON", TK_ON},           {"OR", TK_OR},
    {"ORNOT", TK_ORNOT},     {"REM", TK_REM},         {"RESUME", TK_RESUME},
    {"STEP", TK_STEP},       {"SYMBOL", TK_SYMBOL},   {"SYSTEM", TK_SYSTEM},
    {"THEN", TK_THEN},       {"TO", TK_TO},           {"USER", TK_USER},
    {"VAR", TK_VAR},         {"WEND", TK_WEND},       {"WHILE", TK_WHILE},
    {"WORD", TK_WORD},       {"XOR", TK_XOR},         {"XORNOT", TK_XORNOT},
    {"SELECT", TK_SELECT},   {"CASE", TK_CASE},       {"IS", TK_IS},
    {"REPEAT", TK_REPEAT},   {"UNTIL", TK_UNTIL},
};

// Statement words added later, loaded after all the others so that the original tables keep
// their order.
constexpr Word kLaterWords[] = {
    {"ELSEIF", TK_ELSEIF},
};

// Several words share the token of an operator character sequence (EQ and ==, LT and <);
// CMPT, CMPF, AIN and AOUT exist only so that code generation can find a spelling.
constexpr Word kFunctionWords[] = {
    {"ABS", TK_ABS},   {"DIV32", TK_DIV32}, {"COS", TK_COS},     {"DIG", TK_DIG},
    {"DCD", TK_DCD},   {"MIN", TK_MIN},     {"MAX", TK_MAX},     {"NCD", TK_NCD},
    {"REV", TK_REV},   {"SIN", TK_SIN},     {"SQR", TK_SQR},     {"EQ", TK_EQ},
    {"LT", TK_LT},     {"GT", TK_GT},       {"CMPT", TK_CMPT},   {"CMPF", TK_CMPF},
    {"NOTEQ", TK_NOTEQ}, {"GTEQ", TK_GTEQ}, {"LTEQ", TK_LTEQ},   {"AIN", TK_AIN},
    {"AOUT", TK_AOUT},
};

// None of these tokens is in the lexer's CarriesSymbol list, so a command leaves the lexer as a
// bare token number. A new command whose spelling is needed later has to be added to that list
// too.
constexpr Word kCommands[] = {
    {"ADCIN", TK_ADCIN},         {"BRANCH", TK_BRANCH},     {"BRANCHL", TK_BRANCHL},
    {"BUTTON", TK_BUTTON},       {"CLEAR", TK_CLEAR},       {"CLEARWDT", TK_CLEARWDT},
    {"COUNT", TK_COUNT},         {"DDISABLE", TK_DDISABLE}, {"DENABLE", TK_DENABLE},
    {"DTMFOUT", TK_DTMFOUT},     {"END", TK_END},           {"ERASECODE", TK_ERASECODE},
    {"FREQOUT", TK_FREQOUT},     {"HIGH", TK_HIGH},         {"HPWM", TK_HPWM},
    {"I2CREAD", TK_I2CREAD},     {"I2CWRITE", TK_I2CWRITE}, {"IDISABLE", TK_IDISABLE},
    {"IENABLE", TK_IENABLE},     {"INPUT", TK_INPUT},       {"LCDIN", TK_LCDIN},
    {"LOOKDOWN", TK_LOOKDOWN},   {"LOOKDOWN2", TK_LOOKDOWN2}, {"LOOKUP", TK_LOOKUP},
    {"LOOKUP2", TK_LOOKUP2},     {"LOW", TK_LOW},           {"NAP", TK_NAP},
    {"OUTPUT", TK_OUTPUT},       {"PAUSE", TK_PAUSE},       {"PAUSEUS", TK_PAUSEUS},
    {"PEEK", TK_PEEK},           {"PEEKCODE", TK_PEEKCODE}, {"POKE", TK_POKE},
    {"POKECODE", TK_POKECODE},   {"POT", TK_POT},           {"PULSIN", TK_PULSIN},
    {"PULSOUT", TK_PULSOUT},     {"PWM", TK_PWM},           {"RANDOM", TK_RANDOM},
    {"RCTIME", TK_RCTIME},       {"READ", TK_READ},         {"READCODE", TK_READCODE},
    {"RETURN", TK_RETURN},       {"REVERSE", TK_REVERSE},   {"SHIFTIN", TK_SHIFTIN},
    {"SHIFTOUT", TK_SHIFTOUT},   {"SLEEP", TK_SLEEP},       {"SOUND", TK_SOUND},
    {"STOP", TK_STOP},           {"SWAP", TK_SWAP},         {"TOGGLE", TK_TOGGLE},
    {"USBINIT", TK_USBINIT},     {"USBIN", TK_USBIN},       {"USBOUT", TK_USBOUT},
    {"WRITE", TK_WRITE},         {"WRITECODE", TK_WRITECODE}, {"XIN", TK_XIN},
    {"XOUT", TK_XOUT},
};

// Statements and the item words of their lists stand together here. For REP, SKIP, STR, WAIT and
// WAITSTR the lexer also hands over the symbol record, because CarriesSymbol names their tokens.
constexpr Word kFormattedIo[] = {
    {"DEBUG", TK_DEBUG},       {"DEBUGIN", TK_DEBUGIN}, {"HSERIN", TK_HSERIN},
    {"HSEROUT", TK_HSEROUT},   {"HSERIN2", TK_HSERIN2}, {"HSEROUT2", TK_HSEROUT2},
    {"LCDOUT", TK_LCDOUT},     {"OWIN", TK_OWIN},       {"OWOUT", TK_OWOUT},
    {"SERIN", TK_SERIN},       {"SERIN2", TK_SERIN2},   {"SEROUT", TK_SEROUT},
    {"SEROUT2", TK_SEROUT2},   {"REP", TK_REP},         {"SKIP", TK_SKIP},
    {"STR", TK_STR},           {"STRC", TK_STRC},       {"STRN", TK_STRN},
    {"WAIT", TK_WAIT},         {"WAITSTR", TK_WAITSTR}, {"WAITSTRN", TK_WAITSTRN},
};

// These go into g_symbols like the other words, so the names are taken: the lexer returns the
// token given here instead of treating the word as a new name.
constexpr Word kUnsupportedIo[] = {
    {"AUXIO", TK_AUXIO},       {"GET", TK_GET},           {"PUT", TK_PUT},
    {"POLLIN", TK_POLLIN},     {"POLLOUT", TK_POLLOUT},   {"POLLMODE", TK_POLLMODE},
    {"POLLRUN", TK_POLLRUN},   {"POLLWAIT", TK_POLLWAIT},
};

// I2CCOUNT stands twice in this table; the second entry finds the first and changes nothing.
constexpr Word kInternalCommands[] = {
    {"BRGOTO", TK_BRGOTO},           {"BRLGOTO", TK_BRLGOTO},         {"BUTTONDEL", TK_BUTTONDEL},
    {"BUTTONDS", TK_BUTTONDS},       {"BUTTONPIN", TK_BUTTONPIN},     {"BUTTONRATE", TK_BUTTONRATE},
    {"BUTTONTS", TK_BUTTONTS},       {"COMMANDX", TK_COMMANDX},       {"DCALL", TK_DCALL},
    {"DTMFOFFTIME", TK_DTMFOFFTIME}, {"DTMFONTIME", TK_DTMFONTIME},   {"DTMFPIN", TK_DTMFPIN},
    {"FREQOUTPIN", TK_FREQOUTPIN},   {"FREQOUTTIME", TK_FREQOUTTIME}, {"I2CCLOCK", TK_I2CCLOCK},
    {"I2CDATA", TK_I2CDATA},         {"I2CREADS", TK_I2CREADS},       {"I2CWRITES", TK_I2CWRITES},
    {"I2CCOUNT", TK_I2CCOUNT},       {"I2CCOUNT", TK_I2CCOUNT},       {"I2CREADSTR", TK_I2CREADSTR},
    {"I2CWRITESTR", TK_I2CWRITESTR}, {"I2CREADSTRS", TK_I2CREADSTRS}, {"I2CWRITESTRS", TK_I2CWRITESTRS},
    {"ICALL", TK_ICALL},             {"LCDINA", TK_LCDINA},           {"LD2RET", TK_LD2RET},
    {"LDRET", TK_LDRET},             {"LU2RET", TK_LU2RET},           {"LURET", TK_LURET},
    {"NEXTM", TK_NEXTM},             {"NEXTX", TK_NEXTX},             {"ONDEBUG", TK_ONDEBUG},
    {"ONINT", TK_ONINT},             {"SHIFTCLOCK", TK_SHIFTCLOCK},   {"SHIFTDATA", TK_SHIFTDATA},
    {"SHIFTMODE", TK_SHIFTMODE},     {"SOUNDPIN", TK_SOUNDPIN},       {"XINTIME", TK_XINTIME},
    {"XOUTHOUSE", TK_XOUTHOUSE},     {"XOUTKEY", TK_XOUTKEY},         {"XDPIN", TK_XDPIN},
    {"XZPIN", TK_XZPIN},
};

// Loaded into g_commands, which the lexer does not search. In g_symbols these names would become
// reserved, and a program could no longer use SERPIN or OWMODE as a name of its own.
constexpr Word kInternalIoItems[] = {
    {"DEBUGCOUNT", TK_DEBUGCOUNT},       {"DEBUGD", TK_DEBUGD},
    {"DEBUGINCHAR", TK_DEBUGINCHAR},     {"DEBUGINCOUNT", TK_DEBUGINCOUNT},
    {"DEBUGIND", TK_DEBUGIND},           {"DEBUGINTIME", TK_DEBUGINTIME},
    {"DEBUGNUM", TK_DEBUGNUM},           {"DEBUGSNUM", TK_DEBUGSNUM},
    {"HSERINCHAR", TK_HSERINCHAR},       {"HSERINCOUNT", TK_HSERINCOUNT},
    {"HSERINNUM", TK_HSERINNUM},         {"HSERINTIME", TK_HSERINTIME},
    {"HSEROUTCHAR", TK_HSEROUTCHAR},     {"HSEROUTCOUNT", TK_HSEROUTCOUNT},
    {"HSEROUTD", TK_HSEROUTD},           {"HSEROUTNUM", TK_HSEROUTNUM},
    {"HSEROUTSNUM", TK_HSEROUTSNUM},     {"HSEROUTPACE", TK_HSEROUTPACE},
    {"HSEROUTTIME", TK_HSEROUTTIME},     {"HSERIN2CHAR", TK_HSERIN2CHAR},
    {"HSERIN2COUNT", TK_HSERIN2COUNT},   {"HSERIN2NUM", TK_HSERIN2NUM},
    {"HSERIN2TIME", TK_HSERIN2TIME},     {"HSEROUT2CHAR", TK_HSEROUT2CHAR},
    {"HSEROUT2COUNT", TK_HSEROUT2COUNT}, {"HSEROUT2D", TK_HSEROUT2D},
    {"HSEROUT2NUM", TK_HSEROUT2NUM},     {"HSEROUT2SNUM", TK_HSEROUT2SNUM},
    {"HSEROUT2PACE", TK_HSEROUT2PACE},   {"HSEROUT2TIME", TK_HSEROUT2TIME},
    {"LCDOUTCOUNT", TK_LCDOUTCOUNT},     {"LCDOUTD", TK_LCDOUTD},
    {"LCDOUTNUM", TK_LCDOUTNUM},         {"LCDOUTSNUM", TK_LCDOUTSNUM},
    {"OWIND", TK_OWIND},                 {"OWCOUNT", TK_OWCOUNT},
    {"OWEND", TK_OWEND},                 {"OWMODE", TK_OWMODE},
    {"OWOUTD", TK_OWOUTD},               {"OWPIN", TK_OWPIN},
    {"OWINCHAR", TK_OWINCHAR},           {"OWOUTCHAR", TK_OWOUTCHAR},
    {"SERIN2CHAR", TK_SERIN2CHAR},       {"SERIN2COUNT", TK_SERIN2COUNT},
    {"SERIN2DPIN", TK_SERIN2DPIN},       {"SERIN2FPIN", TK_SERIN2FPIN},
    {"SERIN2MODE", TK_SERIN2MODE},       {"SERIN2NUM", TK_SERIN2NUM},
    {"SERIN2TIME", TK_SERIN2TIME},       {"SERIND", TK_SERIND},
    {"SERINQ", TK_SERINQ},               {"SERINQD", TK_SERINQD},
    {"SERMODE", TK_SERMODE},             {"SEROUT2CHAR", TK_SEROUT2CHAR},
    {"SEROUT2COUNT", TK_SEROUT2COUNT},   {"SEROUT2DPIN", TK_SEROUT2DPIN},
    {"SEROUT2FPIN", TK_SEROUT2FPIN},     {"SEROUT2MODE", TK_SEROUT2MODE},
    {"SEROUT2NUM", TK_SEROUT2NUM},       {"SEROUT2SNUM", TK_SEROUT2SNUM},
    {"SEROUT2PACE", TK_SEROUT2PACE},     {"SEROUT2TIME", TK_SEROUT2TIME},
    {"SEROUTD", TK_SEROUTD},             {"SERPIN", TK_SERPIN},
    {"SERTIME", TK_SERTIME},
};

// One variable modifier: what it selects (nFlags of its symbol), where, and on which types.
struct ModifierRecord {
    // The whole spelling with its leading dot. The lexer reads .HIGHBYTE.BIT3 as one token and
    // looks it up in one piece, so every combined form needs a record of its own.
    std::string name;
    uint32_t selection;  // TYPE_BIT: one bit, TYPE_BYTE: one byte
    // 0 for the low byte, 1 for the high byte. It stays 0 for .8 to .15, whose bit number runs on
    // past the first byte.
    int byte;
    // 0 to 15 in the plain numbered forms, 0 to 7 below a byte selector, and 0 in the records that
    // select a whole byte.
    int bit;
    // A mask of TYPE_ bits, copied to nTypeMask; a form valid on several types has their bits
    // combined.
    uint32_t allowedTypes;
};

constexpr uint32_t kByteOrWord = TYPE_BYTE | TYPE_WORD;

// Builds the modifier records in their table order. The bit of a plain `.n`/`.BITn` counts
// within the whole variable, so .8 to .15 exist for words only; the forms below a byte
// selector count within that byte.
std::vector<ModifierRecord> BuildModifiers() {
    std::vector<ModifierRecord> m;
    // Adds one record for each bit from first to last, both included, with the number appended to
    // the stem: bits(".BIT", 0, 8, 15, TYPE_WORD) adds .BIT8 to .BIT15. The byte is the same for
    // the whole run.
    auto bits = [&m](const std::string& stem, int byte, int first, int last, uint32_t allowed) {
        for (int bit = first; bit <= last; ++bit)
            m.push_back({stem + std::to_string(bit), TYPE_BIT, byte, bit, allowed});
    };
    bits(".", 0, 0, 7, kByteOrWord);
    // For example, .12 becomes byte 0, bit 12, and is allowed on words only.
    bits(".", 0, 8, 15, TYPE_WORD);
    bits(".BIT", 0, 0, 7, kByteOrWord);
    bits(".BIT", 0, 8, 15, TYPE_WORD);
    m.push_back({".LOWBIT", TYPE_BIT, 0, 0, kByteOrWord});
    // The high bit of a byte and of a word's first byte alike; hence allowed on both.
    m.push_back({".HIGHBIT", TYPE_BIT, 1, 7, kByteOrWord});
    bits(".BYTE0.", 0, 0, 7, TYPE_WORD);
    bits(".BYTE0.BIT", 0, 0, 7, TYPE_WORD);
    // The bit count restarts at 0 here: .BYTE1.3 is stored as byte 1, bit 3, while the plain form
    // of the same bit, .11, is stored as byte 0, bit 11. Whoever reads the symbol has to combine
    // both fields.
    bits(".BYTE1.", 1, 0, 7, TYPE_WORD);
    bits(".BYTE1.BIT", 1, 0, 7, TYPE_WORD);
    m.push_back({".BYTE1.LOWBIT", TYPE_BIT, 1, 0, TYPE_WORD});
    m.push_back({".BYTE1.HIGH", TYPE_BIT, 1, 7, TYPE_WORD});
    // The trailing dot belongs to the stem, so that a number or a bit name can follow directly.
    // The names without it, which select the whole byte, are added after the loop.
    for (const char* selector : {".LOWBYTE.", ".HIGHBYTE."}) {
        // The conversion to std::string makes this a comparison of text; comparing the two char
        // pointers would compare addresses.
        const int byte = std::string(selector) == ".LOWBYTE." ? 0 : 1;
        bits(selector, byte, 0, 7, TYPE_WORD);
        bits(std::string(selector) + "BIT", byte, 0, 7, TYPE_WORD);
        // A second name for bit 0 of the same byte: .LOWBYTE.LOWBIT and .LOWBYTE.0 are separate
        // symbols with equal fields.
        m.push_back({std::string(selector) + "LOWBIT", TYPE_BIT, byte, 0, TYPE_WORD});
        m.push_back({std::string(selector) + "HIGHBIT", TYPE_BIT, byte, 7, TYPE_WORD});
    }
    // TYPE_BYTE makes these select eight bits, so the bit field is just 0. .LOWBYTE repeats .BYTE0
    // and .HIGHBYTE repeats .BYTE1.
    m.push_back({".BYTE0", TYPE_BYTE, 0, 0, TYPE_WORD});
    m.push_back({".BYTE1", TYPE_BYTE, 1, 0, TYPE_WORD});
    m.push_back({".LOWBYTE", TYPE_BYTE, 0, 0, TYPE_WORD});
    m.push_back({".HIGHBYTE", TYPE_BYTE, 1, 0, TYPE_WORD});
    // The list holds 32 plain numbered forms, 2 named bits, 32 numbered and 2 named forms below
    // .BYTE0 and .BYTE1, 36 below .LOWBYTE and .HIGHBYTE, and 4 whole bytes: 108, the value of
    // kModifierCount. A form added or removed changes that constant too.
    return m;
}

// DEC, DEC1 ... DEC5, SDEC ... ISHEX5, then BIN, BIN1 ... BIN16, SBIN ... ISBIN16.
std::vector<std::string> BuildNumberFormats() {
    std::vector<std::string> words;
    // Adds the bare word first, then the word with each digit count from 1 up to the limit, so
    // stem("HEX", 5) gives six words, HEX and HEX1 to HEX5.
    auto stem = [&words](const std::string& s, int maxDigits) {
        words.push_back(s);
        for (int n = 1; n <= maxDigits; ++n) words.push_back(s + std::to_string(n));
    };
    for (const char* s : {"DEC", "SDEC", "IDEC", "ISDEC", "HEX", "SHEX", "IHEX", "ISHEX"}) stem(s, 5);
    for (const char* s : {"BIN", "SBIN", "IBIN", "ISBIN"}) stem(s, 16);
    // Eight stems of 6 words and four of 17 make 48 + 68 = 116, the value of kNumberFormatCount.
    return words;
}

// Taking the array by reference lets the compiler deduce its length, so a row can be added to a
// table without updating a count.
template <size_t N>
bool LoadWords(SymbolTable& table, const Word (&words)[N]) {
    for (const Word& w : words) {
        // A null result ends the load at once; the words entered before it stay in the table.
        if (table.FindOrInsert(w.name, w.token) == nullptr) return false;
    }
    return true;
}

bool LoadAll() {
    // The order decides between equal names: the first one entered keeps its token, and a later
    // table cannot change it.
    if (!LoadWords(g_symbols, kReservedWords) || !LoadWords(g_symbols, kFunctionWords) ||
        !LoadWords(g_symbols, kCommands) || !LoadWords(g_symbols, kFormattedIo) ||
        !LoadWords(g_symbols, kUnsupportedIo))
        return false;
    for (const ModifierRecord& r : BuildModifiers()) {
        // A name already present (a second load into tables that were not cleared) stays as it was.
        if (g_symbols.Find(r.name) != nullptr) continue;
        // FindOrInsert takes only a name and a kind, so the selection, offsets and type mask are
        // filled in on the returned record. Without them the lexer would still return TK_MODIFIER,
        // but the symbol would not say what it selects.
        Symbol* s = g_symbols.FindOrInsert(r.name, TK_MODIFIER);
        if (s == nullptr) return false;
        s->nFlags = r.selection;
        s->nByteOff = r.byte;
        s->nBitOff = r.bit;
        s->nTypeMask = r.allowedTypes;
    }
    for (const std::string& w : BuildNumberFormats()) {
        // All 116 words share one token. What tells HEX2 from BIN8 is the symbol record, which the
        // lexer passes along for TK_NUMFMT.
        if (g_symbols.FindOrInsert(w, TK_NUMFMT) == nullptr) return false;
    }
    if (!LoadWords(g_symbols, kLaterWords)) return false;
    return LoadWords(g_commands, kInternalCommands) && LoadWords(g_commands, kInternalIoItems);
}

}  // namespace

// Failure can arrive in two ways, a null from a table or std::bad_alloc while the lists are built,
// and both become -3. Nothing is rolled back, so after -3 the tables may be partly filled.
int LoadKeywordTables() {
    try {
        return LoadAll() ? 0 : -3;
    } catch (const std::bad_alloc&) {
        return -3;
    }
}

}  // namespace qlx
