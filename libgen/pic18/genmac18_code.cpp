// genmac18_code.cpp: the PIC18 code templates of the macro file generator. Values are handled
// byte by byte, as on the 14-bit parts, with the PIC18's own forms: movff between registers of
// any bank, addwfc/subwfb for the high bytes, conditional branches inside a block, and FSR0 over
// the whole RAM for arrays and registers by address.
#include "libgen/pic18/genmac18_code.h"
#include "libgen/pic14e/genmac_carry.h"
#include "libgen/groups/genmac_bytes.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace genmac::pic18 {

namespace {

// W = xh + yh + C.
void AddHigh(const Byte& xh, const Byte& yh, Lines& out) {
    // Addition works in either order, so whichever byte is in a register goes to addwfc and the
    // other is loaded into W, which keeps C. For 0x01FF + 0x0001 the low bytes give 0 and a carry,
    // and the high byte becomes 1 + 0 + 1 = 2.
    if (yh.kind == ByteKind::Reg || xh.kind == ByteKind::Reg) {
        const Byte& reg = yh.kind == ByteKind::Reg ? yh : xh;
        const Byte& other = yh.kind == ByteKind::Reg ? xh : yh;
        Load(other, out);
        out.push_back("\tQL?BK\t" + reg.text);
        out.push_back("\taddwfc\t" + reg.text + ", W");
        return;
    }
    // The assembler adds the two constants and low () trims the sum to a byte. C does not describe
    // the 16-bit sum after this form, so a caller that tests C needs a register for one of the
    // high bytes.
    out.push_back("\tmovlw\tlow ((" + ConstText(xh) + ") + (" + ConstText(yh) + "))");
    out.push_back("\tbtfsc\tSTATUS, C");
    out.push_back("\taddlw\t1");
}

// W = xh - yh - borrow (C clear); C is left clear when the whole subtraction borrowed.
void SubHigh(const Byte& xh, const Byte& yh, Lines& out) {
    // subwfb takes W and the borrow from the register, so y is loaded into W. C still holds the
    // low byte's borrow because loading does not change it.
    if (xh.kind == ByteKind::Reg) {
        Load(yh, out);
        out.push_back("\tQL?BK\t" + xh.text);
        out.push_back("\tsubwfb\t" + xh.text + ", W");
    } else if (yh.kind == ByteKind::Reg) {
        // With only y in a register the roles turn round: subfwb takes the register and the borrow
        // from W.
        Load(xh, out);
        out.push_back("\tQL?BK\t" + yh.text);
        out.push_back("\tsubfwb\t" + yh.text + ", W");
    } else {
        // Both constant: one of them goes through a work register, so that the borrow comes
        // out right too (a byte compared with a constant of 256 or more).
        out.push_back("\tmovlw\t" + ConstText(xh));
        // Byte 200 against 256 shows the case: the low bytes give 200 - 0 with no borrow, then 0 -
        // 1 borrows and leaves C clear, so 200 is below 256. QLX_R6 is overwritten here, so no bit
        // mask from ElementAddress may be waiting in it.
        out.push_back("\tmovwf\tQLX_R6");
        out.push_back("\tmovlw\t" + ConstText(yh));
        out.push_back("\tsubwfb\tQLX_R6, W");
    }
}

// Leaves C set when p >= q (unsigned 16-bit); ends in bank 0.
void CompareGeBytes(const Operand& p0, const Operand& q0, Lines& out) {
    const Operand p = AsBytes(p0, "QLX_R0", out);
    const Operand q = AsBytes(q0, "QLX_R1", out);
    Load(ByteOf(q, 0), out);
    OpW("sub", ByteOf(p, 0), out);
    if (ByteOf(p, 1).kind != ByteKind::Zero || ByteOf(q, 1).kind != ByteKind::Zero)
        SubHigh(ByteOf(p, 1), ByteOf(q, 1), out);
    out.push_back("\tQL?B0");
}

// Leaves Z set when p == q; ends in bank 0.
void CompareEqBytes(const Operand& p0, const Operand& q0, Lines& out) {
    const Operand p = AsBytes(p0, "QLX_R0", out);
    const Operand q = AsBytes(q0, "QLX_R1", out);
    Load(ByteOf(q, 0), out);
    OpW("xor", ByteOf(p, 0), out);
    out.push_back("\tQL?B0");
    if (ByteOf(p, 1).kind == ByteKind::Zero && ByteOf(q, 1).kind == ByteKind::Zero) return;
    out.push_back("\tlocal\tqldone");
    out.push_back("\tbnz\tqldone");
    Load(ByteOf(q, 1), out);
    OpW("xor", ByteOf(p, 1), out);
    out.push_back("\tQL?B0");
    out.push_back("qldone");
}

// Leaves C set when p >= q (unsigned 16-bit); ends in bank 0. A byte compared with a constant
// takes no high byte at run time: a constant above 255 decides at assembly time.
void CompareGe(const Operand& p0, const Operand& q0, Lines& out) {
    if (p0.kind == 'B' && q0.kind == 'C') {
        const std::string k = "((" + q0.ref + ") & 0xFFFF)";
        out.push_back("	if " + k + " == 0");
        out.push_back("	bsf	STATUS, C");
        out.push_back("	else");
        out.push_back("	if " + k + " > 0xFF");
        out.push_back("	bcf	STATUS, C");
        out.push_back("	else");
        out.push_back("	movlw	" + k);
        OpW("sub", ByteOf(p0, 0), out);
        out.push_back("	QL?B0");
        out.push_back("	endif");
        out.push_back("	endif");
        return;
    }
    if (p0.kind == 'C' && q0.kind == 'B') {
        // c >= b: c - b does not borrow; a constant above 255 is always the larger.
        const std::string k = "((" + p0.ref + ") & 0xFFFF)";
        out.push_back("	if " + k + " > 0xFF");
        out.push_back("	bsf	STATUS, C");
        out.push_back("	else");
        Load(ByteOf(q0, 0), out);
        out.push_back("	sublw	" + k);
        out.push_back("	QL?B0");
        out.push_back("	endif");
        return;
    }
    if (p0.kind == 'W' && q0.kind == 'C') {
        // A constant with a zero low byte needs only the high bytes.
        const std::string k = "((" + q0.ref + ") & 0xFFFF)";
        out.push_back("	if (" + k + " & 0xFF) == 0");
        out.push_back("	if " + k + " == 0");
        out.push_back("	bsf	STATUS, C");
        out.push_back("	else");
        out.push_back("	movlw	high " + k);
        OpW("sub", ByteOf(p0, 1), out);
        out.push_back("	QL?B0");
        out.push_back("	endif");
        out.push_back("	else");
        CompareGeBytes(p0, q0, out);
        out.push_back("	endif");
        return;
    }
    CompareGeBytes(p0, q0, out);
}

// Leaves Z set when p == q; ends in bank 0. A byte against a constant above 255 is unequal at
// assembly time; a value against 0 is tested without a constant.
void CompareEq(const Operand& p0, const Operand& q0, Lines& out) {
    if (p0.kind == 'C' && q0.kind != 'C') {
        CompareEq(q0, p0, out);
        return;
    }
    if ((p0.kind == 'B' || p0.kind == 'W') && q0.kind == 'C') {
        const std::string k = "((" + q0.ref + ") & 0xFFFF)";
        if (p0.kind == 'B') {
            out.push_back("	if " + k + " > 0xFF");
            out.push_back("	iorlw	1");
            out.push_back("	else");
        }
        out.push_back("	if " + k + " == 0");
        Load(ByteOf(p0, 0), out);
        if (p0.kind == 'W') OpW("or", ByteOf(p0, 1), out);
        out.push_back("	QL?B0");
        out.push_back("	else");
        CompareEqBytes(p0, q0, out);
        out.push_back("	endif");
        if (p0.kind == 'B') out.push_back("	endif");
        return;
    }
    CompareEqBytes(p0, q0, out);
}

// Negation is the complement plus 1, and the 1 reaches the high byte only when the low byte was 0,
// which negf shows in Z. The high byte is complemented first because comf also changes Z. For
// 0x0100 the high byte becomes 0xFE, the low byte stays 0, and the increment gives 0xFF00.
void NegateR0(Lines& out) {
    out.push_back("\tcomf\tQLX_R0 + 1, f");
    out.push_back("\tnegf\tQLX_R0");
    out.push_back("\tbtfsc\tSTATUS, Z");
    out.push_back("\tincf\tQLX_R0 + 1, f");
}

}  // namespace

