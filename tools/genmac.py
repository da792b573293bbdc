#!/usr/bin/env python3
# genmac.py: writes the macro file lib/QLX14.MAC for 14-bit PIC parts from compact templates.
# Usage: genmac.py [OUTPUT]   (default: lib/QLX14.MAC beside this tool's directory)
#        genmac.py --check FILE   exits 1 when FILE differs from what would be written.
#
# Every macro name the compiler can write gets a block: one that works, or one that stops the
# assembly with an error naming the macro. The blocks use the helper macros and work registers
# of QLX14.LIB (QL?BK bank selection with the bank tracked in QLXPB, QL?B0, QL?GOTO, QL?CALL,
# the conditional jumps QL?JC/QL?JNC/QL?JZ/QL?JNZ, QLX_R0.. in RAM seen from every bank).
# Invariant between two macros: the bank is 0 and PCLATH points at the current code page.

import itertools
import os
import sys

VALUE_KINDS = "BWTC"      # operand kinds of an expression value
DEST_KINDS = "BWT"        # kinds a result can be stored into


# ----------------------------------------------------------------------------------------------
# Operands

class Operand:
    """One macro operand: its kind letter and the macro parameter names that carry it."""

    def __init__(self, kind, name):
        self.kind = kind
        if kind == "T":
            self.params = ["Reg" + name, "Bit" + name]
            self.reg, self.bit = self.params
        else:
            self.params = [kind + name]
            self.ref = self.params[0]

    # Byte i (0 low, 1 high) of the operand's 16-bit value as ('reg', expr), ('const', expr) or
    # ('zero',). Bit operands must be normalized first (see load_bit).
    def byte(self, i):
        if self.kind == "C":
            return ("const", ("low (%s)" if i == 0 else "high (%s)") % self.ref)
        if self.kind == "W":
            return ("reg", self.ref if i == 0 else "(%s) + 1" % self.ref)
        if self.kind == "B":
            return ("reg", self.ref) if i == 0 else ("zero",)
        raise ValueError("bit operand used as bytes")


class ScratchByte:
    """A bit operand copied into a work register: a byte holding 0 or 1."""

    def __init__(self, reg):
        self.kind = "B"
        self.ref = reg

    def byte(self, i):
        return ("reg", self.ref) if i == 0 else ("zero",)


class ScratchWord:
    def __init__(self, reg):
        self.kind = "W"
        self.ref = reg

    def byte(self, i):
        return ("reg", self.ref if i == 0 else "(%s) + 1" % self.ref)


def load_bit(op, scratch, out):
    """Copies a bit operand into a scratch byte (0 or 1) and returns the byte operand."""
    out += ["\tclrf\t%s" % scratch,
            "\tQL?BK\t%s" % op.reg,
            "\tbtfsc\t%s, %s" % (op.reg, op.bit),
            "\tincf\t%s, f" % scratch]
    return ScratchByte(scratch)


def as_bytes(op, scratch, out):
    return load_bit(op, scratch, out) if op.kind == "T" else op


# ----------------------------------------------------------------------------------------------
# Byte level code

def ld(b, out):
    """W = byte b."""
    if b[0] == "reg":
        out += ["\tQL?BK\t%s" % b[1], "\tmovf\t%s, W" % b[1]]
    elif b[0] == "const":
        out.append("\tmovlw\t%s" % b[1])
    else:
        out.append("\tmovlw\t0")


LIT = {"add": "addlw", "sub": "sublw", "and": "andlw", "or": "iorlw", "xor": "xorlw"}
REG = {"add": "addwf", "sub": "subwf", "and": "andwf", "or": "iorwf", "xor": "xorwf"}


def opw(op, b, out):
    """W = b op W (sub: W = b - W)."""
    if b[0] == "reg":
        out += ["\tQL?BK\t%s" % b[1], "\t%s\t%s, W" % (REG[op], b[1])]
    elif b[0] == "const":
        out.append("\t%s\t%s" % (LIT[op], b[1]))
    else:
        out.append("\t%s\t0" % LIT[op])


def store_w(dest, i, out):
    """Stores W into byte i of a byte or word destination."""
    reg = dest.ref if i == 0 else "(%s) + 1" % dest.ref
    out += ["\tQL?BK\t%s" % reg, "\tmovwf\t%s" % reg]


