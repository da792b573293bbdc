// Reading the manual and its marked examples, and the lists it must cover taken from the
// compiler's and the library's sources, so that what others add is caught.
#include "docs/DocsSupport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace qlx::docs {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so callers that read optional
// files, such as a part's .INC, need no check of their own. Binary mode keeps the bytes as they
// are on disk.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The map sorts by file name, so the examples and their numbering do not depend on the order in
// which the directory is listed. With the error code passed to the iterator, a missing docs
// directory gives an empty map instead of an exception.
std::map<std::string, std::string> ManualFiles() {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(QLX_SOURCE_DIR) / "docs", ec))
        if (entry.path().extension() == ".md") files[entry.path().filename().string()] = ReadText(entry.path().string());
    return files;
}

std::string Chapter(const std::string& name) { return ReadText(std::string(QLX_SOURCE_DIR) + "/docs/" + name); }

namespace {

// A newline at the end of the text adds no empty last line, so an index plus one is the line
// number an editor shows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value of key="..." or key=word in a marker line; "" when absent.
std::string Attribute(const std::string& marker, const std::string& key) {
    std::smatch m;
    // The quoted form is tried first because only it may hold spaces: sim="a b" gives both words,
    // while the bare form ends at a space or a quote, so part=16F628A gives 16F628A. The key goes
    // into the pattern as it is and must hold no regex characters.
    std::regex quoted("\\b" + key + "=\"([^\"]*)\"");
    if (std::regex_search(marker, m, quoted)) return m[1];
    std::regex bare("\\b" + key + "=([^\\s\"]+)");
    if (std::regex_search(marker, m, bare)) return m[1];
    return {};
}

// The body of the fenced block starting at lines[i] (a ``` line); i moves past its end.
std::string FencedBlock(const std::vector<std::string>& lines, size_t& i) {
    // On return i stands on the closing fence itself, or at lines.size() when no fence closes the
    // block. The caller counts on this when it starts looking for the output at the next line.
    // Each body line gets its newline back, the last one too.
    std::string body;
    for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) body += lines[i] + "\n";
    return body;
}

// Makes a name of letters, digits and underscores only, with each run of other characters turned
// into one underscore. The file commands.md, the heading "FOR .. NEXT" and the count 2 give
// commands_FOR_NEXT_2.
std::string TestName(const std::string& file, const std::string& heading, int count) {
    std::string name;
    for (char c : file.substr(0, file.find('.')) + "_" + heading)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (!name.empty() && name.back() != '_') name += '_';
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name + "_" + std::to_string(count);
}

}  // namespace

// Goes through each file line by line, remembers the last heading, and builds an Example at each
// marker. A marker whose block is absent still gives an entry, with an empty source, so that it is
// not lost silently.
std::vector<Example> ManualExamples() {
    std::vector<Example> examples;
    std::map<std::string, int> seen;
    for (const auto& [file, text] : ManualFiles()) {
        const std::vector<std::string> lines = Lines(text);
        std::string heading;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.rfind("#", 0) == 0) heading = line.substr(line.find_first_not_of("# "));
            if (line.rfind("<!-- example", 0) != 0) continue;
            Example e;
            e.file = file;
            e.heading = heading;
            e.part = Attribute(line, "part");
            e.sim = Attribute(line, "sim");
            e.error = Attribute(line, "error");
            size_t j = i + 1;
            // The block must start on the very next line; even an empty line between marker and
            // fence counts as a missing block.
            if (j >= lines.size() || lines[j].rfind("```basic", 0) != 0) {
                e.line = static_cast<int>(i + 1);  // a marker without its block: the test reports it
            } else {
                e.line = static_cast<int>(j + 1);
                e.source = FencedBlock(lines, j);
                // The shown result follows within a few lines (a sentence may introduce it),
                // before any other block, heading or example.
                size_t k = j + 1;
                // Here j is the closing fence, so the output marker may stand one to five lines
                // below it. With the fence at index 10, the loop passes over at most indexes 11 to
                // 14 and stops at 15 at the latest, and the test below then looks at that line.
                while (k < lines.size() && k <= j + 4 && lines[k].rfind("<!-- output", 0) != 0 &&
                       lines[k].rfind("```", 0) != 0 && lines[k].rfind("#", 0) != 0 && lines[k].rfind("<!--", 0) != 0)
                    ++k;
                // The marker alone is not enough: a fence must follow it directly, or the kind and
                // the output both stay empty.
                if (k + 1 < lines.size() && lines[k].rfind("<!-- output", 0) == 0 && lines[k + 1].rfind("```", 0) == 0) {
                    // The text "<!-- output" is 11 characters long, so the first word read after
                    // it is the kind: "<!-- output lcd -->" gives lcd.
                    std::istringstream words(lines[k].substr(11));
                    words >> e.outputKind;
                    size_t fence = k + 1;
                    e.output = FencedBlock(lines, fence);
                }
            }
            // The counter's key is the finished name with count 0, not the raw heading, so two
            // headings that differ only in punctuation share one counter. The first such example
            // ends in _1 and the next in _2, which keeps the names distinct.
            e.name = TestName(file, heading, ++seen[TestName(file, heading, 0)]);
            examples.push_back(e);
        }
    }
    return examples;
}

