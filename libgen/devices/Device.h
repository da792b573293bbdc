// Device.h: what gendev knows of one PIC part, read from gputils' own data (linker script,
// device header, `gpasm -s`); the readers fill it, the per-class writers turn it into files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gendev {

// An inclusive address range.
struct Range {
    int first = 0;
    int last = -1;
    int Size() const { return last - first + 1; }
};

// One option of a configuration directive as `gpasm -s` lists it ("OFF = 0x0000").
struct ConfigOption {
    std::string name;
    int value = 0;
    bool isDefault = false;
};

// A configuration directive (WDTE, FOSC, ...) and its options; its field is the bits any
// option sets.
struct ConfigDirective {
    std::string name;
    std::vector<ConfigOption> options;
    int Field() const;
    const ConfigOption* Find(const std::string& option) const;
};

struct ConfigWord {
    int address = 0;
    int mask = 0;
    int defaultValue = 0;
    std::vector<ConfigDirective> directives;
};

// A special function register of the device header with the bit names listed for it.
struct Register {
    std::string name;
    int address = 0;
    std::vector<std::pair<std::string, int>> bits;  // name, bit number, as the header lists them
    bool HasBit(const std::string& bit) const;
};

// RAM that the linker script marks as seen from several banks: the real block (the entry not
// marked PROTECTED) and every place it is mirrored at, the real one included.
struct SharedBlock {
    std::string name;
    Range real;
    std::vector<Range> places;
};

struct Device {
    std::string name;       // as the processor files are named: "16F628A", "RF675F"
    std::string gpasmName;  // as gpasm takes it: "p16f628a", "rf675f"
    std::string isa;        // gpasm's class: "PIC14", "PIC14E", "PIC16"
    std::string headerFile; // "p16f628a.inc"
    std::string linkerFile; // "16f628a_g.lkr"

    // gpasm -s (or, for parts gpasm has no config data for, the linker script and header)
    int bankSize = 128;
    int bankCount = 1;
    std::optional<Range> commonRam;
    int maxRam = 0;
    int pageSize = 2048;
    int pageCount = 1;
    int programSize = 0;
    std::vector<ConfigWord> config;
    int accessSplit = 0;  // PIC18: the access bank's RAM lies below it, its SFRs from 0xF00 + it

    // linker script
    std::vector<Range> codePages;     // program memory the program may use, in order
    std::optional<Range> eeprom;      // data EEPROM as gpasm locates it (0x2100...)
    std::vector<Range> gpr;           // general purpose RAM of one bank only (DATABANK gprN)
    // Enhanced 14-bit parts: the first address of a gpr block -> where it is seen in the linear
    // view of all general purpose RAM (SHADOW=linear0:0x2050), through which FSR0/FSR1 reach it.
    std::map<int, int> linearOf;
    std::vector<SharedBlock> shared;  // RAM seen from more than one bank (SHAREBANK)
    // SHAREBANK blocks every copy of which is marked PROTECTED (the USB parts' common RAM), the
    // lowest copy as `real`: what gpasm -s calls common RAM there, for parts it has no data for.
    std::vector<SharedBlock> protectedShared;
    std::vector<Range> sfr;
    std::optional<Range> accessRam;   // PIC18: ACCESSBANK accessram, the RAM of the access bank

    // device header
    std::vector<Register> registers;  // in the header's order
    std::vector<Range> badRam;
    std::vector<std::pair<std::string, int>> configSymbols;  // "_WDT_OFF" = 0x3FFB, in order
    // The configuration words as the header's "CONFIGn Options" blocks give them (_FOSC_LP is
    // option LP of directive FOSC), in the form gpasm -s gives: for parts it has no data for.
    std::vector<ConfigWord> headerConfig;

    const Register* FindRegister(const std::string& reg) const;
    bool Has(const std::string& reg) const { return FindRegister(reg) != nullptr; }
    std::optional<int> ConfigSymbol(const std::string& symbol) const;
    int BankOf(int address) const { return address / bankSize; }
    // The RAM block seen from every bank, when there is one (the whole of RAM on one-bank parts
    // is not counted: it has no other bank to be seen from, see CommonRam).
    std::optional<Range> RamSeenFromEveryBank() const;
    int LastCodeAddress() const;
};

}  // namespace gendev