def store_bit_w(dest, out):
    """Stores bit 0 of W into a bit destination without a glitch on port pins."""
    out += ["\tandlw\t1",
            "\tQL?BK\t%s" % dest.reg,
            "\tbtfss\tSTATUS, Z",
            "\tbsf\t%s, %s" % (dest.reg, dest.bit),
            "\tbtfsc\tSTATUS, Z",
            "\tbcf\t%s, %s" % (dest.reg, dest.bit)]


def clear_high(dest, out):
    out += ["\tQL?BK\t(%s) + 1" % dest.ref, "\tclrf\t(%s) + 1" % dest.ref]


def store_flag_value(dest, out):
    """W holds 0 or 1: store it into any destination kind."""
    if dest.kind == "T":
        store_bit_w(dest, out)
    else:
        store_w(dest, 0, out)
        if dest.kind == "W":
            clear_high(dest, out)


def load_word(op, scratch, out):
    """Copies any value operand into a 16-bit work register."""
    if op.kind == "T":
        out += ["\tclrf\t%s" % scratch, "\tclrf\t(%s) + 1" % scratch,
                "\tQL?BK\t%s" % op.reg, "\tbtfsc\t%s, %s" % (op.reg, op.bit),
                "\tincf\t%s, f" % scratch]
    elif op.kind == "C":
        out += ["\tQL?STK\t%s, low (%s)" % (scratch, op.ref),
                "\tQL?STK\t(%s) + 1, high (%s)" % (scratch, op.ref)]
    else:
        ld(op.byte(0), out)
        out.append("\tmovwf\t%s" % scratch)
        if op.kind == "W":
            ld(op.byte(1), out)
            out.append("\tmovwf\t(%s) + 1" % scratch)
        else:
            out.append("\tclrf\t(%s) + 1" % scratch)


def store_word(scratch, dest, out):
    """Stores a 16-bit work register into any destination kind."""
    out.append("\tmovf\t%s, W" % scratch)
    if dest.kind == "T":
        store_bit_w(dest, out)
        return
    store_w(dest, 0, out)
    if dest.kind == "W":
        out.append("\tmovf\t(%s) + 1, W" % scratch)
        store_w(dest, 1, out)


# ----------------------------------------------------------------------------------------------
# Operations

def gen_add(x, y, d, out):
    x = as_bytes(x, "QLX_R0", out)
    y = as_bytes(y, "QLX_R1", out)
    ld(y.byte(0), out)
    opw("add", x.byte(0), out)
    if d.kind == "T":
        store_bit_w(d, out)
        return
    store_w(d, 0, out)
    if d.kind != "W":
        return
    yh, xh = y.byte(1), x.byte(1)
    if yh[0] == "reg":
        out += ["\tQL?BK\t%s" % yh[1], "\tmovf\t%s, W" % yh[1],
                "\tbtfsc\tSTATUS, C", "\tincf\t%s, W" % yh[1]]
    elif yh[0] == "const":
        out += ["\tmovlw\t%s" % yh[1], "\tbtfsc\tSTATUS, C", "\tmovlw\tlow (%s + 1)" % yh[1]]
    else:
        out += ["\tmovlw\t0", "\tbtfsc\tSTATUS, C", "\tmovlw\t1"]
    if xh[0] != "zero":
        opw("add", xh, out)
    store_w(d, 1, out)


def gen_sub(x, y, d, out):
    x = as_bytes(x, "QLX_R0", out)
    y = as_bytes(y, "QLX_R1", out)
    ld(y.byte(0), out)
    opw("sub", x.byte(0), out)
    if d.kind == "T":
        store_bit_w(d, out)
        return
    store_w(d, 0, out)
    if d.kind != "W":
        return
    yh = y.byte(1)
    if yh[0] == "reg":
        out += ["\tQL?BK\t%s" % yh[1], "\tmovf\t%s, W" % yh[1],
                "\tbtfss\tSTATUS, C", "\tincf\t%s, W" % yh[1]]
    elif yh[0] == "const":
        out += ["\tmovlw\t%s" % yh[1], "\tbtfss\tSTATUS, C", "\tmovlw\tlow (%s + 1)" % yh[1]]
    else:
        out += ["\tmovlw\t0", "\tbtfss\tSTATUS, C", "\tmovlw\t1"]
    opw("sub", x.byte(1), out)
    store_w(d, 1, out)


