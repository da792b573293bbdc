// LibHarness.cpp: test programs in the generated layout, gpasm and gpsim runs for lib/ tests.
// The work files of a test go to a directory named after the test, under the build directory.

#include "lib/LibHarness.h"

#include "e2e/E2eHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qlxlib {

namespace {

// A file that can't be opened gives an empty string rather than an error, so callers here test for
// missing output by its content.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps the line ends exactly as built, with no newline translation on any host.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Pads and never cuts: a name of 16 characters or more comes back whole, and the tabs written
// after it still separate the columns.
std::string Padded(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}


// Slashes in parameterized test names become underscores, so "Lib/OtherDevice" with
// "CoreOperatorsAndJumps/16F84A" gives the single directory
// "Lib_OtherDevice.CoreOperatorsAndJumps_16F84A". Outside a running test the name is "lib".
fs::path WorkDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "lib";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    fs::path dir = fs::path(QLX_BUILD_DIR) / "lib-test-work" / name;
    return dir;
}

}  // namespace

bool ToolsAvailable() {
    // The static makes the two shell probes run once per process; later calls return the stored
    // answer.
    static const bool available =
        std::system("gpasm -v >/dev/null 2>&1") == 0 &&
        std::system("command -v gpsim >/dev/null 2>&1") == 0;
    return available;
}

std::string LibDir() { return QLX_BUILD_DIR; }

// Searching backwards from position 0 can match at the start alone, so this is a prefix test:
// "18F452" passes and "16F1826" does not.
bool IsPic18(const std::string& device) { return device.rfind("18", 0) == 0; }

// The enhanced 14-bit parts, by the class column of the generated devices.tsv.
bool IsEnhanced14(const std::string& device) {
    // The table is read on the first call and kept. If it can't be opened the set stays empty, and
    // each device is then treated as not enhanced.
    static const std::set<std::string> enhanced = [] {
        std::set<std::string> names;
        std::ifstream in(LibDir() + "/devices.tsv");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string name, kind;
            if (std::getline(fields, name, '\t') && std::getline(fields, kind, '\t') && kind == "PIC14E")
                names.insert(name);
        }
        return names;
    }();
    return enhanced.count(device) != 0;
}

// Returns the base name without extension: Text adds ".LIB" and Assemble adds ".MAC", so both
// files come from the same family.
std::string LibraryName(const std::string& device) {
    return IsPic18(device) ? "QLX18" : IsEnhanced14(device) ? "QLX14E" : "QLX14";
}

// The width is a minimum, so a larger value keeps all its digits: 5 with width 2 gives "05", 0x12C
// with width 2 gives "12C".
std::string HexDigits(unsigned value, int width) {
    std::ostringstream s;
    s << std::uppercase << std::hex << std::setw(width) << std::setfill('0') << value;
    return s.str();
}

std::string HexNumber(unsigned value) {
    // Wraps the value to 16 bits before the digit count is chosen. 0xFF gives "0FFh" and 0x100
    // gives "00100h"; the leading zero keeps the assembler from reading a number such as FFh as a
    // name.
    value &= 0xFFFF;
    return "0" + HexDigits(value, value <= 255 ? 2 : 4) + "h";
}

Program::Program(std::string device) : device_(std::move(device)) {}

void Program::Define(const std::string& name, const std::string& text) {
    defines_.emplace_back(name, text);
}

const Var& Program::AddVar(const std::string& name, char kind, int address, int bit) {
    vars_.push_back(Var{name, kind, address, bit});
    return vars_.back();
}

// The first variable with the name wins, and an unknown name throws, so a misspelt name stops the
// test at once.
const Var& Program::GetVar(const std::string& name) const {
    for (const Var& v : vars_)
        if (v.name == name) return v;
    throw std::runtime_error("no variable " + name);
}

// A negative start leaves the EEPROM_START line out of the text, while the section lines are
// written in either case.
void Program::Eeprom(int start, const std::string& section) {
    eepromStart_ = start;
    eeprom_ = section;
}

void Program::Banks(std::vector<std::pair<int, int>> ranges) { banks_ = std::move(ranges); }

// The leading tab matters twice: the assembler takes text in column one as a label, and
// CopyUsedMacros recognises an invocation by the white space before it.
void Program::Code(const std::string& line) { code_.push_back("\t" + line); }

// The label is itself a macro invocation, so LABEL?L is among the macros copied for the program.
// The underscore is added here, and callers pass the bare name.
void Program::Label(const std::string& name) { code_.push_back("\n\tLABEL?L\t_" + name + "\t"); }

