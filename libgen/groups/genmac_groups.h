// genmac_groups.h: the command groups of the macro file generator that every instruction set
// shares, one source file each, and what each instruction set tells them about itself.
#pragma once

#include <string>
#include <vector>

#include "libgen/core/genmac_table.h"

namespace genmac {

// ---- What an instruction set gives the groups ------------------------------------------------
// The groups write the same instructions on every core (the 14-bit ones and, for the groups it
// has, the PIC18); where the cores differ they take the register names and sequences from here. Each instruction set's generator defines Target()
// and the code templates below (its genmac_code.cpp), and the group routines' library files
// (QLX14SER.LIB, ...) are shared the same way through symbols and macros of QLX14.LIB,
// QLX14E.LIB and QLX18.LIB.
struct GroupTarget {
    std::string pointer;      // the indirect pointer's low byte: FSR, FSR0L
    std::string indirect;     // the register it reaches: INDF, INDF0
    std::string portsHigh;    // the instruction that gives it the ports' high part (IRP, FSR0H)
    std::string toDirection;  // the instruction that moves it from a port to its TRIS register
    Lines timer2ToR1;         // QLX_HW_PR2 into QLX_R1 and QLX_HW_T2CON into QLX_R1 + 1 (HPWM)
    bool secondUart = false;  // the library drives a second UART (HSEROUT2, HSERIN2) where the
                              // processor file says the part has one (QLX_HAS_UART2)
};
const GroupTarget& Target();

// Code templates of the instruction set (see its genmac_code.h): W or a work register from an
// operand, a result stored, an array's address, a pin number in a variable looked up.
void LoadWord(const Operand& op, const std::string& scratch, Lines& out);
void StoreWord(const std::string& scratch, const Operand& dest, Lines& out);
void StoreFlagValue(const Operand& dest, Lines& out);
void GenMove(const Operand& x, const Operand& d, Lines& out);
void LowByteToW(const Operand& value, Lines& out);
void ArrayPointer(const Operand& array, int flags, Lines& out);
void GenPinLookup(const Operand& pin, Lines& out);

// ---- The groups --------------------------------------------------------------------------------
// The converter and the CCP modules: ADCIN, HPWM (genmac_peripherals.cpp; the routines are in
// QLX14HW.LIB, QLX14EHW.LIB, QLX18HW.LIB).
void AddPeripherals(std::vector<MacroFamily>& table);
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
// The 1-wire bus (OWIN, OWOUT with their items) and reading the LCD (LCDIN) (genmac_onewire.cpp,
// QLX14OW.LIB).
void AddOneWire(std::vector<MacroFamily>& table);
// X-10 power-line codes through a TW523-style interface: XIN, XOUT (genmac_x10.cpp,
// QLX14X10.LIB).
void AddX10(std::vector<MacroFamily>& table);

}  // namespace genmac
