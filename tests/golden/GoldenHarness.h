// Golden tests: a BASIC program compiled in this process through the compile entry, and the
// code lines of its .ASM (everything after the library INCLUDE line) and its messages, as one
// text to compare with the checked-in expectation.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qlx::test {

// The directory of the golden cases: NAME.bas with NAME.expected, and the files they include.
std::string GoldenDirectory();

// The names of the cases, in alphabetical order.
std::vector<std::string> GoldenCases();

// Compiles NAME.bas in a fresh directory holding every file of the golden directory and a
// test processor GOLDPIC (two RAM banks, a data EEPROM, the library GOLD, whose macro file
// holds an empty block for each macro the program's code uses), and returns:
//   the code lines after the library INCLUDE line,
//   a line "--- temporaries: N" with the number of word temporaries the RAM section defines,
//   a line "--- messages",
//   the messages, one per line, with the directory of the compile taken out of file names.
// The first line of a program may name options: "' options: -c" turns on source comments,
// "-n" turns constant folding off, "-v" turns on the verbose bit, and "-whole" makes the result
// the whole .ASM file followed by "--- messages" and the messages.
std::string CompileGolden(const std::string& name);

// Compiles program text given in the test itself the same way.
std::string CompileGoldenText(const std::string& program, const std::vector<std::pair<std::string, std::string>>& files = {});

}  // namespace qlx::test
