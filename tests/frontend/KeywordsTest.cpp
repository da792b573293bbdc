// The keyword, modifier and internal-name tables: sizes, token numbers, modifier records and
// the order in which they enter the two symbol tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/GlobalState.h"
#include "frontend/Keywords.h"
#include "frontend/TokenNumbers.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

// Loads the keyword tables into empty symbol tables and checks what they then hold: how many words
// there are, their token numbers, the fields of the modifier records and the order of entry.
// g_symbols holds the words and modifiers that the lexer looks up, g_commands the internal names
// kept apart from it. Both are global, so they are reset before and after each test. The order
// matters because FindKind answers with the symbol of a kind that was loaded last.
class KeywordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllState();
        // A failed load is fatal here, so the test body does not run on half-filled tables.
        ASSERT_EQ(LoadKeywordTables(), 0);
    }
    void TearDown() override { ResetAllState(); }

    // Collects the names in loading order, those of one kind or, with the default -1, all of them.
    // Returning 0 from the callback lets the walk go on.
    static std::vector<std::string> Names(const SymbolTable& table, int kind = -1) {
        std::vector<std::string> names;
        table.ForEach([&](Symbol& s) {
            if (kind < 0 || s.nKind == kind) names.push_back(s.pszName);
            return 0;
        });
        return names;
    }
    // Compares the exact spelling, unlike Find, which ignores case; a missing name gives -1.
    static int IndexOf(const std::vector<std::string>& names, const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(KeywordsTest, TableSizes) {
    EXPECT_EQ(Names(g_symbols, TK_MODIFIER).size(), static_cast<size_t>(kModifierCount));
    EXPECT_EQ(Names(g_symbols, TK_NUMFMT).size(), static_cast<size_t>(kNumberFormatCount));
    EXPECT_EQ(Names(g_symbols, TK_BANK).size(), 17u);
    // 68 reserved words (17 of them bank words), 21 function words, 58 commands, 21 formatted
    // I/O words, 8 unsupported words, 108 modifiers and 116 number formats; then 1 later
    // statement word (ELSEIF).
    EXPECT_EQ(g_symbols.Size(), 68u + 21u + 58u + 21u + 8u + 108u + 116u + 1u);
    // 42 internal command names (I2CCOUNT once, though listed twice) and 65 I/O item names.
    EXPECT_EQ(g_commands.Size(), 42u + 65u);
}

// The numbers are written out instead of the TK_ constants, so a renumbering in the header fails
// here. Words may share a number: BANK0 and BANKA are both 491, DEC3 and ISBIN16 both 345.
TEST_F(KeywordsTest, TokenNumbersOfWords) {
    struct Case {
        const SymbolTable* table;
        const char* name;
        int kind;
    } cases[] = {
        {&g_symbols, "and", 526},     {&g_symbols, "ANDNOT", 553},  {&g_symbols, "REM", 513},
        {&g_symbols, "BANK0", 491},   {&g_symbols, "BankA", 491},   {&g_symbols, "EQ", 536},
        {&g_symbols, "NOTEQ", 537},   {&g_symbols, "LCDIN", 264},   {&g_symbols, "END", 402},
        {&g_symbols, "DEBUG", 257},   {&g_symbols, "WAITSTRN", 353}, {&g_symbols, "POLLWAIT", 565},
        {&g_symbols, "DEC3", 345},    {&g_symbols, "ISBIN16", 345}, {&g_symbols, "XOUT", 354},
        {&g_symbols, ".HIGHBYTE", 522},
        {&g_commands, "I2CCOUNT", 305}, {&g_commands, "ONINT", 507}, {&g_commands, "SERTIME", 333},
        {&g_commands, "OWOUTCHAR", 344},
    };
    for (const Case& c : cases) {
        Symbol* s = c.table->Find(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->nKind, c.kind) << c.name;
    }
    // Internal names are never seen by the lexer: they are not in the main table.
    EXPECT_EQ(g_symbols.Find("I2CCOUNT"), nullptr);
    EXPECT_EQ(g_symbols.Find("NEXTM"), nullptr);
    EXPECT_EQ(g_commands.Find("AND"), nullptr);
    // DEC6, BIN17 and BANK16 lie one past the end of their series; the high bit of .BYTE1 is
    // entered as .BYTE1.HIGH, not .BYTE1.HIGHBIT.
    for (const char* absent : {".BYTE0.LOWBIT", ".BYTE0.HIGHBIT", ".BYTE1.HIGHBIT", "DEC6", "BIN17", "BANK16"})
        EXPECT_EQ(g_symbols.Find(absent), nullptr) << absent;
}

TEST_F(KeywordsTest, FindKindGivesTheLastLoadedBankWord) {
    EXPECT_EQ(g_symbols.FindKind(TK_BANK), g_symbols.Find("BANKA"));
    EXPECT_EQ(g_symbols.FindKind(TK_NUMFMT), g_symbols.Find("ISBIN16"));
    EXPECT_EQ(g_symbols.FindKind(TK_MODIFIER), g_symbols.Find(".HIGHBYTE"));
    EXPECT_EQ(g_commands.FindKind(TK_I2CCOUNT), g_commands.Find("I2CCOUNT"));
}

TEST_F(KeywordsTest, ModifierRecords) {
    struct Case {
        const char* name;
        uint32_t selection;
        // A plain bit number stays whole in `bit` with byte 0, so .15 is 0, 15; a bit of a named
        // byte counts within that byte, so .BYTE1.0 is 1, 0. .HIGHBIT is stored the second way, as
        // 1, 7.
        int byte, bit;
        uint32_t allowed;
    } cases[] = {
        {".0", TYPE_BIT, 0, 0, 6},           {".7", TYPE_BIT, 0, 7, 6},
        {".8", TYPE_BIT, 0, 8, 4},           {".15", TYPE_BIT, 0, 15, 4},
        {".BIT7", TYPE_BIT, 0, 7, 6},        {".bit15", TYPE_BIT, 0, 15, 4},
        {".LOWBIT", TYPE_BIT, 0, 0, 6},      {".HIGHBIT", TYPE_BIT, 1, 7, 6},
        {".BYTE0.3", TYPE_BIT, 0, 3, 4},     {".BYTE0.BIT7", TYPE_BIT, 0, 7, 4},
        {".BYTE1.0", TYPE_BIT, 1, 0, 4},     {".BYTE1.BIT6", TYPE_BIT, 1, 6, 4},
        {".BYTE1.LOWBIT", TYPE_BIT, 1, 0, 4}, {".BYTE1.HIGH", TYPE_BIT, 1, 7, 4},
        {".LOWBYTE.5", TYPE_BIT, 0, 5, 4},   {".LOWBYTE.BIT1", TYPE_BIT, 0, 1, 4},
        {".LOWBYTE.LOWBIT", TYPE_BIT, 0, 0, 4}, {".LOWBYTE.HIGHBIT", TYPE_BIT, 0, 7, 4},
        {".HIGHBYTE.7", TYPE_BIT, 1, 7, 4},  {".HIGHBYTE.BIT0", TYPE_BIT, 1, 0, 4},
        {".HIGHBYTE.LOWBIT", TYPE_BIT, 1, 0, 4}, {".HIGHBYTE.HIGHBIT", TYPE_BIT, 1, 7, 4},
        {".BYTE0", TYPE_BYTE, 0, 0, 4},      {".BYTE1", TYPE_BYTE, 1, 0, 4},
        {".LOWBYTE", TYPE_BYTE, 0, 0, 4},    {".HIGHBYTE", TYPE_BYTE, 1, 0, 4},
    };
    for (const Case& c : cases) {
        Symbol* s = g_symbols.Find(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->nKind, TK_MODIFIER) << c.name;
        EXPECT_EQ(s->nFlags, c.selection) << c.name;
        EXPECT_EQ(s->nByteOff, c.byte) << c.name;
        EXPECT_EQ(s->nBitOff, c.bit) << c.name;
        EXPECT_EQ(s->nTypeMask, c.allowed) << c.name;
        EXPECT_EQ(s->nCount, 0) << c.name;
    }
}

TEST_F(KeywordsTest, LoadingOrder) {
    const std::vector<std::string> all = Names(g_symbols);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "AND");
    EXPECT_EQ(all.back(), "ELSEIF");
    // Each group follows the one before it directly.
    const std::pair<const char*, const char*> seams[] = {
        {"UNTIL", "ABS"}, {"AOUT", "ADCIN"}, {"XOUT", "DEBUG"}, {"WAITSTRN", "AUXIO"},
        {"POLLWAIT", ".0"}, {".HIGHBYTE", "DEC"}, {"BANK15", "BANKA"}, {"BANKA", "BIT"},
        {"ISBIN16", "ELSEIF"},
    };
    // A missing name cannot pass: an absent `after` gives -1, and an absent `before` gives 0, the
    // place of AND, which is not the second word of a pair.
    for (const auto& [before, after] : seams)
        EXPECT_EQ(IndexOf(all, before) + 1, IndexOf(all, after)) << before << " " << after;

    const std::vector<std::string> formats = Names(g_symbols, TK_NUMFMT);
    ASSERT_EQ(formats.size(), 116u);
    // The positions follow from block sizes: DEC takes four blocks of 6 (0 to 23), HEX another 24
    // (up to 47) and BIN four blocks of 17 from 48, so ISBIN starts at 48 + 3 * 17 = 99.
    const std::pair<int, const char*> positions[] = {
        {0, "DEC"}, {5, "DEC5"}, {6, "SDEC"}, {18, "ISDEC"}, {47, "ISHEX5"},
        {48, "BIN"}, {64, "BIN16"}, {65, "SBIN"}, {99, "ISBIN"}, {115, "ISBIN16"},
    };
    for (const auto& [index, name] : positions) EXPECT_EQ(formats[static_cast<size_t>(index)], name);

    const std::vector<std::string> modifiers = Names(g_symbols, TK_MODIFIER);
    // .BYTE0 has only 16 entries from 34, as it lacks the low and high bit names; .BYTE1, .LOWBYTE
    // and .HIGHBYTE have 18 each, from 50, 68 and 86, and the four whole-byte modifiers take 104
    // to 107.
    const std::pair<int, const char*> modifierPositions[] = {
        {0, ".0"}, {15, ".15"}, {16, ".BIT0"}, {32, ".LOWBIT"}, {33, ".HIGHBIT"}, {34, ".BYTE0.0"},
        {66, ".BYTE1.LOWBIT"}, {67, ".BYTE1.HIGH"}, {68, ".LOWBYTE.0"}, {86, ".HIGHBYTE.0"},
        {103, ".HIGHBYTE.HIGHBIT"}, {104, ".BYTE0"}, {107, ".HIGHBYTE"},
    };
    for (const auto& [index, name] : modifierPositions) EXPECT_EQ(modifiers[static_cast<size_t>(index)], name);

    const std::vector<std::string> commands = Names(g_commands);
    EXPECT_EQ(commands.front(), "BRGOTO");
    EXPECT_EQ(commands.back(), "SERTIME");
    EXPECT_EQ(IndexOf(commands, "XZPIN") + 1, IndexOf(commands, "DEBUGCOUNT"));
    EXPECT_EQ(IndexOf(commands, "I2CCOUNT") + 1, IndexOf(commands, "I2CREADSTR"));
}

TEST_F(KeywordsTest, NamesAlreadyPresentStayUnchanged) {
    // Empties the tables that SetUp filled, so that the name is there before the keywords.
    ResetAllState();
    Symbol* high = g_symbols.FindOrInsert("High", TK_VARNAME);
    ASSERT_EQ(LoadKeywordTables(), 0);
    // The load keeps the entry with its kind and spelling, and still returns 0.
    EXPECT_EQ(g_symbols.Find("HIGH"), high);
    EXPECT_EQ(high->nKind, TK_VARNAME);
    EXPECT_EQ(high->pszName, "High");
    // Loading a second time changes nothing either.
    Symbol* mod = g_symbols.Find(".HIGHBIT");
    // No modifier has bit 99, so a second load that rewrote the record would show up as 7.
    mod->nBitOff = 99;
    const size_t size = g_symbols.Size();
    ASSERT_EQ(LoadKeywordTables(), 0);
    EXPECT_EQ(g_symbols.Size(), size);
    EXPECT_EQ(mod->nBitOff, 99);
}

}  // namespace
}  // namespace qlx
