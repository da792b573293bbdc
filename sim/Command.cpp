// The qlx-sim command's flow.
#include "sim/Command.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "sim/Compile.h"
#include "sim/Options.h"
#include "sim/Processors.h"
#include "sim/Run.h"
#include "sim/Symbols.h"
#include "sim/TestFile.h"
#include "sim/Text.h"

namespace fs = std::filesystem;

namespace qlx::sim {

namespace {

// Carries a command line through to an exit status. RunCommand parses the arguments and then shows
// the help, runs a test file or runs one program. Both kinds of run go through RunProgram, which
// compiles if needed, loads and runs the program inside a WorkDir, and reports through an Outcome
// instead of printing. The callers decide what is printed: results go to env.out, diagnostics and
// progress to env.err. These values are both the Outcome's status and the command's exit status.
constexpr int kPassed = 0, kFailed = 1, kCannotRun = 2;

// The directory a run compiles and records in: --keep's, or a fresh one removed afterwards.
class WorkDir {
public:
    explicit WorkDir(const std::string& keep) {
        std::error_code ec;
        if (!keep.empty()) {
            fs::create_directories(keep, ec);
            // Returns with remove_ still false, so the directory the user named survives the run.
            path_ = fs::absolute(keep, ec).string();
            return;
        }
        std::string pattern = (fs::temp_directory_path(ec) / "qlx-sim-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, which is why it gets the string's
        // own buffer. If it fails, path_ stays empty, and RunProgram tests for that.
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
            remove_ = true;
        }
    }
    ~WorkDir() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing a filesystem error out of
        // the destructor.
        if (remove_) fs::remove_all(path_, ec);
    }
    // A copy would remove the same directory a second time, possibly while the other object still
    // uses it.
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool remove_ = false;
};

struct Outcome {
    int status = kPassed;
    std::string problem;  // why it could not run (status 2), or the failures (status 1)
    // Keeps its default value when the program never got as far as Run.
    RunResult result;
};

// Compiles (a .bas) and runs one program. `print` gets the run's output as it happens.
Outcome RunProgram(const Invocation& inv, const CommandEnv& env, const RunOutput& output) {
    Outcome o;
    // Fills in the shared outcome and returns a copy, so a failure after Run still carries the
    // run's result.
    auto cannot = [&](const std::string& why) {
        o.status = kCannotRun;
        o.problem = why;
        return o;
    };
    if (inv.program.empty()) return cannot("no program given");
    // Lives until the function returns, since the compile, the load and the run all come before
    // that; every return path then cleans up.
    WorkDir work(inv.keepDir);
    if (work.path().empty()) return cannot("cannot create a work directory");
    // A part gpsim lacks is refused before the compile: the compiler may well know it.
    if (!inv.part.empty()) {
        const std::vector<std::string> processors = GpsimProcessors();
        if (processors.empty()) return cannot("gpsim cannot be run (is it installed?)");
        if (!IsSimulated(inv.part, processors)) {
            std::string list;
            for (const std::string& p : ClosestParts(inv.part, processors)) list += (list.empty() ? "" : ", ") + p;
            return cannot("gpsim does not simulate the " + Upper(inv.part) + "; the closest parts it has: " + list);
        }
    }
    std::string cod = inv.program;
    // A .cod file, in upper or lower case, is loaded as it is; anything else is compiled first,
    // and only then do the qlx options count.
    if (Lower(fs::path(inv.program).extension().string()) != ".cod") {
        const CompileResult c = CompileBasic(env.qlx, inv.program, inv.qlxOptions, work.path());
        if (!c.ok) return cannot(c.messages + "the program does not compile (qlx exit status " + std::to_string(c.exitCode) + ")");
        cod = c.codFile;
    }
    std::string error;
    const auto info = LoadProgram(cod, &error);
    if (!info) return cannot(error);
    o.result = Run(*info, inv.run, work.path(), output);
    // Two kinds of failure are kept apart: a run that could not be carried out gives status 2, a
    // run that finished with failures gives status 1.
    if (!o.result.ok) return cannot(o.result.error);
    if (!o.result.failures.empty()) {
        o.status = kFailed;
        for (const std::string& f : o.result.failures) o.problem += f + "\n";
    }
    return o;
}

std::string Indented(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline: end then becomes the text's size, and start moves
        // past it, ending the loop. "a\nb" and "a\nb\n" both give two indented lines, and empty
        // text gives none.
        if (end == std::string::npos) end = text.size();
        out += "    " + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

int RunTestFile(const std::string& file, const CommandEnv& env) {
    const auto text = ReadWholeFile(file);
    if (!text) {
        env.err("qlx-sim: cannot read " + file + "\n");
        return kCannotRun;
    }
    std::string error;
    const auto cases = ParseTestFile(*text, file, &error);
    if (!cases) {
        env.err("qlx-sim: " + error + "\n");
        return kCannotRun;
    }
    // Made absolute before the parent is taken, so the paths built from it do not depend on a
    // working directory.
    const fs::path base = fs::absolute(file).parent_path();
    int passed = 0, failed = 0;
    for (const TestCase& c : *cases) {
        Invocation inv;
        std::string problem;
        for (const TestKey& key : c.keys) {
            if (key.name == "program") {
                // With the path operator / an absolute value replaces the base, so only relative
                // names are looked up beside the test file.
                inv.program = (base / key.value).string();
            } else if (key.name == "part") {
                inv.part = key.value;
                // The part is needed twice: inv.part is checked against gpsim's list, and the
                // compiler gets it as an option, 16F84 becoming -p16F84.
                inv.qlxOptions.push_back("-p" + key.value);
            } else if (key.name == "qlx") {
                // Empty pieces are skipped, so that doubled spaces do not reach the compiler as
                // empty arguments.
                for (const std::string& o : Split(key.value, ' '))
                    if (!o.empty()) inv.qlxOptions.push_back(o);
            } else if (!ApplyOption(inv.run, key.name, key.value, &error)) {
                // The first bad key ends the case, and its message names the file and the line of
                // the key. The other cases still run.
                problem = file + ":" + std::to_string(key.line) + ": " + error;
                break;
            }
        }
        if (problem.empty() && inv.program.empty()) problem = "no program (key program = FILE.bas)";
        // A relative VCD file name is the test file's neighbour, like the program.
        if (!inv.run.vcd.empty()) inv.run.vcd = (base / inv.run.vcd).string();
        Outcome o;
        if (!problem.empty()) {
            o.status = kCannotRun;
            o.problem = problem;
        } else {
            // The output has no callbacks set here, so the program's text is not passed on; the
            // case shows only its PASS or FAIL line and its problem.
            o = RunProgram(inv, env, RunOutput{});
        }
        if (o.status == kPassed) {
            ++passed;
            env.out("PASS " + c.name + "\n");
        } else {
            // A case that could not run counts as failed too, so it makes the exit status 1, not
            // 2.
            ++failed;
            env.out("FAIL " + c.name + "\n" + Indented(o.problem));
        }
    }
    env.out(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
    return failed ? kFailed : kPassed;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, const CommandEnv& env) {
    std::string error;
    const auto inv = ParseCommandLine(args, &error);
    if (!inv) {
        env.err("qlx-sim: " + error + "\n(qlx-sim --help shows the options)\n");
        return kCannotRun;
    }
    if (inv->help) {
        env.out(UsageText());
        return kPassed;
    }
    if (!inv->testFile.empty()) {
        if (!inv->program.empty()) {
            env.err("qlx-sim: --test runs the programs its file names; give no program besides\n");
            return kCannotRun;
        }
        return RunTestFile(inv->testFile, env);
    }
    if (inv->program.empty()) {
        env.err(UsageText());
        return kCannotRun;
    }
    // Both callbacks below capture this flag by reference: status sets it, and text clears it
    // after wiping the line.
    bool progressShown = false;
    RunOutput output;
    output.text = [&](const std::string& t) {
        // Returns to the start of the line and erases it, or the program's text would land behind
        // the progress display.
        if (progressShown) env.err("\r\033[K");
        progressShown = false;
        env.out(t);
    };
    output.status = [&](const std::string& t) {
        env.err(t);
        progressShown = true;
    };
    output.progress = env.terminal;
    const Outcome o = RunProgram(*inv, env, output);
    // The last progress line may still be standing when the run ends, whatever its outcome.
    if (progressShown) env.err("\r\033[K");
    if (o.status == kCannotRun) {
        // Compiler messages and plain reasons both arrive here; a newline is added only where the
        // text does not end in one.
        env.err("qlx-sim: " + o.problem + (o.problem.empty() || o.problem.back() != '\n' ? "\n" : ""));
        return kCannotRun;
    }
    if (o.result.lcdLines.size() && inv->run.lcd) {
        const std::string border = "+" + std::string(static_cast<size_t>(inv->run.lcdColumns), '-') + "+\n";
        std::string screen = "LCD:\n" + border;
        for (std::string line : o.result.lcdLines) {
            // Pads a short line and cuts a long one to the display's width, so the right border
            // stays straight. The loop takes each line by value because of this change.
            line.resize(static_cast<size_t>(inv->run.lcdColumns), ' ');
            screen += "|" + line + "|\n";
        }
        env.out(screen + border);
    }
    for (const auto& [name, value] : o.result.shown) env.out(name + " = " + value + "\n");
    env.err("qlx-sim: " + o.result.stopReason + "\n");
    if (!inv->run.expectSerial)
        for (const std::string& e : o.result.parityErrors) env.err("qlx-sim: " + e + "\n");
    // Comes after the screen, the shown values and the stop reason, so a failed run prints those
    // as well.
    if (o.status == kFailed) {
        env.err("qlx-sim: FAILED\n" + Indented(o.problem));
        return kFailed;
    }
    // Said only when something was expected; a plain run ends without it.
    if (inv->run.HasExpectations()) env.err("qlx-sim: every expectation holds\n");
    return kPassed;
}

}  // namespace qlx::sim
