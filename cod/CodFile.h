// The in-memory form of a .COD symbolic debug file: the directory block kept byte for byte,
// and every table the COD pass reads or changes, decoded into plain entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

inline constexpr std::size_t kCodBlockSize = 512;
inline constexpr int kCodCodePositions = 128;  // code block index entries of one directory

using CodBlock = std::array<uint8_t, kCodBlockSize>;

// 512 bytes of the code image; `position` (0 to 127) is its place in the directory's index.
struct CodCodeBlock {
    int position = 0;
    CodBlock bytes{};
    bool operator==(const CodCodeBlock&) const = default;
};

struct CodShortSymbol {
    std::string name;  // at most 12 characters survive writing
    uint8_t type = 0;
    uint16_t value = 0;
    bool operator==(const CodShortSymbol&) const = default;
};

struct CodLongSymbol {
    std::string name;
    uint16_t type = 0;  // 16 bits in the file; only the low byte carries meaning
    uint32_t value = 0;
    bool operator==(const CodLongSymbol&) const = default;
};

struct CodLineEntry {
    uint8_t file = 0;  // index into the file name table
    uint8_t mode = 0;  // 0x80: the debugger stops here
    uint16_t line = 0;
    uint16_t address = 0;
    uint8_t callMark = 0;  // set by the COD pass only; not stored in the file
    bool operator==(const CodLineEntry&) const = default;
};

struct CodMemoryRange {
    uint16_t first = 0;
    uint16_t last = 0;
    bool operator==(const CodMemoryRange&) const = default;
};

struct CodLocalVariable {
    uint32_t start = 0;  // the two 32-bit values of the "__LOCAL" part of the entry
    uint32_t end = 0;
    std::string name;  // at most 12 characters
    uint8_t type = 0;
    uint16_t value = 0;
    bool operator==(const CodLocalVariable&) const = default;
};

struct CodDebugMessage {
    uint32_t address = 0;
    char command = 0;
    std::string text;
    bool operator==(const CodDebugMessage&) const = default;
};

// The tables that a directory names, and their place in the directory block.
enum class CodTable { ShortSymbols, FileNames, LineTable, MemoryMap, LocalVariables, LongSymbols, DebugMessages };

// The counted strings of the directory that the COD pass replaces.
enum class CodText { SourceFile, CompilerVersion, CompilerName, Notice };

struct CodBlockRange {
    uint16_t first = 0;
    uint16_t last = 0;
    // A first block of 0, or a last block below the first, means the table is absent.
    bool Present() const { return first != 0 && last >= first; }
    bool operator==(const CodBlockRange&) const = default;
};

// One directory block and what it names. The first directory of a file holds the program's
// 64K bytes of code from address 0; parts with more code, configuration words or data EEPROM
// beyond that chain further directories, one per 64K segment.
struct CodDirectory {
    CodBlock block{};  // carried over unchanged except for the fields the writer sets
    std::vector<CodCodeBlock> codeBlocks;  // in index order
    std::vector<CodShortSymbol> shortSymbols;
    std::vector<CodLongSymbol> longSymbols;
    std::vector<std::string> fileNames;  // index 0 is the first file
    std::vector<CodLineEntry> lineTable;  // every slot of every block, empty ones too
    std::vector<CodMemoryRange> memoryMap;
    std::vector<CodLocalVariable> localVariables;
    std::vector<CodDebugMessage> debugMessages;
    bool operator==(const CodDirectory&) const = default;
};

struct CodFile {
    CodDirectory main;
    std::vector<CodDirectory> chained;  // in chain order
    bool operator==(const CodFile&) const = default;
};

CodBlockRange GetTableRange(const CodDirectory& directory, CodTable table);
void SetTableRange(CodDirectory& directory, CodTable table, CodBlockRange range);

// Block number of the code block at `position` (0 to 127); 0 when there is none.
uint16_t GetCodeIndex(const CodDirectory& directory, int position);
void SetCodeIndex(CodDirectory& directory, int position, uint16_t block);

// The block of the next chained directory; 0 ends the chain.
uint16_t GetNextDirectory(const CodDirectory& directory);
void SetNextDirectory(CodDirectory& directory, uint16_t block);
// The upper 16 bits of the addresses a directory's code covers.
uint16_t GetSegment(const CodDirectory& directory);

// The directory's counted strings. Get fails (kCodTooLong) on a length byte that overruns its
// field; Set refuses a text longer than the field allows (kCodTooLong) and leaves it as it was.
int GetDirectoryText(const CodDirectory& directory, CodText field, std::string& text);
int SetDirectoryText(CodDirectory& directory, CodText field, std::string_view text);
// Most characters each directory text can hold.
std::size_t DirectoryTextCapacity(CodText field);

}  // namespace qlx
