// Resolving processor, INCLUDE and macro file names along the include directories.
// The directories are searched in order; a name with a directory part is taken as it stands.
#include "driver/FindIncludeFile.h"

#include "driver/Platform.h"

namespace qlx {

int FindIncludeFile(std::string& name, const CompileContext& ctx) {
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
        if (!found.empty()) {
            name = found;
            return 0;
        }
    }
    return 1;
}

}  // namespace qlx
