// POSIX side of the platform layer; the only file of the compiler that calls the system
// directly. Paths use '/', there are no drives and no short names.
#include "driver/Platform.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// Turns path, file and process requests into system calls. Lookups try the exact name first and
// then scan the directory ignoring case; SplitPath supplies the directory and name for that scan,
// and OpenExisting builds on ResolveExisting. RunProgram merges the inherited environment with the
// caller's entries, starts the child and waits for it, while RunWithStack starts and joins a
// thread in a similar way. Nothing is remembered between calls, but results follow the process's
// current directory and environment at that moment.
extern char** environ;

namespace qlx::platform {

namespace fs = std::filesystem;

namespace {

// The size test also keeps std::equal from reading past the end of `b`. The casts are needed
// because tolower is undefined for negative char values.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The files of `directory` (empty for the current one) whose name equals `name` ignoring case.
std::vector<std::string> MatchesIgnoringCase(const std::string& directory, const std::string& name) {
    std::vector<std::string> found;
    std::error_code ec;
    fs::directory_iterator it(directory.empty() ? fs::path(".") : fs::path(directory), ec);
    // A missing or unreadable directory counts as one without matches.
    if (ec) return found;
    for (const auto& entry : it) {
        std::string candidate = entry.path().filename().string();
        // The caller's own prefix is put back, so an empty directory gives "x.bas" and not
        // "./x.bas".
        if (SameIgnoringCase(candidate, name) && entry.is_regular_file(ec))
            found.push_back(directory + candidate);
    }
    // Directory order is unspecified, and ResolveExisting takes the front entry. Sorting makes
    // that choice repeatable: "Foo.bas" comes before "foo.bas" because 'F' (70) is less than 'f'
    // (102).
    std::sort(found.begin(), found.end());
    return found;
}

// The regular-file test matters because directories usually carry the execute bit too, and access
// alone would accept them.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ProgramPath(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.string();
    if (argv0 == nullptr || *argv0 == '\0') return {};
    return MakeAbsolute(argv0);
}

std::string CurrentDirectory() {
    std::error_code ec;
    std::string dir = fs::current_path(ec).string();
    // The fallback becomes "./" below, so callers can still append a file name directly.
    if (ec) dir = ".";
    if (dir.empty() || dir.back() != kDirSeparator) dir.push_back(kDirSeparator);
    return dir;
}

std::optional<std::string> GetEnv(const std::string& name) {
    // A variable that is set but empty gives an empty string, which differs from nullopt for an
    // unset one.
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    // Only regular files: a device or a pipe (an INCLUDE of /dev/zero) would be read without end.
    return !ec && fs::is_regular_file(st);
}

std::string ResolveExisting(const std::string& path) {
    if (FileExists(path)) return path;
    PathParts parts = SplitPath(path);
    std::string name = parts.base + parts.extension;
    if (name.empty()) return {};
    std::vector<std::string> matches = MatchesIgnoringCase(parts.directory, name);
    return matches.empty() ? std::string() : matches.front();
}

FILE* OpenExisting(const std::string& path, const char* mode) {
    std::string resolved = ResolveExisting(path);
    if (resolved.empty()) return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

void RemoveIgnoringCase(const std::string& path) {
    std::error_code ec;
    // Errors are dropped here and in the loop, so a file that could not be removed goes
    // unreported.
    fs::remove(path, ec);
    PathParts parts = SplitPath(path);
    for (const std::string& match : MatchesIgnoringCase(parts.directory, parts.base + parts.extension))
        fs::remove(match, ec);
}

PathParts SplitPath(const std::string& path) {
    PathParts parts;
    size_t slash = path.rfind(kDirSeparator);
    // "a/b.c.bas" has its slash at 1, so the name starts at 2 and splits into "a/", "b.c" and
    // ".bas". Joining the three pieces gives the path back.
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    parts.directory = path.substr(0, nameStart);
    std::string name = path.substr(nameStart);
    size_t dot = name.rfind('.');
    // A name that starts with its only dot (".hidden") is all base name.
    if (dot == std::string::npos || dot == 0) {
        parts.base = name;
    } else {
        parts.base = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

std::string MakeAbsolute(const std::string& path) {
    if (path.empty()) return CurrentDirectory();
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) return path;
    // Folding works on the text alone: "/a/link/../b" becomes "/a/b" even when "link" is a
    // symbolic link to another directory.
    return full.lexically_normal().string();
}

std::string UpperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string ShortName(const std::string& path) { return path; }

namespace {

// Carries the body in and its result out. It lives in RunWithStack's frame, which stays valid for
// the thread because that function joins before returning.
struct StackRun {
    const std::function<int()>* body;
    int result = 0;
};

void* RunStackBody(void* arg) {
    auto* run = static_cast<StackRun*>(arg);
    run->result = (*run->body)();
    return nullptr;
}

}  // namespace

int RunWithStack(size_t stackBytes, const std::function<int()>& body) {
    StackRun run{&body};
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return body();
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                   pthread_create(&thread, &attr, RunStackBody, &run) == 0;
    pthread_attr_destroy(&attr);
    // The body has not run at this point, so calling it here still runs it just once.
    if (!started) return body();
    pthread_join(thread, nullptr);
    return run.result;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& programDir, const std::vector<std::string>& extraEnv) {
    if (program.empty()) return -1;
    std::string file = program;
    if (program.find(kDirSeparator) == std::string::npos && !programDir.empty()) {
        std::string dir = programDir;
        if (dir.back() != kDirSeparator) dir.push_back(kDirSeparator);
        // Only the file to start changes; argv[0] stays the name as given. Without a match here
        // the bare name goes to posix_spawnp, which searches PATH.
        if (IsExecutableFile(dir + program)) file = dir + program;
    }

    // Owns the argument text that argv points into. The pointers are taken after the last
    // insertion, since growing the vector would move the strings and leave them dangling. envStore
    // and envp follow the same order.
    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Names are compared up to '=', so an extra "A=2" drops an inherited "A=1" but leaves
        // "AB=1" alone.
        bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
            return x.substr(0, x.find('=')) == name;
        });
        if (!replaced) envStore.push_back(std::move(entry));
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Buffered output must go out first, or the child's text could appear ahead of messages
    // printed earlier.
    std::fflush(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child is still running, so EINTR means wait
        // again.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace qlx::platform
