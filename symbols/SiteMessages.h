// Messages of the declaration and statement actions at a source position, in the forms that
// say in which pass they are given and whether the source line is echoed after them.
#pragma once

#include <cstdio>
#include <string>

#include "diagnostics/AsmWriter.h"

namespace qlx {

// Where a statement stands: its line, the stream to echo the line from, and the file name.
struct Site {
    int line = 0;
    FILE* source = nullptr;
    std::string file;
};

// Error at file and line given only in Pass 1, followed by the source line under the verbose
// bit: what a redefinition reports, so that it is reported once.
void Pass1Error(const Site& site, const char* fmt, ...) QLX_PRINTF(2, 3);
// The statement error: given only in Pass 2, followed by the source line under the verbose bit.
void Pass2Error(const Site& site, const char* fmt, ...) QLX_PRINTF(2, 3);
// Error at file and line given only in Pass 2, without the echo.
void PlainPass2Error(const Site& site, const char* fmt, ...) QLX_PRINTF(2, 3);
// Error at file and line given whenever it is called, followed by the source line under the
// verbose bit.
void EchoedError(const Site& site, const char* fmt, ...) QLX_PRINTF(2, 3);

bool InPass1();

}  // namespace qlx
