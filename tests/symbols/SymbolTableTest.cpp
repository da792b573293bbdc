// Symbol table: hash buckets, case-insensitive lookup, walking and kind search orders.
#include <gtest/gtest.h>

#include <vector>

#include "driver/GlobalState.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

// A one-letter name lands in the bucket of its lower-case character code: "A" gives 97, not 65.
// Lookup ignores case, so spellings that differ only in case must share a bucket.
TEST(SymbolTable, HashBucketsOfLowerCasedName) {
    struct Case {
        const char* name;
        int bucket;
    } cases[] = {{"abc", 974}, {"ABC", 974}, {"A", 97}, {"a", 97}};
    for (const auto& c : cases) EXPECT_EQ(SymbolTable::HashName(c.name), c.bucket) << c.name;
    // Long names fold the top nibble back in: every bucket stays inside the table.
    EXPECT_LT(SymbolTable::HashName("AVERYLONGNAMETHATOVERFLOWSTHEHASH"), SymbolTable::kBuckets);
}

// A second insert of a known name returns the existing entry and ignores the kind passed with it,
// so a caller that wants another kind must set it on the symbol. "LE" shows that a mere prefix
// does not match.
TEST(SymbolTable, FirstSpellingIsKeptAndKindIsNotChanged) {
    SymbolTable t;
    Symbol* led = t.FindOrInsert("Led", NEWNAME);
    Symbol* again = t.FindOrInsert("LED", VARNAME);
    EXPECT_EQ(led, again);
    EXPECT_EQ(again->pszName, "Led");
    EXPECT_EQ(again->nKind, NEWNAME);
    EXPECT_EQ(t.Find("lEd"), led);
    EXPECT_EQ(t.Find("LE"), nullptr);
    EXPECT_EQ(led->nBucket, SymbolTable::HashName("led"));
}

// Inserting X again neither adds an entry nor moves it behind Y. The callback's first non-zero
// result becomes the result of ForEach, 7 here; a walk that runs to the end gives 0.
TEST(SymbolTable, ForEachWalksOldestFirstAndStopsOnNonZero) {
    SymbolTable t;
    t.FindOrInsert("X", VARNAME);
    t.FindOrInsert("Y", VARNAME);
    t.FindOrInsert("X", VARNAME);
    std::vector<std::string> seen;
    EXPECT_EQ(t.ForEach([&](Symbol& s) {
        seen.push_back(s.pszName);
        return 0;
    }), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(t.ForEach([](Symbol& s) { return s.pszName == "Y" ? 7 : 0; }), 7);
}

// The search runs opposite to ForEach: of the two entries of kind 491, the later BANKA wins over
// BANK0.
TEST(SymbolTable, FindKindReturnsNewestOfThatKind) {
    SymbolTable t;
    t.FindOrInsert("BANK0", 491);
    t.FindOrInsert("FOO", VARNAME);
    Symbol* last = t.FindOrInsert("BANKA", 491);
    EXPECT_EQ(t.FindKind(491), last);
    EXPECT_EQ(t.FindKind(LABELNAME), nullptr);
}

TEST(SymbolTable, CollidingNamesShareABucketAndStayDistinct) {
    // Find two different names in one bucket and check both are found.
    SymbolTable t;
    std::string first = "N0", second;
    int bucket = SymbolTable::HashName(first);
    // The loop has no upper limit; it ends only when some "N" plus number falls into the bucket of
    // N0.
    for (int i = 1; second.empty(); ++i) {
        std::string candidate = "N" + std::to_string(i);
        if (SymbolTable::HashName(candidate) == bucket) second = candidate;
    }
    Symbol* a = t.FindOrInsert(first, VARNAME);
    Symbol* b = t.FindOrInsert(second, LABELNAME);
    EXPECT_NE(a, b);
    EXPECT_EQ(t.Find(first), a);
    EXPECT_EQ(t.Find(second), b);
    // A new symbol goes to the head of its bucket's chain and points to the one before it.
    EXPECT_EQ(b->pChainNext, a);
}

// These tables are globals shared by the whole process, so entries would otherwise carry over from
// one run to the next. Both must be emptied by the one call.
TEST(SymbolTable, GlobalTablesAreEmptiedByTheReset) {
    g_symbols.FindOrInsert("SOMETHING", VARNAME);
    g_commands.FindOrInsert("OTHER", 700);
    ResetAllState();
    EXPECT_EQ(g_symbols.Size(), 0u);
    EXPECT_EQ(g_commands.Find("OTHER"), nullptr);
}

}  // namespace
}  // namespace qlx
