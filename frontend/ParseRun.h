// One parse run over the compile context's current source, and the INCLUDE nesting that starts
// a further run over an included file and then restores the including file's context.
#pragma once

#include <functional>
#include <string>

#include "driver/CompileContext.h"

namespace qlx {

// Builds a scanner (256-character buffer) and a parser over ctx.pSource, delivering
// ctx.pszFirstLine first when bFirstLine is set. Returns the parser's result.
int runParse(CompileContext& ctx);

// Runs a nested parse over the file `name` (resolved along the include directories). When
// the file cannot be opened, warns "Unable to open INCLUDE file %s." and returns 1. A file
// whose parse is already open around this one (an include cycle) is refused with an error at
// `line` (given in Pass 2) and 2 is returned. `beforeRun` runs once the file is open, just
// before the nested parse (the INCLUDE action uses it to set the current program tree aside).
// Returns 0 after a nested run.
int IncludeSource(const std::string& name, int line, const std::function<void()>& beforeRun = {});

}  // namespace qlx