def bitwise(op, negate_y):
    def gen(x, y, d, out):
        x = as_bytes(x, "QLX_R0", out)
        y = as_bytes(y, "QLX_R1", out)
        nbytes = 2 if d.kind == "W" else 1
        for i in range(nbytes):
            yb, xb = y.byte(i), x.byte(i)
            if negate_y:
                if yb[0] == "const":
                    out.append("\tmovlw\tlow (~(%s))" % yb[1])
                elif yb[0] == "zero":
                    out.append("\tmovlw\t0xFF")
                else:
                    ld(yb, out)
                    out.append("\txorlw\t0xFF")
            else:
                ld(yb, out)
            if xb[0] == "zero":
                if op == "and":
                    out.append("\tmovlw\t0")
            else:
                opw(op, xb, out)
            if d.kind == "T":
                store_bit_w(d, out)
            else:
                store_w(d, i, out)
    return gen


def truth(op, out):
    """W = 1 when the operand is not zero, else 0 (Z tells the same)."""
    if op.kind == "T":
        out += ["\tmovlw\t0", "\tQL?BK\t%s" % op.reg, "\tbtfsc\t%s, %s" % (op.reg, op.bit),
                "\tmovlw\t1", "\tiorlw\t0"]
    elif op.kind == "C":
        out += ["\tmovlw\t((%s) & 0xFFFF) != 0" % op.ref, "\tiorlw\t0"]
    else:
        ld(op.byte(0), out)
        if op.kind == "W":
            opw("or", op.byte(1), out)
        out += ["\tbtfss\tSTATUS, Z", "\tmovlw\t1"]


def logical(op, negate_y):
    def gen(x, y, d, out):
        truth(x, out)
        out.append("\tmovwf\tQLX_R0")
        truth(y, out)
        if negate_y:
            out.append("\txorlw\t1")
        out.append("\t%s\tQLX_R0, W" % REG[op])
        store_flag_value(d, out)
    return gen


def gen_lnot(y, d, out):
    truth(y, out)
    out.append("\txorlw\t1")
    store_flag_value(d, out)


def compare_ge(p, q, out):
    """Leaves C set when p >= q (unsigned 16-bit); ends in bank 0."""
    p = as_bytes(p, "QLX_R0", out)
    q = as_bytes(q, "QLX_R1", out)
    if p.byte(1)[0] == "zero" and q.byte(1)[0] == "zero":
        ld(q.byte(0), out)
        opw("sub", p.byte(0), out)
        out.append("\tQL?B0")
        return
    out.append("\tlocal\tqldone")
    ld(q.byte(1), out)
    opw("sub", p.byte(1), out)
    out += ["\tQL?B0", "\tbtfss\tSTATUS, Z", "\tgoto\tqldone"]
    ld(q.byte(0), out)
    opw("sub", p.byte(0), out)
    out += ["\tQL?B0", "qldone"]


def compare_eq(p, q, out):
    """Leaves Z set when p == q; ends in bank 0."""
    p = as_bytes(p, "QLX_R0", out)
    q = as_bytes(q, "QLX_R1", out)
    ld(q.byte(0), out)
    opw("xor", p.byte(0), out)
    if p.byte(1)[0] == "zero" and q.byte(1)[0] == "zero":
        out.append("\tQL?B0")
        return
    out += ["\tlocal\tqldone", "\tQL?B0", "\tbtfss\tSTATUS, Z", "\tgoto\tqldone"]
    ld(q.byte(1), out)
    opw("xor", p.byte(1), out)
    out += ["\tQL?B0", "qldone"]


# A comparison: (swap operands, flag test for "holds") with tests "C", "NC", "Z", "NZ".
COMPARISONS = {
    "CMPEQ": ("eq", False, "Z"),
    "CMPNE": ("eq", False, "NZ"),
    "CMPGE": ("ge", False, "C"),
    "CMPLT": ("ge", False, "NC"),
    "CMPLE": ("ge", True, "C"),
    "CMPGT": ("ge", True, "NC"),
}

FLAG_BIT = {"C": ("STATUS", "C"), "NC": ("STATUS", "C"), "Z": ("STATUS", "Z"), "NZ": ("STATUS", "Z")}


def comparison(name):
    how, swap, test = COMPARISONS[name]

    def gen(x, y, d, out):
        p, q = (y, x) if swap else (x, y)
        (compare_eq if how == "eq" else compare_ge)(p, q, out)
        if d.kind == "L":
            out.append("\tQL?J%s\t%s" % (test, d.ref))
            return
        reg, bit = FLAG_BIT[test]
        skip = "btfsc" if test in ("C", "Z") else "btfss"
        out += ["\tmovlw\t0", "\t%s\t%s, %s" % (skip, reg, bit), "\tmovlw\t1"]
        store_flag_value(d, out)
    return gen


