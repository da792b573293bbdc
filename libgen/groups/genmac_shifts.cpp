// genmac_shifts.cpp: shifts by a constant count and products into a byte by a constant, inline
// on every core: swapf for nibbles, one rotate (or the core's shift) per further bit.
#include "libgen/groups/genmac_shifts.h"

#include "libgen/groups/genmac_bytes.h"
#include "libgen/groups/genmac_groups.h"
#include "libgen/groups/genmac_templates.h"

namespace genmac {

namespace {

// One bit of register `reg` shifted into `to` (", W" or ", f"), a zero going in: the core's
// shift, or a cleared carry and a rotate.
void ShiftStep(const ShiftIsa& isa, bool left, const std::string& reg, const std::string& to, Lines& out) {
    if (const char* shift = left ? isa.shiftLeft : isa.shiftRight) {
        On(shift, reg, to, out);
        return;
    }
    out.push_back("\tbcf\tSTATUS, C");
    On(left ? isa.rotateLeft : isa.rotateRight, reg, to, out);
}

// A rotate through the carry, which the step before left.
void Rotate(const ShiftIsa& isa, bool left, const std::string& reg, const std::string& to, Lines& out) {
    On(left ? isa.rotateLeft : isa.rotateRight, reg, to, out);
}

// One shift step of a byte or word register in place: a zero goes in.
void StepInPlace(const ShiftIsa& isa, bool left, const Operand& d, Lines& out) {
    if (d.kind == 'W' && !left) {
        ShiftStep(isa, false, HighOf(d.ref), ", f", out);
        Rotate(isa, false, d.ref, ", f", out);
        return;
    }
    ShiftStep(isa, left, d.ref, ", f", out);
    if (d.kind == 'W' && left) Rotate(isa, true, HighOf(d.ref), ", f", out);
}

}  // namespace

// d (a byte) = the low byte of x << i, or of x >> i for a byte x.
void ByteShift(const ShiftIsa& isa, bool left, const Operand& x, int i, const Operand& d, Lines& out) {
    if (i >= 8) {
        On("clrf", d.ref, "", out);
        return;
    }
    if (i == 0) {
        GenMove(Register('B', x.ref), d, out);
        return;
    }
    // In place: one step per bit.
    out.push_back("\tif (" + x.ref + ") == (" + d.ref + ")");
    if (i >= 4) {
        On("swapf", d.ref, ", W", out);
        out.push_back(left ? "\tandlw\t0xF0" : "\tandlw\t0x0F");
        On("movwf", d.ref, "", out);
        for (int k = 4; k < i; ++k) StepInPlace(isa, left, d, out);
    } else {
        for (int k = 0; k < i; ++k) StepInPlace(isa, left, d, out);
    }
    out.push_back("\telse");
    if (i >= 4) {
        On("swapf", x.ref, ", W", out);
        out.push_back(left ? "\tandlw\t0xF0" : "\tandlw\t0x0F");
    } else {
        ShiftStep(isa, left, x.ref, ", W", out);
    }
    On("movwf", d.ref, "", out);
    for (int k = i >= 4 ? 4 : 1; k < i; ++k) StepInPlace(isa, left, d, out);
    out.push_back("\tendif");
}

namespace {

// d (a word) = x << i or x >> i, x a byte or word. Every byte of x is read before the byte of
// d that could be the same register is written.
void WordShift(const ShiftIsa& isa, bool left, const Operand& x, int i, const Operand& d, Lines& out) {
    const bool word = x.kind == 'W';
    const std::string xl = x.ref, xh = HighOf(x.ref), dl = d.ref, dh = HighOf(d.ref);
    if (i == 0) {
        GenMove(x, d, out);
        return;
    }
    if (i >= 8) {
        const Operand half = Register('B', left ? dh : dl);
        if (left) {
            On("movf", xl, ", W", out);
            On("movwf", dh, "", out);
            On("clrf", dl, "", out);
        } else if (word) {
            On("movf", xh, ", W", out);
            On("movwf", dl, "", out);
            On("clrf", dh, "", out);
        } else {
            On("clrf", dl, "", out);
            On("clrf", dh, "", out);
            return;
        }
        for (int k = 8; k < i; ++k) StepInPlace(isa, left, half, out);
        return;
    }
    if (i >= 4) {
        // Nibbles by swapf: the byte that takes two halves is written first.
        if (left) {
            if (word) {
                On("swapf", xh, ", W", out);
                out.push_back("\tandlw\t0xF0");
                On("movwf", dh, "", out);
                On("swapf", xl, ", W", out);
                out.push_back("\tandlw\t0x0F");
                On("iorwf", dh, ", f", out);
            } else {
                On("swapf", xl, ", W", out);
                out.push_back("\tandlw\t0x0F");
                On("movwf", dh, "", out);
            }
            On("swapf", xl, ", W", out);
            out.push_back("\tandlw\t0xF0");
            On("movwf", dl, "", out);
        } else {
            On("swapf", xl, ", W", out);
            out.push_back("\tandlw\t0x0F");
            On("movwf", dl, "", out);
            if (word) {
                On("swapf", xh, ", W", out);
                out.push_back("\tandlw\t0xF0");
                On("iorwf", dl, ", f", out);
                On("swapf", xh, ", W", out);
                out.push_back("\tandlw\t0x0F");
                On("movwf", dh, "", out);
            } else {
                On("clrf", dh, "", out);
            }
        }
        for (int k = 4; k < i; ++k) StepInPlace(isa, left, d, out);
        return;
    }
    // The first step through W, the rest in place.
    if (left) {
        ShiftStep(isa, true, xl, ", W", out);
        On("movwf", dl, "", out);
        if (word) {
            Rotate(isa, true, xh, ", W", out);
            On("movwf", dh, "", out);
        } else {
            On("clrf", dh, "", out);
            Rotate(isa, true, dh, ", f", out);
        }
    } else if (word) {
        ShiftStep(isa, false, xh, ", W", out);
        On("movwf", dh, "", out);
        Rotate(isa, false, xl, ", W", out);
        On("movwf", dl, "", out);
    } else {
        ShiftStep(isa, false, xl, ", W", out);
        On("movwf", dl, "", out);
        On("clrf", dh, "", out);
    }
    for (int k = 1; k < i; ++k) StepInPlace(isa, left, d, out);
}

}  // namespace

void ShiftBy(const ShiftIsa& isa, bool left, const Operand& x, int i, const Operand& d, Lines& out) {
    if (d.kind == 'W') {
        WordShift(isa, left, x, i, d, out);
    } else if (left || x.kind == 'B') {
        ByteShift(isa, left, x, i, d, out);
    } else {
        const Operand r0 = Register('W', "QLX_R0");
        WordShift(isa, false, x, i, r0, out);
        out.push_back("\tmovf\tQLX_R0, W");
        StoreW(d, 0, out);
    }
}

void ChainOfCounts(const std::string& k, const std::function<std::string(int)>& value,
                   const std::function<void(int)>& each, const std::function<void()>& rest, Lines& out) {
    for (int i = 0; i < 16; ++i) {
        out.push_back("\tif " + k + " == " + value(i));
        each(i);
        out.push_back("\telse");
    }
    rest();
    for (int i = 0; i < 16; ++i) out.push_back("\tendif");
}

bool ConstantShiftKinds(const Operand& x, const Operand& y, const Operand& d) {
    return y.kind == 'C' && (x.kind == 'B' || x.kind == 'W') && (d.kind == 'B' || d.kind == 'W');
}

void GenShift(const ShiftIsa& isa, bool left, const Operand& x, const Operand& y, const Operand& d, Lines& out) {
    if (!ConstantShiftKinds(x, y, d)) {
        GenRoutine(left ? "QLX_SHL" : "QLX_SHR", "QLX_R0", {x, y}, d, out);
        return;
    }
    // A count of 16 or more gives 0.
    ChainOfCounts("((" + y.ref + ") & 0xFFFF)", [](int i) { return std::to_string(i); },
                  [&](int i) { ShiftBy(isa, left, x, i, d, out); },
                  [&] {
                      On("clrf", d.ref, "", out);
                      if (d.kind == 'W') On("clrf", HighOf(d.ref), "", out);
                  },
                  out);
}

void MulIntoByte(const ShiftIsa& isa, const Operand& x, const Operand& y, const Operand& d,
                 const std::function<void()>& routine, Lines& out) {
    // Into a byte only the low byte counts: small factors are additions, powers of two shifts.
    const std::string k = "((" + y.ref + ") & 0xFF)";
    out.push_back("\tif (" + k + " >= 2) && (" + k + " <= 5)");
    On("movf", x.ref, ", W", out);
    for (int n = 2; n <= 5; ++n) {
        out.push_back("\tif " + k + " >= " + std::to_string(n));
        On("addwf", x.ref, ", W", out);
        out.push_back("\tendif");
    }
    StoreW(d, 0, out);
    out.push_back("\telse");
    ChainOfCounts(k, [](int i) { return i < 8 ? std::to_string(1 << i) : std::string("0x100"); },
                  [&](int i) {
                      if (i < 8) ByteShift(isa, true, Register('B', x.ref), i, d, out);
                  },
                  [&] {
                      out.push_back("\tif " + k + " == 0");
                      On("clrf", d.ref, "", out);
                      out.push_back("\telse");
                      routine();
                      out.push_back("\tendif");
                  },
                  out);
    out.push_back("\tendif");
}

void AddShiftFamilies(const ShiftIsa& isa, std::map<std::string, FamilyCode>& c) {
    for (bool left : {true, false})
        c[left ? "SHIFTL" : "SHIFTR"] = {[isa, left](const std::vector<Operand>& o, Lines& out) {
                                             GenShift(isa, left, o[0], o[1], o[2], out);
                                             return true;
                                         },
                                         {},
                                         [left](const std::vector<Operand>& o) {
                                             if (ConstantShiftKinds(o[0], o[1], o[2])) return std::vector<std::string>{};
                                             return std::vector<std::string>{left ? "QLX_SHL_USED" : "QLX_SHR_USED"};
                                         }};
}

}  // namespace genmac
