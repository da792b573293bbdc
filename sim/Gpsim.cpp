// gpsim as a child process: commands on its standard input, each followed by an echo of a
// marker, and its output read up to that marker.
#include "sim/Gpsim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/Text.h"

namespace qlx::sim {

namespace {

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::optional<GpsimSession> GpsimSession::Start(const std::string& workDir, std::string* error) {
    // A gpsim that dies must not take the caller with it on the next write.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0) {
        if (error) *error = "cannot create a pipe";
        return std::nullopt;
    }
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        if (error) *error = "cannot create a pipe";
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        if (error) *error = "cannot start gpsim";
        return std::nullopt;
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        // Its own process group, so that a Ctrl-C at the terminal reaches qlx-sim, which then
        // ends gpsim itself.
        setpgid(0, 0);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        execlp("gpsim", "gpsim", "-i", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    fcntl(in[1], F_SETFD, FD_CLOEXEC);
    fcntl(out[0], F_SETFD, FD_CLOEXEC);
    GpsimSession session(pid, in[1], out[0]);
    // The banner and first prompt; a gpsim that is missing answers nothing.
    const std::string banner = session.Command("echo QLXSTART", 30);
    if (banner.find("QLXSTART") == std::string::npos) {
        if (error) *error = "gpsim cannot be run (is it installed?)";
        return std::nullopt;
    }
    return session;
}

GpsimSession::GpsimSession(GpsimSession&& other) noexcept
    : pid_(other.pid_), to_(other.to_), from_(other.from_), marker_(other.marker_), pending_(std::move(other.pending_)) {
    other.pid_ = -1;
    other.to_ = other.from_ = -1;
}

GpsimSession::~GpsimSession() { Stop(); }

void GpsimSession::Stop() {
    if (to_ >= 0) {
        const std::string quit = "quit\n";
        (void)!write(to_, quit.data(), quit.size());
        close(to_);
        to_ = -1;
    }
    if (pid_ > 0) {
        // gpsim leaves on "quit" or at the end of its input; one that hangs is ended.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(10000);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    if (from_ >= 0) {
        close(from_);
        from_ = -1;
    }
}

std::string GpsimSession::Command(const std::string& commands, int timeoutSeconds) {
    if (pid_ <= 0) return "***QLX: gpsim did not answer\n";
    const std::string marker = "QLXMARK" + std::to_string(++marker_);
    std::string text = commands;
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "echo " + marker + "\n";
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(to_, text.data() + done, text.size() - done);
        if (n <= 0) {
            Stop();
            return "***QLX: gpsim did not answer\n";
        }
        done += static_cast<size_t>(n);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string out = std::move(pending_);
    pending_.clear();
    const std::string endLine = "\n" + marker + "\n";
    std::string chunk(65536, '\0');
    // Each read searches only what it added, and the marker's length before it, so a long answer
    // is read in linear time.
    size_t searched = 0;
    for (;;) {
        // The marker's own echo of the command line ("echo QLXMARKn") is not the end: the
        // marker on a line of its own is. `at` is where that line starts in `out`.
        size_t at = std::string::npos;
        if (out.compare(0, marker.size() + 1, marker + "\n") == 0) {
            at = 0;
        } else if (const size_t nl = out.find(endLine, searched); nl != std::string::npos) {
            at = nl + 1;
        }
        if (at != std::string::npos) {
            pending_ = out.substr(at + marker.size() + 1);
            out.erase(at);
            break;
        }
        searched = out.size() >= endLine.size() ? out.size() - endLine.size() + 1 : 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{from_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            Stop();
            return out + "\n***QLX: gpsim did not answer\n";
        }
        const ssize_t n = read(from_, chunk.data(), chunk.size());
        if (n <= 0) {
            Stop();
            return out + "\n***QLX: gpsim did not answer\n";
        }
        out.append(chunk.data(), static_cast<size_t>(n));
    }
    // gpsim's prompt precedes each answer; the echo of the marker command is dropped.
    std::string clean;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        for (size_t p; (p = line.find("**gpsim> ")) != std::string::npos;) line.erase(p, 9);
        if (line == "echo " + marker) continue;
        clean += line + "\n";
    }
    return clean;
}

std::string RunScript(const std::string& dir, const std::string& scriptFile, const std::string& codFile,
                      int timeoutSeconds) {
    const std::string output = dir + "/sim.out";
    const std::string cmd = "cd " + ShellQuote(dir) + " && echo quit | timeout " + std::to_string(timeoutSeconds) +
                            " gpsim -i " + (codFile.empty() ? std::string() : "-s " + ShellQuote(codFile) + " ") +
                            "-c " + ShellQuote(scriptFile) + " >" + ShellQuote(output) + " 2>&1";
    (void)std::system(cmd.c_str());
    return ReadWholeFile(output).value_or(std::string());
}

}  // namespace qlx::sim
