// The RAM model of the target as the allocator derives it from the bank ranges, and the RAM
// map entries through which it places variables.
#pragma once

#include <array>
#include <cstdint>

#include "driver/CompileContext.h"
#include "memory/EepromTable.h"

namespace qlx {

constexpr int kAccessBank = 16;  // index of BANKA in the bank range table

// RAM map entries: an address without RAM, a free address, or k >= 1 for the k-th variable of
// the sorted list.
constexpr int32_t kMapNoRam = -1;
constexpr int32_t kMapFree = 0;

struct RamModel {
    int32_t nStart = -1;  // lowest defined first address of the 17 banks; -1 when none is
    int32_t nEnd = 0;     // highest last address, at least 0
    int32_t nBanks = 0;   // 1 + the highest of BANK0..BANK15 with a first address
    std::array<BankRange, kBankRanges> banks{};
    EepromRange eeprom;
};

// RAM start, end and bank count from the 17 ranges.
RamModel DeriveRamModel(const std::array<BankRange, kBankRanges>& banks, const EepromRange& eeprom);

}  // namespace qlx
