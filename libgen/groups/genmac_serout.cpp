// genmac_serout.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14SER.LIB.
#include <string>
#include <vector>

#include "libgen/groups/genmac_groups.h"
#include "libgen/core/genmac_names.h"

namespace genmac {

int NumberFormatCode(const std::string& stem) {
    int code = 0;
    if (stem.find("HEX") != std::string::npos) code = 1;
    if (stem.find("BIN") != std::string::npos) code = 2;
    const std::string prefix = stem.substr(0, stem.size() - 3);
    if (prefix.find('S') != std::string::npos) code |= 4;
    if (prefix.find('I') != std::string::npos) code |= 8;
    return code;
}

namespace {

// An output command as its item blocks see it: the bit of QLX_R6 that makes the item routines
// send through its character routine, that routine, and the marks it needs.
struct OutputCommand {
    std::string name;
    int device;
    std::string tx;
    std::vector<std::string> used;
    bool hash;      // has the routine of items written with "#" (NAMED)
    Lines prelude;  // the check for missing hardware, written before every block's body
};

// The stop for hardware a device lacks (always, or where the processor file's symbol `has` is
// 0): the message names the command and the device.
Lines MissingHardware(const std::string& command, bool always, const std::string& has = "QLX_HAS_UART") {
    Lines out;
    if (!always) out.push_back("\tif !" + has);
    out.push_back("\tQLX_NO?" + command);  // the device's .INC holds the message
    if (always) out.push_back("\texitm");
    return out;
}

void Append(Lines& out, const Lines& more) { out.insert(out.end(), more.begin(), more.end()); }

void SetDevice(int device, Lines& out) {
    out.push_back("\tmovlw\t" + std::to_string(1 << device));
    out.push_back("\tmovwf\tQLX_R6");
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A block's body behind the check for missing hardware: the check stops the assembly, and the
// body is left out so that only the message is reported.
Generator Guarded(const Lines& prelude, Generator body) {
    if (prelude.empty()) return body;
    return [prelude, body](const std::vector<Operand>& o, Lines& out) {
        Lines inner;
        if (!body(o, inner)) return false;
        Append(out, prelude);
        out.push_back("\telse");
        Append(out, inner);
        out.push_back("\tendif");
        return true;
    };
}

// The blocks of one output command's items. A number item is a count step (the digit count),
// a load step (the value goes to QLX_R4, which the format block right after it passes on) and
// the format block; STR and REP take their count from the count step.
//
// SEROUT2's blocks with a flow pin (suffix "F") are the same code: the flow pin is waited for
// in QLX_SO2TX. With a timeout label they jump there when the flow pin did not come in time.
void AddItems(const OutputCommand& c, std::vector<MacroFamily>& t, const std::string& suffix = "",
              bool timeoutLabel = false) {
    const int device = c.device;
    const std::string tx = c.tx;
    const auto add = [&](const std::string& stem, std::vector<std::string> signature, Generator gen,
                         std::vector<std::string> used) {
        Generator body = Guarded(c.prelude, std::move(gen));
        if (timeoutLabel) {
            signature.push_back("L");
            body = [body](const std::vector<Operand>& o, Lines& out) {
                if (!body(o, out)) return false;
                out.push_back("\tQL?B0");
                out.push_back("\tQL?JBS\tQLX_SO_MODE, QLX_SOTOUT, " + o.back().ref);
                return true;
            };
        }
        t.push_back(Command(stem + suffix, std::move(signature), std::move(body), std::move(used)));
    };

    add(c.name, {kValue}, [tx](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tQL?CALL\t" + tx);
        return true;
    }, c.used);

    add(c.name + "COUNT", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tmovwf\tQLX_SO_CNT");
        return true;
    }, {});

    for (const char* load : {"NUM", "SNUM"})
        add(c.name + load, {kValue}, [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R4", out);
            return true;
        }, {});

    const std::vector<std::string> numUsed = With(c.used, {"QLX_SONUM_USED"});
    for (const std::string& format : kNumberFormats) {
        const int code = NumberFormatCode(format);
        add(c.name + format, {}, [device, code](const std::vector<Operand>&, Lines& out) {
            out.push_back("\tQL?B0");
            SetDevice(device, out);
            out.push_back("\tmovlw\t" + std::to_string(code));
            out.push_back("\tQL?CALL\tQLX_SONUM");
            return true;
        }, numUsed);
    }

    if (c.hash)
        add(c.name + "D", {kValue}, [device](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R4", out);
            out.push_back("\tQL?B0");
            out.push_back("\tclrf\tQLX_SO_CNT");
            SetDevice(device, out);
            out.push_back("\tmovlw\t0");
            out.push_back("\tQL?CALL\tQLX_SONUM");
            return true;
        }, numUsed);

    add(c.name + "REP", {kValue}, [device](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?B0");
        SetDevice(device, out);
        out.push_back("\tQL?CALL\tQLX_SOREP");
        return true;
    }, With(c.used, {"QLX_SOREP_USED"}));

    // STR of a byte or word array: the array's address; without a count it stops before a 0
    // byte, after 255 characters at the most. Bit arrays have no characters to send.
    for (bool counted : {false, true})
        add(c.name + (counted ? "STRN" : "STR"), {kDest}, [device, counted](const std::vector<Operand>& o, Lines& out) {
            if (o[0].kind == 'T') return false;
            out.push_back("\tQL?B0");
            if (!counted) {
                out.push_back("\tmovlw\t0xFF");
                out.push_back("\tmovwf\tQLX_SO_CNT");
            }
            ArrayPointer(o[0], (o[0].kind == 'W' ? 0x80 : 0) | (counted ? 0 : 0x40), out);
            SetDevice(device, out);
            out.push_back("\tQL?CALL\tQLX_SOSTR");
            return true;
        }, With(c.used, {"QLX_SOSTR_USED"}));
}

// A serial pin: a constant pin number, a port bit, or a number in a variable (run-time: above
// 15 names no pin, whose mask 0 drives and reads nothing). `extra` follows in every block.
void AddPin(const std::string& name, const std::string& port, const std::string& mask, const Lines& first,
            const Lines& extra, std::vector<MacroFamily>& t) {
    const std::string regs = ", " + port + ", " + mask;
    t.push_back(Command(name, {"C"}, [regs, first, extra](const std::vector<Operand>& o, Lines& out) {
        Append(out, first);
        out.push_back("\tQL?B0");
        out.push_back("\tQL?SOPINC\t" + o[0].ref + regs);
        Append(out, extra);
        return true;
    }));
    t.push_back(Command(name, {"T"}, [regs, first, extra](const std::vector<Operand>& o, Lines& out) {
        Append(out, first);
        out.push_back("\tQL?B0");
        out.push_back("\tQL?SOPINT\t" + o[0].reg + ", " + o[0].bit + regs);
        Append(out, extra);
        return true;
    }));
    t.push_back(Command(name, {"BW"}, [port, mask, first, extra](const std::vector<Operand>& o, Lines& out) {
        Append(out, first);
        GenPinLookup(o[0], out);
        out.push_back("\tmovf\t" + Target().pointer + ", W");
        out.push_back("\tmovwf\t" + port);
        out.push_back("\tmovf\tQLX_R4, W");
        out.push_back("\tmovwf\t" + mask);
        Append(out, extra);
        return true;
    }, {"QLX_PINADR_USED"}));
}

// The line's state from the assembler variables qlflags and qlcycles (the bit time in cycles).
void LineFromConstants(const std::string& command, Lines& out) {
    out.push_back("\tif qlcycles < QLX_SO_OVH");
    out.push_back("\terror\t\"" + command + ": bit time too short for this OSC\"");
    out.push_back("\tendif");
    out.push_back("\tmovlw\t(qlflags & 7) | (((qlcycles - QLX_SO_OVH) & 7) << 5)");
    out.push_back("\tmovwf\tQLX_SO_MODE");
    out.push_back("\tmovlw\tlow ((qlcycles - QLX_SO_OVH) >> 3)");
    out.push_back("\tmovwf\tQLX_SO_DLY");
    out.push_back("\tmovlw\thigh ((qlcycles - QLX_SO_OVH) >> 3)");
    out.push_back("\tmovwf\tQLX_SO_DLY + 1");
}

// SEROUT2's mode: a constant gives the line's flags and bit time to the assembler, a mode in a
// variable is worked out by QLX_SO2MODE.
void AddMode(std::vector<MacroFamily>& t) {
    t.push_back(Command("SEROUT2MODE", {"C"}, [](const std::vector<Operand>& o, Lines& out) {
        const std::string m = "(" + o[0].ref + ")";
        out.push_back("\tQL?B0");
        out.push_back("\tlocal\tqlflags, qlcycles");
        out.push_back("qlflags = ((" + m + " >> 14) & 1) | (((" + m + " >> 15) & 1) << 1) | (((" + m +
                      " >> 13) & 1) << 2)");
        out.push_back("qlcycles = (((" + m + " & 0x1FFF) + D'20') * (OSC) + 2) / 4");
        LineFromConstants("SEROUT2", out);
        return true;
    }));
    t.push_back(Command("SEROUT2MODE", {"BWT"}, [](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?CALL\tQLX_SO2MODE");
        return true;
    }, {"QLX_SO2MODE_USED"}));
}

// SEROUT's (and SERIN's) mode 0..15: bits 0..1 the rate (2400, 1200, 9600, 300 baud), bit 2
// inverted, bit 3 open drain. A mode in a variable becomes the SEROUT2 mode of the same line
// (QLX_SOMODE).
void AddSeroutMode(std::vector<MacroFamily>& t) {
    t.push_back(Command("SERMODE", {"C"}, [](const std::vector<Operand>& o, Lines& out) {
        const std::string m = "(" + o[0].ref + ")";
        out.push_back("\tQL?B0");
        out.push_back("\tlocal\tqlflags, qlcycles, qlbaud");
        out.push_back("\tif (" + m + " < 0) || (" + m + " > D'15')");
        out.push_back("\terror\t\"SEROUT/SERIN mode out of range 0..15\"");
        out.push_back("\tendif");
        out.push_back("qlbaud = D'2400'");
        for (const auto& [code, baud] : {std::pair{1, "1200"}, std::pair{2, "9600"}, std::pair{3, "300"}}) {
            out.push_back("\tif (" + m + " & 3) == " + std::to_string(code));
            out.push_back(std::string("qlbaud = D'") + baud + "'");
            out.push_back("\tendif");
        }
        out.push_back("qlflags = ((" + m + " >> 2) & 1) | (((" + m + " >> 3) & 1) << 1)");
        out.push_back("qlcycles = ((OSC) * D'250000' + qlbaud / 2) / qlbaud");
        LineFromConstants("SEROUT", out);
        return true;
    }));
    t.push_back(Command("SERMODE", {"BWT"}, [](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?CALL\tQLX_SOMODE");
        return true;
    }, {"QLX_SOMODE_USED"}));
}

}  // namespace

void AddSerialOutput(std::vector<MacroFamily>& t) {
    AddItems({"DEBUG", 0, "QLX_DBGTX", {"QLX_DBGTX_USED"}, true, {}}, t);
    const OutputCommand serout2{"SEROUT2", 2, "QLX_SO2TX", {"QLX_SO2TX_USED", "QLX_PAUSE_USED"}, false, {}};
    AddItems(serout2, t);
    AddItems(serout2, t, "F");
    AddItems(serout2, t, "F", true);
    AddItems({"HSEROUT", 3, "QLX_HSERTX", {"QLX_HSERTX_USED", "QLX_HSERSETUP_USED"}, true,
              MissingHardware("HSEROUT", false)},
             t);

    AddItems({"LCDOUT", 4, "QLX_LCDTX", {"QLX_LCDTX_USED", "QLX_SOWAIT_USED"}, true, {}}, t);

    // HSEROUT2 through the second UART (device bit 6) where the instruction set has parts with
    // one; none of the 14-bit parts has.
    if (Target().secondUart) {
        AddItems({"HSEROUT2", 6, "QLX_HSER2TX", {"QLX_HSER2TX_USED", "QLX_HSER2SETUP_USED"}, true,
                  MissingHardware("HSEROUT2", false, "QLX_HAS_UART2")},
                 t);
    } else {
        const Lines none = MissingHardware("HSEROUT2", true);
        for (const char* step : {"", "COUNT", "NUM", "SNUM", "D", "REP"})
            t.push_back(Fixed(std::string("HSEROUT2") + step, {kValue}, none));
        for (const std::string& format : kNumberFormats) t.push_back(Fixed("HSEROUT2" + format, {}, none));
        for (const char* step : {"STR", "STRN"}) t.push_back(Fixed(std::string("HSEROUT2") + step, {kDest}, none));
    }

    // SEROUT2 pin (which ends a flow pin of an earlier statement), flow pin (made an input),
    // mode, pace, timeout.
    AddPin("SEROUT2DPIN", "QLX_SO_PORT", "QLX_SO_MASK", {},
           {"\tif QLX_STATE_SIZE >= D'12'", "\tclrf\tQLX_SO_FMASK", "\tendif"}, t);
    AddPin("SEROUT2FPIN", "QLX_SO_FPORT", "QLX_SO_FMASK", {"\tQL?SOFLOWCHK"},
           {Target().portsHigh, "\tmovf\tQLX_SO_FPORT, W", "\tmovwf\t" + Target().pointer, Target().toDirection,
            "\tmovf\tQLX_SO_FMASK, W", "\tiorwf\t" + Target().indirect + ", f"},
           t);
    t.push_back(Command("SEROUT2TIME", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQL?SOFLOWCHK");
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?B0");
        out.push_back("\tmovf\tQLX_R4, W");
        out.push_back("\tmovwf\tQLX_SO_TIME");
        out.push_back("\tmovf\tQLX_R4 + 1, W");
        out.push_back("\tmovwf\tQLX_SO_TIME + 1");
        out.push_back("\tbsf\tQLX_SO_MODE, QLX_SO_TMO");
        return true;
    }));
    AddMode(t);
    t.push_back(Command("SEROUT2PACE", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?B0");
        out.push_back("\tmovf\tQLX_R4, W");
        out.push_back("\tmovwf\tQLX_SO_PACE");
        out.push_back("\tmovf\tQLX_R4 + 1, W");
        out.push_back("\tmovwf\tQLX_SO_PACE + 1");
        return true;
    }));

    // SEROUT pin, mode, [items]: plain values and "#" decimals on the same line as SEROUT2,
    // without a pace. SERPIN and SERMODE are written for SERIN as well, whose receiver reads the
    // line from the same state; SERTIME is SERIN's (genmac_serin.cpp).
    AddPin("SERPIN", "QLX_SO_PORT", "QLX_SO_MASK", {}, {}, t);
    AddSeroutMode(t);
    t.push_back(Command("SEROUT", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LowByteToW(o[0], out);
        out.push_back("\tQL?CALL\tQLX_SOTX");
        return true;
    }, {"QLX_SOTX_USED"}));
    t.push_back(Command("SEROUTD", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R4", out);
        out.push_back("\tQL?B0");
        out.push_back("\tclrf\tQLX_SO_CNT");
        SetDevice(1, out);
        out.push_back("\tmovlw\t0");
        out.push_back("\tQL?CALL\tQLX_SONUM");
        return true;
    }, {"QLX_SOTX_USED", "QLX_SONUM_USED"}));
}

}  // namespace genmac
