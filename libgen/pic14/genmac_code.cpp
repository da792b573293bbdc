// genmac_code.cpp: the PIC code templates of the macro file generator. Values are handled byte
// by byte: a byte of an operand is a register, a constant expression, or a known zero (the high
// byte of a byte operand), and each template picks the shortest form for what it gets.
#include "libgen/pic14/genmac_code.h"
#include "libgen/pic14/genmac_code14.h"
#include "libgen/groups/genmac_bytes.h"
#include "libgen/groups/genmac_shifts.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace genmac {

// The code page is set before the skip (pagesel changes no STATUS bit), so PCLATH names the
// label's page whether the jump is taken or not.
void LocalJump(const std::string& skip, const std::string& label, Lines& out) {
    out.push_back("\tQL?LPAGE\t" + label);
    if (!skip.empty()) out.push_back("\t" + skip);
    out.push_back("\tgoto\t" + label);
}

void CompareGeBytes(const Operand& p0, const Operand& q0, Lines& out) {
    const Operand p = AsBytes(p0, "QLX_R0", out);
    const Operand q = AsBytes(q0, "QLX_R1", out);
    if (ByteOf(p, 1).kind == ByteKind::Zero && ByteOf(q, 1).kind == ByteKind::Zero) {
        Load(ByteOf(q, 0), out);
        OpW("sub", ByteOf(p, 0), out);
        out.push_back("\tQL?B0");
        return;
    }
    out.push_back("\tlocal\tqldone");
    Load(ByteOf(q, 1), out);
    OpW("sub", ByteOf(p, 1), out);
    out.push_back("\tQL?B0");
    out.push_back("\tQL?LPAGE\tqldone");
    out.push_back("\tbtfss\tSTATUS, Z");
    out.push_back("\tgoto\tqldone");
    Load(ByteOf(q, 0), out);
    OpW("sub", ByteOf(p, 0), out);
    out.push_back("\tQL?B0");
    out.push_back("qldone");
}

