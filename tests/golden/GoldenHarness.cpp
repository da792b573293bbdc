// The golden-test harness.
#include "golden/GoldenHarness.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "driver/CompileContext.h"
#include "qlx.h"
#include "support/TempFile.h"

namespace qlx::test {

namespace {

namespace fs = std::filesystem;

// The names must agree with CompileIn, which writes this text as GOLDPIC.BAS and the library's
// macros as GOLD.MAC. BANK0 spans 96 addresses and BANK1 80, so changing the ranges can change
// where variables land in the expected files.
const char* const kProcessorFile =
    "' The golden tests' processor: two RAM banks, a data EEPROM and the library GOLD.\n"
    "BANK0 $20, $7F\n"
    "BANK1 $A0, $EF\n"
    "EEPROM 0, 127\n"
    "LIBRARY \"GOLD\"\n";

// Options count only when the marker starts the very first line. They are found as substrings, in
// any order: "' options: -c -n" turns source comments on and constant folding off. Without the
// marker, only folding is on.
uint32_t OptionFlags(const std::string& program) {
    uint32_t flags = FLAG_FOLD_CONSTANTS;
    const std::string marker = "' options:";
    if (program.compare(0, marker.size(), marker) != 0) return flags;
    const std::string line = program.substr(0, program.find('\n'));
    if (line.find("-c") != std::string::npos) flags |= FLAG_SOURCE_COMMENTS;
    if (line.find("-n") != std::string::npos) flags &= ~uint32_t{FLAG_FOLD_CONSTANTS};
    if (line.find("-v") != std::string::npos) flags |= FLAG_VERBOSE;
    return flags;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because it would match everywhere and
// the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The code section: what follows the line of the last INCLUDE (the library's), without the
// empty lines around it.
std::string CodeLines(const std::string& asmText) {
    const size_t include = asmText.rfind("\n\tINCLUDE\t");
    // The placeholder text makes a compile that never reached the library line show up as a
    // difference in the golden comparison.
    if (include == std::string::npos) return "(no library INCLUDE line)\n";
    // The match begins at the newline before the INCLUDE line, so the search starts one further on
    // to find that line's own end.
    size_t start = asmText.find('\n', include + 1);
    if (start == std::string::npos) return "";
    std::string code = asmText.substr(start);
    // Only newlines are trimmed, which keeps the leading tab of the first code line.
    const size_t first = code.find_first_not_of('\n');
    if (first == std::string::npos) return "";
    code = code.substr(first);
    while (!code.empty() && code.back() == '\n') code.pop_back();
    return code + "\n";
}

// How many word temporaries the RAM section defines ("T1 ... EQU ...").
int TemporaryCount(const std::string& asmText) {
    int count = 0;
    std::istringstream lines(asmText);
    for (std::string line; std::getline(lines, line);) {
        // The length test protects line[1], and the cast keeps isdigit defined for characters with
        // a negative value.
        if (line.size() < 2 || line[0] != 'T' || !std::isdigit(static_cast<unsigned char>(line[1]))) continue;
        size_t end = 1;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
        // Looking for EQU only after the digits counts definitions and passes over other lines
        // that start with a temporary's name.
        if (line.find("EQU", end) != std::string::npos) ++count;
    }
    return count;
}

// One message per line.
std::string MessageLines(const std::string& report) {
    std::string out;
    size_t start = 0;
    // Every message begins with a line feed; a message may hold line feeds of its own, so a
    // message runs up to the next line that starts another message form.
    std::vector<std::string> messages;
    while (start < report.size()) {
        size_t next = report.find('\n', start + 1);
        if (next == std::string::npos) next = report.size();
        std::string piece = report.substr(start, next - start);
        if (!piece.empty() && piece.front() == '\n') piece.erase(0, 1);
        // A piece without ERROR or WARNING continues the message before it. The fatal error that
        // quotes a newline as a stop character is split after the quote, and its "." piece is
        // joined again here. The first piece always starts a message, so that back() has an
        // element to extend.
        const bool startsMessage = piece.find("ERROR") != std::string::npos ||
                                   piece.find("WARNING") != std::string::npos || messages.empty();
        if (startsMessage)
            messages.push_back(piece);
        else
            messages.back() += "\n" + piece;
        start = next;
    }
    for (const std::string& m : messages)
        if (!m.empty()) out += m + "\n";
    return out;
}

// A macro file with an empty block for every macro name the code lines use.
std::string MacroFileFor(const std::string& asmText) {
    // The set lists each macro once, however often the program uses it.
    std::set<std::string> names;
    std::istringstream lines(asmText);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '\t') continue;
        // Takes the word between the first two tabs: "\tSWAP?BB\t_B, _C" gives SWAP?BB. Without a
        // second tab the length is huge and substr stops at the end of the line. The question mark
        // then separates macros from directives such as END.
        const std::string word = line.substr(1, line.find('\t', 1) - 1);
        if (word.find('?') != std::string::npos) names.insert(word);
    }
    std::string text = "; one empty block per macro the program uses\n";
    for (const std::string& name : names) text += name + " macro\n\tendm\nENDMOD\n";
    return text;
}

// Sources, processor file and library all come from the one temporary directory, which is also the
// include path. The result is not returned; a failure shows in the .ERR text that the caller
// reads.
void RunCompile(const TempDir& dir, const std::string& name, uint32_t flags) {
    const std::string source = dir.File(name + ".bas");
    const std::string asmFile = dir.File(name + ".ASM");
    const std::string macFile = dir.File(name + ".MAC");
    const std::string errorFile = dir.File(name + ".ERR");
    const std::string includes = dir.path() + "/";
    QLXCompile(QLX_CONSOLE, source.c_str(), asmFile.c_str(), macFile.c_str(), errorFile.c_str(), "zk",
               "GOLDPIC", "", "", includes.c_str(), "golden", flags, nullptr);
}

// "' options: -whole" asks for the whole .ASM file instead of its code lines.
bool WantsWholeFile(const std::string& program) {
    const std::string marker = "' options:";
    if (program.compare(0, marker.size(), marker) != 0) return false;
    return program.substr(0, program.find('\n')).find("-whole") != std::string::npos;
}

// Compiles twice and returns the text that golden files are compared with: code, temporary count
// and messages, or the whole .ASM and messages. The source must already be in the directory.
std::string CompileIn(const TempDir& dir, const std::string& name, uint32_t flags) {
    dir.Write("GOLDPIC.BAS", kProcessorFile);
    // The first compile tells which macros the Macro Pass must find; the second is the one
    // compared, so that its messages are the compiler's own.
    dir.Write("GOLD.MAC", "");
    RunCompile(dir, name, flags);
    dir.Write("GOLD.MAC", MacroFileFor(ReadFile(dir.File(name + ".ASM"))));
    RunCompile(dir, name, flags);
    const std::string asmFile = dir.File(name + ".ASM");
    const std::string errorFile = dir.File(name + ".ERR");
    // The temporary directory's path is cut out of code and messages, since it would otherwise
    // make the text depend on where the test ran.
    const std::string prefix = dir.path() + "/";
    const std::string asmText = ReadFile(asmFile);
    const std::string code = ReplaceAll(CodeLines(asmText), prefix, "");
    const std::string messages = ReplaceAll(MessageLines(ReadFile(errorFile)), prefix, "");
    if (WantsWholeFile(ReadFile(dir.File(name + ".bas"))))
        return ReplaceAll(asmText, prefix, "") + "--- messages\n" + messages;
    return code + "--- temporaries: " + std::to_string(TemporaryCount(asmText)) + "\n--- messages\n" + messages;
}

}  // namespace

