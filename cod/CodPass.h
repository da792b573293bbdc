// The COD pass of option -z: rewrites the assembler's .COD debug file so that a debugger steps
// through BASIC statements, shows BASIC variable names, and names the BASIC source and compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cod/CodFile.h"
#include "driver/DriverOptions.h"

namespace qlx {

// Results of the pass; the console ends with their negation.
inline constexpr int kCodPassOk = 0;
inline constexpr int kCodPassFailed = -1;    // reading, processing or writing failed
inline constexpr int kCodPassNoMemory = -3;
inline constexpr int kCodPassNoAccess = -4;  // the .COD file cannot be opened for update

// The whole pass over options.szCod: reads the file and the text of every file it names,
// rewrites its tables for the BASIC source options.szSource, names the compiler after
// options.szProgram and writes the file back. On any failure the file is left as it was.
int ProcessCodFile(const DriverOptions& options);

// The lines of the files of a file name table, each file read once. Line k is the k-th piece
// between line feeds; a last piece without a line feed is a line too. A carriage return ending
// a line is dropped, as a text-mode read would.
class CodSourceTexts {
public:
    // Reads every named file. A relative name is looked up in `baseDirectory` (the .COD file's
    // directory, from which the debuggers resolve such names too) before the current one, and
    // the last name component may differ in letter case. Empty slots of the table stay without
    // a file. False when a named file cannot be read.
    bool Load(const std::vector<std::string>& names, const std::string& baseDirectory);
    // Texts already in memory, one per file index; nullopt marks an index without a file.
    void Set(const std::vector<std::optional<std::string>>& texts);

    bool HasFile(std::size_t index) const { return index < files_.size() && files_[index].has_value(); }
    // The text of a line table entry: nullptr for line 0 or a file index without a file, the
    // text "ERROR: Line number of of range." past the end of the file.
    const std::string* LineText(std::size_t file, unsigned line) const;

private:
    std::vector<std::optional<std::vector<std::string>>> files_;
};

// Rewrites the tables of `directory` in memory (the line table, both symbol tables and the file
// name table). BASIC file names longer than the file name field are stored relative to
// `codDirectory` when that fits. kCodPassOk, or kCodPassFailed, with `directory` unchanged, when
// the tables are empty or the landmarks of the compiler's output (goto init, init, main) are
// missing.
int ProcessCodTables(CodDirectory& directory, const CodSourceTexts& texts, const std::string& codDirectory);

// The patterns the pass looks for in the text of a line table entry. Words are compared
// without regard to case and only at their beginning.
namespace codtext {

// A comment line written for -c and -z: "; " and the full source path (beginning with '/').
bool IsSourceComment(std::string_view text);
// "call" or "rcall" after leading blanks.
bool IsCallLine(std::string_view text);
// "main" and "init" at the first character: the runtime library's labels.
bool IsMainLine(std::string_view text);
bool IsInitLine(std::string_view text);
// "goto", then after any blanks "init".
bool IsGotoInitLine(std::string_view text);

struct SourceComment {
    std::string file;  // from the 3rd character up to the first blank
    uint16_t line = 0;  // the digits after the blanks that follow the path
    // False for a line number past 65535, which the COD file's 16-bit line field cannot hold.
    bool fits = true;
};
// Only meaningful for a text that IsSourceComment accepts.
SourceComment ParseSourceComment(std::string_view text);

// For a source comment of a VAR declaration ("B0 VAR BYTE" as its text), the declared name.
std::optional<std::string> DeclaredVariable(std::string_view text);

}  // namespace codtext

}  // namespace qlx
