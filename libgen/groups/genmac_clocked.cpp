// genmac_clocked.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14CLK.LIB.
//
// SHIFTIN/SHIFTOUT and I2CREAD/I2CWRITE are lowered into steps: the pin steps store each pin's
// port address and bit mask into the group's state bytes (QLCLK_... in QLX14CLK.LIB), so that
// the routines reach any pin, constant or chosen at run time, through FSR. The I2C steps of one
// statement follow each other through the bus phase kept there as well.
#include "libgen/groups/genmac_groups.h"

#include <string>

namespace genmac {

namespace {

// Port address and mask of a pin operand into the state bytes `portSlot` and `maskSlot`.
// `what` names the pin in the message for a bit that is not a port bit.
void PinToState(const std::string& what, const Operand& pin, const std::string& portSlot,
                const std::string& maskSlot, Lines& out) {
    switch (pin.kind) {
        case 'C':
            out.push_back("\tQLCLK?PINK\t" + pin.ref + ", " + portSlot + ", " + maskSlot);
            return;
        case 'T':
            out.push_back("\tQL?ISPORT\t" + pin.reg);
            out.push_back("\tif !QLXISPORT");
            out.push_back("\terror\t\"" + what + " is a bit that is not a port bit\"");
            // A latch bit (QLXISPORT 2, PIC18): the routines step from the port register to
            // its direction register, which lies elsewhere from a latch.
            out.push_back("\telse");
            out.push_back("\tif QLXISPORT == 2");
            out.push_back("\terror\t\"" + what + " is a latch bit: name the port bit (PORTB.0, not LATB.0)\"");
            out.push_back("\tendif");
            out.push_back("\tQL?STK\t" + portSlot + ", low (" + pin.reg + ")");
            out.push_back("\tQL?STK\t" + maskSlot + ", 1 << (" + pin.bit + ")");
            out.push_back("\tendif");
            return;
        default:
            // A pin number at run time: QLX_PINADR finds the port and the mask (0 when the number
            // names no pin, so that the routines then leave every pin alone).
            GenPinLookup(pin, out);
            out.push_back("\tmovf\t" + Target().pointer + ", W");
            out.push_back("\tmovwf\t" + portSlot);
            out.push_back("\tmovf\tQLX_R4, W");
            out.push_back("\tmovwf\t" + maskSlot);
            return;
    }
}

// The pin steps: constant pins and port bits need no routine, pin numbers QLX_PINADR.
void AddPinStep(std::vector<MacroFamily>& t, const std::string& name, const std::string& what,
                const std::string& portSlot, const std::string& maskSlot, const Lines& after,
                const std::vector<std::string>& used) {
    const Generator gen = [what, portSlot, maskSlot, after](const std::vector<Operand>& o, Lines& out) {
        PinToState(what, o[0], portSlot, maskSlot, out);
        out.insert(out.end(), after.begin(), after.end());
        return true;
    };
    t.push_back(Command(name, {"CT"}, gen, used));
    std::vector<std::string> withPinadr = used;
    withPinadr.push_back("QLX_PINADR_USED");
    t.push_back(Command(name, {"BW"}, gen, withPinadr));
}

// A constant bit count above 16 is a mistake the assembler can report; counts known only at
// run time are limited to 16 by the routines.
void CheckBits(const std::string& command, const Operand& bits, Lines& out) {
    if (bits.kind != 'C') return;
    out.push_back("\tif ((" + bits.ref + ") < 0) || ((" + bits.ref + ") > 16)");
    out.push_back("\terror\t\"" + command + ": bit count out of range 0..16\"");
    out.push_back("\tendif");
}

void AddShift(std::vector<MacroFamily>& t) {
    AddPinStep(t, "SHIFTDATA", "SHIFTIN/SHIFTOUT data pin", "QLCLK_DPORT", "QLCLK_DMASK", {}, {});
    AddPinStep(t, "SHIFTCLOCK", "SHIFTIN/SHIFTOUT clock pin", "QLCLK_CPORT", "QLCLK_CMASK", {}, {});
    // The mode's low byte; the clock pin goes to its idle level and becomes an output.
    t.push_back(Command(
        "SHIFTMODE", {kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            out.push_back("\tQL?B0");
            out.push_back("\tmovf\tQLX_R0, W");
            out.push_back("\tmovwf\tQLCLK_MODE");
            out.push_back("\tQL?CALL\tQLX_SHIFTIDLE");
            return true;
        },
        {"QLX_SHIFTIDLE_USED"}));
    t.push_back(Command(
        "SHIFTOUT", {kValue, kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            CheckBits("SHIFTOUT", o[1], out);
            LoadWord(o[0], "QLX_R0", out);
            LoadWord(o[1], "QLX_R1", out);
            out.push_back("\tQL?CALL\tQLX_SHIFTOUT");
            return true;
        },
        {"QLX_SHIFTOUT_USED"}));
    t.push_back(Command(
        "SHIFTIN", {kDest, kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            CheckBits("SHIFTIN", o[1], out);
            LoadWord(o[1], "QLX_R1", out);
            out.push_back("\tQL?CALL\tQLX_SHIFTIN");
            StoreWord("QLX_R0", o[0], out);
            return true;
        },
        {"QLX_SHIFTIN_USED"}));
}

// ---- I2C ------------------------------------------------------------------------------------
// A transfer step hands its routine one option byte in W: the number of bytes of the item (1,
// or 2 for a word, high byte first) and QLCLK_OPT_STOP for the last step of the statement.

constexpr const char* kStopBit = "QLCLK_OPT_STOP";

// W = the option byte for `bytes` (an assembler expression) and the stop flag.
void Options(const std::string& bytes, bool stop, Lines& out) {
    out.push_back("\tmovlw\t(" + bytes + ")" + (stop ? std::string(" | (1 << ") + kStopBit + ")" : ""));
}

// The size of a value operand: a word variable is two bytes, a constant two when above 255.
std::string ValueBytes(const Operand& op) {
    if (op.kind == 'W') return "2";
    if (op.kind == 'C') return "1 + (((" + op.ref + ") & 0xFFFF) > 0xFF)";
    return "1";
}

// After a transfer routine: a missing acknowledge has set bit 7 of QLCLK_PHASE. With a label
// the statement goes on there; without one `skip` (a local label, or "" for none) is taken.
void OnNack(const std::vector<Operand>& o, size_t labelAt, const std::string& skip, Lines& out) {
    if (o.size() > labelAt) {
        out.push_back("\tQL?JBS\tQLCLK_PHASE, 7, " + o[labelAt].ref);
    } else if (!skip.empty()) {
        out.push_back("\tQL?JBS\tQLCLK_PHASE, 7, " + skip);
    }
}

void AddI2cTransfers(std::vector<MacroFamily>& t) {
    for (bool stop : {false, true}) {
        const std::string s = stop ? "S" : "";
        for (const std::vector<std::string>& sig : {std::vector<std::string>{kValue},
                                                    std::vector<std::string>{kValue, "L"}}) {
            t.push_back(Command(
                "I2CWRITE" + s, sig,
                [stop](const std::vector<Operand>& o, Lines& out) {
                    LoadWord(o[0], "QLX_R0", out);
                    out.push_back("\tQL?B0");
                    Options(ValueBytes(o[0]), stop, out);
                    out.push_back("\tQL?CALL\tQLX_I2CWRITE");
                    OnNack(o, 1, "", out);
                    return true;
                },
                {"QLX_I2CWRITE_USED"}));
            std::vector<std::string> place = sig;
            place[0] = kDest;
            t.push_back(Command(
                "I2CREAD" + s, place,
                [stop](const std::vector<Operand>& o, Lines& out) {
                    // The variable keeps its value when the transfer has failed.
                    out.push_back("\tlocal\tqlkeep");
                    Options(o[0].kind == 'W' ? "2" : "1", stop, out);
                    out.push_back("\tQL?CALL\tQLX_I2CREAD");
                    OnNack(o, 1, "qlkeep", out);
                    StoreWord("QLX_R0", o[0], out);
                    out.push_back("\tQL?B0");
                    out.push_back("qlkeep");
                    return true;
                },
                {"QLX_I2CREAD_USED"}));
            // STR items: a byte or word array from its first element, I2CCOUNT elements (for
            // I2CWRITESTR without a count: up to an element that is 0).
            for (bool reading : {false, true}) {
                std::vector<std::string> array = sig;
                array[0] = "BWT";
                t.push_back(Command(
                    std::string(reading ? "I2CREADSTR" : "I2CWRITESTR") + s, array,
                    [stop, reading](const std::vector<Operand>& o, Lines& out) {
                        if (o[0].kind == 'T') return false;
                        ArrayPointer(o[0], 0, out);
                        Options(o[0].kind == 'W' ? "2" : "1", stop, out);
                        out.push_back(std::string("\tQL?CALL\t") + (reading ? "QLX_I2CRSTR" : "QLX_I2CWSTR"));
                        OnNack(o, 1, "", out);
                        return true;
                    },
                    {reading ? "QLX_I2CRSTR_USED" : "QLX_I2CWSTR_USED"}));
            }
        }
    }
}

void AddI2c(std::vector<MacroFamily>& t) {
    AddPinStep(t, "I2CDATA", "I2C data pin", "QLCLK_DPORT", "QLCLK_DMASK", {}, {});
    // The clock pin starts a statement: no control byte yet, no count.
    AddPinStep(t, "I2CCLOCK", "I2C clock pin", "QLCLK_CPORT", "QLCLK_CMASK",
               {"\tQL?B0", "\tclrf\tQLCLK_PHASE", "\tclrf\tQLCLK_FLAGS"}, {});
    t.push_back(Command("I2CCOUNT", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        // Counts above 255 are taken as 255.
        LoadWord(o[0], "QLX_R0", out);
        out.push_back("\tQL?B0");
        out.push_back("\tmovf\tQLX_R0, W");
        out.push_back("\tmovf\tQLX_R0 + 1, f");
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tmovlw\t0xFF");
        out.push_back("\tmovwf\tQLCLK_COUNT");
        out.push_back("\tbsf\tQLCLK_FLAGS, QLCLK_HAVECOUNT");
        return true;
    }));
    AddI2cTransfers(t);
}

}  // namespace

void AddClockedSerial(std::vector<MacroFamily>& t) {
    AddShift(t);
    AddI2c(t);
}

}  // namespace genmac
