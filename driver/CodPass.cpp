// The call point of the COD pass in the console's run sequence; the pass itself lives in cod/.
#include "driver/CodPass.h"

#include "cod/CodPass.h"

namespace qlx {

int RunCodPass(const DriverOptions& options) { return ProcessCodFile(options); }

}  // namespace qlx
