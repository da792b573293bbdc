// zk: the default assembler of qlx, a thin driver over gputils' gpasm. It takes "/x"
// parameters and the .ASM file, and leaves NAME.ERR and NAME.COD beside the .ASM file.
//
//   zk [/param ...] NAME.ASM
//
// Each "/x" parameter becomes gpasm's "-x"; every directory of QLXINCLUDE (separated by ';' or
// ':') becomes one "-I"; gpasm is always asked for its error file, and its lower-case .err and
// .cod outputs are renamed to the names the console derives. gpasm's exit status is passed on,
// except that a run which leaves no .hex (or an empty one) fails with status 1.
//
// A program whose jumps forward recorded distances in reach (QLXF_D_ symbols of the listing,
// lib/QLXFWD.LIB) is assembled again with those facts (NAME.FWD beside the outputs, named by
// QLX_FACTS), so the jumps take their short form; the outputs are the final run's.
// POSIX only, like gpasm itself.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kCannotStart = 127;

std::string WithoutExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return path;
    return path.substr(0, dot);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Removes `path` and every file beside it whose name matches it ignoring case.
void RemoveIgnoringCase(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::string name = p.filename().string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (SameIgnoringCase(it->path().filename().string(), name)) fs::remove(it->path(), ec);
}

std::vector<std::string> IncludeDirectories() {
    std::vector<std::string> dirs;
    const char* value = std::getenv("QLXINCLUDE");
    if (value == nullptr) return dirs;
    std::string list = value;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(";:", start);
        if (end == std::string::npos) end = list.size();
        if (end > start) dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

// Runs gpasm with its standard output discarded: every message it prints there is also in
// its error file, which the caller shows. The exit status, or -1 when gpasm cannot start.
int RunGpasm(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Moves gpasm's output to the name the console expects, whatever case gpasm gave it.
void MoveOutput(const std::string& written, const std::string& wanted) {
    std::error_code ec;
    if (written == wanted || !fs::exists(written, ec)) return;
    fs::rename(written, wanted, ec);
}

// The compiler ends every program with a check against the part's last code address; gpasm has
// no numbers in its messages, so the check's error is followed by an unknown word that carries
// them. The two become one message, and gpasm's warning for each word past the end (220) goes:
// the message says it all.
void JoinProgramMemoryMessage(const std::string& errFile) {
    static const std::regex carrier(R"re(Unknown opcode: "QLX_(WORDS|BYTES)_NEEDED_([0-9]+)_AVAILABLE_([0-9]+)")re");
    std::ifstream in(errFile);
    std::vector<std::string> lines;
    // The numbers are copied out at once: a match points into the line it was found in.
    std::string needed, available;
    bool bytes = false;  // PIC18: the numbers count bytes, two to an instruction word
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        std::smatch numbers;
        if (!found && std::regex_search(line, numbers, carrier)) {
            found = true;
            bytes = numbers[1] == "BYTES";
            needed = numbers[2];
            available = numbers[3];
        }
        lines.push_back(line);
    }
    in.close();
    if (!found) return;
    std::ofstream out(errFile, std::ios::trunc);
    for (const std::string& line : lines) {
        if (line.find("Warning[220]") != std::string::npos || line.find("QLX_WORDS_NEEDED_") != std::string::npos ||
            line.find("QLX_BYTES_NEEDED_") != std::string::npos)
            continue;
        const std::string exceeded = "(Program memory exceeded)";
        if (size_t at = line.find(exceeded); at != std::string::npos) {
            out << line.substr(0, at) << "(Program memory exceeded: the program needs " << needed;
            if (bytes)
                out << " bytes (" << (std::stoul(needed) + 1) / 2 << " words), the part has " << available << " bytes ("
                    << std::stoul(available) / 2 << " words))\n";
            else
                out << " words, the part has " << available << ")\n";
            continue;
        }
        out << line << "\n";
    }
}

// The distances the jumps forward recorded: QLXF_D_<site><label> of the listing's symbol table,
// keyed by <site><label>. A recorded 0 says the short form does not reach (or not in the page).
using Records = std::map<std::string, long>;

Records ReadRecords(const std::string& listing) {
    static const std::string kPrefix = "QLXF_D_";
    Records records;
    std::ifstream in(listing);
    for (std::string line; std::getline(in, line);) {
        // Symbol table lines start with the name; every other listing line starts with blanks,
        // an address or a message.
        if (line.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        std::istringstream fields(line);
        std::string name, value;
        if (!(fields >> name >> value)) continue;
        records[name.substr(kPrefix.size())] = std::strtol(value.c_str(), nullptr, 16);
    }
    return records;
}

// The facts worth a second assembly: the sites whose short form reached.
Records UsefulFacts(const Records& records) {
    Records facts;
    for (const auto& [site, distance] : records)
        if (distance > 0) facts.emplace(site, distance);
    return facts;
}

// Drops the facts the run that recorded `records` contradicts (a site given a fact whose short
// form no longer holds there); true when it dropped any.
bool DropContradicted(Records& facts, const Records& records) {
    bool dropped = false;
    for (auto it = facts.begin(); it != facts.end();) {
        auto found = records.find(it->first);
        if (found != records.end() && found->second <= 0) {
            it = facts.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    return dropped;
}

bool WriteFacts(const std::string& file, const Records& facts) {
    std::ofstream out(file, std::ios::trunc);
    out << "; Distances of the jumps forward measured by the assembly before (written by zk)\n";
    for (const auto& [site, distance] : facts) out << "QLXK_" << site << "\tEQU\tD'" << distance << "'\n";
    out.close();
    return static_cast<bool>(out);
}

// Assembles with the facts of the first run, written to `factsFile` (gpasm names it among the
// program's sources in the .COD, so it stays beside the outputs), until the final run
// contradicts none of the facts it was given (each round drops the contradicted ones); after
// kMaxRounds, or when the facts file cannot be written, once more without facts, as the first
// run was. The last run's status.
int AssembleWithFacts(const std::vector<std::string>& args, Records facts, const std::string& factsFile,
                      const std::string& listing) {
    constexpr int kMaxRounds = 3;
    std::vector<std::string> withFacts(args.begin(), args.end() - 1);
    withFacts.insert(withFacts.end(), {"-D", "QLX_FACTS=\"" + factsFile + "\"", args.back()});
    for (int round = 0; round < kMaxRounds && !facts.empty(); ++round) {
        if (!WriteFacts(factsFile, facts)) break;
        const int status = RunGpasm(withFacts);
        if (status < 0 || !DropContradicted(facts, ReadRecords(listing))) return status;
    }
    std::error_code ec;
    fs::remove(factsFile, ec);
    return RunGpasm(args);
}

bool HasContents(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Usage: zk [/param ...] NAME.ASM\n", stderr);
        return 2;
    }
    std::string asmFile = argv[argc - 1];
    std::string stem = WithoutExtension(asmFile);
    std::string errFile = stem + ".ERR";
    std::string codFile = stem + ".COD";
    // gpasm names its outputs after -o when given, else after the source.
    std::string outStem = stem;

    std::vector<std::string> args = {"gpasm", "-k"};
    for (int i = 1; i < argc - 1; ++i) {
        std::string param = argv[i];
        if (!param.empty() && param[0] == '/') param[0] = '-';
        if (param.size() > 2 && param.compare(0, 2, "-o") == 0) outStem = WithoutExtension(param.substr(2));
        args.push_back(param);
    }
    for (const std::string& dir : IncludeDirectories()) {
        args.push_back("-I");
        args.push_back(dir);
    }
    args.push_back(asmFile);

    // Nothing of an earlier run may pass for this one's result.
    const std::string listing = outStem + ".lst", factsFile = outStem + ".FWD";
    for (const std::string& old : {errFile, codFile, outStem + ".err", outStem + ".cod", listing, factsFile})
        RemoveIgnoringCase(old);

    int status = RunGpasm(args);
    if (Records facts = UsefulFacts(ReadRecords(listing)); status >= 0 && !facts.empty())
        status = AssembleWithFacts(args, std::move(facts), factsFile, listing);
    if (status < 0) {
        std::ofstream(errFile) << "zk: unable to run gpasm\n";
        return kCannotStart;
    }
    MoveOutput(outStem + ".err", errFile);
    MoveOutput(outStem + ".cod", codFile);
    std::error_code ec;
    if (!fs::exists(errFile, ec)) std::ofstream{errFile};
    JoinProgramMemoryMessage(errFile);
    // gpasm can end with success and leave no program (a full disk): that is no success.
    const std::string hexFile = outStem + ".hex";
    if (status == 0 && !HasContents(hexFile)) {
        const std::string message = "Error: gpasm wrote no program file " + hexFile + "\n";
        std::ofstream err(errFile, std::ios::app);
        err << message;
        err.close();
        if (!err) std::fputs(message.c_str(), stderr);
        fs::remove(hexFile, ec);
        return 1;
    }
    return status;
}
