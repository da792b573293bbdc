// The reserved words, the variable modifiers and the internal command names with their token
// numbers, entered into the two symbol tables before the first pass.
#pragma once

namespace qlx {

// Sizes of the generated tables; the loader builds exactly this many entries.
constexpr int kModifierCount = 108;
constexpr int kNumberFormatCount = 116;

// Loads the keyword, modifier and internal-name tables into g_symbols and g_commands.
// Returns 0, or -3 when they cannot be loaded.
int LoadKeywordTables();

}  // namespace qlx
