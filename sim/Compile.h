// Compiling a BASIC program with the console program qlx for a simulation run: in a work
// directory, with the COD pass on (gpsim then shows BASIC lines) and source comments, from
// which the variables' kinds are read.
#pragma once

#include <string>
#include <vector>

namespace qlx::sim {

struct CompileResult {
    bool ok = false;
    int exitCode = -1;
    std::string messages;  // what qlx printed (its banner dropped)
    std::string codFile;
};

// Runs `qlx` (a path) on `source` in `workDir` with `options` and -z. Include files are also
// looked for in the source's directory and the current directory.
CompileResult CompileBasic(const std::string& qlx, const std::string& source, const std::vector<std::string>& options,
                           const std::string& workDir);

}  // namespace qlx::sim
