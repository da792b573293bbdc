// genmac_names.cpp: the reserved names of the macro table. The operand lists follow the
// compiler's builders: kValue where an expression, variable or constant goes, kDest where a
// variable (or the result temporary of an array element) receives a value, C for a count or
// table entry the builder writes as a number, L for a label.
#include "libgen/core/genmac_names.h"

#include <string>
#include <utility>

namespace genmac {

const std::vector<std::string> kNumberFormats = {"DEC", "SDEC", "IDEC", "ISDEC", "HEX", "SHEX",
                                                 "IHEX", "ISHEX", "BIN", "SBIN", "IBIN", "ISBIN"};

namespace {

const std::string kLabel = "L";

using Signature = std::vector<std::string>;

MacroFamily Reserved(const std::string& name, Signature signature) {
    MacroFamily f;
    f.name = name;
    f.signature = std::move(signature);
    return f;
}

// Signature with a label operand appended.
Signature WithLabel(Signature s) {
    s.push_back(kLabel);
    return s;
}

// ---- Formatted I/O ----------------------------------------------------------------------------

// What a formatted I/O command gives its item routines: the F variants (a flow pin), the P
// variants with the command's label as an operand, and the timeout label as the last operand.
struct IoCommand {
    const char* name;
    bool input;
    bool flow;
    bool label;
    bool timeout;
    // OWOUT has no number load: a number format's routine gets the item itself. (The compiler
    // reports number formats with OWIN and OWOUT, but still writes the routine.)
    bool formatTakesItem;
};

const IoCommand kIoCommands[] = {
    {"DEBUG", false, false, false, false, false},  {"HSEROUT", false, false, false, false, false},
    {"HSEROUT2", false, false, false, false, false}, {"LCDOUT", false, false, false, false, false},
    {"SEROUT2", false, true, false, true, false},  {"OWOUT", false, false, false, false, true},
    {"DEBUGIN", true, false, true, true, false},   {"HSERIN", true, false, true, true, false},
    {"HSERIN2", true, false, true, true, false},   {"SERIN2", true, true, true, true, false},
    {"OWIN", true, false, false, false, false},
};

// One item routine: the modifier stem of its name and its operands before the labels.
struct ItemRoutine {
    std::string stem;
    Signature operands;
};

std::vector<ItemRoutine> ItemRoutines(const IoCommand& c) {
    std::vector<ItemRoutine> routines;
    if (!c.input) {
        // Output: a plain item is the value sent; a number format sends the value loaded by
        // the NUM step; REP gets the character (its count went to the COUNT step); STR and
        // STRN get the array.
        routines.push_back({"", {kValue}});
        for (const std::string& format : kNumberFormats)
            routines.push_back({format, c.formatTakesItem ? Signature{kValue} : Signature{}});
        routines.push_back({"REP", {kValue}});
        routines.push_back({"STR", {kDest}});
        routines.push_back({"STRN", {kDest}});
        return routines;
    }
    // Input: the place read into (a variable, or a result temporary that an AIN store puts
    // into an array element), for a plain item, a number format, STR, STRC and WAITSTR(N).
    // WAIT gets the character and the group's restart label; SKIP only a count step.
    routines.push_back({"", {kDest}});
    for (const std::string& format : kNumberFormats) routines.push_back({format, {kDest}});
    for (const char* stem : {"STR", "STRC", "WAITSTR", "WAITSTRN"}) routines.push_back({stem, {kDest}});
    routines.push_back({"WAIT", {kValue, kLabel}});
    routines.push_back({"SKIP", {}});
    return routines;
}

void AddItemRoutines(const IoCommand& c, std::vector<MacroFamily>& t) {
    for (bool flow : {false, true}) {
        if (flow && !c.flow) continue;
        for (bool label : {false, true}) {
            if (label && !c.label) continue;
            for (const ItemRoutine& r : ItemRoutines(c)) {
                const std::string name = c.name + r.stem + (flow ? "F" : "") + (label ? "P" : "");
                Signature s = label ? WithLabel(r.operands) : r.operands;
                t.push_back(Reserved(name, s));
                if (c.timeout) t.push_back(Reserved(name, WithLabel(s)));
            }
        }
    }
}

}  // namespace

void AddReservedCommands(std::vector<MacroFamily>& t) {
    const std::string V = kValue, O = kDest, C = "C", L = kLabel;
    const std::vector<std::pair<const char*, Signature>> commands = {
        // Commands written as the statement gives them.
        {"ADCIN", {V, O}},
        {"COUNT", {V, V, O}},
        {"ERASECODE", {V}},
        {"HPWM", {V, V, V}},
        {"NAP", {V}},
        {"PEEKCODE", {V, O}},
        {"POT", {V, V, O}},
        {"PULSIN", {V, V, O}},
        {"PULSOUT", {V, V}},
        {"PWM", {V, V, V}},
        {"RCTIME", {V, V, O}},
        {"READCODE", {V, O}},
        {"SLEEP", {V}},
        {"USBINIT", {}},
        {"WRITECODE", {V, V}},
        // Interrupt and debug handling.
        {"DISABLE", {}},
        {"ENABLE", {}},
        {"IDISABLE", {}},
        {"IENABLE", {}},
        {"DDISABLE", {}},
        {"DENABLE", {}},
        {"RESUME", {}},
        {"RESUME", {L}},
        {"ONINT", {L, L}},
        {"ONDEBUG", {L}},
        {"ICALL", {L}},
        {"DCALL", {L}},
        // POKECODE writes one code word per value; a location item gives ORG.
        {"ORG", {C}},
        {"POKECODE", {C}},
        // BUTTON: five parameter steps, then the variable and the label when there is one.
        {"BUTTONPIN", {V}},
        {"BUTTONDS", {V}},
        {"BUTTONDEL", {V}},
        {"BUTTONRATE", {V}},
        {"BUTTONTS", {V}},
        {"BUTTON", {O}},
        {"BUTTON", {O, L}},
        // FREQOUT: the second frequency is an operand only when written.
        {"FREQOUTPIN", {V}},
        {"FREQOUTTIME", {V}},
        {"FREQOUT", {V}},
        {"FREQOUT", {V, V}},
        {"DTMFPIN", {V}},
        {"DTMFONTIME", {V}},
        {"DTMFOFFTIME", {V}},
        {"DTMFOUT", {V}},
        {"SOUNDPIN", {V}},
        {"SOUND", {V, V}},
        // SHIFTOUT value, bits; SHIFTIN place, bits.
        {"SHIFTDATA", {V}},
        {"SHIFTCLOCK", {V}},
        {"SHIFTMODE", {V}},
        {"SHIFTOUT", {V, V}},
        {"SHIFTIN", {O, V}},
        // I2C: pins and count steps; every transfer takes the no-acknowledge label when given.
        {"I2CDATA", {V}},
        {"I2CCLOCK", {V}},
        {"I2CCOUNT", {V}},
        {"LCDINA", {V}},
        {"LCDIN", {O}},
        // USB endpoint, buffer, count (USBIN: receives the number of bytes), label if given.
        {"USBIN", {V, O, O}},
        {"USBIN", {V, O, O, L}},
        {"USBOUT", {V, O, V}},
        {"USBOUT", {V, O, V, L}},
        // X-10.
        {"XDPIN", {V}},
        {"XZPIN", {V}},
        {"XINTIME", {V}},
        {"XIN", {O}},
        {"XIN", {O, L}},
        {"XOUTHOUSE", {V}},
        {"XOUTKEY", {V}},
        {"XOUT", {V}},
    };
    for (const auto& [name, signature] : commands) t.push_back(Reserved(name, signature));

    const std::vector<std::pair<const char*, std::string>> i2c = {
        {"I2CWRITE", V},   {"I2CWRITES", V},   {"I2CREAD", O},      {"I2CREADS", O},
        {"I2CREADSTR", O}, {"I2CREADSTRS", O}, {"I2CWRITESTR", O}, {"I2CWRITESTRS", O},
    };
    for (const auto& [name, kinds] : i2c) {
        t.push_back(Reserved(name, {kinds}));
        t.push_back(Reserved(name, {kinds, L}));
    }
}

void AddFormattedIo(std::vector<MacroFamily>& t) {
    // One-operand steps: pins, modes, pace, timeouts, counts, number loads, terminators and the
    // "#" routines. The last group are names of the internal-name table no builder writes.
    for (const char* step :
         {"DEBUGCOUNT", "DEBUGNUM", "DEBUGSNUM", "DEBUGD",
          "DEBUGINTIME", "DEBUGINCOUNT", "DEBUGINCHAR", "DEBUGIND",
          "HSERINTIME", "HSERINCOUNT", "HSERINCHAR",
          "HSEROUTCOUNT", "HSEROUTNUM", "HSEROUTSNUM", "HSEROUTD",
          "HSERIN2TIME", "HSERIN2COUNT", "HSERIN2CHAR",
          "HSEROUT2COUNT", "HSEROUT2NUM", "HSEROUT2SNUM", "HSEROUT2D",
          "LCDOUTCOUNT", "LCDOUTNUM", "LCDOUTSNUM", "LCDOUTD",
          "SERIN2DPIN", "SERIN2FPIN", "SERIN2MODE", "SERIN2TIME", "SERIN2COUNT", "SERIN2CHAR",
          "SEROUT2DPIN", "SEROUT2FPIN", "SEROUT2MODE", "SEROUT2PACE", "SEROUT2TIME", "SEROUT2COUNT",
          "SEROUT2NUM", "SEROUT2SNUM",
          "OWPIN", "OWCOUNT", "OWINCHAR", "OWIND", "OWOUTD",
          "SERPIN", "SERMODE", "SERTIME",
          "HSERINNUM", "HSEROUTCHAR", "HSEROUTPACE", "HSEROUTTIME", "HSERIN2NUM", "HSEROUT2CHAR",
          "HSEROUT2PACE", "HSEROUT2TIME", "SERIN2NUM", "SEROUT2CHAR", "OWOUTCHAR"})
        t.push_back(Reserved(step, {kValue}));
    // OWMODE takes the statement's label when it has one; OWEND names it again.
    t.push_back(Reserved("OWMODE", {kValue}));
    t.push_back(Reserved("OWMODE", {kValue, kLabel}));
    t.push_back(Reserved("OWEND", {}));
    t.push_back(Reserved("OWEND", {kLabel}));
    // SERIN qualifiers: the character, the label the sequence restarts at, the timeout label.
    // SERIN items are places, SEROUT items values; the timeout label follows when given.
    for (const char* name : {"SERINQ", "SERINQD"}) {
        t.push_back(Reserved(name, {kValue, kLabel}));
        t.push_back(Reserved(name, {kValue, kLabel, kLabel}));
    }
    for (const char* name : {"SERIN", "SERIND"}) {
        t.push_back(Reserved(name, {kDest}));
        t.push_back(Reserved(name, {kDest, kLabel}));
    }
    for (const char* name : {"SEROUT", "SEROUTD"}) {
        t.push_back(Reserved(name, {kValue}));
        t.push_back(Reserved(name, {kValue, kLabel}));
    }
    // SEROUT2's count and number-load steps with a flow pin, with and without the timeout label.
    for (const char* step : {"SEROUT2COUNTF", "SEROUT2NUMF", "SEROUT2SNUMF"}) {
        t.push_back(Reserved(step, {kValue}));
        t.push_back(Reserved(step, {kValue, kLabel}));
    }
    for (const IoCommand& c : kIoCommands) AddItemRoutines(c, t);
}

}  // namespace genmac
