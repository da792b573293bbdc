// genmac_hardware.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h): interrupt and debug handlers, program memory and USB commands (ADCIN and HPWM are shared: libgen/groups/genmac_peripherals.cpp).
// The routines and assembly-time helpers they use are in QLX14HW.LIB.
#include "libgen/pic14/genmac_groups.h"

namespace genmac {

namespace {

// ---- Interrupt and debug handlers -----------------------------------------------------------
// The vector only marks an interrupt as pending. The check before a statement (ICALL) is a bit
// test and a call of the entry that ON INTERRUPT placed, which goes on to the BASIC handler: the
// handler runs one level down the hardware stack and RESUME returns with retfie. A program with
// a RESUME label somewhere (QLX_RESUMEL_USED, set where the macro file is included) has checks
// that keep the statement's address in QLX_IRETL / QLX_IRETH and jump: its handler takes no
// stack level, which a jump to the label could never give back. The debug call (DCALL) is a
// subroutine call; the bit QLX_INDEBUG tells RESUME which of the two it ends.

void AddInterrupts(std::vector<MacroFamily>& t) {
    // ON INTERRUPT: the entry the checks reach, with W = the high byte of the return point when
    // they jump. A debug routine that was interrupted is remembered in bit 7 of QLX_IRETH.
    t.push_back(Fixed("ONINT", {"L", "L"},
                      {"\tif !QLX_SCRATCH_SHARED", "\tif !QLX_ISR_SAVE", "\tQLX_NO?ONINT", "\tendif", "\tendif",
                       "\tlocal\tqlover", "\tQL?GOTO\tqlover", "Label2", "\tifdef\tQLX_RESUMEL_USED",
                       "\tmovwf\tQLX_IRETH", "\telse", "\tclrf\tQLX_IRETH", "\tendif",
                       "\tbcf\tQLX_FLAGS, QLX_INTPEND", "\tbtfsc\tQLX_FLAGS, QLX_INDEBUG", "\tbsf\tQLX_IRETH, 7",
                       "\tbcf\tQLX_FLAGS, QLX_INDEBUG", "\tQL?GOTO\tLabel", "qlover"}));
    // The call: two words on a part with one code page; with several, the entry's page is set
    // for the call only and the statement's own page again after it.
    t.push_back(Fixed("ICALL", {"L"},
                      {"\tlocal\tqlnext", "\tifdef\tQLX_RESUMEL_USED", "\tQL?LPAGE\tqlnext",
                       "\tbtfss\tQLX_FLAGS, QLX_INTPEND", "\tgoto\tqlnext", "\tmovlw\tlow (qlnext)",
                       "\tmovwf\tQLX_IRETL", "\tmovlw\thigh (qlnext)", "\tQL?GOTO\tLabel", "\telse",
                       "\tif QLX_PAGES == 1", "\tbtfsc\tQLX_FLAGS, QLX_INTPEND", "\tcall\tLabel", "\telse",
                       "\tpagesel\tqlnext", "\tbtfss\tQLX_FLAGS, QLX_INTPEND", "\tgoto\tqlnext",
                       "\tpagesel\tLabel", "\tcall\tLabel", "\tpagesel\tqlnext", "\tendif", "\tendif", "qlnext"}));
    t.push_back(Fixed("RESUME", {},
                      {"\tQL?JBC\tQLX_FLAGS, QLX_INDEBUG, QLX_IRESUME", "\tbcf\tQLX_FLAGS, QLX_INDEBUG", "\treturn"},
                      {"QLX_IRESUME_USED", "QLX_GIEON_USED"}));
    t.push_back(Fixed("RESUME", {"L"},
                      {"\tlocal\tqlgo", "\tQL?JBS\tQLX_FLAGS, QLX_INDEBUG, qlgo", "\tQL?CALL\tQLX_GIEON", "qlgo",
                       "\tbcf\tQLX_FLAGS, QLX_INDEBUG", "\tQL?GOTO\tLabel"},
                      {"QLX_GIEON_USED", "QLX_RESUMEL_USED"}));
    for (const char* name : {"IENABLE", "ENABLE"})
        t.push_back(Fixed(name, {}, {"\tQL?CALL\tQLX_GIEON"}, {"QLX_GIEON_USED"}));
    for (const char* name : {"IDISABLE", "DISABLE"}) t.push_back(Fixed(name, {}, {"\tbcf\tINTCON, GIE"}));
    // Which statements get debug calls is the compiler's choice; at run time nothing changes.
    t.push_back(Fixed("DENABLE", {}, {"; debug calls are placed before the statements that follow"}));
    t.push_back(Fixed("DDISABLE", {}, {"; no debug calls before the statements that follow"}));
    t.push_back(Fixed("ONDEBUG", {"L"}, {"; the debug routine Label is called before the statements that follow"}));
    // The debug routine is not called again from its own statements. The statement's address
    // goes to the program's word QLX_DEBUG_ADDRESS when it declares one (VAR WORD SYSTEM).
    t.push_back(Fixed("DCALL", {"L"},
                      {"\tlocal\tqlnext", "\tQL?LPAGE\tqlnext", "\tbtfsc\tQLX_FLAGS, QLX_INDEBUG", "\tgoto\tqlnext",
                       "\tifdef\tQLX_DEBUG_ADDRESS", "\tQL?BK\tQLX_DEBUG_ADDRESS", "\tmovlw\tlow (qlnext)",
                       "\tmovwf\tQLX_DEBUG_ADDRESS", "\tQL?BK\tQLX_DEBUG_ADDRESS + 1", "\tmovlw\thigh (qlnext)",
                       "\tmovwf\tQLX_DEBUG_ADDRESS + 1", "\tendif", "\tbsf\tQLX_FLAGS, QLX_INDEBUG",
                       "\tQL?CALL\tLabel", "qlnext"}));
}

// ---- Hardware a part may lack -----------------------------------------------------------------

// The line that stops the assembly: the device cannot do what the command needs. The device's
// .INC holds the message ("USBINIT: the 16F877A has no USB module") in QLX_NO?command.
Lines Missing(const std::string& command) { return {"\tQLX_NO?" + command}; }

// ---- Program memory ---------------------------------------------------------------------------

// The code of a command that reaches the flash, or the stop on parts without EEPGD.
Generator FlashOnly(const std::string& name, Generator gen) {
    return [name, gen](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tif !QLX_HAS_FLASHWRITE");
        const Lines stop = Missing(name);
        out.insert(out.end(), stop.begin(), stop.end());
        out.push_back("\telse");
        if (!gen(o, out)) return false;
        out.push_back("\tendif");
        return true;
    };
}

// READCODE, PEEKCODE, WRITECODE and ERASECODE through EECON1 (EEPGD) on parts that can reach
// their flash; POKECODE places its values at assembly time (QL?POKECODE), at the location the
// last ORG step gave.
void AddProgramMemory(std::vector<MacroFamily>& t) {
    for (const char* name : {"READCODE", "PEEKCODE"}) {
        const bool low = std::string(name) == "PEEKCODE";
        t.push_back(Command(
            name, {kValue, kDest},
            FlashOnly(name, [low](const std::vector<Operand>& o, Lines& out) {
                LoadWord(o[0], "QLX_R0", out);
                out.push_back("\tQL?CALL\tQLX_READCODE");
                if (low) out.push_back("\tclrf\tQLX_R1 + 1");
                StoreWord("QLX_R1", o[1], out);
                return true;
            }),
            {low ? "QLX_PEEKCODE_USED" : "QLX_READCODE_USED", "QLX_CODEREAD_USED"}));
    }
    t.push_back(Command(
        "WRITECODE", {kValue, kValue},
        FlashOnly("WRITECODE", [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            LoadWord(o[1], "QLX_R1", out);
            out.push_back("\tQL?CALL\tQLX_WRITECODE");
            return true;
        }),
        {"QLX_WRITECODE_USED", "QLX_CODEWRITE_USED"}));
    t.push_back(Command(
        "ERASECODE", {kValue},
        FlashOnly("ERASECODE", [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            out.push_back("\tQL?CALL\tQLX_ERASECODE");
            return true;
        }),
        {"QLX_ERASECODE_USED", "QLX_CODEWRITE_USED"}));
    t.push_back(Fixed("ORG", {"C"}, {"QLXPCLOC = Cin1"}));
    t.push_back(Fixed("POKECODE", {"C"}, {"\tQL?POKECODE\tCin1"}));
}

void AddUsb(std::vector<MacroFamily>& t) {
    t.push_back(Fixed("USBINIT", {}, Missing("USBINIT")));
    for (const auto& [name, signature] :
         {std::pair<const char*, std::vector<std::string>>{"USBIN", {kValue, kDest, kDest}},
          {"USBIN", {kValue, kDest, kDest, "L"}},
          {"USBOUT", {kValue, kDest, kValue}},
          {"USBOUT", {kValue, kDest, kValue, "L"}}})
        t.push_back(Fixed(name, signature, Missing(name)));
}

}  // namespace

void AddHardwareCommands(std::vector<MacroFamily>& t) {
    AddInterrupts(t);
    genmac::AddPeripherals(t);
    AddProgramMemory(t);
    AddUsb(t);
}

}  // namespace genmac