namespace {

// ---- Array elements ---------------------------------------------------------------------------

// IRP = bit 0 of an assembly-time expression (bit 8 of an address).
void IrpFrom(const std::string& expr, Lines& out) {
    out.push_back("\tif ((" + expr + ") & 1)");
    out.push_back("\tbsf\tSTATUS, IRP");
    out.push_back("\telse");
    out.push_back("\tbcf\tSTATUS, IRP");
    out.push_back("\tendif");
}

// FSR and IRP = the address `base` + the 16-bit offset in QLX_R0, taken modulo 512: only bit 8
// of the high byte's sum matters. Consumes QLX_R0's high byte.
void IndirectFromOffset(const std::string& base, Lines& out) {
    out.push_back("\tmovlw\tlow (" + base + ")");
    out.push_back("\taddwf\tQLX_R0, W");
    out.push_back("\tmovwf\tFSR");
    out.push_back("\tmovlw\thigh (" + base + ")");
    out.push_back("\tbtfsc\tSTATUS, C");
    out.push_back("\taddlw\t1");
    out.push_back("\taddwf\tQLX_R0 + 1, f");
    out.push_back("\tbcf\tSTATUS, IRP");
    out.push_back("\tbtfsc\tQLX_R0 + 1, 0");
    out.push_back("\tbsf\tSTATUS, IRP");
}

// FSR and IRP = the register of array[index]. The index operand is read first (into QLX_R0),
// so it may be any variable; a constant index is resolved by the assembler. For a bit array
// the result is the bit's number as an assembler expression when the index is constant, else
// "" and QLX_R6 holds the bit's mask.
std::string ElementAddress(const Operand& array, const Operand& index, Lines& out) {
    if (array.kind == 'T') {
        if (index.kind == 'C') {
            const std::string bitAddress =
                "((" + array.reg + ") * 8 + (" + array.bit + ") + (" + index.ref + "))";
            out.push_back("\tmovlw\tlow (" + bitAddress + " >> 3)");
            out.push_back("\tmovwf\tFSR");
            IrpFrom(bitAddress + " >> 11", out);
            return "(" + bitAddress + " & 7)";
        }
        // The bit's number counted from bit 0 of the array's register, and that register.
        LoadWord(index, "QLX_R0", out);
        out.push_back("\tmovlw\t" + array.bit);
        out.push_back("\taddwf\tQLX_R0, f");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tincf\tQLX_R0 + 1, f");
        out.push_back("\tQL?STK\tQLX_R1, low (" + array.reg + ")");
        out.push_back("\tQL?STK\tQLX_R1 + 1, high (" + array.reg + ")");
        out.push_back("\tQL?CALL\tQLX_ABIT");
        return "";
    }
    const std::string size = array.kind == 'W' ? "2" : "1";
    if (index.kind == 'C') {
        const std::string address = "((" + array.ref + ") + (" + index.ref + ") * " + size + ")";
        out.push_back("\tmovlw\tlow " + address);
        out.push_back("\tmovwf\tFSR");
        IrpFrom(address + " >> 8", out);
        return "";
    }
    LoadWord(index, "QLX_R0", out);
    if (array.kind == 'W') {
        out.push_back("\tbcf\tSTATUS, C");
        out.push_back("\trlf\tQLX_R0, f");
        out.push_back("\trlf\tQLX_R0 + 1, f");
    }
    IndirectFromOffset(array.ref, out);
    return "";
}

// Sets or clears a bit array element, never both (as for a bit variable, which may be a port
// pin), from a constant or from bit 0 of QLX_R4. `bit` is the bit's number when the address was
// resolved by the assembler, else "" and QLX_R6 holds the mask.
void StoreBitElement(const std::string& bit, const Operand& value, Lines& out) {
    const bool constant = value.kind == 'C';
    if (!bit.empty()) {
        if (constant) {
            out.push_back("\tif ((" + value.ref + ") & 1)");
            out.push_back("\tbsf\tINDF, " + bit);
            out.push_back("\telse");
            out.push_back("\tbcf\tINDF, " + bit);
            out.push_back("\tendif");
        } else {
            out.push_back("\tbtfsc\tQLX_R4, 0");
            out.push_back("\tbsf\tINDF, " + bit);
            out.push_back("\tbtfss\tQLX_R4, 0");
            out.push_back("\tbcf\tINDF, " + bit);
        }
        return;
    }
    out.push_back("\tmovf\tQLX_R6, W");
    if (constant) {
        out.push_back("\tif ((" + value.ref + ") & 1)");
        out.push_back("\tiorwf\tINDF, f");
        out.push_back("\telse");
        out.push_back("\txorlw\t0xFF");
        out.push_back("\tandwf\tINDF, f");
        out.push_back("\tendif");
    } else {
        out.push_back("\tbtfsc\tQLX_R4, 0");
        out.push_back("\tiorwf\tINDF, f");
        out.push_back("\txorlw\t0xFF");
        out.push_back("\tbtfss\tQLX_R4, 0");
        out.push_back("\tandwf\tINDF, f");
    }
}

// FSR steps to a word element's high byte. A word element of a variable never spans the end of
// a 256-byte half (0xF0..0xFF are shared registers, 0x1F0..0x1FF as well), so IRP stays.
void NextByte(Lines& out) { out.push_back("\tincf\tFSR, f"); }
}  // namespace