def cmp_truth(jump_when_true):
    def gen(y, d, out):
        if y.kind == "T":
            out += ["\tQL?BK\t%s" % y.reg,
                    "\tif QLXPB == 0",
                    "\tQL?JB%s\t%s, %s, %s" % ("S" if jump_when_true else "C", y.reg, y.bit, d.ref),
                    "\telse"]
            truth(y, out)
            out += ["\tQL?B0", "\tQL?J%s\t%s" % ("NZ" if jump_when_true else "Z", d.ref), "\tendif"]
            return
        truth(y, out)
        out += ["\tQL?B0", "\tQL?J%s\t%s" % ("NZ" if jump_when_true else "Z", d.ref)]
    return gen


def routine(entry, result, used):
    """Operation done by a library routine on QLX_R0 (and QLX_R1); result in a work register."""
    def gen(*ops_and_dest):
        *ops, d, out = ops_and_dest
        for op, reg in zip(ops, ("QLX_R0", "QLX_R1")):
            load_word(op, reg, out)
        out.append("\tQL?CALL\t%s" % entry)
        store_word(result, d, out)
    gen.used = used
    return gen


def gen_not(y, d, out):
    y = as_bytes(y, "QLX_R1", out)
    for i in range(2 if d.kind == "W" else 1):
        b = y.byte(i)
        if b[0] == "const":
            out.append("\tmovlw\tlow (~(%s))" % b[1])
        elif b[0] == "zero":
            out.append("\tmovlw\t0xFF")
        else:
            ld(b, out)
            out.append("\txorlw\t0xFF")
        if d.kind == "T":
            store_bit_w(d, out)
        else:
            store_w(d, i, out)


def gen_uminus(y, d, out):
    load_word(y, "QLX_R0", out)
    out += ["\tcomf\tQLX_R0, f", "\tcomf\tQLX_R0 + 1, f", "\tincf\tQLX_R0, f",
            "\tbtfsc\tSTATUS, Z", "\tincf\tQLX_R0 + 1, f"]
    store_word("QLX_R0", d, out)


def gen_abs(y, d, out):
    load_word(y, "QLX_R0", out)
    out += ["\tbtfss\tQLX_R0 + 1, 7", "\tgoto\t$ + 6",
            "\tcomf\tQLX_R0, f", "\tcomf\tQLX_R0 + 1, f", "\tincf\tQLX_R0, f",
            "\tbtfsc\tSTATUS, Z", "\tincf\tQLX_R0 + 1, f"]
    store_word("QLX_R0", d, out)


# ----------------------------------------------------------------------------------------------
# Moves

def gen_move(x, d, out):
    if d.kind == "T":
        if x.kind == "C":
            out += ["\tQL?BK\t%s" % d.reg,
                    "\tif (%s) & 1" % x.ref,
                    "\tbsf\t%s, %s" % (d.reg, d.bit),
                    "\telse",
                    "\tbcf\t%s, %s" % (d.reg, d.bit),
                    "\tendif"]
            return
        if x.kind == "T":
            out += ["\tmovlw\t0", "\tQL?BK\t%s" % x.reg, "\tbtfsc\t%s, %s" % (x.reg, x.bit),
                    "\tmovlw\t1"]
        else:
            ld(x.byte(0), out)
        store_bit_w(d, out)
        return
    if x.kind == "T":
        out += ["\tmovlw\t0", "\tQL?BK\t%s" % x.reg, "\tbtfsc\t%s, %s" % (x.reg, x.bit),
                "\tmovlw\t1"]
        store_w(d, 0, out)
        if d.kind == "W":
            clear_high(d, out)
        return
    for i in range(2 if d.kind == "W" else 1):
        b = x.byte(i)
        reg = d.ref if i == 0 else "(%s) + 1" % d.ref
        if b[0] == "const":
            out.append("\tQL?STK\t%s, %s" % (reg, b[1]))
        elif b[0] == "zero":
            out += ["\tQL?BK\t%s" % reg, "\tclrf\t%s" % reg]
        else:
            ld(b, out)
            store_w(d, i, out)


# ----------------------------------------------------------------------------------------------
# FOR loop steps

