// Pic14eWriter.h: what the two files of the enhanced 14-bit writer share: the text builder of a
// NAME.INC, pins and register bits found by name, and the writers of the peripheral pins.
#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "libgen/devices/Device.h"
#include "libgen/devices/IncText.h"

namespace gendev::pic14e {

std::string Hex(int value, int digits = 2);

using gendev::Text;

// A pin by its data sheet name ("RC4": port C, bit 4) and its direction register.
struct Pin {
    std::string name;
    std::string tris;
    int bit = 0;
    int Number() const { return (name[1] - 'A') * 8 + bit; }  // the PPS input code: port in bits 4:3
};

// "RC4" -> TRISC bit 4; nullopt for "none" or a port the part lacks.
std::optional<Pin> ParsePin(const Device& d, const std::string& text);

// A bit of a register, found by its name in the header's bit lists.
struct BitAt {
    std::string reg;
    int bit = -1;
};
std::optional<BitAt> FindBit(const Device& d, const std::string& reg, const std::vector<std::string>& names);

// The output codes of the family's peripheral pin select ("TX=0x14,CCP1=0x0C"): the value of
// a pin's RxyPPS that routes the peripheral there. Empty where the part has no PPS.
using PpsCodes = std::map<std::string, int>;
PpsCodes ParsePpsCodes(const Device& d, const std::string& column);

// The EUSART's pins (the family row's uart_tx and uart_rx): QLX_UART_TRIS, QLX_UART_TX and
// QLX_UART_RX, and QLX_UART_PPS with the macro QLX_UART_PINSEL that routes them on PPS parts.
// False when the pins are not known here (the part then refuses HSEROUT and HSERIN).
bool WriteUartPins(Text& inc, const Device& d, const std::string& tx, const std::string& rx, const PpsCodes& pps);

// HPWM's channels 1..4 (CCPn or PWMn modules on Timer2): the pins of the family row (channel 1
// from ccp1 and ccp1_alt, 2..4 from pwm), QLX_PWM_CHANNELS and the macro QLX_HPWM_WRITE that
// sets the channel QLX_R0 names. Returns how many channels from 1 up the part has.
int WritePwmChannels(Text& inc, const Device& d, const std::string& ccp1, const std::string& ccp1Alt,
                     const std::string& pwm, const PpsCodes& pps);

}  // namespace gendev::pic14e
