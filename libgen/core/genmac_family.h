// genmac_family.h: families of macro names with the operand kinds of each position, and the
// writing of their blocks into a macro file; the same for every instruction set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "libgen/core/genmac_operand.h"

namespace genmac {

// Kind sets of an operand position: a value (a byte, word or bit variable or temporary, or a
// constant) and a place a result is stored.
inline const std::string kValue = "BWTC";
inline const std::string kDest = "BWT";

// How the parameters of a block are named: operators have in1, in2, ... and out; moves in and
// out; commands in1, in2, ... in source order. Labels are Label, and for commands with several
// labels Label2, Label3, ...
enum class Naming { Operator, Move, Command };

// The code of one block from its operands; false when these operand kinds are not implemented
// (the block then stops the assembly).
using Generator = std::function<bool(const std::vector<Operand>&, Lines&)>;

// A family of macro names: one name with one kind set per operand position. Every combination
// of kinds gets its own block, name + "?" + one letter per operand.
struct MacroFamily {
    std::string name;
    std::vector<std::string> signature;
    Naming naming = Naming::Command;
    Generator gen;                  // empty: not implemented by the library yet
    std::vector<std::string> used;  // NAME_USED marks written after the endm
    bool backToBank0 = true;        // ends with QL?B0
    // More marks by the operand kinds of a block (a routine only some kinds call); may be empty.
    std::function<std::vector<std::string>(const std::vector<Operand>&)> usedBy;
};

// A block whose body does not depend on its operands (and leaves the bank as the body does).
MacroFamily Fixed(const std::string& name, std::vector<std::string> signature, Lines body,
                  std::vector<std::string> used = {});
// A command family: parameters in1, in2, ... in source order, labels Label, Label2, ...
MacroFamily Command(const std::string& name, std::vector<std::string> signature, Generator gen = {},
                    std::vector<std::string> used = {});
// An operator family: parameters in1, in2, ... and out.
MacroFamily Operator(const std::string& name, std::vector<std::string> signature, Generator gen,
                     std::vector<std::string> used = {});

// Every combination of one letter from each kind set, the last position varying fastest.
std::vector<std::string> KindCombinations(const std::vector<std::string>& signature);

// The blocks of a table, in its order, after `header`. A block name given by an implemented
// family (one with a generator) and also by a reserved family (none) is written once, with
// the implemented family's code; two implemented or two reserved families may not share one
// (std::logic_error). A family without code, or whose generator refuses the operand kinds,
// gets a block that stops the assembly.
std::string WriteBlocks(const std::string& header, const std::vector<MacroFamily>& table);

}  // namespace genmac
