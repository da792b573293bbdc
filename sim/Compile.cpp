// Running qlx for qlx-sim.
#include "sim/Compile.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "sim/Text.h"

namespace fs = std::filesystem;

namespace qlx::sim {

namespace {

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

CompileResult CompileBasic(const std::string& qlx, const std::string& source, const std::vector<std::string>& options,
                           const std::string& workDir) {
    CompileResult r;
    std::error_code ec;
    // The command changes to workDir before qlx runs, so a relative source path would be looked up
    // in the wrong place.
    const fs::path src = fs::absolute(source, ec);
    if (!fs::is_regular_file(src, ec)) {
        r.messages = "cannot read " + source + "\n";
        return r;
    }
    std::string cmd = "cd " + Quote(workDir) + " && " + Quote(qlx);
    bool hasZ = false;
    for (const std::string& o : options) {
        cmd += " " + Quote(o);
        if (o == "-z" || o == "/z") hasZ = true;
    }
    // Added once only, as the caller may already have passed it in either spelling.
    if (!hasZ) cmd += " -z";
    // qlx itself looks in the current directory first, which here is the work directory.
    cmd += " " + Quote("-i" + src.parent_path().string()) + " " + Quote("-i" + fs::current_path(ec).string());
    cmd += " " + Quote(src.string()) + " >" + Quote(workDir + "/qlx.out") + " 2>&1 </dev/null";
    const int status = std::system(cmd.c_str());
    // -1 stands for a shell that could not be started or did not end normally.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string output = ReadWholeFile(workDir + "/qlx.out").value_or("");
    // The banner is the first line; messages follow.
    std::istringstream in(output);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // Only the very first line can be the banner; a later line that starts with "QLX " is kept
        // as a message.
        if (first && line.rfind("QLX ", 0) == 0) {
            first = false;
            continue;
        }
        first = false;
        if (!Trim(line).empty()) r.messages += line + "\n";
    }
    const std::string stem = src.stem().string();
    // Names are compared without regard to case, so prog.bas matches PROG.COD.
    for (const auto& entry : fs::directory_iterator(workDir, ec))
        if (Upper(entry.path().stem().string()) == Upper(stem) && Lower(entry.path().extension().string()) == ".cod")
            r.codFile = entry.path().string();
    // An exit status of 0 is not enough: without a COD file there is nothing to simulate.
    r.ok = r.exitCode == 0 && !r.codFile.empty();
    return r;
}

}  // namespace qlx::sim
