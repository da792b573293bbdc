// The two placement orders of variables (classic and access-bank regime) and the stable sort
// that applies them. Both comparisons are three-way: negative puts the first symbol first.
#pragma once

#include <vector>

#include "symbols/Symbol.h"

namespace qlx {

using SymbolCompare = int (*)(const Symbol& a, const Symbol& b);

// Address requests first (higher address first), higher bank first, larger size first, name.
int ClassicCompare(const Symbol& a, const Symbol& b);

// Address requests first, SYSTEM first, the access bank first, lower bank of two in 0..15
// first, two-byte size first, smaller size first, name.
int AccessBankCompare(const Symbol& a, const Symbol& b);

// Names as unsigned bytes with A-Z folded to a-z.
int CompareFoldedNames(const std::string& a, const std::string& b);

// A stable merge sort that calls compare(left, right) only as the orders are stated, with the
// symbol of the left run first, and moves the right one ahead only on a positive result. The
// access-bank order is not transitive for some inputs; the sort still ends, with a permutation
// of its input, whatever the comparison answers.
void SortSymbols(std::vector<Symbol*>& symbols, SymbolCompare compare);

}  // namespace qlx
