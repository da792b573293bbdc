// The registry of names: 1021 fixed buckets over case-insensitive names (ELF hash of the
// lower-cased name), walked oldest first. Two instances: the main table and the command names.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/Symbol.h"

namespace qlx {

class SymbolTable {
public:
    static constexpr int kBuckets = 1021;

    SymbolTable() = default;
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    static int HashName(std::string_view name);

    Symbol* Find(std::string_view name) const;
    // The existing symbol unchanged (its kind is not touched), or a new one with that kind.
    Symbol* FindOrInsert(std::string_view name, int kind);
    // The newest symbol of that kind, or nullptr.
    Symbol* FindKind(int kind) const;
    // Calls fn oldest first; stops at and returns the first nonzero result.
    int ForEach(const std::function<int(Symbol&)>& fn) const;

    Symbol* Head() const { return pHead; }
    size_t Size() const { return owned.size(); }
    void Clear();

private:
    Symbol* pHead = nullptr;
    Symbol* pTail = nullptr;  // the oldest symbol, where walking starts
    std::array<Symbol*, kBuckets> aBucketHeads{};
    std::vector<std::unique_ptr<Symbol>> owned;
};

// Case-insensitive comparison of names (only A-Z and a-z are folded).
bool NamesEqual(std::string_view a, std::string_view b);

extern SymbolTable g_symbols;   // reserved words, modifiers, user and compiler names
extern SymbolTable g_commands;  // internal command and item names, combined command names

}  // namespace qlx
