// genmac_groups.h: the command groups of the macro file generator, one source file each, with
// their routines in a library file of their own that QLX14.LIB includes.
#pragma once

#include <string>
#include <vector>

#include "libgen/pic14e/genmac_table.h"

namespace genmac {

// Formatted output (number formats, STR, REP) and the commands that send characters: SEROUT,
// SEROUT2, DEBUG, HSEROUT, LCDOUT (genmac_serout.cpp, QLX14SER.LIB).
void AddSerialOutput(std::vector<MacroFamily>& table);
// The format code QLX_SONUM takes for a number format's stem ("ISHEX"): bits 0-1 the base
// (decimal, hex, binary), bit 2 signed, bit 3 the indicator.
int NumberFormatCode(const std::string& stem);
// Formatted input and the commands that receive characters: SERIN, SERIN2, DEBUGIN, HSERIN
// (genmac_serin.cpp, QLX14SIN.LIB).
void AddSerialInput(std::vector<MacroFamily>& table);
// Timed pin commands: NAP, SLEEP, COUNT, PULSIN, PULSOUT, RCTIME, POT, PWM, FREQOUT, SOUND,
// DTMFOUT, BUTTON (genmac_timing.cpp, QLX14TIM.LIB).
void AddTimedCommands(std::vector<MacroFamily>& table);
// Clocked serial buses by software: SHIFTIN, SHIFTOUT, I2CREAD, I2CWRITE (genmac_clocked.cpp,
// QLX14CLK.LIB).
void AddClockedSerial(std::vector<MacroFamily>& table);
// On-chip peripherals: ADCIN, HPWM, program memory commands (genmac_hardware.cpp, QLX14HW.LIB).
void AddHardwareCommands(std::vector<MacroFamily>& table);
// The 1-wire bus (OWIN, OWOUT with their items) and reading the LCD (LCDIN) (genmac_onewire.cpp,
// QLX14OW.LIB).
void AddOneWire(std::vector<MacroFamily>& table);
// X-10 power-line codes through a TW523-style interface: XIN, XOUT (genmac_x10.cpp,
// QLX14X10.LIB).
void AddX10(std::vector<MacroFamily>& table);

}  // namespace genmac
