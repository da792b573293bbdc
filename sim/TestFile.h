// The .test file format of qlx-sim: keys before the first case apply to every case; each case
// is a section "[name]" with its own keys. A key is an option of qlx-sim without its dashes
// ("ms = 100", "expect = N=4"), plus "program" (relative to the test file), "part" (qlx's -p)
// and "qlx" (more options for qlx). Values may be "quoted" (kept as written inside the
// quotes); lines starting with # or ; are comments.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qlx::sim {

struct TestKey {
    std::string name, value;
    int line = 0;
};

struct TestCase {
    std::string name;
    int line = 0;
    std::vector<TestKey> keys;  // the file's common keys first, then the case's own
};

// The cases of a test file; nullopt with `error` ("FILE:LINE: ...") for a line that is not a
// section, a key or a comment, or a file without cases.
std::optional<std::vector<TestCase>> ParseTestFile(const std::string& text, const std::string& fileName,
                                                   std::string* error);

}  // namespace qlx::sim
