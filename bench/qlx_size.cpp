// qlx_size: the code-size benchmark. Compiles the statements of tests/data/macro_words.tsv and
// the programs of bench/size and examples/ with the console program, runs them in gpsim and
// prints words, RAM bytes and cycles per statement and per program.
//
//   qlx_size [--qlx PATH] [--device NAME] [--keep]
// A statement's words lie between a label before it and one after it; its cycles are those from
// the first label to the second (a jump out of it lands on the second). A program's cycles run
// from reset to its label "done" (none when it has no such label: it runs for ever).
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

using namespace qlx::bench;

// The variables every statement of the table may use.
const char* const kDeclarations =
    "B VAR BYTE\nC VAR BYTE\nW VAR WORD\nX VAR WORD\nF VAR BIT\nG VAR BIT\n"
    "ARR VAR BYTE[10]\nWA VAR WORD[10]\n";

struct Row {
    std::string target, statement, setup, epilogue;  // the pinned figures per part are the test's
};

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

std::vector<Row> ReadRows(const std::string& path) {
    std::vector<Row> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line, '\t');
        f.resize(8);
        rows.push_back({f[0], f[5], f[6], f[7]});
    }
    return rows;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Result {
    bool ok = false;
    std::string error;
    int words = 0;                             // program memory words used
    int ramBytes = 0;                          // the program's variables and the library's RAM
    std::map<std::string, int> symbols;        // listing symbol table, upper-cased names
    std::vector<unsigned long long> cycles;    // at each break, in order
};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::optional<int> Symbol(const Result& r, const std::string& name) {
    auto it = r.symbols.find(Upper(name));
    if (it == r.symbols.end()) return std::nullopt;
    return it->second;
}

// RAM of the program's variables: the RAM section's highest offset plus the size of the variable
// there (from its declaration; bit holders and temporaries past the declared ones are bytes).
int VariableBytes(const std::string& asmText, const std::string& source) {
    static const std::regex equ(R"(^(\w+)\s+EQU\s+RAM_START \+ 0*([0-9A-Fa-f]+)h)");
    std::istringstream in(asmText);
    std::string line, last;
    int top = -1;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, equ)) {
            const int offset = std::stoi(m[2], nullptr, 16);
            if (offset >= top) top = offset, last = m[1];
        }
    if (top < 0) return 0;
    int size = 1;
    const std::string name = Upper(last.substr(last[0] == '_' ? 1 : 0));
    static const std::regex decl(R"(^\s*(\w+)\s+VAR\s+(BYTE|WORD|BIT)(\s*\[\s*(\d+)\s*\])?)", std::regex::icase);
    std::istringstream src(source);
    while (std::getline(src, line))
        if (std::regex_search(line, m, decl) && Upper(m[1]) == name) {
            const int count = m[4].matched ? std::stoi(m[4]) : 1;
            const std::string kind = Upper(m[2]);
            size = kind == "WORD" ? 2 * count : kind == "BYTE" ? count : (count + 7) / 8;
        }
    return top + size;
}

// PIC18 program addresses count bytes, two to an instruction word.
bool IsPic18(const std::string& device) { return device.rfind("18", 0) == 0; }

