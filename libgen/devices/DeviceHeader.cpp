// DeviceHeader.cpp: reads gputils' device header (pNAME.inc): the register names with their
// addresses, the bit names listed under each register, __MAXRAM, __BADRAM and the
// configuration symbols (_WDT_OFF, _FOSC_XT, ...).
#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

// Family: the instruction operand names above the register list (W, F, A, ACCESS, BANKED,
// FAST, FSR0..2 of the PIC18 headers), which are numbers for instructions, not registers.
enum class Section { Family, Registers, Bits, Config };

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "__BADRAM H'07', H'30'-H'7F', H'87'" and one range per line alike.
void ReadBadRam(const std::string& list, Device& device) {
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t comment = item.find(';');
        if (comment != std::string::npos) item.erase(comment);
        if (item.find_first_not_of(" \t\r") == std::string::npos) continue;
        size_t dash = item.find('-');
        if (dash == std::string::npos) {
            int a = ParseNumber(item);
            device.badRam.push_back(Range{a, a});
        } else {
            device.badRam.push_back(Range{ParseNumber(item.substr(0, dash)), ParseNumber(item.substr(dash + 1))});
        }
    }
}

// The configuration words of the header's symbols: "_CONFIG1 EQU H'8007'" gives a word's
// address, and the symbols under ";----- CONFIG1 Options" its options, each the word ANDed
// with it (_WDTE_OFF = H'3FE7'). A directive's field is the bits any of its options clears; an
// option's value is its bits within the field, as gpasm -s gives them (WDTE OFF = 0x00, ON =
// 0x18). The symbols are taken to 14 bits (some headers write H'FFE7').
void AddConfigOption(Device& device, int word, const std::string& symbol, int value) {
    const size_t split = symbol.find('_', 1);
    if (word < 1 || split == std::string::npos) return;
    if (static_cast<int>(device.headerConfig.size()) < word) device.headerConfig.resize(word);
    ConfigWord& w = device.headerConfig[word - 1];
    w.mask = w.defaultValue = 0x3FFF;
    const std::string name = symbol.substr(1, split - 1);
    auto d = std::find_if(w.directives.begin(), w.directives.end(), [&](const ConfigDirective& c) { return c.name == name; });
    if (d == w.directives.end()) d = w.directives.insert(w.directives.end(), ConfigDirective{name, {}});
    // Until every option is read, an option's value is its whole word; FinishConfig cuts it.
    d->options.push_back(ConfigOption{symbol.substr(split + 1), value & 0x3FFF, false});
}

void FinishConfig(Device& device) {
    for (ConfigWord& w : device.headerConfig)
        for (ConfigDirective& d : w.directives) {
            int field = 0;
            for (const ConfigOption& o : d.options) field |= ~o.value & 0x3FFF;
            for (ConfigOption& o : d.options) {
                o.value &= field;
                o.isDefault = o.value == field;
            }
        }
}

}  // namespace

void ReadDeviceHeader(const Gputils& tools, Device& device) {
    const std::string path = tools.share + "/header/" + device.headerFile;
    std::ifstream in(path);
    if (!in) throw ReadError("cannot read " + path);
    // The headers are laid out alike: register names first, then one ";----- NAME Bits" block
    // per register, then the configuration symbols.
    static const std::regex kBits(R"(^;-+\s*([A-Za-z0-9_]+)\s+Bits\b)");
    static const std::regex kEqu(R"(^([A-Za-z_][A-Za-z0-9_]*)\s+EQU\s+([^;\s]+))", std::regex::icase);
    static const std::regex kDirective(R"(^\s+(__MAXRAM|__BADRAM)\s+(.*)$)", std::regex::icase);
    static const std::regex kConfigBlock(R"(^;-+\s*CONFIG(\d+)\s+Options\b)");
    static const std::regex kRegisterFiles(R"(^;-+\s*Register Files\b)");
    Section section = Section::Family;
    Register* current = nullptr;
    int configWord = 0;  // the word whose options follow, 1 for CONFIG1
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("Configuration Bits") != std::string::npos) {
            section = Section::Config, current = nullptr;
            continue;
        }
        if (section == Section::Family && std::regex_search(line, kRegisterFiles)) {
            section = Section::Registers;
            continue;
        }
        if (std::regex_search(line, m, kDirective)) {
            if (Upper(m[1]) == "__MAXRAM") device.maxRam = ParseNumber(m[2].str().substr(0, m[2].str().find(';')));
            else ReadBadRam(m[2], device);
            continue;
        }
        if (section != Section::Config && std::regex_search(line, m, kBits)) {
            section = Section::Bits;
            std::string reg = m[1];
            if (reg == "OPTION") reg = "OPTION_REG";
            current = nullptr;
            for (Register& r : device.registers)
                if (r.name == reg) current = &r;
            continue;
        }
        if (section == Section::Config && std::regex_search(line, m, kConfigBlock)) {
            configWord = std::stoi(m[1]);
            continue;
        }
        if (!std::regex_search(line, m, kEqu)) continue;
        const std::string name = m[1];
        int value = 0;
        try {
            value = ParseNumber(m[2]);
        } catch (const ReadError&) {
            continue;  // an EQU of an expression: not a fact gendev uses
        }
        switch (section) {
        case Section::Family:
            break;
        case Section::Registers:
            if (name != "W" && name != "F") device.registers.push_back(Register{name, value, {}});
            break;
        case Section::Bits:
            if (current != nullptr) current->bits.emplace_back(name, value);
            break;
        case Section::Config:
            if (name[0] == '_' && name.rfind("_CONFIG", 0) != 0 && name.rfind("_IDLOC", 0) != 0 &&
                name.rfind("_DEVID", 0) != 0) {
                device.configSymbols.emplace_back(name, value);
                AddConfigOption(device, configWord, name, value);
            } else if (static const std::regex kWord("_CONFIG([1-9][0-9]?)"); std::regex_match(name, m, kWord)) {
                const int word = std::stoi(m[1]);
                if (static_cast<int>(device.headerConfig.size()) < word) device.headerConfig.resize(word);
                device.headerConfig[word - 1].address = value;
            }
            break;
        }
    }
    FinishConfig(device);
    if (device.registers.empty()) throw ReadError(path + ": no register names");
}

}  // namespace gendev