namespace {

// d = d + y (d a byte or word variable, y a byte, word or constant; a byte d keeps the low
// byte). Carries go from the low byte into the high byte: a high byte of $FF plus the carry
// adds nothing (incf gives 0), and no skip guards an instruction a bank change may precede.
void AddInPlace(const Operand& d, const Operand& y, Lines& out) {
    const std::string dl = d.ref, dh = HighOf(d.ref);
    if (y.kind == 'C') {
        const std::string k = "((" + y.ref + ") & 0xFFFF)";
        const std::string lo = "(" + k + " & 0xFF)", hi = "(" + k + " >> 8)";
        // Low byte: nothing, incf, decf or an addition; for a word the carry goes on.
        auto low = [&](bool word) {
            out.push_back("\tif " + lo + " == 1");
            On("incf", dl, ", f", out);
            if (word) On("btfsc\tSTATUS, Z\n\tincf", dh, ", f", out);
            out.push_back("\telse");
            out.push_back("\tmovlw\t" + lo);
            On("addwf", dl, ", f", out);
            if (word) On("btfsc\tSTATUS, C\n\tincf", dh, ", f", out);
            out.push_back("\tendif");
        };
        if (d.kind == 'B') {
            out.push_back("\tif " + lo + " == 0xFF");
            On("decf", dl, ", f", out);
            out.push_back("\telse");
            out.push_back("\tif " + lo + " != 0");
            low(false);
            out.push_back("\tendif");
            out.push_back("\tendif");
            return;
        }
        out.push_back("\tif " + k + " == 0xFFFF");
        // d - 1: the high byte borrows when the low byte was 0.
        On("movf", dl, ", f", out);
        On("btfsc\tSTATUS, Z\n\tdecf", dh, ", f", out);
        On("decf", dl, ", f", out);
        out.push_back("\telse");
        out.push_back("\tif " + hi + " == 0");
        out.push_back("\tif " + lo + " != 0");
        low(true);
        out.push_back("\tendif");
        out.push_back("\telse");
        out.push_back("\tif " + lo + " == 0");
        out.push_back("\tmovlw\t" + hi);
        On("addwf", dh, ", f", out);
        out.push_back("\telse");
        out.push_back("\tmovlw\t" + lo);
        On("addwf", dl, ", f", out);
        out.push_back("\tmovlw\t" + hi);
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tmovlw\tlow (" + hi + " + 1)");
        On("addwf", dh, ", f", out);
        out.push_back("\tendif");
        out.push_back("\tendif");
        out.push_back("\tendif");
        return;
    }
    Load(ByteOf(y, 0), out);
    On("addwf", dl, ", f", out);
    if (d.kind != 'W') return;
    if (y.kind == 'B') {
        On("btfsc\tSTATUS, C\n\tincf", dh, ", f", out);
        return;
    }
    const std::string yh = HighOf(y.ref);
    On("movf", yh, ", W", out);
    out.push_back("\tbtfsc\tSTATUS, C");
    out.push_back("\tincf\t" + yh + ", W");
    On("addwf", dh, ", f", out);
}

// d = d - y for a register y (constants are added as their negation).
void SubInPlace(const Operand& d, const Operand& y, Lines& out) {
    Load(ByteOf(y, 0), out);
    On("subwf", d.ref, ", f", out);
    if (d.kind != 'W') return;
    const std::string dh = HighOf(d.ref);
    if (y.kind == 'B') {
        On("btfss\tSTATUS, C\n\tdecf", dh, ", f", out);
        return;
    }
    const std::string yh = HighOf(y.ref);
    On("movf", yh, ", W", out);
    out.push_back("\tbtfss\tSTATUS, C");
    out.push_back("\tincf\t" + yh + ", W");
    On("subwf", dh, ", f", out);
}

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
    HighWithCarry(ByteOf(y, 1), false, out);
    const Byte xh = ByteOf(x, 1);
    if (xh.kind != ByteKind::Zero) OpW("add", xh, out);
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
    HighWithCarry(ByteOf(y, 1), true, out);
    OpW("sub", ByteOf(x, 1), out);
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
    if (y.kind == 'B' || y.kind == 'W') {
        // Only Z is needed: no 0 or 1 is made.
        Load(ByteOf(y, 0), out);
        if (y.kind == 'W') OpW("or", ByteOf(y, 1), out);
        out.push_back("\tQL?B0");
        out.push_back(jump);
        return;
    }
    if (y.kind == 'C') {
        out.push_back(std::string("\tif ((") + y.ref + ") & 0xFFFF) " + (whenTrue ? "!=" : "==") + " 0");
        out.push_back("\tQL?GOTO\t" + label.ref);
        out.push_back("\tendif");
        return;
    }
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
            // A bit of general purpose RAM copied by two tests when both registers are in one
            // bank: the source is read twice, so a port or other special register takes the
            // way through W, which reads it once.
            out.push_back("\tif (((" + x.reg + ") & 0x7F) >= 0x20) && ((((" + x.reg + ") >> 7) & (QLX_BANKS - 1)) == (((" +
                          d.reg + ") >> 7) & (QLX_BANKS - 1)))");
            out.push_back("\tQL?BK\t" + x.reg);
            out.push_back("\tbtfsc\t" + x.reg + ", " + x.bit);
            out.push_back("\tbsf\t" + d.reg + ", " + d.bit);
            out.push_back("\tbtfss\t" + x.reg + ", " + x.bit);
            out.push_back("\tbcf\t" + d.reg + ", " + d.bit);
            out.push_back("\telse");
            loadBit(x);
            StoreBitW(d, out);
            out.push_back("\tendif");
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
        out.push_back("\tQL?LPAGE\tqlexit");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tgoto\tqlexit");
        step = Register('B', y.ref);
    }
    if (byteByConst) {
        // The carry of the addition itself decides; a step of 1 in bank 0 on one code page is
        // an incfsz and the jump.
        out.push_back("\tif high (" + y.ref + ") == 0");
        out.push_back("\tQL?BK\t" + x.ref);
        out.push_back("\tif (low (" + y.ref + ") == 1) && (QLXPB == 0) && (QLX_PAGES == 1)");
        out.push_back("\tincfsz\t" + x.ref + ", f");
        out.push_back("\tgoto\t" + label.ref);
        out.push_back("\telse");
        out.push_back("\tmovlw\tlow (" + y.ref + ")");
        out.push_back("\taddwf\t" + x.ref + ", f");
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JNC\t" + label.ref);
        out.push_back("\tendif");
    }
    if (x.kind == 'W' && y.kind == 'C') {
        out.push_back("\tif ((" + y.ref + ") & 0xFFFF) == 1");
        out.push_back("\tQL?BK\t" + x.ref);
        out.push_back("\tif (QLXPB == 0) && (QLX_PAGES == 1)");
        out.push_back("\tincf\t" + x.ref + ", f");
        out.push_back("\tbtfsc\tSTATUS, Z");
        out.push_back("\tincfsz\t" + HighOf(x.ref) + ", f");
        out.push_back("\tgoto\t" + label.ref);
        out.push_back("\telse");
        out.push_back("\tincf\t" + x.ref + ", f");
        out.push_back("\tbtfsc\tSTATUS, Z");
        out.push_back("\tincf\t" + HighOf(x.ref) + ", f");
        // Z: the counter went round to 0, the addition carried out.
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JNZ\t" + label.ref);
        out.push_back("\tendif");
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
    if (x.kind == 'B' && y.kind == 'C') {
        // The borrow of the subtraction decides; a step of 256 or more always borrows.
        out.push_back("\tQL?BK\t" + x.ref);
        out.push_back("\tmovlw\tlow (" + y.ref + ")");
        out.push_back("\tsubwf\t" + x.ref + ", f");
        out.push_back("\tQL?B0");
        out.push_back("\tif high (" + y.ref + ") == 0");
        out.push_back("\tQL?JC\t" + label.ref);
        out.push_back("\tendif");
        return true;
    }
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
    const std::string irp = "((" + array.ref + ") >> 8) & 1";
    out.push_back("\tmovlw\t" + (flags == 0 ? irp : "(" + irp + ") | " + std::to_string(flags)));
    out.push_back("\tmovwf\tQLX_R4 + 1");
}

