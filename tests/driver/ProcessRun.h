// Test helper: runs a program of the build in a chosen directory with a controlled environment
// and collects its exit code, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempFile.h"

namespace qlx::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// Runs `program args...` in `dir`. QLXINCLUDE is removed from the environment unless `env`
// sets it; `env` entries are NAME=VALUE.
inline ProcessResult RunIn(const std::string& dir, const std::string& program,
                           const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    TempDir capture;
    std::string cmd = "cd " + ShellQuote(dir) + " && env -u QLXINCLUDE";
    for (const auto& e : env) cmd += " " + ShellQuote(e);
    cmd += " " + ShellQuote(program);
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    cmd += " >" + ShellQuote(capture.File("out")) + " 2>" + ShellQuote(capture.File("err")) + " </dev/null";
    int status = std::system(cmd.c_str());
    ProcessResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(capture.File("out"));
    r.err = ReadFile(capture.File("err"));
    return r;
}

}  // namespace qlx::test