std::vector<std::string> UnmarkedExamples() {
    std::vector<std::string> unmarked;
    for (const auto& [file, text] : ManualFiles()) {
        const std::vector<std::string> lines = Lines(text);
        bool inFence = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("```", 0) != 0) continue;
            // Opening and closing fences look alike when they are bare, so inFence tells them
            // apart; only an opening one can start an example. The test for i == 0 guards the look
            // at the line before.
            if (!inFence && lines[i].rfind("```basic", 0) == 0 && (i == 0 || lines[i - 1].rfind("<!-- example", 0) != 0))
                unmarked.push_back(file + ":" + std::to_string(i + 1));
            inFence = !inFence;
        }
    }
    return unmarked;
}

// Works on the source as text: each table runs from its opening brace to the first "};" after it.
// The patterns depend on how the tables are laid out, so a declaration spaced differently from
// "Word kName[] = {" is not found.
std::map<std::string, std::vector<std::string>> KeywordTables() {
    const std::string text = ReadText(std::string(QLX_SOURCE_DIR) + "/frontend/Keywords.cpp");
    std::map<std::string, std::vector<std::string>> tables;
    std::regex table("Word (k\\w+)\\[\\] = \\{");
    // Takes only a string that comes right after a brace and before a comma, which is the first
    // field of a row; later strings in the same row do not match.
    std::regex entry("\\{\\s*\"([A-Z0-9_]+)\"\\s*,");
    for (std::sregex_iterator t(text.begin(), text.end(), table), last; t != last; ++t) {
        const size_t start = t->position(0) + t->length(0);
        const std::string body = text.substr(start, text.find("};", start) - start);
        // Indexing creates the entry at once, so a table without matching words is still listed,
        // with an empty vector. Words keep their source order, and a repeated one is kept once.
        std::vector<std::string>& words = tables[(*t)[1]];
        for (std::sregex_iterator it(body.begin(), body.end(), entry); it != last; ++it)
            if (std::find(words.begin(), words.end(), (*it)[1].str()) == words.end()) words.push_back((*it)[1]);
    }
    return tables;
}

// The count is checked first, so an unknown table name gives an empty list.
std::vector<std::string> KeywordTable(const std::string& table) {
    auto tables = KeywordTables();
    return tables.count(table) ? tables[table] : std::vector<std::string>{};
}

