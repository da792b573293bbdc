// Byte-level pieces of the .COD debug file: the counted strings inside fixed fields.
// The numbers are inline in the header.
#include "cod/CodBytes.h"

#include <algorithm>

namespace qlx {

int CountedToText(std::span<const uint8_t> field, std::string& text) {
    if (field.empty()) return kCodTooLong;
    const std::size_t length = field[0];
    if (length > field.size() - 1) return kCodTooLong;
    text.assign(reinterpret_cast<const char*>(field.data() + 1), length);
    return kCodOk;
}

int TextToCounted(std::string_view text, std::span<uint8_t> field) {
    if (field.empty() || text.size() > field.size() - 1 || text.size() > 255) return kCodTooLong;
    field[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), field.begin() + 1);
    std::fill(field.begin() + 1 + static_cast<std::ptrdiff_t>(text.size()), field.end(), uint8_t{0});
    return kCodOk;
}

}  // namespace qlx