def gen_next(x, y, d, out):
    """x = x + y; jump to the label unless the addition carried out of x's size."""
    if x.kind not in "BW":
        return None
    yv = y
    if x.kind == "B" and y.kind == "W":
        out += ["\tlocal\tqlexit", "\tQL?BK\t(%s) + 1" % y.ref, "\tmovf\t(%s) + 1, f" % y.ref,
                "\tQL?B0", "\tbtfss\tSTATUS, Z", "\tgoto\tqlexit"]
        yv = Operand("B", "x")
        yv.ref = y.ref
    if x.kind == "B" and y.kind == "C":
        out.append("\tif high (%s) == 0" % y.ref)
    gen_add(x, yv, x, out)
    # The sum is below the step exactly when the addition carried.
    q = yv
    if x.kind == "B" and y.kind == "C":
        q = Operand("C", "x")
        q.ref = "low (%s)" % y.ref
    compare_ge(x, q, out)
    out.append("\tQL?JC\t%s" % d.ref)
    if x.kind == "B" and y.kind == "C":
        out += ["\telse", "\tQL?BK\t%s" % x.ref, "\tmovlw\tlow (%s)" % y.ref,
                "\taddwf\t%s, f" % x.ref, "\tQL?B0", "\tendif"]
    if x.kind == "B" and y.kind == "W":
        out.append("qlexit")
    return True


def gen_nextm(x, y, d, out):
    """x = x - y; jump to the label unless the subtraction borrowed."""
    if x.kind not in "BW":
        return None
    compare_ge(x, y, out)
    out += ["\tclrf\tQLX_R2", "\tbtfsc\tSTATUS, C", "\tincf\tQLX_R2, f"]
    gen_sub(x, y, x, out)
    out += ["\tQL?B0", "\tQL?JBS\tQLX_R2, 0, %s" % d.ref]
    return True


# ----------------------------------------------------------------------------------------------
# Pins

PIN_ACTIONS = {
    # name: (direction: 'out', 'in', 'flip' or None, port action: 'set', 'clear', 'flip' or None)
    "HIGH": ("out", "set"),
    "LOW": ("out", "clear"),
    "TOGGLE": ("out", "flip"),
    "INPUT": ("in", None),
    "OUTPUT": ("out", None),
    "REVERSE": ("flip", None),
}


def pin_const(name):
    def gen(p, out):
        out += ["\tQL?PIN%s\t%s" % (name, p.ref)]
    return gen


def pin_bit(name):
    def gen(p, out):
        out += ["\tQL?PBIT%s\t%s, %s" % (name, p.reg, p.bit)]
    return gen


def pin_var(name):
    def gen(p, out):
        ld(p.byte(0), out)
        if p.kind == "W":
            out += ["\tQL?BK\t(%s) + 1" % p.ref, "\tmovf\t(%s) + 1, f" % p.ref,
                    "\tbtfss\tSTATUS, Z", "\tmovlw\t0xFF"]
        out += ["\tQL?B0", "\tQL?CALL\tQLX_PIN%s" % name]
    gen.used = ["QLX_PIN%s_USED" % name, "QLX_PINADR_USED"]
    return gen


# ----------------------------------------------------------------------------------------------
# Timing

def pause(p, out):
    load_word(p, "QLX_R0", out)
    out.append("\tQL?CALL\tQLX_PAUSE")
pause.used = ["QLX_PAUSE_USED"]


# ----------------------------------------------------------------------------------------------
# Macro table

BINARY_OPS = {
    "ADD": gen_add, "SUB": gen_sub,
    "AND": bitwise("and", False), "OR": bitwise("or", False), "XOR": bitwise("xor", False),
    "NAND": bitwise("and", True), "NOR": bitwise("or", True), "NXOR": bitwise("xor", True),
    "LAND": logical("and", False), "LOR": logical("or", False), "LXOR": logical("xor", False),
    "LNAND": logical("and", True), "LNOR": logical("or", True), "LNXOR": logical("xor", True),
    "MUL": routine("QLX_MUL", "QLX_R2", ["QLX_MUL_USED"]),
    "MULHIGH": routine("QLX_MUL", "QLX_R3", ["QLX_MUL_USED"]),
    "MULMID": routine("QLX_MUL", "QLX_R2 + 1", ["QLX_MUL_USED"]),
    "DIV": routine("QLX_DIV", "QLX_R0", ["QLX_DIV_USED"]),
    "MOD": routine("QLX_DIV", "QLX_R4", ["QLX_DIV_USED"]),
    "SHIFTL": routine("QLX_SHL", "QLX_R0", ["QLX_SHL_USED"]),
    "SHIFTR": routine("QLX_SHR", "QLX_R0", ["QLX_SHR_USED"]),
    "MIN": routine("QLX_MIN", "QLX_R0", ["QLX_MIN_USED"]),
    "MAX": routine("QLX_MAX", "QLX_R0", ["QLX_MAX_USED"]),
    "DIG": routine("QLX_DIG", "QLX_R0", ["QLX_DIG_USED", "QLX_DIV_USED"]),
    "REV": routine("QLX_REV", "QLX_R0", ["QLX_REV_USED"]),
}
BINARY_OPS.update({name: comparison(name) for name in COMPARISONS})

