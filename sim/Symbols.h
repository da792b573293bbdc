// What a compiled program tells the simulator about itself: the assembler listing's symbol
// table (addresses, bit aliases, DEFINE texts), the BASIC variables with their kinds from the
// declaration comments of the .ASM file, and the processor named in the .COD file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qlx::sim {

// A RAM location named by the assembler: a register address, and for a bit its bit number.
struct Location {
    int address = 0;
    int bit = -1;  // -1: a whole register
};

// Entries of a gpasm listing's symbol table: name -> value text ("000000E7", "QL01, 000h",
// "9600" for a #define).
std::map<std::string, std::string> ListingSymbols(const std::string& listing);

// The location a symbol stands for, following the #define aliases the compiler writes for bits
// ("_LED" -> "_PORTB_0" -> "PORTB, 000h"); nullopt when there is no such name.
std::optional<Location> FindLocation(const std::map<std::string, std::string>& symbols, const std::string& name);

// A symbol's numeric value: an EQU or "=" value, or a #define whose text is a number (or names
// another symbol that has one).
std::optional<int64_t> SymbolNumber(const std::map<std::string, std::string>& symbols, const std::string& name);

// A BASIC variable as the simulator reads it.
struct Variable {
    std::string name;     // BASIC name as declared
    char kind = 'B';      // 'B' byte, 'W' word, 'T' bit
    int count = 0;        // array elements; 0 for a plain variable
    Location at;          // first byte (or the bit)
    bool kindKnown = false;  // false: no declaration comment said what it is, shown as a byte
};

// The declarations the .ASM file's source comments show ("; FILE<tab>00003<tab>N VAR WORD[4]"),
// by upper-case name; aliases ("LED VAR PORTB.0", "LO VAR W.BYTE0") take the kind the modifier
// or their target gives. Files compiled without source comments give an empty map.
struct Declaration {
    char kind = 'B';
    int count = 0;
};
std::map<std::string, Declaration> AsmDeclarations(const std::string& asmText);

// A reference to a variable as a user writes it: NAME or NAME[INDEX].
struct VariableRef {
    std::string name;
    int index = -1;
};
std::optional<VariableRef> ParseVariableRef(const std::string& text);

// The compiled program: its files and what they say.
struct ProgramInfo {
    std::string codFile;   // the .COD gpsim loads
    std::string device;    // upper case, as -p names it ("16F628A")
    double oscMHz = 4;     // DEFINE OSC; 4 when absent
    std::map<std::string, std::string> symbols;
    std::map<std::string, Declaration> declarations;

    // The variable a reference names; an error text when it names none, or an index is out of
    // the array's range.
    std::optional<Variable> Resolve(const VariableRef& ref, std::string* error) const;
    // The code address of a BASIC label.
    std::optional<int> LabelAddress(const std::string& label) const;
    // Instruction cycles per microsecond at the program's clock (one cycle is four clocks).
    double CyclesPerUs() const { return oscMHz / 4.0; }
    std::optional<int64_t> Number(const std::string& name) const { return SymbolNumber(symbols, name); }
};

// Reads NAME.COD and, beside it, the listing NAME.lst and the assembler file NAME.ASM (found
// ignoring case). The device comes from the .COD directory. An error text when the .COD or the
// listing cannot be read.
std::optional<ProgramInfo> LoadProgram(const std::string& codFile, std::string* error);

// The processor the .COD file's directory names (lower case as gpasm writes it: "16f628a").
std::string CodProcessor(const std::string& codBytes);

}  // namespace qlx::sim
