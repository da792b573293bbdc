// Writing the in-memory form of a .COD symbolic debug file anew. The whole file is laid out in
// memory first, so that content that cannot be stored is refused before the old file is
// truncated.
#include "cod/CodWriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>

#include "cod/CodBytes.h"
#include "cod/CodLayout.h"

namespace qlx {
namespace {

using namespace codlayout;

// Block numbers are stored in 16 bits, so the highest block is 0xFFFF and a file holds at most
// 65536 blocks, block 0 included.
constexpr std::size_t kMaxBlocks = std::size_t{0xFFFF} + 1;
// Blocks 1 to 3 are cleared and block 4 is reserved; tables start at block 5.
constexpr std::size_t kFirstFreeBlock = 5;
// ReserveDirectory gives out blocks 1 to 3 under this count; block 4 stays outside it.
constexpr std::size_t kSpareDirectoryBlocks = 3;

using Blocks = std::vector<CodBlock>;

// Adds entries of a fixed size to blocks, starting a new block when the current one is full.
class FixedEntries {
public:
    FixedEntries(Blocks& blocks, std::size_t entrySize, std::size_t perBlock)
        : blocks_(blocks), entrySize_(entrySize), perBlock_(perBlock) {}
    // A count_ that is a multiple of perBlock_, the first call included, opens a block, so a table
    // without entries leaves no block behind. With perBlock_ 4, the fifth call sees count_ 4, adds
    // a block and returns offset 0; the sixth returns offset entrySize_. Fill the span before the
    // next call, as emplace_back may move the vector's storage.
    std::span<uint8_t> Next() {
        if (count_ % perBlock_ == 0) blocks_.emplace_back();
        const std::size_t at = (count_++ % perBlock_) * entrySize_;
        return std::span<uint8_t>(blocks_.back()).subspan(at, entrySize_);
    }

private:
    Blocks& blocks_;
    std::size_t entrySize_;
    std::size_t perBlock_;
    std::size_t count_ = 0;
};

// Adds packed entries, each wholly inside one block: an entry that would pass the block's end
// starts the next block.
class PackedEntries {
public:
    explicit PackedEntries(Blocks& blocks) : blocks_(blocks) {}
    // An entry that ends exactly at the block's end still fits: with 10 bytes left, a size of 10
    // stays and a size of 11 opens a new block at offset 0. The size itself is not checked against
    // the block; the 255-character limits in CheckStorable bound what the callers ask for. As with
    // FixedEntries, the span is to be filled before the next call.
    std::span<uint8_t> Next(std::size_t size) {
        if (blocks_.empty() || used_ + size > kCodBlockSize) {
            blocks_.emplace_back();
            used_ = 0;
        }
        const std::size_t at = used_;
        used_ += size;
        return std::span<uint8_t>(blocks_.back()).subspan(at, size);
    }

private:
    Blocks& blocks_;
    std::size_t used_ = 0;
};

// The encoders below narrow lengths and copy names without reporting anything, so each limit they
// rely on is tested here first. Short symbol names are not tested, because EncodeShortSymbols has
// its own way with long ones.
int CheckStorable(const CodDirectory& directory) {
    for (const CodCodeBlock& code : directory.codeBlocks)
        if (code.position < 0 || code.position >= kCodCodePositions) return kCodTooLong;
    // One byte of the fixed field holds the length, which leaves the field size minus one for
    // characters. The local variable names below follow the same rule.
    for (const std::string& name : directory.fileNames)
        if (name.size() > kFileNameSize - 1) return kCodTooLong;
    // The length is written as a single byte, so 255 is the largest that survives the cast in
    // EncodeLongSymbols. Debug message texts have the same bound.
    for (const CodLongSymbol& symbol : directory.longSymbols)
        if (symbol.name.empty() || symbol.name.size() > 255) return kCodTooLong;
    for (const CodLocalVariable& local : directory.localVariables)
        if (local.name.size() > kLocalNameField - 1) return kCodTooLong;
    for (const CodDebugMessage& message : directory.debugMessages)
        if (message.command == 0 || message.text.size() > 255) return kCodTooLong;
    return kCodOk;
}

// Both ends of a range are stored, the first word at offset 0 and the last at offset 2.
Blocks EncodeMemoryMap(const std::vector<CodMemoryRange>& map) {
    Blocks blocks;
    FixedEntries entries(blocks, kMemoryRangeSize, kCodBlockSize / kMemoryRangeSize);
    for (const CodMemoryRange& range : map) {
        const std::span<uint8_t> entry = entries.Next();
        CodPutWord(entry, 0, range.first);
        CodPutWord(entry, 2, range.last);
    }
    return blocks;
}

Blocks EncodeShortSymbols(const std::vector<CodShortSymbol>& symbols) {
    Blocks blocks;
    FixedEntries entries(blocks, kShortSymbolSize, kCodBlockSize / kShortSymbolSize);
    for (const CodShortSymbol& symbol : symbols) {
        const std::span<uint8_t> entry = entries.Next();
        // A name too long for the field is left empty: the entry keeps its place, and the long
        // symbol table carries the name.
        TextToCounted(symbol.name, entry.first(kShortSymbolNameField));
        entry[kShortSymbolType] = symbol.type;
        CodPutWord(entry, kShortSymbolValue, symbol.value);
    }
    return blocks;
}

// The fields after the name move with its length. For "LOOP", byte 0 holds 4, bytes 1 to 4 the
// name, the type word starts at 5 and the value at 7, high byte first.
Blocks EncodeLongSymbols(const std::vector<CodLongSymbol>& symbols) {
    Blocks blocks;
    PackedEntries entries(blocks);
    for (const CodLongSymbol& symbol : symbols) {
        const std::size_t length = symbol.name.size();
        const std::span<uint8_t> entry = entries.Next(length + kLongSymbolOverhead);
        entry[0] = static_cast<uint8_t>(length);
        std::copy(symbol.name.begin(), symbol.name.end(), entry.begin() + 1);
        CodPutWord(entry, length + 1, symbol.type);
        CodPutLongHighFirst(entry, length + 3, symbol.value);
    }
    return blocks;
}

// The order of the names is kept, so the n-th name is the n-th entry of the table.
Blocks EncodeFileNames(const std::vector<std::string>& names) {
    Blocks blocks;
    FixedEntries entries(blocks, kFileNameSize, kCodBlockSize / kFileNameSize);
    for (const std::string& name : names) TextToCounted(name, entries.Next());
    return blocks;
}

Blocks EncodeLineTable(const std::vector<CodLineEntry>& lines) {
    Blocks blocks;
    // The number of entries in a block comes from its own layout constant here, not from dividing
    // the block size by the entry size as in the other fixed tables.
    FixedEntries entries(blocks, kLineEntrySize, kLineEntriesPerBlock);
    for (const CodLineEntry& line : lines) {
        const std::span<uint8_t> entry = entries.Next();
        entry[kLineFile] = line.file;
        entry[kLineMode] = line.mode;
        CodPutWord(entry, kLineNumber, line.line);
        CodPutWord(entry, kLineAddress, line.address);
    }
    return blocks;
}

Blocks EncodeLocalVariables(const std::vector<CodLocalVariable>& locals) {
    Blocks blocks;
    FixedEntries entries(blocks, kLocalSize, kCodBlockSize / kLocalSize);
    for (const CodLocalVariable& local : locals) {
        const std::span<uint8_t> entry = entries.Next();
        // Every entry opens with the same marker text in a counted field of its own; the
        // variable's own data follows at the fixed offsets.
        TextToCounted(kLocalMarker, entry.first(kLocalMarkerField));
        CodPutLong(entry, kLocalStart, local.start);
        CodPutLong(entry, kLocalEnd, local.end);
        TextToCounted(local.name, entry.subspan(kLocalName, kLocalNameField));
        entry[kLocalType] = local.type;
        CodPutWord(entry, kLocalValue, local.value);
    }
    return blocks;
}

// The address takes bytes 0 to 3, high byte first, the command byte 4 and the text length byte 5;
// the text follows the overhead. CheckStorable has already refused a command of 0 and texts too
// long for the length byte.
Blocks EncodeDebugMessages(const std::vector<CodDebugMessage>& messages) {
    Blocks blocks;
    PackedEntries entries(blocks);
    for (const CodDebugMessage& message : messages) {
        const std::span<uint8_t> entry = entries.Next(kDebugMessageOverhead + message.text.size());
        CodPutLongHighFirst(entry, 0, message.address);
        entry[4] = static_cast<uint8_t>(message.command);
        entry[5] = static_cast<uint8_t>(message.text.size());
        std::copy(message.text.begin(), message.text.end(), entry.begin() + kDebugMessageOverhead);
    }
    return blocks;
}

class Layout {
public:
    // The fixed blocks 0 to 4 exist from the start, so Put can fill block 0 and the spare
    // directory blocks later, and the first block appended gets number 5.
    Layout() : blocks_(kFirstFreeBlock) {}

