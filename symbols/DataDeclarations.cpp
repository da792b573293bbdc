// BANK, EEPROM and DATA statements. The bank words read as placements (which also notes the
// access bank); the ranges take the values of the last statement that sets them; EEPROM lists
// and DATA items go into the EEPROM data table in source order.
#include "symbols/DataDeclarations.h"

#include <optional>
#include <vector>

#include "codegen/Builders.h"
#include "driver/CompileContext.h"
#include "memory/EepromTable.h"
#include "symbols/Declarations.h"

namespace qlx {

namespace {

uint16_t NumberOf(const TreeNode* leaf) { return leaf != nullptr ? leaf->nValue : 0; }

// The items of a list of item nodes, in source order.
std::vector<DataItem> ItemsOf(const std::vector<TreeNode*>& nodes) {
    std::vector<DataItem> items;
    for (const TreeNode* node : nodes) {
        switch (node->nOp) {
        case LF_NUMBER:
            items.push_back(DataItem::Number(node->nValue, node->nMod));
            break;
        case LF_ADDRESS:
            items.push_back(DataItem::Label(node->pSym, node->nMod));
            break;
        case ST_DATAREPEAT:
            items.push_back(DataItem::Repeat(NumberOf(node->pnLeft), NumberOf(node->pnRight), node->nMod));
            break;
        case ST_DATARESERVE:
            items.push_back(DataItem::Reserve(NumberOf(node->pnLeft), node->nMod));
            break;
        case ST_LOCATION:
            items.push_back(DataItem::Location(NumberOf(node->pnLeft)));
            break;
        default:
            break;
        }
    }
    return items;
}

}  // namespace

void BankStatement(const Site& site, uint32_t placement, uint16_t first, uint16_t last, std::optional<uint16_t> linear) {
    if (InPass1()) return;
    if (!(placement & kPlaceBank)) {
        // An address where the bank word belongs would name a bank outside the table.
        Pass2Error(site, "Bad BANK statement.");
        return;
    }
    const int bank = static_cast<int>(placement & kPlaceValueMask);
    const int start = static_cast<int16_t>(first);
    const int end = static_cast<int16_t>(last);
    if (end > start && bank < kBankRanges)
        g_bankRanges[static_cast<size_t>(bank)] = BankRange{start, end, linear ? int32_t{*linear} : -1};
    else
        Pass2Error(site, "BANK%d End (%d) < Start (%d).", bank, end, start);
}

void EepromRangeStatement(const Site& site, uint16_t first, uint16_t last) {
    if (InPass1()) return;
    if (last <= first) Pass2Error(site, "EEPROM start (%d) <= EEPROM end (%d).", first, last);
    SetEepromRange(first, last);
}

void EepromListStatement(const Site& site, const TreeNode* location, TreeNode* items) {
    if (InPass1()) return;
    std::optional<int32_t> at;
    if (location != nullptr) at = NumberOf(location);
    AddEepromData(at, nullptr, ItemsOf(CollectList(items)), site.line, site.source, site.file);
}

void StoreData(const Site& site, Symbol* label, TreeNode* items) {
    if (InPass1()) return;
    const std::vector<TreeNode*> nodes = CollectList(items);
    std::optional<int32_t> at;
    if (label != nullptr && !nodes.empty() && nodes.front()->nOp == ST_LOCATION) at = NumberOf(nodes.front()->pnLeft);
    AddEepromData(at, label, ItemsOf(nodes), site.line, site.source, site.file);
}

}  // namespace qlx