std::vector<std::string> ConditionalDirectives() {
    const std::string text = ReadText(std::string(QLX_SOURCE_DIR) + "/frontend/Conditionals.cpp");
    std::vector<std::string> words;
    // Finds directives by the comparisons that recognise them, so a directive added as another
    // word == "..." test is picked up without a change here.
    std::regex directive("word == \"([A-Z]+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), directive), last; it != last; ++it)
        if (std::find(words.begin(), words.end(), (*it)[1].str()) == words.end()) words.push_back((*it)[1]);
    // The pattern above sees only words compared with word ==. This one is searched for as plain
    // text anywhere in the file and goes last.
    if (text.find("ENDCONFIG") != std::string::npos) words.push_back("ENDCONFIG");
    return words;
}

std::vector<std::string> NumberFormatStems() {
    const std::string text = ReadText(std::string(QLX_SOURCE_DIR) + "/frontend/Keywords.cpp");
    std::vector<std::string> stems;
    size_t start = text.find("BuildNumberFormats()");
    size_t end = text.find("return words;", start);
    // When the first search fails, the second starts at npos and fails too, so either missing end
    // gives an empty list instead of a bad slice.
    if (start == std::string::npos || end == std::string::npos) return stems;
    const std::string body = text.substr(start, end - start);
    // Only literals made wholly of capital letters match. Unlike KeywordTables, this keeps
    // repeats.
    std::regex word("\"([A-Z]+)\"");
    for (std::sregex_iterator it(body.begin(), body.end(), word), last; it != last; ++it) stems.push_back((*it)[1]);
    return stems;
}

namespace {

std::string Unescape(const std::string& literal) {
    std::string out;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        char c = literal[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// The first string literal in `args` with the literals written right after it.
bool FirstLiteral(const std::string& args, std::string& text) {
    size_t i = args.find('"');
    if (i == std::string::npos) return false;
    text.clear();
    // Joins neighbouring literals as the C++ compiler does: "bad " "value" gives "bad value". The
    // first thing that is neither white space nor a quote, such as a comma or a macro name, ends
    // the text.
    while (i < args.size() && args[i] == '"') {
        size_t j = i + 1;
        while (j < args.size() && args[j] != '"') j += args[j] == '\\' ? 2 : 1;
        text += Unescape(args.substr(i + 1, j - i - 1));
        i = args.find_first_not_of(" \t\n", j + 1);
        if (i == std::string::npos) break;
    }
    return true;
}

// The argument text of the call whose '(' is at `open`.
std::string CallArguments(const std::string& s, size_t open) {
    // Parentheses inside string and character literals are stepped over and not counted, so in
    // Error("(%s", f(x)) the result runs up to the last parenthesis. If the call never closes, the
    // result is empty.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            for (++i; i < s.size() && s[i] != '"'; i += s[i] == '\\' ? 2 : 1) {
            }
        } else if (c == '\'') {
            for (++i; i < s.size() && s[i] != '\''; i += s[i] == '\\' ? 2 : 1) {
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return s.substr(open + 1, i - open - 1);
        }
    }
    return {};
}

// The source text without its comments, strings and character literals kept.
std::string WithoutComments(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Literals are tested before comments, so a // inside a string does not start one. The
        // scan also stops at a line end, which keeps a stray quote from swallowing the lines after
        // it.
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            out += s.substr(i, j - i + 1);
            i = j;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            // Points at the closing slash, which the loop's own step then passes. A comment that
            // never ends drops the rest of the text.
            i = end == std::string::npos ? s.size() : end + 1;
            // The space keeps the words on both sides of the comment from running together into
            // one name.
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<fs::path> CompilerSources() {
    std::vector<fs::path> files;
    for (const char* dir : {"driver", "diagnostics", "frontend", "parser", "symbols", "memory", "codegen",
                            "macropass", "cod"}) {
        // A directory that is not there adds no files. Subdirectories are not searched, so sources
        // in a new one need their own entry in the list above.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::path(QLX_SOURCE_DIR) / dir, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h" || ext == ".y") files.push_back(entry.path());
        }
    }
    return files;
}

}  // namespace

std::set<std::string> CompilerMessages() {
    // The message functions: every function whose name says it reports (Error, Warning,
    // Fatal, Report), and the helpers that take the text as a parameter named `message`.
    std::set<std::string> reporters;
    std::vector<std::string> sources;
    // Comments go first because a call quoted in one would count as a message, and an apostrophe
    // in one would upset the matching of quotes in CallArguments.
    for (const fs::path& p : CompilerSources()) sources.push_back(WithoutComments(ReadText(p.string())));
    std::regex helper("\\b([A-Za-z_]\\w*)\\s*\\([^()]*const char\\s*\\*\\s*message\\b");
    // All sources are searched for helpers before any call is looked at, since a helper declared
    // in one file may be called from another.
    for (const std::string& s : sources)
        for (std::sregex_iterator it(s.begin(), s.end(), helper), last; it != last; ++it) reporters.insert((*it)[1]);
    // This matches every name before a parenthesis, declarations and keywords such as if included.
    // Most drop out by name, and the rest when their arguments hold no string literal.
    std::regex call("\\b([A-Za-z_]\\w*)\\s*\\(");
    std::set<std::string> messages;
    for (const std::string& s : sources) {
        for (std::sregex_iterator it(s.begin(), s.end(), call), last; it != last; ++it) {
            const std::string name = (*it)[1];
            const bool printer = name == "printf" || name == "fprintf" || name == "ConsolePrint" || name == "fputs";
            std::string lower;
            for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool reporter = reporters.count(name) != 0 || lower.find("error") != std::string::npos ||
                                  lower.find("warning") != std::string::npos || lower.find("fatal") != std::string::npos ||
                                  lower.find("report") != std::string::npos;
            if (!printer && !reporter) continue;
            std::string text;
            // The match ends with the parenthesis, so its position plus its length minus one is
            // the index CallArguments needs.
            if (!FirstLiteral(CallArguments(s, it->position(0) + it->length(0) - 1), text)) continue;
            text = Trim(text);
            // Printing functions also carry ordinary output, so their text counts only if it holds
            // one of these words in this exact case. Texts of reporting functions are taken
            // without this test.
            if (printer && text.find("ERROR") == std::string::npos && text.find("WARNING") == std::string::npos &&
                text.find("Error") == std::string::npos)
                continue;
            // Pass-through formats ("%s") and line prefixes carry no text of their own.
            if (std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) <
                3)
                continue;
            if (text == "%s" || text.rfind("%s\t", 0) == 0) continue;
            messages.insert(text);
        }
    }
    return messages;
}