    // The range is inclusive and comes from the block count before and after appending: with 7
    // blocks present, a table of 2 blocks gets the range 7 to 8. Append's limit makes both numbers
    // fit in 16 bits. An empty table still sets its range, because the header started as a copy of
    // the old directory block and may hold an old one.
    bool Place(CodDirectory& header, CodTable table, Blocks tableBlocks) {
        if (tableBlocks.empty()) {
            SetTableRange(header, table, {});
            return true;
        }
        const std::size_t first = blocks_.size();
        if (!Append(std::move(tableBlocks))) return false;
        SetTableRange(header, table, {static_cast<uint16_t>(first), static_cast<uint16_t>(blocks_.size() - 1)});
        return true;
    }

    bool PlaceDirectoryContents(CodDirectory& header, const CodDirectory& directory) {
        // Old indexes came along with the copied block. Each position is set to 0 first, so that
        // positions without a code block do not keep a number from the earlier layout.
        for (int position = 0; position < kCodCodePositions; ++position) SetCodeIndex(header, position, 0);
        for (const CodCodeBlock& code : directory.codeBlocks) {
            // The current block count is the number the new block will get, so this test must come
            // before the cast and the push.
            if (blocks_.size() >= kMaxBlocks) return false;
            SetCodeIndex(header, code.position, static_cast<uint16_t>(blocks_.size()));
            blocks_.push_back(code.bytes);
        }
        // The order of these calls is the order of the tables in the file, and the first one that
        // fails stops the rest.
        return Place(header, CodTable::MemoryMap, EncodeMemoryMap(directory.memoryMap)) &&
               Place(header, CodTable::ShortSymbols, EncodeShortSymbols(directory.shortSymbols)) &&
               Place(header, CodTable::LongSymbols, EncodeLongSymbols(directory.longSymbols)) &&
               Place(header, CodTable::FileNames, EncodeFileNames(directory.fileNames)) &&
               Place(header, CodTable::LineTable, EncodeLineTable(directory.lineTable)) &&
               Place(header, CodTable::LocalVariables, EncodeLocalVariables(directory.localVariables)) &&
               Place(header, CodTable::DebugMessages, EncodeDebugMessages(directory.debugMessages));
    }

