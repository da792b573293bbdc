// DocsCoverageTest.cpp: the manual keeps up with the sources. Every command and formatted I/O
// word of the keyword tables, every message text of the compiler, every DEFINE the library
// reads, every processor file and every console option has its entry; lists come from the
// sources, so a word, message, DEFINE or part added later fails here until it is documented.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "docs/DocsSupport.h"
#include "driver/ProcessRun.h"

using namespace qlx::docs;

namespace {

bool HasHeading(const std::string& chapter, const std::string& word) {
    std::regex heading("(^|\\n)#{2,4} `?" + word + "`?(\\s|$)");
    return std::regex_search(chapter, heading);
}

bool Mentions(const std::string& chapter, const std::string& code) {
    return chapter.find("`" + code + "`") != std::string::npos;
}

// The section of `chapter` under the heading of `word`, up to the next heading of its level.
std::string Section(const std::string& chapter, const std::string& word) {
    std::smatch m;
    std::regex heading("(^|\\n)(#{2,4}) `?" + word + "`?(\\s|$)");
    if (!std::regex_search(chapter, m, heading)) return {};
    size_t start = m.position(0) + m.length(0);
    size_t end = chapter.find("\n" + m[2].str() + " ", start);
    return chapter.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(DocsCoverage, TheKeywordTablesAreReadable) {
    // A guard for the readers below: if the tables move, the lists must not silently empty.
    EXPECT_GT(KeywordTable("kCommands").size(), 50u);
    EXPECT_GT(KeywordTable("kFormattedIo").size(), 15u);
    EXPECT_GT(KeywordTable("kReservedWords").size(), 50u);
    EXPECT_EQ(NumberFormatStems().size(), 12u);
    EXPECT_GT(CompilerMessages().size(), 100u);
    EXPECT_GT(LibraryDefines().size(), 40u);
}

// The words that are reserved but make no statement of their own; the manual lists them in
// the language chapter instead of the command reference.
bool IsInternalWord(const std::string& w) {
    return w == "DDISABLE" || w == "DENABLE" || w == "IDISABLE" || w == "IENABLE" || w == "STRC" || w == "STRN" ||
           w == "WAITSTRN";
}

TEST(DocsCoverage, EveryCommandHasAnEntryWithSyntaxAndExample) {
    const std::string reference = Chapter("commands.md");
    std::vector<std::string> commands = KeywordTable("kCommands");
    for (const std::string& w : KeywordTable("kFormattedIo"))
        if (w != "REP" && w != "SKIP" && w != "STR" && w != "WAIT" && w != "WAITSTR") commands.push_back(w);
    for (const std::string& c : commands) {
        if (IsInternalWord(c)) {
            EXPECT_TRUE(Mentions(Chapter("language.md"), c)) << c << ": reserved word not listed in docs/language.md";
            continue;
        }
        ASSERT_TRUE(HasHeading(reference, c)) << c << ": no entry (### " << c << ") in docs/commands.md";
        const std::string section = Section(reference, c);
        EXPECT_NE(section.find("Syntax"), std::string::npos) << c << ": entry without its syntax";
        // Entries that share one example name the command they refer to.
        EXPECT_TRUE(section.find("<!-- example") != std::string::npos || section.find("Example: see") != std::string::npos)
            << c << ": entry without a tested example";
    }
}

TEST(DocsCoverage, EveryFormattedIoWordHasAnEntry) {
    const std::string chapter = Chapter("formatted-io.md");
    for (const std::string& w : KeywordTable("kFormattedIo")) {
        if (w == "REP" || w == "SKIP" || w == "STR" || w == "WAIT" || w == "WAITSTR") {
            EXPECT_TRUE(HasHeading(chapter, w)) << w << ": no entry in docs/formatted-io.md";
        }
    }
    for (const std::string& stem : NumberFormatStems())
        EXPECT_TRUE(Mentions(chapter, stem)) << stem << ": number format not described in docs/formatted-io.md";
}

TEST(DocsCoverage, EveryReservedWordIsDescribed) {
    const std::string language = Chapter("language.md");
    // Every table of the main symbol table but the commands, which have their own chapter;
    // the internal names of the second table are never seen by a program.
    for (const auto& [table, words] : KeywordTables()) {
        if (table == "kCommands" || table == "kFormattedIo" || table == "kInternalCommands" ||
            table == "kInternalIoItems")
            continue;
        for (const std::string& w : words)
            EXPECT_TRUE(Mentions(language, w) || (w.rfind("BANK", 0) == 0 && Mentions(language, "BANKA")))
                << w << " (" << table << "): not described in docs/language.md";
    }
    for (const std::string& d : ConditionalDirectives())
        EXPECT_TRUE(Mentions(language, "#" + d)) << "#" << d << ": directive not described in docs/language.md";
}

TEST(DocsCoverage, EveryCompilerMessageHasAnEntry) {
    const std::string chapter = Chapter("messages.md");
    for (const std::string& m : CompilerMessages())
        EXPECT_TRUE(Mentions(chapter, m)) << "docs/messages.md has no entry `" << m << "`";
}

TEST(DocsCoverage, EveryLibraryDefineHasAnEntry) {
    const std::string chapter = Chapter("defines.md");
    std::vector<std::string> rows;  // the first cells of the tables
    std::istringstream lines(chapter);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("| `", 0) == 0) rows.push_back(line.substr(0, line.find(" |", 2)));
    for (const std::string& d : LibraryDefines()) {
        bool found = false;
        for (const std::string& r : rows)
            found = found || r.find("`" + d + " ") != std::string::npos || r.find("`" + d + "`") != std::string::npos;
        EXPECT_TRUE(found) << "docs/defines.md has no table row for DEFINE " << d;
    }
}

// Every example block is marked, so the examples test sees it.
TEST(DocsCoverage, EveryBasicBlockIsATestedExample) {
    for (const std::string& where : UnmarkedExamples()) ADD_FAILURE() << where << ": ```basic block without a marker";
}

// The Parts table is made from the processor files the build has; an added part shows here.
TEST(DocsCoverage, PartsTableMatchesTheProcessorFiles) {
    const std::string chapter = Chapter("parts.md");
    const std::string begin = "<!-- parts table begin -->\n", end = "<!-- parts table end -->";
    size_t b = chapter.find(begin), e = chapter.find(end);
    ASSERT_TRUE(b != std::string::npos && e != std::string::npos) << "docs/parts.md lacks the table markers";
    const std::string table = PartsChapter(QLX_BUILD_DIR);
    const std::string present = chapter.substr(b + begin.size(), e - b - begin.size());
    if (present != table) {
        const std::string fresh = chapter.substr(0, b + begin.size()) + table + chapter.substr(e);
        std::filesystem::create_directories(std::string(QLX_BUILD_DIR) + "/docs");
        std::ofstream(std::string(QLX_BUILD_DIR) + "/docs/parts.md", std::ios::binary) << fresh;
        ADD_FAILURE() << "docs/parts.md is behind the processor files; the table made from them is in "
                      << QLX_BUILD_DIR << "/docs/parts.md (copy it over docs/parts.md)";
    }
}

// Each option of the usage text has its entry in qlx(1).
TEST(DocsCoverage, QlxManPageHasEveryOptionOfTheUsageText) {
    qlx::test::TempDir dir;
    const auto usage = qlx::test::RunIn(dir.path(), QLX_CONSOLE, {"-h"});
    const std::string page = ReadText(std::string(QLX_SOURCE_DIR) + "/man/qlx.1");
    std::regex option("\\n\\t-([a-z?])");
    int count = 0;
    for (std::sregex_iterator it(usage.out.begin(), usage.out.end(), option), last; it != last; ++it, ++count) {
        const std::string letter = (*it)[1];
        std::regex entry("\\n\\.(B|BI|BR) \\\\-" + std::string(letter == "?" ? "\\?" : letter));
        EXPECT_TRUE(std::regex_search(page, entry)) << "man/qlx.1 has no entry for -" << letter;
    }
    EXPECT_GE(count, 11) << usage.out;
}

// Each option of qlx-sim's usage text has its entry in qlx-sim(1).
TEST(DocsCoverage, QlxSimManPageHasEveryOption) {
    const std::string sim = (std::filesystem::path(QLX_CONSOLE).parent_path() / "qlx-sim").string();
    if (!std::filesystem::exists(sim)) GTEST_SKIP() << "qlx-sim is not in this build";
    qlx::test::TempDir dir;
    const auto usage = qlx::test::RunIn(dir.path(), sim, {"--help"});
    const std::string text = usage.out + usage.err;
    const std::string page = ReadText(std::string(QLX_SOURCE_DIR) + "/man/qlx-sim.1");
    std::regex option("\\n +--([a-z][a-z-]*)");
    int count = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), option), last; it != last; ++it, ++count) {
        std::string escaped;
        for (char c : (*it)[1].str()) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find("\\-\\-" + escaped), std::string::npos) << "man/qlx-sim.1 has no entry for --" << (*it)[1];
    }
    EXPECT_GE(count, 10) << text;
}

// The pages render without a groff warning.
TEST(DocsCoverage, ManPagesRenderCleanly) {
    if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    for (const char* page : {"qlx.1", "zk.1", "qlx-sim.1"}) {
        qlx::test::TempDir dir;
        const auto r = qlx::test::RunIn(dir.path(), "man",
                                        {"--warnings", "-l", std::string(QLX_SOURCE_DIR) + "/man/" + page},
                                        {"MANWIDTH=80"});
        EXPECT_EQ(r.exitCode, 0) << page << r.err;
        EXPECT_EQ(r.err, "") << page;
        EXPECT_NE(r.out.find("SYNOPSIS"), std::string::npos) << page;
        EXPECT_NE(r.out.find("EXIT STATUS"), std::string::npos) << page;
    }
}

}  // namespace
