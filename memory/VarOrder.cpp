// The placement orders and their sort.
#include "memory/VarOrder.h"

#include <cstddef>

#include "codegen/Operands.h"

namespace qlx {

namespace {

// The size of the whole variable, all elements counted: four elements of a two-byte type compare
// as 8.
int SizeOf(const Symbol& s) { return CGTypeSize(s.nFlags) * s.nCount; }

// Step 1 of both orders: fixed addresses first, the higher of two addresses first.
int CompareAddresses(const Symbol& a, const Symbol& b) {
    // An address of -1 marks a symbol without an address request.
    bool aFixed = a.nAddr != -1;
    bool bFixed = b.nAddr != -1;
    if (aFixed != bFixed) return aFixed ? -1 : 1;
    if (aFixed && a.nAddr != b.nAddr) return a.nAddr > b.nAddr ? -1 : 1;
    // Two symbols without a request, or with the same address, tie here, and the caller goes on to
    // its next criterion.
    return 0;
}

// Works on unsigned bytes, so characters above 127 sort after the ASCII ones whether or not char
// is signed, and the result does not depend on the locale.
unsigned char Fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

int CompareFoldedNames(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = Fold(a[i]);
        unsigned char cb = Fold(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // All shared characters match, so the shorter name comes first: "ab" before "ABC".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int ClassicCompare(const Symbol& a, const Symbol& b) {
    if (int r = CompareAddresses(a, b)) return r;
    if (a.nBank != b.nBank) return a.nBank > b.nBank ? -1 : 1;
    int sa = SizeOf(a);
    int sb = SizeOf(b);
    if (sa != sb) return sa > sb ? -1 : 1;
    return CompareFoldedNames(a.pszName, b.pszName);
}

int AccessBankCompare(const Symbol& a, const Symbol& b) {
    if (int r = CompareAddresses(a, b)) return r;
    bool aSys = (a.nFlags & FLAG_SYSTEM) != 0;
    bool bSys = (b.nFlags & FLAG_SYSTEM) != 0;
    if (aSys != bSys) return aSys ? -1 : 1;
    bool aAccess = a.nBank == 16;
    bool bAccess = b.nBank == 16;
    if (aAccess != bAccess) return aAccess ? -1 : 1;
    bool aNumbered = a.nBank >= 0 && a.nBank <= 15;
    bool bNumbered = b.nBank >= 0 && b.nBank <= 15;
    // Banks are compared only when both lie in 0..15; any other pair falls through to the sizes.
    // This makes cycles possible: take bank 1 with size 4, bank 2 with size 1 and bank -1 with
    // size 3. The first precedes the second by bank, the second precedes the third by size, and
    // the third precedes the first by size.
    if (aNumbered && bNumbered && a.nBank != b.nBank) return a.nBank < b.nBank ? -1 : 1;
    int sa = SizeOf(a);
    int sb = SizeOf(b);
    // Size 2 goes ahead of everything, then sizes rise: 2, 1, 3, 4.
    if ((sa == 2) != (sb == 2)) return sa == 2 ? -1 : 1;
    if (sa != sb) return sa < sb ? -1 : 1;
    return CompareFoldedNames(a.pszName, b.pszName);
}

void SortSymbols(std::vector<Symbol*>& symbols, SymbolCompare compare) {
    const size_t n = symbols.size();
    std::vector<Symbol*> buffer(n);
    // Bottom-up merging of runs of width 1, 2, 4, ...: every merge takes from the left run
    // unless the comparison says the right one comes first, which keeps equal symbols in
    // their input order.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // Both bounds are cut to n for the last, incomplete runs. With n = 5 and width 2, the
            // pass at lo = 4 gets mid = hi = 5: the right run is empty and the one symbol is just
            // copied.
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (compare(*symbols[i], *symbols[j]) > 0)
                    buffer[k++] = symbols[j++];
                else
                    buffer[k++] = symbols[i++];
            }
            while (i < mid) buffer[k++] = symbols[i++];
            while (j < hi) buffer[k++] = symbols[j++];
        }
        // After each pass the merged runs are back in symbols, so the result is in place whatever
        // the number of passes. With no symbol or one, no pass runs.
        symbols.swap(buffer);
    }
}

}  // namespace qlx
