// The in-memory form of a .COD symbolic debug file: the fields of the directory block that the
// reader, the writer and the COD pass use.
#include "cod/CodFile.h"

#include <span>

#include "cod/CodBytes.h"

namespace qlx {
namespace {

// The segment word, this word and the memory map's range lie back to back from 0x1B7. They start
// at odd offsets, which CodGetWord and CodPutWord handle by working on single bytes.
constexpr std::size_t kNextDirectoryOffset = 0x1B9;
constexpr std::size_t kSegmentOffset = 0x1B7;

// Where a table's range starts in the block: the first block number, then the last one two bytes
// further on.
std::size_t RangeOffset(CodTable table) {
    switch (table) {
        case CodTable::ShortSymbols: return 0x1AA;
        case CodTable::FileNames: return 0x1AE;
        case CodTable::LineTable: return 0x1B2;
        case CodTable::MemoryMap: return 0x1BB;
        case CodTable::LocalVariables: return 0x1BF;
        case CodTable::LongSymbols: return 0x1CE;
        case CodTable::DebugMessages: return 0x1D2;
    }
    return 0x1AA;
}

struct TextField {
    std::size_t offset;
    std::size_t size;
};

// The size includes the length byte. The last field ends at 0x16A + 64 = 0x1AA, exactly where the
// short symbols' range begins.
TextField FieldOf(CodText field) {
    switch (field) {
        case CodText::SourceFile: return {0x100, 64};
        case CodText::CompilerVersion: return {0x14A, 20};
        case CodText::CompilerName: return {0x15E, 12};
        case CodText::Notice: return {0x16A, 64};
    }
    return {0x100, 64};
}

}  // namespace

// Returns the stored numbers as they are; the caller asks Present() whether the table exists.
CodBlockRange GetTableRange(const CodDirectory& directory, CodTable table) {
    const std::size_t at = RangeOffset(table);
    return {CodGetWord(directory.block, at), CodGetWord(directory.block, at + 2)};
}

void SetTableRange(CodDirectory& directory, CodTable table, CodBlockRange range) {
    const std::size_t at = RangeOffset(table);
    CodPutWord(directory.block, at, range.first);
    CodPutWord(directory.block, at + 2, range.last);
}

// The 128 entries of two bytes fill offsets 0 to 0xFF. A position outside them reads as 0, the
// same as an entry without a block.
uint16_t GetCodeIndex(const CodDirectory& directory, int position) {
    if (position < 0 || position >= kCodCodePositions) return 0;
    return CodGetWord(directory.block, 2 * static_cast<std::size_t>(position));
}

void SetCodeIndex(CodDirectory& directory, int position, uint16_t block) {
    // Position 128 would land on 0x100, the length byte of the source file name, so positions
    // outside the index are ignored.
    if (position < 0 || position >= kCodCodePositions) return;
    CodPutWord(directory.block, 2 * static_cast<std::size_t>(position), block);
}

uint16_t GetNextDirectory(const CodDirectory& directory) {
    return CodGetWord(directory.block, kNextDirectoryOffset);
}

void SetNextDirectory(CodDirectory& directory, uint16_t block) {
    CodPutWord(directory.block, kNextDirectoryOffset, block);
}

uint16_t GetSegment(const CodDirectory& directory) { return CodGetWord(directory.block, kSegmentOffset); }

int GetDirectoryText(const CodDirectory& directory, CodText field, std::string& text) {
    const TextField f = FieldOf(field);
    return CountedToText(std::span<const uint8_t>(directory.block).subspan(f.offset, f.size), text);
}

// A shorter text leaves nothing of the old one behind, because TextToCounted zeroes the rest of
// the field.
int SetDirectoryText(CodDirectory& directory, CodText field, std::string_view text) {
    const TextField f = FieldOf(field);
    return TextToCounted(text, std::span<uint8_t>(directory.block).subspan(f.offset, f.size));
}

// One byte goes to the length, so a 64-byte field holds 63 characters and the compiler name 11.
std::size_t DirectoryTextCapacity(CodText field) { return FieldOf(field).size - 1; }

}  // namespace qlx
