// The symbol record: a name's kind (the token the lexer returns for it) and every attribute
// that declarations, RAM allocation and code generation give it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qlx {

// Symbol kinds that are token classes.
constexpr int MACRONAME = 505;
constexpr int DEFNAME = 509;
constexpr int VARNAME = 517;
constexpr int LABELNAME = 518;
constexpr int NEWNAME = 519;
constexpr int SYMNAME = 521;
constexpr int MODIFIER = 522;
constexpr int CONNAME = 523;
constexpr int DATALABEL = 524;

// nFlags: the low byte is the base type, the bits above it attributes.
constexpr uint32_t TYPE_BIT = 1;
constexpr uint32_t TYPE_BYTE = 2;
constexpr uint32_t TYPE_WORD = 4;
constexpr uint32_t TYPE_MASK = 0xFF;
constexpr uint32_t FLAG_ARRAY = 0x100;
constexpr uint32_t FLAG_ALIAS = 0x200;
constexpr uint32_t FLAG_SYSTEM = 0x400;
constexpr uint32_t FLAG_CONST = 0x800;

struct Symbol {
    std::string pszName;  // as written when first inserted
    int32_t nKind = 0;
    int32_t nUses = 0;
    int32_t nBucket = 0;
    Symbol* pNext = nullptr;       // next older symbol
    Symbol* pPrev = nullptr;       // next newer symbol
    Symbol* pChainNext = nullptr;  // next older symbol in the bucket
    Symbol* pChainPrev = nullptr;  // next newer symbol in the bucket
    uint32_t nFlags = 0;
    int32_t nCount = 0;
    int32_t bModAlias = 0;
    int32_t nByteOff = 0;
    int32_t nBitOff = 0;
    uint32_t nTypeMask = 0;
    int32_t nBank = 0;
    int32_t nAddr = 0;
    uint16_t wValue = 0;
    Symbol* pAlias = nullptr;
    // An array the allocator placed in the linear view of the general purpose RAM (enhanced
    // 14-bit parts, an array larger than a bank): its linear address; -1 otherwise.
    int32_t nLinear = -1;
    int32_t nLine = 0;
    FILE* pSrc = nullptr;
    std::string pszFile;
};

}  // namespace qlx
