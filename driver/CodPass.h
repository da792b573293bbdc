// The call point of the COD pass in the console's run sequence: with -z, after a successful
// assembler run, the assembler's debug file is rewritten for BASIC-level debugging.
#pragma once

#include "driver/DriverOptions.h"

namespace qlx {

// 0 on success; nonzero is the console's failure result (-1, -3 or -4).
int RunCodPass(const DriverOptions& options);

}  // namespace qlx