    // Chained directories take the cleared blocks 1 to 3 first, then blocks after everything.
    bool ReserveDirectory(std::size_t index, uint16_t& number) {
        if (index < kSpareDirectoryBlocks) {
            number = static_cast<uint16_t>(index + 1);
            return true;
        }
        // Past the spare blocks, a directory gets a new block at the end. With five chained
        // directories the first three take 1, 2 and 3, and the last two the next numbers after all
        // contents.
        if (blocks_.size() >= kMaxBlocks) return false;
        number = static_cast<uint16_t>(blocks_.size());
        blocks_.emplace_back();
        return true;
    }

    // The block must exist already, through the constructor or ReserveDirectory; the number is not
    // checked.
    void Put(uint16_t number, const CodBlock& block) { blocks_[number] = block; }

    // Blocks are joined in order without gaps, so block n starts at byte n * kCodBlockSize.
    std::string Image() const {
        std::string image;
        image.reserve(blocks_.size() * kCodBlockSize);
        for (const CodBlock& block : blocks_) image.append(reinterpret_cast<const char*>(block.data()), block.size());
        return image;
    }

private:
    // The limit is tested before anything is inserted, so a refused table leaves blocks_ as it
    // was.
    bool Append(Blocks more) {
        if (blocks_.size() + more.size() > kMaxBlocks) return false;
        blocks_.insert(blocks_.end(), more.begin(), more.end());
        return true;
    }