// Compiles `source` as NAME.bas in `dir` for `device`, then runs it in gpsim with a break at
// each label of `breaks` that exists (every run stops at the next one).
Result Run(const std::string& qlx, const std::string& dir, const std::string& name, const std::string& source,
           const std::string& device, const std::vector<std::string>& breaks) {
    Result r;
    std::ofstream(dir + "/" + name + ".bas", std::ios::binary) << source;
    const ChildResult c = RunChild({qlx, "-p" + device, name + ".bas"}, dir, dir + "/qlx.log");
    if (c.exitCode != 0) {
        r.error = "qlx exit code " + std::to_string(c.exitCode) + ": " + ReadFile(dir + "/qlx.log") +
                  ReadFile(dir + "/" + name + ".ERR");
        return r;
    }
    const std::string lst = ReadFile(dir + "/" + name + ".lst");
    std::smatch m;
    // gpasm counts PIC18 program memory in bytes, two to an instruction word.
    static const std::regex used(R"(Program Memory (Words|Bytes) Used:\s+(\d+))");
    if (std::regex_search(lst, m, used)) r.words = std::stoi(m[2]) / (m[1] == "Bytes" ? 2 : 1);
    const size_t table = lst.find("SYMBOL TABLE");
    if (table != std::string::npos) {
        std::istringstream in(lst.substr(table));
        std::string line;
        static const std::regex entry(R"(^(\S+)\s+([0-9A-Fa-f]{8})\s*$)");
        while (std::getline(in, line))
            if (std::regex_search(line, m, entry)) r.symbols[Upper(m[1])] = static_cast<int>(std::stoll(m[2], nullptr, 16));
    }
    const int library = Symbol(r, "QLX_LIB_RAM").value_or(16 + Symbol(r, "QLX_STATE_SIZE").value_or(0));
    r.ramBytes = VariableBytes(ReadFile(dir + "/" + name + ".ASM"), source) + library;

    std::string script = "load " + name + ".COD\n";
    int stops = 0;
    for (const std::string& b : breaks)
        if (Symbol(r, b)) script += "break e " + b + "\n", ++stops;
    for (int i = 0; i < stops; ++i) script += "run\n";
    std::ofstream(dir + "/run.stc") << script;
    const std::string cmd = "cd '" + dir + "' && echo quit | timeout 120 gpsim -i -c run.stc >sim.out 2>&1";
    (void)std::system(cmd.c_str());
    std::istringstream out(ReadFile(dir + "/sim.out"));
    std::string line;
    static const std::regex cycleLine(R"(^0x([0-9A-Fa-f]{16})\s)");
    bool afterBreak = false;
    while (std::getline(out, line)) {
        if (line.find("Hit a Breakpoint!") != std::string::npos)
            afterBreak = true;
        else if (afterBreak && std::regex_search(line, m, cycleLine))
            r.cycles.push_back(std::stoull(m[1], nullptr, 16)), afterBreak = false;
    }
    r.ok = static_cast<int>(r.cycles.size()) == stops;
    if (!r.ok) r.error = "gpsim stopped at " + std::to_string(r.cycles.size()) + " of " + std::to_string(stops) + " breaks";
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::string qlx = QLX_SIZE_CONSOLE;
    std::vector<std::string> devices;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--qlx") && i + 1 < argc) qlx = argv[++i];
        else if (!std::strcmp(argv[i], "--device") && i + 1 < argc) devices.push_back(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep")) keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--qlx PATH] [--device NAME]... [--keep]\n", argv[0]);
            return 2;
        }
    }
    if (devices.empty()) devices = {"16F628A", "16F877A"};
    std::string dir = (std::filesystem::temp_directory_path() / "qlxsize-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return 2;
    const std::string source = QLX_SIZE_SOURCE;
    int failures = 0;

    for (const std::string& device : devices) {
        std::printf("Statements on the %s (words between the labels, cycles from the first to the second)\n\n",
                    device.c_str());
        std::printf("| statement | target | words | cycles |\n|---|---|---|---|\n");
        for (const Row& row : ReadRows(source + "/tests/data/macro_words.tsv")) {
            const std::string text = std::string(kDeclarations) + row.setup + "\nqa:\n" + row.statement +
                                     "\nqb:\nlab:\nEND\n" + row.epilogue + "\n";
            const Result r = Run(qlx, dir, "stmt", text, device, {"_qa", "_qb"});
            if (!r.ok) {
                std::printf("| `%s` | %s | FAILED: %s | |\n", row.statement.c_str(), row.target.c_str(), r.error.c_str());
                ++failures;
                continue;
            }
            const int words = (*Symbol(r, "_qb") - *Symbol(r, "_qa")) / (IsPic18(device) ? 2 : 1);
            const std::string shown = row.setup.empty() ? row.statement : row.setup + " : " + row.statement;
            std::printf("| `%s` | %s | %d | %llu |\n", shown.c_str(), row.target.c_str(), words,
                        r.cycles[1] - r.cycles[0]);
            std::fflush(stdout);
        }
        std::printf("\nPrograms on the %s (cycles from reset to the label done)\n\n", device.c_str());
        std::printf("| program | words | RAM bytes | cycles |\n|---|---|---|---|\n");
        std::vector<std::filesystem::path> programs;
        for (const char* d : {"/bench/size", "/examples"})
            for (const auto& e : std::filesystem::directory_iterator(source + d))
                if (e.path().extension() == ".bas") programs.push_back(e.path());
        std::sort(programs.begin(), programs.end());
        for (const auto& p : programs) {
            const Result r = Run(qlx, dir, "prog", ReadFile(p.string()), device, {"_done"});
            const std::string name = p.parent_path().filename().string() + "/" + p.filename().string();
            if (r.words == 0) {
                std::printf("| %s | FAILED: %s | | |\n", name.c_str(), r.error.c_str());
                ++failures;
                continue;
            }
            const std::string cycles = r.cycles.empty() ? "-" : std::to_string(r.cycles[0]);
            std::printf("| %s | %d | %d | %s |\n", name.c_str(), r.words, r.ramBytes, cycles.c_str());
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    if (!keep) std::filesystem::remove_all(dir);
    else std::printf("files kept in %s\n", dir.c_str());
    return failures == 0 ? 0 : 1;
}