// Numbers start at 1, but SimResult is indexed from 0: when stops come in label order, _CK1 is
// ram[0]. Simulate finds these labels again by counting _CK1, _CK2 and so on without a gap, so the
// naming must match there.
int Program::Checkpoint() {
    ++checkpoints_;
    Label("CK" + std::to_string(checkpoints_));
    return checkpoints_;
}

// Values are cut to the size of the variable: 0x1234 set into a byte writes 034h, and a bit takes
// the lowest bit. Words rely on the 16-bit mask in HexNumber.
void Program::Set(const Var& v, unsigned value) {
    switch (v.kind) {
        case 'B': Code("MOVE?CB\t" + HexNumber(value & 0xFF) + ", _" + v.name); break;
        case 'W': Code("MOVE?CW\t" + HexNumber(value) + ", _" + v.name); break;
        default: Code("MOVE?CT\t" + HexNumber(value & 1) + ", _" + v.name); break;
    }
}

// Builds the whole source from the recorded parts without changing them, so it can be called
// repeatedly. The order is fixed here, whatever order the test added variables, banks and code in.
std::string Program::Text(const std::string& macName) const {
    std::ostringstream s;
    s << "\n; QLX library test program\n";
    s << "ZK_USED\t\t\tEQU\t1\n";
    s << "\n\tINCLUDE\t\"" << device_ << ".INC\"\n";
    if (!defines_.empty()) {
        s << "\n; Define statements.";
        for (const auto& [name, text] : defines_) s << "\n#define\t\t" << name << "\t\t " << text;
        s << "\n";
    }
    // The RAM model lines are informative only; variables are written as RAM_START offsets.
    const int ramStart = IsPic18(device_) ? 0x00 : device_ == "16F84A" ? 0x0C : 0x20;
    s << "\n" << Padded("RAM_START", 16) << "\t\tEQU\t0" << HexDigits(ramStart, 4) << "h";
    for (size_t i = 0; i < banks_.size(); ++i) {
        const std::string bank = "BANK" + std::to_string(i);
        s << "\n" << Padded(bank + "_START", 16) << "\t\tEQU\t0" << HexDigits(banks_[i].first, 4) << "h";
        s << "\n" << Padded(bank + "_END", 16) << "\t\tEQU\t0" << HexDigits(banks_[i].second, 4) << "h";
    }
    // Bit variables live in holder bytes named after their address.
    std::map<int, std::string> holders;
    // Bits at the same address share one holder byte. Holders are numbered by first appearance, so
    // bits at 0x25, 0x25 and 0x26 yield QL01 and QL02.
    for (const Var& v : vars_) {
        if (v.kind != 'T' || holders.count(v.address)) continue;
        const std::string holder = "QL" + HexDigits(static_cast<unsigned>(holders.size() + 1), 2);
        holders[v.address] = holder;
        s << "\n" << Padded(holder, 16) << "\t\tEQU\tRAM_START + " << HexNumber(v.address - ramStart);
    }
    // Addresses are turned into offsets: on the 16F877A a byte at 0x25 is written as RAM_START +
    // 005h, since its start is 0x20.
    for (const Var& v : vars_) {
        if (v.kind == 'T') continue;
        s << "\n_" << Padded(v.name, 16) << "\t\tEQU\tRAM_START + " << HexNumber(v.address - ramStart);
    }
    // A bit name is a text substitution for holder and bit number, for example "QL01, 003h", so
    // one operand in a macro call expands to two arguments. The holders must already be complete
    // at this point.
    for (const Var& v : vars_) {
        if (v.kind != 'T') continue;
        s << "\n#define _" << Padded(v.name, 16) << "\t " << holders[v.address] << ", " << HexNumber(v.bit);
    }
    if (eepromStart_ >= 0) s << "\n" << Padded("EEPROM_START", 16) << "\t\tEQU\t0" << HexDigits(eepromStart_, 4) << "h";
    s << "\n";
    s << eeprom_;
    // The macro definitions have to be read before the code below invokes them.
    s << "\n\tINCLUDE\t\"" << macName << "\"";
    s << "\n\tINCLUDE\t\"" << LibraryName(device_) << ".LIB\"\n";
    for (const std::string& c : code_) s << "\n" << c;
    // Closes each program with a common end label, which tests can jump to in order to skip code
    // placed out of line, as the code page test does.
    s << "\n\tLABEL?L\t_QLXTESTEND\t";
    s << "\n\tEND?\t";
    s << "\n\n\tEND\n";
    return s.str();
}

