// The Code Gen driver as the pass sequence of the compile entry calls it: typing, data
// sections, the code walk and the closing checks over the trees collected in Pass 2.
#pragma once

namespace qlx {

// 0 when the code was written; nonzero makes the entry leave out the END line and the Macro
// Pass.
int RunCodeGen();

}  // namespace qlx
