// The item and clause constructors of the formatted I/O statements: the modifier and
// arguments each item form carries, the substituted words, and the checks with their messages.
#include "CodegenFixture.h"

#include "codegen/SerialLowering.h"
#include "codegen/SerialLoweringItems.h"
#include "frontend/TokenNumbers.h"

namespace qlx::test {
namespace {

// Checks the nodes that the serial item constructors leave behind. A constructor returns the value
// node it was given, with the modifier hung on pnDest and the arguments on pnModArgs; AppendItems
// joins such nodes into lists, and BuildSerout2 takes them with its pin and clause. The table
// tests cover the item forms and the refused SEROUT2 clauses, the single tests cover missing
// counts, WAIT groups, DEBUGIN parity and the silent first pass. SetUp declares the names that the
// case builders look up, so these run inside the test body.
class SerialItemsFixture : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        Declare("X", TYPE_WORD);
        Declare("I", TYPE_WORD);
        Declare("A", TYPE_BYTE | FLAG_ARRAY, 16);
        Declare("FLAGS", TYPE_BIT | FLAG_ARRAY, 16);
        g_symbols.FindOrInsert("TOUT", LABELNAME);
        At(5);
    }
};

// What an item form must leave on its node: the modifier word (empty for none), nMod, and
// the arguments (none, one node, or the pair of two).
struct Built {
    // The node that the constructor returned.
    TreeNode* item;
    // The node that was passed in as the value; the test requires it to be the same pointer as
    // item.
    TreeNode* value;
    // Expected arguments in order, count before terminator, compared by pointer and not by
    // content.
    std::vector<TreeNode*> args;
};

struct ItemCase {
    const char* name;
    // A plain function pointer, so the row's lambda cannot capture anything and has to create its
    // nodes when called.
    Built (*build)();
    // An empty string means that pnDest must stay null.
    const char* modifier;
    int nMod;
    // The complete expected message text, including the newline that starts each message; empty
    // when nothing may be reported.
    std::string message;
};

// GoogleTest calls this to describe a parameter in its output, which then shows the row name and
// not the raw bytes of the struct.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemShapes : public SerialItemsFixture, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemShapes, CarryTheirModifierAndArguments) {
    const ItemCase& c = GetParam();
    const Built b = c.build();
    // The later checks read only item, so this identity has to hold for them to say anything about
    // the value node. The assertion ends the test on a mismatch.
    ASSERT_EQ(b.item, b.value);
    if (*c.modifier == '\0') {
        EXPECT_EQ(b.item->pnDest, nullptr);
    } else {
        ASSERT_NE(b.item->pnDest, nullptr);
        EXPECT_EQ(b.item->pnDest->nOp, LF_MODIFIER);
        ASSERT_NE(b.item->pnDest->pSym, nullptr);
        EXPECT_EQ(b.item->pnDest->pSym->pszName, c.modifier);
    }
    EXPECT_EQ(b.item->nMod, c.nMod);
    // A single argument hangs directly on pnModArgs, while two are wrapped in an ST_LIST pair. The
    // default branch reads args[0] and args[1], so it serves rows with exactly two arguments.
    switch (b.args.size()) {
    case 0: EXPECT_EQ(b.item->pnModArgs, nullptr); break;
    case 1: EXPECT_EQ(b.item->pnModArgs, b.args[0]); break;
    default:
        ASSERT_NE(b.item->pnModArgs, nullptr);
        EXPECT_EQ(b.item->pnModArgs->nOp, ST_LIST);
        EXPECT_EQ(b.item->pnModArgs->pnLeft, b.args[0]);
        EXPECT_EQ(b.item->pnModArgs->pnRight, b.args[1]);
    }
    // Rows with an error also pass the checks above: a refused STR operand still yields an item
    // with its modifier and arguments.
    EXPECT_EQ(Messages(), c.message);
}

