// Registry of the process-wide resets run by the compile entry.
// The list is a function-local static so registration from other files' initialisers is safe.
#include "driver/GlobalState.h"

#include <vector>

namespace qlx {

static std::vector<StateResetFn>& Resets() {
    static std::vector<StateResetFn> resets;
    return resets;
}

StateReset::StateReset(StateResetFn fn) { Resets().push_back(fn); }

void ResetAllState() {
    for (StateResetFn fn : Resets()) fn();
}

}  // namespace qlx
