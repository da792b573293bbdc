// The qlx-sim command: one program compiled (when it is BASIC), run and checked, or the cases
// of a .test file, with the exit status 0 (every check holds), 1 (a check failed) or 2 (the
// program does not compile, or the command cannot run).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qlx::sim {

struct CommandEnv {
    std::string qlx;          // the console compiler to run
    bool terminal = false;    // standard error is a terminal: show progress
    std::function<void(const std::string&)> out, err;
};

int RunCommand(const std::vector<std::string>& args, const CommandEnv& env);

}  // namespace qlx::sim