// The scratch pair receives a full 16-bit value: a bit becomes 0 or 1 and a byte gets a high byte
// of 0. Values are unsigned, so there is no sign extension.
void LoadWord(const Operand& op, const std::string& scratch, Lines& out) {
    switch (op.kind) {
        case 'T':
            out.push_back("\tclrf\t" + scratch);
            out.push_back("\tclrf\t" + HighOf(scratch));
            out.push_back("\tQL?BK\t" + op.reg);
            out.push_back("\tbtfsc\t" + op.reg + ", " + op.bit);
            out.push_back("\tincf\t" + scratch + ", f");
            break;
        case 'C':
            out.push_back("\tQL?STK\t" + scratch + ", low (" + op.ref + ")");
            out.push_back("\tQL?STK\t" + HighOf(scratch) + ", high (" + op.ref + ")");
            break;
        case 'B':
            out.push_back("\tmovff\t" + op.ref + ", " + scratch);
            out.push_back("\tclrf\t" + HighOf(scratch));
            break;
        default:
            out.push_back("\tmovff\t" + op.ref + ", " + scratch);
            out.push_back("\tmovff\t" + HighOf(op.ref) + ", " + HighOf(scratch));
            break;
    }
}

// A narrower destination takes the low part: 0x0134 stored in a byte gives 0x34, and a bit takes
// bit 0. No flag says that something was cut off.
void StoreWord(const std::string& scratch, const Operand& dest, Lines& out) {
    if (dest.kind == 'T') {
        out.push_back("\tmovf\t" + scratch + ", W");
        StoreBitW(dest, out);
        return;
    }
    out.push_back("\tmovff\t" + scratch + ", " + dest.ref);
    if (dest.kind == 'W') out.push_back("\tmovff\t" + HighOf(scratch) + ", " + HighOf(dest.ref));
}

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
    AddHigh(ByteOf(x, 1), ByteOf(y, 1), out);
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
    SubHigh(ByteOf(x, 1), ByteOf(y, 1), out);
    StoreW(d, 1, out);
}

}  // namespace


namespace {

// A jump on a comparison of a byte with a constant or another byte by one of the unsigned
// compare-and-skip instructions (cpfseq, cpfsgt, cpfslt test a register against W), which skip
// the jump when the comparison fails: 3 or 4 words. The register is tested in place when it
// needs no bank select (the jump must leave with BSR 0); `general` writes the other form. No
// skip instruction fits = of a byte, nor < and > of two registers: false, nothing written.
bool SkipCompareJump(const std::string& name, const Operand& x, const Operand& y, const Operand& label,
                     const std::function<void()>& general, Lines& out) {
    static const std::map<std::string, std::string> kMirror = {{"CMPEQ", "CMPEQ"}, {"CMPNE", "CMPNE"},
                                                               {"CMPLT", "CMPGT"}, {"CMPGT", "CMPLT"},
                                                               {"CMPLE", "CMPGE"}, {"CMPGE", "CMPLE"}};
    if (x.kind == 'C' && y.kind == 'B') return SkipCompareJump(kMirror.at(name), y, x, label, general, out);
    if (x.kind != 'B' || (y.kind != 'B' && y.kind != 'C') || name == "CMPEQ") return false;
    const std::string jump = "\tQL?GOTO\t" + label.ref;
    if (y.kind == 'B') {
        // f op W with W = y: != skips on equal, <= on greater, >= on less.
        static const std::map<std::string, std::string> kSkip = {
            {"CMPNE", "cpfseq"}, {"CMPLE", "cpfsgt"}, {"CMPGE", "cpfslt"}};
        const auto skip = kSkip.find(name);
        if (skip == kSkip.end()) return false;
        Load(ByteOf(y, 0), out);
        out.push_back("\tQL?BK\t" + x.ref);
        out.push_back("\tif QLXPB == 0");
        out.push_back("\t" + skip->second + "\t" + x.ref);
        out.push_back(jump);
        out.push_back("\telse");
        general();
        out.push_back("\tendif");
        return true;
    }
    // Against a constant k: what happens when k is 0, 255 or more, and the skip and W otherwise.
    struct Form {
        const char* zero;  // "" the general form, "A" always jump, "N" never
        const char* high;  // when k > 255 (k >= 255 for <= and >)
        const char* skip;
        const char* w;
    };
    static const std::map<std::string, Form> kForms = {
        {"CMPNE", {"", "A", "cpfseq", "k"}},      // f != k
        {"CMPLE", {"", "A", "cpfsgt", "k"}},      // f <= k: skipped when f > k
        {"CMPGE", {"A", "N", "cpfslt", "k"}},     // f >= k: skipped when f < k
        {"CMPLT", {"N", "A", "cpfsgt", "k - 1"}},  // f < k is f <= k - 1
        {"CMPGT", {"", "N", "cpfslt", "k + 1"}},   // f > k is f >= k + 1
    };
    const Form& f = kForms.at(name);
    const std::string k = "((" + y.ref + ") & 0xFFFF)";
    const bool highFrom255 = name == "CMPLE" || name == "CMPGT";
    const auto act = [&](const std::string& what) {
        if (what == "A") out.push_back(jump);
        if (what == "N") out.push_back("\t; never");
    };
    const auto skipForm = [&] {
        std::string w = f.w;
        w.replace(0, 1, k);
        out.push_back("\tmovlw\tlow (" + w + ")");
        out.push_back("\tQL?BK\t" + x.ref);
        out.push_back("\tif QLXPB == 0");
        out.push_back(std::string("\t") + f.skip + "\t" + x.ref);
        out.push_back(jump);
        out.push_back("\telse");
        general();
        out.push_back("\tendif");
    };
    out.push_back("\tif " + k + (highFrom255 ? " >= 0xFF" : " > 0xFF"));
    act(f.high);
    out.push_back("\telse");
    if (*f.zero) {
        out.push_back("\tif " + k + " == 0");
        act(f.zero);
        out.push_back("\telse");
        skipForm();
        out.push_back("\tendif");
    } else {
        skipForm();
    }
    out.push_back("\tendif");
    return true;
}

}  // namespace

