// Tests of the counted strings of the .COD file and the directory texts built on them.
#include <gtest/gtest.h>

#include <vector>

#include "cod/CodBytes.h"
#include "cod/CodFile.h"

namespace qlx {
namespace {

// Checks length-prefixed text at two levels: TextToCounted and CountedToText on bare byte vectors,
// then SetDirectoryText and GetDirectoryText on the text fields inside a directory block. The
// first byte of a field holds the length, so a field of n bytes takes at most n - 1 characters.
// The tests pair a length that just fits with one past it, and expect a refusal to leave the
// destination as it was.
struct CountedCase {
    std::string text;
    std::size_t field;
    int result;
};

TEST(CodBytes, TextToCountedStoresWhatFitsAndRefusesTheRest) {
    const std::vector<CountedCase> cases = {
        {"", 13, kCodOk},
        {"ABCDEFGHIJKL", 13, kCodOk},     // 12 characters: the most a 13-byte field holds
        {"ABCDEFGHIJKLM", 13, kCodTooLong},
        {std::string(63, 'x'), 64, kCodOk},
        {std::string(64, 'x'), 64, kCodTooLong},
        {std::string(256, 'x'), 300, kCodTooLong},  // the length byte cannot count it
        {"a", 0, kCodTooLong},
    };
    for (const CountedCase& c : cases) {
        SCOPED_TRACE(c.text.size());
        // Filled with 0xAA, not zero, so the padding check below can tell bytes that were cleared
        // from bytes that were never written.
        std::vector<uint8_t> field(c.field, 0xAA);
        const std::vector<uint8_t> before = field;
        ASSERT_EQ(TextToCounted(c.text, field), c.result);
        if (c.result != kCodOk) {
            EXPECT_EQ(field, before) << "a refused text must leave the field as it was";
            continue;
        }
        EXPECT_EQ(field[0], c.text.size());
        EXPECT_EQ(std::string(field.begin() + 1, field.begin() + 1 + c.text.size()), c.text);
        for (std::size_t i = 1 + c.text.size(); i < field.size(); ++i) EXPECT_EQ(field[i], 0) << i;
        // Starts non-empty so that the case with the empty text proves the string is really
        // replaced.
        std::string back = "unchanged";
        ASSERT_EQ(CountedToText(field, back), kCodOk);
        EXPECT_EQ(back, c.text);
    }
}

TEST(CodBytes, CountedToTextRefusesALengthPastItsField) {
    std::vector<uint8_t> field = {4, 'a', 'b', 'c', 'd'};
    std::string text = "old";
    ASSERT_EQ(CountedToText(field, text), kCodOk);
    EXPECT_EQ(text, "abcd");

    // Five characters and the length byte need 6 bytes, but the field has 5.
    field[0] = 5;
    text = "old";
    EXPECT_EQ(CountedToText(field, text), kCodTooLong);
    EXPECT_EQ(text, "old");
}

TEST(CodBytes, DirectoryTextsHaveTheirFieldSizes) {
    struct Case {
        CodText field;
        std::size_t offset;
        std::size_t capacity;
    };
    // The fields from the compiler version on adjoin: 0x14A + 1 + 19 = 0x15E, where the compiler
    // name starts, and 0x15E + 1 + 11 = 0x16A, where the notice starts.
    const std::vector<Case> cases = {
        {CodText::SourceFile, 0x100, 63},
        {CodText::CompilerVersion, 0x14A, 19},
        {CodText::CompilerName, 0x15E, 11},
        {CodText::Notice, 0x16A, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        CodDirectory directory;
        EXPECT_EQ(DirectoryTextCapacity(c.field), c.capacity);
        const std::string fits(c.capacity, 'q');
        ASSERT_EQ(SetDirectoryText(directory, c.field, fits), kCodOk);
        EXPECT_EQ(directory.block[c.offset], c.capacity);
        EXPECT_EQ(directory.block[c.offset + 1], 'q');
        // The byte after the field belongs to the next field and must stay untouched.
        EXPECT_EQ(directory.block[c.offset + 1 + c.capacity], 0);

        const CodBlock before = directory.block;
        EXPECT_EQ(SetDirectoryText(directory, c.field, fits + "q"), kCodTooLong);
        EXPECT_EQ(directory.block, before);

        std::string text;
        ASSERT_EQ(GetDirectoryText(directory, c.field, text), kCodOk);
        EXPECT_EQ(text, fits);
    }
}

}  // namespace
}  // namespace qlx