namespace {

// FSR and IRP = the element of a byte or word array at a byte index. With `oneHalf` (the
// assembler found QLX_IRP_SPLIT 0: the array lies in one 256-byte half) IRP is bit 8 of the
// array's address and the index is added modulo 256; otherwise the address is taken modulo 512
// as everywhere: IRP (clear between macros) is bit 8 of the array's address plus the carries.
void ByteIndexAddress(const Operand& array, const Operand& index, bool oneHalf, Lines& out) {
    Load(ByteOf(index, 0), out);
    const std::string upper = "((" + array.ref + ") >> 8) & 1";
    if (oneHalf) {
        if (array.kind == 'W') out.push_back("\taddwf\t" + index.ref + ", W");
        out.push_back("\taddlw\tlow (" + array.ref + ")");
        out.push_back("\tmovwf\tFSR");
        out.push_back("\tif " + upper);
        out.push_back("\tbsf\tSTATUS, IRP");
        out.push_back("\tendif");
        return;
    }
    if (array.kind == 'W') {
        // The offset is twice the index: its carry goes to IRP first, the address's carry
        // toggles it after.
        out.push_back("\taddwf\t" + index.ref + ", W");
        out.push_back("\tif " + upper);
        out.push_back("\tbtfss\tSTATUS, C");
        out.push_back("\telse");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tendif");
        out.push_back("\tbsf\tSTATUS, IRP");
        out.push_back("\taddlw\tlow (" + array.ref + ")");
        out.push_back("\tmovwf\tFSR");
        out.push_back("\tmovlw\t0x80");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\txorwf\tSTATUS, f");
        return;
    }
    out.push_back("\taddlw\tlow (" + array.ref + ")");
    out.push_back("\tmovwf\tFSR");
    out.push_back("\tif " + upper);
    out.push_back("\tbtfss\tSTATUS, C");
    out.push_back("\telse");
    out.push_back("\tbtfsc\tSTATUS, C");
    out.push_back("\tendif");
    out.push_back("\tbsf\tSTATUS, IRP");
}

// IRP back to clear after an element reached by ByteIndexAddress: in one half only an array
// in the upper half has set it.
void ClearIrpAfter(const Operand& array, bool oneHalf, Lines& out) {
    if (oneHalf) out.push_back("\tif ((" + array.ref + ") >> 8) & 1");
    out.push_back("\tbcf\tSTATUS, IRP");
    if (oneHalf) out.push_back("\tendif");
}

// Both forms of an element access at a byte index, the assembler choosing by QLX_IRP_SPLIT.
void EitherHalf(const std::function<void(bool)>& body, Lines& out) {
    out.push_back("\tif QLX_IRP_SPLIT == 0");
    body(true);
    out.push_back("\telse");
    body(false);
    out.push_back("\tendif");
}

// Whether a value register is read safely after FSR has been set: not INDF or FSR themselves.
std::string ReadAfterFsr(const std::string& reg) {
    return "(((" + reg + ") & 0x7F) != INDF) && (((" + reg + ") & 0x7F) != FSR)";
}

bool ShortElement(const Operand& array, const Operand& index) {
    return (array.kind == 'B' || array.kind == 'W') && index.kind == 'B';
}

void GenArrayStoreGeneral(const Operand& value, const Operand& array, const Operand& index, Lines& out);

}  // namespace