void GenComparison(const std::string& name, const Operand& x, const Operand& y, const Operand& d, Lines& out) {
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
    const auto flags = [&] {
        if (rule.equality)
            CompareEq(p, q, out);
        else
            CompareGe(p, q, out);
    };
    if (d.kind == 'L') {
        const auto general = [&] {
            flags();
            out.push_back(std::string("\tQL?J") + rule.test + "\t" + d.ref);
        };
        if (!SkipCompareJump(name, x, y, d, general, out)) general();
        return;
    }
    flags();
    FlagToW(rule.test, out);
    StoreFlagValue(d, out);
}

void GenTruthJump(bool whenTrue, const Operand& y, const Operand& label, Lines& out) {
    if (y.kind == 'T') {
        // A bit in the access bank or bank 0 is tested in place.
        out.push_back("\tQL?BK\t" + y.reg);
        // The generator knows the register only by name, so the assembler picks the arm. In the
        // other arm the bit is read while its bank is selected and kept in Z across the return to
        // bank 0.
        out.push_back("\tif QLXPB == 0");
        out.push_back(std::string("\tQL?JB") + (whenTrue ? "S" : "C") + "\t" + y.reg + ", " + y.bit + ", " + label.ref);
        out.push_back("\telse");
        Truth(y, out);
        out.push_back("\tQL?B0");
        out.push_back(std::string("\tQL?J") + (whenTrue ? "NZ" : "Z") + "\t" + label.ref);
        out.push_back("\tendif");
        return;
    }
    Truth(y, out);
    out.push_back("\tQL?B0");
    out.push_back(std::string("\tQL?J") + (whenTrue ? "NZ" : "Z") + "\t" + label.ref);
}

void GenAbs(const Operand& y, const Operand& d, Lines& out) {
    LoadWord(y, "QLX_R0", out);
    out.push_back("\tlocal\tqlpositive");
    // Bit 15 is the sign. A byte operand has been widened with zeros, so 0xFF stays 255. The value
    // 0x8000 negates to itself.
    out.push_back("\tbtfss\tQLX_R0 + 1, 7");
    out.push_back("\tbra\tqlpositive");
    NegateR0(out);
    out.push_back("qlpositive");
    StoreWord("QLX_R0", d, out);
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
            out.push_back("\tmovff\t" + b.text + ", " + reg);
        }
    }
}

namespace {

// A FOR step of a bit counter: the counter changes by the step's bit 0, and the loop goes on
// unless the sum or difference leaves 0..1: when the step is 0, or the step is 1 and the
// counter was 0 (up) or 1 (down).
void GenNextBit(bool down, const Operand& x, const Operand& y, const Operand& label, Lines& out) {
    LoadWord(y, "QLX_R1", out);
    out.push_back("\tQL?B0");
    out.push_back("\tclrf\tQLX_R4");
    // QLX_R4 bit 0 is the flag to go on. It starts set only if the step has no bits above bit 0,
    // so a step of 2 or more ends the loop.
    out.push_back("\tmovf\tQLX_R1, W");
    out.push_back("\tandlw\t0xFE");
    out.push_back("\tiorwf\tQLX_R1 + 1, W");
    out.push_back("\tbtfsc\tSTATUS, Z");
    out.push_back("\tbsf\tQLX_R4, 0");
    // W becomes 1 when the counter stands at its last value, 1 going up or 0 going down. The AND
    // with the step then clears the flag: going up from 1 with step 1 gives 1 AND 1, so the loop
    // ends.
    out.push_back(down ? "\tmovlw\t1" : "\tmovlw\t0");
    out.push_back("\tQL?BK\t" + x.reg);
    out.push_back("\tbtfsc\t" + x.reg + ", " + x.bit);
    out.push_back(down ? "\tmovlw\t0" : "\tmovlw\t1");
    out.push_back("\tandwf\tQLX_R1, W");
    out.push_back("\tbtfss\tSTATUS, Z");
    out.push_back("\tbcf\tQLX_R4, 0");
    // An odd step flips the counter bit through an XOR with its mask, also on the pass that ends
    // the loop. The decision must already be in QLX_R4, because the old counter value is gone
    // after this.
    out.push_back("\tmovlw\t1 << (" + x.bit + ")");
    out.push_back("\tbtfsc\tQLX_R1, 0");
    out.push_back("\txorwf\t" + x.reg + ", f");
    out.push_back("\tQL?B0");
    out.push_back("\tQL?JBS\tQLX_R4, 0, " + label.ref);
}

}  // namespace

