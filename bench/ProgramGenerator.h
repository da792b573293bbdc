// Generator of the benchmark's BASIC programs: a fixed set of declarations, then units of
// expressions, block statements, commands and formatted I/O repeated up to the line count.
#pragma once

#include <string>

namespace qlx::bench {

// A program of about `lines` lines (never fewer) for a 14-bit part with two RAM banks. Without
// `withLists`, the formatted I/O and LOOKUP lines are left out.
std::string GenerateProgram(int lines, bool withLists = true);

}  // namespace qlx::bench
