// The RAM section of the output: RAM model lines, one line per placed variable in address
// order, alias lines grouped by type, and constant lines, SYSTEM constants first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory/RamModel.h"
#include "symbols/SymbolTable.h"

namespace qlx {

// The assembler name's prefix: a blank for a SYSTEM symbol, "_" otherwise.
char PrefixChar(const Symbol& s);

void WriteRamModelLines(const RamModel& model);

// `map` holds one entry per address from 0 to RAM end; entry k names sorted[k - 1].
void WriteVariableLines(const std::vector<int32_t>& map, const std::vector<Symbol*>& sorted,
                        int32_t ramStart);

// `banks` gives the linear view, where an alias into an array placed there finds its element.
void WriteAliasLines(const SymbolTable& table, const std::array<BankRange, kBankRanges>& banks);

void WriteConstantLines(const SymbolTable& table);

}  // namespace qlx
