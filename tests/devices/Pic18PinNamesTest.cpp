// Pic18PinNamesTest.cpp: the pins the PIC18 processor files give the converter's channels, the
// EUSARTs and the CCP modules lie where gputils' device header names that function on a port bit.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/DeviceList.h"
#include "support/TempFile.h"

namespace qlx::test {
namespace {

// The header's port bit names ("TX2" -> {"TRISG,1"}): the sections ";----- PORTx Bits" list each
// pin under its port name (RG1) and the names of the functions on it (TX2, CK2, CCP2_PORTC).
std::map<std::string, std::set<std::string>> HeaderPinNames(const std::string& header) {
    std::map<std::string, std::set<std::string>> names;
    std::istringstream lines(header);
    char port = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(";-----", 0) == 0) {
            const bool portBits = line.size() > 17 && line.compare(7, 4, "PORT") == 0 && line.compare(12, 5, " Bits") == 0;
            port = portBits ? line[11] : 0;
            continue;
        }
        std::istringstream words(line);
        std::string name, equ, value;
        if (port == 0 || !(words >> name >> equ >> value) || equ != "EQU" || value.size() < 4) continue;
        const int bit = std::stoi(value.substr(2, value.size() - 3), nullptr, 16);
        names[name].insert("TRIS" + std::string(1, port) + "," + std::to_string(bit));
    }
    return names;
}

// The value of "NAME<TAB>EQU<TAB>value" in the processor file; "" when it has none.
std::string Equ(const std::string& inc, const std::string& name) {
    const size_t at = inc.find("\n" + name + "\tEQU\t");
    if (at == std::string::npos) return "";
    const size_t begin = at + name.size() + 6;
    return inc.substr(begin, inc.find_first_of("\t\n", begin) - begin);
}

// The pins the processor file gives: "AN3" -> "TRISA,3", "TX" -> "TRISC,6", "CCP2" -> ...
// QLX_ADC_PIN compares W with each channel in turn (xorlw with the previous number) and makes
// that channel's pin an input.
std::map<std::string, std::string> ProcessorFilePins(const std::string& inc) {
    std::map<std::string, std::string> pins;
    const size_t macro = inc.find("\nQLX_ADC_PIN\tmacro\n");
    if (macro != std::string::npos) {
        std::istringstream lines(inc.substr(macro + 1, inc.find("\tendm", macro) - macro));
        int channel = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("\txorlw\t", 0) == 0) channel ^= std::stoi(line.substr(7), nullptr, 16);
            if (line.rfind("\tbsf\tTRIS", 0) == 0) {
                const std::string operands = line.substr(5);
                pins["AN" + std::to_string(channel)] = operands.substr(0, 5) + "," + operands.substr(7);
            }
        }
    }
    const struct {
        const char *function, *tris, *bit;
    } equs[] = {
        {"TX", "QLX_UART_TRIS", "QLX_UART_TX"},     {"RX", "QLX_UART_TRIS", "QLX_UART_RX"},
        {"TX2", "QLX_UART2_TRIS", "QLX_UART2_TX"},  {"RX2", "QLX_UART2_TRIS", "QLX_UART2_RX"},
        {"CCP1", "QLX_CCP1_TRIS", "QLX_CCP1_BIT"}, {"CCP2", "QLX_CCP2_TRIS", "QLX_CCP2_BIT"},
    };
    for (const auto& e : equs)
        if (!Equ(inc, e.tris).empty()) pins[e.function] = Equ(inc, e.tris) + "," + Equ(inc, e.bit);
    return pins;
}

// A pin the family table gives a function (through the processor file) must be one the header
// names for it, where the header names it at all; the headers do not name every channel, so a
// function they leave unnamed is not checked. CCP2 is checked against the names of its default
// pin (CCP2MX set: PORTC) or of its only pin.
TEST(Pic18PinNames, TheFamilyTablePinsAreThoseTheDeviceHeaderNames) {
    const std::map<std::string, std::set<std::string>> aliases = {
        {"TX", {"TX", "TX1"}},       {"RX", {"RX", "RX1"}},
        {"TX2", {"TX2"}},            {"RX2", {"RX2"}},
        {"CCP1", {"CCP1", "ECCP1"}}, {"CCP2", {"CCP2", "CCP2_PORTC", "CCP2C", "ECCP2", "ECCP2_PORTC"}},
    };
    int checked = 0;
    for (const ListedDevice& d : ListedDevices("PIC16E")) {
        const std::string inc = ReadFile(std::string(QLX_BUILD_DIR) + "/" + d.name + ".INC");
        const std::string headerName = IncludedHeader(inc);
        ASSERT_FALSE(headerName.empty()) << d.name;
        const auto names = HeaderPinNames(ReadFile("/usr/share/gputils/header/" + headerName));
        for (const auto& [function, pin] : ProcessorFilePins(inc)) {
            const auto found = aliases.find(function);
            std::set<std::string> where;
            for (const std::string& name : found != aliases.end() ? found->second : std::set<std::string>{function})
                if (names.count(name)) where.insert(names.at(name).begin(), names.at(name).end());
            if (where.empty()) continue;
            ++checked;
            EXPECT_TRUE(where.count(pin)) << d.name << " (family " << d.family << "): " << function << " on " << pin
                                          << ", which " << headerName << " does not name so";
        }
    }
    EXPECT_GT(checked, 2000) << "the headers' pin names were not found";
}

// Pin numbers 0..15 reach every pin of the two pin ports the header names, under the pin's name
// (RB5) or the port-qualified one some headers use (RB0_PORTB of the 18F4580).
TEST(Pic18PinNames, ThePinMasksHoldEveryPinTheHeaderNames) {
    for (const ListedDevice& d : ListedDevices("PIC16E")) {
        const std::string inc = ReadFile(std::string(QLX_BUILD_DIR) + "/" + d.name + ".INC");
        const std::string headerName = IncludedHeader(inc);
        ASSERT_FALSE(headerName.empty()) << d.name;
        const auto names = HeaderPinNames(ReadFile("/usr/share/gputils/header/" + headerName));
        for (const auto& [port, mask] : {std::pair{Equ(inc, "QLX_PORT0"), Equ(inc, "QLX_PINS0")},
                                         std::pair{Equ(inc, "QLX_PORT1"), Equ(inc, "QLX_PINS1")}}) {
            ASSERT_EQ(port.size(), 5u) << d.name;
            const int pins = std::stoi(mask, nullptr, 16);
            for (int bit = 0; bit < 8; ++bit) {
                const std::string pin = "R" + port.substr(4) + std::to_string(bit);
                if (names.count(pin) || names.count(pin + "_" + port)) {
                    EXPECT_TRUE(pins & (1 << bit)) << d.name << ": " << pin << " is no pin number";
                }
            }
        }
    }
}

}  // namespace
}  // namespace qlx::test
