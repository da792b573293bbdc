// Test helpers for the user's manual: reading docs/, the marked examples in it, and the lists
// the manual must cover, each taken from the sources themselves (keyword tables, message
// texts of the compiler, DEFINE names the library reads).
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace qlx::docs {

std::string ReadText(const std::string& path);
// The Markdown files of docs/, by file name.
std::map<std::string, std::string> ManualFiles();
std::string Chapter(const std::string& name);  // one file of docs/, "" when missing

// An example of the manual: a fenced ```basic block after a marker line
//   <!-- example part=16F628A [sim="OPTIONS"] [error="MESSAGE"] -->
// optionally followed by its shown result, a fenced block after
//   <!-- output serial|lcd|show -->
struct Example {
    std::string file;     // docs file name
    int line = 0;         // line of the fence
    std::string heading;  // the nearest heading above it
    std::string part;
    std::string sim;      // qlx-sim options for a run; empty: compile only
    std::string error;    // a message the compile must report (the example shows a mistake)
    std::string source;
    std::string outputKind;  // serial, lcd or show; empty when no result is shown
    std::string output;
    std::string name;  // unique test name
};
std::vector<Example> ManualExamples();
// Fenced ```basic blocks without a marker: examples no test would see.
std::vector<std::string> UnmarkedExamples();

// Every word table of frontend/Keywords.cpp by its name ("kCommands", ...), and one of them.
std::map<std::string, std::vector<std::string>> KeywordTables();
std::vector<std::string> KeywordTable(const std::string& table);
// The directives of conditional compilation ("IFDEF", "CONFIG", ...), from the code that
// reads them; empty when there is none.
std::vector<std::string> ConditionalDirectives();
// The stems of the number-format words ("DEC", "SDEC", ...), from the same file.
std::vector<std::string> NumberFormatStems();
// Every message text the compiler can give, unescaped, from the calls of its message
// functions in the compiler's sources.
std::set<std::string> CompilerMessages();
// Every name the runtime library and macro generator test with ifdef / ifndef that a program
// can set with DEFINE (library-internal QLX_ names and the device headers' names left out).
std::set<std::string> LibraryDefines();

// The Markdown text of the Parts chapter, made from the processor files in `dir`.
std::string PartsChapter(const std::string& dir);

}  // namespace qlx::docs

namespace qlx::docs {
// Names an example by its place in the manual in test messages.
inline void PrintTo(const Example& e, std::ostream* os) { *os << e.file << ":" << e.line << " (" << e.heading << ")"; }
}  // namespace qlx::docs
