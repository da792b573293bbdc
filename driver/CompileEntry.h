// The steps of the compile entry QLXCompile (include/qlx.h) that are worth reaching on their
// own: splitting the include list and naming the processor's assembler include.
#pragma once

#include <string>

#include "driver/CompileContext.h"

namespace qlx {

// Fills ctx.ppszIncludeDirs from ctx.pszIncludePaths: the ';'-separated pieces in order, empty
// pieces skipped, each ending in the directory separator.
void SplitIncludePaths(CompileContext& ctx);

// The processor's .INC name written into the output header: upper-cased, in the program's
// directory when another assembler was named, else without a directory.
std::string ProcessorIncludeName(const CompileContext& ctx);

}  // namespace qlx