// Reads in two states: with `current` empty it expects a comment, a blank line or a name line;
// otherwise it collects lines until ENDMOD. Faults are recorded and reading goes on, so one pass
// reports them all. `errors` must not be null.
std::map<std::string, std::vector<std::string>> MacroBlocks(const std::string& text, std::vector<std::string>* errors) {
    std::map<std::string, std::vector<std::string>> blocks;
    std::istringstream in(text);
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        // getline removes the line feed but leaves a carriage return at the end, which is what
        // this detects.
        if (!line.empty() && line.back() == '\r') errors->push_back("carriage return in: " + line);
        if (!current.empty()) {
            if (line.rfind("ENDMOD", 0) == 0) {
                current.clear();
                continue;
            }
            blocks[current].push_back(line);
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string name, directive;
        words >> name >> directive;
        if (directive != "macro") {
            errors->push_back("line outside a block: " + line);
            continue;
        }
        // A second block of the same name is reported, and its lines are then appended to those of
        // the first.
        if (blocks.count(name)) errors->push_back("defined twice: " + name);
        current = name;
        // Creates the entry even if no lines follow, so an empty block still appears in the
        // result.
        blocks[current];
    }
    if (!current.empty()) errors->push_back("block without ENDMOD: " + current);
    return blocks;
}

std::string ReadText(const std::string& path) { return ReadFile(path); }

// Works in two passes: collect the invoked names from the program text, then copy the matching
// blocks in the order of the macro file. Invocations inside the copied blocks are not followed.
std::string CopyUsedMacros(const std::string& asmText, const std::string& macroFile) {
    std::set<std::string> used;
    std::istringstream code(asmText);
    std::string line;
    // The question mark separates library macros from plain directives such as ORG or INCLUDE.
    // Letters after it are optional, so END? and RETURN? match as well.
    static const std::regex invocation(R"(^\s+([A-Za-z0-9_]+\?[A-Za-z]*)(\s|$))");
    std::smatch m;
    while (std::getline(code, line))
        if (std::regex_search(line, m, invocation)) used.insert(Upper(m[1]));

    std::ostringstream out;
    // NOLIST here and LIST at the end keep the macro definitions out of the assembler listing.
    out << "\n\tNOLIST\n; QLX library test\n\n";
    std::istringstream in(ReadFile(macroFile));
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';') continue;
        const std::string upper = Upper(line);
        if (upper.find("MACRO") == std::string::npos) continue;
        size_t end = upper.find_first_of(" \t", start);
        // The body of an unused macro needs no special skipping: the outer loop reads its lines
        // and drops them by the same tests.
        if (!used.count(upper.substr(start, end - start))) continue;
        out << line << "\n";
        while (std::getline(in, line)) {
            size_t s2 = line.find_first_not_of(" \t");
            if (s2 != std::string::npos && Upper(line.substr(s2, 6)) == "ENDMOD") {
                out << "\n";
                break;
            }
            out << line << "\n";
        }
    }
    out << "\n\tLIST\n";
    return out.str();
}

// Text and macro file are made from the same source string, so the copied macros are exactly those
// the program invokes. A second call with the same name in one test overwrites the first call's
// files.
AsmResult Assemble(const Program& program, const std::string& name) {
    AsmResult r;
    fs::path dir = WorkDir();
    fs::create_directories(dir);
    r.dir = dir.string();
    r.base = name;
    const std::string macName = name + ".MAC";
    const std::string asmText = program.Text(macName);
    WriteFile(dir / (name + ".ASM"), asmText);
    WriteFile(dir / macName, CopyUsedMacros(asmText, LibDir() + "/" + LibraryName(program.Device()) + ".MAC"));
    // Results of an earlier run are removed first; otherwise a failed assembly could be judged by
    // an old .cod or .hex. Removing a file that doesn't exist is no error.
    for (const char* ext : {".err", ".hex", ".cod", ".lst"}) fs::remove(dir / (name + ext));
    // Changing into the work directory lets the source find its .MAC by bare name, while the
    // include path supplies the .INC and .LIB files.
    const std::string cmd = "cd '" + r.dir + "' && gpasm -k -I '" + LibDir() + "' " + name +
                            ".ASM >/dev/null 2>&1";
    // The .cod file is required besides a zero exit status, because the simulator and gpvc both
    // load it.
    r.ok = std::system(cmd.c_str()) == 0 && fs::exists(dir / (name + ".cod"));
    r.messages = ReadFile(dir / (name + ".err"));
    r.hexText = ReadFile(dir / (name + ".hex"));
    return r;
}

