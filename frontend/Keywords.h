// The reserved words, the variable modifiers and the internal command names with their token
// numbers, entered into the two symbol tables before the first pass.
#pragma once

namespace qlx {

// Loads the keyword, modifier and internal-name tables into g_symbols and g_commands.
// Returns 0, or -3 when they cannot be loaded.
int LoadKeywordTables();

}  // namespace qlx
