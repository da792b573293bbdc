// Checked closing of written files: the error flag of the stream, the last flush and the close
// itself each count, since buffered writes may fail only when the buffer goes out.
#include "diagnostics/WrittenFile.h"

#include <cerrno>
#include <cstring>

#include "diagnostics/AsmWriter.h"

namespace qlx {

std::string WriteFailureReason(int error) {
    // A write that failed earlier leaves the stream's error flag but may leave no errno.
    if (error == 0) return "the data could not all be written";
    return std::strerror(error);
}

bool CloseWrittenFile(FILE*& file, const std::string& name) {
    if (file == nullptr) return true;
    errno = 0;
    bool ok = std::fflush(file) == 0;
    int error = ok ? 0 : errno;
    if (std::ferror(file)) {
        ok = false;
        // The write that failed is past and its errno gone: one more write, into a file that is
        // incomplete anyway, fetches the system's reason again.
        if (error == 0) {
            std::clearerr(file);
            errno = 0;
            if (std::fputc('\n', file) == EOF || std::fflush(file) != 0) error = errno;
        }
    }
    errno = 0;
    if (std::fclose(file) != 0) {
        if (error == 0) error = errno;
        ok = false;
    }
    file = nullptr;
    if (!ok) g_writer.Error("Unable to write file %s: %s", name.c_str(), WriteFailureReason(error).c_str());
    return ok;
}

}  // namespace qlx
