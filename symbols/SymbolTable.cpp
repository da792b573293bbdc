// The two symbol tables, their hash and walking orders.
// Both are emptied by the compile entry's reset so that every compile starts clean.
#include "symbols/SymbolTable.h"

#include "driver/GlobalState.h"

namespace qlx {

// A table threads its symbols onto two sets of links: a chain per hash bucket, which Find
// searches, and one list of the whole table. FindOrInsert pushes a new symbol on the front of
// both, so pHead is the newest, while ForEach starts at pTail and follows pPrev to go oldest
// first. The links are plain pointers; the vector of unique pointers owns the symbols, so Clear
// ends the life of each pointer handed out before.
SymbolTable g_symbols;
SymbolTable g_commands;

static StateReset s_reset([] {
    g_symbols.Clear();
    g_commands.Clear();
});

static inline unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int SymbolTable::HashName(std::string_view name) {
    uint32_t h = 0;
    for (char ch : name) {
        h = (h << 4) + LowerAscii(static_cast<unsigned char>(ch));
        uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            // Bits 28 to 31 are folded into bits 4 to 7 and cleared, which keeps h below
            // 0x10000000, so the next shift by four loses no bits.
            h &= ~g;
            h ^= g >> 24;
        }
    }
    return static_cast<int>(h % kBuckets);
}

Symbol* SymbolTable::Find(std::string_view name) const {
    for (Symbol* s = aBucketHeads[HashName(name)]; s != nullptr; s = s->pChainNext) {
        if (NamesEqual(s->pszName, name)) return s;
    }
    return nullptr;
}

Symbol* SymbolTable::FindOrInsert(std::string_view name, int kind) {
    if (Symbol* found = Find(name)) return found;
    auto sym = std::make_unique<Symbol>();
    sym->pszName = std::string(name);
    sym->nKind = kind;
    sym->nBucket = HashName(name);
    Symbol*& bucket = aBucketHeads[sym->nBucket];
    sym->pChainNext = bucket;
    if (bucket) bucket->pChainPrev = sym.get();
    bucket = sym.get();
    sym->pNext = pHead;
    if (pHead) pHead->pPrev = sym.get();
    pHead = sym.get();
    if (pTail == nullptr) pTail = sym.get();
    owned.push_back(std::move(sym));
    // sym has been moved from, so the new symbol is reached through pHead.
    return pHead;
}

Symbol* SymbolTable::FindKind(int kind) const {
    for (Symbol* s = pHead; s != nullptr; s = s->pNext) {
        if (s->nKind == kind) return s;
    }
    return nullptr;
}

int SymbolTable::ForEach(const std::function<int(Symbol&)>& fn) const {
    for (Symbol* s = pTail; s != nullptr; s = s->pPrev) {
        if (int r = fn(*s)) return r;
    }
    return 0;
}

void SymbolTable::Clear() {
    pHead = nullptr;
    pTail = nullptr;
    aBucketHeads.fill(nullptr);
    owned.clear();
}

}  // namespace qlx
