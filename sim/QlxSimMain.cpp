// qlx-sim: runs a BASIC program (compiled by the qlx beside this program) or a .COD file in
// gpsim and shows and checks what it did; the work is in Command.cpp.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/Command.h"

int main(int argc, char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) self = std::filesystem::absolute(argv[0], ec);
    qlx::sim::CommandEnv env;
    env.qlx = (self.parent_path() / "qlx").string();
    env.terminal = isatty(2) != 0;
    env.out = [](const std::string& t) {
        std::fwrite(t.data(), 1, t.size(), stdout);
        std::fflush(stdout);
    };
    env.err = [](const std::string& t) {
        std::fflush(stdout);
        std::fwrite(t.data(), 1, t.size(), stderr);
    };
    return qlx::sim::RunCommand(std::vector<std::string>(argv + 1, argv + argc), env);
}
