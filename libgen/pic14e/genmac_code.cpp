// genmac_code.cpp: the code templates of the macro file generator for the enhanced 14-bit core.
// Values are handled byte by byte: a byte of an operand is a register, a constant expression, or
// a known zero (the high byte of a byte operand), and each template picks the shortest form for
// what it gets. The core's addwfc/subwfb carry multi-byte arithmetic, lslf/lsrf shift without
// clearing the carry first, and FSR0 reaches any register by its full address.
#include "libgen/pic14e/genmac_code.h"
#include "libgen/pic14e/genmac_carry.h"
#include "libgen/pic14/genmac_code14.h"
#include "libgen/groups/genmac_bytes.h"
#include "libgen/groups/genmac_shifts.h"

#include <map>
#include <stdexcept>

namespace genmac {

// bra reaches the label without page bits.
void LocalJump(const std::string& skip, const std::string& label, Lines& out) {
    if (!skip.empty()) out.push_back("\t" + skip);
    out.push_back("\tbra\t" + label);
}

// Leaves C set when p >= q (unsigned 16-bit); ends in bank 0.
void CompareGeBytes(const Operand& p0, const Operand& q0, Lines& out) {
    const Operand p = AsBytes(p0, "QLX_R0", out);
    const Operand q = AsBytes(q0, "QLX_R1", out);
    if (ByteOf(p, 1).kind == ByteKind::Zero && ByteOf(q, 1).kind == ByteKind::Zero) {
        Load(ByteOf(q, 0), out);
        OpW("sub", ByteOf(p, 0), out);
        out.push_back("\tQL?B0");
        return;
    }
    if (ByteOf(p, 1).kind == ByteKind::Reg) {
        // Low bytes, then the high bytes with the borrow: C is p >= q, with no branch.
        Load(ByteOf(q, 0), out);
        OpW("sub", ByteOf(p, 0), out);
        Load(ByteOf(q, 1), out);
        out.push_back("\tQL?BK\t" + ByteOf(p, 1).text);
        out.push_back("\tsubwfb\t" + ByteOf(p, 1).text + ", W");
        out.push_back("\tQL?B0");
        return;
    }
    out.push_back("\tlocal\tqldone");
    Load(ByteOf(q, 1), out);
    OpW("sub", ByteOf(p, 1), out);
    out.push_back("\tQL?B0");
    out.push_back("\tbtfss\tSTATUS, Z");
    out.push_back("\tbra\tqldone");  // a label a few words on in this macro: no page bits
    Load(ByteOf(q, 0), out);
    OpW("sub", ByteOf(p, 0), out);
    out.push_back("\tQL?B0");
    out.push_back("qldone");
}

namespace {

// ---- Array elements ---------------------------------------------------------------------------

// FSR0 = the address `base` + the 16-bit offset in QLX_R0.
void IndirectFromOffset(const std::string& base, Lines& out) {
    out.push_back("\tmovlw\tlow (" + base + ")");
    out.push_back("\taddwf\tQLX_R0, W");
    out.push_back("\tmovwf\tFSR0L");
    out.push_back("\tmovlw\thigh (" + base + ")");
    out.push_back("\taddwfc\tQLX_R0 + 1, W");
    out.push_back("\tmovwf\tFSR0H");
}

// An element at an index the assembler knows is a register (or a register and a bit) the
// assembler knows: the macro reaches it directly, as a variable.
Operand ConstantElement(const Operand& array, const Operand& index) {
    Operand element;
    if (array.kind == 'T') {
        const std::string bitAddress = "((" + array.reg + ") * 8 + (" + array.bit + ") + (" + index.ref + "))";
        element.kind = 'T';
        element.reg = "(" + bitAddress + " >> 3)";
        element.bit = "(" + bitAddress + " & 7)";
        return element;
    }
    const std::string size = array.kind == 'W' ? "2" : "1";
    return Register(array.kind, "((" + array.ref + ") + (" + index.ref + ") * " + size + ")");
}

// FSR0 = the register of array[index] for an index computed at run time. The index operand is
// read first (into QLX_R0), so it may be any variable. For a bit array QLX_R6 holds the bit's
// mask.
void ElementAddress(const Operand& array, const Operand& index, Lines& out) {
    LoadWord(index, "QLX_R0", out);
    if (array.kind == 'T') {
        // The bit's number counted from bit 0 of the array's register, and that register.
        out.push_back("\tmovlw\t" + array.bit);
        out.push_back("\taddwf\tQLX_R0, f");
        out.push_back("\tmovlw\t0");
        out.push_back("\taddwfc\tQLX_R0 + 1, f");
        out.push_back("\tQL?STK\tQLX_R1, low (" + array.reg + ")");
        out.push_back("\tQL?STK\tQLX_R1 + 1, high (" + array.reg + ")");
        out.push_back("\tQL?CALL\tQLX_ABIT");
        return;
    }
    if (array.kind == 'W') {
        out.push_back("\tlslf\tQLX_R0, f");
        out.push_back("\trlf\tQLX_R0 + 1, f");
    }
    IndirectFromOffset(array.ref, out);
}

// Sets or clears the bit array element FSR0 and QLX_R6 (its mask) name, never both (as for a
// bit variable, which may be a port pin), from a constant or from bit 0 of QLX_R4.
void StoreBitElement(const Operand& value, Lines& out) {
    out.push_back("\tmovf\tQLX_R6, W");
    if (value.kind == 'C') {
        out.push_back("\tif ((" + value.ref + ") & 1)");
        out.push_back("\tiorwf\tINDF0, f");
        out.push_back("\telse");
        out.push_back("\txorlw\t0xFF");
        out.push_back("\tandwf\tINDF0, f");
        out.push_back("\tendif");
    } else {
        out.push_back("\tbtfsc\tQLX_R4, 0");
        out.push_back("\tiorwf\tINDF0, f");
        out.push_back("\txorlw\t0xFF");
        out.push_back("\tbtfss\tQLX_R4, 0");
        out.push_back("\tandwf\tINDF0, f");
    }
}
}  // namespace

namespace {

void GenAddGeneral(const Operand& x0, const Operand& y0, const Operand& d, Lines& out);
void GenSubGeneral(const Operand& x0, const Operand& y0, const Operand& d, Lines& out);

}  // namespace

void GenAdd(const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    if (InPlaceKinds(x, y, d)) {
        WhenSame(x, d, [&] { AddInPlace(d, y, out); }, [&] {
            if (InPlaceKinds(y, x, d) && y.kind != 'C')
                WhenSame(y, d, [&] { AddInPlace(d, x, out); }, [&] { GenAddGeneral(x, y, d, out); }, out);
            else
                GenAddGeneral(x, y, d, out);
        }, out);
        return;
    }
    if (InPlaceKinds(y, x, d)) {
        WhenSame(y, d, [&] { AddInPlace(d, x, out); }, [&] { GenAddGeneral(x, y, d, out); }, out);
        return;
    }
    GenAddGeneral(x, y, d, out);
}

void GenSub(const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    if (InPlaceKinds(x, y, d)) {
        WhenSame(x, d, [&] {
            if (y.kind == 'C')
                AddInPlace(d, Register('C', "-(" + y.ref + ")"), out);
            else
                SubInPlace(d, y, out);
        }, [&] { GenSubGeneral(x, y, d, out); }, out);
        return;
    }
    GenSubGeneral(x, y, d, out);
}

namespace {

void GenAddGeneral(const Operand& x0, const Operand& y0, const Operand& d, Lines& out) {
    const Operand x = AsBytes(x0, "QLX_R0", out);
    const Operand y = AsBytes(y0, "QLX_R1", out);
    Load(ByteOf(y, 0), out);
    OpW("add", ByteOf(x, 0), out);
    if (d.kind == 'T') {
        StoreBitW(d, out);
        return;
    }
    StoreW(d, 0, out);
    if (d.kind != 'W') return;
    const Byte xh = ByteOf(x, 1);
    const Byte yh = ByteOf(y, 1);
    if (xh.kind == ByteKind::Zero && yh.kind == ByteKind::Zero) {
        // The high byte is the carry of the low bytes: clrf leaves C, rlf moves it in.
        ClearHigh(d, out);
        out.push_back("\trlf\t" + HighOf(d.ref) + ", f");
        return;
    }
    if (xh.kind == ByteKind::Reg || yh.kind == ByteKind::Reg) {
        // W = the other high byte (movlw and movf leave C), then the register's with the carry.
        const Byte& reg = yh.kind == ByteKind::Reg ? yh : xh;
        const Byte& other = yh.kind == ByteKind::Reg ? xh : yh;
        Load(other, out);
        out.push_back("\tQL?BK\t" + reg.text);
        out.push_back("\taddwfc\t" + reg.text + ", W");
    } else {
        HighWithCarry(yh, false, out);
        if (xh.kind != ByteKind::Zero) OpW("add", xh, out);
    }
    StoreW(d, 1, out);
}

void GenSubGeneral(const Operand& x0, const Operand& y0, const Operand& d, Lines& out) {
    const Operand x = AsBytes(x0, "QLX_R0", out);
    const Operand y = AsBytes(y0, "QLX_R1", out);
    Load(ByteOf(y, 0), out);
    OpW("sub", ByteOf(x, 0), out);
    if (d.kind == 'T') {
        StoreBitW(d, out);
        return;
    }
    StoreW(d, 0, out);
    if (d.kind != 'W') return;
    const Byte xh = ByteOf(x, 1);
    if (xh.kind == ByteKind::Reg) {
        // subwfb: x's high byte - W - the borrow of the low bytes (movlw and movf leave C).
        Load(ByteOf(y, 1), out);
        out.push_back("\tQL?BK\t" + xh.text);
        out.push_back("\tsubwfb\t" + xh.text + ", W");
    } else {
        HighWithCarry(ByteOf(y, 1), true, out);
        OpW("sub", xh, out);
    }
    StoreW(d, 1, out);
}

}  // namespace

void GenComparison(const std::string& name, const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    // How each comparison is decided: by equality or by p >= q with the operands in order or
    // swapped, and which flag state means "holds".
    struct Rule {
        bool equality;
        bool swap;
        const char* test;
    };
    static const std::map<std::string, Rule> kRules = {
        {"CMPEQ", {true, false, "Z"}},  {"CMPNE", {true, false, "NZ"}}, {"CMPGE", {false, false, "C"}},
        {"CMPLT", {false, false, "NC"}}, {"CMPLE", {false, true, "C"}},  {"CMPGT", {false, true, "NC"}},
    };
    if (d.kind == 'L' && (x.kind == 'T') != (y.kind == 'T') && (x.kind == 'C' || y.kind == 'C')) {
        BitComparisonJump(name, x, y, d, out);
        return;
    }
    const Rule& rule = kRules.at(name);
    const Operand& p = rule.swap ? y : x;
    const Operand& q = rule.swap ? x : y;
    if (rule.equality)
        CompareEq(p, q, out);
    else
        CompareGe(p, q, out);
    if (d.kind == 'L') {
        out.push_back(std::string("\tQL?J") + rule.test + "\t" + d.ref);
        return;
    }
    FlagToW(rule.test, out);
    StoreFlagValue(d, out);
}

void GenTruthJump(bool whenTrue, const Operand& y, const Operand& label, Lines& out) {
    const std::string jump = std::string("\tQL?J") + (whenTrue ? "NZ" : "Z") + "\t" + label.ref;
    if (y.kind == 'T') {
        // A bit in bank 0 (or seen from every bank) is tested in place.
        out.push_back("\tQL?BK\t" + y.reg);
        out.push_back("\tif QLXPB == 0");
        out.push_back(std::string("\tQL?JB") + (whenTrue ? "S" : "C") + "\t" + y.reg + ", " + y.bit + ", " + label.ref);
        out.push_back("\telse");
        Truth(y, out);
        out.push_back("\tQL?B0");
        out.push_back(jump);
        out.push_back("\tendif");
        return;
    }
    Truth(y, out);
    out.push_back("\tQL?B0");
    out.push_back(jump);
}

void GenMove(const Operand& x, const Operand& d, Lines& out) {
    auto loadBit = [&out](const Operand& b) {
        out.push_back("\tmovlw\t0");
        out.push_back("\tQL?BK\t" + b.reg);
        out.push_back("\tbtfsc\t" + b.reg + ", " + b.bit);
        out.push_back("\tmovlw\t1");
    };
    if (d.kind == 'T') {
        if (x.kind == 'C') {
            out.push_back("\tQL?BK\t" + d.reg);
            out.push_back("\tif (" + x.ref + ") & 1");
            out.push_back("\tbsf\t" + d.reg + ", " + d.bit);
            out.push_back("\telse");
            out.push_back("\tbcf\t" + d.reg + ", " + d.bit);
            out.push_back("\tendif");
            return;
        }
        if (x.kind == 'T') {
            MoveBitToBit(x, d, out);
            return;
        }
        Load(ByteOf(x, 0), out);
        StoreBitW(d, out);
        return;
    }
    if (x.kind == 'T') {
        loadBit(x);
        StoreW(d, 0, out);
        if (d.kind == 'W') ClearHigh(d, out);
        return;
    }
    const int bytes = d.kind == 'W' ? 2 : 1;
    for (int i = 0; i < bytes; ++i) {
        const Byte b = ByteOf(x, i);
        const std::string reg = i == 0 ? d.ref : HighOf(d.ref);
        if (b.kind == ByteKind::Const) {
            out.push_back("\tQL?STK\t" + reg + ", " + b.text);
        } else if (b.kind == ByteKind::Zero) {
            out.push_back("\tQL?BK\t" + reg);
            out.push_back("\tclrf\t" + reg);
        } else {
            Load(b, out);
            StoreW(d, i, out);
        }
    }
}

namespace {

}  // namespace

bool GenNext(const Operand& x, const Operand& y, const Operand& label, Lines& out) {
    if (x.kind == 'T') {
        GenNextBit(false, x, y, label, out);
        return true;
    }
    if (x.kind != 'B' && x.kind != 'W') return false;
    const bool byteByWord = x.kind == 'B' && y.kind == 'W';
    const bool byteByConst = x.kind == 'B' && y.kind == 'C';
    Operand step = y;
    if (byteByWord) {
        // A byte counter stepped by a word of 256 or more always carries out of the byte.
        out.push_back("\tlocal\tqlexit");
        out.push_back("\tQL?BK\t" + HighOf(y.ref));
        out.push_back("\tmovf\t" + HighOf(y.ref) + ", f");
        out.push_back("\tQL?B0");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tbra\tqlexit");  // a label a few words on in this macro: no page bits
        step = Register('B', y.ref);
    }
    if (byteByConst) {
        // The carry of the addition itself decides (for a step of 1: the counter went round
        // to 0).
        out.push_back("\tif high (" + y.ref + ") == 0");
        out.push_back("\tif low (" + y.ref + ") == 1");
        On("incf", x.ref, ", f", out);
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JNZ\t" + label.ref);
        out.push_back("\telse");
        out.push_back("\tmovlw\tlow (" + y.ref + ")");
        On("addwf", x.ref, ", f", out);
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JNC\t" + label.ref);
        out.push_back("\tendif");
    } else if (x.kind == 'W' && y.kind == 'C') {
        // A step of 1: Z after the high byte's increment tells the counter went round to 0.
        out.push_back("\tif ((" + y.ref + ") & 0xFFFF) == 1");
        On("incf", x.ref, ", f", out);
        On("btfsc\tSTATUS, Z\n\tincf", HighOf(x.ref), ", f", out);
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JNZ\t" + label.ref);
        out.push_back("\telse");
    }
    if (!byteByConst) {
        GenAdd(x, step, x, out);
        // The sum is below the step exactly when the addition carried.
        CompareGe(x, step, out);
        out.push_back("\tQL?JC\t" + label.ref);
    }
    if (x.kind == 'W' && y.kind == 'C') out.push_back("\tendif");
    if (byteByConst) {
        out.push_back("\telse");
        out.push_back("\tQL?BK\t" + x.ref);
        out.push_back("\tmovlw\tlow (" + y.ref + ")");
        out.push_back("\taddwf\t" + x.ref + ", f");
        out.push_back("\tQL?B0");
        out.push_back("\tendif");
    }
    if (byteByWord) out.push_back("qlexit");
    return true;
}

bool GenNextm(const Operand& x, const Operand& y, const Operand& label, Lines& out) {
    if (x.kind == 'T') {
        GenNextBit(true, x, y, label, out);
        return true;
    }
    if (x.kind != 'B' && x.kind != 'W') return false;
    CompareGe(x, y, out);
    out.push_back("\tclrf\tQLX_R2");
    out.push_back("\tbtfsc\tSTATUS, C");
    out.push_back("\tincf\tQLX_R2, f");
    GenSub(x, y, x, out);
    out.push_back("\tQL?B0");
    out.push_back("\tQL?JBS\tQLX_R2, 0, " + label.ref);
    return true;
}

namespace {

}  // namespace

void ArrayPointer(const Operand& array, int flags, Lines& out) {
    out.push_back("\tmovlw\tlow (" + array.ref + ")");
    out.push_back("\tmovwf\tQLX_R4");
    // The high byte of an address is at most 0x0F, of a linear one (0x2000...) at most 0x2F:
    // bits 6 and 7 are free for the flags.
    const std::string high = "high (" + array.ref + ")";
    out.push_back("\tmovlw\t" + (flags == 0 ? high : "(" + high + ") | " + std::to_string(flags)));
    out.push_back("\tmovwf\tQLX_R4 + 1");
}

namespace {

// An array in the linear view (its address 0x2000 and above, one larger than a bank) is
// reached through FSR0 even at a constant index: the assembler cannot name the element's bank.
std::string InLinearView(const Operand& array) { return "((" + array.ref + ") >= 0x2000)"; }

void GenArrayStoreGeneral(const Operand& value, const Operand& array, const Operand& index, Lines& out) {
    if (index.kind == 'C') {
        if (array.kind != 'T') out.push_back("\tif !" + InLinearView(array));
        GenMove(value, ConstantElement(array, index), out);
        if (array.kind == 'T') return;
        out.push_back("\telse");
    }
    // A value in a variable is taken before FSR0 is set, so that even FSR0 itself can be stored.
    if (value.kind != 'C') {
        if (array.kind == 'W') {
            LoadWord(value, "QLX_R4", out);
        } else {
            const Operand low = AsBytes(value, "QLX_R4", out);
            if (value.kind != 'T') {
                Load(ByteOf(low, 0), out);
                out.push_back("\tmovwf\tQLX_R4");
            }
        }
    }
    ElementAddress(array, index, out);
    if (array.kind == 'T') {
        StoreBitElement(value, out);
        return;
    }
    out.push_back(value.kind == 'C' ? "\tmovlw\tlow (" + value.ref + ")" : "\tmovf\tQLX_R4, W");
    out.push_back(array.kind == 'W' ? "\tmovwi\tFSR0++" : "\tmovwf\tINDF0");
    if (array.kind == 'W') {
        out.push_back(value.kind == 'C' ? "\tmovlw\thigh (" + value.ref + ")" : "\tmovf\tQLX_R4 + 1, W");
        out.push_back("\tmovwf\tINDF0");
    }
    if (index.kind == 'C') out.push_back("\tendif");
}

void GenArrayLoadIndirect(const Operand& array, const Operand& index, const Operand& dest, Lines& out);

void GenArrayLoadGeneral(const Operand& array, const Operand& index, const Operand& dest, Lines& out) {
    if (index.kind == 'C') {
        const Operand element = ConstantElement(array, index);
        if (array.kind != 'T') out.push_back("\tif !" + InLinearView(array));
        // A word element into a byte or bit takes its low byte, as a word variable would.
        GenMove(array.kind == 'W' && dest.kind != 'W' ? Register('B', element.ref) : element, dest, out);
        if (array.kind == 'T') return;
        out.push_back("\telse");
        GenArrayLoadIndirect(array, index, dest, out);
        out.push_back("\tendif");
        return;
    }
    GenArrayLoadIndirect(array, index, dest, out);
}

void GenArrayLoadIndirect(const Operand& array, const Operand& index, const Operand& dest, Lines& out) {
    ElementAddress(array, index, out);
    if (array.kind == 'T') {
        out.push_back("\tmovf\tINDF0, W");
        out.push_back("\tandwf\tQLX_R6, W");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tmovlw\t1");
    } else if (array.kind == 'W' && dest.kind == 'W') {
        out.push_back("\tmoviw\tFSR0++");
        out.push_back("\tmovwf\tQLX_R4");
        out.push_back("\tmovf\tINDF0, W");
        out.push_back("\tmovwf\tQLX_R4 + 1");
        StoreWord("QLX_R4", dest, out);
        return;
    } else {
        out.push_back("\tmovf\tINDF0, W");
    }
    // W holds the element's low byte (or the bit as 0 or 1): a byte takes it, a word takes it
    // zero-extended, a bit its bit 0.
    StoreFlagValue(dest, out);
}

// ---- Array elements at a byte index ----------------------------------------------------------
// The compiler places each variable inside one bank's range (but for an array larger than that,
// which it places in the linear view), and no bank's general purpose RAM (0x20..0x6F of the
// bank) nor the common RAM crosses a 256-byte boundary of the traditional addresses: every
// element of a byte or word array shares the high byte of the array's address. So FSR0H is set at assembly time and FSR0L = the array's low byte + the (doubled)
// index (an index past the array's end stays in that 256-byte block). Registers the forms read
// or write after FSR0 is set must not be FSR0's own (or W): the assembler then takes the
// general forms.

bool ShortElement(const Operand& array, const Operand& index) {
    return (array.kind == 'B' || array.kind == 'W') && index.kind == 'B';
}

// An assembly-time test that register `reg` is none of INDF0, FSR0L, FSR0H and WREG.
std::string ApartFromFsr0(const std::string& reg) {
    const std::string at = "((" + reg + ") & 0x7F)";
    return "((" + at + " != 0x00) && (" + at + " != 0x04) && (" + at + " != 0x05) && (" + at + " != 0x09))";
}

// The assembly-time conjunction of `conditions`, "1" for none.
std::string AllOf(const std::vector<std::string>& conditions) {
    std::string all;
    for (const std::string& c : conditions) all += (all.empty() ? "" : " && ") + c;
    return all.empty() ? "1" : all;
}

void ShortElementAddress(const Operand& array, const Operand& index, Lines& out) {
    if (array.kind == 'W')
        On("lslf", index.ref, ", W", out);
    else
        Load(ByteOf(index, 0), out);
    out.push_back("\taddlw\tlow (" + array.ref + ")");
    out.push_back("\tmovwf\tFSR0L");
    if (array.kind == 'W') {
        out.push_back("\tQL?STK\tFSR0H, high (" + array.ref + ")");
        return;
    }
    // A byte array in the linear view may cross a 256-byte boundary: the carry of the low
    // byte's addition goes into FSR0H (movwf and movlw keep it, clrf changes Z only).
    out.push_back("\tif " + InLinearView(array));
    out.push_back("\tmovlw\thigh (" + array.ref + ")");
    out.push_back("\tclrf\tFSR0H");
    out.push_back("\taddwfc\tFSR0H, f");
    out.push_back("\telse");
    out.push_back("\tQL?STK\tFSR0H, high (" + array.ref + ")");
    out.push_back("\tendif");
}

}  // namespace

void GenArrayStore(const Operand& value, const Operand& array, const Operand& index, Lines& out) {
    if (!ShortElement(array, index) || value.kind == 'T') {
        GenArrayStoreGeneral(value, array, index, out);
        return;
    }
    // A word array in the linear view takes the general form, which adds the doubled index
    // over both bytes of the address (lslf leaves the index's bit 7 in the carry).
    std::vector<std::string> cond;
    if (array.kind == 'W') cond.push_back("!" + InLinearView(array));
    if (value.kind != 'C') cond.push_back(ApartFromFsr0(value.ref));
    if (value.kind == 'W' && array.kind == 'W') cond.push_back(ApartFromFsr0(HighOf(value.ref)));
    out.push_back("\tif " + AllOf(cond));
    ShortElementAddress(array, index, out);
    for (int i = 0; i < (array.kind == 'W' ? 2 : 1); ++i) {
        const bool last = i == (array.kind == 'W' ? 1 : 0);
        const Byte b = ByteOf(value, i);
        if (b.kind == ByteKind::Zero && last) {
            out.push_back("\tclrf\tINDF0");
            continue;
        }
        Load(b, out);
        out.push_back(last ? "\tmovwf\tINDF0" : "\tmovwi\tFSR0++");
    }
    out.push_back("\tQL?B0");
    out.push_back("\telse");
    GenArrayStoreGeneral(value, array, index, out);
    out.push_back("\tendif");
}

void GenArrayLoad(const Operand& array, const Operand& index, const Operand& dest, Lines& out) {
    if (!ShortElement(array, index)) {
        GenArrayLoadGeneral(array, index, dest, out);
        return;
    }
    const bool wordInto = array.kind == 'W' && dest.kind == 'W';
    std::vector<std::string> cond;
    if (array.kind == 'W') cond.push_back("!" + InLinearView(array));
    if (wordInto) cond.push_back(ApartFromFsr0(dest.ref));
    out.push_back("\tif " + AllOf(cond));
    ShortElementAddress(array, index, out);
    if (wordInto) {
        out.push_back("\tmoviw\tFSR0++");
        StoreW(dest, 0, out);
        out.push_back("\tmovf\tINDF0, W");
        StoreW(dest, 1, out);
    } else {
        // A word element into a byte or bit takes its low byte, as a word variable would.
        out.push_back("\tmovf\tINDF0, W");
        StoreFlagValue(dest, out);
    }
    out.push_back("\tQL?B0");
    out.push_back("\telse");
    GenArrayLoadGeneral(array, index, dest, out);
    out.push_back("\tendif");
}

// ---- Tables: BRANCH, LOOKUP, LOOKDOWN ---------------------------------------------------------
// The steps after a table command know only their own entry, so the command leaves the entry
// number in QLX_T: a BRANCH step jumps when it reaches zero and counts it down otherwise; the
// LOOKUP and LOOKDOWN steps form a table the command calls, which returns the value in QLX_R0
// or the index of the match in QLX_T (high byte $FF: no match).

namespace {

}  // namespace

// brw adds W to the program counter over all of its bits, so the table may cross a 256-word
// boundary or a code page. The index is below the count (at most 255 values). The jump to `end`
// past the table picks its form by the count, which the assembler knows in both passes.
void GenLookupTable(const Operand& index, const Operand& count, const Operand& end, const Operand& dest,
                    Lines& out) {
    const std::string n = "((" + count.ref + ") & 0xFFFF)";
    const auto table = [&](const Operand& at) {
        out.push_back("\tlocal\tqltab");
        // At most 12 words lie between the bra and the table, one per value in it.
        out.push_back("\tif " + n + " < D'240'");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tbra\t" + end.ref);
        out.push_back("\telse");
        out.push_back("\tQL?JC\t" + end.ref);
        out.push_back("\tendif");
        Load(ByteOf(at, 0), out);
        out.push_back("\tQL?CALL\tqltab");
        StoreFlagValue(dest, out);
        out.push_back("\tQL?B0");
        out.push_back("\tif " + n + " < D'240'");
        out.push_back("\tbra\t" + end.ref);
        out.push_back("\telse");
        out.push_back("\tQL?GOTO\t" + end.ref);
        out.push_back("\tendif");
        out.push_back("qltab");
        out.push_back("\tbrw");
    };
    GenRetlwLookup(index, count, dest, [&] { GenLookup(index, count, end, dest, out); }, CompareGe, table, out);
}


// ---- Memory: data EEPROM, registers by address, RANDOM, SWAP ---------------------------------

namespace {

// FSR0 = the address in QLX_R0: any register of any bank by its address (0x010C is LATA).
void FsrFromR0(Lines& out) {
    out.push_back("\tmovf\tQLX_R0, W");
    out.push_back("\tmovwf\tFSR0L");
    out.push_back("\tmovf\tQLX_R0 + 1, W");
    out.push_back("\tmovwf\tFSR0H");
}

}  // namespace

void GenPeek(const Operand& address, const Operand& dest, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    out.push_back("\tQL?B0");
    FsrFromR0(out);
    out.push_back("\tmovf\tINDF0, W");
    out.push_back("\tmovwf\tQLX_R1");
    GenMove(Register('B', "QLX_R1"), dest, out);
}

void GenPoke(const Operand& address, const Operand& value, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    LoadWord(value, "QLX_R1", out);
    out.push_back("\tQL?B0");
    FsrFromR0(out);
    out.push_back("\tmovf\tQLX_R1, W");
    out.push_back("\tmovwf\tINDF0");
}

// ---- Division and remainder by a constant power of two ----------------------------------------

namespace {

bool DivInlineKinds(const Operand& x, const Operand& y, const Operand& d) {
    return y.kind == 'C' && (x.kind == 'B' || x.kind == 'W') && (d.kind == 'B' || d.kind == 'W');
}

// Register `reg` (a byte, or a word when `word`) shifted right by `count` bits in place.
void ShiftRightInPlace(const std::string& reg, bool word, int count, Lines& out) {
    for (int i = 0; i < count; ++i) {
        // lsrf brings a 0 into bit 7, rrf the bit that left the high byte.
        if (word) {
            On("lsrf", HighOf(reg), ", f", out);
            On("rrf", reg, ", f", out);
        } else {
            On("lsrf", reg, ", f", out);
        }
    }
}

// d = x >> count (0 < count < 16) for byte or word x and d. x itself is shifted in place when
// it is d (same kind); otherwise the bits that stay go through QLX_R0.
void ShiftRightInto(const Operand& x, int count, const Operand& d, Lines& out) {
    if (x.kind == 'B' && count >= 8) {
        On("clrf", d.ref, "", out);
        if (d.kind == 'W') On("clrf", HighOf(d.ref), "", out);
        return;
    }
    const auto general = [&] {
        const bool word = x.kind == 'W' && count < 8;
        const Operand r0 = Register(word ? 'W' : 'B', "QLX_R0");
        Load(ByteOf(x, x.kind == 'W' && count >= 8 ? 1 : 0), out);
        StoreW(r0, 0, out);
        if (word) {
            Load(ByteOf(x, 1), out);
            StoreW(r0, 1, out);
        }
        ShiftRightInPlace("QLX_R0", word, count >= 8 ? count - 8 : count, out);
        GenMove(r0, d, out);
    };
    if (x.kind == d.kind && count < 8)
        WhenSame(x, d, [&] { ShiftRightInPlace(d.ref, d.kind == 'W', count, out); }, general, out);
    else
        general();
}

}  // namespace

bool DivisionMayBeInline(const Operand& x, const Operand& y, const Operand& d) { return DivInlineKinds(x, y, d); }

void GenDivMod(bool mod, const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    const auto call = [&] { GenRoutine("QLX_DIV", mod ? "QLX_R4" : "QLX_R0", {x, y}, d, out); };
    if (!DivInlineKinds(x, y, d)) {
        call();
        return;
    }
    // The macro does not mark QLX_DIV_USED: the first divisor that needs the routine places it.
    const std::string k = "((" + y.ref + ") & 0xFFFF)";
    if (mod) {
        // x // 2^i keeps the low i bits; x // 0 is x, the same as x & $FFFF.
        out.push_back("\tif (" + k + " & (" + k + " - 1)) == 0");
        GenBitwise("and", false, x, Register('C', "(" + k + " - 1)"), d, out);
        out.push_back("\telse");
        out.push_back("\tQL?NEEDDIV");
        call();
        out.push_back("\tendif");
        return;
    }
    // x / 1 is x, x / 2^i a shift; any other divisor (0 too: $FFFF) calls the routine.
    for (int i = 0; i < 16; ++i) {
        out.push_back("\tif " + k + " == " + std::to_string(1 << i));
        if (i == 0)
            GenMove(x, d, out);
        else
            ShiftRightInto(x, i, d, out);
        out.push_back("\telse");
    }
    out.push_back("\tQL?NEEDDIV");
    call();
    for (int i = 0; i < 16; ++i) out.push_back("\tendif");
}

const ShiftIsa kShift14e = {"rlf", "rrf", "lslf", "lsrf"};

void GenMul(const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    if (x.kind == 'B' && y.kind == 'B') {
        MulBytes(x, y, d, "QLX_R2", out);
        return;
    }
    const auto routine = [&] { GenRoutine("QLX_MUL", "QLX_R2", {x, y}, d, out); };
    if (d.kind != 'B' || y.kind != 'C' || (x.kind != 'B' && x.kind != 'W')) {
        routine();
        return;
    }
    MulIntoByte(kShift14e, x, y, d, routine, out);
}

void GenUminus(const Operand& y, const Operand& d, Lines& out) {
    LoadWord(y, "QLX_R0", out);
    NegateR0(out);
    StoreWord("QLX_R0", d, out);
}

}  // namespace genmac