// The argument count selects the word: output STR with a count becomes STRN, input STR with a
// terminator becomes STRC, and WAITSTR with a count becomes WAITSTRN. Both hash forms give DEC and
// differ only in nMod, 1 for output and 0 for input.
const ItemCase kItemCases[] = {
    {"OutputHashIsDecWithNMod", [] { TreeNode* x = V("X"); return Built{OutItemHash(x), x, {}}; }, "DEC", 1, ""},
    {"InputHashIsDecWithoutNMod", [] { TreeNode* x = V("X"); return Built{InItemHash(x), x, {}}; }, "DEC", 0, ""},
    {"FormatWordAsWritten",
     [] { TreeNode* x = V("X"); return Built{ItemFormat(g_symbols.Find("ISHEX3"), x), x, {}}; }, "ISHEX3", 0, ""},
    {"OutputStr", [] { TreeNode* a = V("A"); return Built{OutItemStr(a, nullptr), a, {}}; }, "STR", 0, ""},
    {"OutputStrWithCountIsStrn",
     [] { TreeNode* a = V("A"); TreeNode* n = N(4); return Built{OutItemStr(a, n), a, {n}}; }, "STRN", 0, ""},
    {"Rep", [] { TreeNode* c = N('-'); TreeNode* n = N(9); return Built{OutItemRep(c, n), c, {n}}; }, "REP", 0, ""},
    {"InputStrWithCount",
     [] { TreeNode* a = V("A"); TreeNode* n = N(10); return Built{InItemStr(5, nullptr, a, n, nullptr), a, {n}}; },
     "STR", 0, ""},
    {"InputStrWithTerminatorIsStrc",
     [] {
         TreeNode* a = V("A");
         TreeNode* n = N(10);
         // The terminator follows the count in the pair, so the arguments read 10, 13.
         TreeNode* c = N(13);
         return Built{InItemStr(5, nullptr, a, n, c), a, {n, c}};
     },
     "STRC", 0, ""},
    {"StrOfAnElementWithAComputedIndex",
     [] {
         // The index is a variable, so the operand is an array element and not an array name, and
         // STR refuses it.
         TreeNode* a = Element("A", V("I"));
         TreeNode* n = N(10);
         return Built{InItemStr(5, nullptr, a, n, nullptr), a, {n}};
     },
     "STR", 0, "\nT.BAS\tERROR Line 5: STR only supports an array name as a parameter."},
    {"StrcOfAnElementOfABitArray",
     [] {
         // An element of the bit array is refused even with a plain number as index. The message
         // says STR although the item carries STRC.
         TreeNode* a = Element("FLAGS", N(2));
         TreeNode* n = N(4);
         TreeNode* c = N(0);
         return Built{InItemStr(5, nullptr, a, n, c), a, {n, c}};
     },
     "STRC", 0, "\nT.BAS\tERROR Line 5: STR only supports an array name as a parameter."},
    {"StrOfAConstantIndexElementIsAnArrayName",
     [] {
         // Entry 4 is given as a constant offset on the variable leaf, not as an element node, and
         // so passes as an array name.
         TreeNode* a = MakeVariable(g_symbols.Find("A"), 4);
         TreeNode* n = N(3);
         return Built{InItemStr(5, nullptr, a, n, nullptr), a, {n}};
     },
     "STR", 0, ""},
    {"WaitStr", [] { TreeNode* a = V("A"); return Built{InItemWaitStr(5, nullptr, a, nullptr), a, {}}; }, "WAITSTR", 0, ""},
    {"WaitStrWithCountIsWaitstrn",
     [] { TreeNode* a = V("A"); TreeNode* n = N(3); return Built{InItemWaitStr(5, nullptr, a, n), a, {n}}; },
     "WAITSTRN", 0, ""},
    {"WaitStrOfAnElement",
     [] {
         TreeNode* a = Element("A", V("I"));
         return Built{InItemWaitStr(5, nullptr, a, nullptr), a, {}};
     },
     "WAITSTR", 0, "\nT.BAS\tERROR Line 5: WAITSTR only supports an array name as a parameter."},
    {"SkipIsItsOwnCount", [] { TreeNode* n = N(2); return Built{InItemSkip(n), n, {}}; }, "SKIP", 0, ""},
    {"UnknownModifierGivesAPlainItem",
     [] {
         // HEXX is entered as a NEWNAME symbol, not as a format word. The message quotes it, and
         // the value comes back without a modifier.
         TreeNode* x = V("X");
         return Built{InItemUnknown(5, nullptr, g_symbols.FindOrInsert("HEXX", NEWNAME), x), x, {}};
     },
     "", 0, "\nT.BAS\tERROR Line 5: Unknown modifier HEXX"},
};