std::set<std::string> LibraryDefines() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(QLX_SOURCE_DIR) / "lib", ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".LIB" || ext == ".INC" || ext == ".BAS") files.push_back(entry.path());
    }
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QLX_SOURCE_DIR) / "libgen", ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".cpp" || ext == ".h") files.push_back(entry.path());
    }
    // The build's own support files too: processor files may be generated there.
    for (const auto& entry : fs::directory_iterator(fs::path(QLX_BUILD_DIR), ec))
        if (entry.path().extension() == ".INC") files.push_back(entry.path());
    std::set<std::string> names, headers;
    // The name must be on the same line as the test, after blanks or an opening parenthesis, so
    // both "ifdef NAME" and "defined(NAME)" match.
    std::regex test("\\b(?:ifdef|ifndef|defined)\\b[ \\t(]+([A-Za-z_]\\w*)");
    std::regex header("(?:INCLUDE|#include)\\s*[\"<](p[0-9a-z]+\\.inc)[\">]", std::regex::icase);
    for (const fs::path& p : files) {
        const std::string s = ReadText(p.string());
        for (std::sregex_iterator it(s.begin(), s.end(), test), last; it != last; ++it) {
            const std::string name = (*it)[1];
            if (name.rfind("QLX", 0) == 0 || name.rfind("QL_", 0) == 0 || name.size() < 3) continue;
            // A name ending in _USED is left out, for example DELAY_USED; the size test keeps a
            // bare _USED from matching and the subtraction from going below zero.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, "_USED") == 0) continue;
            if (!std::isupper(static_cast<unsigned char>(name[0]))) continue;
            names.insert(name);
        }
        for (std::sregex_iterator it(s.begin(), s.end(), header), last; it != last; ++it) headers.insert((*it)[1]);
    }
    // Register and bit names of gpasm's device headers are tested to tell parts apart.
    std::set<std::string> deviceNames;
    for (const std::string& h : headers) {
        // A header that is not installed reads as empty, so without gputils the device names stay
        // in the result.
        std::istringstream in(ReadText("/usr/share/gputils/header/" + h));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string name, directive;
            // Takes the first word of lines whose second word is EQU; blank lines and comments
            // fail one of the two tests.
            if (words >> name >> directive && (directive == "EQU" || directive == "equ")) deviceNames.insert(name);
        }
    }
    // Done only after all files are read, because the file that includes a header need not be the
    // one that tests its names.
    for (const std::string& d : deviceNames) names.erase(d);
    return names;
}

}  // namespace qlx::docs

