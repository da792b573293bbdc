// genmac_code14.cpp: the code templates both 14-bit cores write alike (genmac_code14.h); the
// bank helpers they name (QL?BK, ...) are each core's library macros, and each core writes its
// jumps to labels inside a macro (LocalJump).
#include "libgen/pic14/genmac_code14.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "libgen/groups/genmac_bytes.h"
#include "libgen/groups/genmac_groups.h"
#include "libgen/pic14/genmac_code.h"

namespace genmac {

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

// QLX_T = index; a jump to `end` when it is not below `count`.
void IndexBelowCount(const Operand& index, const Operand& count, const Operand& end, Lines& out) {
    const Operand t = Register('W', "QLX_T");
    GenMove(index, t, out);
    out.push_back("\tQL?B0");
    CompareGe(t, count, out);
    out.push_back("\tQL?JC\t" + end.ref);
}

void NegateR0(Lines& out) {
    out.push_back("\tcomf\tQLX_R0, f");
    out.push_back("\tcomf\tQLX_R0 + 1, f");
    out.push_back("\tincf\tQLX_R0, f");
    out.push_back("\tbtfsc\tSTATUS, Z");
    out.push_back("\tincf\tQLX_R0 + 1, f");
}

void MulBytes(const Operand& x, const Operand& y, const Operand& d, const std::string& result, Lines& out) {
    Load(ByteOf(x, 0), out);
    out.push_back("\tmovwf\tQLX_R0");
    Load(ByteOf(y, 0), out);
    out.push_back("\tQL?CALL\tQLX_MUL8");
    StoreWord(result, d, out);
}

void CompareEqBytes(const Operand& p0, const Operand& q0, Lines& out) {
    const Operand p = AsBytes(p0, "QLX_R0", out);
    const Operand q = AsBytes(q0, "QLX_R1", out);
    Load(ByteOf(q, 0), out);
    OpW("xor", ByteOf(p, 0), out);
    if (ByteOf(p, 1).kind == ByteKind::Zero && ByteOf(q, 1).kind == ByteKind::Zero) {
        out.push_back("\tQL?B0");
        return;
    }
    out.push_back("\tlocal\tqldone");
    out.push_back("\tQL?B0");
    LocalJump("btfss\tSTATUS, Z", "qldone", out);
    Load(ByteOf(q, 1), out);
    OpW("xor", ByteOf(p, 1), out);
    out.push_back("\tQL?B0");
    out.push_back("qldone");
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

// The high byte of an addition's second operand, incremented by the carry of the low bytes;
// for a subtraction the borrow (carry clear) increments it.
void HighWithCarry(const Byte& yh, bool borrow, Lines& out) {
    const std::string skip = borrow ? "\tbtfss\tSTATUS, C" : "\tbtfsc\tSTATUS, C";
    switch (yh.kind) {
        case ByteKind::Reg:
            out.push_back("\tQL?BK\t" + yh.text);
            out.push_back("\tmovf\t" + yh.text + ", W");
            out.push_back(skip);
            out.push_back("\tincf\t" + yh.text + ", W");
            break;
        case ByteKind::Const:
            out.push_back("\tmovlw\t" + yh.text);
            out.push_back(skip);
            out.push_back("\tmovlw\tlow (" + yh.text + " + 1)");
            break;
        case ByteKind::Zero:
            out.push_back("\tmovlw\t0");
            out.push_back(skip);
            out.push_back("\tmovlw\t1");
            break;
    }
}

// W = the pin number of a byte or word variable, bank 0 selected. A word of 256 or more names
// no pin: the routine gets a number above 15.
void LoadPinNumber(const Operand& pin, Lines& out) {
    Load(ByteOf(pin, 0), out);
    if (pin.kind == 'W') {
        out.push_back("\tQL?BK\t" + HighOf(pin.ref));
        out.push_back("\tmovf\t" + HighOf(pin.ref) + ", f");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tmovlw\t0xFF");
    }
    out.push_back("\tQL?B0");
}

void CountDownT(Lines& out) {
    out.push_back("\tmovlw\t1");
    out.push_back("\tsubwf\tQLX_T, f");
    out.push_back("\tbtfss\tSTATUS, C");
    out.push_back("\tdecf\tQLX_T + 1, f");
}

void LoadWord(const Operand& op, const std::string& scratch, Lines& out) {
    if (op.kind == 'T') {
        out.push_back("\tclrf\t" + scratch);
        out.push_back("\tclrf\t" + HighOf(scratch));
        out.push_back("\tQL?BK\t" + op.reg);
        out.push_back("\tbtfsc\t" + op.reg + ", " + op.bit);
        out.push_back("\tincf\t" + scratch + ", f");
    } else if (op.kind == 'C') {
        out.push_back("\tQL?STK\t" + scratch + ", low (" + op.ref + ")");
        out.push_back("\tQL?STK\t" + HighOf(scratch) + ", high (" + op.ref + ")");
    } else {
        Load(ByteOf(op, 0), out);
        out.push_back("\tmovwf\t" + scratch);
        if (op.kind == 'W') {
            Load(ByteOf(op, 1), out);
            out.push_back("\tmovwf\t" + HighOf(scratch));
        } else {
            out.push_back("\tclrf\t" + HighOf(scratch));
        }
    }
}

void StoreWord(const std::string& scratch, const Operand& dest, Lines& out) {
    out.push_back("\tmovf\t" + scratch + ", W");
    if (dest.kind == 'T') {
        StoreBitW(dest, out);
        return;
    }
    StoreW(dest, 0, out);
    if (dest.kind == 'W') {
        out.push_back("\tmovf\t" + HighOf(scratch) + ", W");
        StoreW(dest, 1, out);
    }
}

void GenAbs(const Operand& y, const Operand& d, Lines& out) {
    LoadWord(y, "QLX_R0", out);
    out.push_back("\tlocal\tqlpositive");
    LocalJump("btfss\tQLX_R0 + 1, 7", "qlpositive", out);
    NegateR0(out);
    out.push_back("qlpositive");
    StoreWord("QLX_R0", d, out);
}

// A FOR step of a bit counter: the counter changes by the step's bit 0 (x + y and x - y agree on
// bit 0), and the loop goes on (the jump to the label) unless the sum or difference leaves 0..1:
// when the step is 0, or the step is 1 and the counter was 0 (up) or 1 (down).
void GenNextBit(bool down, const Operand& x, const Operand& y, const Operand& label, Lines& out) {
    LoadWord(y, "QLX_R1", out);
    out.push_back("\tQL?B0");
    // QLX_R4 bit 0: the step is at most 1.
    out.push_back("\tclrf\tQLX_R4");
    out.push_back("\tmovf\tQLX_R1, W");
    out.push_back("\tandlw\t0xFE");
    out.push_back("\tiorwf\tQLX_R1 + 1, W");
    out.push_back("\tbtfsc\tSTATUS, Z");
    out.push_back("\tbsf\tQLX_R4, 0");
    // W = the counter (up) or its complement (down): a step of 1 from there leaves 0..1.
    out.push_back(down ? "\tmovlw\t1" : "\tclrw");
    out.push_back("\tQL?BK\t" + x.reg);
    out.push_back("\tbtfsc\t" + x.reg + ", " + x.bit);
    out.push_back(down ? "\tclrw" : "\tmovlw\t1");
    out.push_back("\tQL?B0");
    out.push_back("\tandwf\tQLX_R1, W");
    out.push_back("\tbtfss\tSTATUS, Z");
    out.push_back("\tbcf\tQLX_R4, 0");
    // The work registers are seen from every bank: the counter's bank may stay selected.
    out.push_back("\tQL?BK\t" + x.reg);
    out.push_back("\tmovlw\t1 << (" + x.bit + ")");
    out.push_back("\tbtfsc\tQLX_R1, 0");
    out.push_back("\txorwf\t" + x.reg + ", f");
    out.push_back("\tQL?B0");
    out.push_back("\tQL?JBS\tQLX_R4, 0, " + label.ref);
}

void GenPinConst(const std::string& name, const Operand& pin, Lines& out) {
    out.push_back("\tQL?PIN" + name + "\t" + pin.ref);
}

void GenPinBit(const std::string& name, const Operand& pin, Lines& out) {
    out.push_back("\tQL?PBIT" + name + "\t" + pin.reg + ", " + pin.bit);
}

void GenPinVar(const std::string& name, const Operand& pin, Lines& out) {
    LoadPinNumber(pin, out);
    out.push_back("\tQL?CALL\tQLX_PIN" + name);
}

void GenPinLookup(const Operand& pin, Lines& out) {
    LoadPinNumber(pin, out);
    out.push_back("\tQL?CALL\tQLX_PINADR");
}

void GenBranch(const Operand& index, const Operand& count, const Operand& end, Lines& out) {
    IndexBelowCount(index, count, end, out);
}

void GenBranchStep(const Operand& label, Lines& out) {
    TestT(out);
    out.push_back("\tQL?JZ\t" + label.ref);
    CountDownT(out);
}

void GenLookup(const Operand& index, const Operand& count, const Operand& end, const Operand& dest, Lines& out) {
    out.push_back("\tlocal\tqltab");
    IndexBelowCount(index, count, end, out);
    out.push_back("\tQL?CALL\tqltab");
    GenMove(Register('W', "QLX_R0"), dest, out);
    out.push_back("\tQL?B0");
    out.push_back("\tQL?GOTO\t" + end.ref);
    out.push_back("qltab");
}

void GenLookupStep(const Operand& value, Lines& out) {
    out.push_back("\tlocal\tqlnext");
    TestT(out);
    LocalJump("btfss\tSTATUS, Z", "qlnext", out);
    GenMove(value, Register('W', "QLX_R0"), out);
    out.push_back("\tQL?B0");
    out.push_back("\treturn");
    out.push_back("qlnext");
    CountDownT(out);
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
    out.push_back("\tQL?CALL\tqltab");
    out.push_back("\tQL?JBS\tQLX_T + 1, 7, " + end.ref);
    GenMove(Register('W', "QLX_T"), dest, out);
    out.push_back("\tQL?B0");
    out.push_back("\tendif");
    out.push_back("\tQL?GOTO\t" + end.ref);
    out.push_back("qltab");
}

void GenLookdownStep(const Operand& value, Lines& out) {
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
    LocalJump("", "qlnext", out);
    out.push_back("qlfound");
    out.push_back("\treturn");
    out.push_back("qlnext");
    out.push_back("\tincf\tQLX_T, f");
    out.push_back("\tbtfsc\tSTATUS, Z");
    out.push_back("\tincf\tQLX_T + 1, f");
    out.push_back("QLXLDN = QLXLDN - 1");
    out.push_back("\tif QLXLDN == 0");
    out.push_back("\tmovlw\t0xFF");
    out.push_back("\tmovwf\tQLX_T + 1");
    out.push_back("\treturn");
    out.push_back("\tendif");
}

}  // namespace genmac
