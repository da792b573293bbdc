// DeviceList.h: the parts the build wrote processor files for (devices.tsv, written by
// libgen/devices/gendev), and the facts tests read from a part's generated NAME.INC.
#pragma once

#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qlx::test {

struct ListedDevice {
    std::string name;    // "16F628A"
    std::string isa;     // "PIC14"
    std::string family;  // the row of the family table
    std::set<std::string> features;  // "uart", "adc", "ccp", "ccp2", "eeprom", "flash", ...
    bool Has(const std::string& feature) const { return features.count(feature) != 0; }
};

// Test names and messages show the part's name, not the record's bytes.
inline void PrintTo(const ListedDevice& d, std::ostream* os) { *os << d.name; }

// Every part of the class `isa` listed in the build's devices.tsv, in its order; empty when
// the file is missing (the caller's test then fails on the empty list).
inline std::vector<ListedDevice> ListedDevices(const std::string& isa) {
    std::vector<ListedDevice> devices;
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/devices.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ListedDevice d;
        std::string features;
        std::getline(fields, d.name, '\t');
        std::getline(fields, d.isa, '\t');
        std::getline(fields, d.family, '\t');
        std::getline(fields, features, '\t');
        if (d.isa != isa) continue;
        std::istringstream list(features);
        std::string f;
        while (std::getline(list, f, ',')) d.features.insert(f);
        devices.push_back(std::move(d));
    }
    return devices;
}

// The value of an EQU of a part's generated .INC ("QLX_PINS0" -> 255); nullopt when it has
// none or the value is not a number.
inline std::optional<int> IncValue(const std::string& device, const std::string& symbol) {
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/" + device + ".INC");
    const std::regex equ("^" + symbol + R"(\s+EQU\s+(0x[0-9A-Fa-f]+|[0-9]+)\b)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, equ)) return std::stoi(m[1], nullptr, 0);
    return std::nullopt;
}

// The text of an EQU of a part's generated .INC ("QLX_PORT0" -> "PORTB"); "" when it has none.
inline std::string IncText(const std::string& device, const std::string& symbol) {
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/" + device + ".INC");
    const std::regex equ("^" + symbol + R"(\s+EQU\s+([A-Za-z0-9_]+))");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, equ)) return m[1];
    return "";
}

// The gputils device header a generated NAME.INC includes ("p18f452.inc"), read from the text of
// the NAME.INC; empty when it names none.
inline std::string IncludedHeader(const std::string& inc) {
    const std::string mark = "\tINCLUDE\t\"";
    const size_t at = inc.find(mark);
    if (at == std::string::npos) return {};
    const size_t begin = at + mark.size(), end = inc.find('"', begin);
    return end == std::string::npos ? std::string() : inc.substr(begin, end - begin);
}

// The processors gpsim simulates ("pic16f88"), as the build listed them (gpsim_processors.txt);
// empty when gpsim was not installed at build time.
inline std::set<std::string> GpsimProcessors() {
    std::set<std::string> names;
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/gpsim_processors.txt");
    for (std::string word; in >> word;)
        if (word.rfind("pic", 0) == 0) names.insert(word);
    return names;
}

}  // namespace qlx::test
