// Resolving processor, INCLUDE and macro file names along the include directories.
// The directories are searched in order; a name with a directory part is taken as it stands.
#include "driver/FindIncludeFile.h"

#include <filesystem>

#include "driver/Platform.h"

namespace qlx {

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}

int FindIncludeFile(std::string& name, const CompileContext& ctx, const std::string& passOver) {
    platform::PathParts parts = platform::SplitPath(name);
    if (parts.extension.empty()) parts.extension = ".BAS";
    std::string file = parts.base + parts.extension;

    if (!parts.directory.empty()) {
        name = platform::MakeAbsolute(parts.directory + file);
        return 0;
    }
    for (const std::string& dir : ctx.ppszIncludeDirs) {
        // The found file's own spelling is kept, so messages name the file that is really read.
        std::string found = platform::ResolveExisting(platform::MakeAbsolute(dir + file));
        if (!found.empty() && !IsSameFile(found, passOver)) {
            name = found;
            return 0;
        }
    }
    return 1;
}

}  // namespace qlx