void GenArrayStore(const Operand& value, const Operand& array, const Operand& index, Lines& out) {
    if (ShortElement(array, index) && value.kind != 'T') {
        const bool reg = value.kind != 'C';
        if (reg) {
            std::string cond = ReadAfterFsr(value.ref);
            if (value.kind == 'W' && array.kind == 'W') cond += " && " + ReadAfterFsr(HighOf(value.ref));
            out.push_back("\tif " + cond);
        }
        EitherHalf([&](bool oneHalf) {
            ByteIndexAddress(array, index, oneHalf, out);
            for (int i = 0; i < (array.kind == 'W' ? 2 : 1); ++i) {
                if (i == 1) NextByte(out);
                const Byte b = ByteOf(value, i);
                if (b.kind == ByteKind::Zero) {
                    out.push_back("\tclrf\tINDF");
                    continue;
                }
                Load(b, out);
                out.push_back("\tmovwf\tINDF");
            }
            ClearIrpAfter(array, oneHalf, out);
        }, out);
        if (reg) {
            out.push_back("\telse");
            GenArrayStoreGeneral(value, array, index, out);
            out.push_back("\tendif");
        }
        return;
    }
    GenArrayStoreGeneral(value, array, index, out);
}

namespace {

void GenArrayStoreGeneral(const Operand& value, const Operand& array, const Operand& index, Lines& out) {
    // A value in a variable is taken before FSR is set, so that even FSR itself can be stored.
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
    const auto store = [&]() {
        out.push_back(value.kind == 'C' ? "\tmovlw\tlow (" + value.ref + ")" : "\tmovf\tQLX_R4, W");
        out.push_back("\tmovwf\tINDF");
        if (array.kind == 'W') {
            NextByte(out);
            out.push_back(value.kind == 'C' ? "\tmovlw\thigh (" + value.ref + ")" : "\tmovf\tQLX_R4 + 1, W");
            out.push_back("\tmovwf\tINDF");
        }
    };
    // A byte index reaches the element as the short forms do (in the array's half when the
    // array cannot cross 0x100), so that every value kind lands on the same register.
    if (ShortElement(array, index)) {
        EitherHalf([&](bool oneHalf) {
            ByteIndexAddress(array, index, oneHalf, out);
            store();
            ClearIrpAfter(array, oneHalf, out);
        }, out);
        return;
    }
    const std::string bit = ElementAddress(array, index, out);
    if (array.kind == 'T')
        StoreBitElement(bit, value, out);
    else
        store();
    out.push_back("\tbcf\tSTATUS, IRP");
}

}  // namespace

