// Helpers for the .COD tests: running gputils and gpsim in a scratch directory, and reaching
// into the raw blocks of a written file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "cod/CodFile.h"
#include "support/TempFile.h"

namespace qlx::test {

inline bool ToolAvailable(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Runs a shell command inside `dir`; the output goes through a file so that nothing waits on a
// pipe.
inline ToolRun RunIn(const TempDir& dir, const std::string& command) {
    const std::string outFile = dir.File("tool-output.txt");
    const std::string line = "cd '" + dir.path() + "' && " + command + " >'" + outFile + "' 2>&1";
    ToolRun run;
    run.status = std::system(line.c_str());
    run.output = ReadFile(outFile);
    return run;
}

// Assembles NAME.asm in `dir` with gpasm, which leaves NAME.cod beside it.
inline bool Assemble(const TempDir& dir, const std::string& name, const std::string& source) {
    dir.Write(name + ".asm", source);
    return RunIn(dir, "gpasm " + name + ".asm").status == 0;
}

// Runs gpsim headless on a .cod file with the given script.
inline std::string Simulate(const TempDir& dir, const std::string& cod, const std::string& script) {
    dir.Write("run.stc", script);
    return RunIn(dir, "echo quit | timeout 30 gpsim -i -s " + cod + " -c run.stc").output;
}

// The part of `text` from the first line holding `from` to the end.
inline std::string From(const std::string& text, const std::string& from) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.substr(at);
}

inline uint8_t ByteAt(const std::string& image, std::size_t block, std::size_t offset) {
    return static_cast<uint8_t>(image.at(block * kCodBlockSize + offset));
}

}  // namespace qlx::test