INSTANTIATE_TEST_SUITE_P(SerialItems, ItemShapes, ::testing::ValuesIn(kItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SerialItems : public SerialItemsFixture {};

TEST_F(SerialItems, InputStrWithoutCountIsReportedAndCountsZero) {
    TreeNode* a = V("A");
    TreeNode* item = InItemStr(5, nullptr, a, nullptr, nullptr);
    ASSERT_EQ(item, a);
    EXPECT_EQ(item->pnDest->pSym->pszName, "STR");
    ASSERT_NE(item->pnModArgs, nullptr);
    // The missing count is replaced by a byte-sized zero, so the item still has an argument node
    // after the error.
    EXPECT_EQ(item->pnModArgs->nOp, LF_NUMBER);
    EXPECT_EQ(item->pnModArgs->nValue, 0);
    EXPECT_EQ(item->pnModArgs->nType, TYPE_BYTE);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 5: \"STR\" variable requires a \\count.");
}

TEST_F(SerialItems, WaitGroupsReadInSourceOrderWithTheirEndItem) {
    TreeNode* x = V("X");
    TreeNode* o = MakeNumber('O', TYPE_BYTE);
    TreeNode* k = MakeNumber('K', TYPE_BYTE);
    TreeNode* i = V("I");
    // A group written first keeps its elements as a nested list; a later one is appended.
    TreeNode* first = InItemWait(AppendItems(o, k));
    // The result is a WAIT group of O and K, then the plain item X, then a second group holding
    // only I.
    TreeNode* list = AppendItems(AppendItems(first, x), InItemWait(i));
    // Appending to a null list and collecting flattens the nesting into O, K, end, X, I, end,
    // which makes six entries. Each ST_EMPTY entry closes the group before it.
    std::vector<TreeNode*> items = CollectList(AppendItems(nullptr, list));
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0], o);
    EXPECT_EQ(items[1], k);
    EXPECT_EQ(items[2]->nOp, ST_EMPTY);
    EXPECT_EQ(items[3], x);
    EXPECT_EQ(items[4], i);
    EXPECT_EQ(items[5]->nOp, ST_EMPTY);
    // Membership of a group shows on the value itself, whose pnDest symbol has the kind TK_WAIT. X
    // lies between the groups and must stay unmarked.
    for (TreeNode* waited : {o, k, i}) {
        ASSERT_NE(waited->pnDest, nullptr);
        EXPECT_EQ(waited->pnDest->pSym->nKind, TK_WAIT);
    }
    EXPECT_EQ(x->pnDest, nullptr);
}

TEST_F(SerialItems, DebuginParityIsRefused) {
    TreeNode* statement = RejectDebuginParity(8, nullptr);
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->nOp, ST_EMPTY);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 8: Parity not supported with DEBUGIN.");
}

struct Serout2Case {
    const char* name;
    // When true, the test hangs a second number on the pin's pnDest, which is how a flow pin
    // reaches BuildSerout2.
    bool flowPin;
    // Builds the clause as a pair of timeout and label; with a pace, that pair becomes the right
    // side of an outer pair whose left side is the pace.
    TreeNode* (*clause)();
    std::string message;
};

