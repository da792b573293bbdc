// The small platform layer: program path, current directory, environment, file lookup with a
// case-insensitive fallback, path pieces, and starting a program with an argument vector.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qlx::platform {

constexpr char kDirSeparator = '/';

// Full path of the running program (from /proc/self/exe, else argv0 made absolute).
std::string ProgramPath(const char* argv0);
// The current directory, ending in the separator.
std::string CurrentDirectory();
std::optional<std::string> GetEnv(const std::string& name);

// The path of an existing regular file: the exact name first; when it does not exist, a file of the
// same directory whose last component matches ignoring case. Empty when there is none.
std::string ResolveExisting(const std::string& path);
// True for an existing regular file (or a link to one); directories, devices and pipes are no files.
bool FileExists(const std::string& path);
// Opens an existing file through ResolveExisting; nullptr when there is none.
FILE* OpenExisting(const std::string& path, const char* mode);
// Removes the file and every file of the same directory whose name matches it ignoring case.
// A missing file is no error.
void RemoveIgnoringCase(const std::string& path);

// Path pieces; the directory keeps its trailing separator, the extension its dot.
struct PathParts {
    std::string directory;
    std::string base;
    std::string extension;
};
PathParts SplitPath(const std::string& path);
// The path made absolute against the current directory, with "." and ".." folded.
std::string MakeAbsolute(const std::string& path);
// Names the compiler composes itself are upper-cased; names the user gave never are.
std::string UpperCase(const std::string& text);
// Identity on POSIX: there are no short (8.3) names.
std::string ShortName(const std::string& path);

// Starts the program and waits for it; `args` are the arguments after the program name (the
// program gets its name as given as argv[0]); no shell is involved. The program is found as
// named when it holds a separator, else in `programDir` (when not empty), then along PATH.
// Returns the exit status (128 + signal number when it was killed), or -1 when it could not be
// started. Extra environment entries are NAME=VALUE and replace inherited ones of that name.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& programDir, const std::vector<std::string>& extraEnv);

// Runs `body` on a thread of its own with a stack of `stackBytes` and waits for it, so that the
// depth a compile can reach does not depend on the stack of the calling thread (a host's may be
// small). When no such thread can be started, `body` runs on the calling thread.
int RunWithStack(size_t stackBytes, const std::function<int()>& body);

}  // namespace qlx::platform