// Returns -1 for a checkpoint that was not reached or an address that was not read, which no byte
// value can equal.
int SimResult::Byte(size_t checkpoint, int address) const {
    if (checkpoint >= ram.size()) return -1;
    auto it = ram[checkpoint].find(address);
    return it == ram[checkpoint].end() ? -1 : it->second;
}

SimResult Simulate(const AsmResult& assembled, const std::string& device,
                   const std::vector<int>& addresses, uint64_t maxCycles) {
    SimResult r;
    fs::path dir = assembled.dir;
    const std::string proc = qlx::e2e::SimProcessor(device);
    std::ostringstream script;
    const bool explicitProcessor = proc == "p16f84";
    // For this processor the script itself selects the part and loads the program; for the others
    // the command line does it with -s.
    if (explicitProcessor) script << "processor " << proc << "\nload " << assembled.base << ".cod\n";
    // Count the checkpoints from the listing's symbol table.
    const std::string listing = ReadFile(dir / (assembled.base + ".lst"));
    // The search includes the newline before and the space after the name, so _CK1 is not found
    // inside _CK10. Counting ends at the first missing number.
    int count = 0;
    while (listing.find("\n_CK" + std::to_string(count + 1) + " ") != std::string::npos) ++count;
    for (int i = 1; i <= count; ++i) script << "break e _CK" << i << "\n";
    // Bounds a program that loops without reaching its next checkpoint.
    script << "break c " << maxCycles << "\n";
    // Each run goes on to the next break that is hit, so results are stored in the order of the
    // stops. The marker comes before the readings because the parser opens a new checkpoint when
    // it sees it.
    for (int i = 1; i <= count; ++i) {
        script << "run\necho QLXCKPT\ncycles\n";
        for (int a : addresses) script << proc << ".ramData[0x" << HexDigits(a, 2) << "]\n";
    }
    script << "echo QLXEND\n";
    WriteFile(dir / "run.stc", script.str());
    // The piped quit ends the simulator after the script, and timeout stops it after 60 seconds if
    // it hangs. The exit status is ignored; success is judged from the output.
    const std::string cmd = "cd '" + dir.string() + "' && echo quit | timeout 60 gpsim -i " +
                            (explicitProcessor ? std::string() : "-s " + assembled.base + ".cod ") +
                            "-c run.stc >sim.out 2>&1";
    (void)std::system(cmd.c_str());
    r.output = ReadFile(dir / "sim.out");

    std::istringstream in(r.output);
    std::string line;
    static const std::regex ramRead(R"(ramData\[\$([0-9a-fA-F]+)\] = \$([0-9a-fA-F]+))");
    static const std::regex cycleLine(R"(^(\d+) = 0x[0-9a-fA-F]+)");
    std::smatch m;
    bool inCheckpoint = false;
    bool stopped = false;  // the cycle limit was hit: later checkpoints were not reached
    while (std::getline(in, line)) {
        if (stopped) {
            if (line.find("QLXEND") != std::string::npos) r.ok = true;
            continue;
        }
        if (line.find("QLXCKPT") != std::string::npos) {
            // Starts the map that the following readings go into. Output before the first marker
            // is ignored, since no map exists for it yet.
            r.ram.emplace_back();
            inCheckpoint = true;
        } else if (line.find("QLXEND") != std::string::npos) {
            r.ok = true;
        } else if (inCheckpoint && std::regex_search(line, m, ramRead)) {
            // Both numbers are hexadecimal: "ramData[$20] = $12" stores 18 under address 32.
            r.ram.back()[std::stoi(m[1], nullptr, 16)] = std::stoi(m[2], nullptr, 16);
        } else if (inCheckpoint && r.cycles.size() < r.ram.size() && std::regex_search(line, m, cycleLine)) {
            r.cycles.push_back(std::stoull(m[1]));
        }
        if (line.find("cycle break") != std::string::npos) stopped = true;
    }
    // Success needs the end marker, no error text, no cycle break and one result per checkpoint
    // label. A run cut short keeps the checkpoints it did reach, but is not ok.
    r.ok = r.ok && r.output.find("***ERROR") == std::string::npos &&
           r.output.find("cycle break") == std::string::npos &&
           static_cast<int>(r.ram.size()) == count;
    return r;
}

