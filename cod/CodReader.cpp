// Reading a .COD symbolic debug file into its in-memory form. Every offset taken from the file
// is checked against the file's size and every counted string against its field, so that a
// truncated or damaged file yields a failure code and never a read outside the data.
#include "cod/CodReader.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <span>

#include "cod/CodBytes.h"
#include "cod/CodLayout.h"

namespace qlx {
namespace {

using namespace codlayout;

// Block numbers are 16 bits: nothing past block 65535 can be named.
constexpr std::size_t kMaxFileSize = (std::size_t{0xFFFF} + 1) * kCodBlockSize;
// One directory per 64K segment of code; real parts use a few dozen at most.
constexpr std::size_t kMaxChainedDirectories = 256;

// Presents the file image as numbered blocks of kCodBlockSize bytes, with block 0 at its start.
// The spans it returns point into the caller's bytes rather than copying them, so the image must
// outlive this object and any block taken from it.
class BlockSource {
public:
    explicit BlockSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Empty when the block does not lie wholly inside the file.
    std::span<const uint8_t> Block(uint32_t number) const {
        const std::size_t start = std::size_t{number} * kCodBlockSize;
        // The block's end is tested, not its start, so a partial block at the end of a truncated
        // file counts as absent.
        if (start + kCodBlockSize > bytes_.size()) return {};
        return bytes_.subspan(start, kCodBlockSize);
    }

private:
    std::span<const uint8_t> bytes_;
};

// Calls `readBlock` for each block of the table's range, in order; stops at the first failure.
template <typename ReadBlock>
int ForEachTableBlock(const BlockSource& source, const CodDirectory& directory, CodTable table,
                      ReadBlock readBlock) {
    const CodBlockRange range = GetTableRange(directory, table);
    // A table the directory does not have is no error; its list simply stays empty.
    if (!range.Present()) return kCodOk;
    // The range includes its last block. The counter is wider than a 16-bit block number, so a
    // range ending at 65535 still terminates instead of wrapping to 0.
    for (uint32_t number = range.first; number <= range.last; ++number) {
        const std::span<const uint8_t> block = source.Block(number);
        if (block.empty()) return kCodIoError;
        if (const int result = readBlock(block); result != kCodOk) return result;
    }
    return kCodOk;
}

// Folds any failure of CountedToText into kCodMalformed, the code that ReadCod reports for damaged
// strings.
int ReadCounted(std::span<const uint8_t> field, std::string& text) {
    return CountedToText(field, text) == kCodOk ? kCodOk : kCodMalformed;
}

// Walks fixed-size slots and appends to `symbols`, so the blocks of one table accumulate in file
// order.
int ReadShortSymbols(std::span<const uint8_t> block, std::vector<CodShortSymbol>& symbols) {
    for (std::size_t at = 0; at + kShortSymbolSize <= block.size(); at += kShortSymbolSize) {
        // A zero length byte marks an unused slot. It is skipped rather than taken as the end, so
        // symbols after a gap are still found.
        if (block[at] == 0) continue;
        CodShortSymbol symbol;
        if (ReadCounted(block.subspan(at, kShortSymbolNameField), symbol.name) != kCodOk) return kCodMalformed;
        symbol.type = block[at + kShortSymbolType];
        symbol.value = CodGetWord(block, at + kShortSymbolValue);
        symbols.push_back(std::move(symbol));
    }
    return kCodOk;
}

// Entries are packed: a length byte, the name, a type word, then the value with its high byte
// first. With a 5-character name at offset 0, the type is at 6 and the value at 8. A zero length
// byte ends this block, and the next block starts again at its own offset 0.
int ReadLongSymbols(std::span<const uint8_t> block, std::vector<CodLongSymbol>& symbols) {
    std::size_t at = 0;
    while (at < block.size() && block[at] != 0) {
        const std::size_t length = block[at];
        // The writer never lets an entry cross the block end: one that would is damage.
        if (at + length + kLongSymbolOverhead > block.size()) return kCodMalformed;
        CodLongSymbol symbol;
        symbol.name.assign(reinterpret_cast<const char*>(block.data() + at + 1), length);
        symbol.type = CodGetWord(block, at + length + 1);
        symbol.value = CodGetLongHighFirst(block, at + length + 3);
        symbols.push_back(std::move(symbol));
        at += length + kLongSymbolOverhead;
    }
    return kCodOk;
}

// Empty slots are appended as empty names, because a name's position in the list, counted across
// blocks, is its file index.
int ReadFileNames(std::span<const uint8_t> block, std::vector<std::string>& names) {
    for (std::size_t at = 0; at + kFileNameSize <= block.size(); at += kFileNameSize) {
        std::string name;
        if (ReadCounted(block.subspan(at, kFileNameSize), name) != kCodOk) return kCodMalformed;
        names.push_back(std::move(name));
    }
    return kCodOk;
}

// Each packed message has its address in bytes 0 to 3, the command in byte 4 and the text length
// in byte 5, followed by the text. A zero command byte ends the block's messages.
int ReadDebugMessages(std::span<const uint8_t> block, std::vector<CodDebugMessage>& messages) {
    std::size_t at = 0;
    // Testing first that a whole header fits keeps the read of the command byte inside the block.
    while (at + kDebugMessageOverhead <= block.size() && block[at + 4] != 0) {
        CodDebugMessage message;
        message.address = CodGetLongHighFirst(block, at);
        message.command = static_cast<char>(block[at + 4]);
        const std::size_t length = block[at + 5];
        // The length comes from the file, so it must be checked before the text is copied.
        if (at + kDebugMessageOverhead + length > block.size()) return kCodMalformed;
        message.text.assign(reinterpret_cast<const char*>(block.data() + at + kDebugMessageOverhead), length);
        messages.push_back(std::move(message));
        at += kDebugMessageOverhead + length;
    }
    return kCodOk;
}

int ReadLocalVariables(std::span<const uint8_t> block, std::vector<CodLocalVariable>& locals) {
    for (std::size_t at = 0; at + kLocalSize <= block.size(); at += kLocalSize) {
        if (block[at] == 0) continue;
        std::string marker;
        // The marker is decoded just to check that its count fits the field; its text is not kept.
        if (ReadCounted(block.subspan(at, kLocalMarkerField), marker) != kCodOk) return kCodMalformed;
        CodLocalVariable local;
        local.start = CodGetLong(block, at + kLocalStart);
        local.end = CodGetLong(block, at + kLocalEnd);
        if (ReadCounted(block.subspan(at + kLocalName, kLocalNameField), local.name) != kCodOk) return kCodMalformed;
        local.type = block[at + kLocalType];
        local.value = CodGetWord(block, at + kLocalValue);
        locals.push_back(std::move(local));
    }
    return kCodOk;
}

int ReadMemoryMap(std::span<const uint8_t> block, std::vector<CodMemoryRange>& map) {
    for (std::size_t at = 0; at + kMemoryRangeSize <= block.size(); at += kMemoryRangeSize) {
        const CodMemoryRange range{CodGetWord(block, at), CodGetWord(block, at + 2)};
        // A pair of zeros is an unused slot. A range that starts at address 0 but has a nonzero
        // end, such as 0 to 0x7FF, is kept.
        if (range.first != 0 || range.last != 0) map.push_back(range);
    }
    return kCodOk;
}

// Keeps unused slots too, so slot s of the table's k-th block (from 0) lands at k *
// kLineEntriesPerBlock + s. It cannot fail; the result code is there to suit ForEachTableBlock.
int ReadLineTable(std::span<const uint8_t> block, std::vector<CodLineEntry>& lines) {
    for (std::size_t slot = 0; slot < kLineEntriesPerBlock; ++slot) {
        const std::size_t at = slot * kLineEntrySize;
        CodLineEntry entry;
        entry.file = block[at + kLineFile];
        entry.mode = block[at + kLineMode];
        entry.line = CodGetWord(block, at + kLineNumber);
        entry.address = CodGetWord(block, at + kLineAddress);
        lines.push_back(entry);
    }
    return kCodOk;
}

// Positions without a block are skipped, so an entry's place in the list is not its position. With
// blocks at positions 0 and 3, the list has two entries, and `position` tells them apart.
int ReadCodeBlocks(const BlockSource& source, CodDirectory& directory) {
    for (int position = 0; position < kCodCodePositions; ++position) {
        const uint16_t number = GetCodeIndex(directory, position);
        if (number == 0) continue;
        const std::span<const uint8_t> block = source.Block(number);
        if (block.empty()) return kCodIoError;
        CodCodeBlock code;
        code.position = position;
        std::copy(block.begin(), block.end(), code.bytes.begin());
        directory.codeBlocks.push_back(code);
    }
    return kCodOk;
}

// Expects an empty `directory`, since the table readers append to its lists. After a failure the
// remaining tables are not read, and what was already read stays.
int ReadDirectory(const BlockSource& source, uint16_t number, CodDirectory& directory) {
    const std::span<const uint8_t> block = source.Block(number);
    if (block.empty()) return kCodIoError;
    // This copy must come first: the table ranges and code block numbers used below are looked up
    // in `directory`.
    std::copy(block.begin(), block.end(), directory.block.begin());

    int result = ForEachTableBlock(source, directory, CodTable::ShortSymbols,
                                   [&](auto b) { return ReadShortSymbols(b, directory.shortSymbols); });
    if (result == kCodOk)
        result = ForEachTableBlock(source, directory, CodTable::LongSymbols,
                                   [&](auto b) { return ReadLongSymbols(b, directory.longSymbols); });
    if (result == kCodOk)
        result = ForEachTableBlock(source, directory, CodTable::FileNames,
                                   [&](auto b) { return ReadFileNames(b, directory.fileNames); });
    if (result == kCodOk) {
        // Empty slots after the last name are padding. Empty slots between names stay, so that
        // the line table's file indexes keep pointing at the right names.
        auto& names = directory.fileNames;
        // The base of the reverse iterator is the element after the last nonempty name. For "A",
        // "", "B", "", "" the first three stay and "B" keeps index 2; if all are empty, the whole
        // list is erased.
        auto last = std::find_if(names.rbegin(), names.rend(), [](const std::string& n) { return !n.empty(); });
        names.erase(last.base(), names.end());
        result = ReadCodeBlocks(source, directory);
    }
    if (result == kCodOk)
        result = ForEachTableBlock(source, directory, CodTable::DebugMessages,
                                   [&](auto b) { return ReadDebugMessages(b, directory.debugMessages); });
    if (result == kCodOk)
        result = ForEachTableBlock(source, directory, CodTable::LocalVariables,
                                   [&](auto b) { return ReadLocalVariables(b, directory.localVariables); });
    if (result == kCodOk)
        result = ForEachTableBlock(source, directory, CodTable::MemoryMap,
                                   [&](auto b) { return ReadMemoryMap(b, directory.memoryMap); });
    if (result == kCodOk)
        result = ForEachTableBlock(source, directory, CodTable::LineTable,
                                   [&](auto b) { return ReadLineTable(b, directory.lineTable); });
    return result;
}

int ReadAll(std::span<const uint8_t> bytes, CodFile& cod) {
    cod = CodFile{};
    const BlockSource source(bytes);
    if (const int result = ReadDirectory(source, 0, cod.main); result != kCodOk) return result;

    // A chain that comes back to a directory already read has nothing more to give.
    std::set<uint16_t> seen{0};
    // The insertion fails for a number already seen, which ends the loop with success. If the main
    // directory leads to 5, 5 to 9 and 9 back to 5, then 5 and 9 are each read once.
    for (uint16_t next = GetNextDirectory(cod.main); next != 0 && seen.insert(next).second;) {
        if (cod.chained.size() == kMaxChainedDirectories) return kCodMalformed;
        // The directory joins the list before it is read, so after a failure the last element may
        // be partly filled.
        cod.chained.emplace_back();
        if (const int result = ReadDirectory(source, next, cod.chained.back()); result != kCodOk) return result;
        next = GetNextDirectory(cod.chained.back());
    }
    return kCodOk;
}

}  // namespace

// Bytes beyond kMaxFileSize are ignored. `cod` receives copies, so `image` may be discarded
// afterwards.
int ReadCodImage(const std::string& image, CodFile& cod) {
    const auto* data = reinterpret_cast<const uint8_t*>(image.data());
    return ReadAll(std::span<const uint8_t>(data, std::min(image.size(), kMaxFileSize)), cod);
}

int ReadCod(const std::string& fileName, CodFile& cod) {
    if (fileName.empty()) return kCodNoFileName;
    // Binary mode matters because tables are found by byte offset; line-end conversion on Windows
    // would shift them.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return kCodIoError;
    in.seekg(0, std::ios::end);
    // A failed position query gives -1, which the check below rejects before the size is converted
    // to an unsigned type.
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || size < 0) return kCodIoError;
    std::string image(std::min(static_cast<std::size_t>(size), kMaxFileSize), '\0');
    in.read(image.data(), static_cast<std::streamsize>(image.size()));
    // A short read is an error, so a partly filled image is never parsed. Failures up to this
    // point leave `cod` untouched, as it is cleared in ReadAll.
    if (in.gcount() != static_cast<std::streamsize>(image.size())) return kCodIoError;
    return ReadCodImage(image, cod);
}

}  // namespace qlx