std::string GoldenDirectory() { return std::string(QLX_TEST_DATA) + "/golden"; }

// A case exists when it has an .expected file. With the error code passed, a directory that cannot
// be opened gives an empty list instead of an exception. Sorting is needed because directory order
// is unspecified.
std::vector<std::string> GoldenCases() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(GoldenDirectory(), ec)) {
        if (entry.path().extension() != ".expected") continue;
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string CompileGolden(const std::string& name) {
    TempDir dir;
    // Copies every golden file, not just the case's own, so that a program can include its
    // neighbours and the output stays out of the test data.
    for (const auto& entry : fs::directory_iterator(GoldenDirectory()))
        fs::copy_file(entry.path(), dir.File(entry.path().filename().string()));
    return CompileIn(dir, name, OptionFlags(ReadFile(dir.File(name + ".bas"))));
}

std::string CompileGoldenText(const std::string& program,
                              const std::vector<std::pair<std::string, std::string>>& files) {
    TempDir dir;
    dir.Write("PROG.bas", program);
    // Extra files are written before CompileIn runs, so one named GOLDPIC.BAS or GOLD.MAC would be
    // replaced by the harness's own.
    for (const auto& [fileName, text] : files) dir.Write(fileName, text);
    return CompileIn(dir, "PROG", OptionFlags(program));
}

}  // namespace qlx::test
