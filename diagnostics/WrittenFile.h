// Closing a file the compiler has written, with every failure of its writes and of the close
// found and reported: a full disk fails the compile instead of leaving a short file behind.
#pragma once

#include <cstdio>
#include <string>

namespace qlx {

// Flushes and closes `file` and sets it to nullptr. When a write or the close failed, reports
// "Unable to write file %s: %s" (the file's name and the system's reason) as an error and
// returns false. A null file is no failure.
bool CloseWrittenFile(FILE*& file, const std::string& name);

// The system's reason for the last failure of a write, for messages.
std::string WriteFailureReason(int error);

}  // namespace qlx
