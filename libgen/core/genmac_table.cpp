// genmac_table.cpp: the shared families of the macro table (control flow, moves, operators,
// pins and timing, arrays, tables, memory) with their operand kinds, and the table's assembly
// from an instruction set's code. Kind sets: kValue for an expression value (a byte, word or
// bit variable or temporary, or a constant), kDest for a place a result is stored.
#include "libgen/core/genmac_table.h"

#include <set>
#include <stdexcept>

#include "libgen/core/genmac_names.h"

namespace genmac {

FamilyCode Body(Lines body, std::vector<std::string> used) {
    return {[body = std::move(body)](const std::vector<Operand>&, Lines& out) {
                out.insert(out.end(), body.begin(), body.end());
                return true;
            },
            std::move(used)};
}

FamilyCode Binary(std::function<void(const Operand&, const Operand&, const Operand&, Lines&)> gen) {
    return {[gen](const std::vector<Operand>& o, Lines& out) {
                gen(o[0], o[1], o[2], out);
                return true;
            },
            {}};
}

FamilyCode Unary(std::function<void(const Operand&, const Operand&, Lines&)> gen) {
    return {[gen](const std::vector<Operand>& o, Lines& out) {
                gen(o[0], o[1], out);
                return true;
            },
            {}};
}

namespace {

// A shared family without its code: the key the instruction set's code is found by.
struct Shared {
    std::string key;
    MacroFamily family;
};

Shared Entry(const std::string& name, std::vector<std::string> signature, Naming naming, bool backToBank0,
             const std::string& key = "") {
    MacroFamily f;
    f.name = name;
    f.signature = std::move(signature);
    f.naming = naming;
    f.backToBank0 = backToBank0;
    return {key.empty() ? name : key, std::move(f)};
}

// The key of a family whose name has several families: name?set,set,...
std::string KeyOf(const std::string& name, const std::vector<std::string>& signature) {
    std::string key = name + "?";
    for (size_t i = 0; i < signature.size(); ++i) key += (i ? "," : "") + signature[i];
    return key;
}

// Blocks whose body is all they do (no return to bank 0 added).
void AddFixed(std::vector<Shared>& t, const std::string& name, std::vector<std::string> signature) {
    t.push_back(Entry(name, std::move(signature), Naming::Command, false));
}

void AddOperators(std::vector<Shared>& t) {
    for (const char* name : {"ADD", "SUB", "AND", "OR", "XOR", "NAND", "NOR", "NXOR", "LAND", "LOR", "LXOR",
                             "LNAND", "LNOR", "LNXOR", "MUL", "MULHIGH", "MULMID", "DIV", "MOD", "SHIFTL",
                             "SHIFTR", "MIN", "MAX", "DIG", "REV"})
        t.push_back(Entry(name, {kValue, kValue, kDest}, Naming::Operator, true));
    // Comparisons give a flag value or, with a label, jump when they hold.
    for (const char* name : {"CMPEQ", "CMPNE", "CMPGE", "CMPLT", "CMPLE", "CMPGT"})
        t.push_back(Entry(name, {kValue, kValue, kDest + "L"}, Naming::Operator, true));
    for (const char* name : {"NEXT", "NEXTM"}) t.push_back(Entry(name, {kValue, kValue, "L"}, Naming::Operator, true));
    for (const char* name : {"NOT", "UMINUS", "ABS", "LNOT", "SQR", "DCD", "NCD", "SIN", "COS", "DIV32"})
        t.push_back(Entry(name, {kValue, kDest}, Naming::Operator, true));
    for (const char* name : {"CMPT", "CMPF"}) t.push_back(Entry(name, {kValue, "L"}, Naming::Operator, false));
}

void AddPinsAndTiming(std::vector<Shared>& t) {
    for (const char* action : {"HIGH", "LOW", "TOGGLE", "INPUT", "OUTPUT", "REVERSE"})
        for (const char* kinds : {"C", "T", "BW"})
            t.push_back(Entry(action, {kinds}, Naming::Command, true, KeyOf(action, {kinds})));
    t.push_back(Entry("PAUSE", {kValue}, Naming::Command, true));
    t.push_back(Entry("PAUSEUS", {kValue}, Naming::Command, true));
    AddFixed(t, "CLEARWDT", {});
}

// Array elements: AIN value, array, index stores into an element; AOUT array, index,
// destination loads one. A bit array with an index computed at run time is a family of its
// own, as it needs the routine that finds the bit's register and mask.
void AddArrays(std::vector<Shared>& t) {
    for (const std::vector<std::string>& s : {std::vector<std::string>{kValue, "BW", kValue}, {kValue, "T", "C"},
                                              {kValue, "T", kDest}})
        t.push_back(Entry("AIN", s, Naming::Command, true, KeyOf("AIN", s)));
    for (const std::vector<std::string>& s : {std::vector<std::string>{"BW", kValue, kDest}, {"T", "C", kDest},
                                              {"T", kDest, kDest}})
        t.push_back(Entry("AOUT", s, Naming::Command, true, KeyOf("AOUT", s)));
}

// Tables: BRANCH index, number of labels, end label, then one step per label; LOOKUP index or
// value, number of values, end label, (LOOKDOWN2: comparison code,) variable, then one step per
// value: numbers for LOOKUP and LOOKDOWN, any value for the 2 forms.
void AddTables(std::vector<Shared>& t) {
    for (const char* name : {"BRANCH", "BRANCHL"}) t.push_back(Entry(name, {kValue, "C", "L"}, Naming::Command, true));
    for (const char* name : {"BRGOTO", "BRLGOTO"}) t.push_back(Entry(name, {"L"}, Naming::Command, false));
    for (const char* name : {"LOOKUP", "LOOKUP2", "LOOKDOWN"})
        t.push_back(Entry(name, {kValue, "C", "L", kDest}, Naming::Command, false));
    t.push_back(Entry("LOOKDOWN2", {kValue, "C", "L", "C", kDest}, Naming::Command, false));
    for (auto [name, kinds] : {std::pair{"LURET", "C"}, std::pair{"LU2RET", "BWTC"}, std::pair{"LDRET", "C"},
                               std::pair{"LD2RET", "BWTC"}})
        t.push_back(Entry(name, {kinds}, Naming::Command, false));
}

// Memory: READ and WRITE a data EEPROM byte, PEEK and POKE a register by its address, RANDOM,
// SWAP.
void AddMemory(std::vector<Shared>& t) {
    t.push_back(Entry("READ", {kValue, kDest}, Naming::Command, true));
    t.push_back(Entry("WRITE", {kValue, kValue}, Naming::Command, true));
    t.push_back(Entry("PEEK", {kValue, kDest}, Naming::Command, true));
    t.push_back(Entry("POKE", {kValue, kValue}, Naming::Command, true));
    t.push_back(Entry("RANDOM", {kDest}, Naming::Command, true));
    t.push_back(Entry("SWAP", {kDest, kDest}, Naming::Command, true));
}

std::vector<Shared> SharedFamilies() {
    std::vector<Shared> t;
    // Control flow.
    for (const char* name : {"LABEL", "GOTO", "GOSUB"}) AddFixed(t, name, {"L"});
    for (const char* name : {"RETURN", "END", "STOP", "CLEAR"}) AddFixed(t, name, {});
    // Assignments.
    t.push_back(Entry("MOVE", {kValue, kDest}, Naming::Move, true));
    AddOperators(t);
    AddPinsAndTiming(t);
    // Calls of assembler routines and inline assembler blocks.
    AddFixed(t, "CALL", {"L"});
    AddFixed(t, "ASM", {});
    AddFixed(t, "ENDASM", {});
    AddArrays(t);
    AddTables(t);
    AddMemory(t);
    return t;
}

}  // namespace

std::vector<std::string> SharedKeys() {
    std::vector<std::string> keys;
    for (const Shared& s : SharedFamilies()) keys.push_back(s.key);
    return keys;
}

std::vector<MacroFamily> MacroTable(const Isa& isa) {
    std::vector<MacroFamily> t;
    std::set<std::string> known;
    for (Shared& s : SharedFamilies()) {
        known.insert(s.key);
        auto code = isa.code.find(s.key);
        if (code != isa.code.end()) {
            s.family.gen = code->second.gen;
            s.family.used = code->second.used;
            s.family.usedBy = code->second.usedBy;
        }
        t.push_back(std::move(s.family));
    }
    for (const auto& [key, code] : isa.code)
        if (!known.count(key)) throw std::logic_error("code for " + key + ", which is no family of the table");
    if (isa.addGroups) isa.addGroups(t);
    AddReservedCommands(t);
    AddFormattedIo(t);
    return t;
}

std::string MacroFileText(const Isa& isa) { return WriteBlocks(isa.header, MacroTable(isa)); }

}  // namespace genmac
