// DEVICE lines and the program's own configuration.
//
// Why the compiler maps DEVICE options, not the assembler driver: the compiler knows the part,
// reports a wrong option as an error at the BASIC line that has it, and keeps the .ASM
// independent of the assembler. The options come from gputils' data for the part: the
// processor .INC, written by the device generator from `gpasm -s`, holds one symbol
// QLX_CFGn_DIRECTIVE_OPTION per option of configuration word n (the word with every other
// field's bits set). The fields of a directive are the bits its options differ in, so every
// part gputils knows is covered and no part is named here. The table below only relates the
// names programs write in DEVICE lines (XT_OSC, WDT_OFF, BOD_OFF, PROTECT_ON) to the directive
// and option names of gputils; it holds no device facts.
#include "memory/ConfigurationLines.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "diagnostics/LineReader.h"
#include "driver/CompileContext.h"
#include "driver/FindIncludeFile.h"
#include "driver/GlobalState.h"
#include "driver/Platform.h"

namespace qlx {

namespace {

struct Option {
    int word = 0;        // 1, 2, ...
    unsigned value = 0;  // the word with this option and every other bit set
};

struct PartConfig {
    bool loaded = false;
    std::map<std::string, std::map<std::string, Option>> directives;  // directive -> option
    std::map<std::string, unsigned> fields;  // directive -> the bits its options differ in
};

struct WordChoice {
    unsigned mask = 0;
    unsigned bits = 0;
};

bool s_programConfig = false;
std::map<int, WordChoice> s_deviceWords;
PartConfig s_part;

StateReset s_reset([] {
    s_programConfig = false;
    s_deviceWords.clear();
    s_part = PartConfig{};
});

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string FirstWord(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    size_t end = start;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    return Upper(text.substr(start, end - start));
}

// The part as programs name it: "16F628A" for pic16F628A, p16f628a and 16f628a alike.
std::string PartName(std::string name) {
    name = Upper(Trim(name));
    if (name.rfind("PIC", 0) == 0) name = name.substr(3);
    else if (name.size() > 1 && name[0] == 'P' && std::isdigit(static_cast<unsigned char>(name[1]))) name = name.substr(1);
    return name;
}

bool LooksLikePart(const std::string& word) {
    const std::string name = PartName(word);
    return name.size() >= 4 && std::isdigit(static_cast<unsigned char>(name[0])) &&
           std::isdigit(static_cast<unsigned char>(name[1])) && std::isalpha(static_cast<unsigned char>(name[2]));
}

// Reads the QLX_CFGn_DIRECTIVE_OPTION symbols of the processor .INC. gputils' directive names
// hold no '_', so the first one after the word number ends the directive.
void LoadPart() {
    if (s_part.loaded) return;
    s_part.loaded = true;
    std::string path = platform::UpperCase(g_ctx.pszProcessor + ".INC");
    FindIncludeFile(path, g_ctx);
    FILE* file = platform::OpenExisting(path, "r");
    if (file == nullptr) return;
    std::map<std::string, unsigned> allOnes;  // directive -> AND of its options' words
    std::string line;
    while (ReadLine(line, 4096, file)) {
        if (line.rfind("QLX_CFG", 0) != 0) continue;
        size_t pos = 7;
        int word = 0;
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) word = word * 10 + (line[pos++] - '0');
        if (word == 0 || pos >= line.size() || line[pos] != '_') continue;
        size_t nameEnd = pos + 1;
        while (nameEnd < line.size() && IsNameChar(line[nameEnd])) ++nameEnd;
        const std::string rest = line.substr(pos + 1, nameEnd - pos - 1);
        const size_t split = rest.find('_');
        if (split == std::string::npos) continue;
        const std::string directive = rest.substr(0, split), option = rest.substr(split + 1);
        const size_t hex = line.find("0x", nameEnd);
        if (hex == std::string::npos) continue;
        const unsigned value = static_cast<unsigned>(std::strtoul(line.c_str() + hex + 2, nullptr, 16));
        s_part.directives[directive][option] = Option{word, value};
        auto [it, fresh] = allOnes.try_emplace(directive, value);
        if (!fresh) it->second &= value;
    }
    std::fclose(file);
    for (const auto& [directive, value] : allOnes) s_part.fields[directive] = 0x3FFF & ~value;
}

// ---- DEVICE option names ----------------------------------------------------------------
// Oscillator names of DEVICE lines and the oscillator options of gputils that mean the same,
// in the order tried. INTRC_OSC alone is taken to leave the oscillator pins free for I/O (left
// to the implementer: that is what programs using it on small parts want). The PIC18 names
// follow (XT_XT, HSHP, INTIO67, INTOSCIO_EC, ...: the PIC18 parts' options of the same kind).
struct OscillatorName {
    const char* name;
    std::vector<const char*> options;
};
const OscillatorName kOscillators[] = {
    {"LP_OSC", {"LP", "LP_OSC"}},
    {"XT_OSC", {"XT", "XT_OSC", "XT_XT"}},
    {"HS_OSC", {"HS", "HS_OSC", "HSMP", "HSHP"}},
    {"HSPLL_OSC", {"HSPLL", "HSPLL_HS"}},
    {"EC_OSC", {"EC", "ECIO", "EC_OSC", "EXTCLK", "ECCLK"}},
    {"EXTCLK_OSC", {"EC", "ECIO", "EC_OSC", "EXTCLK", "ECCLK"}},
    {"RC_OSC", {"RC", "EXTRC", "EXTRCCLK", "EXTRC_CLKOUT", "ER_CLKOUT", "ERCLK"}},
    {"RC_OSC_CLKOUT", {"EXTRCCLK", "EXTRC_CLKOUT", "ER_CLKOUT", "ERCLK", "RC", "EXTRC"}},
    {"EXTRC_OSC_CLKOUT", {"EXTRCCLK", "EXTRC_CLKOUT", "ER_CLKOUT", "ERCLK", "RC", "EXTRC"}},
    {"ER_OSC_CLKOUT", {"ER_CLKOUT", "ERCLK", "EXTRCCLK", "EXTRC_CLKOUT"}},
    {"RC_OSC_NOCLKOUT", {"EXTRCIO", "EXTRC_NOCLKOUT", "ER_NOCLKOUT", "ERIO"}},
    {"EXTRC_OSC_NOCLKOUT", {"EXTRCIO", "EXTRC_NOCLKOUT", "ER_NOCLKOUT", "ERIO"}},
    {"ER_OSC", {"ER_NOCLKOUT", "ERIO", "EXTRCIO", "EXTRC_NOCLKOUT"}},
    {"ER_OSC_NOCLKOUT", {"ER_NOCLKOUT", "ERIO", "EXTRCIO", "EXTRC_NOCLKOUT"}},
    {"INTRC_OSC", {"INTOSCIO", "INTRCIO", "INTRC_NOCLKOUT", "INTOSC", "INTIO67", "IRCIO67", "INTOSCIO_EC"}},
    {"INTRC_OSC_NOCLKOUT", {"INTOSCIO", "INTRCIO", "INTRC_NOCLKOUT", "INTOSC", "INTIO67", "IRCIO67", "INTOSCIO_EC"}},
    {"INTOSC_OSC_NOCLKOUT", {"INTOSCIO", "INTRCIO", "INTRC_NOCLKOUT", "INTOSC", "INTIO67", "IRCIO67", "INTOSCIO_EC"}},
    {"INTRC_OSC_CLKOUT", {"INTOSCCLK", "INTRCCLK", "INTRC_CLKOUT", "INTIO7", "IRCIO7", "INTOSC_EC"}},
    {"INTOSC_OSC_CLKOUT", {"INTOSCCLK", "INTRCCLK", "INTRC_CLKOUT", "INTIO7", "IRCIO7", "INTOSC_EC"}},
};

// Setting names of DEVICE lines and the directives of gputils they may be called there.
struct SettingName {
    const char* name;
    std::vector<const char*> directives;
};
const SettingName kSettings[] = {
    {"WDT", {"WDTE", "WDT", "WDTEN"}},       {"PWRT", {"PWRTE", "PWRT", "PWRTEN"}},
    {"BOD", {"BOREN", "BODEN", "BOR", "BOD"}}, {"BOR", {"BOREN", "BODEN", "BOR", "BOD"}},
    {"BODEN", {"BOREN", "BODEN"}},           {"MCLR", {"MCLRE", "MCLR"}},
    {"PROTECT", {"CP"}},                     {"CODE_PROTECT", {"CP"}},
    {"WRT", {"WRT", "WRTEN"}},
};

struct Choice {
    std::string directive;
    Option option;
};

std::optional<Choice> Find(const std::string& directive, const std::string& option) {
    auto d = s_part.directives.find(directive);
    if (d == s_part.directives.end()) return std::nullopt;
    auto o = d->second.find(option);
    if (o == d->second.end()) return std::nullopt;
    return Choice{directive, o->second};
}

std::optional<Choice> OscillatorChoice(const std::vector<const char*>& options) {
    for (const char* directive : {"FOSC", "OSC", "FOSC0"})
        for (const char* option : options)
            if (auto c = Find(directive, option)) return c;
    return std::nullopt;
}

std::optional<Choice> Resolve(std::string name) {
    if (!name.empty() && name[0] == '_') name = name.substr(1);
    for (const OscillatorName& o : kOscillators)
        if (name == o.name) return OscillatorChoice(o.options);
    const size_t split = name.rfind('_');
    if (split == std::string::npos || split == 0 || split + 1 == name.size()) return std::nullopt;
    const std::string setting = name.substr(0, split), value = name.substr(split + 1);
    std::vector<std::string> directives;
    for (const SettingName& s : kSettings)
        if (setting == s.name)
            for (const char* d : s.directives) directives.push_back(d);
    // Any other setting by gputils' own directive name (FCMEN_OFF, CCPMX_RB3, FOSC_XT).
    directives.push_back(setting);
    std::vector<std::string> values{value};
    if (value == "ON") values.push_back("ALL");
    for (const std::string& d : directives)
        for (const std::string& v : values)
            if (auto c = Find(d, v)) return c;
    return std::nullopt;
}

// The options of a DEVICE line: the words after DEVICE, separated by commas.
std::vector<std::string> DeviceWords(const std::string& text) {
    std::string rest = text;
    size_t at = Upper(rest).find("DEVICE");
    rest = rest.substr(at + 6);
    // An assembler comment ends the line's options.
    size_t comment = rest.find(';');
    if (comment != std::string::npos) rest = rest.substr(0, comment);
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        if (comma == std::string::npos) comma = rest.size();
        std::string word = Trim(rest.substr(start, comma - start));
        if (!word.empty()) words.push_back(word);
        start = comma + 1;
    }
    return words;
}

}  // namespace

