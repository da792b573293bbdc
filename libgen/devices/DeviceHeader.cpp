// DeviceHeader.cpp: reads gputils' device header (pNAME.inc): the register names with their
// addresses, the bit names listed under each register, __MAXRAM, __BADRAM and the
// configuration symbols (_WDT_OFF, _FOSC_XT, ...).
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

enum class Section { Registers, Bits, Config };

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
    Section section = Section::Registers;
    Register* current = nullptr;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("Configuration Bits") != std::string::npos) {
            section = Section::Config, current = nullptr;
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
        if (!std::regex_search(line, m, kEqu)) continue;
        const std::string name = m[1];
        int value = 0;
        try {
            value = ParseNumber(m[2]);
        } catch (const ReadError&) {
            continue;  // an EQU of an expression: not a fact gendev uses
        }
        switch (section) {
        case Section::Registers:
            if (name != "W" && name != "F") device.registers.push_back(Register{name, value, {}});
            break;
        case Section::Bits:
            if (current != nullptr) current->bits.emplace_back(name, value);
            break;
        case Section::Config:
            if (name[0] == '_' && name.rfind("_CONFIG", 0) != 0 && name.rfind("_IDLOC", 0) != 0 &&
                name.rfind("_DEVID", 0) != 0)
                device.configSymbols.emplace_back(name, value);
            break;
        }
    }
    if (device.registers.empty()) throw ReadError(path + ": no register names");
}

}  // namespace gendev
