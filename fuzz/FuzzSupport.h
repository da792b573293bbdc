// Helpers shared by the fuzz targets: one scratch directory per fuzzing process, removed when
// the process ends, and a sink for the compiler's messages.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qlx::fuzz {

// The process's scratch directory; ends in "/".
const std::string& ScratchDir();

// Writes `bytes` to the file `name` of the scratch directory; returns its path.
std::string WriteScratch(const std::string& name, std::string_view bytes);

// A stream that swallows whatever is written to it (messages would only slow the fuzzer).
FILE* NullStream();

}  // namespace qlx::fuzz
