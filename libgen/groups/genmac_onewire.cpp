// genmac_onewire.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h): OWIN, OWOUT and LCDIN; the routines they call are in QLX14OW.LIB.
#include <string>
#include <utility>
#include <vector>

#include "libgen/groups/genmac_groups.h"
#include "libgen/core/genmac_names.h"

namespace genmac {

namespace {

// The bit of QLX_R6 that sends the formatted output routines' characters over the 1-wire bus
// (qso_out of QLX14SER.LIB).
const char* const kOneWireSink = "0x20";

void SelectOneWire(Lines& out) {
    out.push_back(std::string("\tmovlw\t") + kOneWireSink);
    out.push_back("\tmovwf\tQLX_R6");
}

// The pin into QLOW_PORT / QLOW_MASK: a constant pin number or a port bit is checked by the
// assembler, a pin number in a variable by QLX_PINADR (a mask of 0 when it names no pin).
void AddPin(std::vector<MacroFamily>& t) {
    t.push_back(Command("OWPIN", {"C"}, [](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?B0");
        out.push_back("\tQL?SOPINC\t" + o[0].ref + ", QLOW_PORT, QLOW_MASK");
        return true;
    }));
    t.push_back(Command("OWPIN", {"T"}, [](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?B0");
        out.push_back("\tQL?SOPINT\t" + o[0].reg + ", " + o[0].bit + ", QLOW_PORT, QLOW_MASK");
        return true;
    }));
    t.push_back(Command("OWPIN", {"BW"}, [](const std::vector<Operand>& o, Lines& out) {
        GenPinLookup(o[0], out);
        out.push_back("\tmovf\t" + Target().pointer + ", W");
        out.push_back("\tmovwf\tQLOW_PORT");
        out.push_back("\tmovf\tQLX_R4, W");
        out.push_back("\tmovwf\tQLOW_MASK");
        return true;
    }, {"QLX_PINADR_USED"}));
}

// The mode starts the statement (a reset with bit 0) and the end finishes it (a reset with bit
// 1); with the statement's label either goes there when its reset saw no presence pulse.
void AddFrame(std::vector<MacroFamily>& t) {
    for (bool label : {false, true}) {
        std::vector<std::string> signature = {kValue};
        if (label) signature.push_back("L");
        t.push_back(Command("OWMODE", signature, [label](const std::vector<Operand>& o, Lines& out) {
            LowByteToW(o[0], out);
            out.push_back("\tQL?CALL\tQLX_OWSTART");
            if (label) out.push_back("\tQL?JBS\tQLOW_MODE, QLOW_NOPRES, " + o[1].ref);
            return true;
        }, {"QLX_OWSTART_USED"}));
    }
    t.push_back(Fixed("OWEND", {}, {"\tQL?CALL\tQLX_OWEND"}, {"QLX_OWEND_USED"}));
    t.push_back(Command("OWEND", {"L"}, [](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?CALL\tQLX_OWEND");
        out.push_back("\tQL?JBS\tQLOW_MODE, QLOW_NOPRES, " + o[0].ref);
        return true;
    }, {"QLX_OWEND_USED"}));
    t.push_back(Command("OWCOUNT", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tmovwf\tQLOW_CNT");
        return true;
    }));
}

// OWOUT items: a value is one byte (bit); numbers, STR and REP are the formatted output
// routines, sending through the 1-wire character routine. A number item's digit count came in
// the count step before it.
void AddOutputItems(std::vector<MacroFamily>& t) {
    const std::vector<std::string> tx = {"QLX_OWTX_USED"};
    t.push_back(Command("OWOUT", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tQL?CALL\tQLX_OWTX");
        return true;
    }, tx));

    const auto number = [](int code, bool freeCount) {
        return [code, freeCount](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R4", out);
            out.push_back("\tQL?B0");
            if (freeCount) out.push_back("\tclrf\tQLOW_CNT");
            SelectOneWire(out);
            out.push_back("\tmovlw\t" + std::to_string(code));
            out.push_back("\tQL?CALL\tQLX_SONUM");
            return true;
        };
    };
    const std::vector<std::string> numUsed = {"QLX_OWTX_USED", "QLX_SONUM_USED"};
    for (const std::string& format : kNumberFormats)
        t.push_back(Command("OWOUT" + format, {kValue}, number(NumberFormatCode(format), false), numUsed));
    t.push_back(Command("OWOUTD", {kValue}, number(0, true), numUsed));

