// The line reader: line ends, lone carriage returns, long lines in pieces, the last line.
#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/LineReader.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

std::vector<std::string> ReadAll(const std::string& text, int n) {
    test::TempStream s(text);
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(line, n, s.get())) lines.push_back(line);
    return lines;
}

TEST(LineReader, Table) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        int n;
        V lines;
    } cases[] = {
        {"a\nb\n", 256, V{"a\n", "b\n"}},
        {"a\nb", 256, V{"a\n", "b\n"}},        // the last line gets its line end
        {"a\rb\r", 256, V{"a\n", "b\n"}},      // lone CR ends a line
        {"a\r\nb", 256, V{"a\r\n", "b\n"}},    // CR kept before LF
        {"abcdef\n", 4, V{"abc", "def", "\n"}},  // at most n-1 characters a call
        {"", 256, V{}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text, c.n), c.lines) << c.text;
}

TEST(LineReader, SmallSizes) {
    test::TempStream s("xyz\n");
    std::string line = "junk";
    EXPECT_FALSE(ReadLine(line, 0, s.get()));
    EXPECT_TRUE(ReadLine(line, 1, s.get()));
    EXPECT_EQ(line, "");
}

TEST(LineIndex, LooksUpCountedLines) {
    test::TempStream s("one\ntwo\nthree");
    EXPECT_EQ(LineIndex::Lookup(s.get(), 2, 256), "two\n");
    EXPECT_EQ(LineIndex::Lookup(s.get(), 3, 256), "three\n");
    EXPECT_EQ(LineIndex::Lookup(s.get(), 4, 256), "");
    EXPECT_EQ(LineIndex::Lookup(s.get(), 0, 256), "");
    LineIndex::Clear();
}

}  // namespace
}  // namespace qlx
