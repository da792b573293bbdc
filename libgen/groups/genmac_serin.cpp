// genmac_serin.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h); the routines they call are in QLX14SIN.LIB.
//
// Formatted input. The steps of a statement (pin, mode, timeout, count, terminator) leave their
// values in the group's state bytes (QLSIN_... in QLX14SIN.LIB); each item macro writes its
// control bits into QLX_R6 (which receiver, whether the statement has a timeout or a parity
// label), calls one routine, jumps to the label the routine reports in QLX_R6 and otherwise
// stores what was read. A timed-out or wrong item leaves its variable as it was.
#include "libgen/groups/genmac_groups.h"

#include <string>
#include <vector>

namespace genmac {

namespace {

// A command whose items receive characters.
struct InputCommand {
    std::string name;
    bool soft;                       // software receiver on the statement's pin
    bool flow;                       // has the F forms (SERIN2's flow pin)
    std::string setup;               // helper macro each item begins with ("" for none)
    std::vector<std::string> marks;  // the receiver's routines
    bool second;                     // the second UART: where the instruction set has no part with
                                     // one (GroupTarget::secondUart), every block stops
};

const InputCommand kCommands[] = {
    {"HSERIN", false, false, "QLSIN?HSER", {"QLX_SIN_URX_USED", "QLX_HSERSETUP_USED"}, false},
    {"HSERIN2", false, false, "QLSIN?HSER2", {"QLX_SIN_URX2_USED", "QLX_HSER2SETUP_USED"}, true},
    {"SERIN2", true, true, "", {"QLX_SIN_SRX_USED"}, false},
    {"DEBUGIN", true, false, "QLSIN?DBG", {"QLX_SIN_SRX_USED"}, false},
};

// The number-format stems and their format byte (QLX_R1 + 1 of QLX_SIN_NUM).
struct Format {
    const char* stem;
    int bits;
};
constexpr int kHex = 1, kBin = 2, kSigned = 4, kIndicator = 8;
const Format kFormats[] = {
    {"DEC", 0},         {"SDEC", kSigned},         {"IDEC", kIndicator},         {"ISDEC", kIndicator | kSigned},
    {"HEX", kHex},      {"SHEX", kHex | kSigned},  {"IHEX", kHex | kIndicator},  {"ISHEX", kHex | kIndicator | kSigned},
    {"BIN", kBin},      {"SBIN", kBin | kSigned},  {"IBIN", kBin | kIndicator},  {"ISBIN", kBin | kIndicator | kSigned},
};

// What an item routine does with its first operand.
enum class Item { Char, Number, Str, StrTerm, WaitStr, WaitStrZero, Wait, WaitDecimal, Skip };

// The labels an item block gets after its own operands: the WAIT group's restart label, the
// parity label (P forms), the timeout label.
struct Labels {
    std::string restart, parity, timeout;
};

// The receiver of an item: software (on the statement's line), the UART or the second UART.
enum class Receiver { Software, Uart, Uart2 };

// QLX_R6 for an item: the receiver, and which labels the statement has.
std::string ControlBits(Receiver rx, bool flow, const Labels& l, const std::string& extra) {
    std::string bits = "0";
    if (!l.timeout.empty()) bits += " | (1 << QLSIN_TMO)";
    if (flow) bits += " | (1 << QLSIN_FLW)";
    if (rx == Receiver::Software) bits += " | (1 << QLSIN_SFT)";
    if (rx == Receiver::Uart2) bits += " | (1 << QLSIN_U2)";
    if (!l.parity.empty()) bits += " | (1 << QLSIN_PCHK)";
    if (!extra.empty()) bits += " | " + extra;
    return bits;
}

// The array address of a STR or WAITSTR item into QLX_R0; false for a bit array.
bool ArrayAddress(const Operand& array, Lines& out) {
    if (array.kind != 'B' && array.kind != 'W') return false;
    out.push_back("\tmovlw\tlow (" + array.ref + ")");
    out.push_back("\tmovwf\tQLX_R0");
    out.push_back("\tmovlw\thigh (" + array.ref + ")");
    out.push_back("\tmovwf\tQLX_R0 + 1");
    return true;
}

// The body of an item block: `first` is its own operand (none for SKIP), `labels` those it has.
bool ItemBody(const std::string& setup, Receiver rx, bool flow, Item item, int format, const Operand& first,
              const Labels& labels, Lines& out) {
    if (!setup.empty()) out.push_back("\t" + setup);
    std::string extra;
    std::string routine;
    switch (item) {
        case Item::Char:
            routine = "QLX_SIN_GETC";
            break;
        case Item::Number:
            routine = "QLX_SIN_NUM";
            out.push_back("\tmovlw\t" + std::to_string(format));
            out.push_back("\tmovwf\tQLX_R1 + 1");
            break;
        case Item::Str:
        case Item::StrTerm:
            if (!ArrayAddress(first, out)) return false;
            routine = "QLX_SIN_STR";
            if (first.kind == 'W') extra = "(1 << QLSIN_WRD)";
            if (item == Item::StrTerm) extra += std::string(extra.empty() ? "" : " | ") + "(1 << QLSIN_TRM)";
            break;
        case Item::WaitStr:
        case Item::WaitStrZero:
            if (!ArrayAddress(first, out)) return false;
            routine = "QLX_SIN_WSTR";
            if (first.kind == 'W') extra = "(1 << QLSIN_WRD)";
            if (item == Item::WaitStrZero) extra += std::string(extra.empty() ? "" : " | ") + "(1 << QLSIN_TRM)";
            break;
        case Item::Wait:
            routine = "QLX_SIN_WAIT";
            GenMove(first, Register('B', "QLX_R1"), out);
            break;
        case Item::WaitDecimal:
            routine = "QLX_SIN_WAITD";
            GenMove(first, Register('W', "QLX_R0"), out);
            break;
        case Item::Skip:
            routine = "QLX_SIN_SKIP";
            break;
    }
    out.push_back("\tmovlw\t" + ControlBits(rx, flow, labels, extra));
    out.push_back("\tmovwf\tQLX_R6");
    out.push_back("\tQL?CALL\t" + routine);
    if (!labels.timeout.empty()) out.push_back("\tQL?JBS\tQLX_R6, QLSIN_TOUT, " + labels.timeout);
    if (!labels.parity.empty()) out.push_back("\tQL?JBS\tQLX_R6, QLSIN_PERR, " + labels.parity);
    if (item == Item::Wait || item == Item::WaitDecimal)
        out.push_back("\tQL?JBS\tQLX_R6, QLSIN_MISS, " + labels.restart);
    if (item == Item::Char) GenMove(Register('B', "QLX_R4"), first, out);
    if (item == Item::Number) GenMove(Register('W', "QLX_R0"), first, out);
    return true;
}

std::string RoutineMark(Item item) {
    switch (item) {
        case Item::Char: return "";
        case Item::Number: return "QLX_SIN_NUM_USED";
        case Item::Str:
        case Item::StrTerm: return "QLX_SIN_STR_USED";
        case Item::WaitStr:
        case Item::WaitStrZero: return "QLX_SIN_WSTR_USED";
        case Item::Wait: return "QLX_SIN_WAIT_USED";
        case Item::WaitDecimal: return "QLX_SIN_WAITD_USED";
        case Item::Skip: return "QLX_SIN_SKIP_USED";
    }
    return "";
}

// One item family: `name` with the item's own operand kinds (WAIT's restart label among them),
// then the parity label (when `parity`) and the timeout label (when `timeout`).
void AddItem(std::vector<MacroFamily>& t, const std::string& name, std::vector<std::string> signature, Item item,
             int format, const std::string& setup, Receiver rx, bool flow, bool parity, bool timeout,
             std::vector<std::string> marks, bool absent) {
    const bool restart = item == Item::Wait || item == Item::WaitDecimal;
    const size_t own = signature.size() - (restart ? 1 : 0);
    if (parity) signature.push_back("L");
    if (timeout) signature.push_back("L");
    const std::string mark = RoutineMark(item);
    if (!mark.empty()) marks.push_back(mark);
    if (absent) marks.clear();
    t.push_back(Command(
        name, signature,
        [=](const std::vector<Operand>& o, Lines& out) {
            if (absent) {
                out.push_back("\t" + setup);
                return true;
            }
            size_t next = own;
            Labels labels;
            if (restart) labels.restart = o[next++].ref;
            if (parity) labels.parity = o[next++].ref;
            if (timeout) labels.timeout = o[next++].ref;
            const Operand first = own > 0 ? o[0] : Operand{};
            return ItemBody(setup, rx, flow, item, format, first, labels, out);
        },
        marks));
}

// The steps that hand a value to the items: the timeout into QLSIN_TIME, the count into
// QLSIN_CNT (up to 255: a larger constant stops the assembly, a larger count known only at run
// time counts as 255), the terminator into QLSIN_TERM.
bool GenTime(const Operand& v, Lines& out) {
    GenMove(v, Register('W', "QLSIN_TIME"), out);
    return true;
}

bool GenCount(const Operand& v, Lines& out) {
    if (v.kind == 'C') {
        out.push_back("\tif ((" + v.ref + ") & 0xFFFF) > 0xFF");
        out.push_back("\terror\t\"formatted input count above 255\"");
        out.push_back("\tendif");
    }
    if (v.kind != 'W') {
        GenMove(v, Register('B', "QLSIN_CNT"), out);
        return true;
    }
    out.push_back("\tQL?BK\t" + v.ref);
    out.push_back("\tmovf\t" + v.ref + ", W");
    out.push_back("\tQL?BK\t(" + v.ref + ") + 1");
    out.push_back("\tmovf\t(" + v.ref + ") + 1, f");
    out.push_back("\tbtfss\tSTATUS, Z");
    out.push_back("\tmovlw\t0xFF");
    out.push_back("\tQL?BK\tQLSIN_CNT");
    out.push_back("\tmovwf\tQLSIN_CNT");
    return true;
}

bool GenChar(const Operand& v, Lines& out) {
    GenMove(v, Register('B', "QLSIN_TERM"), out);
    return true;
}

// A pin step: the pin's port address and mask into the state bytes `port` and `mask`. A number
// chosen at run time that names no pin gets the mask 0: its line stays idle, a flow pin drives
// nothing.
void AddPinSteps(std::vector<MacroFamily>& t, const std::string& name, const std::string& port,
                 const std::string& mask, const Lines& first) {
    const std::string slots = ", " + port + ", " + mask;
    t.push_back(Command(name, {"C"}, [slots, first](const std::vector<Operand>& o, Lines& out) {
        out.insert(out.end(), first.begin(), first.end());
        out.push_back("\tQLSIN?PINK\t" + o[0].ref + slots);
        return true;
    }));
    t.push_back(Command(name, {"T"}, [slots, first](const std::vector<Operand>& o, Lines& out) {
        out.insert(out.end(), first.begin(), first.end());
        out.push_back("\tQLSIN?PINB\t" + o[0].reg + ", " + o[0].bit + slots);
        return true;
    }));
    t.push_back(Command(
        name, {"BW"},
        [port, mask, first](const std::vector<Operand>& o, Lines& out) {
            out.insert(out.end(), first.begin(), first.end());
            const Operand& pin = o[0];
            GenPinLookup(pin, out);
            out.push_back("\tmovf\t" + Target().pointer + ", W");
            out.push_back("\tmovwf\t" + port);
            out.push_back("\tmovf\tQLX_R4, W");
            out.push_back("\tmovwf\t" + mask);
            return true;
        },
        {"QLX_PINADR_USED"}));
}

// SERIN2 modes: a constant is worked out by the assembler, a mode in a variable by
// QLX_SIN_MODE2 (the word in QLX_R0).
void AddModeSteps(std::vector<MacroFamily>& t) {
    t.push_back(Command("SERIN2MODE", {"C"}, [](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tQLSIN?MODE2K\t" + o[0].ref);
        return true;
    }));
    t.push_back(Command(
        "SERIN2MODE", {"BWT"},
        [](const std::vector<Operand>& o, Lines& out) {
            GenMove(o[0], Register('W', "QLX_R0"), out);
            out.push_back("\tQL?CALL\tQLX_SIN_MODE2");
            return true;
        },
        {"QLX_SIN_MODE2_USED"}));
}

void AddCommandItems(std::vector<MacroFamily>& t, const InputCommand& c) {
    const bool absent = c.second && !Target().secondUart;
    const Receiver rx = c.soft ? Receiver::Software : c.second ? Receiver::Uart2 : Receiver::Uart;
    struct Stem {
        std::string stem;
        Item item;
        int format;
        std::vector<std::string> operands;
    };
    std::vector<Stem> stems = {{"", Item::Char, 0, {kDest}}};
    for (const Format& f : kFormats) stems.push_back({f.stem, Item::Number, f.bits, {kDest}});
    stems.push_back({"STR", Item::Str, 0, {kDest}});
    stems.push_back({"STRC", Item::StrTerm, 0, {kDest}});
    stems.push_back({"WAITSTR", Item::WaitStrZero, 0, {kDest}});
    stems.push_back({"WAITSTRN", Item::WaitStr, 0, {kDest}});
    stems.push_back({"WAIT", Item::Wait, 0, {kValue, "L"}});
    stems.push_back({"SKIP", Item::Skip, 0, {}});
    for (bool flow : {false, true}) {
        if (flow && !c.flow) continue;
        for (bool parity : {false, true})
            for (bool timeout : {false, true})
                for (const Stem& s : stems)
                    AddItem(t, c.name + s.stem + (flow ? "F" : "") + (parity ? "P" : ""), s.operands, s.item, s.format,
                            c.setup, rx, flow, parity, timeout, c.marks, absent);
    }
    if (absent) {
        for (const char* step : {"TIME", "COUNT", "CHAR"})
            t.push_back(Fixed(c.name + step, {kValue}, {"\t" + c.setup}));
        return;
    }
    t.push_back(Command(c.name + "TIME", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        return GenTime(o[0], out);
    }));
    t.push_back(Command(c.name + "COUNT", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        return GenCount(o[0], out);
    }));
    t.push_back(Command(c.name + "CHAR", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        return GenChar(o[0], out);
    }));
}

