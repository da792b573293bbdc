// genmac_carry.cpp: in-place addition and subtraction with addwfc and subwfb (genmac_carry.h).
#include "libgen/pic14e/genmac_carry.h"

#include <string>

#include "libgen/groups/genmac_bytes.h"

namespace genmac {

// d = d + y in place (d a byte or word variable, y a byte, word or constant; a byte d keeps the
// low byte). addwfc carries into the high byte; a bank select before it leaves C, and no skip
// guards an instruction a bank select may precede.
void AddInPlace(const Operand& d, const Operand& y, Lines& out) {
    const std::string dl = d.ref, dh = HighOf(d.ref);
    if (y.kind == 'C') {
        const std::string k = "((" + y.ref + ") & 0xFFFF)";
        const std::string lo = "(" + k + " & 0xFF)", hi = "(" + k + " >> 8)";
        if (d.kind == 'B') {
            out.push_back("\tif " + lo + " == 1");
            On("incf", dl, ", f", out);
            out.push_back("\telse");
            out.push_back("\tif " + lo + " == 0xFF");
            On("decf", dl, ", f", out);
            out.push_back("\telse");
            out.push_back("\tif " + lo + " != 0");
            out.push_back("\tmovlw\t" + lo);
            On("addwf", dl, ", f", out);
            out.push_back("\tendif");
            out.push_back("\tendif");
            out.push_back("\tendif");
            return;
        }
        out.push_back("\tif " + k + " == 1");
        On("incf", dl, ", f", out);
        On("btfsc\tSTATUS, Z\n\tincf", dh, ", f", out);
        out.push_back("\telse");
        out.push_back("\tif " + lo + " == 0");
        out.push_back("\tif " + hi + " != 0");
        out.push_back("\tmovlw\t" + hi);
        On("addwf", dh, ", f", out);
        out.push_back("\tendif");
        out.push_back("\telse");
        out.push_back("\tmovlw\t" + lo);
        On("addwf", dl, ", f", out);
        out.push_back("\tif " + hi + " != " + lo);  // $FFFF and the like keep W
        out.push_back("\tmovlw\t" + hi);
        out.push_back("\tendif");
        On("addwfc", dh, ", f", out);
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
    Load(ByteOf(y, 1), out);
    On("addwfc", dh, ", f", out);
}

// d = d - y in place for a register y (constants are added as their negation).
void SubInPlace(const Operand& d, const Operand& y, Lines& out) {
    Load(ByteOf(y, 0), out);
    On("subwf", d.ref, ", f", out);
    if (d.kind != 'W') return;
    const std::string dh = HighOf(d.ref);
    if (y.kind == 'B') {
        On("btfss\tSTATUS, C\n\tdecf", dh, ", f", out);
        return;
    }
    Load(ByteOf(y, 1), out);
    On("subwfb", dh, ", f", out);
}

}  // namespace genmac
