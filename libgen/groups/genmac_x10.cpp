// genmac_x10.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14X10.LIB.
#include <string>
#include <vector>

#include "libgen/groups/genmac_groups.h"

namespace genmac {

namespace {

// A pin step: the pin's port address and bit mask into the statement state. A constant pin
// number or a port bit is checked by the assembler; a number in a variable goes through
// QLX_PINADR, which gives a mask of 0 when it names no pin (a word above 255 names none).
void AddPin(const std::string& name, const std::string& port, const std::string& mask,
            std::vector<MacroFamily>& t) {
    t.push_back(Command(name, {"C"}, [port, mask](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?B0");
        out.push_back("\tQL?SOPINC\t" + o[0].ref + ", " + port + ", " + mask);
        return true;
    }));
    t.push_back(Command(name, {"T"}, [port, mask](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?B0");
        out.push_back("\tQL?ISPORT\t" + o[0].reg);
        out.push_back("\tif !QLXISPORT");
        out.push_back("\terror\t\"X-10 pins must be port bits\"");
        out.push_back("\tendif");
        // A latch bit (PIC18): the routines step from a port to its direction register.
        out.push_back("\tif QLXISPORT == 2");
        out.push_back("\terror\t\"X-10 pins must be port bits, not latch bits\"");
        out.push_back("\tendif");
        out.push_back("\tmovlw\tlow (" + o[0].reg + ")");
        out.push_back("\tmovwf\t" + port);
        out.push_back("\tmovlw\t1 << (" + o[0].bit + ")");
        out.push_back("\tmovwf\t" + mask);
        return true;
    }));
    t.push_back(Command(name, {"BW"}, [port, mask](const std::vector<Operand>& o, Lines& out) {
        GenPinLookup(o[0], out);
        out.push_back("\tmovf\t" + Target().pointer + ", W");
        out.push_back("\tmovwf\t" + port);
        out.push_back("\tmovf\tQLX_R4, W");
        out.push_back("\tmovwf\t" + mask);
        return true;
    }, {"QLX_PINADR_USED"}));
}

// A value step: the low byte of the value, masked, into a state byte.
Generator StoreLowBits(const std::string& reg, int bits) {
    return [reg, bits](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tandlw\t" + std::to_string((1 << bits) - 1));
        out.push_back("\tmovwf\t" + reg);
        return true;
    };
}

// XOUT: XOUTHOUSE and XOUTKEY keep the item's house and key numbers, XOUT sends the frames.
void AddOutput(std::vector<MacroFamily>& t) {
    const std::string value = "BWTC";
    t.push_back(Command("XOUTHOUSE", {value}, StoreLowBits("QLX10_HOUSE", 4)));
    t.push_back(Command("XOUTKEY", {value}, StoreLowBits("QLX10_KEY", 5)));
    t.push_back(Command("XOUT", {value}, [](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tQL?CALL\tQLX_X10OUT");
        return true;
    }, {"QLX_X10OUT_USED"}));
}

// XIN: XINTIME keeps the timeout (half cycles), each XIN reads one frame into its variable; the
// form with the label uses the timeout and leaves the variable unchanged when it runs out.
void AddInput(std::vector<MacroFamily>& t) {
    const std::string value = "BWTC";
    const std::string dest = "BWT";
    t.push_back(Command("XINTIME", {value}, [](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?B0");
        out.push_back("\tmovf\tQLX_R4, W");
        out.push_back("\tmovwf\tQLX10_TIME");
        out.push_back("\tmovf\tQLX_R4 + 1, W");
        out.push_back("\tmovwf\tQLX10_TIME + 1");
        return true;
    }));
    for (bool label : {false, true}) {
        std::vector<std::string> signature = {dest};
        if (label) signature.push_back("L");
        t.push_back(Command("XIN", signature, [label](const std::vector<Operand>& o, Lines& out) {
            out.push_back("\tQL?B0");
            out.push_back(label ? "\tmovlw\t1" : "\tmovlw\t0");
            out.push_back("\tQL?CALL\tQLX_X10IN");
            if (label) out.push_back("\tQL?JBS\tQLX10_MODE, QLX10_EXPIRED, " + o[1].ref);
            StoreWord("QLX_R4", o[0], out);
            return true;
        }, {"QLX_X10IN_USED"}));
    }
}

}  // namespace

void AddX10(std::vector<MacroFamily>& t) {
    AddPin("XDPIN", "QLX10_DPORT", "QLX10_DMASK", t);
    AddPin("XZPIN", "QLX10_ZPORT", "QLX10_ZMASK", t);
    AddOutput(t);
    AddInput(t);
}

}  // namespace genmac
