// genmac_hardware.cpp: the families of one command group of the macro file generator (see
// genmac_groups.h): interrupt and debug handlers, program memory and USB commands (ADCIN and HPWM are shared: libgen/groups/genmac_peripherals.cpp).
// The routines and assembly-time helpers they use are in QLX14EHW.LIB.
#include "libgen/pic14e/genmac_groups.h"

namespace genmac {

namespace {

// ---- Interrupt and debug handlers -----------------------------------------------------------
// The vector only marks an interrupt as pending. The check before a statement (ICALL) keeps
// the statement's address in QLX_IRETL / QLX_IRETH and jumps to the entry that ON INTERRUPT
// placed, which goes on to the BASIC handler: the handler runs without a level of the hardware
// stack, and RESUME jumps back through the kept address, or to its label. The debug call
// (DCALL) is a subroutine call; the bit QLX_INDEBUG tells RESUME which of the two it ends.
// gpasm gives the high byte of a code address on this core with bit 7 set (program memory as
// FSR sees it), so the kept high byte is masked to the page bits.

void AddInterrupts(std::vector<MacroFamily>& t) {
    // ON INTERRUPT: the entry the checks jump to, with W = the high byte of the return point.
    // The checks (ICALL, DCALL) skip to their own end by a bra, which needs no page bits.
    // A debug routine that was interrupted is remembered in bit 7 of QLX_IRETH.
    t.push_back(Fixed("ONINT", {"L", "L"},
                      {"\tlocal\tqlover", "\tQL?GOTO\tqlover", "Label2", "\tmovwf\tQLX_IRETH",
                       "\tbcf\tQLX_FLAGS, QLX_INTPEND", "\tbtfsc\tQLX_FLAGS, QLX_INDEBUG", "\tbsf\tQLX_IRETH, 7",
                       "\tbcf\tQLX_FLAGS, QLX_INDEBUG", "\tQL?GOTO\tLabel", "qlover"}));
    t.push_back(Fixed("ICALL", {"L"},
                      {"\tlocal\tqlnext", "\tbtfss\tQLX_FLAGS, QLX_INTPEND", "\tbra\tqlnext",
                       "\tmovlw\tlow (qlnext)", "\tmovwf\tQLX_IRETL", "\tmovlw\thigh (qlnext) & 0x7F", "\tQL?GOTO\tLabel",
                       "qlnext"}));
    t.push_back(Fixed("RESUME", {},
                      {"\tQL?JBC\tQLX_FLAGS, QLX_INDEBUG, QLX_IRESUME", "\tbcf\tQLX_FLAGS, QLX_INDEBUG", "\treturn"},
                      {"QLX_IRESUME_USED", "QLX_GIEON_USED"}));
    t.push_back(Fixed("RESUME", {"L"},
                      {"\tlocal\tqlgo", "\tQL?JBS\tQLX_FLAGS, QLX_INDEBUG, qlgo", "\tQL?CALL\tQLX_GIEON", "qlgo",
                       "\tbcf\tQLX_FLAGS, QLX_INDEBUG", "\tQL?GOTO\tLabel"},
                      {"QLX_GIEON_USED"}));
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
                      {"\tlocal\tqlnext", "\tbtfsc\tQLX_FLAGS, QLX_INDEBUG", "\tbra\tqlnext",
                       "\tifdef\tQLX_DEBUG_ADDRESS", "\tQL?BK\tQLX_DEBUG_ADDRESS", "\tmovlw\tlow (qlnext)",
                       "\tmovwf\tQLX_DEBUG_ADDRESS", "\tQL?BK\tQLX_DEBUG_ADDRESS + 1", "\tmovlw\thigh (qlnext) & 0x7F",
                       "\tmovwf\tQLX_DEBUG_ADDRESS + 1", "\tendif", "\tbsf\tQLX_FLAGS, QLX_INDEBUG",
                       "\tQL?CALL\tLabel", "qlnext"}));
}

// ---- Hardware none of these parts has --------------------------------------------------------

// Lines that stop the assembly: the device cannot do what the command needs ("has no USB
// module"), with the device's name in the message.
Lines Missing(const std::string& command, const std::string& lack) {
    const std::vector<std::pair<std::string, std::string>> devices = {
        {"QLX_DEVICE_628A", "16F628A"}, {"QLX_DEVICE_84A", "16F84A"}, {"QLX_DEVICE_877A", "16F877A"}};
    Lines out;
    for (const auto& [symbol, name] : devices) {
        out.push_back("\tifdef\t" + symbol);
        out.push_back("\terror\t\"" + command + ": the " + name + " " + lack + "\"");
        out.push_back("\telse");
    }
    out.push_back("\terror\t\"" + command + ": this device " + lack + "\"");
    for (size_t i = 0; i < devices.size(); ++i) out.push_back("\tendif");
    return out;
}

// ---- Program memory ---------------------------------------------------------------------------

// The code of a command that reaches the flash, or the part's own stop where the library
// does not reach it (QLX_HAS_FLASHRW of the device's .INC).
Generator FlashOnly(const std::string& name, Generator gen) {
    return [name, gen](const std::vector<Operand>& o, Lines& out) {
        out.push_back("\tif\t!QLX_HAS_FLASHRW");
        out.push_back("\tQLX_NO?" + name);
        out.push_back("\telse");
        if (!gen(o, out)) return false;
        out.push_back("\tendif");
        return true;
    };
}

// READCODE, PEEKCODE, WRITECODE and ERASECODE through PMCON1 (or EECON1 with EEPGD); POKECODE places its values at assembly time (QL?POKECODE), at the location the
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
    t.push_back(Fixed("USBINIT", {}, Missing("USBINIT", "has no USB module")));
    for (const auto& [name, signature] :
         {std::pair<const char*, std::vector<std::string>>{"USBIN", {kValue, kDest, kDest}},
          {"USBIN", {kValue, kDest, kDest, "L"}},
          {"USBOUT", {kValue, kDest, kValue}},
          {"USBOUT", {kValue, kDest, kValue, "L"}}})
        t.push_back(Fixed(name, signature, Missing(name, "has no USB module")));
}

}  // namespace

void AddHardwareCommands(std::vector<MacroFamily>& t) {
    AddInterrupts(t);
    genmac::AddPeripherals(t);
    AddProgramMemory(t);
    AddUsb(t);
}

}  // namespace genmac
