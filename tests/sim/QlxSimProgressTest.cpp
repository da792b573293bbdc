// qlx-sim's progress display: the simulated time reached, shown on a terminal (a pseudo-terminal
// here) once a run has taken a few seconds of wall time, erased before the closing lines, and
// never shown when the output goes to pipes or for a short run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "driver/ProcessRun.h"
#include "e2e/E2eHarness.h"
#include "support/TempFile.h"

namespace qlx::test {
namespace {

struct TerminalRun {
    int exitCode = -1;
    std::string text;  // standard output and error as the terminal got them
    double seconds = 0;
};

// Runs qlx-sim in `dir` with its standard input, output and error on a new pseudo-terminal.
TerminalRun RunOnTerminal(const TempDir& dir, const std::vector<std::string>& args) {
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const std::string slaveName = ptsname(master);
    std::vector<std::string> argv = {QLX_SIM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int slave = open(slaveName.c_str(), O_RDWR);
        if (slave < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        if (slave > 2) close(slave);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // Reading ends with EIO once the program (the only holder of the terminal's other side) has
    // ended.
    std::string chunk(4096, '\0');
    for (;;) {
        const ssize_t n = read(master, chunk.data(), chunk.size());
        if (n <= 0) break;
        run.text.append(chunk.data(), static_cast<size_t>(n));
    }
    close(master);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

// The progress lines: "\rqlx-sim: 1234.5 ms simulated", in the order shown.
std::vector<double> ProgressTimes(const std::string& text) {
    static const std::regex progress(R"(\rqlx-sim: ([0-9.]+) ms simulated)");
    std::vector<double> times;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), progress); it != std::sregex_iterator(); ++it)
        times.push_back(std::stod((*it)[1]));
    return times;
}

TEST(QlxSimProgress, ShownOnATerminalForALongRunOnly) {
    if (!e2e::ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    TempDir dir;
    dir.Write("loop.bas", "n VAR WORD\nloop:\nn = n + 1\nGOTO loop\n");
    // Runs of more than two and a half seconds (qlx-sim shows progress after two): gpsim's speed
    // varies from machine to machine, so a first run measures it. The same run with its output
    // redirected goes beside the one on the terminal.
    auto seconds = [](const std::function<void()>& f) {
        const auto started = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    const double probe = seconds([&] { RunIn(dir.path(), QLX_SIM, {"loop.bas", "--ms", "50000"}); });
    double ms = std::ceil(50000 * 3.5 / std::max(probe, 0.05) / 1000) * 1000;
    TerminalRun run;
    ProcessResult piped;
    double pipedSeconds = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string length = std::to_string(static_cast<long long>(ms));
        std::thread other([&] { pipedSeconds = seconds([&] { piped = RunIn(dir.path(), QLX_SIM, {"loop.bas", "--ms", length}); }); });
        run = RunOnTerminal(dir, {"loop.bas", "--ms", length});
        other.join();
        ASSERT_EQ(run.exitCode, 0) << run.text;
        if (run.seconds > 2.5 && pipedSeconds > 2.5) break;
        ms *= 2;
    }
    ASSERT_GT(run.seconds, 2.5) << "no run long enough";
    ASSERT_GT(pipedSeconds, 2.5) << "no run long enough";
    const std::vector<double> times = ProgressTimes(run.text);
    ASSERT_FALSE(times.empty()) << run.text;
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i], times[i - 1]);
    EXPECT_GT(times.back(), 0);
    EXPECT_LE(times.back(), ms);
    // Erased before the closing line, which stands at the start of its own line.
    const size_t last = run.text.rfind(" ms simulated");
    const size_t stop = run.text.find("qlx-sim: stopped after", last);
    ASSERT_NE(stop, std::string::npos) << run.text;
    EXPECT_NE(run.text.substr(last, stop - last).find("\r\033[K"), std::string::npos) << run.text;

    // Redirected, the run shows no progress.
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ((piped.out + piped.err).find("simulated"), std::string::npos) << piped.err;
    EXPECT_EQ((piped.out + piped.err).find('\r'), std::string::npos) << piped.err;
    EXPECT_NE(piped.err.find("qlx-sim: stopped after"), std::string::npos) << piped.err;

    // A short run on a terminal shows none either.
    const TerminalRun brief = RunOnTerminal(dir, {"loop.bas", "--ms", "100"});
    EXPECT_EQ(brief.exitCode, 0) << brief.text;
    EXPECT_TRUE(ProgressTimes(brief.text).empty()) << brief.text;
    EXPECT_NE(brief.text.find("qlx-sim: stopped after 100 ms"), std::string::npos) << brief.text;
}

}  // namespace
}  // namespace qlx::test