UNARY_OPS = {
    "NOT": gen_not, "UMINUS": gen_uminus, "ABS": gen_abs, "LNOT": gen_lnot,
    "SQR": routine("QLX_SQR", "QLX_R1", ["QLX_SQR_USED"]),
    "DCD": routine("QLX_DCD", "QLX_R0", ["QLX_DCD_USED"]),
    "NCD": routine("QLX_NCD", "QLX_R4", ["QLX_NCD_USED"]),
    "SIN": routine("QLX_SIN", "QLX_R0", ["QLX_SIN_USED"]),
    "COS": routine("QLX_COS", "QLX_R0", ["QLX_SIN_USED"]),
    "DIV32": routine("QLX_DIV32", "QLX_R2", ["QLX_DIV32_USED"]),
}

# Commands with their operand kind sets, for the names that have no implementation yet. A kind
# set per operand; "V" is any value (B W T C), "O" an output variable (B W T).
COMMANDS = {
    "ADCIN": ["V", "O"], "COUNT": ["V", "V", "O"],
    "ERASECODE": ["V"], "HPWM": ["V", "V", "V"], "NAP": ["V"], "PAUSEUS": ["V"],
    "PEEK": ["V", "O"], "PEEKCODE": ["V", "O"], "POKE": ["V", "V"], "POT": ["V", "V", "O"],
    "PULSIN": ["V", "V", "O"], "PULSOUT": ["V", "V"], "PWM": ["V", "V", "V"], "RANDOM": ["O"],
    "RCTIME": ["V", "V", "O"], "READ": ["V", "O"], "READCODE": ["V", "O"], "SLEEP": ["V"],
    "SWAP": ["O", "O"], "USBINIT": [], "WRITE": ["V", "V"], "WRITECODE": ["V", "V"],
    "CLEAR": [], "DISABLE": [], "ENABLE": [], "IDISABLE": [], "IENABLE": [], "DDISABLE": [],
    "DENABLE": [], "RESUME": [], "ORG": ["C"],
    "BRANCH": ["V", "C", "L"], "BRANCHL": ["V", "C", "L"], "BRGOTO": ["L"], "BRLGOTO": ["L"],
    "LOOKUP": ["V", "C", "L", "O"], "LOOKDOWN": ["V", "C", "L", "O"],
    "LOOKUP2": ["V", "C", "L", "O"], "LOOKDOWN2": ["V", "C", "L", "C", "O"],
    "LURET": ["C"], "LDRET": ["C"], "LU2RET": ["V"], "LD2RET": ["V"],
    "BUTTONPIN": ["V"], "BUTTONDS": ["V"], "BUTTONDEL": ["V"], "BUTTONRATE": ["V"],
    "BUTTONTS": ["V"], "BUTTON": ["O", "L"],
    "FREQOUTPIN": ["V"], "FREQOUTTIME": ["V"], "FREQOUT": ["V", "V"],
    "DTMFPIN": ["V"], "DTMFONTIME": ["V"], "DTMFOFFTIME": ["V"], "DTMFOUT": ["V"],
    "SOUNDPIN": ["V"], "SOUND": ["V", "V"],
    "SHIFTDATA": ["V"], "SHIFTCLOCK": ["V"], "SHIFTMODE": ["V"],
    "SHIFTOUT": ["V", "V"], "SHIFTIN": ["O", "V"],
    "I2CDATA": ["V"], "I2CCLOCK": ["V"], "I2CCOUNT": ["V"],
    "POKECODE": ["C"], "ONINT": ["L", "L"], "ONDEBUG": ["L"], "ICALL": ["L"], "DCALL": ["L"],
}
# Commands that take an optional extra operand (a label) written last.
OPTIONAL_LABEL = {"I2CREAD": ["O"], "I2CWRITE": ["V"], "I2CREADS": ["O"], "I2CWRITES": ["V"],
                  "I2CREADSTR": ["O"], "I2CWRITESTR": ["O"], "I2CREADSTRS": ["O"],
                  "I2CWRITESTRS": ["O"]}

