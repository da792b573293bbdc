// The linear view of the enhanced 14-bit parts' general purpose RAM (FSR addresses from 0x2000):
// which banked address a linear address shows, from the linear addresses of the BANK statements.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "driver/CompileContext.h"
#include "symbols/Symbol.h"

namespace qlx {

// Whether a bank of BANK0..BANK15 is seen in the linear view.
bool HasLinearView(const std::array<BankRange, kBankRanges>& banks);

// The banked address that `linear` shows, when the range of a bank with a linear address holds it.
std::optional<int32_t> BankedAddress(const std::array<BankRange, kBankRanges>& banks, int32_t linear);

// The linear address of what symbol `s` names: an array placed in the linear view, or an alias
// into one (its offset added); -1 for everything else.
int32_t LinearAddressOf(const Symbol& s);

}  // namespace qlx
