// The DEFINE table: the program's DEFINE statements in the order met, for the DEFINE section
// of the output. Filled by the DEFINE statement in Pass 2, read by Code Gen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "symbols/Symbol.h"

namespace qlx {

struct DefineEntry {
    Symbol* pName = nullptr;  // the DEFNAME symbol
    std::string text;         // the rest of the statement's line, leading blanks kept
    int32_t nLine = 0;
    FILE* pSrc = nullptr;
    std::string pszFile;
};

constexpr int kMaxDefines = 256;

// Appends an entry; the 257th is fatal ("Maximum number of 256 DEFINE's exceeded.") at `line`.
void AddDefine(Symbol* name, std::string text, int32_t line, FILE* source, const std::string& file);

const std::vector<DefineEntry>& Defines();

}  // namespace qlx
