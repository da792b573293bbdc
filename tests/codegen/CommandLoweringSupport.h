// Test support of the command lowering tests: the variables and labels the cases name, and
// item nodes shaped as the parser's list actions leave them.
#pragma once

#include <string>
#include <vector>

#include "CodegenFixture.h"
#include "codegen/CommandLowering.h"
#include "frontend/TokenNumbers.h"

namespace qlx::test {

// A list element with a value hanging from it after a backslash (a bit count, a key, a count).
inline TreeNode* Backslash(TreeNode* item, TreeNode* value) {
    item->pnDest = value;
    return item;
}
// An I2C item written with STR, optionally with its count after the backslash.
inline TreeNode* Str(TreeNode* variable, TreeNode* count = nullptr) {
    variable->nMod = TK_STR;
    variable->pnDest = count;
    return variable;
}
// The characters of a string in a list: one byte number leaf each.
inline std::vector<TreeNode*> Chars(const std::string& text) {
    std::vector<TreeNode*> leaves;
    for (unsigned char c : text) leaves.push_back(MakeNumber(c, TYPE_BYTE));
    return leaves;
}
inline TreeNode* ListOf(const std::vector<TreeNode*>& items) {
    TreeNode* list = nullptr;
    for (TreeNode* item : items) list = list ? MakePair(ST_LIST, list, item) : item;
    return list;
}
// count number leaves 0, 1, 2, ... as one list.
inline TreeNode* Numbers(int count) {
    std::vector<TreeNode*> items;
    for (int i = 0; i < count; ++i) items.push_back(N(static_cast<uint16_t>(i)));
    return ListOf(items);
}
inline TreeNode* Location(uint16_t where) {
    TreeNode* node = NewNode(ST_LOCATION);
    node->pnLeft = N(where);
    return node;
}

// Variables: LED, FLAG bits; B, V, BUF bytes (BUF a byte array); I, W, X, ADDR, HC words;
// BARR byte array, WARR word array, BITS bit array. Labels: loop, first, second, pressed, fail.
class LoweringTest : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        for (const char* name : {"LED", "FLAG"}) Declare(name, TYPE_BIT);
        for (const char* name : {"B", "V"}) Declare(name, TYPE_BYTE);
        for (const char* name : {"I", "W", "X", "ADDR", "HC"}) Declare(name, TYPE_WORD);
        Declare("BUF", TYPE_BYTE | FLAG_ARRAY, 16);
        Declare("BARR", TYPE_BYTE | FLAG_ARRAY, 8);
        Declare("WARR", TYPE_WORD | FLAG_ARRAY, 8);
        Declare("BITS", TYPE_BIT | FLAG_ARRAY, 8);
        for (const char* name : {"loop", "first", "second", "pressed", "fail"}) g_symbols.FindOrInsert(name, LABELNAME);
    }
};

}  // namespace qlx::test