bool GenNext(const Operand& x, const Operand& y, const Operand& label, Lines& out) {
    if (x.kind == 'T') {
        GenNextBit(false, x, y, label, out);
        return true;
    }
    if (x.kind != 'B' && x.kind != 'W') return false;
    const bool byteByWord = x.kind == 'B' && y.kind == 'W';
    Operand step = y;
    if (byteByWord) {
        // A byte counter stepped by a word of 256 or more always carries out of the byte.
        out.push_back("\tlocal\tqlexit");
        out.push_back("\tQL?BK\t" + HighOf(y.ref));
        out.push_back("\tmovf\t" + HighOf(y.ref) + ", f");
        out.push_back("\tQL?B0");
        out.push_back("\tbnz\tqlexit");
        step = Register('B', y.ref);
    }
    if (x.kind == 'B' && y.kind == 'C') {
        // The carry out of the byte addition ends the loop; a step of 256 or more always does.
        out.push_back("\tif high (" + y.ref + ") == 0");
        out.push_back("\tif low (" + y.ref + ") == 1");
        On("incf", x.ref, ", f", out);
        out.push_back("\telse");
        out.push_back("\tmovlw\tlow (" + y.ref + ")");
        On("addwf", x.ref, ", f", out);
        out.push_back("\tendif");
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JNC\t" + label.ref);
        out.push_back("\telse");
        out.push_back("\tmovlw\tlow (" + y.ref + ")");
        out.push_back("\tQL?BK\t" + x.ref);
        out.push_back("\taddwf\t" + x.ref + ", f");
        out.push_back("\tQL?B0");
        out.push_back("\tendif");
        return true;
    }
    if (x.kind == 'W' && y.kind == 'C') {
        // A step of 1: Z after the high byte's increment tells the counter went round to 0.
        out.push_back("\tif ((" + y.ref + ") & 0xFFFF) == 1");
        On("incf", x.ref, ", f", out);
        On("btfsc\tSTATUS, Z\n\tincf", HighOf(x.ref), ", f", out);
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JNZ\t" + label.ref);
        out.push_back("\telse");
    }
    // x = x + step; the sum is below the step exactly when the addition carried (the general
    // form: the in-place one leaves C alone for a step of 0).
    GenAddGeneral(x, step, x, out);
    out.push_back("\tQL?B0");
    out.push_back("\tQL?JNC\t" + label.ref);
    if (x.kind == 'W' && y.kind == 'C') out.push_back("\tendif");
    if (byteByWord) out.push_back("qlexit");
    return true;
}

bool GenNextm(const Operand& x, const Operand& y, const Operand& label, Lines& out) {
    if (x.kind == 'T') {
        GenNextBit(true, x, y, label, out);
        return true;
    }
    if (x.kind != 'B' && x.kind != 'W') return false;
    // x - y borrows exactly when y > x; a byte counter with a word step compares the whole
    // word first.
    if (x.kind == 'B' && y.kind != 'B') {
        CompareGe(x, y, out);
        out.push_back("\tclrf\tQLX_R2");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tincf\tQLX_R2, f");
        GenSub(x, y, x, out);
        out.push_back("\tQL?B0");
        out.push_back("\tQL?JBS\tQLX_R2, 0, " + label.ref);
        return true;
    }
    GenSubGeneral(x, y, x, out);  // its borrow decides: the in-place form leaves C alone for 0
    out.push_back("\tQL?B0");
    out.push_back("\tQL?JC\t" + label.ref);
    return true;
}

void GenPin(const std::string& name, const Operand& pin, Lines& out) {
    if (pin.kind == 'C') {
        out.push_back("\tQL?PIN" + name + "\t" + pin.ref);
        return;
    }
    if (pin.kind == 'T') {
        out.push_back("\tQL?PBIT" + name + "\t" + pin.reg + ", " + pin.bit);
        return;
    }
    // A word of 256 or more names no pin: the routine gets a number above 15.
    Load(ByteOf(pin, 0), out);
    // Without this test a word of 0x0103 would act on pin 3. The nonzero high byte replaces the
    // number in W with 0xFF, so W has to survive the bank selection.
    if (pin.kind == 'W') {
        out.push_back("\tQL?BK\t" + HighOf(pin.ref));
        out.push_back("\tmovf\t" + HighOf(pin.ref) + ", f");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tmovlw\t0xFF");
    }
    out.push_back("\tQL?B0");
    out.push_back("\tQL?CALL\tQLX_PIN" + name);
}

// ---- Array elements ---------------------------------------------------------------------------

namespace {

// FSR0 = the register of array[index]. The index is read first (into QLX_R0); a constant
// index is resolved by the assembler. For a bit array the result is the bit's number when the
// index is constant, else "" and QLX_R6 holds the bit's mask.
std::string ElementAddress(const Operand& array, const Operand& index, Lines& out) {
    if (array.kind == 'T') {
        if (index.kind == 'C') {
            // Bits are numbered through the whole RAM. Register 0x20, bit 3 and index 10 give 256
            // + 3 + 10 = 269: shifted right by 3 that is register 0x21, and the low three bits
            // name bit 5.
            const std::string bitAddress = "((" + array.reg + ") * 8 + (" + array.bit + ") + (" + index.ref + "))";
            out.push_back("\tlfsr\t0, (" + bitAddress + " >> 3) & 0xFFF");
            return "(" + bitAddress + " & 7)";
        }
        LoadWord(index, "QLX_R0", out);
        // The array may start in the middle of a register, so its first bit number is added to the
        // index, with the carry into the high byte. QLX_R1 passes the base register to QLX_ABIT.
        out.push_back("\tmovlw\t" + array.bit);
        out.push_back("\taddwf\tQLX_R0, f");
        out.push_back("\tmovlw\t0");
        out.push_back("\taddwfc\tQLX_R0 + 1, f");
        out.push_back("\tQL?STK\tQLX_R1, low (" + array.reg + ")");
        out.push_back("\tQL?STK\tQLX_R1 + 1, high (" + array.reg + ")");
        out.push_back("\tQL?CALL\tQLX_ABIT");
        return "";
    }
    const std::string size = array.kind == 'W' ? "2" : "1";
    if (index.kind == 'C') {
        out.push_back("\tlfsr\t0, ((" + array.ref + ") + (" + index.ref + ") * " + size + ") & 0xFFF");
        return "";
    }
    LoadWord(index, "QLX_R0", out);
    if (array.kind == 'W') {
        // Words take two registers, so the index is doubled. C is cleared first because rlcf
        // shifts it into bit 0.
        out.push_back("\tbcf\tSTATUS, C");
        out.push_back("\trlcf\tQLX_R0, f");
        out.push_back("\trlcf\tQLX_R0 + 1, f");
    }
    // The carry of the low addition must last until addwfc; movwf and movlw do not touch it.
    // Offset 0x0120 on base 0x01F0 gives low byte 0x10 with a carry, then 1 + 1 + 1 = 3, so FSR0
    // is 0x0310.
    out.push_back("\tmovlw\tlow (" + array.ref + ")");
    out.push_back("\taddwf\tQLX_R0, W");
    out.push_back("\tmovwf\tFSR0L");
    out.push_back("\tmovlw\thigh (" + array.ref + ")");
    out.push_back("\taddwfc\tQLX_R0 + 1, W");
    out.push_back("\tmovwf\tFSR0H");
    return "";
}

}  // namespace