namespace qlx::docs {

namespace {

struct Part {
    std::string name;
    std::string library;
    long ram = 0;
    // Stays -1 when the .BAS has no EEPROM line; the table then shows "none" unless the .INC gives
    // a size.
    long eeprom = -1;
    std::map<std::string, std::string> equ;  // QLX_ facts of the .INC
};

// Reads decimal, 0x and $ numbers: "$7F" and "0x7F" both give 127. Text that does not start with a
// number, or a value too large for a long, gives -1, which callers must tell from a real value.
long Number(const std::string& text) {
    std::string t = text;
    int base = 10;
    if (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0) {
        t = t.substr(2);
        base = 16;
    } else if (!t.empty() && t[0] == '$') {
        t = t.substr(1);
        base = 16;
    }
    try {
        return std::stol(t, nullptr, base);
    } catch (...) {
        return -1;
    }
}

bool ReadPart(const fs::path& bas, Part& part) {
    std::istringstream in(ReadText(bas.string()));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        static const std::regex bank("^\\s*BANK(?:[0-9]+|A)\\s+(\\$?[0-9A-Fa-fx]+)\\s*,\\s*(\\$?[0-9A-Fa-fx]+)");
        static const std::regex eeprom("^\\s*EEPROM\\s+(\\$?[0-9A-Fa-fx]+)\\s*,\\s*(\\$?[0-9A-Fa-fx]+)");
        static const std::regex library("^\\s*LIBRARY\\s+\"([^\"]+)\"");
        // Both ends belong to the bank, hence the one added, and the banks add up: BANK0 $20, $7F
        // gives 127 - 32 + 1 = 96 bytes.
        if (std::regex_search(line, m, bank)) part.ram += Number(m[2]) - Number(m[1]) + 1;
        else if (std::regex_search(line, m, eeprom)) part.eeprom = Number(m[2]) - Number(m[1]) + 1;
        else if (std::regex_search(line, m, library)) part.library = m[1];
    }
    // The facts come from the file with the same stem beside the .BAS. If it is missing, equ stays
    // empty and the part is refused below.
    fs::path inc = bas;
    inc.replace_extension(".INC");
    std::istringstream incText(ReadText(inc.string()));
    for (std::string line; std::getline(incText, line);) {
        std::istringstream words(line);
        std::string name, directive, value;
        if (words >> name >> directive >> value && (directive == "EQU" || directive == "equ") && name.rfind("QLX_", 0) == 0)
            part.equ[name] = value;
    }
    // A file without a LIBRARY line or without a QLX_ fact is not taken as a part, so other .BAS
    // files in the directory stay out of the table.
    return !part.library.empty() && !part.equ.empty();
}

// An unknown library is shown under its own name, so a new one still appears in the table.
std::string Family(const std::string& library) {
    if (library == "QLX14") return "14-bit";
    if (library == "QLX14E") return "enhanced 14-bit";
    if (library == "QLX18") return "PIC18";
    if (library == "QLX12") return "12-bit";
    return library;
}

// Keeps an unknown fact apart from a negative one: no entry gives "?", while zero or a value that
// Number cannot read gives "no".
std::string YesNo(const Part& p, const std::string& key) {
    auto it = p.equ.find(key);
    if (it == p.equ.end()) return "?";
    return Number(it->second) > 0 ? "yes" : "no";
}

// "PORTB (0..7)" from the port's name and the mask of its pins, numbered from `first`.
std::string Pins(const Part& p, const std::string& port, const std::string& mask, int first) {
    auto name = p.equ.find(port);
    if (name == p.equ.end()) return "none";
    // Without a mask the port counts as having all eight pins.
    long bits = p.equ.count(mask) ? Number(p.equ.at(mask)) : 0xFF;
    // RB0 for a bit of PORTB, GP0 for one of GPIO.
    const std::string& portName = name->second;
    std::string letter = portName.rfind("PORT", 0) == 0 ? "R" + portName.substr(4) : portName == "GPIO" ? "GP" : portName;
    std::string out;
    // Each run of set bits becomes one range, with pin numbers counted from first and port bits
    // from 0. Mask $CF on PORTA with first 8 gives "8..11 RA0..RA3, 14..15 RA6..RA7", since bits 4
    // and 5 are clear.
    for (int b = 0; b < 8;) {
        if (!(bits & (1 << b))) {
            ++b;
            continue;
        }
        int e = b;
        while (e + 1 < 8 && (bits & (1 << (e + 1)))) ++e;
        if (!out.empty()) out += ", ";
        out += std::to_string(first + b) + (e > b ? ".." + std::to_string(first + e) : "") + " " + letter +
               std::to_string(b) + (e > b ? ".." + letter + std::to_string(e) : "");
        b = e + 1;
    }
    return out.empty() ? "none" : out;
}

}  // namespace

