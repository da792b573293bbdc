// genmac_table.h: the macro table every instruction set shares: each operation and command
// name the compiler writes with its operand kinds; an instruction set supplies the code.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "libgen/core/genmac_family.h"

namespace genmac {

// The code an instruction set gives one family of the shared table: the block body from the
// operands, and the routines the blocks use.
struct FamilyCode {
    Generator gen;
    std::vector<std::string> used;
    std::function<std::vector<std::string>(const std::vector<Operand>&)> usedBy = {};  // by operand kinds
};

// An instruction set's part of the macro file. `code` is keyed by family key: the family's
// name, or for a name with several families the keys MacroTable's families list (HIGH?C,
// HIGH?T, HIGH?BW, AIN?T,C, ...: the name, "?", the kind sets joined by commas). A family the
// instruction set leaves out gets blocks that stop the assembly.
struct Isa {
    std::string header;  // the comment the macro file starts with
    std::map<std::string, FamilyCode> code;
    // The command groups, written after the shared families and before the reserved names.
    std::function<void(std::vector<MacroFamily>&)> addGroups;
};

// FamilyCode for a body that does not depend on the operands.
FamilyCode Body(Lines body, std::vector<std::string> used = {});
// FamilyCode for an operator x, y -> d and a unary operator y -> d.
FamilyCode Binary(std::function<void(const Operand&, const Operand&, const Operand&, Lines&)> gen);
FamilyCode Unary(std::function<void(const Operand&, const Operand&, Lines&)> gen);

// The keys of the shared families, in table order.
std::vector<std::string> SharedKeys();

// The whole table, in the order the blocks are written: the shared families with the
// instruction set's code, its command groups, then the commands and formatted I/O names
// reserved for every library. A key of `isa.code` that names no shared family is a fault of
// the generator (std::logic_error).
std::vector<MacroFamily> MacroTable(const Isa& isa);

// The text of the macro file: the header comment and one block per macro name.
std::string MacroFileText(const Isa& isa);

}  // namespace genmac
