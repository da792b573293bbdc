// Pic14eWriter.cpp: NAME.BAS and NAME.INC of an enhanced 14-bit part (gpasm class PIC14E) for
// the QLX14E library: RAM banks, the library's RAM in the common RAM, pins with their latches,
// modules, configuration words, internal oscillator, start-up and the device's refusals.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "libgen/devices/IsaClasses.h"
#include "libgen/devices/Pic14eWriter.h"
#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

using namespace pic14e;

std::string BasicHex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%X", value);
    return text;
}

constexpr int kScratchSize = 16;
// The language declares at most 16 RAM banks (BANK0..BANK15).
constexpr int kBasicBanks = 16;

// The bits of a port that are pins: the RA0.. names of its header entry, else its TRIS bits.
int PinMask(const Device& d, const std::string& port) {
    int mask = 0;
    for (const std::string& name : {port, "TRIS" + port.substr(4)}) {
        const Register* r = d.FindRegister(name);
        if (r == nullptr) continue;
        for (const auto& [bit, number] : r->bits) {
            const bool isPin = (bit.size() == 3 && bit[0] == 'R' && bit[1] == port.back()) || bit.rfind("TRIS", 0) == 0;
            if (isPin && std::isdigit(static_cast<unsigned char>(bit.back())) && number >= 0 && number < 8) mask |= 1 << number;
        }
        if (mask != 0) return mask;
    }
    return 0xFF;
}

// The AND mask of a directive set to an option within its word (the word's other bits ones).
std::optional<std::pair<int, int>> Choice(const Device& d, const std::vector<std::string>& directives,
                                          const std::vector<std::string>& options) {
    for (size_t w = 0; w < d.config.size(); ++w)
        for (const ConfigDirective& cd : d.config[w].directives) {
            if (std::find(directives.begin(), directives.end(), cd.name) == directives.end()) continue;
            for (const std::string& opt : options)
                if (const ConfigOption* o = cd.Find(opt))
                    return std::pair{static_cast<int>(w), (0x3FFF & ~cd.Field()) | o->value};
        }
    return std::nullopt;
}

struct Switch {
    std::string param;  // parameter of QLX_CONFIG
    bool whenSet;       // the choice applies when the parameter is non-zero (else when zero)
    std::vector<std::string> directives, options;
    std::string what;
};

// The library's DEFINE switches (lib/README.md) onto the parts' directives; a switch the part
// lacks is left out, so its DEFINE is ignored there.
const std::vector<Switch>& Switches() {
    static const std::vector<Switch> kSwitches = {
        {"Wdt", false, {"WDTE"}, {"OFF"}, "watchdog off"},
        {"Pwrt", true, {"PWRTE"}, {"ON"}, "power-up timer on"},
        {"Lvp", false, {"LVP"}, {"OFF"}, "low-voltage programming off"},
        {"Cp", true, {"CP"}, {"ON"}, "code protection on"},
        {"Mclr", false, {"MCLRE"}, {"OFF"}, "MCLR pin a digital input"},
        {"Bor", false, {"BOREN"}, {"OFF"}, "brown-out reset off"},
    };
    return kSwitches;
}


