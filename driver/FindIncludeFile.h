// Resolving a file name along the include directories of the compile context; used for the
// processor file, the INCLUDE statement and the Macro Pass.
#pragma once

#include <string>

#include "driver/CompileContext.h"

namespace qlx {

// 0 when a file was found (its full path is written into `name`), 1 when none was found and
// `name` is left unchanged. A missing extension becomes ".BAS"; a name with a directory part
// is made a full path without checking that it exists. A directory's file that is the same file
// as `passOver` (when not empty) is passed over and the search goes on.
int FindIncludeFile(std::string& name, const CompileContext& ctx, const std::string& passOver = {});

// Whether two paths name the same existing file.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace qlx
