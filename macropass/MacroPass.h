// The Macro Pass: copies the blocks of exactly the macros the generated code used from the
// macro file (and the files it includes) into the program's .MAC file.
#pragma once

#include "driver/CompileContext.h"

namespace qlx {

// 0 on success, -1 when a used macro was not found, -4 when the macro file cannot be opened
// or the .MAC file cannot be created (ctx.nStatus is then -4 as well).
int MacroPass(CompileContext& ctx);

}  // namespace qlx
