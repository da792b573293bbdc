// The one record of a compile: result, pass, streams, file names, include directories, options
// and the handler states that statements change. Cleared by the compile entry on every call.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qlx {

// Option bits of wFlags.
constexpr uint16_t FLAG_SOURCE_COMMENTS = 1;  // -c / -z; statements may switch it
constexpr uint16_t FLAG_FOLD_CONSTANTS = 2;   // always set by the console program
constexpr uint16_t FLAG_VERBOSE = 4;          // -v
constexpr uint16_t FLAG_OTHER_ASSEMBLER = 8;  // -a: long names and full include paths

using NotifyCallback = int (*)();

struct CompileContext {
    int32_t nStatus = 0;
    int32_t nPass = 0;        // 0 during Pass 1, 1 from the start of Pass 2 on
    FILE* pSource = nullptr;  // the current source: the included file during a nested run
    FILE* pOutput = nullptr;  // the .ASM file
    FILE* pReport = nullptr;  // the error file, or stdout
    std::string pszProgram;
    std::string pszSource;  // messages take their file name from here
    std::string pszAsm;
    std::string pszMac;
    std::string pszErrorFile;
    std::string pszAssembler;
    std::string pszProcessor;
    std::string pszLibrary;    // at most 256 characters (LIBRARY statement, Code Gen default)
    std::string pszMacroFile;  // likewise; the Macro Pass replaces it with the resolved path
    std::string pszIncludePaths;
    std::string pszBanner;
    std::string pszFirstLine;  // the processor INCLUDE line, delivered before the source
    bool bFirstLine = false;
    std::vector<std::string> ppszIncludeDirs;  // each ends in the directory separator
    uint16_t wFlags = 0;
    NotifyCallback pfnNotify = nullptr;
    // The six fields below keep the values a nested INCLUDE run leaves in them.
    int32_t nCmdNumber = 1024;
    int32_t nIntState = -1;
    std::string pszIntLabel;
    int32_t nDebugState = -1;
    std::string pszDebugLabel;
    bool bAccessBank = false;
    // Set by Code Gen for the size report: bytes of the BANK ranges, and those the variables
    // take; -1 until the variables are placed.
    int32_t nRamAvailable = -1;
    int32_t nRamUsed = -1;
};

// Copies the six fields that an INCLUDE run hands back to the including file.
void KeepIncludeResults(CompileContext& saved, const CompileContext& nested);

// The process-wide context of the running compile.
extern CompileContext g_ctx;

// RAM bank ranges: BANK0..BANK15 and the access bank (index 16); -1 when not declared.
struct BankRange {
    int32_t nFirst = -1;
    int32_t nLast = -1;
    // Where nFirst is seen in the linear view of all general purpose RAM (the enhanced 14-bit
    // parts' FSR addresses from 0x2000), given by a third number of the BANK statement; -1 none.
    int32_t nLinear = -1;
};
constexpr int kBankRanges = 17;
extern std::array<BankRange, kBankRanges> g_bankRanges;

// The text of a file read by INCLUDE, as a stream that stays open until the compile ends, since
// the source comments reread its lines during Code Gen. The file itself is closed once read, so
// that a program of thousands of INCLUDE statements holds no more descriptors than one. The
// compile entry closes the streams at clean-up; nullptr when no stream can be made.
FILE* KeepIncludedText(std::string text);
void CloseIncludedFiles();

}  // namespace qlx
