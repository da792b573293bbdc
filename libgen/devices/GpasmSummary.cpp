// GpasmSummary.cpp: runs gpasm for its part lists and its per-part summary (`gpasm -s`) and reads
// what they print; the only place gendev starts another program.
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>

#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

// gpasm's standard output and error together. Part names come from gpasm's own list and hold
// only letters and digits, so the command line needs no quoting beyond the program's path.
std::string Run(const std::string& command) {
    // The pointer's deleter closes the pipe on every way out, exceptions included. The exit status
    // is not kept, so callers judge a run by its text alone.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) throw ReadError("cannot run: " + command);
    std::string text;
    std::array<char, 4096> chunk{};
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) text.append(chunk.data(), n);
    return text;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// "Name : value" lines; the key keeps its inner blanks ("Bank Size").
bool SplitKey(const std::string& line, std::string& key, std::string& value) {
    // Only the first colon splits, so a value may hold further colons.
    size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = Trim(line.substr(0, colon));
    value = Trim(line.substr(colon + 1));
    return true;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

// Takes the number forms of gputils' files and output: H'7F' is 127, D'10' is 10, B'101' is 5,
// 0x2007 is 8199, 80h is 128, and bare digits are decimal. Anything else throws ReadError, which
// ReadDeviceHeader relies on to skip an EQU of an expression.
int ParseNumber(const std::string& raw) {
    std::string text = Trim(raw);
    // Cuts `from` characters off the front and `drop` off the end: for H'7F', body(2, 1) gives
    // "7F".
    auto body = [&](size_t from, size_t drop) { return text.substr(from, text.size() - from - drop); };
    size_t used = 0;
    int value = 0;
    std::string digits;
    int base = 16;
    // More than three characters means at least one digit stands between the quotes.
    if (text.size() > 3 && (text[0] == 'H' || text[0] == 'h') && text[1] == '\'') {
        digits = body(2, 1);
    } else if (text.size() > 3 && (text[0] == 'D' || text[0] == 'd') && text[1] == '\'') {
        digits = body(2, 1), base = 10;
    } else if (text.size() > 3 && (text[0] == 'B' || text[0] == 'b') && text[1] == '\'') {
        digits = body(2, 1), base = 2;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits = body(2, 0);
    } else if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        digits = body(0, 1);
    } else {
        digits = text, base = 10;
    }
    try {
        // stoi throws on text without digits and on values too large for int; both become
        // ReadError below.
        value = std::stoi(digits, &used, base);
    } catch (const std::exception&) {
        throw ReadError("not a number: " + raw);
    }
    // stoi stops quietly at the first character it can't use: "12+1" gives 12 with 2 of 4
    // characters used, so it is refused here.
    if (used != digits.size()) throw ReadError("not a number: " + raw);
    return value;
}

// Every blank-separated word gpasm prints counts as one part name; `option` is joined straight to
// -l, as in "-l14".
std::vector<std::string> ListParts(const Gputils& tools, const std::string& option) {
    std::istringstream in(Run(Quoted(tools.gpasm) + " -l" + option));
    std::vector<std::string> parts;
    std::string word;
    while (in >> word) parts.push_back(word);
    if (parts.empty()) throw ReadError("gpasm -l" + option + " listed no parts");
    return parts;
}

std::string GpasmVersion(const Gputils& tools) {
    // "gpasm-1.4.0 #1107 (Jan  1 2021)"
    std::string text = Trim(Run(Quoted(tools.gpasm) + " -v"));
    if (text.rfind("gpasm-", 0) != 0) return "gputils";
    // In the sample the blank is at index 11, so 11 - 6 = 5 characters are taken: "1.4.0". With no
    // blank the count is huge and substr stops at the end of the text.
    return "gputils " + text.substr(6, text.find(' ') - 6);
}

// Returns true only if a "Class" line was seen, which tells the caller whether gpasm described the
// part. Keys that don't appear leave the device's fields as they were. Config lines depend on
// their order: an Option belongs to the last Directive, and a Directive to the last Config Word.
bool ReadGpasmSummary(const Gputils& tools, Device& device) {
    std::istringstream in(Run(Quoted(tools.gpasm) + " -s -p" + device.gpasmName));
    std::string line, key, value;
    bool any = false;
    ConfigWord* word = nullptr;
    ConfigDirective* directive = nullptr;
    while (std::getline(in, line)) {
        if (!SplitKey(line, key, value)) continue;
        if (key == "Class") {
            device.isa = value, any = true;
        } else if (key == "Bank Size") {
            // Keeps the number and drops a unit after the first blank; without a blank the whole
            // value is parsed.
            device.bankSize = ParseNumber(value.substr(0, value.find(' ')));
        } else if (key == "Bank Number") {
            device.bankCount = ParseNumber(value);
        } else if (key == "Common RAM") {
            size_t dash = value.find('-');
            // Without a dash, npos + 1 wraps to 0, so both ends parse the whole value and the
            // range holds one address.
            device.commonRam = Range{ParseNumber(value.substr(0, dash)), ParseNumber(value.substr(dash + 1))};
        } else if (key == "Access Split") {
            device.accessSplit = ParseNumber(value);
        } else if (key == "Max. RAM Addr.") {
            device.maxRam = ParseNumber(value);
        } else if (key == "Page Size") {
            device.pageSize = ParseNumber(value.substr(0, value.find(' ')));
        } else if (key == "Page Number") {
            device.pageCount = ParseNumber(value);
        } else if (key == "Program Size") {
            device.programSize = ParseNumber(value.substr(0, value.find(' ')));
        } else if (key == "Header File") {
            device.headerFile = value;
        } else if (key == "Linker Script") {
            device.linkerFile = value;
        } else if (key == "Config Word") {
            // "address = 0x2007, mask = 0x21FF, default = 0xFFFF"
            ConfigWord w;
            std::istringstream fields(value);
            std::string field;
            while (std::getline(fields, field, ',')) {
                size_t eq = field.find('=');
                if (eq == std::string::npos) continue;
                std::string name = Trim(field.substr(0, eq));
                int number = ParseNumber(field.substr(eq + 1));
                if (name == "address") w.address = number;
                if (name == "mask") w.mask = number;
                if (name == "default") w.defaultValue = number;
            }
            device.config.push_back(w);
            // Taken anew after each push_back, because a growing vector may move its elements and
            // leave an older pointer dangling.
            word = &device.config.back();
            // Clears the previous word's directive, so an Option can't be added to it before this
            // word has a Directive of its own.
            directive = nullptr;
        } else if (key == "Directive" && word != nullptr) {
            word->directives.push_back(ConfigDirective{value, {}});
            directive = &word->directives.back();
        } else if (key == "Option" && directive != nullptr) {
            // "OFF       = 0x0000 (default)"
            size_t eq = value.find('=');
            if (eq == std::string::npos) throw ReadError("gpasm -s -p" + device.gpasmName + ": option " + value);
            std::string rest = Trim(value.substr(eq + 1));
            ConfigOption o;
            o.name = Trim(value.substr(0, eq));
            // The mark is looked for before the number is cut at the first blank: "0x0000
            // (default)" sets isDefault and leaves "0x0000" to parse.
            o.isDefault = rest.find("(default)") != std::string::npos;
            o.value = ParseNumber(rest.substr(0, rest.find(' ')));
            directive->options.push_back(o);
        }
    }
    return any;
}

}  // namespace gendev