// Reads each part from its .BAS and .INC pair and writes one Markdown row for it. A directory that
// cannot be opened gives the two header lines alone.
std::string PartsChapter(const std::string& dir) {
    std::vector<Part> parts;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".BAS") continue;
        Part p;
        p.name = entry.path().stem().string();
        if (p.name == "QLXPROC") continue;  // the default processor file names another part's
        if (ReadPart(entry.path(), p)) parts.push_back(p);
    }
    // Directory order is not defined, so without the sort the same files could give a different
    // text on another machine.
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.name < b.name; });
    std::ostringstream out;
    out << "| Part | Family | Program words | Code pages | RAM for variables | Data EEPROM | UART | ADC | CCP | "
           "Pins 0..7 | Pins 8..15 |\n";
    out << "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Part& p : parts) {
        long end = p.equ.count("QLX_CODE_END") ? Number(p.equ.at("QLX_CODE_END")) : -1;
        // PIC18 parts address program memory by bytes, two to a word.
        if (end >= 0 && p.library == "QLX18") end = (end + 1) / 2 - 1;
        // The size in the .INC wins over the range counted from the .BAS.
        long eeprom = p.equ.count("QLX_EEPROM_SIZE") ? Number(p.equ.at("QLX_EEPROM_SIZE")) : p.eeprom;
        out << "| " << p.name << " | " << Family(p.library) << " | " << (end >= 0 ? std::to_string(end + 1) : "?")
            << " | " << (p.equ.count("QLX_PAGES") ? p.equ.at("QLX_PAGES") : "?") << " | " << p.ram << " bytes | "
            << (eeprom > 0 ? std::to_string(eeprom) + " bytes" : "none") << " | " << YesNo(p, "QLX_HAS_UART") << " | "
            << YesNo(p, "QLX_HAS_ADC") << " | " << YesNo(p, "QLX_HAS_CCP") << " | "
            << Pins(p, "QLX_PORT0", "QLX_PINS0", 0) << " | " << Pins(p, "QLX_PORT1", "QLX_PINS1", 8) << " |\n";
    }
    return out.str();
}

}  // namespace qlx::docs