bool IsNumber(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// ---- Analog-to-digital converter -----------------------------------------------------------

// The mask of the bits PREFIX0, PREFIX1, ... of a register (CHS0..CHS4 of ADCON0).
int FieldMask(const Device& d, const std::string& reg, const std::string& prefix) {
    int mask = 0;
    if (const Register* r = d.FindRegister(reg))
        for (const auto& [bit, number] : r->bits)
            if (bit.size() == prefix.size() + 1 && bit.rfind(prefix, 0) == 0 &&
                std::isdigit(static_cast<unsigned char>(bit.back())) && number >= 0 && number < 8)
                mask |= 1 << number;
    return mask;
}

// The converter of this core: ADCON0 holds ADON, GO and the channel (CHSn), ADCON1 the clock
// (ADCSn) and the justification (ADFM); the 12-bit converters (16F178x) also have ADRMD (set:
// a 10-bit result) and the negative channel CHSN in ADCON2 (all ones: the negative reference,
// single-ended). Each channel's pin (the family row, AN0, AN1, ...) counts only where the header
// has its analog select (ANSA0 of ANSELA for RA0). Writes the facts and the two macros the
// library's ADCIN routine uses; an empty string when the converter can be driven, else what
// stops it (the part then refuses ADCIN with it).
std::string WriteAdc(Text& inc, const Device& d, const std::string& analogPins, const std::string& adcsColumn) {
    if (!d.Has("ADCON0") || !d.Has("ADCON1") || !d.Has("ADRESH") || !d.Has("ADRESL")) return "has no analog-to-digital converter";
    const std::optional<BitAt> go = FindBit(d, "ADCON0", {"GO_NOT_DONE", "ADGO", "GO"});
    const std::optional<BitAt> adon = FindBit(d, "ADCON0", {"ADON"});
    const std::optional<BitAt> adfm = FindBit(d, "ADCON1", {"ADFM"});
    const int chsMask = FieldMask(d, "ADCON0", "CHS");
    int adcsMask = FieldMask(d, "ADCON1", "ADCS");
    const std::optional<BitAt> chs0 = FindBit(d, "ADCON0", {"CHS0"});
    std::optional<BitAt> adcs0 = FindBit(d, "ADCON1", {"ADCS0"});
    // Some headers name no ADCS bits: the family table gives the field's place.
    if (!adcs0 && adcsMask == 0 && IsNumber(adcsColumn)) {
        adcs0 = BitAt{"ADCON1", std::stoi(adcsColumn)};
        adcsMask = 7 << adcs0->bit;
    }
    if (!go || !adon || !adfm || !chs0 || chsMask == 0 || !adcs0 || adcsMask != 7 << adcs0->bit ||
        (adcsMask & (1 << adfm->bit)) != 0)
        return "has a converter whose registers QLX does not drive";
    struct Channel {
        int number;
        Pin pin;
        BitAt select;
    };
    std::vector<Channel> channels;
    std::istringstream list(analogPins);
    int number = 0;
    for (std::string pin; std::getline(list, pin, ','); ++number) {
        const std::optional<Pin> p = ParsePin(d, pin);
        if (!p) continue;
        const std::string ansel = "ANSEL" + pin.substr(1, 1);
        const std::optional<BitAt> select = FindBit(d, ansel, {"ANS" + pin.substr(1)});
        if (select) channels.push_back({number, *p, *select});
    }
    if (channels.empty()) return "has an analog-to-digital converter whose pins QLX does not know";

    inc << "; The converter (channel pins: the family row; register layout: the header's bit names).\n";
    inc.Equ("QLX_ADC_GO", std::to_string(go->bit), "bit of ADCON0 that starts a conversion");
    inc.Equ("QLX_ADC_CHS_POS", std::to_string(chs0->bit), "the channel's position in ADCON0");
    inc.Equ("QLX_ADC_CHS_MASK", Hex(chsMask));
    inc.Equ("QLX_ADC_CHANNELS", std::to_string(channels.back().number + 1));
    // QLX_ADC_SETUP Clock, Right: ADCON1's clock and justification bits set (its reference bits
    // kept), ADCON2's negative channel the reference, and QLX_ADC_CON0 = ADON (and ADRMD).
    const Register* con0 = d.FindRegister("ADCON0");
    const Register* con1 = d.FindRegister("ADCON1");
    inc << "QLX_ADC_SETUP\tmacro\tClock, Right\n\tmovlb\t" << d.BankOf(con1->address) << "\n";
    inc << "\tmovf\tADCON1, W\n\tandlw\t" << Hex(~(adcsMask | 1 << adfm->bit) & 0xFF) << "\n\tiorlw\t(((Clock) & 7) << "
        << adcs0->bit << ") | (((Right) & 1) << " << adfm->bit << ")\n\tmovwf\tADCON1\n";
    if (const int chsn = FieldMask(d, "ADCON2", "CHSN"); chsn != 0) {
        const Register* con2 = d.FindRegister("ADCON2");
        if (d.BankOf(con2->address) != d.BankOf(con1->address)) inc << "\tmovlb\t" << d.BankOf(con2->address) << "\n";
        inc << "\tmovlw\t" << Hex(chsn) << "\n\tiorwf\tADCON2, f\n";
    }
    std::string con0Value = "(1 << " + std::to_string(adon->bit) + ")";
    if (const std::optional<BitAt> adrmd = FindBit(d, "ADCON0", {"ADRMD"})) con0Value += " | (1 << " + std::to_string(adrmd->bit) + ")";
    inc << "\tmovlb\t0\nQLX_ADC_CON0 = " << con0Value << "\n\tendm\n";
    inc.Equ("QLX_ADC_BANK", std::to_string(d.BankOf(con0->address)), "the bank of ADCON0 and ADRESH:ADRESL");
    // QLX_ADC_PIN: W = the channel; makes the channel's pin an input and analog. W, compared
    // with each channel in turn, is xor-ed with the next number each step. Bank 0 on exit.
    inc << "QLX_ADC_PIN\tmacro\n";
    int last = 0, bank = -1;
    auto step = [&](const Channel& c, const std::string& reg, int bit) {
        const int want = d.BankOf(d.FindRegister(reg)->address);
        if (want != bank) inc << "\tmovlb\t" << want << "\n";
        bank = want;
        inc << "\txorlw\t" << Hex(last ^ c.number) << "\n\tbtfsc\tSTATUS, Z\n\tbsf\t" << reg << ", " << bit << "\n";
        last = c.number;
    };
    for (const Channel& c : channels) step(c, c.pin.tris, c.pin.bit);
    for (const Channel& c : channels) step(c, c.select.reg, c.select.bit);
    inc << "\tmovlb\t0\n\tendm\n";
    return "";
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

WrittenPart WritePic14e(const Device& d, const Family& family, const FamilyTable& families, const WriterContext& context) {
    WrittenPart written{d.name, d.isa, family.name, {}};
    auto column = [&](const std::string& c) { return families.Get(family, c); };
    const std::string firstLine = ": written by libgen/devices/gendev from " + context.sourceNote + " data (" +
                                  d.linkerFile + ", " + d.headerFile + ", gpasm -s). Edit the generator.";

    // ---- RAM: the library's work registers fill the 16 bytes of common RAM (0x70..0x7F, seen
    // from every bank); the statement state is the top of bank 0's general purpose RAM.
    // The linker scripts of the USB parts mark every copy of it protected: gpasm -s still names it.
    std::optional<Range> common = d.RamSeenFromEveryBank();
    if (!common) common = d.commonRam;
    if (!common || common->Size() < kScratchSize) throw ReadError("no 16 bytes of common RAM");
    std::vector<std::optional<Range>> banks(kBasicBanks);
    for (const Range& r : d.gpr) {
        const int bank = d.BankOf(r.first);
        if (bank >= kBasicBanks) continue;
        if (!banks[bank] || banks[bank]->Size() < r.Size()) banks[bank] = r;
    }
    // Parts with less than 128 bytes keep 8 bytes of statement state, as on the 14-bit parts;
    // the commands that need more refuse there (QLX_STATE_SIZE).
    int gprTotal = 0;
    for (const Range& r : d.gpr) gprTotal += r.Size();
    const int stateSize = gprTotal >= 128 ? 16 : 8;
    if (!banks[0] || banks[0]->Size() < 2 * stateSize) throw ReadError("too little RAM in bank 0 for the library");
    const int state = banks[0]->last - stateSize + 1;
    banks[0]->last = state - 1;
    const int scratch = common->last - kScratchSize + 1;

    // ---- NAME.BAS
    Text bas;
    bas << "' " << d.name << ".BAS" << firstLine << "\n";
    bas << "' The PIC" << d.name << " for QLX programs: RAM banks, data EEPROM, library and register names.\n";
    bas << "' Read by the compiler before every program compiled for this part.\n\n";
    bas << "' General purpose RAM the compiler may place variables in (banks 0..15). " << BasicHex(scratch) << ".."
        << BasicHex(scratch + kScratchSize - 1) << " (seen from every bank)\n' is kept for the library's work registers, "
        << BasicHex(state) << ".." << BasicHex(state + stateSize - 1) << " for the state of the commands of one statement.\n";
    bas << "' A third number is where the bank's first byte lies in the linear view of all general purpose\n"
           "' RAM (from the linker script), through which an array larger than a bank is reached.\n";
    for (int b = 0; b < kBasicBanks; ++b) {
        if (!banks[b]) continue;
        bas << "BANK" << std::to_string(b) << " " << BasicHex(banks[b]->first) << ", " << BasicHex(banks[b]->last);
        const auto linear = d.linearOf.find(banks[b]->first);
        if (linear != d.linearOf.end()) bas << ", " << BasicHex(linear->second);
        bas << "\n";
    }
    if (d.eeprom) {
        bas << "\n' Data EEPROM, as the assembler places it in the program image.\n";
        bas << "EEPROM " << BasicHex(d.eeprom->first) << ", " << BasicHex(d.eeprom->last) << "\n";
    }
    bas << "\n' Macro file QLX14E.MAC and library QLX14E.LIB for the enhanced 14-bit parts.\nLIBRARY \"QLX14E\"\n";
    bas << "\n' Special function registers, defined by the assembler's device header; a 16-bit pair\n"
           "' whose low byte comes first is also a WORD under the pair's name (TMR1 = TMR1H:TMR1L).\n";
    std::set<std::string> seen;
    for (const Register& r : d.registers) {
        if (!seen.insert(r.name).second) continue;
        const Register* low = d.FindRegister(r.name + "L");
        const Register* high = d.FindRegister(r.name + "H");
        const bool word = low != nullptr && high != nullptr && low->address == r.address && high->address == r.address + 1;
        bas << r.name << " VAR " << (word ? "WORD" : "BYTE") << " EXT\n";
    }

    // ---- NAME.INC
    Text inc;
    inc << "; " << d.name << ".INC" << firstLine << "\n";
    inc << "; Device settings of the PIC" << d.name << " for programs compiled with QLX: included by the generated\n"
           "; assembler file before its DEFINE section; the library reads it.\n\n";
    inc << "\tLIST\tp=" << d.name << ", r=dec\n\terrorlevel\t-302, -312\n\tINCLUDE\t\"" << d.headerFile << "\"\n\n";
    inc << "; Memory\n";
    inc.Equ("QLX_BANKS", std::to_string(d.bankCount), "RAM banks, selected with movlb");
    const int pages = static_cast<int>(d.codePages.size());
    inc.Equ("QLX_PAGES", std::to_string(pages), std::to_string(d.programSize) + " words of program memory in pages of " +
                                                    std::to_string(d.pageSize));
    inc.Equ("QLX_CODE_END", Hex(d.LastCodeAddress(), 4), "last program memory address the program may use");
    inc.Equ("QLX_RAM_END", Hex(d.maxRam, 3), "highest RAM address (__MAXRAM)");
    inc.Equ("QLX_SCRATCH", Hex(scratch), "16 bytes of library work registers, seen from every bank");
    inc.Equ("QLX_SCRATCH_SHARED", "1");
    inc.Equ("QLX_STATE", Hex(state), std::to_string(stateSize) + " bytes in bank 0 kept for the commands of one statement");
    inc.Equ("QLX_STATE_SIZE", std::to_string(stateSize));
    inc.Equ("QLX_SHARED_LO", Hex(common->first % d.bankSize), "addresses (within a bank) seen from every bank");
    inc.Equ("QLX_SHARED_HI", Hex(common->last % d.bankSize));
    const bool eeprom = d.eeprom && d.Has("EEDATL") && d.Has("EEADRL") && d.Has("EECON1");
    inc.Equ("QLX_EEPROM_SIZE", std::to_string(eeprom ? d.eeprom->Size() : 0));
    inc << "\n; Data EEPROM. The compiler writes EEPROM_START from the EEPROM range of the .BAS file and scales\n"
           "; its EEPROM and DATA locations by EEPROM_STEP: gpasm counts two locations per data EEPROM byte\n"
           "; in the 0xF000 region too, so location n of the data EEPROM is EEPROM_START + 2n.\n";
    inc.Equ("EEPROM_STEP", "2");
    inc.Equ("QLX_HAS_EEPROM", eeprom ? "1" : "0", "EEADRL, EEDATL and EECON1 (CFGS and EEPGD clear) reach it");
    if (eeprom) written.features.push_back("eeprom");

    // Pins, by the rule of the 14-bit parts: 0..7 are PORTB and 8..15 PORTC (PORTA without
    // PORTC); without PORTB, 0..7 are PORTA and 8..15 PORTC. Every port has its latch 0x100 above.
    std::string port0, port1;
    if (d.Has("PORTB")) {
        port0 = "PORTB";
        port1 = d.Has("PORTC") ? "PORTC" : "PORTA";
    } else {
        port0 = "PORTA";
        port1 = d.Has("PORTC") ? "PORTC" : "";
    }
    if (!d.Has(port0)) throw ReadError("no port register");
    int portFirst = 0x7FFF, portLast = -1;
    std::vector<int> latched;
    for (const Register& r : d.registers)
        if (r.name.size() == 5 && r.name.rfind("PORT", 0) == 0) {
            portFirst = std::min(portFirst, r.address), portLast = std::max(portLast, r.address);
            const Register* lat = d.FindRegister("LAT" + r.name.substr(4));
            if (lat != nullptr && lat->address == r.address + 0x100) latched.push_back(r.address);
        }
    // PORTE of the 28-pin parts holds only the input RE3 and has no latch. The mask covers the
    // ports within 31 addresses of the first; the 64-pin parts' PORTF and PORTG sit in bank 5,
    // and their latches are not 0x100 above them, so they are written directly.
    int latches = 0;
    for (int address : latched)
        if (address - portFirst < 31) latches |= 1 << (address - portFirst);
    inc << "\n; Pin numbers 0..7 are " << port0 << ".0..7";
    if (!port1.empty()) inc << " and 8..15 are " << port1 << ".0..7";
    else inc << "; 8..15 name no pin";
    inc << " (a mask tells which bits are pins).\n";
    inc.Equ("QLX_PORT0", port0);
    inc.Equ("QLX_PORT1", port1.empty() ? port0 : port1);
    inc.Equ("QLX_PINS0", Hex(PinMask(d, port0)));
    inc.Equ("QLX_PINS1", Hex(port1.empty() ? 0 : PinMask(d, port1)));
    inc.Equ("QLX_PORT_FIRST", Hex(portFirst), "addresses of the port registers, for pin operands given as bits");
    inc.Equ("QLX_PORT_LAST", Hex(portLast));
    inc.Equ("QLX_LATCHES", Hex(latches), "bit n: the port at QLX_PORT_FIRST + n has its latch 0x100 above it");

    // Modules, from the header; their pins from the family row.
    inc << "\n; Hardware the commands may need (pins: " << family.source << ").\n";
    const bool uartRegs = d.Has("TXSTA") && d.Has("RCSTA") && d.Has("TXREG") && d.Has("RCREG") && d.Has("SPBRGL") &&
                          d.Has("SPBRGH") && d.Has("BAUDCON");
    const PpsCodes pps = ParsePpsCodes(d, column("pps"));
    const bool uart = uartRegs && WriteUartPins(inc, d, column("uart_tx"), column("uart_rx"), pps);
    inc.Equ("QLX_HAS_UART", uart ? "1" : "0", "the EUSART, with its 16-bit baud rate generator");
    if (uart) written.features.push_back("uart");
    if (uart && !pps.empty()) written.features.push_back("uart-pps");
    const int channels = WritePwmChannels(inc, d, column("ccp1"), column("ccp1_alt"), column("pwm"), pps);
    const bool pwm = channels > 0;
    inc.Equ("QLX_HAS_CCP", pwm ? "1" : "0", "CCP or PWM modules HPWM drives (QLX_PWM_CHANNELS of them)");
    for (int n = 1; n <= channels; ++n) written.features.push_back(n == 1 ? "ccp" : "ccp" + std::to_string(n));
    // Program memory: PMADRL/PMDATL/PMCON1 (NVMADRL ... NVMCON1 on the 16F183xx), or the same
    // registers as EEADRL/EEDATL/EECON1 with EEPGD on the parts with data EEPROM; CFGS (NVMREGS)
    // clear selects the program memory, LWLO and FREE name the row operations.
    std::string prefix;
    for (const char* p : {"PM", "NVM", "EE"}) {
        bool all = true;
        for (const char* reg : {"ADRL", "ADRH", "DATL", "DATH", "CON1", "CON2"}) all = all && d.Has(p + std::string(reg));
        if (all) {
            prefix = p;
            break;
        }
    }
    const Register* pmcon1 = prefix.empty() ? nullptr : d.FindRegister(prefix + "CON1");
    const std::string cfgs = pmcon1 != nullptr && pmcon1->HasBit("NVMREGS") ? "NVMREGS" : "CFGS";
    const bool flash = pmcon1 != nullptr && pmcon1->HasBit(cfgs) && pmcon1->HasBit("LWLO") && pmcon1->HasBit("FREE") &&
                       pmcon1->HasBit("WREN") && pmcon1->HasBit("WR") && pmcon1->HasBit("RD") &&
                       (prefix != "EE" || pmcon1->HasBit("EEPGD"));
    inc.Equ("QLX_HAS_FLASHRW", flash ? "1" : "0", "READCODE, WRITECODE and ERASECODE reach the program memory");
    if (flash) {
        written.features.push_back("flash");
        for (const char* reg : {"ADRL", "ADRH", "DATL", "DATH", "CON1", "CON2"}) inc.Equ("QLX_PM" + std::string(reg), prefix + reg);
        inc.Equ("QLX_PM_CFGS", cfgs, "clear: the program memory, not the configuration space");
        inc.Equ("QLX_PM_EEPGD", pmcon1->HasBit("EEPGD") ? "1" : "0", "1: EEPGD selects the program memory");
    }
    const std::string adcLack = WriteAdc(inc, d, column("analog"), column("adcs0"));
    inc.Equ("QLX_HAS_ADC", adcLack.empty() ? "1" : "0", "the converter, with the channels ADCIN drives");
    if (adcLack.empty()) written.features.push_back("adc");

    // ---- Configuration words. The default clock is the internal oscillator (FOSC INTOSC);
    // the library sets OSCCON's IRCF bits to DEFINE OSC where the part has them.
    inc << "\n; The configuration words: the oscillator bits chosen by the library or CONFIG_OSC, then the\n"
           "; DEFINE switches.\n";
    std::optional<std::pair<int, int>> internal = Choice(d, {"FOSC"}, {"INTOSC"});
    if (!internal) internal = Choice(d, {"RSTOSC"}, {"HFINT32", "HFINT1"});
    int oscWord = internal ? internal->first : 0;
    inc.Equ("QLX_INTOSC", Hex(internal ? internal->second : 0x3FFF, 4), "oscillator bits of the internal oscillator");
    const Register* osccon = d.FindRegister("OSCCON");
    const bool ircf = osccon != nullptr && osccon->HasBit("IRCF3") && osccon->HasBit("IRCF0") && Choice(d, {"FOSC"}, {"INTOSC"});
    inc.Equ("QLX_HAS_IRCF", ircf ? "1" : "0", "1: OSCCON's IRCF bits select the internal oscillator's frequency");
    if (ircf) written.features.push_back("ircf");
    // CONFIG_OSC takes the part's own oscillator names (HS, XT, ...) as well as the header's
    // symbols (_FOSC_HS).
    std::set<std::string> oscNames;
    for (const ConfigWord& w : d.config)
        for (const ConfigDirective& cd : w.directives) {
            if (cd.name != "FOSC" && cd.name != "FEXTOSC" && cd.name != "RSTOSC") continue;
            for (const ConfigOption& o : cd.options) {
                // A name both FEXTOSC and RSTOSC give (OFF, ...) means the first one's option.
                if (!IsIdentifier(o.name) || d.Has(o.name) || d.ConfigSymbol(o.name)) continue;
                if (!oscNames.insert(o.name).second) continue;
                inc.Equ(o.name, Hex((0x3FFF & ~cd.Field()) | o.value, 4));
            }
        }
    for (size_t w = 0; w < d.config.size(); ++w)
        for (const ConfigDirective& cd : d.config[w].directives)
            for (const ConfigOption& o : cd.options)
                if (IsIdentifier(cd.name) && IsIdentifier(o.name))
                    inc.Equ("QLX_CFG" + std::to_string(w + 1) + "_" + cd.name + "_" + o.name, Hex((0x3FFF & ~cd.Field()) | o.value, 4));
    const size_t words = std::max<size_t>(d.config.size(), 1);
    inc.Equ("QLX_CONFIG_WORDS", std::to_string(words));
    inc << "QLX_CONFIG\tmacro\tOsc, Wdt, Pwrt, Lvp, Cp, Mclr, Bor\n\tlocal\t";
    for (size_t w = 0; w < words; ++w) inc << (w ? ", " : "") << "cfg" << std::to_string(w + 1);
    inc << "\n";
    for (size_t w = 0; w < words; ++w)
        inc << "cfg" << std::to_string(w + 1) << " = " << (static_cast<int>(w) == oscWord ? "(Osc)" : "0x3FFF") << "\n";
    for (const Switch& s : Switches()) {
        const std::optional<std::pair<int, int>> c = Choice(d, s.directives, s.options);
        if (!c) {
            inc << "; " << s.param << " (" << s.what << "): the part has no such option\n";
            continue;
        }
        written.features.push_back("cfg-" + std::string(1, static_cast<char>(std::tolower(s.param[0]))) + s.param.substr(1));
        const std::string var = "cfg" + std::to_string(c->first + 1);
        inc << "\tif " << (s.whenSet ? "" : "!") << "(" << s.param << ")\n" << var << " = " << var << " & " << Hex(c->second, 4)
            << "\t\t; " << s.what << "\n\tendif\n";
    }
    // The 4x PLL runs only for OSC 32 (IRCF's 8 MHz or an 8 MHz crystal times four): with the
    // configuration's PLLEN on, IRCF's 8 MHz and any crystal would run four times as fast as
    // OSC says.
    if (const auto pll = Choice(d, {"PLLEN"}, {"OFF"})) {
        const std::string var = "cfg" + std::to_string(pll->first + 1);
        inc << "\tif (OSC) != D'32'\n" << var << " = " << var << " & " << Hex(pll->second, 4)
            << "\t\t; 4x PLL off\n\tendif\n";
    }
    // The options of the program's DEVICE lines replace the fields they name; the compiler
    // writes QLX_DEVICE_MASKn and QLX_DEVICE_BITSn only for the words they set.
    for (size_t w = 0; w < d.config.size(); ++w) {
        const std::string n = std::to_string(w + 1);
        inc << "\tifdef\tQLX_DEVICE_MASK" << n << "\ncfg" << n << " = (cfg" << n << " & ~QLX_DEVICE_MASK" << n
            << ") | QLX_DEVICE_BITS" << n << "\t; the program's DEVICE options\n\tendif\n";
    }
    for (size_t w = 0; w < d.config.size(); ++w)
        inc << "\t__CONFIG\t" << Hex(d.config[w].address, 4) << ", cfg" << std::to_string(w + 1) << "\n";
    inc << "\tendm\n";

    // ---- Start-up: every analog pin digital (ANSELx) and every comparator off (CxON clear).
    inc << "\n; Start-up: comparators off and every analog pin digital. Leaves bank 0 selected.\n";
    inc << "QLX_DEVICE_INIT\tmacro\n";
    int bank = 0;
    for (const Register& r : d.registers) {
        const std::string& n = r.name;
        const bool ansel = n.size() == 6 && n.rfind("ANSEL", 0) == 0;
        const bool comparator = n.size() == 7 && n.rfind("CM", 0) == 0 && n.substr(3) == "CON0" &&
                                std::isdigit(static_cast<unsigned char>(n[2]));
        if (!ansel && !comparator) continue;
        if (d.BankOf(r.address) != bank) {
            bank = d.BankOf(r.address);
            inc << "\tmovlb\t" << std::to_string(bank) << "\n";
        }
        inc << "\tclrf\t" << n << "\n";
    }
    if (bank != 0) inc << "\tmovlb\t0\n";
    inc << "\tendm\n";

    // ---- Refusals
    inc << "\n; Commands the part lacks the hardware for stop the assembly with these messages.\n";
    const std::string the = ": the " + d.name + " ";
    Refusal(inc, "ADCIN", "ADCIN" + the + (adcLack.empty() ? "has no such channel" : adcLack));
    const bool anyModule = d.Has("CCP1CON") || d.Has("PWM1CON") || d.Has("PWM3CON");
    const std::string noCcp = anyModule ? "has CCP or PWM modules whose pins QLX does not know" : "has no CCP module";
    Refusal(inc, "HPWM", "HPWM" + the + noCcp);
    for (int n = 2; n <= 4; ++n)
        Refusal(inc, "HPWM" + std::to_string(n), "HPWM channel " + std::to_string(n) + the +
                                                     (pwm ? "has " + std::to_string(channels) + " HPWM channel" +
                                                                (channels > 1 ? "s" : "") + " in QLX"
                                                          : noCcp));
    const std::string noUart = uartRegs ? "has a UART whose pins QLX does not know" : "has no UART";
    for (const char* c : {"HSERIN", "HSEROUT"}) Refusal(inc, c, c + the + noUart);
    for (const char* c : {"HSERIN2", "HSEROUT2"}) Refusal(inc, c, c + the + (uart ? "has no second UART in QLX" : noUart));
    for (const char* c : {"READ", "WRITE"}) Refusal(inc, c, c + the + "has no data EEPROM");
    for (const char* c : {"READCODE", "PEEKCODE", "WRITECODE", "ERASECODE"})
        Refusal(inc, c, c + the + "cannot read or write its program memory");
    for (const char* c : {"USBINIT", "USBIN", "USBOUT", "USBSERVICE"}) Refusal(inc, c, c + the + "has no USB module");
    Refusal(inc, "DTMFOUT", "DTMFOUT: the statement RAM of the library is too small on this device (" + d.name + ")");

    WriteFile(context.outputDir, d.name + ".BAS", bas.str());
    WriteFile(context.outputDir, d.name + ".INC", inc.str());
    return written;
}

}  // namespace gendev
