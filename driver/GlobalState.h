// Registry of the process-wide state of a compile (counts, tables, stores, counters).
// Each subsystem registers one reset; the compile entry runs them all before every call.
#pragma once

namespace qlx {

using StateResetFn = void (*)();

// Registers a reset function; meant for a namespace-scope object in the subsystem's .cpp file.
struct StateReset {
    explicit StateReset(StateResetFn fn);
};

// Runs every registered reset, in registration order.
void ResetAllState();

}  // namespace qlx
