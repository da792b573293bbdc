// The statements that describe the target's memory and the program's EEPROM contents: BANK
// ranges, the EEPROM range, EEPROM lists and DATA tables. They act in Pass 2.
#pragma once

#include <cstdint>
#include <optional>

#include "codegen/TreeNode.h"
#include "symbols/SiteMessages.h"

namespace qlx {

// bank-word first, last {, linear}: the address range of one RAM bank and, where the processor
// file gives it, the address of its first byte in the linear view of the general purpose RAM.
// `placement` is what the grammar read before the constants; anything but a bank word is refused.
void BankStatement(const Site& site, uint32_t placement, uint16_t first, uint16_t last,
                   std::optional<uint16_t> linear = std::nullopt);

// EEPROM first, last: the range of the data EEPROM; reported when last is not above first, and
// set in every case.
void EepromRangeStatement(const Site& site, uint16_t first, uint16_t last);

// EEPROM {location ,} [ list ]: the location (a number leaf) and the items are stored in the
// EEPROM data table (Pass 2).
void EepromListStatement(const Site& site, const TreeNode* location, TreeNode* items);

// A DATA statement's items, with its label when it has one (Pass 2): a leading location item
// is stored first, then the label, then the list.
void StoreData(const Site& site, Symbol* label, TreeNode* items);

}  // namespace qlx
