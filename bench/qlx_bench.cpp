// qlx_bench: compiles generated programs of 1k, 10k and 100k lines with the console program,
// with and without source comments, and prints time and peak memory against the targets
// (100k lines under 1 s and 200 MB, -c under 2x, 10x the lines at most 12x the time).
//
//   qlx_bench [--qlx PATH] [--runs N] [--keep] [--no-lists] [LINES...]
// --no-lists leaves the formatted I/O and LOOKUP lines out of the programs.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramGenerator.h"

namespace {

using namespace qlx::bench;

// Sums up the runs of one program size with one comment setting. The pair of lines and comments is
// the key by which Find picks an entry.
struct Measurement {
    int lines = 0;
    bool comments = false;
    double seconds = 0;  // best of the runs
    // The highest of the runs, so it need not come from the run that gave the best time.
    long peakKilobytes = 0;
    int exitCode = 0;
};

// Reads the whole file and keeps its last bytes, with "..." in front when something was cut. A
// file that cannot be opened gives an empty text.
std::string Tail(const std::string& path, std::size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > bytes ? "..." + text.substr(text.size() - bytes) : text;
}

Measurement Measure(const std::string& qlx, const std::string& dir, int lines, bool comments, int runs) {
    Measurement m{lines, comments};
    // Starts above any real time so that the first run replaces it; main passes at least one run.
    m.seconds = 1e9;
    std::vector<std::string> argv{qlx, "-s", "-p16F628A"};
    if (comments) argv.push_back("-c");
    argv.push_back("bench.bas");
    const std::string log = dir + "/qlx.log";
    for (int run = 0; run < runs; ++run) {
        const ChildResult r = RunChild(argv, dir, log);
        // This covers a failed fork or wait only. When the child cannot enter the directory or
        // execute the program, it counts as started and ends with exit code 127.
        if (!r.started) {
            std::fprintf(stderr, "qlx_bench: cannot run %s\n", qlx.c_str());
            std::exit(2);
        }
        m.seconds = std::min(m.seconds, r.seconds);
        m.peakKilobytes = std::max(m.peakKilobytes, r.peakKilobytes);
        // The last run's code stands. It belongs to the output shown below, because RunChild
        // empties the log at each start.
        m.exitCode = r.exitCode;
    }
    if (m.exitCode != 0)
        std::fprintf(stderr, "qlx_bench: %d lines%s: qlx exit code %d; end of its output:\n%s\n", lines,
                     comments ? " -c" : "", m.exitCode, Tail(log, 600).c_str());
    return m;
}

std::string Fixed(double value, int digits) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << value;
    return out.str();
}

// The result points into the vector, so it holds only until the vector grows; main calls this
// after the last push_back.
const Measurement* Find(const std::vector<Measurement>& all, int lines, bool comments) {
    for (const Measurement& m : all)
        if (m.lines == lines && m.comments == comments) return &m;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::string qlx = QLX_BENCH_CONSOLE;
    int runs = 3;
    bool keep = false;
    bool withLists = true;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value falls through to the number test, where it reads as 0,
        // and so ends in the usage message.
        if (!std::strcmp(argv[i], "--qlx") && i + 1 < argc) qlx = argv[++i];
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--keep")) keep = true;
        else if (!std::strcmp(argv[i], "--no-lists")) withLists = false;
        else if (std::atoi(argv[i]) > 0) sizes.push_back(std::atoi(argv[i]));
        else {
            std::fprintf(stderr, "usage: %s [--qlx PATH] [--runs N] [--keep] [--no-lists] [LINES...]\n", argv[0]);
            return 2;
        }
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    // Ascending order makes neighbours comparable in the scaling check at the end.
    std::sort(sizes.begin(), sizes.end());

    std::string dir = (std::filesystem::temp_directory_path() / "qlxbench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on dir holds the real name.
    if (mkdtemp(dir.data()) == nullptr) return 2;

    std::vector<Measurement> all;
    std::printf("%8s  %-3s  %9s  %9s  %s\n", "lines", "-c", "seconds", "peak MB", "exit");
    for (int lines : sizes) {
        // The temporary stream closes at the end of this statement, so the program is completely
        // written before the compiler reads it. Each size overwrites the one before.
        std::ofstream(dir + "/bench.bas", std::ios::binary) << GenerateProgram(lines, withLists);
        for (bool comments : {false, true}) {
            const Measurement m = Measure(qlx, dir, lines, comments, runs);
            std::printf("%8d  %-3s  %9.3f  %9.1f  %d\n", m.lines, comments ? "yes" : "no", m.seconds,
                        m.peakKilobytes / 1024.0, m.exitCode);
            std::fflush(stdout);
            all.push_back(m);
        }
    }

    bool met = true;
    // Prints one verdict and remembers a miss, which later decides the exit status.
    auto check = [&](bool ok, const std::string& what) {
        std::printf("%s  %s\n", ok ? "met   " : "MISSED", what.c_str());
        met = met && ok;
    };
    for (const Measurement& m : all) {
        if (m.exitCode != 0) check(false, std::to_string(m.lines) + " lines compile without error");
        // The absolute limits apply from 100000 lines up; smaller programs take part in the ratio
        // checks only.
        if (m.lines >= 100000) {
            check(m.seconds < 1.0, std::to_string(m.lines) + " lines" + (m.comments ? " -c" : "") + " under 1 s");
            check(m.peakKilobytes < 200 * 1024, std::to_string(m.lines) + " lines" + (m.comments ? " -c" : "") +
                                                     " under 200 MB");
        }
        if (!m.comments) {
            // Never null here, since the loop above measured each size both ways.
            const Measurement* c = Find(all, m.lines, true);
            check(c->seconds < 2 * m.seconds, std::to_string(m.lines) + " lines: -c costs " +
                                                  Fixed(c->seconds / m.seconds, 2) + "x (under 2x)");
        }
    }
    // Compares each size with the next larger one; a single size gives no comparison. From 1000 to
    // 10000 lines the ratio is 10, so the time may grow 12 times, for example from 0.02 s to 0.24
    // s.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
        const Measurement* a = Find(all, sizes[i], false);
        const Measurement* b = Find(all, sizes[i + 1], false);
        const double lineRatio = double(b->lines) / a->lines, timeRatio = b->seconds / a->seconds;
        check(timeRatio <= 1.2 * lineRatio, std::to_string(a->lines) + " -> " + std::to_string(b->lines) +
                                                " lines: " + Fixed(lineRatio, 1) + "x lines, " + Fixed(timeRatio, 1) +
                                                "x time (at most 1.2x the line ratio)");
    }
    if (keep) std::printf("programs kept in %s\n", dir.c_str());
    else std::filesystem::remove_all(dir);
    // Status 1 means a missed target; 2 is kept for bad arguments and failed preparation.
    return met ? 0 : 1;
}
