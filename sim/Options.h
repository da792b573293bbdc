// The options of qlx-sim, read from its command line or from the keys of a .test case: one
// parser for both, so a key of a test file means what the option of that name means.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/Run.h"

namespace qlx::sim {

// Applies option `name` (without the dashes: "ms", "serial", "expect-lcd") with its value to
// `options`. Text values (--send-uart, --expect-serial, ...) take \n, \r, \t, \\ and \xHH.
// False with `error` set for an unknown name or a bad value.
bool ApplyOption(RunOptions& options, const std::string& name, const std::string& value, std::string* error);

// True for the options that take no value or an optional one ("uart", "lcd").
bool IsFlag(const std::string& name);

// A whole command line of qlx-sim.
struct Invocation {
    std::string program;                   // .bas or .cod
    std::vector<std::string> qlxOptions;   // single-dash options, passed to qlx
    std::string part;                      // the -p option's part, when given
    RunOptions run;
    std::string testFile;                  // --test FILE
    std::string keepDir;                   // --keep DIR: compile and run there, keep the files
    bool help = false;
};
std::optional<Invocation> ParseCommandLine(const std::vector<std::string>& args, std::string* error);

// The usage text.
std::string UsageText();

}  // namespace qlx::sim
