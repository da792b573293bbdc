// Placeholder of the COD pass: leaves the debug file as the assembler wrote it and succeeds.
// The pass of cod/ takes over this call when it is finished.
#include "driver/CodPass.h"

namespace qlx {

int RunCodPass(const DriverOptions&) { return 0; }

}  // namespace qlx
