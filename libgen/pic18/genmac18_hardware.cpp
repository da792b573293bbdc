// genmac18_hardware.cpp: the PIC18 families of the on-chip group (genmac18_hardware.h):
// interrupt and debug handlers and program memory (ADCIN and HPWM: libgen/groups). The routines and helpers they use are in
// QLX18HW.LIB.
#include "libgen/pic18/genmac18_hardware.h"

#include <string>

#include "libgen/groups/genmac_groups.h"
#include "libgen/pic18/genmac18_code.h"

namespace genmac::pic18 {

namespace {

// ---- Interrupt and debug handlers -----------------------------------------------------------
// The vector only marks an interrupt as pending (QLX18.LIB). The check before a statement
// (ICALL) is a bit test and a call of the entry that ON INTERRUPT placed, which goes on to the
// BASIC handler: the handler runs one level down the hardware stack and RESUME returns with
// retfie. RESUME label drops that level with pop, so no program leaves return addresses on the
// stack. The debug call (DCALL) is a subroutine call; the bit QLX_INDEBUG tells RESUME which of
// the two it ends.

void AddInterrupts(std::vector<MacroFamily>& t) {
    // ON INTERRUPT: the entry the checks call. An interrupt taken while the debug routine ran
    // goes to the handler through one more call, so that RESUME's retfie comes back to the
    // lines that set QLX_INDEBUG again before the debug routine goes on.
    t.push_back(Fixed("ONINT", {"L", "L"},
                      {"\tlocal\tqlover, qlindebug", "\tbra\tqlover", "Label2", "\tbcf\tQLX_FLAGS, QLX_INTPEND",
                       "\tbtfss\tQLX_FLAGS, QLX_INDEBUG", "\tgoto\tLabel", "\tbcf\tQLX_FLAGS, QLX_INDEBUG",
                       "\trcall\tqlindebug", "\tbsf\tQLX_FLAGS, QLX_INDEBUG", "\treturn", "qlindebug", "\tgoto\tLabel",
                       "qlover"}));
    t.push_back(Fixed("ICALL", {"L"}, {"\tbtfsc\tQLX_FLAGS, QLX_INTPEND", "\tcall\tLabel"}));
    t.push_back(Fixed("RESUME", {},
                      {"\tbtfss\tQLX_FLAGS, QLX_INDEBUG", "\tgoto\tQLX_GIEON", "\tbcf\tQLX_FLAGS, QLX_INDEBUG",
                       "\treturn"},
                      {"QLX_GIEON_USED"}));
    // RESUME label: the return point of the check (or of the debug call) is dropped.
    t.push_back(Fixed("RESUME", {"L"},
                      {"\tpop", "\tbtfss\tQLX_FLAGS, QLX_INDEBUG", "\tcall\tQLX_GIEON", "\tbcf\tQLX_FLAGS, QLX_INDEBUG",
                       "\tgoto\tLabel"},
                      {"QLX_GIEON_USED"}));
    for (const char* name : {"IENABLE", "ENABLE"})
        t.push_back(Fixed(name, {}, {"\tcall\tQLX_GIEON"}, {"QLX_GIEON_USED"}));
    for (const char* name : {"IDISABLE", "DISABLE"}) t.push_back(Fixed(name, {}, {"\tbcf\tINTCON, GIE"}));
    // Which statements get debug calls is the compiler's choice; at run time nothing changes.
    t.push_back(Fixed("DENABLE", {}, {"; debug calls are placed before the statements that follow"}));
    t.push_back(Fixed("DDISABLE", {}, {"; no debug calls before the statements that follow"}));
    t.push_back(Fixed("ONDEBUG", {"L"}, {"; the debug routine Label is called before the statements that follow"}));
    // The debug routine is not called again from its own statements. The statement's address
    // (a byte address) goes to the program's word QLX_DEBUG_ADDRESS when it declares one (VAR
    // WORD SYSTEM); movff reaches it in any bank.
    t.push_back(Fixed("DCALL", {"L"},
                      {"\tlocal\tqlnext", "\tbtfsc\tQLX_FLAGS, QLX_INDEBUG", "\tbra\tqlnext", "\tifdef\tQLX_DEBUG_ADDRESS",
                       "\tmovlw\tlow (qlnext)", "\tmovff\tWREG, QLX_DEBUG_ADDRESS", "\tmovlw\thigh (qlnext)",
                       "\tmovff\tWREG, QLX_DEBUG_ADDRESS + 1", "\tendif", "\tbsf\tQLX_FLAGS, QLX_INDEBUG",
                       "\tcall\tLabel", "qlnext"}));
}

// ---- Program memory ---------------------------------------------------------------------------
// Addresses count bytes, as the PIC18's program memory does: READCODE reads the word at an
// address (its low byte there, the high byte above), PEEKCODE the byte, WRITECODE loads a word
// into the write buffer (the part's write block, written when its last word is loaded), and
// ERASECODE erases the erase block (64 bytes on most parts, 1024 on the J parts) holding the
// address. POKECODE places words at assembly time (QL?POKECODE), from the location the last ORG
// step gave.
void AddProgramMemory(std::vector<MacroFamily>& t) {
    for (const char* name : {"READCODE", "PEEKCODE"}) {
        const bool low = std::string(name) == "PEEKCODE";
        t.push_back(Command(
            name, {kValue, kDest},
            [low](const std::vector<Operand>& o, Lines& out) {
                pic18::LoadWord(o[0], "QLX_R0", out);
                out.push_back("\tQL?CALL\tQLX_READCODE");
                if (low) out.push_back("\tclrf\tQLX_R1 + 1");
                pic18::StoreWord("QLX_R1", o[1], out);
                return true;
            },
            {"QLX_READCODE_USED"}));
    }
    t.push_back(Command(
        "WRITECODE", {kValue, kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            out.push_back("\tif !QLX_FLASH_WRITE");
            out.push_back("\tQLX_NO?WRITECODE");
            out.push_back("\telse");
            pic18::LoadWord(o[0], "QLX_R0", out);
            pic18::LoadWord(o[1], "QLX_R1", out);
            out.push_back("\tQL?CALL\tQLX_WRITECODE");
            out.push_back("\tendif");
            return true;
        },
        {"QLX_WRITECODE_USED"}));
    t.push_back(Command(
        "ERASECODE", {kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            out.push_back("\tif !QLX_FLASH_WRITE");
            out.push_back("\tQLX_NO?ERASECODE");
            out.push_back("\telse");
            pic18::LoadWord(o[0], "QLX_R0", out);
            out.push_back("\tQL?CALL\tQLX_ERASECODE");
            out.push_back("\tendif");
            return true;
        },
        {"QLX_ERASECODE_USED"}));
    t.push_back(Fixed("ORG", {"C"}, {"QLXPCLOC = Cin1"}));
    t.push_back(Fixed("POKECODE", {"C"}, {"\tQL?POKECODE\tCin1"}));
}

}  // namespace

void AddHardwareCommands(std::vector<MacroFamily>& t) {
    AddInterrupts(t);
    genmac::AddPeripherals(t);
    AddProgramMemory(t);
}

}  // namespace genmac::pic18
