// Tests of the line patterns of the COD pass: source comments with their BASIC file, line and
// VAR declarations, call lines, and the runtime library's landmarks.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cod/CodPass.h"
#include "diagnostics/AsmWriter.h"

namespace qlx {
namespace {

using namespace codtext;

// A source comment exactly as the writer forms it for -c and -z (without the leading line feed).
std::string Comment(const std::string& file, int line, const std::string& text) {
    return Format("; %-25s\t%05d\t%s", file.c_str(), line, text.c_str());
}

struct PatternCase {
    std::string text;
    bool sourceComment, call, main, init, gotoInit;
};

TEST(CodPassText, PatternsOfTheLineTexts) {
    const PatternCase cases[] = {
        {Comment("/home/u/prog.bas", 3, "X VAR BYTE"), true, false, false, false, false},
        {";  /x.b", false, false, false, false, false},           // the path must start at the 3rd character
        {"; /a.b", true, false, false, false, false},             // six characters are enough
        {"; /ab", false, false, false, false, false},             // five are not
        {"; C:\\PROG.BAS 00003 X", false, false, false, false, false},  // drive letters are not POSIX paths
        {"\tcall\tQLX_PAUSE", false, true, false, false, false},
        {"  CALL x", false, true, false, false, false},
        {"\trcall\tsub", false, true, false, false, false},
        {"call x", false, true, false, false, false},
        {"\tcall", false, false, false, false, false},             // five characters
        {"\tmovlw\tcall", false, false, false, false, false},
        {"main", false, false, true, false, false},
        {"MAINLOOP", false, false, true, false, false},
        {" main", false, false, false, false, false},             // labels start in column 1
        {"mai", false, false, false, false, false},
        {"init", false, false, false, true, false},
        {"Initialise", false, false, false, true, false},
        {"\tgoto\tinit", false, false, false, false, true},
        {"   GOTO   INIT", false, false, false, false, true},
        {"\tgoto\tinitial", false, false, false, false, true},
        {"\tgoto\tmain", false, false, false, false, false},
        {"\tgoto", false, false, false, false, false},
        {"gotoinit", false, false, false, false, true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsSourceComment(c.text), c.sourceComment);
        EXPECT_EQ(IsCallLine(c.text), c.call);
        EXPECT_EQ(IsMainLine(c.text), c.main);
        EXPECT_EQ(IsInitLine(c.text), c.init);
        EXPECT_EQ(IsGotoInitLine(c.text), c.gotoInit);
    }
}

TEST(CodPassText, SourceCommentGivesFileAndLine) {
    struct Case {
        std::string text;
        std::string file;
        uint16_t line;
        bool fits = true;
    };
    const Case cases[] = {
        {Comment("/home/u/prog.bas", 3, "X VAR BYTE"), "/home/u/prog.bas", 3},
        {Comment("/a/very/long/path/to/some/include/file/LIB.BAS", 12345, "GOTO x"),
         "/a/very/long/path/to/some/include/file/LIB.BAS", 12345},
        // A blank ends the path; the rest of the name is then read where the number should be.
        {Comment("/home/u/my prog.bas", 7, "HIGH 0"), "/home/u/my", 0},
        // Every digit is read; a number past the 16-bit line field does not fit.
        {"; /p.bas\t065535\tX", "/p.bas", 65535},
        {Comment("/p.bas", 65536, "X = 1"), "/p.bas", 0, false},
        {"; /p.bas\t100000\tX", "/p.bas", 0, false},
        {"; /p.bas\t99999999999999999999999\tX", "/p.bas", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(IsSourceComment(c.text));
        const SourceComment comment = ParseSourceComment(c.text);
        EXPECT_EQ(comment.file, c.file);
        EXPECT_EQ(comment.line, c.line);
        EXPECT_EQ(comment.fits, c.fits);
    }
}

TEST(CodPassText, VariableDeclarations) {
    struct Case {
        std::string text;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {Comment("/p.bas", 3, "B0 VAR BYTE"), "B0"},
        {Comment("/p.bas", 3, "  my_Word\tvar\tWORD ' counter"), "my_Word"},
        {Comment("/p.bas", 3, "LED VAR PORTB.0"), "LED"},
        {Comment("/p.bas", 3, "Buf VAR BYTE[8]"), "Buf"},
        {Comment("/p.bas", 3, "x varies"), "x"},  // only the word's beginning is compared
        {Comment("/p.bas", 3, "X CON 5"), std::nullopt},
        {Comment("/p.bas", 3, "VAR BYTE"), std::nullopt},
        {Comment("/p.bas", 3, "X=VAR"), std::nullopt},
        {Comment("/p.bas", 3, "Xvar BYTE"), std::nullopt},
        {Comment("/p.bas", 3, ""), std::nullopt},
        {"\tX VAR BYTE", std::nullopt},  // not a source comment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DeclaredVariable(c.text), c.name);
    }
}

}  // namespace
}  // namespace qlx
