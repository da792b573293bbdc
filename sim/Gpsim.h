// Running gpsim: a session that sends commands to `gpsim -i` and reads what each printed (the
// runner drives a simulation slice by slice through it), and the one-shot run of a whole
// script that the tests use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace qlx::sim {

class GpsimSession {
public:
    // Starts gpsim in `workDir`; nullopt (and `error` set when given) when it cannot be run.
    static std::optional<GpsimSession> Start(const std::string& workDir, std::string* error);
    GpsimSession(GpsimSession&& other) noexcept;
    GpsimSession& operator=(GpsimSession&&) = delete;
    GpsimSession(const GpsimSession&) = delete;
    ~GpsimSession();

    // Sends `commands` (lines) and returns everything gpsim printed for them, prompts removed.
    // A command that runs longer than `timeoutSeconds` of wall time ends the session: the
    // text then ends in "***QLX: gpsim did not answer" and Alive() is false.
    std::string Command(const std::string& commands, int timeoutSeconds = 120);
    bool Alive() const { return pid_ > 0; }

private:
    GpsimSession(pid_t pid, int toGpsim, int fromGpsim) : pid_(pid), to_(toGpsim), from_(fromGpsim) {}
    void Stop();
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    int marker_ = 0;
    std::string pending_;  // read past the last marker
};

// Runs gpsim on a script file in `dir` (`echo quit | timeout 60 gpsim -i [-s COD] -c SCRIPT`)
// and returns everything it printed: the batch form of the tests.
std::string RunScript(const std::string& dir, const std::string& scriptFile, const std::string& codFile = {},
                      int timeoutSeconds = 60);

}  // namespace qlx::sim
