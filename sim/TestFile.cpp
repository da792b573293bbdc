// Reading .test files.
#include "sim/TestFile.h"

#include <sstream>

#include "sim/Text.h"

namespace qlx::sim {

// Reads the text once, line by line, trimming each line and sorting it into a comment, a case
// header or a key. Keys met before the first header gather in a common list that each new case
// starts with; later keys go to the newest case. The first bad line ends the parse with its
// position in `error`, which must not be null and stays untouched on success.
std::optional<std::vector<TestCase>> ParseTestFile(const std::string& text, const std::string& fileName,
                                                   std::string* error) {
    std::vector<TestKey> common;
    std::vector<TestCase> cases;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& why) {
        *error = fileName + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // A lone "[" fails the first test, so the size - 2 below it can't wrap around.
            if (line.back() != ']' || Trim(line.substr(1, line.size() - 2)).empty())
                return fail("a case starts with [its name]");
            TestCase c{Trim(line.substr(1, line.size() - 2)), number, common};
            for (const TestCase& other : cases)
                if (other.name == c.name) return fail("a second case named " + c.name);
            cases.push_back(std::move(c));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos || Trim(line.substr(0, eq)).empty())
            return fail("expected \"key = value\", \"[case name]\" or a comment");
        TestKey key{Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)), number};
        if (key.value.size() >= 2 && key.value.front() == '"') {
            if (key.value.back() != '"') return fail("a quoted value ends with a quote");
            key.value = key.value.substr(1, key.value.size() - 2);
        }
        (cases.empty() ? common : cases.back().keys).push_back(std::move(key));
    }
    if (cases.empty()) {
        number = 0;
        return fail("no cases (a case starts with a line [its name])");
    }
    return cases;
}

}  // namespace qlx::sim
