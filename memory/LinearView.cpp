// Linear and banked addresses of the general purpose RAM of the enhanced 14-bit parts.
#include "memory/LinearView.h"

namespace qlx {

namespace {

constexpr int kNumberedBanks = 16;  // BANK0..BANK15; the access bank has no linear view

bool Seen(const BankRange& r) { return r.nLinear >= 0 && r.nFirst >= 0 && r.nLast >= r.nFirst; }

}  // namespace

bool HasLinearView(const std::array<BankRange, kBankRanges>& banks) {
    for (int i = 0; i < kNumberedBanks; ++i)
        if (Seen(banks[static_cast<size_t>(i)])) return true;
    return false;
}

std::optional<int32_t> BankedAddress(const std::array<BankRange, kBankRanges>& banks, int32_t linear) {
    for (int i = 0; i < kNumberedBanks; ++i) {
        const BankRange& r = banks[static_cast<size_t>(i)];
        if (Seen(r) && linear >= r.nLinear && linear <= r.nLinear + (r.nLast - r.nFirst))
            return r.nFirst + (linear - r.nLinear);
    }
    return std::nullopt;
}

int32_t LinearAddressOf(const Symbol& s) {
    if (s.nLinear >= 0) return s.nLinear;
    if (!(s.nFlags & FLAG_ALIAS) || s.pAlias == nullptr || s.pAlias == &s) return -1;
    const int32_t base = LinearAddressOf(*s.pAlias);
    if (base < 0) return -1;
    // As the alias lines count it: a word alias's offset is in words.
    return base + ((s.nFlags & TYPE_MASK) == TYPE_WORD ? 2 * s.nByteOff : s.nByteOff);
}

}  // namespace qlx
