// Placeholder of the Code Gen driver: writes nothing and succeeds. The real pass replaces this
// file when the code generator arrives.
#include "codegen/CodeGen.h"

namespace qlx {

int RunCodeGen() { return 0; }

}  // namespace qlx
