// The DEFINE section of the output: the program's DEFINE statements as #define lines, where
// the macro library reads them.
#pragma once

namespace qlx {

// Writes nothing when the DEFINE table is empty.
void WriteDefineSection();

}  // namespace qlx
