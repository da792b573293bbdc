// The entry layouts of the .COD tables, shared by the reader and the writer so that both agree
// on every size and offset.
#pragma once

#include <cstddef>

namespace qlx::codlayout {

// Short symbols: 32 entries of 16 bytes.
inline constexpr std::size_t kShortSymbolSize = 16;
inline constexpr std::size_t kShortSymbolNameField = 13;
inline constexpr std::size_t kShortSymbolType = 13;
inline constexpr std::size_t kShortSymbolValue = 14;

// File names: 8 fields of 64 bytes.
inline constexpr std::size_t kFileNameSize = 64;

// Line table: 85 entries of 6 bytes; the last two bytes of a block stay unused.
inline constexpr std::size_t kLineEntrySize = 6;
inline constexpr std::size_t kLineEntriesPerBlock = 85;
inline constexpr std::size_t kLineFile = 0;
inline constexpr std::size_t kLineMode = 1;
inline constexpr std::size_t kLineNumber = 2;
inline constexpr std::size_t kLineAddress = 4;

// Memory map: 128 pairs of 16-bit addresses.
inline constexpr std::size_t kMemoryRangeSize = 4;

// Local variables: 16 entries of 32 bytes.
inline constexpr std::size_t kLocalSize = 32;
inline constexpr std::size_t kLocalMarkerField = 8;
inline constexpr char kLocalMarker[] = "__LOCAL";
inline constexpr std::size_t kLocalStart = 8;
inline constexpr std::size_t kLocalEnd = 12;
inline constexpr std::size_t kLocalName = 16;
inline constexpr std::size_t kLocalNameField = 13;
inline constexpr std::size_t kLocalType = 29;
inline constexpr std::size_t kLocalValue = 30;

// Long symbols, packed: length n, n characters, 16-bit type, 32-bit value.
inline constexpr std::size_t kLongSymbolOverhead = 7;

// Debug messages, packed: 32-bit address, command character, counted string.
inline constexpr std::size_t kDebugMessageOverhead = 6;

}  // namespace qlx::codlayout
