// LcdWirings.cpp: the display wirings of the LCDOUT and LCDIN run tests, from a part's test pins.

#include "e2e/LcdWirings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {

namespace {

// Builds display wirings from a part's test pins and gives each in the forms a test needs: DEFINE
// text for the program, pins for the display decoder and register names for gpsim's logs.
// PartLcdWirings fills in the fields first and then stores the text made from them, while the
// member functions work from the fields at each call. A field changed later therefore also needs
// its defines rebuilt.
sim::Pin PinOf(char reg, int bit) { return sim::Pin{std::string(1, reg), bit}; }

std::string PortName(char reg) { return std::string("PORT") + static_cast<char>(std::toupper(reg)); }

// The DEFINEs of a wiring's pins and waits (8 data pins take the whole port).
std::string DefinesOf(const LcdWiring& w) {
    std::string d = "DEFINE LCD_DREG " + PortName(w.dataReg) + "\n" +
                    (w.bits == 8 ? std::string("DEFINE LCD_BITS 8\n")
                                 : "DEFINE LCD_DBIT " + std::to_string(w.dataShift) + "\n") +
                    "DEFINE LCD_RSREG " + PortName(w.rsReg) + "\nDEFINE LCD_RSBIT " + std::to_string(w.rsBit) +
                    "\nDEFINE LCD_EREG " + PortName(w.eReg) + "\nDEFINE LCD_EBIT " + std::to_string(w.eBit) + "\n";
    if (w.rwReg != 0)
        d += "DEFINE LCD_RWREG " + PortName(w.rwReg) + "\nDEFINE LCD_RWBIT " + std::to_string(w.rwBit) + "\n";
    // A dataUs of 50 adds no line; commandUs and function never reach this text, so changing them
    // alone leaves the program as it was.
    if (w.dataUs != 50) d += "DEFINE LCD_DATAUS " + std::to_string(w.dataUs) + "\n";
    return d;
}

}  // namespace

sim::LcdWiring LcdWiring::Pins() const {
    sim::LcdWiring wiring;
    // Lowest data bit first: a dataShift of 0 with 4 bits gives bits 0, 1, 2, 3 in that order.
    for (int i = 0; i < bits; ++i) wiring.data.push_back(PinOf(dataReg, dataShift + i));
    wiring.rs = PinOf(rsReg, rsBit);
    wiring.e = PinOf(eReg, eBit);
    if (rwReg != 0) wiring.rw = PinOf(rwReg, rwBit);
    return wiring;
}

std::vector<std::string> LcdWiring::Registers(const std::string& device, bool directions) const {
    std::vector<std::string> regs;
    for (char reg : {dataReg, rsReg, eReg, rwReg}) {
        if (reg == 0) continue;
        const std::string port = std::string("port") + reg;
        const std::string driven = DrivenRegister(device, port);
        // Roles that share a port add it once, in first-use order: data on c with RS and E on a
        // gives two entries, or four with directions.
        if (std::find(regs.begin(), regs.end(), driven) != regs.end()) continue;
        regs.push_back(driven);
        if (directions) regs.push_back(TrisOf(port));
    }
    return regs;
}

bool LcdWiring::Uses(char reg, int bit) const {
    const sim::Pin pin = PinOf(reg, bit);
    const sim::LcdWiring wiring = Pins();
    // The RW pin may be unset, so it is tested before it is dereferenced.
    return std::find(wiring.data.begin(), wiring.data.end(), pin) != wiring.data.end() || wiring.rs == pin ||
           wiring.e == pin || (wiring.rw && *wiring.rw == pin);
}

std::vector<LcdWiring> PartLcdWirings(const std::string& device, bool rw) {
    const TestPins pins = PinsOf(device);
    const char reg = pins.port.back();
    std::vector<LcdWiring> wirings;
    if (pins.size() == 8) {
        wirings.push_back({"", reg, 0, 4, reg, 4, reg, 5, rw ? reg : '\0', rw ? 6 : -1, 0x28, 2000, 100});
        wirings.push_back({"", reg, 0, 8, 'a', 0, 'a', 1, rw ? 'a' : '\0', rw ? 2 : -1, 0x38, 2000, 50});
    } else {
        // The other port's first three pins (RA0..RA2 of the 14-pin parts).
        EXPECT_EQ(pins.size(), 6u) << device;
        EXPECT_EQ(pins.Bit(0), 0) << device;
        // Pin numbers run eight to a port here: test pins starting at 8 make the other port's pins
        // 0, 1 and 2.
        const int other = pins.numbers.front() < 8 ? 8 : 0;
        std::vector<PinPlace> next;
        for (int i = 0; i < 3; ++i) next.push_back(PinPort(device, other + i));
        // One letter serves all three pins, so they must share a port; their bits are taken
        // singly.
        const char o = next[0].port.back();
        wirings.push_back({"", reg, 0, 4, reg, 4, reg, 5, rw ? o : '\0', rw ? next[0].bit : -1, 0x28, 2000, 100});
        wirings.push_back(
            {"", reg, 0, 4, o, next[0].bit, o, next[1].bit, rw ? o : '\0', rw ? next[2].bit : -1, 0x28, 2000, 100});
    }
    for (LcdWiring& w : wirings) w.defines = DefinesOf(w);
    return wirings;
}

}  // namespace qlx::e2e
