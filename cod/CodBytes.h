// Byte-level pieces of the .COD debug file: 16- and 32-bit numbers inside a block and the
// counted strings (a length byte, then the characters, no terminator) inside fixed fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qlx {

// Results shared by the .COD reader and writer.
inline constexpr int kCodOk = 0;
inline constexpr int kCodMalformed = -1;   // a counted string or an entry overruns its field or block
inline constexpr int kCodIoError = -4;     // open, seek, read or write failed
inline constexpr int kCodTooLong = -6;     // a text does not fit the field meant for it
inline constexpr int kCodNoFileName = -7;

// The callers check that offset and size lie inside `bytes`; these only assemble the value.
inline uint16_t CodGetWord(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline uint32_t CodGetLong(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
// The long symbol values and the debug message addresses are stored high byte first by the
// assembler, and the simulator reads them that way.
inline uint32_t CodGetLongHighFirst(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 |
           static_cast<uint32_t>(bytes[offset + 2]) << 8 | static_cast<uint32_t>(bytes[offset + 3]);
}
inline void CodPutWord(std::span<uint8_t> bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
inline void CodPutLong(std::span<uint8_t> bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void CodPutLongHighFirst(std::span<uint8_t> bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The text of the counted string that fills `field`. kCodTooLong when the length byte claims
// more characters than the field holds after it (text is then left unchanged).
int CountedToText(std::span<const uint8_t> field, std::string& text);

// Stores `text` as a counted string in `field` and zeroes the rest of the field. kCodTooLong,
// with the field unchanged, when the text is longer than the field minus its length byte (or
// than 255 characters).
int TextToCounted(std::string_view text, std::span<uint8_t> field);

}  // namespace qlx