std::vector<int> DumpEeprom(const AsmResult& assembled, const std::string& device) {
    const fs::path dir = assembled.dir;
    const std::string proc = qlx::e2e::SimProcessor(device);
    const bool explicitProcessor = proc == "p16f84";
    // The program is loaded but not run, so the dump shows the initial data and not what the code
    // would write.
    WriteFile(dir / "eeprom.stc", (explicitProcessor ? "processor " + proc + "\nload " + assembled.base + ".cod\n" : "") +
                                      std::string("dump e\n"));
    const std::string cmd = "cd '" + dir.string() + "' && echo quit | timeout 60 gpsim -i " +
                            (explicitProcessor ? std::string() : "-s " + assembled.base + ".cod ") +
                            "-c eeprom.stc >eeprom.out 2>&1";
    (void)std::system(cmd.c_str());
    return qlx::e2e::EepromDump(ReadFile(dir / "eeprom.out"));
}

std::vector<LineEntry> LineEntries(const AsmResult& assembled) {
    const fs::path dir = assembled.dir;
    const std::string cmd = "cd '" + dir.string() + "' && gpvc " + assembled.base + ".cod >gpvc.out 2>&1";
    std::vector<LineEntry> entries;
    if (std::system(cmd.c_str()) != 0) return entries;
    std::istringstream in(ReadFile(dir / "gpvc.out"));
    std::string line;
    // The empty body skips everything before the line number section. Without that heading the
    // input is used up and the result is empty.
    while (std::getline(in, line) && line.find("Line Number Information") == std::string::npos) {
    }
    // An entry: "LstLn SrcLn Addr Flags FileName", then the source line itself.
    static const std::regex entry(R"(^\s+\d+\s+\d+\s+([0-9a-fA-F]{6})\s+([0-9a-fA-F]{2}) \S+\s+(\S+)\s*$)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, m, entry)) continue;
        LineEntry e;
        e.address = std::stoi(m[1], nullptr, 16);
        e.flags = std::stoi(m[2], nullptr, 16);
        e.file = m[3];
        // The source line is consumed together with its entry, so source text that happens to look
        // like an entry is not parsed as one. An entry at the very end without a source line is
        // dropped.
        if (std::getline(in, e.text)) entries.push_back(e);
    }
    return entries;
}

// Missing data gives a value outside the variable's range: 0xFFFF for a byte or bit, 0xFFFFFFFF
// for a word, where 0xFFFF is valid. For a word, the addresses given to Simulate must include both
// bytes.
unsigned ValueAt(const SimResult& sim, size_t checkpoint, const Var& v) {
    const int lo = sim.Byte(checkpoint, v.address);
    if (v.kind == 'T') return lo < 0 ? 0xFFFFu : (static_cast<unsigned>(lo) >> v.bit) & 1u;
    if (v.kind == 'B') return lo < 0 ? 0xFFFFu : static_cast<unsigned>(lo);
    const int hi = sim.Byte(checkpoint, v.address + 1);
    if (lo < 0 || hi < 0) return 0xFFFFFFFFu;
    // The low byte comes first: 0x34 at the address and 0x12 after it give 0x1234.
    return static_cast<unsigned>(lo) | (static_cast<unsigned>(hi) << 8);
}

std::optional<unsigned> ConfigWord(const AsmResult& assembled) {
    // Intel HEX with extended linear address 0: the word at 0x2007 is at byte address 0x400E.
    std::istringstream in(assembled.hexText);
    std::string line;
    while (std::getline(in, line)) {
        // Eleven characters are the shortest record: the colon, two digits of count, four of
        // address, two of type and two of checksum.
        if (line.size() < 11 || line[0] != ':') continue;
        const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
        const unsigned address = std::stoul(line.substr(3, 4), nullptr, 16);
        const unsigned type = std::stoul(line.substr(7, 2), nullptr, 16);
        if (type != 0) continue;
        // Steps through the record a word at a time. In a 16-byte record at 0x4000 the match comes
        // at i = 14, with the low byte at character 37 and the high byte at 39.
        for (unsigned i = 0; i + 1 < count; i += 2) {
            if (address + i != 0x400E) continue;
            const unsigned lo = std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16);
            const unsigned hi = std::stoul(line.substr(11 + 2 * i, 2), nullptr, 16);
            return lo | (hi << 8);
        }
    }
    return std::nullopt;
}

}  // namespace qlxlib
