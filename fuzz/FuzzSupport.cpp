// Scratch directory and message sink of the fuzz targets.
#include "FuzzSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace qlx::fuzz {
namespace {

// Gives the process a uniquely named temporary directory, created on the first ScratchDir() call
// and deleted at normal exit; WriteScratch() puts its files there, while NullStream() is
// independent of it.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qlxfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern + "/";
    }
    ~Scratch() {
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

const std::string& ScratchDir() {
    static Scratch scratch;
    return scratch.path();
}

std::string WriteScratch(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchDir() + name;
    // The temporary stream closes at the end of this statement, so the contents are flushed before
    // the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

FILE* NullStream() {
    // Opened once and shared by all callers, who must not close it.
    static FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

}  // namespace qlx::fuzz
