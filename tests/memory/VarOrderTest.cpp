// The classic and access-bank placement orders, and the sort that applies them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "memory/VarOrder.h"

namespace qlx {
namespace {

// Bank and address default to -1, which stands for no bank and no fixed address, so a case names
// them only when its placement matters.
Symbol Make(const char* name, uint32_t flags, int count = 1, int bank = -1, int addr = -1) {
    Symbol s;
    s.pszName = name;
    s.nKind = VARNAME;
    s.nFlags = flags;
    s.nCount = count;
    s.nBank = bank;
    s.nAddr = addr;
    return s;
}

// Reduces a comparison result to -1, 0 or 1, because the tests rely on its sign and not on its
// size.
int Sign(int v) { return (v > 0) - (v < 0); }

struct OrderCase {
    const char* name;
    Symbol a;
    Symbol b;
    int classic;  // sign of ClassicCompare(a, b)
    int access;   // sign of AccessBankCompare(a, b)
};

TEST(VarOrderTest, PairsInBothOrders) {
    // Size is the count times the element size, with flag 2 for a byte and 4 for a word. In
    // "larger first / access: size 2 first", A takes 3 bytes and B one word of 2: the classic
    // order puts A first, the access order B. In "names as unsigned bytes", 0xE9 is 233 and sorts
    // after z; as a signed char it would be negative and sort before it.
    const OrderCase cases[] = {
        {"fixed address before none", Make("Z", 2, 1, -1, 40), Make("A", 4, 4, 16), -1, -1},
        {"higher address first", Make("A", 2, 1, -1, 40), Make("B", 2, 1, -1, 50), 1, 1},
        {"higher bank first / equal banks by size", Make("A", 2, 1, 0), Make("B", 2, 1, 1), 1, -1},
        {"bank 16 before bank 15", Make("A", 2, 1, 15), Make("B", 2, 1, 16), 1, 1},
        {"no bank last / access: size 2 first", Make("A", 4, 1, -1), Make("B", 2, 1, 0), 1, -1},
        {"larger first / access: size 2 first", Make("A", 2, 3), Make("B", 4, 1), -1, 1},
        {"larger first / access: smaller first", Make("A", 2, 3), Make("B", 2, 5), 1, -1},
        {"SYSTEM first only in the access order", Make("A", 2), Make("B", 0x402), -1, 1},
        {"names fold case", Make("abc", 2), Make("ABD", 2), -1, -1},
        {"shorter name first", Make("AB", 2), Make("ab0", 2), -1, -1},
        {"names as unsigned bytes", Make("A\xE9", 2), Make("Az", 2), 1, 1},
        {"numbered bank against none: access order goes by size", Make("A", 2, 1, 3), Make("B", 4, 1, -1), -1, 1},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(Sign(ClassicCompare(c.a, c.b)), c.classic) << c.name;
        // The swapped call must give the opposite sign. A comparison that breaks this gives the
        // sort contradictory answers about the same pair.
        EXPECT_EQ(Sign(ClassicCompare(c.b, c.a)), -c.classic) << c.name;
        EXPECT_EQ(Sign(AccessBankCompare(c.a, c.b)), c.access) << c.name;
        EXPECT_EQ(Sign(AccessBankCompare(c.b, c.a)), -c.access) << c.name;
    }
}

std::vector<std::string> Names(const std::vector<Symbol*>& list) {
    std::vector<std::string> names;
    for (const Symbol* s : list) names.push_back(s->pszName);
    return names;
}

TEST(VarOrderTest, SortsByTheClassicOrder) {
    std::vector<Symbol> symbols = {Make("Y", 2), Make("W", 4), Make("X", 2), Make("R", 2, 1, -1, 0x30),
                                   Make("ARR", 2, 10), Make("K", 2, 1, 1), Make("Q", 2, 1, -1, 0x40)};
    std::vector<Symbol*> list;
    for (Symbol& s : symbols) list.push_back(&s);
    SortSymbols(list, ClassicCompare);
    // Q at 0x40 comes before R at 0x30, then K for its bank. The rest go by size: ARR with 10
    // bytes, W with 2, then X and Y with one byte each, in name order.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Q", "R", "K", "ARR", "W", "X", "Y"}));
}

// With every pair equal, the result shows just how the sort treats ties.
int AllEqual(const Symbol&, const Symbol&) { return 0; }

TEST(VarOrderTest, SortKeepsTheInputOrderOfEqualSymbols) {
    std::vector<Symbol> symbols = {Make("C", 2), Make("A", 2), Make("B", 2), Make("D", 2), Make("E", 2)};
    std::vector<Symbol*> list;
    for (Symbol& s : symbols) list.push_back(&s);
    SortSymbols(list, AllEqual);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"C", "A", "B", "D", "E"}));
}

TEST(VarOrderTest, CyclicAccessOrderStillGivesAPermutation) {
    // X before Y by bank, Y before Z by name, Z before X by name: no consistent order exists.
    Symbol x = Make("Z1", 2, 1, 0);
    Symbol y = Make("A1", 2, 1, 5);
    // Without a bank, Z is not ranked by bank against X or Y. Their sizes are equal too, so the
    // name decides, and that closes the cycle.
    Symbol z = Make("M1", 2, 1, -1);
    ASSERT_LT(AccessBankCompare(x, y), 0);
    ASSERT_LT(AccessBankCompare(y, z), 0);
    ASSERT_LT(AccessBankCompare(z, x), 0);
    std::vector<Symbol*> list = {&x, &y, &z};
    SortSymbols(list, AccessBankCompare);
    std::vector<Symbol*> expected = {&x, &y, &z};
    // Both lists are sorted by pointer value, so whatever order SortSymbols chose is accepted,
    // while a lost or doubled symbol still fails.
    std::sort(list.begin(), list.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list, expected);
}

}  // namespace
}  // namespace qlx
