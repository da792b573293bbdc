// Conditional compilation: the #IFDEF, #IFNDEF, #IF, #ELSE, #ENDIF, #DEFINE and #UNDEF lines of
// a source file, and the #CONFIG ... #ENDCONFIG block, applied to whole lines before the lexer.
#pragma once

#include <string>
#include <vector>

namespace qlx {

// Starts the names of one pass over the program: every #DEFINE and DEFINE of the last pass is
// forgotten and __PROCESSOR__ names the part compiled for. The names are shared by the program
// and its INCLUDE files.
void StartConditionalNames(const std::string& processor);

// The directive state of one source file. Filter takes each physical line (without its line
// end) and returns the text the lexer is to read in its place: the line as it is, an empty
// line for a directive or a line that a false condition skips (so every later line keeps its
// number), "ASM" and "ENDASM" for the lines that open and close a #CONFIG block.
class ConditionalLines {
public:
    std::string Filter(const std::string& line, int lineNumber, const std::string& file);
    // Reports every condition still open at the end of the file.
    void AtEnd(const std::string& file);

private:
    struct Open {
        int line = 0;
        bool taking = false;     // the lines of the current branch are compiled
        bool anyTaken = false;   // a branch of this #IF has been taken (or the whole is skipped)
        bool seenElse = false;
    };
    bool Taking() const { return open_.empty() || open_.back().taking; }
    std::string Directive(const std::string& word, const std::string& rest, int lineNumber,
                          const std::string& file);
    void Push(bool condition, int lineNumber);

    std::vector<Open> open_;
    bool inAsm_ = false;     // inside ASM ... ENDASM: the lines belong to the assembler
    bool inConfig_ = false;  // inside #CONFIG ... #ENDCONFIG
};

// Evaluates the expression of a #IF line; false with `ok` cleared when it cannot be read.
bool EvaluateCondition(const std::string& expression, bool& ok);

}  // namespace qlx