# Serial and formatted output steps (the ones without a modifier and the number formats of the
# output commands); a name may take several operand lists.
SERIAL = {
    "SERPIN": [["V"]], "SERMODE": [["V"]], "SERTIME": [["V"]],
    "SERINQ": [["V", "L"], ["V", "L", "L"]], "SERINQD": [["V", "L"], ["V", "L", "L"]],
    "SERIN": [["O"], ["O", "L"]], "SERIND": [["O"], ["O", "L"]],
    "SEROUT": [["V"], ["V", "L"]], "SEROUTD": [["V"], ["V", "L"]],
}
for _cmd in ("DEBUG", "HSEROUT", "HSEROUT2", "LCDOUT"):
    SERIAL[_cmd] = [["V"]]
    SERIAL[_cmd + "COUNT"] = [["V"]]
    SERIAL[_cmd + "NUM"] = [["V"]]
    SERIAL[_cmd + "SNUM"] = [["V"]]
    SERIAL[_cmd + "D"] = [["V"]]
    SERIAL[_cmd + "REP"] = [["V"]]
    for _fmt in ("DEC", "SDEC", "IDEC", "ISDEC", "HEX", "SHEX", "IHEX", "ISHEX", "BIN", "SBIN", "IBIN", "ISBIN"):
        SERIAL[_cmd + _fmt] = [[]]

KINDSET = {"V": VALUE_KINDS, "O": DEST_KINDS, "L": "L", "C": "C"}


# ----------------------------------------------------------------------------------------------
# Writing

def params_of(ops):
    return ", ".join(p for op in ops for p in op.params)


def block(name, ops, body, used=()):
    lines = ["%s\tmacro\t%s" % (name, params_of(ops)) if ops else "%s\tmacro" % name]
    lines += body
    lines.append("\tendm")
    for u in used:
        lines.append("%s = 1" % u)
    lines.append("ENDMOD")
    return "\n".join(lines) + "\n"


def missing(name, ops):
    return block(name, ops, ['\terror\t"macro %s not implemented by the library yet"' % name])


def make_ops(kinds):
    """Operands of an operator macro: inputs in1, in2, ..., the last one the destination."""
    ops = []
    for i, k in enumerate(kinds):
        if k == "L":
            ops.append(label_op())
        else:
            ops.append(Operand(k, "in%d" % (i + 1) if i < len(kinds) - 1 else "out"))
    return ops


def cmd_ops(kinds):
    """Operands of a command macro: in1, in2, ... in source order, labels Label, Label2, ..."""
    ops = []
    labels = 0
    for i, k in enumerate(kinds):
        if k == "L":
            labels += 1
            ops.append(label_op("" if labels == 1 else str(labels)))
        else:
            ops.append(Operand(k, "in%d" % (i + 1)))
    return ops


def operator_block(opname, gen, kinds):
    ops = make_ops(kinds)
    body = []
    gen(*ops, body)
    body.append("\tQL?B0")
    return block("%s?%s" % (opname, kinds), ops, body, getattr(gen, "used", ()))


def command_block(name, kinds, gen=None, used=()):
    ops = cmd_ops(kinds)
    if gen is None:
        return missing("%s?%s" % (name, kinds), ops)
    body = []
    gen(*ops, body)
    body.append("\tQL?B0")
    return block("%s?%s" % (name, kinds), ops, body, used or getattr(gen, "used", ()))


def label_op(suffix=""):
    op = Operand("L", "abel" + suffix)
    op.params = ["Label" + suffix]
    op.ref = op.params[0]
    return op


