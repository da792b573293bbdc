// genmac18_groups.cpp: what the shared command groups (libgen/groups) take from the PIC18: FSR0
// over the whole RAM with the ports at 0xF80.., and the code templates they call.
#include "libgen/groups/genmac_groups.h"
#include "libgen/pic18/genmac18_code.h"
#include "libgen/pic18/genmac18_groups.h"

namespace genmac {

// setf gives FSR0H its four bits set: the ports' page 0xF. QL?TOTRIS is QLX18.LIB's step from a
// port to its TRIS register (0x12 above on every PIC18 part). Some PIC18 parts have a second
// EUSART.
const GroupTarget& Target() {
    static const GroupTarget target{"FSR0L", "INDF0", "\tsetf\tFSR0H", "\tQL?TOTRIS",
                                    {"\tmovff\tQLX_HW_PR2, QLX_R1", "\tmovff\tQLX_HW_T2CON, QLX_R1 + 1"}, true};
    return target;
}

void LoadWord(const Operand& op, const std::string& scratch, Lines& out) { pic18::LoadWord(op, scratch, out); }
void StoreWord(const std::string& scratch, const Operand& dest, Lines& out) { pic18::StoreWord(scratch, dest, out); }
void GenMove(const Operand& x, const Operand& d, Lines& out) { pic18::GenMove(x, d, out); }

// The high byte of a RAM address is at most 0x0F: bits 4..7 are free for the flags.
void ArrayPointer(const Operand& array, int flags, Lines& out) {
    out.push_back("\tmovlw\tlow (" + array.ref + ")");
    out.push_back("\tmovwf\tQLX_R4");
    const std::string high = "high (" + array.ref + ")";
    out.push_back("\tmovlw\t" + (flags == 0 ? high : "(" + high + ") | " + std::to_string(flags)));
    out.push_back("\tmovwf\tQLX_R4 + 1");
}

// QLX_PINADR takes the number in W; a word of 256 or more names no pin, so it gets 0xFF.
void GenPinLookup(const Operand& pin, Lines& out) {
    LoadWord(pin, "QLX_R4", out);
    out.push_back("\tmovf\tQLX_R4, W");
    out.push_back("\ttstfsz\tQLX_R4 + 1");
    out.push_back("\tmovlw\t0xFF");
    out.push_back("\tQL?CALL\tQLX_PINADR");
}

}  // namespace genmac

namespace genmac::pic18 {

namespace {

bool StartsWith(const std::string& name, const std::string& prefix) { return name.rfind(prefix, 0) == 0; }

// The families of the shared groups whose routines QLX18.LIB has: DEBUG, SEROUT, SEROUT2,
// HSEROUT and LCDOUT with their items (the formatted output engine of QLX14SER.LIB), DEBUGIN,
// HSERIN, SERIN2 and SERIN (formatted input, QLX14SIN.LIB), the timed pin commands with their
// statement steps (QLX14TIM.LIB), SHIFTIN, SHIFTOUT, I2CREAD and I2CWRITE (QLX14CLK.LIB),
// OWIN, OWOUT and LCDIN (QLX14OW.LIB), XIN and XOUT (QLX14X10.LIB).
bool Ported(const std::string& name) {
    if (StartsWith(name, "DEBUG")) return true;
    if (StartsWith(name, "SHIFT") || StartsWith(name, "I2C") || StartsWith(name, "OW")) return true;
    if (StartsWith(name, "XIN") || StartsWith(name, "XOUT") || name == "XDPIN" || name == "XZPIN") return true;
    for (const char* timed : {"PULS", "RCTIME", "COUNT", "POT", "NAP", "SLEEP", "FREQOUT", "DTMF", "SOUND", "PWM",
                              "BUTTON", "LCDOUT", "LCDIN"})
        if (StartsWith(name, timed)) return true;
    if (StartsWith(name, "HSEROUT") || StartsWith(name, "HSERIN")) return true;
    if (StartsWith(name, "SERIN") || name == "SERTIME") return true;
    // SERPIN and SERMODE are the line steps SEROUT shares with SERIN.
    return StartsWith(name, "SEROUT") || name == "SERPIN" || name == "SERMODE";
}

}  // namespace

void AddSharedGroups(std::vector<MacroFamily>& t) {
    const size_t first = t.size();
    AddSerialOutput(t);
    AddSerialInput(t);
    AddTimedCommands(t);
    AddClockedSerial(t);
    AddOneWire(t);
    AddX10(t);
    // A family not written for the PIC18 yet keeps its name, and each of its blocks stops the
    // assembly (a generator that refuses every operand kind).
    for (size_t i = first; i < t.size(); ++i) {
        if (Ported(t[i].name)) continue;
        t[i].gen = [](const std::vector<Operand>&, Lines&) { return false; };
        t[i].used.clear();
    }
}

}  // namespace genmac::pic18