void GenArrayLoad(const Operand& array, const Operand& index, const Operand& dest, Lines& out) {
    if (ShortElement(array, index)) {
        EitherHalf([&](bool oneHalf) {
            ByteIndexAddress(array, index, oneHalf, out);
            out.push_back("\tmovf\tINDF, W");
            if (array.kind == 'W' && dest.kind == 'W') {
                StoreW(dest, 0, out);
                NextByte(out);
                out.push_back("\tmovf\tINDF, W");
                StoreW(dest, 1, out);
            } else {
                StoreFlagValue(dest, out);
            }
            ClearIrpAfter(array, oneHalf, out);
        }, out);
        return;
    }
    const std::string bit = ElementAddress(array, index, out);
    if (array.kind == 'T' && !bit.empty()) {
        out.push_back("\tmovlw\t0");
        out.push_back("\tbtfsc\tINDF, " + bit);
        out.push_back("\tmovlw\t1");
    } else if (array.kind == 'T') {
        out.push_back("\tmovf\tINDF, W");
        out.push_back("\tandwf\tQLX_R6, W");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tmovlw\t1");
    } else {
        out.push_back("\tmovf\tINDF, W");
    }
    if (array.kind == 'W' && dest.kind == 'W') {
        out.push_back("\tmovwf\tQLX_R4");
        NextByte(out);
        out.push_back("\tmovf\tINDF, W");
        out.push_back("\tmovwf\tQLX_R4 + 1");
        out.push_back("\tbcf\tSTATUS, IRP");
        StoreWord("QLX_R4", dest, out);
        return;
    }
    // W holds the element's low byte (or the bit as 0 or 1): a byte takes it, a word takes it
    // zero-extended, a bit its bit 0.
    out.push_back("\tbcf\tSTATUS, IRP");
    StoreFlagValue(dest, out);
}

// ---- Tables: BRANCH, LOOKUP, LOOKDOWN ---------------------------------------------------------
// The steps after a table command know only their own entry, so the command leaves the entry
// number in QLX_T: a BRANCH step jumps when it reaches zero and counts it down otherwise; the
// LOOKUP and LOOKDOWN steps form a table the command calls, which returns the value in QLX_R0
// or the index of the match in QLX_T (high byte $FF: no match).

namespace {

}  // namespace

void GenLookupTable(const Operand& index, const Operand& count, const Operand& end, const Operand& dest,
                    Lines& out) {
    if (dest.kind == 'W') {
        out.push_back("QLXLUW = 1");
        GenLookup(index, count, end, dest, out);
        return;
    }
    out.push_back("QLXLUW = 0");
    out.push_back("\tlocal\tqltab, qlvalues");
    // The index is below the count; a byte or word index is read again in the table, any
    // other first goes to QLX_T.
    Operand at = index;
    if (index.kind == 'B' || index.kind == 'W') {
        CompareGe(index, count, out);
        out.push_back("\tQL?JC\t" + end.ref);
    } else {
        at = Register('W', "QLX_T");
        IndexBelowCount(index, count, end, out);
    }
    out.push_back("\tQL?CALL\tqltab");
    StoreFlagValue(dest, out);
    out.push_back("\tQL?B0");
    out.push_back("\tQL?GOTO\t" + end.ref);
    // PCLATH:PCL = the entry's full address, so the table may cross a 256-word boundary or a
    // code page.
    out.push_back("qltab");
    out.push_back("\tmovlw\thigh (qlvalues)");
    out.push_back("\tmovwf\tPCLATH");
    Load(ByteOf(at, 0), out);
    out.push_back("\tQL?B0");
    out.push_back("\taddlw\tlow (qlvalues)");
    out.push_back("\tbtfsc\tSTATUS, C");
    out.push_back("\tincf\tPCLATH, f");
    out.push_back("\tmovwf\tPCL");
    out.push_back("qlvalues");
}