    t.push_back(Command("OWOUTREP", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?B0");
        SelectOneWire(out);
        out.push_back("\tQL?CALL\tQLX_SOREP");
        return true;
    }, {"QLX_OWTX_USED", "QLX_SOREP_USED"}));

    // STR of a byte or word array (the low bytes); without a count it stops before a 0 byte,
    // after 255 at the most. Bit arrays are not implemented.
    for (bool counted : {false, true})
        t.push_back(Command(counted ? "OWOUTSTRN" : "OWOUTSTR", {kDest}, [counted](const std::vector<Operand>& o, Lines& out) {
            if (o[0].kind == 'T') return false;
            out.push_back("\tQL?B0");
            if (!counted) {
                out.push_back("\tmovlw\t0xFF");
                out.push_back("\tmovwf\tQLOW_CNT");
            }
            ArrayPointer(o[0], (o[0].kind == 'W' ? 0x80 : 0) | (counted ? 0 : 0x40), out);
            SelectOneWire(out);
            out.push_back("\tQL?CALL\tQLX_SOSTR");
            return true;
        }, {"QLX_OWTX_USED", "QLX_SOSTR_USED"}));
}

// An array item of OWIN: the array's address into QLX_R4 with its flags (bit 0 the address's
// bit 8, bit 7 a word array, `flags` more), then the routine. Bit arrays are not implemented.
Generator ArrayItem(const std::string& routine, int flags, bool zeroTerminated) {
    return [routine, flags, zeroTerminated](const std::vector<Operand>& o, Lines& out) {
        if (o[0].kind == 'T') return false;
        out.push_back("\tQL?B0");
        if (zeroTerminated) {
            out.push_back("\tmovlw\t0xFF");
            out.push_back("\tmovwf\tQLOW_CNT");
        }
        ArrayPointer(o[0], (o[0].kind == 'W' ? 0x80 : 0) | flags, out);
        out.push_back("\tQL?CALL\t" + routine);
        return true;
    };
}

// OWIN items: a variable gets one byte (bit); STR array\n n of them (fewer when the terminator
// of STR array\n\c comes); SKIP n drops n; WAIT and WAITSTR read until their bytes come.
void AddInputItems(std::vector<MacroFamily>& t) {
    t.push_back(Command("OWIN", {kDest}, [](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?CALL\tQLX_OWRX");
        out.push_back("\tmovf\tQLX_R1, W");
        StoreFlagValue(o[0], out);
        return true;
    }, {"QLX_OWRX_USED"}));
    t.push_back(Command("OWINSTR", {kDest}, ArrayItem("QLX_OWSTR", 0, false), {"QLX_OWSTR_USED"}));
    t.push_back(Command("OWINCHAR", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tmovwf\tQLOW_TERM");
        return true;
    }));
    t.push_back(Command("OWINSTRC", {kDest}, ArrayItem("QLX_OWSTR", 0x40, false), {"QLX_OWSTR_USED"}));
    t.push_back(Command("OWINWAIT", {kValue, "L"}, [](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?CALL\tQLX_OWWAIT");
        out.push_back("\tQL?JBS\tQLOW_MODE, QLOW_MISS, " + o[1].ref);
        return true;
    }, {"QLX_OWWAIT_USED"}));
    t.push_back(Command("OWINWAITSTR", {kDest}, ArrayItem("QLX_OWWAITSTR", 0x40, true), {"QLX_OWWAITSTR_USED"}));
    t.push_back(Command("OWINWAITSTRN", {kDest}, ArrayItem("QLX_OWWAITSTR", 0, false), {"QLX_OWWAITSTR_USED"}));
    t.push_back(Fixed("OWINSKIP", {}, {"\tQL?CALL\tQLX_OWSKIP"}, {"QLX_OWSKIP_USED"}));
}

// LCDIN: the address is a command to the display (through LCDOUT's character routine, which
// also sets the display up on first use); each variable then gets one byte read from it. The
// display's definitions and set-up are LCDOUT's (QLX14SER.LIB), so both blocks mark it used.
void AddLcdin(std::vector<MacroFamily>& t) {
    t.push_back(Command("LCDINA", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tQL?CALL\tQLX_LCDINA");
        return true;
    }, {"QLX_LCDIN_USED", "QLX_LCDTX_USED", "QLX_SOWAIT_USED"}));
    t.push_back(Command("LCDIN", {kDest}, [](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?CALL\tQLX_LCDIN");
        out.push_back("\tmovf\tQLX_R1, W");
        StoreFlagValue(o[0], out);
        return true;
    }, {"QLX_LCDIN_USED", "QLX_LCDTX_USED", "QLX_SOWAIT_USED"}));
}

}  // namespace

void AddOneWire(std::vector<MacroFamily>& t) {
    AddPin(t);
    AddFrame(t);
    AddOutputItems(t);
    AddInputItems(t);
    AddLcdin(t);
}

}  // namespace genmac
