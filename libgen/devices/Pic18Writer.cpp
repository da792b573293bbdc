// Pic18Writer.cpp: the writer of the PIC18 class (gpasm class PIC16, gpasm -l16): NAME.BAS with
// the access bank, the GPR banks, the data EEPROM, LIBRARY "QLX18" and every SFR, and NAME.INC
// with the facts QLX18.LIB reads (access split, work registers, pins, configuration, start-up).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

#include "libgen/devices/IsaClasses.h"
#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

std::string Hex(int value, int digits = 2) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

std::string BasicHex(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%X", value);
    return buf;
}

// "NAME<tab>EQU<tab>value<tab>; comment"
void Equ(std::ostringstream& out, const std::string& name, const std::string& value, const std::string& comment = "") {
    out << name << (name.size() < 8 ? "\t\t" : "\t") << "EQU\t" << value;
    if (!comment.empty()) out << "\t\t; " << comment;
    out << "\n";
}

// The library keeps 32 bytes at the top of the access RAM: 16 work registers (QLX_R0 ...) and
// 16 for the state of the commands of one statement. Both are reached without BSR.
constexpr int kLibraryRam = 32;

// Every name the device header defines (registers, bits, configuration symbols): an oscillator
// option is defined under its own name only when that name is free.
std::set<std::string> HeaderNames(const Device& d) {
    std::set<std::string> names;
    for (const Register& r : d.registers) {
        names.insert(r.name);
        for (const auto& [bit, number] : r.bits) names.insert(bit);
    }
    for (const auto& [symbol, value] : d.configSymbols) names.insert(symbol);
    return names;
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The bits of a port that are pins: the bit names R<letter><n> of the port register (RB0_PORTB
// and RB1_PORTB on the 18F2480/2580/4480/4580 family, whose headers name no RB0 or RB1).
int PinMask(const Device& d, const std::string& port) {
    const Register* r = d.FindRegister(port);
    int mask = 0;
    if (r != nullptr)
        for (const auto& [bit, number] : r->bits) {
            const bool named = bit.size() == 3 || (bit.size() > 3 && bit.compare(3, std::string::npos, "_" + port) == 0);
            if (named && bit[0] == 'R' && bit[1] == port.back() && std::isdigit(static_cast<unsigned char>(bit[2])) &&
                number >= 0 && number < 8)
                mask |= 1 << number;
        }
    return mask != 0 ? mask : 0xFF;
}

// A configuration directive with the word (byte) it lies in.
struct Directive {
    size_t word;
    const ConfigDirective* directive;
};

std::optional<Directive> FindDirective(const Device& d, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        for (size_t w = 0; w < d.config.size(); ++w)
            for (const ConfigDirective& cd : d.config[w].directives)
                if (cd.name == name) return Directive{w, &cd};
    return std::nullopt;
}

const ConfigOption* FirstOption(const ConfigDirective& cd, const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (const ConfigOption* o = cd.Find(n)) return o;
    return nullptr;
}

// The library's switches (DEFINEs, see lib/README.md) onto the PIC18 directives: the macro
// parameter, whether the choice applies when it is set, the directives (every one found is set:
// CP0..CP3), the options, and what it does.
struct Switch {
    std::string param;
    bool whenSet;
    std::vector<std::string> directives, options;
    std::string what;
};

const std::vector<Switch>& Switches() {
    static const std::vector<Switch> kSwitches = {
        {"Wdt", false, {"WDT", "WDTEN", "WDTE"}, {"OFF"}, "watchdog off"},
        {"Wdt", true, {"WDT", "WDTEN", "WDTE"}, {"ON"}, "watchdog on"},
        {"Pwrt", true, {"PWRT", "PWRTEN", "PWRTE"}, {"ON"}, "power-up timer on"},
        {"Pwrt", false, {"PWRT", "PWRTEN", "PWRTE"}, {"OFF"}, "power-up timer off"},
        {"Lvp", false, {"LVP"}, {"OFF"}, "low-voltage programming off"},
        {"Cp", true, {"CP", "CP0", "CP1", "CP2", "CP3", "CP4", "CP5", "CP6", "CP7"}, {"ON"}, "code protection on"},
        {"Mclr", false, {"MCLRE"}, {"OFF", "INTMCLR"}, "MCLR pin a digital input"},
        {"Bor", false, {"BOR", "BOREN"}, {"OFF"}, "brown-out reset off"},
    };
    return kSwitches;
}

// A bit of a register, found by its name in the header's bit lists.
struct BitAt {
    std::string reg;
    int bit = -1;
};

std::optional<BitAt> FindBit(const Device& d, const std::vector<std::string>& regs, const std::vector<std::string>& names) {
    for (const std::string& reg : regs)
        if (const Register* r = d.FindRegister(reg))
            for (const std::string& name : names)
                for (const auto& [bit, number] : r->bits)
                    if (bit == name) return BitAt{reg, number};
    return std::nullopt;
}

// Lines that reach `reg` with BSR 15 when it lies outside the access bank (the analog selects of
// the K22 parts at 0xF38..), else as they are.
std::string Banked(const Device& d, int split, const std::string& reg, const std::string& lines) {
    const Register* r = d.FindRegister(reg);
    if (r == nullptr || r->address >= 0xF00 + split) return lines;
    return "\tmovlb\t" + Hex(r->address >> 8) + "\n" + lines + "\tmovlb\t0x00\n";
}

// The converter: its layout from the header's bit names (ADCON0's CHS, GO and ADON bits, the ADCS
// bits in ADCON0, ADCON1 or ADCON2, ADFM in ADCON1 or ADCON2), the pins of its channels from the
// family row (AN0 first), and each channel's analog select where the part has ANSEL/ANSELH (one
// ANSn bit a channel), ANSELA.. (one ANSxn bit a pin) or ANCON0.. (one bit a channel: ANSELn, set
// for an analog pin, or PCFGn, cleared for one). On parts that choose their analog pins
// through the PCFG field of ADCON1 which pins are analog stays the program's choice. Where the
// header names no CHS bits (the 18F24K50/25K50/45K50) the family row's adc_chs gives the field
// ("2:5": its lowest bit and width); adc_bits is the converter's resolution (10 or 12). Writes the
// facts and the two macros QLX18HW.LIB's ADCIN uses; false when the layout or the pins are not
// known (the part then refuses ADCIN).
bool WriteAdc(std::ostringstream& inc, const Device& d, int split, const std::string& analogPins, const std::string& chsField,
              const std::string& resolution) {
    const Register* con0 = d.FindRegister("ADCON0");
    std::optional<BitAt> go = FindBit(d, {"ADCON0"}, {"GO_NOT_DONE", "GO_DONE", "GO", "NOT_DONE", "DONE"});
    std::optional<BitAt> adon = FindBit(d, {"ADCON0"}, {"ADON"});
    std::optional<BitAt> chs0 = FindBit(d, {"ADCON0"}, {"CHS0"});
    int chsMask = 0;
    if (con0 != nullptr && chs0) {
        for (const auto& [bit, number] : con0->bits)
            if (bit.rfind("CHS", 0) == 0 && bit.size() == 4 && std::isdigit(static_cast<unsigned char>(bit[3])))
                chsMask |= 1 << number;
    } else if (!chsField.empty() && chsField != "-") {
        const size_t colon = chsField.find(':');
        if (colon == std::string::npos) throw ReadError("adc_chs \"" + chsField + "\" is not lowest-bit:width");
        const int low = ParseNumber(chsField.substr(0, colon)), width = ParseNumber(chsField.substr(colon + 1));
        if (low < 0 || width < 1 || low + width > 8) throw ReadError("adc_chs \"" + chsField + "\" lies outside ADCON0");
        chs0 = BitAt{"ADCON0", low};
        chsMask = ((1 << width) - 1) << low;
    }
    if (con0 == nullptr || !go || !adon || !chs0 || !d.Has("ADRESH")) return false;
    if (chsMask & ((1 << go->bit) | (1 << adon->bit))) throw ReadError("ADCON0's channel field overlaps GO or ADON");
    const int bits = resolution.empty() || resolution == "-" ? 10 : ParseNumber(resolution);
    if (bits != 10 && bits != 12) throw ReadError("adc_bits must be 10 or 12");
    std::optional<BitAt> adfm = FindBit(d, {"ADCON0", "ADCON1", "ADCON2"}, {"ADFM"});
    if (!d.Has("ADRESL") || !adfm) return false;

    struct Channel {
        int number;
        std::string port, tris;
        int bit;
        std::optional<BitAt> select;
        bool selectClears = false;  // PCFGn of ANCONx: the pin is analog with the bit clear
    };
    std::vector<Channel> channels;
    std::istringstream list(analogPins);
    int index = 0;
    for (std::string pin; std::getline(list, pin, ','); ++index) {
        if (pin.size() != 3 || pin[0] != 'R' || !std::isdigit(static_cast<unsigned char>(pin[2]))) continue;
        const std::string letter(1, pin[1]);
        const int bit = pin[2] - '0';
        if (!d.Has("PORT" + letter) || !d.Has("TRIS" + letter) || !(PinMask(d, "PORT" + letter) & (1 << bit))) continue;
        if ((index << chs0->bit) & ~chsMask) continue;  // beyond the CHS field
        std::optional<BitAt> select;
        bool clears = false;
        if (d.Has("ANSEL")) {
            select = FindBit(d, {"ANSEL", "ANSELH"}, {"ANS" + std::to_string(index)});
            if (!select) continue;  // the part has no such channel
        } else if (d.Has("ANSEL" + letter)) {
            select = FindBit(d, {"ANSEL" + letter}, {"ANS" + letter + std::to_string(bit)});
            if (!select) continue;
        } else if (d.Has("ANCON0") || d.Has("ANCON1")) {
            const std::vector<std::string> ancon = {"ANCON0", "ANCON1", "ANCON2", "ANCON3"};
            select = FindBit(d, ancon, {"ANSEL" + std::to_string(index)});
            if (!select) {
                select = FindBit(d, ancon, {"PCFG" + std::to_string(index)});
                clears = true;
            }
            if (!select) continue;
        }
        channels.push_back({index, "PORT" + letter, "TRIS" + letter, bit, select, clears});
    }
    if (channels.empty()) return false;

    inc << "; The converter (channel pins and resolution: the family row; register layout: the header's bit names"
        << (FindBit(d, {"ADCON0"}, {"CHS0"}) ? "" : ", the channel field the family row's") << ").\n";
    Equ(inc, "QLX_ADC_GO", std::to_string(go->bit), "bit of ADCON0 that starts a conversion");
    Equ(inc, "QLX_ADC_CHS_POS", std::to_string(chs0->bit), "the channel's position in ADCON0");
    Equ(inc, "QLX_ADC_CHS_MASK", Hex(chsMask));
    Equ(inc, "QLX_ADC_CHANNELS", std::to_string(channels.back().number + 1));
    Equ(inc, "QLX_ADC_RESOLUTION", std::to_string(bits), "bits of the converter's result (the family row)");
    inc << "QLX_NO?ADC12\tmacro\n\terror\t\"ADC_BITS 12: the converter of the " << d.name << " gives " << bits
        << " bits\"\n\tendm\n";

    // QLX_ADC_SETUP Clock, Right: QLX_ADC_CON0 = ADCON0's clock bits (ADC_CLOCK, the ADCS bits
    // 0..7) and ADON; the clock bits and ADFM elsewhere set in their register, which changes in
    // those bits only (the acquisition time field ACQT stays 0: the library waits itself).
    struct Field {
        std::string reg;
        int mask = 0;
        std::string value;
    };
    std::vector<Field> fields;
    auto add = [&](const BitAt& at, const std::string& value) {
        for (Field& f : fields)
            if (f.reg == at.reg) {
                f.mask |= 1 << at.bit;
                f.value += " | " + value;
                return;
            }
        fields.push_back(Field{at.reg, 1 << at.bit, value});
    };
    for (int k = 0; k < 3; ++k)
        if (std::optional<BitAt> at = FindBit(d, {"ADCON0", "ADCON1", "ADCON2"}, {"ADCS" + std::to_string(k)}))
            add(*at, "((((Clock) >> " + std::to_string(k) + ") & 1) << " + std::to_string(at->bit) + ")");
    add(*adfm, "(((Right) & 1) << " + std::to_string(adfm->bit) + ")");
    inc << "QLX_ADC_SETUP\tmacro\tClock, Right\n";
    std::string con0Value = "(1 << " + std::to_string(adon->bit) + ")";
    for (const Field& f : fields) {
        if (f.reg == "ADCON0") {
            con0Value += " | " + f.value;
            continue;
        }
        inc << Banked(d, split, f.reg,
                      "\tmovf\t" + f.reg + ", W\n\tandlw\t" + Hex(~f.mask & 0xFF) + "\n\tiorlw\t(" + f.value +
                          ") & 0xFF\n\tmovwf\t" + f.reg + "\n");
    }
    inc << "QLX_ADC_CON0 = " << con0Value << "\n\tendm\n";

    // QLX_ADC_PIN: W = the channel; makes the channel's pin an input and analog where the part
    // has analog selects. W, compared with each channel in turn, is xor-ed with the next number
    // each step; W is the channel again at the end.
    inc << "QLX_ADC_PIN\tmacro\n";
    int last = 0;
    std::string chain;
    auto step = [&](const Channel& c, const std::string& action) {
        chain += "\txorlw\t" + Hex(last ^ c.number) + "\n\tbtfsc\tSTATUS, Z\n" + action;
        last = c.number;
    };
    for (const Channel& c : channels) step(c, "\tbsf\t" + c.tris + ", " + std::to_string(c.bit) + "\n");
    inc << chain;
    chain.clear();
    bool selects = false;
    for (const Channel& c : channels)
        if (c.select) selects = true;
    if (selects) {
        // The selects lie together (ANSEL/ANSELH at 0xF7E, ANSELA.. at 0xF38, ANCONx): one bank
        // for all. ANCONx that share their addresses with other registers (ADCON0/1 of the 64- and
        // 80-pin J11 parts) are reached with WDTCON.ADSHR set.
        const Register* first = d.FindRegister(channels.front().select ? channels.front().select->reg : "ANSEL");
        for (const Channel& c : channels)
            if (c.select)
                step(c, std::string(c.selectClears ? "\tbcf\t" : "\tbsf\t") + c.select->reg + ", " +
                            std::to_string(c.select->bit) + "\n");
        const Register* wdtcon = d.FindRegister("WDTCON");
        if (first != nullptr && first->name.rfind("ANCON", 0) == 0 && wdtcon != nullptr && wdtcon->HasBit("ADSHR"))
            chain = "\tbsf\tWDTCON, ADSHR\n" + chain + "\tbcf\tWDTCON, ADSHR\n";
        inc << (first != nullptr ? Banked(d, split, first->name, chain) : chain);
    }
    inc << "\txorlw\t" << Hex(last) << "\n\tendm\n";
    return true;
}

}  // namespace

WrittenPart WritePic18(const Device& d, const Family& family, const FamilyTable& families, const WriterContext& context) {
    WrittenPart written{d.name, d.isa, family.name, {}};
    auto column = [&](const std::string& c) { return families.Get(family, c); };
    const std::string firstLine = ": written by libgen/devices/gendev from " + context.sourceNote + " data (" +
                                  d.linkerFile + ", " + d.headerFile + ", gpasm -s). Edit the generator.";
    if (d.accessSplit <= 0 || !d.accessRam) throw ReadError("no access bank in the linker script or gpasm -s");
    const int split = d.accessSplit;
    const Range access = *d.accessRam;
    if (access.Size() < kLibraryRam + 16) throw ReadError("too little access RAM for the library");
    const int scratch = access.last - 15;
    const int state = access.last - 31;

    // The program's RAM per bank: the general purpose RAM above the access RAM (the linker
    // script also lists the access RAM as a bank of the extended instruction set's mode).
    std::map<int, Range> banks;
    for (const Range& r : d.gpr) {
        Range part = r;
        if (part.last <= access.last) continue;
        part.first = std::max(part.first, access.last + 1);
        int bank = part.first / 256;
        auto found = banks.find(bank);
        if (found == banks.end()) banks[bank] = part;
        else found->second = Range{std::min(found->second.first, part.first), std::max(found->second.last, part.last)};
    }

    // ---- NAME.BAS
    std::ostringstream bas;
    bas << "' " << d.name << ".BAS" << firstLine << "\n";
    bas << "' The PIC" << d.name << " for QLX programs: access bank, RAM banks, data EEPROM, library and\n"
           "' register names. Read by the compiler before every program compiled for this part.\n\n";
    bas << "' The access bank's RAM (reached without BSR): " << BasicHex(state) << ".." << BasicHex(access.last)
        << " is kept for the library's\n' work registers and the state of the commands of one statement.\n";
    bas << "BANKA " << BasicHex(access.first) << ", " << BasicHex(state - 1) << "\n";
    bas << "' General purpose RAM of the banks, reached through BSR.\n";
    for (const auto& [bank, range] : banks)
        if (bank < 16) bas << "BANK" << bank << " " << BasicHex(range.first) << ", " << BasicHex(range.last) << "\n";
    const bool eeprom = d.eeprom && d.Has("EEDATA") && d.Has("EECON1");
    // The data EEPROM's place in the program image (0xF00000) is beyond the compiler's 16-bit
    // numbers, so NAME.INC defines EEPROM_START and EEPROM_END instead of an EEPROM statement.
    bas << "\n' Macro file QLX18.MAC and library QLX18.LIB for PIC18 parts.\nLIBRARY \"QLX18\"\n";
    bas << "\n' Special function registers, defined by the assembler's device header; a 16-bit pair\n"
           "' whose low byte comes first is also a WORD under the pair's name (TMR1 = TMR1H:TMR1L).\n";
    std::set<std::string> seen;
    for (const Register& r : d.registers) {
        if (!seen.insert(r.name).second) continue;
        const Register* low = d.FindRegister(r.name + "L");
        const Register* high = d.FindRegister(r.name + "H");
        bool word = low != nullptr && high != nullptr && low->address == r.address && high->address == r.address + 1;
        bas << r.name << " VAR " << (word ? "WORD" : "BYTE") << " EXT\n";
    }

    // ---- NAME.INC
    std::ostringstream inc;
    inc << "; " << d.name << ".INC" << firstLine << "\n";
    inc << "; Device settings of the PIC" << d.name << " for programs compiled with QLX: included by the generated\n"
           "; assembler file before its DEFINE section; the library reads it.\n\n";
    // 302: banked registers are reached with BSR set by the library; 1301: an access-bank
    // destination chosen by default is what the library means; 212: the configuration bytes
    // are written with __CONFIG, which takes values computed from the DEFINE switches.
    inc << "\tLIST\tp=" << d.name << ", r=dec\n\terrorlevel\t-302, -1301, -212\n\tINCLUDE\t\"" << d.headerFile << "\"\n\n";
    inc << "; Memory\n";
    Equ(inc, "QLX_ACCESS_SPLIT", Hex(split), "access bank: RAM below, SFRs from 0xF00 plus this");
    Equ(inc, "QLX_CODE_END", Hex(d.LastCodeAddress(), 6), "last program memory byte address");
    Equ(inc, "QLX_CODE_BYTES", "1", "program memory addresses count bytes, two to a word");
    Equ(inc, "QLX_PAGES", "1", "goto and call reach all of the program memory: no code pages");
    Equ(inc, "QLX_RAM_END", Hex(d.maxRam, 3), "highest RAM address");
    Equ(inc, "QLX_SCRATCH", Hex(scratch), "16 bytes of library work registers, in the access bank");
    Equ(inc, "QLX_STATE", Hex(state), "16 bytes kept for the commands of one statement, in the access bank");
    Equ(inc, "QLX_STATE_SIZE", "16");
    Equ(inc, "QLX_EEPROM_SIZE", std::to_string(eeprom ? d.eeprom->Size() : 0));
    inc << "\n; Data EEPROM: gpasm counts one location per byte on PIC18 parts.\n";
    Equ(inc, "EEPROM_STEP", "1");
    Equ(inc, "QLX_HAS_EEPROM", eeprom ? "1" : "0");
    if (eeprom) {
        written.features.push_back("eeprom");
        Equ(inc, "QLX_EE_ADRH", d.Has("EEADRH") ? "1" : "0", "1: EEADRH holds the address's high bits");
        Equ(inc, "EEPROM_START", Hex(d.eeprom->first, 6), "the data EEPROM in the program image");
        Equ(inc, "EEPROM_END", Hex(d.eeprom->last, 6));
    }

    // Pins: 0..7 are PORTB, 8..15 PORTC; without PORTC, 8..15 are PORTA (lib/README.md).
    if (!d.Has("PORTB")) throw ReadError("no PORTB");
    // LATx and TRISx lie 9 and 18 bytes above PORTx; checked here per part. A port without
    // both (RE3 of the 28-pin K22 parts is an input only) is no pin port of the bit operands.
    auto pinPort = [&](const Register& r) {
        const Register* lat = d.FindRegister("LAT" + r.name.substr(4));
        const Register* tris = d.FindRegister("TRIS" + r.name.substr(4));
        return lat != nullptr && tris != nullptr && lat->address == r.address + 9 && tris->address == r.address + 18;
    };
    int portFirst = 0xFFF, portLast = -1;
    for (const Register& r : d.registers)
        if (r.name.size() == 5 && r.name.rfind("PORT", 0) == 0 && pinPort(r))
            portFirst = std::min(portFirst, r.address), portLast = std::max(portLast, r.address);
    if (!pinPort(*d.FindRegister("PORTB"))) throw ReadError("PORTB: LAT and TRIS not 9 and 18 bytes above the port");
    // 8..15: PORTC, else PORTA, else no pins (a port without LAT and TRIS is inputs only).
    std::string port1;
    for (const char* p : {"PORTC", "PORTA"})
        if (port1.empty() && d.Has(p) && pinPort(*d.FindRegister(p))) port1 = p;
    if (portLast - portFirst + 1 != [&] {
            int n = 0;
            for (const Register& r : d.registers)
                if (r.name.size() == 5 && r.name.rfind("PORT", 0) == 0 && pinPort(r)) ++n;
            return n;
        }())
        throw ReadError("the pin ports do not lie one after another");
    inc << "\n; Pin numbers 0..7 are PORTB.0..7 and 8..15 are "
        << (port1.empty() ? std::string("no pins") : port1 + ".0..7")
        << " (a mask tells which bits are pins); LATx is\n; PORTx + 9 and TRISx PORTx + 18.\n";
    Equ(inc, "QLX_PORT0", "PORTB");
    Equ(inc, "QLX_PORT1", port1.empty() ? "PORTB" : port1);
    Equ(inc, "QLX_PINS0", Hex(PinMask(d, "PORTB")));
    Equ(inc, "QLX_PINS1", Hex(port1.empty() ? 0 : PinMask(d, port1)));
    Equ(inc, "QLX_PORT_FIRST", Hex(portFirst, 3), "addresses of the port registers, for pin operands given as bits");
    Equ(inc, "QLX_PORT_LAST", Hex(portLast, 3));

    // Modules, from the header (the command groups that drive them read these).
    inc << "\n; Hardware the commands may need.\n";
    const bool uart = d.Has("TXSTA") || d.Has("TXSTA1");
    const bool adc = d.Has("ADCON0") && (d.Has("ADRESH") || d.Has("ADRES"));
    // The J94 parts' converter has ADCON1L/H and result buffers ADCBUFn instead (no ADCON0).
    const bool otherAdc = d.Has("ADCON1L") || d.Has("ADCBUF0");
    // HPWM drives CCP1 (and CCP2) through Timer 2 where the family row names the module's pin
    // and the registers lie in the access bank.
    auto inAccess = [&](const std::string& reg) {
        const Register* r = d.FindRegister(reg);
        return r != nullptr && r->address >= 0xF00 + split;
    };
    auto ccpPin = [&](const std::string& text) -> std::optional<std::pair<std::string, int>> {
        if (text.size() != 3 || text[0] != 'R' || !std::isdigit(static_cast<unsigned char>(text[2]))) return std::nullopt;
        const std::string letter(1, text[1]);
        if (!d.Has("TRIS" + letter) || !(PinMask(d, "PORT" + letter) & (1 << (text[2] - '0')))) return std::nullopt;
        return std::make_pair("TRIS" + letter, text[2] - '0');
    };
    const bool timer2 = inAccess("PR2") && inAccess("T2CON");
    const auto ccp1 = timer2 && inAccess("CCP1CON") && inAccess("CCPR1L") ? ccpPin(column("ccp1")) : std::nullopt;
    const auto ccp2 = ccp1 && inAccess("CCP2CON") && inAccess("CCPR2L") ? ccpPin(column("ccp2")) : std::nullopt;
    const bool ccp = ccp1.has_value();
    // Parts with remappable pins (RPORn, RPINRn) route some modules to a pin chosen by the program;
    // where the family row gives no fixed pin for a module, its commands say so.
    const bool remappable = std::any_of(d.registers.begin(), d.registers.end(),
                                        [](const Register& r) { return r.name.rfind("RPOR", 0) == 0; });
    const std::string remapped = " remappable (RPINRn, RPORn); QLX does not route them";
    const std::string analog = column("analog");
    const bool adcWritten = adc && !analog.empty() && analog != "none" && WriteAdc(inc, d, split, analog, column("adc_chs"), column("adc_bits"));
    Equ(inc, "QLX_HAS_ADC", adcWritten ? "1" : "0");
    inc << "QLX_NO?ADCIN\tmacro\n\terror\t\"ADCIN: the " << d.name
        << (adc || otherAdc ? " has an analog-to-digital converter whose pins or layout QLX does not know\"\n"
                : " has no analog-to-digital converter\"\n")
        << "\tendm\n";
    Equ(inc, "QLX_HAS_CCP", ccp ? (ccp2 ? "2" : "1") : "0", "CCP modules HPWM drives");
    if (ccp1) {
        Equ(inc, "QLX_CCP1_TRIS", ccp1->first);
        Equ(inc, "QLX_CCP1_BIT", std::to_string(ccp1->second));
    }
    if (ccp2) {
        Equ(inc, "QLX_CCP2_TRIS", ccp2->first);
        Equ(inc, "QLX_CCP2_BIT", std::to_string(ccp2->second));
    }
    inc << "QLX_NO?HPWM\tmacro\n\terror\t\"HPWM: the " << d.name
        << (!d.Has("CCP1CON") ? std::string(" has no CCP module")
            : remappable     ? " has a CCP module whose output pins are" + remapped
                             : std::string(" has a CCP module whose pin or registers QLX does not know"))
        << "\"\n"
        << "\tendm\n";
    // Program memory writes in the family's write block; ERASECODE clears the erase block (64
    // bytes on most parts, 1024 on the J parts) that holds the address. EECON1 of the parts
    // without data EEPROM (the J parts) has no EEPGD and CFGS: it reaches program memory only.
    const std::string flashWrite = column("flash_write");
    const std::string flashErase = column("flash_erase");
    const Register* eecon1 = d.FindRegister("EECON1");
    const bool blocksKnown = !flashWrite.empty() && flashWrite != "none" && !flashErase.empty() && flashErase != "none";
    const bool flash = blocksKnown && eecon1 != nullptr && d.Has("TABLAT") && eecon1->HasBit("FREE");
    Equ(inc, "QLX_FLASH_WRITE", flash ? flashWrite : "0", "program memory write block in bytes; 0: not known");
    Equ(inc, "QLX_FLASH_ERASE", flash ? flashErase : "0", "program memory erase block in bytes");
    Equ(inc, "QLX_FLASH_EEPGD", flash && eecon1->HasBit("EEPGD") ? "1" : "0", "EECON1 selects program memory with EEPGD");
    if (flash) written.features.push_back("flashwrite");
    // Where the family row gives the blocks but the device header lacks the write registers (the
    // 18F2410 .. 18F4610 headers of gputils name no EECON1), the message says so.
    const std::string flashLack = blocksKnown ? ": the device header of the " + d.name + " names no EECON1 with FREE, or no TABLAT"
                                              : ": QLX does not know the program memory write block of the " + d.name;
    for (const char* command : {"WRITECODE", "ERASECODE"})
        inc << "QLX_NO?" << command << "\tmacro\n\terror\t\"" << command << flashLack << "\"\n\tendm\n";
    inc << "QLX_NO?HPWM2\tmacro\n\terror\t\"HPWM channel 2: the " << d.name << " has only CCP1\"\n\tendm\n";
    // The EUSARTs' pins from the family row ("RC6", or "RC6/RB6" with the second EUSART's).
    auto uartPin = [&](const std::string& name, bool second) -> std::optional<std::pair<std::string, int>> {
        const std::string pins = column(name);
        const size_t slash = pins.find('/');
        if (second && slash == std::string::npos) return std::nullopt;
        const std::string pin = second ? pins.substr(slash + 1) : pins.substr(0, slash);
        if (pin.size() != 3 || pin[0] != 'R' || !std::isdigit(static_cast<unsigned char>(pin[2]))) return std::nullopt;
        const std::string tris = std::string("TRIS") + pin[1];
        if (!d.Has(std::string("PORT") + pin[1]) || !d.Has(tris)) return std::nullopt;
        return std::make_pair(tris, pin[2] - '0');
    };
    const auto tx = uart ? uartPin("uart_tx", false) : std::nullopt, rx = uart ? uartPin("uart_rx", false) : std::nullopt;
    // An EUSART whose pins the family row does not give ("none") is not driven: the UART commands
    // stop with the part named.
    const bool uartPins = tx && rx && tx->first == rx->first;
    Equ(inc, "QLX_HAS_UART", uart && uartPins ? "1" : "0");
    if (uart && uartPins) written.features.push_back("uart");
    if (uartPins) {
        Equ(inc, "QLX_UART_TRIS", tx->first, "the UART pins: TX, RX (the family table)");
        Equ(inc, "QLX_UART_TX", std::to_string(tx->second));
        Equ(inc, "QLX_UART_RX", std::to_string(rx->second));
    }
    if (uart) {
        // The 16-bit rate generator (BRG16 in BAUDCON) where the part has one.
        std::string baud;
        for (const char* name : {"BAUDCON", "BAUDCON1", "BAUDCTL"})
            if (baud.empty() && d.Has(name)) baud = name;
        Equ(inc, "QLX_HAS_BRG16", baud.empty() ? "0" : "1");
        if (!baud.empty()) Equ(inc, "QLX_BAUDCTL", baud);
    }
    // The second EUSART (HSEROUT2, HSERIN2): its registers, and the PIR register whose TX2IF and
    // RC2IF the header names, where the family row gives its pins.
    const bool uart2Regs = uart && d.Has("TXSTA2") && d.Has("RCSTA2") && d.Has("SPBRG2") && d.Has("TXREG2") &&
                           d.Has("RCREG2");
    std::string pir2;
    for (const char* name : {"PIR1", "PIR2", "PIR3", "PIR4", "PIR5", "PIR6"}) {
        const Register* r = d.FindRegister(name);
        if (pir2.empty() && r != nullptr && r->HasBit("TX2IF") && r->HasBit("RC2IF")) pir2 = name;
    }
    const auto tx2 = uart2Regs ? uartPin("uart_tx", true) : std::nullopt;
    const auto rx2 = uart2Regs ? uartPin("uart_rx", true) : std::nullopt;
    const bool uart2 = !pir2.empty() && tx2 && rx2 && tx2->first == rx2->first;
    Equ(inc, "QLX_HAS_UART2", uart2 ? "1" : "0");
    if (uart2) {
        written.features.push_back("uart2");
        Equ(inc, "QLX_UART2_TRIS", tx2->first, "the second UART's pins: TX, RX (the family table)");
        Equ(inc, "QLX_UART2_TX", std::to_string(tx2->second));
        Equ(inc, "QLX_UART2_RX", std::to_string(rx2->second));
        Equ(inc, "QLX_UART2_PIR", pir2, "its flags TX2IF and RC2IF");
        std::string baud;
        for (const char* name : {"BAUDCON2", "BAUDCTL2"})
            if (baud.empty() && d.Has(name)) baud = name;
        const bool brg16 = !baud.empty() && d.Has("SPBRGH2");
        Equ(inc, "QLX_HAS_BRG16_2", brg16 ? "1" : "0");
        if (brg16) Equ(inc, "QLX_BAUDCTL2", baud);
    }
    // The UART commands stop with the part named where it lacks the (second) EUSART.
    for (const char* command : {"HSEROUT", "HSERIN", "HSEROUT2", "HSERIN2"}) {
        const bool second = command[std::string(command).size() - 1] == '2';
        const std::string first = !uart       ? "has no UART"
                                  : remappable ? "has an EUSART whose pins are" + remapped
                                               : "has an EUSART whose pins QLX does not know";
        const std::string lack = !uart        ? "has no UART"
                                 : !uart2Regs ? "has no second UART"
                                 : remappable ? "has a second EUSART whose pins are" + remapped
                                              : "has a second EUSART whose pins or flags QLX does not know";
        inc << "QLX_NO?" << command << "\tmacro\n\terror\t\"" << command << ": the " << d.name << " "
            << (second ? lack : first) << "\"\n\tendm\n";
    }
    if (adcWritten) written.features.push_back("adc");
    if (ccp) written.features.push_back("ccp");

    // ---- Configuration: one byte per word; the oscillator from the library or CONFIG_OSC.
    std::optional<Directive> osc = FindDirective(d, {"FOSC", "OSC"});
    const std::set<std::string> headerNames = HeaderNames(d);
    inc << "\n; The configuration bytes: the oscillator option chosen by the library or CONFIG_OSC (the\n"
           "; option's value in the oscillator field), then the DEFINE switches; XINST stays off, as the\n"
           "; library uses the access bank.\n";
    if (osc) {
        inc << "; The oscillator options by their names, for DEFINE CONFIG_OSC.\n";
        for (const ConfigOption& o : osc->directive->options) {
            if (!IsIdentifier(o.name)) continue;
            Equ(inc, "QLX_OSC_" + o.name, Hex(o.value));
            if (!headerNames.count(o.name)) Equ(inc, o.name, Hex(o.value));
        }
        // A crystal up to 4 MHz (XT) and above (HS); a part without crystal options keeps its
        // default oscillator.
        const ConfigOption* deflt = nullptr;
        for (const ConfigOption& o : osc->directive->options)
            if (o.isDefault) deflt = &o;
        const ConfigOption* xt = FirstOption(*osc->directive, {"XT", "XT_XT", "HS", "HSMP", "HSHP"});
        const ConfigOption* hs = FirstOption(*osc->directive, {"HS", "HSHP", "HSMP", "HS_HS"});
        const ConfigOption* fallback = xt != nullptr ? xt : hs != nullptr ? hs : deflt;
        if (fallback == nullptr) throw ReadError("no crystal or default oscillator option");
        Equ(inc, "QLX_OSC_LOW", Hex((xt != nullptr ? xt : fallback)->value), "oscillator option up to OSC 4");
        Equ(inc, "QLX_OSC_HIGH", Hex((hs != nullptr ? hs : fallback)->value), "oscillator option above OSC 4");
    } else {
        inc << "; The part's configuration has no oscillator field: CONFIG_OSC is not used.\n";
        Equ(inc, "QLX_OSC_LOW", "0");
        Equ(inc, "QLX_OSC_HIGH", "0");
    }
    inc << "QLX_CONFIG\tmacro\tOsc, Wdt, Pwrt, Lvp, Cp, Mclr, Bor\n\tlocal\t";
    for (size_t w = 0; w < d.config.size(); ++w) inc << (w ? ", " : "") << "cfg" << w;
    inc << "\n";
    for (size_t w = 0; w < d.config.size(); ++w) inc << "cfg" << w << " = " << Hex(d.config[w].defaultValue) << "\n";
    auto set = [&](size_t w, const ConfigDirective& cd, const std::string& value) {
        inc << "cfg" << w << " = (cfg" << w << " & " << Hex(~cd.Field() & 0xFF) << ") | ((" << value << ") & " << Hex(cd.Field())
            << ")\n";
    };
    if (osc) set(osc->word, *osc->directive, "Osc");
    for (const Switch& s : Switches()) {
        bool any = false;
        for (const std::string& name : s.directives) {
            std::optional<Directive> found = FindDirective(d, {name});
            if (!found) continue;
            const ConfigOption* o = FirstOption(*found->directive, s.options);
            if (o == nullptr) continue;
            inc << "\tif " << (s.whenSet ? "" : "!") << "(" << s.param << ")\t\t; " << s.what << "\n";
            set(found->word, *found->directive, Hex(o->value));
            inc << "\tendif\n";
            any = true;
        }
        if (any) {
            std::string feature = "cfg-" + s.param;
            std::transform(feature.begin(), feature.end(), feature.begin(), [](unsigned char c) { return std::tolower(c); });
            if (std::find(written.features.begin(), written.features.end(), feature) == written.features.end())
                written.features.push_back(feature);
        }
    }
    if (std::optional<Directive> xinst = FindDirective(d, {"XINST"}))
        if (const ConfigOption* off = xinst->directive->Find("OFF")) set(xinst->word, *xinst->directive, Hex(off->value));
    // The program's @ DEVICE options last (the compiler numbers the bytes from 1).
    for (size_t w = 0; w < d.config.size(); ++w)
        inc << "\tifdef\tQLX_DEVICE_MASK" << w + 1 << "\ncfg" << w << " = (cfg" << w << " & ~QLX_DEVICE_MASK" << w + 1
            << ") | QLX_DEVICE_BITS" << w + 1 << "\n\tendif\n";
    for (size_t w = 0; w < d.config.size(); ++w)
        inc << "\t__CONFIG\t" << Hex(d.config[w].address, 6) << ", cfg" << w << " & 0xFF\n";
    inc << "\tendm\n";
    // Every option of every configuration byte, as the compiler's @ DEVICE lines look them up:
    // QLX_CFGn_DIRECTIVE_OPTION is byte n with the option and every other bit set.
    // An option name listed twice (RESERVED on some parts) names no option of its own.
    inc << "\n; Configuration options for @ DEVICE lines (byte n with the option, every other bit set).\n";
    std::set<std::string> optionSymbols;
    for (size_t w = 0; w < d.config.size(); ++w)
        for (const ConfigDirective& cd : d.config[w].directives) {
            if (!IsIdentifier(cd.name) || cd.name.find('_') != std::string::npos) continue;
            for (const ConfigOption& o : cd.options)
                if (!o.name.empty() && std::all_of(o.name.begin(), o.name.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                    }) &&
                    optionSymbols.insert("QLX_CFG" + std::to_string(w + 1) + "_" + cd.name + "_" + o.name).second)
                    Equ(inc, "QLX_CFG" + std::to_string(w + 1) + "_" + cd.name + "_" + o.name,
                        Hex((0xFF & ~cd.Field()) | o.value));
        }

    // ---- Start-up: every comparator off and every analog pin digital.
    std::vector<std::pair<std::string, int>> init;
    for (const Register& r : d.registers) {
        const std::string& n = r.name;
        if (n == "CMCON") init.emplace_back(n, 0x07);  // CM2:CM0 = 111, comparators off
        else if (n.size() == 7 && n.rfind("CM", 0) == 0 && n.substr(3) == "CON0" && std::isdigit(static_cast<unsigned char>(n[2])))
            init.emplace_back(n, 0x00);  // CxON clear
        else if (n.size() == 6 && n.rfind("CM", 0) == 0 && n.substr(3) == "CON" && std::isdigit(static_cast<unsigned char>(n[2])))
            init.emplace_back(n, 0x00);  // CMxCON of the J parts: CON clear
        else if (n.rfind("ANSEL", 0) == 0 && n.size() <= 6)
            init.emplace_back(n, 0x00);
    }
    // ANCONx (J and K80 parts): PCFGn bits are set for a digital pin, ANSELn bits cleared.
    std::vector<std::pair<std::string, int>> ancon;
    for (const Register& r : d.registers)
        if (r.name.size() == 6 && r.name.rfind("ANCON", 0) == 0 && std::isdigit(static_cast<unsigned char>(r.name[5]))) {
            int pcfg = 0;
            for (const auto& [bit, number] : r.bits)
                if (bit.rfind("PCFG", 0) == 0 && number >= 0 && number < 8) pcfg |= 1 << number;
            ancon.emplace_back(r.name, pcfg);
        }
    const Register* adcon1 = d.FindRegister("ADCON1");
    if (adcon1 != nullptr && adcon1->HasBit("PCFG0")) {
        const std::string digital = column("adcon1_digital");
        if (digital.empty() || digital == "-") throw ReadError("ADCON1 has PCFG bits but the family row gives no adcon1_digital");
        init.emplace_back("ADCON1", ParseNumber(digital));
    }
    inc << "\n; Start-up: comparators off and every analog pin digital (" << family.source << ").\n";
    inc << "QLX_DEVICE_INIT\tmacro\n";
    if (init.empty() && ancon.empty()) inc << "; the part has no analog inputs or comparators\n";
    // Registers outside the access bank are reached through BSR (the J94's ANCONx lie in bank 14).
    // A register under two names (CM1CON and CM1CON0 of the K22 parts) is written once.
    int bsr = 0;
    std::set<int> done;
    auto write = [&](const std::string& reg, int value) {
        const int address = d.FindRegister(reg)->address;
        if (!done.insert(address).second) return;
        if (address < 0xF00 + split && (address >> 8) != bsr) {
            bsr = address >> 8;
            inc << "\tmovlb\t" << Hex(bsr) << "\n";
        }
        if (value == 0) inc << "\tclrf\t" << reg << "\n";
        else inc << "\tmovlw\t" << Hex(value) << "\n\tmovwf\t" << reg << "\n";
    };
    for (const auto& [reg, value] : init) write(reg, value);
    // ANCON registers that share their address with others are reached with WDTCON.ADSHR set.
    const Register* wdtcon = d.FindRegister("WDTCON");
    const bool shared = wdtcon != nullptr && wdtcon->HasBit("ADSHR") && !ancon.empty();
    if (shared) inc << "\tbsf\tWDTCON, ADSHR\n";
    for (const auto& [reg, value] : ancon) write(reg, value);
    if (shared) inc << "\tbcf\tWDTCON, ADSHR\n";
    if (bsr != 0) inc << "\tmovlb\t0x00\n";
    inc << "\tendm\n";

    WriteFile(context.outputDir, d.name + ".BAS", bas.str());
    WriteFile(context.outputDir, d.name + ".INC", inc.str());
    return written;
}

}  // namespace gendev
