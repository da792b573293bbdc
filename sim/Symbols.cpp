// Reading a compiled program's listing, declaration comments and .COD directory.
#include "sim/Symbols.h"

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "sim/Text.h"

namespace fs = std::filesystem;

namespace qlx::sim {

// Works line by line from the table's heading to the end of the listing; a listing without the
// heading gives an empty map. When a name occurs twice, emplace keeps the first value.
std::map<std::string, std::string> ListingSymbols(const std::string& listing) {
    // gpasm repeats its page heading inside the table; those lines never take the shape
    // "name  value".
    std::map<std::string, std::string> symbols;
    const size_t table = listing.find("\nSYMBOL TABLE");
    if (table == std::string::npos) return symbols;
    std::istringstream in(listing.substr(table));
    // The name must start in the first column. The value keeps its inner blanks ("QL01, 000h") but
    // loses those at its end.
    static const std::regex entry(R"(^([A-Za-z_?.][A-Za-z0-9_?.]*)\s+(\S.*?)\s*$)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, entry)) symbols.emplace(m[1], m[2]);
    return symbols;
}

// Looks up one name after another until a value is an eight-digit address. With PORTB at 00000006,
// "_LED" leads over "_PORTB_0" to "PORTB, 000h", which sets bit 0, and then to address 6, giving
// {6, 0}.
std::optional<Location> FindLocation(const std::map<std::string, std::string>& symbols, const std::string& name) {
    static const std::regex number(R"(^[0-9A-Fa-f]{8}$)");
    static const std::regex bitForm(R"(^\s*([A-Za-z_?][A-Za-z0-9_?]*)\s*,\s*0*([0-9A-Fa-f]+)h\s*$)");
    static const std::regex alias(R"(^\s*([A-Za-z_?][A-Za-z0-9_?]*)\s*$)");
    std::string current = name;
    int bit = -1;
    // The limit of eight lookups ends the search when aliases name each other in a circle.
    for (int depth = 0; depth < 8; ++depth) {
        const auto it = symbols.find(current);
        if (it == symbols.end()) return std::nullopt;
        const std::string& value = it->second;
        std::smatch m;
        // This test comes before the alias test, because eight hex digits that begin with a letter
        // would also pass as a name.
        if (std::regex_match(value, m, number)) return Location{std::stoi(value, nullptr, 16), bit};
        if (std::regex_match(value, m, bitForm)) {
            // The bit number is remembered while the search goes on for the register's address.
            bit = std::stoi(m[2], nullptr, 16);
            current = m[1];
        } else if (std::regex_match(value, m, alias)) {
            current = m[1];
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<int64_t> SymbolNumber(const std::map<std::string, std::string>& symbols, const std::string& name) {
    static const std::regex number(R"(^[0-9A-Fa-f]{8}$)");
    std::string current = name;
    for (int depth = 0; depth < 8; ++depth) {
        const auto it = symbols.find(current);
        if (it == symbols.end()) return std::nullopt;
        // Eight digits are read as hexadecimal before ParseNumber sees them: "00000010" is 16, not
        // ten.
        if (std::regex_match(it->second, number)) return std::stoll(it->second, nullptr, 16);
        if (const auto v = ParseNumber(it->second)) return v;
        // Text that is no number is taken as another symbol's name; if there is none, the next
        // lookup ends with nullopt.
        current = Trim(it->second);
    }
    return std::nullopt;
}

namespace {

// The statement text of a source comment: "; PATH<blanks>\tNNNNN\tTEXT".
const std::regex kSourceComment(R"(^;\s+\S.*\t\s*\d{5}\t(.*)$)");
// Group 1 is the name, group 2 the text after VAR without a trailing ' comment: "N VAR WORD[4] '
// samples" gives N and "WORD[4]".
const std::regex kVarDecl(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s+VAR\s+([^'\r]*?)\s*(?:'.*)?$)", std::regex::icase);
// Group 2 is the array size. Further text needs a blank before it and is ignored, so a name such
// as WORDS is not mistaken for a type.
const std::regex kTypeDecl(R"(^(BIT|BYTE|WORD)\s*(?:\[\s*([^\]]+?)\s*\])?(\s+.*)?$)", std::regex::icase);
// Groups are the target's name, an index, and the whole chain of modifiers: "W.BYTE0" gives W, no
// index and ".BYTE0".
const std::regex kAliasDecl(R"(^([A-Za-z_][A-Za-z0-9_]*)\s*(\[[^\]]*\])?\s*((?:\.\s*[A-Za-z0-9_]+\s*)*)$)");

}  // namespace

std::map<std::string, Declaration> AsmDeclarations(const std::string& asmText) {
    // Aliases can name variables declared later: collect the texts first, then resolve.
    std::map<std::string, std::string> texts;
    std::istringstream in(asmText);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != ';' || !std::regex_match(line, m, kSourceComment)) continue;
        const std::string statement = m[1];
        std::smatch d;
        // Upper-case keys make the later lookups independent of case; the first declaration of a
        // name wins.
        if (std::regex_match(statement, d, kVarDecl)) texts.emplace(Upper(d[1]), d[2]);
    }
    std::map<std::string, Declaration> declarations;
    // Resolves a name by recursion through its alias targets and stores each result in
    // `declarations`, so a shared target is worked out once. The depth limit stops aliases that
    // refer to each other.
    std::function<std::optional<Declaration>(const std::string&, int)> resolve =
        [&](const std::string& name, int depth) -> std::optional<Declaration> {
        if (const auto done = declarations.find(name); done != declarations.end()) return done->second;
        const auto it = texts.find(name);
        if (it == texts.end() || depth > 8) return std::nullopt;
        std::smatch t;
        Declaration decl;
        if (std::regex_match(it->second, t, kTypeDecl)) {
            const std::string type = Upper(t[1]);
            decl.kind = type == "BIT" ? 'T' : type == "WORD" ? 'W' : 'B';
            if (t[2].matched) decl.count = static_cast<int>(ParseNumber(t[2]).value_or(0));
        } else if (std::regex_match(it->second, t, kAliasDecl)) {
            const std::string modifiers = Upper(t[3]);
            const auto target = resolve(Upper(t[1]), depth + 1);
            // A target without a declaration of its own, such as a device register, counts as a
            // byte.
            decl.kind = target ? target->kind : 'B';
            // Only an alias of the whole variable inherits the array size. For A VAR WORD[4], "B
            // VAR A" has 4 elements, while "C VAR A[1]" is a single word with count 0.
            if (!t[2].matched && target) decl.count = target->count;
            // The last modifier decides: a bit number or BITn names a bit, BYTEn or LOW/HIGHBYTE a
            // byte, LOW/HIGHWORD a word.
            const size_t dot = modifiers.find_last_of('.');
            if (dot != std::string::npos) {
                const std::string mod = Trim(modifiers.substr(dot + 1));
                // A modifier picks out one part, so the target's array size no longer applies.
                decl.count = 0;
                if (ParseNumber(mod) || mod.rfind("BIT", 0) == 0 || mod == "LOWBIT" || mod == "HIGHBIT")
                    decl.kind = 'T';
                else if (mod.find("BYTE") != std::string::npos)
                    decl.kind = 'B';
                else if (mod.find("WORD") != std::string::npos)
                    decl.kind = 'W';
            }
        } else {
            // Text of neither shape gets no entry, and ProgramInfo::Resolve then judges the kind
            // from the location alone.
            return std::nullopt;
        }
        declarations[name] = decl;
        return decl;
    };
    // The return value is not needed here, since resolve itself fills `declarations`.
    for (const auto& [name, text] : texts) resolve(name, 0);
    return declarations;
}

// "N[2]" gives index 2 and plain "N" gives -1. An index that is negative or not a number makes the
// whole reference invalid.
std::optional<VariableRef> ParseVariableRef(const std::string& text) {
    static const std::regex form(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?:\[\s*([^\]]+?)\s*\])?\s*$)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    VariableRef ref{m[1], -1};
    if (m[2].matched) {
        const auto index = ParseNumber(m[2]);
        if (!index || *index < 0) return std::nullopt;
        ref.index = static_cast<int>(*index);
    }
    return ref;
}

namespace {

// The symbol of that name ignoring case: BASIC names are case-insensitive, the listing keeps
// the spelling of the declaration.
std::optional<std::string> SymbolIgnoringCase(const std::map<std::string, std::string>& symbols,
                                              const std::string& name) {
    // The exact spelling is tried first; otherwise the first symbol in map order that matches
    // without regard to case is taken.
    if (symbols.count(name)) return name;
    const std::string upper = Upper(name);
    for (const auto& [symbol, value] : symbols)
        if (Upper(symbol) == upper) return symbol;
    return std::nullopt;
}

}  // namespace

// Combines the address from the listing with the kind and size from the declarations, then moves
// the address to the element asked for. `error` is written only on failure and must not be null
// then.
std::optional<Variable> ProgramInfo::Resolve(const VariableRef& ref, std::string* error) const {
    // A BASIC variable is "_NAME" in the assembler; a register of the device (PORTB) keeps its
    // own name.
    std::optional<std::string> symbol = SymbolIgnoringCase(symbols, "_" + ref.name);
    if (!symbol) symbol = SymbolIgnoringCase(symbols, ref.name);
    std::optional<Location> at = symbol ? FindLocation(symbols, *symbol) : std::nullopt;
    if (!at) {
        *error = "no variable " + ref.name + " in the program";
        return std::nullopt;
    }
    Variable v;
    v.name = ref.name;
    v.at = *at;
    if (const auto d = declarations.find(Upper(ref.name)); d != declarations.end()) {
        v.kind = d->second.kind;
        v.count = d->second.count;
        v.kindKnown = true;
    } else {
        // Without a declaration, a location with a bit number is surely a bit; anything else is
        // treated as a byte with its kind left unknown.
        v.kind = at->bit >= 0 ? 'T' : 'B';
        v.kindKnown = at->bit >= 0;
    }
    if (ref.index >= 0) {
        // Only a declared variable can be refused here. For an undeclared byte the size is
        // unknown, so the index is used as a plain byte offset.
        if (v.count == 0 && v.kindKnown) {
            *error = ref.name + " is not an array";
            return std::nullopt;
        }
        if (v.count > 0 && ref.index >= v.count) {
            *error = ref.name + "[" + std::to_string(ref.index) + "] is past the end of the array (" +
                     std::to_string(v.count) + " elements)";
            return std::nullopt;
        }
        if (v.kind == 'T') {
            // Bits are packed eight to a register: an array starting at bit 6 has its element 3 at
            // 6 + 3 = 9, which is bit 1 of the next register.
            const int bit = (v.at.bit < 0 ? 0 : v.at.bit) + ref.index;
            v.at = Location{v.at.address + bit / 8, bit % 8};
        } else {
            // A word takes two registers, so element 3 of a WORD array at 20h lies at 26h.
            v.at.address += ref.index * (v.kind == 'W' ? 2 : 1);
        }
        v.name += "[" + std::to_string(ref.index) + "]";
        // The result is now a single element, no longer an array.
        v.count = 0;
    }
    return v;
}

std::optional<int> ProgramInfo::LabelAddress(const std::string& label) const {
    const auto symbol = SymbolIgnoringCase(symbols, "_" + label);
    if (!symbol) return std::nullopt;
    const auto at = FindLocation(symbols, *symbol);
    // A symbol that leads to a single bit cannot be a code address.
    if (!at || at->bit >= 0) return std::nullopt;
    return at->address;
}

std::string CodProcessor(const std::string& codBytes) {
    // Directory block 0: the processor's name is a counted string at 0x1C5.
    constexpr size_t kAt = 0x1C5;
    // The length byte must exist before it is read; the next check then covers the characters
    // after it.
    if (codBytes.size() < kAt + 1) return {};
    const size_t length = static_cast<unsigned char>(codBytes[kAt]);
    // A length outside 1 to 8 is not accepted as a name. The empty result is what LoadProgram
    // reports as a file without a processor. A length byte of 7 followed by "16F628A" gives
    // "16f628a".
    if (length == 0 || length > 8 || codBytes.size() < kAt + 1 + length) return {};
    return Lower(codBytes.substr(kAt + 1, length));
}

namespace {

// A file beside `path` with another extension, found ignoring the extension's case.
std::optional<std::string> Beside(const fs::path& path, const std::string& extension) {
    // A bare file name has an empty parent path, which cannot be opened as a directory, so the
    // current one is named explicitly.
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string stem = path.stem().string();
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty loop and nullopt
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().stem().string() == stem && Lower(entry.path().extension().string()) == Lower(extension))
            return entry.path().string();
    return std::nullopt;
}

}  // namespace

// The .COD and the listing are required, and each failure sets `error` and returns nullopt. The
// assembler file is optional: without it `declarations` stays empty and kinds come from the
// locations.
std::optional<ProgramInfo> LoadProgram(const std::string& codFile, std::string* error) {
    ProgramInfo info;
    info.codFile = codFile;
    const auto cod = ReadWholeFile(codFile);
    if (!cod) {
        *error = "cannot read " + codFile;
        return std::nullopt;
    }
    info.device = Upper(CodProcessor(*cod));
    if (info.device.empty()) {
        *error = codFile + " names no processor (not a .COD file written by gpasm)";
        return std::nullopt;
    }
    const auto listingFile = Beside(codFile, ".lst");
    const auto listing = listingFile ? ReadWholeFile(*listingFile) : std::nullopt;
    if (!listing) {
        *error = "no listing (.lst) beside " + codFile + ": the variables and labels cannot be named";
        return std::nullopt;
    }
    info.symbols = ListingSymbols(*listing);
    if (const auto asmFile = Beside(codFile, ".asm"))
        if (const auto text = ReadWholeFile(*asmFile)) info.declarations = AsmDeclarations(*text);
    // Number searches info.symbols, so this must follow the reading of the listing. A missing,
    // zero or negative OSC keeps the default of 4, as CyclesPerUs needs a positive clock; OSC 20
    // gives 5 cycles per microsecond.
    if (const auto osc = info.Number("OSC"); osc && *osc > 0) info.oscMHz = static_cast<double>(*osc);
    return info;
}

}  // namespace qlx::sim