namespace {

void GenArrayStoreGeneral(const Operand& value, const Operand& array, const Operand& index, Lines& out) {
    // A value in a variable is taken before FSR0 is set, so that even FSR0 itself can be stored.
    if (value.kind != 'C') {
        if (array.kind == 'W') {
            LoadWord(value, "QLX_R4", out);
        } else if (value.kind == 'T') {
            AsBytes(value, "QLX_R4", out);
        } else {
            out.push_back("\tmovff\t" + value.ref + ", QLX_R4");
        }
    }
    const std::string bit = ElementAddress(array, index, out);
    if (array.kind == 'T') {
        const bool constant = value.kind == 'C';
        if (!bit.empty()) {
            if (constant) {
                out.push_back("\tif ((" + value.ref + ") & 1)");
                out.push_back("\tbsf\tINDF0, " + bit);
                out.push_back("\telse");
                out.push_back("\tbcf\tINDF0, " + bit);
                out.push_back("\tendif");
            } else {
                out.push_back("\tbtfsc\tQLX_R4, 0");
                out.push_back("\tbsf\tINDF0, " + bit);
                out.push_back("\tbtfss\tQLX_R4, 0");
                out.push_back("\tbcf\tINDF0, " + bit);
            }
        } else {
            out.push_back("\tmovf\tQLX_R6, W");
            if (constant) {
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
        return;
    }
    if (value.kind == 'C') {
        out.push_back("\tmovlw\tlow (" + value.ref + ")");
        out.push_back(array.kind == 'W' ? "\tmovwf\tPOSTINC0" : "\tmovwf\tINDF0");
        if (array.kind == 'W') {
            out.push_back("\tmovlw\thigh (" + value.ref + ")");
            out.push_back("\tmovwf\tINDF0");
        }
        return;
    }
    out.push_back(array.kind == 'W' ? "\tmovff\tQLX_R4, POSTINC0" : "\tmovff\tQLX_R4, INDF0");
    if (array.kind == 'W') out.push_back("\tmovff\tQLX_R4 + 1, INDF0");
}

void GenArrayLoadGeneral(const Operand& array, const Operand& index, const Operand& dest, Lines& out) {
    const std::string bit = ElementAddress(array, index, out);
    if (array.kind == 'T' && !bit.empty()) {
        out.push_back("\tmovlw\t0");
        out.push_back("\tbtfsc\tINDF0, " + bit);
        out.push_back("\tmovlw\t1");
    } else if (array.kind == 'T') {
        out.push_back("\tmovf\tINDF0, W");
        out.push_back("\tandwf\tQLX_R6, W");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tmovlw\t1");
    } else if (dest.kind == 'T') {
        out.push_back("\tmovf\tINDF0, W");
    } else {
        // Straight from the element into the destination, whatever their banks.
        out.push_back("\tmovff\t" + std::string(array.kind == 'W' ? "POSTINC0" : "INDF0") + ", " + dest.ref);
        if (dest.kind == 'W') {
            if (array.kind == 'W')
                out.push_back("\tmovff\tINDF0, " + HighOf(dest.ref));
            else
                ClearHigh(dest, out);
        }
        return;
    }
    StoreFlagValue(dest, out);
}

// ---- Array elements at a byte index ----------------------------------------------------------
// A byte or word array at a byte index: the index goes straight into W after FSR0 is set. A
// byte element is reached through PLUSW0, which adds W as a signed number: FSR0 points 128
// bytes past the array and W is the index minus 128 (its top bit flipped), so that every index
// 0..255 reaches array + index over any bank boundary. A word element's address array + 2 x
// index is formed once in FSR0 (the index's top bit shifted into FSR0H, then the array added);
// an array that starts at or below QLX_PAGE0_LAST (set by QLX18.LIB: the access bank's range,
// which the library's RAM follows) ends in the first 256 bytes of RAM, so FSR0H is 0 and FSR0L
// the low byte of the sum, as an index past its end stays there. Registers the forms read or
// write after FSR0 is set must not be FSR0's own (or W): the assembler then takes the general
// forms.

bool ShortElement(const Operand& array, const Operand& index) {
    return (array.kind == 'B' || array.kind == 'W') && index.kind == 'B';
}

// An assembly-time test that register `reg` is none of W, INDF0, POSTINC0, POSTDEC0, PREINC0,
// PLUSW0, FSR0H and FSR0L.
std::string ApartFromFsr0(const std::string& reg) {
    return "((((" + reg + ") & 0xFFF) < 0xFE8) || (((" + reg + ") & 0xFFF) > 0xFEF))";
}

// FSR0 and W for the element of a byte array (PLUSW0) or FSR0 alone for a word array (INDF0).
void ShortElementAddress(const Operand& array, const Operand& index, Lines& out) {
    if (array.kind == 'B') {
        out.push_back("\tlfsr\t0, ((" + array.ref + ") + 0x80) & 0xFFF");
        Load(ByteOf(index, 0), out);
        out.push_back("\txorlw\t0x80");
        return;
    }
    out.push_back("\tclrf\tFSR0H");
    Load(ByteOf(index, 0), out);
    out.push_back("\taddwf\t" + index.ref + ", W");
    out.push_back("\tif (" + array.ref + ") > QLX_PAGE0_LAST");
    out.push_back("\trlcf\tFSR0H, f");
    out.push_back("\tendif");
    out.push_back("\taddlw\tlow (" + array.ref + ")");
    out.push_back("\tmovwf\tFSR0L");
    out.push_back("\tif (" + array.ref + ") > QLX_PAGE0_LAST");
    out.push_back("\tmovlw\thigh (" + array.ref + ")");
    out.push_back("\taddwfc\tFSR0H, f");
    out.push_back("\tendif");
}

}  // namespace

void GenArrayStore(const Operand& value, const Operand& array, const Operand& index, Lines& out) {
    if (!ShortElement(array, index) || value.kind == 'T') {
        GenArrayStoreGeneral(value, array, index, out);
        return;
    }
    std::string cond = ApartFromFsr0(index.ref);
    if (value.kind != 'C') cond += " && " + ApartFromFsr0(value.ref);
    if (value.kind == 'W' && array.kind == 'W') cond += " && " + ApartFromFsr0(HighOf(value.ref));
    out.push_back("\tif " + cond);
    if (array.kind == 'B') {
        std::string from = value.ref;
        if (value.kind == 'C') {
            out.push_back("\tQL?STK\tQLX_R4, low (" + value.ref + ")");
            from = "QLX_R4";
        }
        ShortElementAddress(array, index, out);
        out.push_back("\tmovff\t" + from + ", PLUSW0");
    } else {
        ShortElementAddress(array, index, out);
        for (int i = 0; i < 2; ++i) {
            const std::string to = i == 0 ? "POSTINC0" : "INDF0";
            const Byte b = ByteOf(value, i);
            if (b.kind == ByteKind::Reg) {
                out.push_back("\tmovff\t" + b.text + ", " + to);
            } else if (b.kind == ByteKind::Zero) {
                out.push_back("\tclrf\t" + to);
            } else {
                out.push_back("\tmovlw\t" + b.text);
                out.push_back("\tmovwf\t" + to);
            }
        }
    }
    out.push_back("\tQL?B0");
    out.push_back("\telse");
    GenArrayStoreGeneral(value, array, index, out);
    out.push_back("\tendif");
}

void GenArrayLoad(const Operand& array, const Operand& index, const Operand& dest, Lines& out) {
    if (!ShortElement(array, index) || dest.kind == 'T') {
        GenArrayLoadGeneral(array, index, dest, out);
        return;
    }
    std::string cond = ApartFromFsr0(index.ref);
    if (array.kind == 'W' && dest.kind == 'W') cond += " && " + ApartFromFsr0(dest.ref);
    out.push_back("\tif " + cond);
    ShortElementAddress(array, index, out);
    if (array.kind == 'B') {
        out.push_back("\tmovff\tPLUSW0, " + dest.ref);
        if (dest.kind == 'W') ClearHigh(dest, out);
    } else if (dest.kind == 'W') {
        out.push_back("\tmovff\tPOSTINC0, " + dest.ref);
        out.push_back("\tmovff\tINDF0, " + HighOf(dest.ref));
    } else {
        out.push_back("\tmovff\tINDF0, " + dest.ref);
    }
    out.push_back("\tQL?B0");
    out.push_back("\telse");
    GenArrayLoadGeneral(array, index, dest, out);
    out.push_back("\tendif");
}

// ---- Tables -----------------------------------------------------------------------------------

namespace {

// QLX_T = index; a jump to `end` when it is not below `count`.
void IndexBelowCount(const Operand& index, const Operand& count, const Operand& end, Lines& out) {
    // The index is copied because the table code shifts it or counts it down. Falling through
    // means that C is clear and the index is below `count`, which GenBranch needs for its first
    // shift and GenLookup needs to be sure that a step will match.
    const Operand t = Register('W', "QLX_T");
    GenMove(index, t, out);
    out.push_back("\tQL?B0");
    CompareGe(t, count, out);
    out.push_back("\tQL?JC\t" + end.ref);
}

void CountDownT(Lines& out) {
    out.push_back("\tdecf\tQLX_T, f");
    // On PIC18 decf clears C only when it borrows, that is when the low byte was 0. So 0x0100
    // becomes 0x00FF.
    out.push_back("\tbtfss\tSTATUS, C");
    out.push_back("\tdecf\tQLX_T + 1, f");
}

}  // namespace

// The steps are gotos of 4 bytes each right after the command: the index picks one through
// PCLATU:PCLATH:PCL.
void GenBranch(const Operand& index, const Operand& count, const Operand& end, Lines& out) {
    // An index is multiplied by 4 in 16 bits. With 16383 labels the highest index, 16382, gives
    // 65528, which still fits.
    out.push_back("\tif (" + count.ref + ") > 16383");
    out.push_back("\terror\t\"BRANCH with more than 16383 labels\"");
    out.push_back("\tendif");
    out.push_back("\tlocal\tqltab");
    IndexBelowCount(index, count, end, out);
    out.push_back("\trlcf\tQLX_T, f");  // C is clear: the index was below the count
    out.push_back("\trlcf\tQLX_T + 1, f");
    // The first doubling cannot overflow under the label limit, so C is clear again for the second
    // one.
    out.push_back("\trlcf\tQLX_T, f");
    out.push_back("\trlcf\tQLX_T + 1, f");
    // PCLATU gets its base value before the addition, and the carry out of the middle byte is
    // added to it afterwards. Table 0x1FFF0 with index 5 adds 20 and gives 0x20004, so the upper
    // byte does change.
    out.push_back("\tmovlw\tupper (qltab)");
    out.push_back("\tmovwf\tPCLATU");
    out.push_back("\tmovlw\tlow (qltab)");
    out.push_back("\taddwf\tQLX_T, f");
    out.push_back("\tmovlw\thigh (qltab)");
    out.push_back("\taddwfc\tQLX_T + 1, W");
    out.push_back("\tmovwf\tPCLATH");
    out.push_back("\tbtfsc\tSTATUS, C");
    out.push_back("\tincf\tPCLATU, f");
    out.push_back("\tmovf\tQLX_T, W");
    // Writing PCL makes the jump and takes PCLATH and PCLATU with it, so it has to be last.
    out.push_back("\tmovwf\tPCL");
    out.push_back("qltab");
}

// The head multiplies the index by 4, so a step may be nothing but this one goto; an extra
// instruction would shift all later entries.
void GenBranchStep(const Operand& label, Lines& out) { out.push_back("\tgoto\t" + label.ref); }

void GenLookup(const Operand& index, const Operand& count, const Operand& end, const Operand& dest, Lines& out) {
    out.push_back("\tlocal\tqltab");
    IndexBelowCount(index, count, end, out);
    out.push_back("\tcall\tqltab");
    GenMove(Register('W', "QLX_R0"), dest, out);
    out.push_back("\tQL?B0");
    out.push_back("\tQL?GOTO\t" + end.ref);  // over the steps: bra when in reach
    out.push_back("qltab");
}

void GenLookupStep(const Operand& value, Lines& out) {
    out.push_back("\tlocal\tqlnext");
    // QLX_T tells how many steps are still to be passed. With index 2 the first two steps count it
    // down to 0, and the third loads its value and returns.
    TestT(out);
    out.push_back("\tbnz\tqlnext");
    GenMove(value, Register('W', "QLX_R0"), out);
    out.push_back("\tQL?B0");
    out.push_back("\treturn");
    out.push_back("qlnext");
    CountDownT(out);
}

// LOOKUP into a byte or bit: a call of a computed jump into one retlw per value, so the time is
// the same for every index. The index (below the count, at most 255 of them) is doubled, as
// PIC18 addresses count bytes, and added to the table's full address in PCLATU:PCLATH:PCL, so the
// table may lie anywhere. The jumps to `end`, which follows the table, pick their form by the
// count: the assembler knows it in both passes. Into a word (or with more values) the steps of
// GenLookup, which keep the high bytes; QLXLUW tells the steps which.
void GenLookupTable(const Operand& index, const Operand& count, const Operand& end, const Operand& dest,
                    Lines& out) {
    const std::string n = "((" + count.ref + ") & 0xFFFF)";
    const auto table = [&](const Operand& at) {
        out.push_back("\tlocal\tqltab, qlvalues");
        // At most 12 words lie between the branch and the table, one per value in it.
        out.push_back("\tif " + n + " < D'100'");
        out.push_back("\tbc\t" + end.ref);
        out.push_back("\telse");
        out.push_back("\tbnc\t$ + 6");
        out.push_back("\tgoto\t" + end.ref);
        out.push_back("\tendif");
        out.push_back("\trcall\tqltab");
        StoreFlagValue(dest, out);
        out.push_back("\tQL?B0");
        out.push_back("\tif " + n + " < D'1000'");
        out.push_back("\tbra\t" + end.ref);
        out.push_back("\telse");
        out.push_back("\tgoto\t" + end.ref);
        out.push_back("\tendif");
        out.push_back("qltab");
        out.push_back("\tif QLX_CODE_END > 0xFFFF");
        out.push_back("\tmovlw\tupper (qlvalues)");
        out.push_back("\tmovwf\tPCLATU");
        out.push_back("\tendif");
        out.push_back("\tmovlw\thigh (qlvalues)");
        out.push_back("\tmovwf\tPCLATH");
        // W = 2 * index; past 127 the doubling carries into PCLATH.
        out.push_back("\tif " + n + " > D'128'");
        out.push_back("\tbcf\tSTATUS, C");
        On("rlcf", ByteOf(at, 0).text, ", W", out);
        out.push_back("\tQL?B0");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tincf\tPCLATH, f");
        out.push_back("\telse");
        On("rlncf", ByteOf(at, 0).text, ", W", out);
        out.push_back("\tQL?B0");
        out.push_back("\tendif");
        out.push_back("\taddlw\tlow (qlvalues)");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tincf\tPCLATH, f");
        out.push_back("\tif QLX_CODE_END > 0xFFFF");
        out.push_back("\tbtfsc\tSTATUS, C");
        out.push_back("\tincf\tPCLATU, f");
        out.push_back("\tendif");
        out.push_back("\tmovwf\tPCL");
        out.push_back("qlvalues");
    };
    GenRetlwLookup(index, count, dest, [&] { GenLookup(index, count, end, dest, out); }, CompareGe, table, out);
}

void GenLookupTableStep(const Operand& value, Lines& out) {
    GenRetlwStep(value, [&] { GenLookupStep(value, out); }, out);
}

void GenLookdown(const Operand& x, const Operand& count, const Operand& end, const std::string& code,
                 const Operand& dest, Lines& out) {
    out.push_back("\tlocal\tqltab");
    GenMove(x, Register('W', "QLX_R4"), out);
    out.push_back("\tQL?B0");
    out.push_back("\tclrf\tQLX_T");
    out.push_back("\tclrf\tQLX_T + 1");
    out.push_back("QLXLDOP = " + code);
    out.push_back("QLXLDN = " + count.ref);
    out.push_back("\tif (" + count.ref + ") > 0");
    out.push_back("\tcall\tqltab");
    out.push_back("\tQL?JBS\tQLX_T + 1, 7, " + end.ref);
    GenMove(Register('W', "QLX_T"), dest, out);
    out.push_back("\tQL?B0");
    out.push_back("\tendif");
    out.push_back("\tQL?GOTO\t" + end.ref);  // over the steps: bra when in reach
    out.push_back("qltab");
}

void GenLookdownStep(const Operand& value, Lines& out) {
    // The order is the numbering of the comparison codes, from 0 for CMPEQ to 5 for CMPGE, so it
    // must not be changed alone.
    static const char* const kCodes[] = {"CMPEQ", "CMPNE", "CMPGT", "CMPLT", "CMPLE", "CMPGE"};
    out.push_back("\tlocal\tqlfound, qlnext");
    Operand found = LabelOperand();
    found.ref = "qlfound";
    const Operand x = Register('W', "QLX_R4");
    // gpasm 1.4 has no elif: one nested if per code.
    for (int i = 0; i < 6; ++i) {
        out.push_back("\tif QLXLDOP == " + std::to_string(i));
        GenComparison(kCodes[i], x, value, found, out);
        out.push_back("\telse");
    }
    out.push_back("\terror\t\"comparison code out of range 0..5\"");
    for (int i = 0; i < 6; ++i) out.push_back("\tendif");
    out.push_back("\tQL?B0");
    // No match: the jump passes over the return. On a match QLX_T still holds this value's
    // position, counted from 0, and the return hands it to the head.
    out.push_back("\tbra\tqlnext");
    out.push_back("qlfound");
    out.push_back("\treturn");
    out.push_back("qlnext");
    // infsnz skips the next instruction unless the low byte wrapped to 0, so the high byte grows
    // only then.
    out.push_back("\tinfsnz\tQLX_T, f");
    out.push_back("\tincf\tQLX_T + 1, f");
    // The count falls during assembly, once per step. Only the last value's step gets the ending,
    // which marks QLX_T as not found and returns; without it, execution would run past the table.
    out.push_back("QLXLDN = QLXLDN - 1");
    out.push_back("\tif QLXLDN == 0");
    out.push_back("\tsetf\tQLX_T + 1");
    out.push_back("\treturn");
    out.push_back("\tendif");
}

// ---- Memory -----------------------------------------------------------------------------------

void GenPeek(const Operand& address, const Operand& dest, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    out.push_back("\tmovff\tQLX_R0, FSR0L");
    out.push_back("\tmovff\tQLX_R0 + 1, FSR0H");
    // The byte passes through QLX_R1 so that GenMove can deliver it to a bit, byte or word alike.
    out.push_back("\tmovff\tINDF0, QLX_R1");
    GenMove(Register('B', "QLX_R1"), dest, out);
}

void GenPoke(const Operand& address, const Operand& value, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    LoadWord(value, "QLX_R1", out);
    // Both operands are read before FSR0 is loaded, so an operand held in FSR0 still gives its old
    // value. Only the low byte of the value is written.
    out.push_back("\tmovff\tQLX_R0, FSR0L");
    out.push_back("\tmovff\tQLX_R0 + 1, FSR0H");
    out.push_back("\tmovff\tQLX_R1, INDF0");
}

// ---- Division and remainder by a constant power of two ----------------------------------------

namespace {

bool DivInlineKinds(const Operand& x, const Operand& y, const Operand& d) {
    return y.kind == 'C' && (x.kind == 'B' || x.kind == 'W') && (d.kind == 'B' || d.kind == 'W');
}

// Register `reg` (a byte, or a word when `word`) shifted right by `count` bits in place.
void ShiftRightInPlace(const std::string& reg, bool word, int count, Lines& out) {
    for (int i = 0; i < count; ++i) {
        out.push_back("\tbcf\tSTATUS, C");
        if (word) On("rrcf", HighOf(reg), ", f", out);
        On("rrcf", reg, ", f", out);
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

bool MulIntoByteInline(const Operand& x, const Operand& y, const Operand& d) {
    return d.kind == 'B' && y.kind == 'C' && (x.kind == 'B' || x.kind == 'W');
}

bool MulByHardware(const Operand& x, const Operand& y, const Operand& d) {
    const bool factor = x.kind == 'B' || x.kind == 'W';
    if (!factor || (d.kind != 'B' && d.kind != 'W')) return false;
    if (y.kind == 'C') return true;
    return (y.kind == 'B' || y.kind == 'W') && (d.kind == 'B' || (x.kind == 'B' && y.kind == 'B'));
}

namespace {

// d (a word) = x (a byte or word) * the constant k, from at most three hardware products. The
// factor's bytes are all read before d is written, so d may be x itself.
void MulWordByConstant(const Operand& x, const std::string& k, const Operand& d, Lines& out) {
    const std::string high = "high (" + k + ")", low = "low (" + k + ")";
    out.push_back("\tif (" + high + ") == 0");
    if (x.kind == 'B') {
        Load(ByteOf(x, 0), out);
        out.push_back("\tmullw\t" + low);
        out.push_back("\tmovff\tPRODL, " + d.ref);
        out.push_back("\tmovff\tPRODH, " + HighOf(d.ref));
    } else {
        Load(ByteOf(x, 1), out);
        out.push_back("\tmullw\t" + low);
        out.push_back("\tmovff\tPRODL, " + HighOf(d.ref));
        Load(ByteOf(x, 0), out);
        out.push_back("\tmullw\t" + low);
        out.push_back("\tmovff\tPRODL, " + d.ref);
        out.push_back("\tmovf\tPRODH, W");
        On("addwf", HighOf(d.ref), ", f", out);
    }
    out.push_back("\telse");
    // The high byte gathers in QLX_R0: low (x0 * k1) + low (x1 * k0) + high (x0 * k0).
    Load(ByteOf(x, 0), out);
    out.push_back("\tmullw\t" + high);
    out.push_back("\tmovff\tPRODL, QLX_R0");
    if (x.kind == 'W') {
        Load(ByteOf(x, 1), out);
        out.push_back("\tmullw\t" + low);
        out.push_back("\tmovf\tPRODL, W");
        out.push_back("\taddwf\tQLX_R0, f");
    }
    Load(ByteOf(x, 0), out);
    out.push_back("\tmullw\t" + low);
    out.push_back("\tmovf\tPRODH, W");
    out.push_back("\taddwf\tQLX_R0, W");
    out.push_back("\tmovff\tPRODL, " + d.ref);
    StoreW(d, 1, out);
    out.push_back("\tendif");
}

// d = x * y by the hardware multiplier (the kinds of MulByHardware).
void MulByHardwareInline(const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    if (y.kind == 'C' && d.kind == 'W') {
        MulWordByConstant(x, y.ref, d, out);
        return;
    }
    // Into a byte only the low bytes of the factors count; two bytes give the whole word.
    Load(ByteOf(x, 0), out);
    if (y.kind == 'C')
        out.push_back("\tmullw\tlow (" + y.ref + ")");
    else
        On("mulwf", ByteOf(y, 0).text, "", out);
    out.push_back("\tmovff\tPRODL, " + d.ref);
    if (d.kind == 'W') out.push_back("\tmovff\tPRODH, " + HighOf(d.ref));
}

}  // namespace

void GenMul(const Operand& x0, const Operand& y0, const Operand& d, Lines& out) {
    const bool swap = x0.kind == 'C' && y0.kind != 'C';
    const Operand& x = swap ? y0 : x0;
    const Operand& y = swap ? x0 : y0;
    if (MulIntoByteInline(x, y, d)) {
        // Only the low bytes of the factors reach the low byte of the product.
        Load(ByteOf(x, 0), out);
        out.push_back("\tmullw\tlow (" + y.ref + ")");
        out.push_back("\tmovf\tPRODL, W");
        StoreW(d, 0, out);
        return;
    }
    const auto routine = [&] { GenRoutine("QLX_MUL", "QLX_R2", {x0, y0}, d, out); };
    if (!MulByHardware(x, y, d)) {
        routine();
        return;
    }
    // The routine leaves the 32-bit product for DIV32; a program without DIV32 needs none.
    out.push_back("\tifdef\tQLX_DIV32_USED");
    routine();
    out.push_back("\telse");
    MulByHardwareInline(x, y, d, out);
    out.push_back("\tendif");
}

void GenUminus(const Operand& y, const Operand& d, Lines& out) {
    LoadWord(y, "QLX_R0", out);
    NegateR0(out);
    StoreWord("QLX_R0", d, out);
}

}  // namespace genmac::pic18
