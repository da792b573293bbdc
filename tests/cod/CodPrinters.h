// Readable failure output for the .COD table entries in GoogleTest assertions.
// GoogleTest finds these through argument-dependent lookup.
#pragma once

#include <ostream>

#include "cod/CodFile.h"

namespace qlx {

// Each overload writes one table entry as a short braced text, which GoogleTest puts into the
// message of a failed comparison. Byte-sized fields pass through int{} because a stream would
// print them as characters. The larger objects give only counts or a position.
inline void PrintTo(const CodShortSymbol& s, std::ostream* os) {
    *os << "{\"" << s.name << "\", type " << int{s.type} << ", value " << s.value << "}";
}
inline void PrintTo(const CodLongSymbol& s, std::ostream* os) {
    *os << "{\"" << s.name << "\", type " << s.type << ", value " << s.value << "}";
}
inline void PrintTo(const CodLineEntry& e, std::ostream* os) {
    *os << "{file " << int{e.file} << ", mode " << int{e.mode} << ", line " << e.line << ", address " << e.address
        << ", call " << int{e.callMark} << "}";
}
inline void PrintTo(const CodMemoryRange& r, std::ostream* os) { *os << "{" << r.first << ", " << r.last << "}"; }
inline void PrintTo(const CodLocalVariable& l, std::ostream* os) {
    *os << "{" << l.start << ", " << l.end << ", \"" << l.name << "\", type " << int{l.type} << ", value " << l.value
        << "}";
}
inline void PrintTo(const CodDebugMessage& m, std::ostream* os) {
    *os << "{" << m.address << ", '" << m.command << "', \"" << m.text << "\"}";
}
inline void PrintTo(const CodCodeBlock& c, std::ostream* os) { *os << "{code block at position " << c.position << "}"; }
inline void PrintTo(const CodBlockRange& r, std::ostream* os) { *os << "{" << r.first << ", " << r.last << "}"; }
// Prints sizes only, so two directories that differ inside entries can look the same in a failure
// message. Compare the single tables to see which entry differs.
inline void PrintTo(const CodDirectory& d, std::ostream* os) {
    *os << "{directory: " << d.codeBlocks.size() << " code blocks, " << d.lineTable.size() << " lines, "
        << d.longSymbols.size() << " long symbols}";
}
inline void PrintTo(const CodFile& f, std::ostream* os) {
    *os << "{cod file with " << f.chained.size() << " chained directories}";
}

}  // namespace qlx