void PrintTo(const Serout2Case& c, std::ostream* os) { *os << c.name; }

class Serout2Refusals : public SerialItemsFixture, public ::testing::WithParamInterface<Serout2Case> {};

TEST_P(Serout2Refusals, GiveAnEmptyStatement) {
    const Serout2Case& c = GetParam();
    TreeNode* pin = N(1);
    if (c.flowPin) pin->pnDest = N(2);
    TreeNode* statement = BuildSerout2(7, nullptr, pin, N(84), c.clause(), V("X"));
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->nOp, ST_EMPTY);
    EXPECT_EQ(Messages(), c.message);
    // The command number must read 1024 after each refusal, whichever complaint was raised.
    EXPECT_EQ(g_ctx.nCmdNumber, 1024);
}

// Each row breaks one rule only: the rows without a flow pin do name a label, and the rows with an
// empty label do have the pin. The expected message therefore does not depend on which check comes
// first.
const Serout2Case kSerout2Cases[] = {
    {"TimeoutWithoutFlowPin", false, [] { return MakePair(ST_LIST, N(100), UserLabel("TOUT")); },
     "\nT.BAS\tERROR Line 7: \\FPin must be specified for timeout use."},
    {"PaceAndTimeoutWithoutFlowPin", false,
     [] { return MakePair(ST_LIST, N(5), MakePair(ST_LIST, N(100), UserLabel("TOUT"))); },
     "\nT.BAS\tERROR Line 7: \\FPin must be specified for timeout use."},
    {"EmptyTimeoutLabel", true, [] { return MakePair(ST_LIST, N(100), nullptr); },
     "\nT.BAS\tERROR Line 7: SEROUT2 timeout requires a label."},
    {"PaceAndEmptyTimeoutLabel", true, [] { return MakePair(ST_LIST, N(5), MakePair(ST_LIST, N(100), nullptr)); },
     "\nT.BAS\tERROR Line 7: SEROUT2 timeout requires a label."},
};

// The prefix is shared with the ItemShapes table; the fixture name that follows it keeps the two
// sets of tests apart.
INSTANTIATE_TEST_SUITE_P(SerialItems, Serout2Refusals, ::testing::ValuesIn(kSerout2Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialItems, PassOneBuildsAndReportsNothing) {
    TreeNode* x = V("X");
    TreeNode* element = Element("A", V("I"));
    // The first pass is number 0. The value nodes are made before the switch, and from here on the
    // item constructors must return null.
    g_ctx.nPass = 0;
    EXPECT_EQ(OutItemHash(x), nullptr);
    EXPECT_EQ(OutItemStr(x, nullptr), nullptr);
    // This call breaks two STR rules at once, a computed index and no count, and must still stay
    // silent in this pass.
    EXPECT_EQ(InItemStr(5, nullptr, element, nullptr, nullptr), nullptr);
    EXPECT_EQ(InItemWaitStr(5, nullptr, element, nullptr), nullptr);
    EXPECT_EQ(InItemUnknown(5, nullptr, g_symbols.Find("X"), x), nullptr);
    EXPECT_EQ(InItemWait(x), nullptr);
    EXPECT_EQ(AppendItems(x, x), nullptr);
    EXPECT_EQ(RejectDebuginParity(5, nullptr), nullptr);
    // Neither a flow pin nor a label is given here, which would be refused with a message outside
    // this pass.
    EXPECT_EQ(BuildSerout2(5, nullptr, N(1), N(2), MakePair(ST_LIST, N(1), nullptr), x), nullptr);
    // X went through several constructors above, so a null pnDest proves that none of them hung a
    // modifier on it.
    EXPECT_EQ(x->pnDest, nullptr);
    EXPECT_EQ(Messages(), "");
}

}  // namespace
}  // namespace qlx::test
