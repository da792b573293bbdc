// Runs a program as a child process and reports its wall time, peak resident memory and exit
// status, taken from the kernel's accounting of that child alone.
#pragma once

#include <string>
#include <vector>

namespace qlx::bench {

struct ChildResult {
    bool started = false;
    int exitCode = -1;      // -1 when the child did not exit normally
    double seconds = 0;     // wall time from fork to reaping
    long peakKilobytes = 0; // ru_maxrss of the child
};

// Runs `argv` (argv[0] the path) in `directory`; its standard output and error go to `logFile`.
ChildResult RunChild(const std::vector<std::string>& argv, const std::string& directory, const std::string& logFile);

}  // namespace qlx::bench