    Blocks blocks_;
};

// Only the raw block is taken over, not the decoded tables. Bytes that the layout does not set
// keep their values, and the changes go to the copy instead of the caller's directory.
CodDirectory HeaderOf(const CodDirectory& directory) {
    CodDirectory header;
    header.block = directory.block;
    return header;
}

}  // namespace

int BuildCodImage(CodFile& cod, std::string& image) {
    if (const int result = CheckStorable(cod.main); result != kCodOk) return result;
    for (const CodDirectory& directory : cod.chained)
        if (const int result = CheckStorable(directory); result != kCodOk) return result;

    Layout layout;
    CodDirectory mainHeader = HeaderOf(cod.main);
    if (!layout.PlaceDirectoryContents(mainHeader, cod.main)) return kCodTooLong;
    std::vector<CodDirectory> chainedHeaders;
    for (const CodDirectory& directory : cod.chained) {
        chainedHeaders.push_back(HeaderOf(directory));
        if (!layout.PlaceDirectoryContents(chainedHeaders.back(), directory)) return kCodTooLong;
    }

    // All numbers are reserved before any link is written, since each directory must name the one
    // after it. This also has to follow the placing of all contents, as extra directories go to
    // the end.
    std::vector<uint16_t> numbers(chainedHeaders.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (!layout.ReserveDirectory(i, numbers[i])) return kCodTooLong;
    SetNextDirectory(mainHeader, numbers.empty() ? 0 : numbers.front());
    // Three chained directories give the links main to 1, 1 to 2, 2 to 3, and 0 in the last to end
    // the chain.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        SetNextDirectory(chainedHeaders[i], i + 1 < numbers.size() ? numbers[i + 1] : 0);
        layout.Put(numbers[i], chainedHeaders[i].block);
    }
    layout.Put(0, mainHeader.block);

    // No error return follows this point. The caller's image and blocks are changed only here,
    // which keeps them untouched when a step above refuses.
    image = layout.Image();
    cod.main.block = mainHeader.block;
    for (std::size_t i = 0; i < numbers.size(); ++i) cod.chained[i].block = chainedHeaders[i].block;
    return kCodOk;
}

int WriteCod(const std::string& fileName, CodFile& cod) {
    if (fileName.empty()) return kCodNoFileName;
    // Element 0 is the main directory's block and element i + 1 that of chained directory i. The
    // copy is needed because a successful BuildCodImage has already changed `cod` when the write
    // fails.
    std::vector<CodBlock> before{cod.main.block};
    for (const CodDirectory& directory : cod.chained) before.push_back(directory.block);
    auto restore = [&] {
        cod.main.block = before[0];
        for (std::size_t i = 0; i < cod.chained.size(); ++i) cod.chained[i].block = before[i + 1];
    };

    std::string image;
    // No restore is needed on this return, as BuildCodImage changes `cod` only on success.
    if (const int result = BuildCodImage(cod, image); result != kCodOk) return result;
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (out) out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing flushes the stream's buffer, so a write error may show only now; the state is
    // therefore tested after it.
    if (out) out.close();
    if (!out) {
        // This brings back the blocks in memory only; the file may by now be truncated or partly
        // written.
        restore();
        return kCodIoError;
    }
    return kCodOk;
}

}  // namespace qlx