// ---- Memory: data EEPROM, registers by address, RANDOM, SWAP ---------------------------------

namespace {

// FSR and IRP from the address in QLX_R0 (bit 8 selects the upper 256 bytes).
void FsrFromR0(Lines& out) {
    out.push_back("\tmovf\tQLX_R0, W");
    out.push_back("\tmovwf\tFSR");
    out.push_back("\tbcf\tSTATUS, IRP");
    out.push_back("\tbtfsc\tQLX_R0 + 1, 0");
    out.push_back("\tbsf\tSTATUS, IRP");
}

}  // namespace

void GenPeek(const Operand& address, const Operand& dest, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    out.push_back("\tQL?B0");
    FsrFromR0(out);
    out.push_back("\tmovf\tINDF, W");
    out.push_back("\tbcf\tSTATUS, IRP");
    out.push_back("\tmovwf\tQLX_R1");
    GenMove(Register('B', "QLX_R1"), dest, out);
}

void GenPoke(const Operand& address, const Operand& value, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    LoadWord(value, "QLX_R1", out);
    out.push_back("\tQL?B0");
    FsrFromR0(out);
    out.push_back("\tmovf\tQLX_R1, W");
    out.push_back("\tmovwf\tINDF");
    out.push_back("\tbcf\tSTATUS, IRP");
}

}  // namespace genmac

// ---- Shifts, divisions and multiplications by constants -----------------------------------

namespace genmac {

namespace {

const ShiftIsa kShift14 = {"rlf", "rrf", nullptr, nullptr};

}  // namespace

bool ShiftInline(const Operand& x, const Operand& y, const Operand& d) { return ConstantShiftKinds(x, y, d); }

bool DivisionMayBeInline(const Operand& x, const Operand& y, const Operand& d) { return ConstantShiftKinds(x, y, d); }

void GenShift(bool left, const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    GenShift(kShift14, left, x, y, d, out);
}

void GenDivMod(bool mod, const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    const auto call = [&] { GenRoutine("QLX_DIV", mod ? "QLX_R4" : "QLX_R0", {x, y}, d, out); };
    if (!ConstantShiftKinds(x, y, d)) {
        call();
        return;
    }
    // The macro does not mark QLX_DIV_USED: the routine is placed by the first divisor that
    // needs it.
    const auto routine = [&] {
        out.push_back("\tQL?NEEDDIV");
        call();
    };
    const std::string k = "((" + y.ref + ") & 0xFFFF)";
    if (mod) {
        // x // 2^i keeps the low i bits; x // 0 is x, the same as x & $FFFF.
        out.push_back("\tif (" + k + " & (" + k + " - 1)) == 0");
        GenBitwise("and", false, x, Register('C', "(" + k + " - 1)"), d, out);
        out.push_back("\telse");
        routine();
        out.push_back("\tendif");
        return;
    }
    ChainOfCounts(k, [](int i) { return std::to_string(1 << i); },
                  [&](int i) { ShiftBy(kShift14, false, x, i, d, out); }, routine, out);
}

void GenMul(const Operand& x, const Operand& y, const Operand& d, const std::string& result, Lines& out) {
    if (x.kind == 'B' && y.kind == 'B') {
        MulBytes(x, y, d, result, out);
        return;
    }
    const auto routine = [&] { GenRoutine("QLX_MUL", result, {x, y}, d, out); };
    if (result != "QLX_R2" || d.kind != 'B' || y.kind != 'C' || (x.kind != 'B' && x.kind != 'W')) {
        routine();
        return;
    }
    MulIntoByte(kShift14, x, y, d, routine, out);
}

void GenUminus(const Operand& y, const Operand& d, Lines& out) {
    LoadWord(y, "QLX_R0", out);
    NegateR0(out);
    StoreWord("QLX_R0", d, out);
}

}  // namespace genmac