void NoteAssemblerText(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::string word = FirstWord(line);
        const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        // In column 1 CONFIG would be a label; __CONFIG and __FUSES are directives anywhere.
        if (word == "__CONFIG" || word == "__FUSES" || (word == "CONFIG" && indented)) s_programConfig = true;
        start = end + 1;
    }
}

bool IsDeviceLine(const std::string& text) { return FirstWord(text) == "DEVICE"; }

std::string DeviceLine(const Site& site, const std::string& text) {
    if (g_ctx.nPass == 0) return {};
    LoadPart();
    const std::string part = PartName(g_ctx.pszProcessor);
    std::vector<std::string> words = DeviceWords(text);
    if (!words.empty() && LooksLikePart(words.front())) {
        if (PartName(words.front()) != part)
            g_writer.WarningFileLine(site.line, site.file, "@ DEVICE names the %s; the program is compiled for the %s.",
                                     PartName(words.front()).c_str(), part.c_str());
        words.erase(words.begin());
    }
    for (const std::string& word : words) {
        std::optional<Choice> c = Resolve(Upper(word));
        if (!c) {
            g_writer.ErrorFileLine(site.line, site.file, "@ DEVICE option %s: the %s has no such configuration option.",
                                   word.c_str(), part.c_str());
            continue;
        }
        const unsigned field = s_part.fields[c->directive];
        WordChoice& w = s_deviceWords[c->option.word];
        w.mask |= field;
        w.bits = (w.bits & ~field) | (c->option.value & field);
    }
    return ";" + text;
}

void WriteConfigurationSettings() {
    if (!s_programConfig && s_deviceWords.empty()) return;
    if (s_programConfig && !s_deviceWords.empty())
        g_writer.Warning("@ DEVICE options are not written: the program writes its own configuration.");
    g_writer.LineFeeds(1);
    if (s_programConfig) {
        g_writer.Comment("The program writes its own configuration.");
        g_writer.LineFeeds(1);
        g_writer.String("QLX_PROGRAM_CONFIG\tEQU\t1");
    } else {
        g_writer.Comment("Configuration options of the DEVICE lines.");
    }
    for (const auto& [word, choice] : s_deviceWords) {
        g_writer.LineFeeds(1);
        g_writer.String(Format("QLX_DEVICE_MASK%d\tEQU\t0x%04X", word, choice.mask));
        g_writer.LineFeeds(1);
        g_writer.String(Format("QLX_DEVICE_BITS%d\tEQU\t0x%04X", word, choice.bits));
    }
    g_writer.LineFeeds(1);
}

}  // namespace qlx