def generate():
    parts = [
        "; QLX14.MAC: macro file of QLX for 14-bit PIC parts (16F84A, 16F628A, 16F877A, ...).\n"
        "; Written by tools/genmac.py; change the generator, not this file.\n"
        "; Each block runs from the line naming a macro to its ENDMOD line; the compiler copies\n"
        "; the blocks of the macros a program uses. NAME_USED lines select library routines.\n"
        "; Between two macros the bank is 0; every macro leaves it so.\n\n"]

    # Control flow.
    lab = label_op()
    parts.append(block("LABEL?L", [lab], ["Label"]))
    parts.append(block("GOTO?L", [lab], ["\tQL?GOTO\tLabel"]))
    parts.append(block("GOSUB?L", [lab], ["\tQL?CALL\tLabel"]))
    parts.append(block("RETURN?", [], ["\treturn"]))
    parts.append(block("END?", [], ["\tQL?GOTO\tQLX_END"], ["QLX_END_USED"]))
    parts.append(block("STOP?", [], ["\tQL?GOTO\tQLX_STOP"], ["QLX_STOP_USED"]))

    # Assignments.
    for s, d in itertools.product(VALUE_KINDS, DEST_KINDS):
        ops = [Operand(s, "in"), Operand(d, "out")]
        body = []
        gen_move(ops[0], ops[1], body)
        body.append("\tQL?B0")
        parts.append(block("MOVE?%s%s" % (s, d), ops, body))

    # Binary operators and comparisons.
    for opname, gen in BINARY_OPS.items():
        dests = DEST_KINDS + ("L" if opname in COMPARISONS else "")
        for a, b, d in itertools.product(VALUE_KINDS, VALUE_KINDS, dests):
            parts.append(operator_block(opname, gen, a + b + d))
    for opname, gen in (("NEXT", gen_next), ("NEXTM", gen_nextm)):
        for a, b in itertools.product(VALUE_KINDS, VALUE_KINDS):
            kinds = a + b + "L"
            ops = make_ops(kinds)
            body = []
            if a in "BW" and gen(ops[0], ops[1], ops[2], body):
                body.append("\tQL?B0")
                parts.append(block("%s?%s" % (opname, kinds), ops, body))
            else:
                parts.append(missing("%s?%s" % (opname, kinds), ops))

    # Unary operators and truth tests.
    for opname, gen in UNARY_OPS.items():
        for a, d in itertools.product(VALUE_KINDS, DEST_KINDS):
            parts.append(operator_block(opname, gen, a + d))
    for opname, when in (("CMPT", True), ("CMPF", False)):
        for a in VALUE_KINDS:
            ops = make_ops(a + "L")
            body = []
            cmp_truth(when)(ops[0], ops[1], body)
            parts.append(block("%s?%sL" % (opname, a), ops, body))

    # Pins.
    for name in PIN_ACTIONS:
        parts.append(command_block(name, "C", pin_const(name)))
        parts.append(command_block(name, "T", pin_bit(name)))
        for k in "BW":
            parts.append(command_block(name, k, pin_var(name)))

    # Timing.
    for k in VALUE_KINDS:
        parts.append(command_block("PAUSE", k, pause))
    parts.append(block("CLEARWDT?", [], ["\tclrwdt"]))

    # Calls of assembler routines and inline assembler blocks: the routine and the block must
    # leave bank 0 selected, as the macros do.
    parts.append(block("CALL?L", [lab], ["\tQL?CALL\tLabel"]))
    parts.append(block("ASM?", [], ["; inline assembler follows; bank 0 is selected"]))
    parts.append(block("ENDASM?", [], ["; inline assembler ends; it must leave bank 0 selected"]))

    # Everything else the compiler can write, not implemented yet.
    for name, sets in COMMANDS.items():
        for combo in itertools.product(*[KINDSET[s] for s in sets]):
            parts.append(command_block(name, "".join(combo)))
    parts.append(command_block("RESUME", "L"))
    for name, signatures in SERIAL.items():
        for sets in signatures:
            for combo in itertools.product(*[KINDSET[s] for s in sets]):
                parts.append(command_block(name, "".join(combo)))
    for name, sets in OPTIONAL_LABEL.items():
        for combo in itertools.product(*[KINDSET[s] for s in sets]):
            parts.append(command_block(name, "".join(combo)))
            parts.append(command_block(name, "".join(combo) + "L"))
    return "".join(parts)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "lib", "QLX14.MAC")
    text = generate()
    if len(argv) >= 2 and argv[1] == "--check":
        path = argv[2] if len(argv) > 2 else default
        with open(path, newline="") as f:
            current = f.read()
        if current != text:
            print("%s is out of date: run tools/genmac.py" % path, file=sys.stderr)
            return 1
        return 0
    path = argv[1] if len(argv) > 1 else default
    with open(path, "w", newline="") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