// SERIN: the pin and mode steps (SERPIN, SERMODE) serve SEROUT as well and are the formatted
// output group's (genmac_serout.cpp); the receiver reads the line they leave. The timeout step
// is this group's. Qualifiers are WAIT steps on the statement's restart label ("#" ones wait for
// the value's decimal digits); items are read as characters or, written with "#", as decimal
// numbers of any length; the timeout label follows each when the statement has one.
void AddSerin(std::vector<MacroFamily>& t) {
    t.push_back(Command("SERTIME", {kValue}, [](const std::vector<Operand>& o, Lines& out) {
        return GenTime(o[0], out);
    }));
    const std::vector<std::string> marks = {"QLX_SIN_SRX_USED", "QLX_SIN_SERIN_USED"};
    for (bool timeout : {false, true}) {
        AddItem(t, "SERINQ", {kValue, "L"}, Item::Wait, 0, "", Receiver::Software, false, false, timeout, marks, false);
        AddItem(t, "SERINQD", {kValue, "L"}, Item::WaitDecimal, 0, "", Receiver::Software, false, false, timeout, marks, false);
        AddItem(t, "SERIN", {kDest}, Item::Char, 0, "", Receiver::Software, false, false, timeout, marks, false);
        // "#" items: any number of digits; no COUNT step precedes them.
        std::vector<std::string> signature = {kDest};
        if (timeout) signature.push_back("L");
        t.push_back(Command(
            "SERIND", signature,
            [timeout](const std::vector<Operand>& o, Lines& out) {
                out.push_back("\tQL?BK\tQLSIN_CNT");
                out.push_back("\tclrf\tQLSIN_CNT");
                Labels labels;
                if (timeout) labels.timeout = o[1].ref;
                return ItemBody("", Receiver::Software, false, Item::Number, 0, o[0], labels, out);
            },
            {"QLX_SIN_SRX_USED", "QLX_SIN_SERIN_USED", "QLX_SIN_NUM_USED"}));
    }
}

}  // namespace

void AddSerialInput(std::vector<MacroFamily>& t) {
    for (const InputCommand& c : kCommands) AddCommandItems(t, c);
    AddPinSteps(t, "SERIN2DPIN", "QLSIN_PORT", "QLSIN_MASK", {});
    AddPinSteps(t, "SERIN2FPIN", "QLSIN_FPORT", "QLSIN_FMASK", {"\tQLSIN?FLOWCHK"});
    AddModeSteps(t);
    AddSerin(t);
}

}  // namespace genmac
