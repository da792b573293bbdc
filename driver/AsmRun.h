// Running the assembler on the compiled .ASM file and showing the assembler's error file on
// the standard error stream.
#pragma once

#include <cstdio>

#include "driver/DriverOptions.h"

namespace qlx {

// Deletes the old error file, ends the last warning's line, and unless -s was given starts the
// assembler with the -o parameters and the .ASM name and waits for it. 0, or -1 when the
// assembler could not be started or ended with a failure status.
int RunAssembler(DriverOptions& options);

// Copies the assembler's error file line by line to `err`; a missing file shows nothing.
// Always 0.
int ShowAssemblerErrors(const DriverOptions& options, FILE* err);

// After a successful assembly: one line with the program memory words used and available, from
// the assembler's listing (gpasm's "Program Memory Words Used/Free" lines), and the RAM bytes
// used and available. Nothing when the listing has no such lines (another assembler).
void PrintSizeReport(const DriverOptions& options, int32_t ramUsed, int32_t ramAvailable, FILE* out);

}  // namespace qlx
