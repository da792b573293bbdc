// The EEPROM range and the EEPROM data table: what one statement stores, and the limit.
#include <gtest/gtest.h>

#include "memory/EepromTable.h"
#include "tests/memory/MemoryFixture.h"

namespace qlx {
namespace {

// Checks the stored EEPROM range and how AddEepromData turns one statement into table entries. A
// statement can yield a location, a label and a data entry, in that order, and each takes one of
// the 256 places of the global table. The range, the table and the messages are global state that
// ResetAllState clears, so the loops call SetUp before each case.
class EepromTableTest : public test::MemoryTest {};

TEST_F(EepromTableTest, RangeStartsAtZeroAndKeepsTheLastValues) {
    EXPECT_EQ(GetEepromRange().nFirst, 0);
    EXPECT_EQ(GetEepromRange().nLast, 0);
    SetEepromRange(0x2100, 0x217F);
    SetEepromRange(0x2100, 0x20FF);  // reported by the statement, stored all the same
    EXPECT_EQ(GetEepromRange().nFirst, 0x2100);
    EXPECT_EQ(GetEepromRange().nLast, 0x20FF);
    ResetAllState();
    EXPECT_EQ(GetEepromRange().nLast, 0);
}

// A whole value list is one Data entry, however many values it has. A leading location item
// becomes an entry of its own, and no Data entry follows when nothing is left after it.
TEST_F(EepromTableTest, EntriesOfOneStatementInOrder) {
    Symbol label;  // kept out of the table, which every case clears
    label.pszName = "TBL";
    Symbol* tbl = &label;
    test::TempStream source("x\n");
    struct Case {
        const char* name;
        std::optional<int32_t> location;
        Symbol* label;
        std::vector<DataItem> list;
        std::vector<EepromEntryKind> kinds;
    } cases[] = {
        {"DATA without label", {}, nullptr, {DataItem::Number(1), DataItem::Number(2)}, {EepromEntryKind::Data}},
        {"labelled DATA starting with a location", 16, tbl, {DataItem::Location(16), DataItem::Number(7)},
         {EepromEntryKind::Location, EepromEntryKind::Label, EepromEntryKind::Data}},
        {"labelled DATA", {}, tbl, {DataItem::Number(7)}, {EepromEntryKind::Label, EepromEntryKind::Data}},
        {"a lone location item", {}, nullptr, {DataItem::Location(9)}, {EepromEntryKind::Location}},
    };
    for (const auto& c : cases) {
        SetUp();
        AddEepromData(c.location, c.label, c.list, 12, source.get(), "P.BAS");
        const std::vector<EepromEntry>& entries = EepromEntries();
        // ASSERT rather than EXPECT, since the loop below indexes the expected kinds by the entry
        // number and would run past their end if the table held more entries.
        ASSERT_EQ(entries.size(), c.kinds.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].kind, c.kinds[i]) << c.name << " entry " << i;
            EXPECT_EQ(entries[i].nLine, 12) << c.name;
            EXPECT_EQ(entries[i].pSrc, source.get()) << c.name;
            EXPECT_EQ(entries[i].pszFile, "P.BAS") << c.name;
        }
    }
    // Depends on the order of the cases: the table still holds the entry of the last one, whose 9
    // came from the list and not from the location argument.
    EXPECT_EQ(EepromEntries().front().nLocation, 9);
}

// Space is checked entry by entry and not for the statement as a whole. With 255 entries present,
// the location or label takes the last place and the next entry is fatal, so a partly stored
// statement remains in the table.
TEST_F(EepromTableTest, FullTableIsFatalBeforeEachOfTheThreeEntries) {
    struct Case {
        const char* name;
        int before;  // entries stored first
        std::optional<int32_t> location;
        bool label;
        size_t stored;  // entries in the table when the fatal error came
    } cases[] = {
        {"nothing to store into a full table", 256, {}, false, 256},
        {"label fits, list does not", 255, {}, true, 256},
        {"location fits, label does not", 255, 3, true, 256},
    };
    Symbol label;
    label.pszName = "TBL";
    Symbol* tbl = &label;
    for (const auto& c : cases) {
        SetUp();
        // Without location and label each call adds exactly one entry, so the loop leaves c.before
        // entries. Filling up to 256 must itself succeed; only the next entry is too many.
        for (int i = 0; i < c.before; ++i) AddEepromData({}, nullptr, {DataItem::Number(i)}, i + 1, nullptr, "P.BAS");
        EXPECT_THROW(AddEepromData(c.location, c.label ? tbl : nullptr, {DataItem::Number(1)}, 400, nullptr, "P.BAS"),
                     FatalError)
            << c.name;
        EXPECT_EQ(EepromEntries().size(), c.stored) << c.name;
        EXPECT_EQ(Messages(), "\nFATAL ERROR Line 400: Maximum number of 256 EEPROM locations exceeded.\n")
            << c.name;
    }
}

}  // namespace
}  // namespace qlx
