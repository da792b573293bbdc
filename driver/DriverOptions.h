// The console program's record of options and derived file names, with the banner, the usage
// text, the include directory list and the command-line reader that fill it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qlx {

// Field limits of the console: longer option arguments are refused.
constexpr size_t kNameLimit = 259;         // every file name and the include directory list
constexpr size_t kProcessorNameLimit = 15;
constexpr size_t kBannerLimit = 127;
constexpr size_t kMaxAsmParams = 32;       // further -o parameters are dropped silently

constexpr const char* kDefaultAssembler = "zk";
constexpr const char* kDefaultProcessor = "QLXPROC";

struct DriverOptions {
    bool bRunAssembler = false;  // false with -s
    bool bCod = false;           // -z: post-process the assembler's debug file
    bool bQuiet = false;         // -q: no size report after the assembly
    uint16_t wFlags = 0;         // handed to the compile entry
    std::string szSource;        // full path of the source file
    std::string szAsm;
    std::string szMac;
    std::string szProgram;    // the program's own full path
    std::string szErrorFile;  // empty: messages go to the standard output
    std::string szAsmErrors;  // the assembler's .ERR file
    std::string szAssembler;
    std::string szProcessor;
    std::string szLibrary;
    std::string szMacroFile;
    std::string szIncludePaths;  // directories, each followed by ";"
    std::string szBanner;
    std::string szCod;
    std::vector<std::string> apszAsmParams;  // "/x" parameters in command-line order
};

// The banner line "%s %s, %s\n" made of the build's product name, version and copyright.
std::string BannerText();
// Prints the banner on `out` and keeps it in szBanner. The version facts are compiled in, so
// unlike a program reading them from its file this cannot fail; the result is always 0.
int PrintBanner(DriverOptions& options, FILE* out);

// The usage text by resource id: 600 holds the number of lines plus one ("20"), 601 to 619 the
// lines. nullptr for any other id.
const char* UsageString(int id);
void PrintUsage(FILE* out);

// Builds szIncludePaths from the current directory, the program's directory and the pieces of
// QLXINCLUDE (split at ';' and ':'). 0, or -3 when the list would grow past its limit; the
// list then keeps what it had, and the directory that did not fit is named on `out` (when given).
int BuildIncludeList(DriverOptions& options, const std::string& currentDir,
                     const std::optional<std::string>& qlxInclude, FILE* out = nullptr);

enum class CommandLineResult {
    Compile,     // a source file was named
    ShowedUsage, // -h or -?: the usage text was printed, the program ends with exit code 0
    NoInput,     // no source file: exit code 4
};

// Reads the arguments after the program name into the options, printing the console's own
// messages on `out`. Output names are derived in `currentDir` (which ends in '/'); relative
// source names are made full paths against it.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args, DriverOptions& options,
                                   const std::string& currentDir, FILE* out);

// The files a build writes: the .ASM, the .MAC, the assembler's .ERR, .COD, .hex,
// .lst, and the message file of -e when there is one.
std::vector<std::string> BuildOutputFiles(const DriverOptions& options);

// Refuses, with a message on `out`, a source the build could not compile without harm: one
// whose path is (ignoring case, or as the same file) one of the build's own outputs, and one
// whose name holds a '"', which the assembler's INCLUDE line of its .MAC file cannot carry.
// True when the source may be compiled.
bool CheckSourceName(const DriverOptions& options, FILE* out);

// Removes the outputs an earlier build left (.hex, .COD, .lst, the assembler's .ERR, in any
// letter case), so that after a failed build none of them passes for its result.
void RemoveEarlierOutputs(const DriverOptions& options);

// Whether an argument is an option: '-' always starts one; '/' only when the argument is not an
// existing path and holds no further '/' (so "/v" is an option and "/home/u/x.bas" a file).
bool IsOptionArgument(const std::string& arg);

}  // namespace qlx
