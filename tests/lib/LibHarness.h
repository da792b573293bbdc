// LibHarness.h: builds hand-written assembler programs in the layout the compiler generates,
// assembles them with gpasm against lib/ and runs them in gpsim, for the library's tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <deque>
#include <vector>

namespace qlxlib {

// True when gpasm and gpsim can be run; tests skip otherwise.
bool ToolsAvailable();

// Directory of the support files as the build lays them out beside qlx: the files of lib/ and
// the generated macro file.
std::string LibDir();

// PIC18 parts ("18F452") take the PIC18 library, QLX18.MAC and QLX18.LIB; the others QLX14.
bool IsPic18(const std::string& device);
std::string LibraryName(const std::string& device);

// A RAM variable of a test program.
struct Var {
    std::string name;   // BASIC name without the "_" prefix
    char kind = 'B';    // 'B' byte, 'W' word, 'T' bit
    int address = 0;    // absolute RAM address (the holder byte for a bit)
    int bit = 0;        // bit number within the holder, for kind 'T'
};

// One operand as it is written in a macro invocation: a variable or a constant.
struct Opnd {
    char kind;          // 'B', 'W', 'T', 'C'
    std::string text;   // "_X" or "01234h"
};

std::string HexDigits(unsigned value, int width);  // upper-case hex, zero-padded
std::string HexNumber(unsigned value);  // the compiler's number form: 05h -> "005h", 0012Ch

// A program in the generated layout: header, DEFINEs, RAM section, INCLUDE of the .MAC and the
// library, code, END.
class Program {
public:
    explicit Program(std::string device = "16F628A");

    const std::string& Device() const { return device_; }
    void Define(const std::string& name, const std::string& text);
    const Var& AddVar(const std::string& name, char kind, int address, int bit = 0);
    const Var& GetVar(const std::string& name) const;
    // The EEPROM section: EEPROM_START as the compiler defines it from the device's EEPROM
    // range, and the section's lines, placed where the compiler writes them (after the RAM).
    void Eeprom(int start, const std::string& section);
    // The RAM ranges of the device's BANK declarations, written as the compiler writes them
    // (BANKn_START and BANKn_END, n the position in the list).
    void Banks(std::vector<std::pair<int, int>> ranges);
    void Code(const std::string& line);          // one macro invocation, e.g. "ADD?WWW\t_A, _B, _C"
    void Label(const std::string& name);         // LABEL?L _name
    int Checkpoint();                            // a label the simulation stops at; returns its number
    // Sets a variable to a value through the library's constant moves.
    void Set(const Var& v, unsigned value);
    std::string Text(const std::string& macName) const;

    int Checkpoints() const { return checkpoints_; }
    const std::deque<Var>& Vars() const { return vars_; }

private:
    std::string device_;
    std::vector<std::pair<std::string, std::string>> defines_;
    std::deque<Var> vars_;  // references handed out stay valid
    std::vector<std::string> code_;
    std::vector<std::pair<int, int>> banks_;
    int eepromStart_ = -1;
    std::string eeprom_;
    int checkpoints_ = 0;
};

// The blocks of a macro file by name, each with its lines after the name line up to ENDMOD.
// Form faults (a line outside a block, a name defined twice, a block without ENDMOD, a carriage
// return) are added to `errors`.
std::map<std::string, std::vector<std::string>> MacroBlocks(const std::string& text, std::vector<std::string>* errors);

// The whole file, or "" when it cannot be read.
std::string ReadText(const std::string& path);

// The macro pass of the compiler, as the tests need it: the blocks of macro file `macroFile`
// whose names the code of `asmText` invokes, each ENDMOD line turned into an empty line.
std::string CopyUsedMacros(const std::string& asmText, const std::string& macroFile);

struct AsmResult {
    bool ok = false;
    std::string messages;   // the .err file
    std::string dir;        // where the files are
    std::string base;       // base name
    std::string hexText;    // the .hex file
};

// Writes NAME.ASM and NAME.MAC into a fresh work directory named after the running test and
// assembles them.
AsmResult Assemble(const Program& program, const std::string& name = "PROG");

// RAM bytes read at every checkpoint, in order, for the given addresses.
struct SimResult {
    bool ok = false;
    std::string output;
    std::vector<std::map<int, int>> ram;      // one map per checkpoint reached
    std::vector<uint64_t> cycles;             // cycle counter at each checkpoint
    int Byte(size_t checkpoint, int address) const;
};

// Runs the assembled program in gpsim, stopping at each checkpoint and reading `addresses`.
SimResult Simulate(const AsmResult& assembled, const std::string& device,
                   const std::vector<int>& addresses, uint64_t maxCycles = 50000000);

// The data EEPROM as gpsim's "dump e" shows it after loading the program (empty on failure).
std::vector<int> DumpEeprom(const AsmResult& assembled, const std::string& device);

// One line entry of the assembler's .cod file as gpvc lists it.
struct LineEntry {
    int address = 0;
    int flags = 0;      // 0x80: the line holds code
    std::string file;   // as the .cod names it
    std::string text;   // the source line
};
std::vector<LineEntry> LineEntries(const AsmResult& assembled);

// Value of a variable at a checkpoint (a word from two bytes, a bit from its holder).
unsigned ValueAt(const SimResult& sim, size_t checkpoint, const Var& v);

// Configuration word found in the .hex output, when present.
std::optional<unsigned> ConfigWord(const AsmResult& assembled);

}  // namespace qlxlib
