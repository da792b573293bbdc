// genmac_timing.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14TIM.LIB.
//
// A timed command's routine finds its pin in the pointer register (the port; IRP or FSR0H
// clear) and QLX_R6 (the bit mask). The macro loads every other operand into the work registers first, because the
// routine that turns a run-time pin number into the port and mask uses QLX_R4 and QLX_T. A
// number that names no pin skips the whole command, its result included; the pin step of a
// statement of several steps stores a mask of 0 instead, and the later steps do nothing.
#include <functional>
#include <string>

#include "libgen/groups/genmac_groups.h"

namespace genmac {

namespace {

// FSR and QLX_R6 from a pin operand; a run-time number that names no pin leaves a mask of 0 and
// jumps to `skip` when one is given.
void PinSetup(const Operand& pin, const std::string& skip, Lines& out) {
    if (pin.kind == 'C') {
        out.push_back("\tQLT?PINC\t" + pin.ref);
        return;
    }
    if (pin.kind == 'T') {
        out.push_back("\tQLT?PINT\t" + pin.reg + ", " + pin.bit);
        return;
    }
    GenPinLookup(pin, out);
    out.push_back("\tmovwf\tQLX_R6");
    if (!skip.empty()) out.push_back("\tQL?JZ\t" + skip);
}

// The body of a command on a pin: `before` loads the other operands, the pin is set up, the
// routine is called, and `after` stores results; a pin that names none skips to the end.
using Part = std::function<void(const std::vector<Operand>&, Lines&)>;

Generator PinCommand(const std::string& routine, Part before, Part after = {}) {
    return [routine, before, after](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tlocal\tqltskip");
        if (before) before(o, out);
        out.push_back("\tQL?B0");
        PinSetup(o[0], "qltskip", out);
        out.push_back("\tQL?CALL\t" + routine);
        if (after) after(o, out);
        out.push_back("\tQL?B0");
        out.push_back("qltskip");
        return true;
    };
}

// The families of a command whose first operand is a pin, one per pin kind: only a pin number
// held in a variable needs the routine that finds its port and mask.
void AddPinFamilies(std::vector<MacroFamily>& t, const std::string& name, const std::vector<std::string>& rest,
                    const Generator& gen, std::vector<std::string> used) {
    for (const char* kinds : {"C", "T", "BW"}) {
        std::vector<std::string> signature{kinds};
        signature.insert(signature.end(), rest.begin(), rest.end());
        std::vector<std::string> marks = used;
        if (std::string(kinds) == "BW") marks.push_back("QLX_PINADR_USED");
        t.push_back(Command(name, signature, gen, marks));
    }
}

// PULSOUT pin, units; PULSIN / RCTIME pin, state, place; COUNT pin, ms, place; POT pin, scale,
// place.
void AddPulses(std::vector<MacroFamily>& t) {
    AddPinFamilies(t, "PULSOUT", {kValue},
                   PinCommand("QLX_PULSOUT", [](const std::vector<Operand>& o, Lines& out) {
                       LoadWord(o[1], "QLX_R0", out);
                   }),
                   {"QLX_PULSOUT_USED"});
    const Part loadSecond = [](const std::vector<Operand>& o, Lines& out) { LoadWord(o[1], "QLX_R1", out); };
    const Part storeResult = [](const std::vector<Operand>& o, Lines& out) { StoreWord("QLX_R0", o[2], out); };
    for (const char* name : {"PULSIN", "RCTIME", "COUNT", "POT"}) {
        const std::string routine = std::string("QLX_") + name;
        AddPinFamilies(t, name, {kValue, kDest}, PinCommand(routine, loadSecond, storeResult),
                       {routine + "_USED", "QLX_PAUSE_USED"});
    }
}

// NAP n and SLEEP seconds: on the watchdog when it is on, else the same time awake (PAUSE).
void AddNapSleep(std::vector<MacroFamily>& t) {
    for (const char* name : {"NAP", "SLEEP"}) {
        const std::string routine = std::string("QLX_") + name;
        t.push_back(Command(
            name, {kValue},
            [routine](const std::vector<Operand>& o, Lines& out) {
                LoadWord(o[0], "QLX_R0", out);
                out.push_back("\tQL?CALL\t" + routine);
                return true;
            },
            {routine + "_USED", "QLX_PAUSE_USED"}));
    }
}

// The pin step of a statement: the port and mask go to the statement state for the steps after
// it (a mask of 0 for a run-time number that names no pin: those steps then do nothing).
void AddPinStep(std::vector<MacroFamily>& t, const std::string& name) {
    for (const char* kinds : {"C", "T", "BW"}) {
        std::vector<std::string> used;
        if (std::string(kinds) == "BW") used.push_back("QLX_PINADR_USED");
        t.push_back(Command(
            name, {kinds},
            [](const std::vector<Operand>& o, Lines& out) {
                PinSetup(o[0], "", out);  // no jump: the mask of 0 tells the later steps
                out.push_back("\tQL?B0");
                out.push_back("\tmovf\t" + Target().pointer + ", W");
                out.push_back("\tmovwf\tQLT_PORT");
                out.push_back("\tmovf\tQLX_R6, W");
                out.push_back("\tmovwf\tQLT_MASK");
                return true;
            },
            used));
    }
}

// A parameter step: the value's low byte (or word) goes to the statement state at `place`.
MacroFamily StateStep(const std::string& name, const std::string& place, bool word) {
    return Command(name, {kValue}, [place, word](const std::vector<Operand>& o, Lines& out) {
        LoadWord(o[0], "QLX_R0", out);
        out.push_back("\tQL?B0");
        out.push_back("\tmovf\tQLX_R0, W");
        out.push_back("\tmovwf\t" + place);
        if (word) {
            out.push_back("\tmovf\tQLX_R0 + 1, W");
            out.push_back("\tmovwf\t(" + place + ") + 1");
        }
        return true;
    });
}

// FREQOUT pin, ms, f1[, f2] as FREQOUTPIN, FREQOUTTIME, FREQOUT f1[, f2]; DTMFOUT pin, on,
// off, [tones] as DTMFPIN, DTMFONTIME, DTMFOFFTIME, then DTMFOUT per tone; SOUND pin, [note,
// time, ...] as SOUNDPIN, then SOUND note, time per pair.
void AddTones(std::vector<MacroFamily>& t) {
    AddPinStep(t, "FREQOUTPIN");
    t.push_back(StateStep("FREQOUTTIME", "QLT_MS", true));
    t.push_back(Command(
        "FREQOUT", {kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            LoadWord(Register('W', "QLX_R0"), "QLX_R1", out);
            out.push_back("\tQL?CALL\tQLX_FREQOUT");
            return true;
        },
        {"QLX_FREQOUT_USED"}));
    t.push_back(Command(
        "FREQOUT", {kValue, kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            LoadWord(o[1], "QLX_R1", out);
            out.push_back("\tQL?CALL\tQLX_FREQOUT");
            return true;
        },
        {"QLX_FREQOUT_USED"}));
    AddPinStep(t, "DTMFPIN");
    t.push_back(StateStep("DTMFONTIME", "QLT_ON", true));
    t.push_back(StateStep("DTMFOFFTIME", "QLT_OFF", true));
    t.push_back(Command(
        "DTMFOUT", {kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            out.push_back("\tQL?CALL\tQLX_DTMFOUT");
            return true;
        },
        {"QLX_DTMFOUT_USED"}));
    AddPinStep(t, "SOUNDPIN");
    t.push_back(Command(
        "SOUND", {kValue, kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            LoadWord(o[1], "QLX_R1", out);
            out.push_back("\tQL?CALL\tQLX_SOUND");
            return true;
        },
        {"QLX_SOUND_USED"}));
}

// PWM pin, duty, cycles; BUTTON pin, down, delay, rate, var, target[, label] as BUTTONPIN,
// BUTTONDS, BUTTONDEL, BUTTONRATE, BUTTONTS and BUTTON var[, label]: the routine counts the
// caller's variable and tells whether to jump.
void AddPwmButton(std::vector<MacroFamily>& t) {
    AddPinFamilies(t, "PWM", {kValue, kValue},
                   PinCommand("QLX_PWM", [](const std::vector<Operand>& o, Lines& out) {
                       LoadWord(o[1], "QLX_R0", out);
                       LoadWord(o[2], "QLX_R1", out);
                   }),
                   {"QLX_PWM_USED"});
    AddPinStep(t, "BUTTONPIN");
    t.push_back(StateStep("BUTTONDS", "QLT_DS", false));
    t.push_back(StateStep("BUTTONDEL", "QLT_DEL", false));
    t.push_back(StateStep("BUTTONRATE", "QLT_RATE", false));
    t.push_back(StateStep("BUTTONTS", "QLT_TS", false));
    for (const char* kinds : {"", "L"}) {
        std::vector<std::string> signature{kDest};
        if (*kinds) signature.push_back(kinds);
        t.push_back(Command(
            "BUTTON", signature,
            [](const std::vector<Operand>& o, Lines& out) {
                LoadWord(o[0], "QLX_R0", out);
                out.push_back("\tQL?CALL\tQLX_BUTTON");
                StoreWord("QLX_R0", o[0], out);
                out.push_back("\tQL?B0");
                if (o.size() > 1) out.push_back("\tQL?JBS\tQLX_R1, 0, " + o[1].ref);
                return true;
            },
            {"QLX_BUTTON_USED", "QLX_PAUSE_USED"}));
    }
}

}  // namespace

void AddTimedCommands(std::vector<MacroFamily>& t) {
    AddPulses(t);
    AddNapSleep(t);
    AddTones(t);
    AddPwmButton(t);
}

}  // namespace genmac
