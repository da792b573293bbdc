// LcdWirings.h: the display wirings the LCDOUT and LCDIN run tests drive: how the pins are
// named to the program, and the same pins as sim/'s display decoder and gpsim's logs take them.
#pragma once

#include <string>
#include <vector>

#include "sim/Lcd.h"

namespace qlx::e2e {

// A display's wiring (ports by their letter: 'a' is PORTA; rwReg 0: no RW pin), the DEFINEs
// that say so and what they make of the display.
struct LcdWiring {
    std::string defines;
    char dataReg;
    int dataShift, bits;
    char rsReg;
    int rsBit;
    char eReg;
    int eBit;
    char rwReg;
    int rwBit;
    int function;  // the function set command: width and lines
    int commandUs, dataUs;

    sim::LcdWiring Pins() const;  // as sim/'s display decoder takes it
    // The gpsim registers that drive the wiring's ports (DrivenRegister), each once, with
    // `directions` each followed by its port's direction register.
    std::vector<std::string> Registers(const std::string& device, bool directions) const;
    // Whether bit `bit` of port `reg` carries one of the display's pins.
    bool Uses(char reg, int bit) const;
};

// Wirings on a part's test pins (PinsOf), RW with `rw`: 4 data pins on bits 0..3 with RS and E
// on bits 4 and 5; RW on bit 6 of a port of eight pins, else on the other port's first pin.
// Then on a port of eight pins 8 data pins on it with RS, E (and RW) on RA0, RA1 (RA2); on a
// port of six (the 14-pin parts' PORTC) 4 data pins again with RS, E (and RW) on the other
// port's first three pins, which leaves bits 4 and 5 of the data port to the program. The
// LCD_DATAUS of the 4-bit wirings is 100.
std::vector<LcdWiring> PartLcdWirings(const std::string& device, bool rw);

}  // namespace qlx::e2e
