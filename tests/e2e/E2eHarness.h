// E2eHarness.h: end-to-end runs of the real console program: a BASIC program compiled by qlx,
// assembled by gpasm through zk and run in gpsim, with RAM and EEPROM read back by name. The
// gpsim runs and the decoding of what they print are sim/'s, shared with qlx-sim.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/Pins.h"
#include "sim/Symbols.h"
#include "support/TempFile.h"

namespace qlx::e2e {

// True when gpasm and gpsim can be run; the tests skip otherwise.
bool ToolsAvailable();

// A RAM location named by the assembler: a register address, and for a bit its bit number.
using Location = sim::Location;

// One program compiled by qlx in its own directory.
struct Build {
    int exitCode = -1;
    std::string out, err;  // the console's standard output and error
    std::string dir;
    std::string base;      // file name without extension, as qlx names the outputs
    std::string device;    // as given to -p ("16F628A")
    std::map<std::string, std::string> symbols;  // the listing's symbol table: name -> value text

    std::string File(const std::string& extension) const { return dir + "/" + base + extension; }
    // The value of an assembler symbol (a label address, a variable address), following the
    // #define aliases the compiler writes for bits; nullopt when the listing has no such name.
    std::optional<Location> Find(const std::string& name) const;
    Location At(const std::string& name) const;  // as Find, but a missing name fails the test
};

// Writes `source` as NAME.bas into `dir` and runs qlx there with `-pDEVICE` and `options`.
Build Compile(const test::TempDir& dir, const std::string& name, const std::string& source,
              const std::string& device = "16F628A", const std::vector<std::string>& options = {});

// The number of RAM banks the device's processor file declares (BANK0, BANK1, ... in NAME.BAS
// beside qlx); at most `limit`, 0 when the file is missing.
int RamBanks(const std::string& device, int limit = 16);

// Where the library's pin number `pin` (0..15) lies on a device, read from the QLX_PORT0/1 lines
// of its processor file NAME.INC beside qlx: gpsim's name of the port ("portb") and the bit.
// Fails the test when the file names no port for the pin.
struct PinPlace {
    std::string port;  // lower case, as gpsim names it: "portb", "gpio"
    int bit = 0;
    std::string Pin() const { return port + std::to_string(bit); }  // "portb5", for stimuli
};
PinPlace PinPort(const std::string& device, int pin);

// The pins a run test drives on a device: those of the one port (QLX_PORT0 or QLX_PORT1) with
// the most pins that exist (QLX_PINS0/1) and can drive, in bit order, the lower port on a tie.
// Bit 3 of GPIO or PORTA when it has six pins (8-pin and 14-pin parts) is MCLR, an input only.
// Pins 0..7 (PORTB) on the 16F628A, 8..15 (PORTC) on the 16F690, whose PORTB has only
// RB4..RB7, and 0, 1, 2, 4, 5 on the 12F675.
struct TestPins {
    std::string port;          // gpsim's name of the port: "portb", "gpio"
    std::string tris;          // and of its direction register: "trisb", "trisio"
    std::string written;       // of the register the library drives the pins through: the port,
                               // or its latch ("latc") on the enhanced 14-bit and PIC18 parts
    std::vector<int> numbers;  // the library's pin numbers

    size_t size() const { return numbers.size(); }
    std::string Number(size_t i) const { return std::to_string(numbers.at(i)); }  // "13"
    int Bit(size_t i) const { return numbers.at(i) % 8; }
    std::string Sim(size_t i) const { return port + std::to_string(Bit(i)); }      // "portb5"
    std::string Reg() const;                                                       // "PORTB", as a program names it
    std::string PortBit(size_t i) const { return Reg() + "." + std::to_string(Bit(i)); }  // "PORTB.5"
    // The index of pin k (0..7) of a test written for eight pins, counted from the last, so
    // that pins 3..7 are the last five pins of any part.
    size_t Of8(int k) const { return size() + static_cast<size_t>(k) - 8; }
};
TestPins PinsOf(const std::string& device);
// gpsim's name of a port's direction register: "trisb" for "portb", "trisio" for "gpio".
std::string TrisOf(const std::string& port);

// The bytes of statement RAM the library keeps on a device (QLX_STATE_SIZE of its NAME.INC):
// 8 on the small parts, where the commands that need more stop the assembly.
int StatementRam(const std::string& device);

// The DEFINE lines for a clock of `mhz` MHz: DEFINE OSC, and on the enhanced 14-bit parts,
// whose default is the internal oscillator (1, 2, 4, 8, 16 or 32 MHz), an external clock on
// CLKIN for others (a crystal would take the second oscillator pin, RA4 of the 14-pin parts).
std::string ClockDefines(const std::string& device, int mhz);

// The parts of one class (gpasm's "PIC14E", ...) that devices.tsv beside qlx lists, in its order.
std::vector<std::string> PartsOfClass(const std::string& isa);

// The RAM bank of an address on a device: 256-byte banks on PIC18 parts ("18F452"), where the
// access bank's RAM counts as bank 0, and 128-byte banks on the 14-bit parts.
int BankOf(const std::string& device, int address);

// gpsim's name of a device (the 16F84A is p16f84 there).
std::string SimProcessor(const std::string& device);

// Runs gpsim on the build's .COD with `script` (a .stc text without the loading lines) and
// returns everything it printed.
std::string Simulate(const Build& build, const std::string& script);

// One register write of a gpsim write log ("log w portb", "log on FILE", run, "log off").
using LoggedWrite = sim::LoggedWrite;
// The writes of a log in their order. Each entry's first line starts with the cycle in hex and
// its "Wrote: 0xVV to reg(" line gives the value; the entry a break repeats at the end of a run
// (the same cycle and register once more) is kept once.
std::vector<LoggedWrite> LoggedWrites(const std::string& log);
// As LoggedWrites, with the RAM dumped after the log (RamDump of a "dump r" after the run), which
// tells the '?' digits of each register's last write.
std::vector<LoggedWrite> LoggedWrites(const std::string& log, const std::map<int, int>& after);

// A gpsim stimulus named `name` that drives `pin` ("portb5"): level `initial` (0 or 1), then the
// other level at each cycle of `changes` in turn.
std::string PinStimulus(const std::string& name, const std::string& pin, int initial,
                        const std::vector<uint64_t>& changes);

// The cycle counters of gpsim's breakpoint messages in `output`, in the order of the breaks.
std::vector<uint64_t> BreakCycles(const std::string& output);

// The RAM as the last "dump r" of `output` shows it, by absolute address (unimplemented
// addresses are missing).
std::map<int, int> RamDump(const std::string& output);
// The data EEPROM as the last "dump e" of `output` shows it, from byte 0.
std::vector<int> EepromDump(const std::string& output);

// A variable's value from a RAM dump: a byte, a word (low byte first) or a bit.
unsigned ValueOf(const std::map<int, int>& ram, const Location& at, char kind);

// Runs the program to the label `label` (assembler name, e.g. "_done") and returns the RAM
// there; fails the test when the label is not reached within `maxCycles`.
std::map<int, int> RunToLabel(const Build& build, const std::string& label, uint64_t maxCycles = 20000000);

// The RAM and the simulated cycle where the program first reached a label.
struct LabelStop {
    std::map<int, int> ram;
    long long cycle = -1;
};

// Runs the program to `label` as RunToLabel does, with the cycle of the break; `setup` comes
// before the run (stimuli, other breaks).
LabelStop RunToLabelWithCycle(const Build& build, const std::string& label, uint64_t maxCycles,
                              const std::string& setup = "");

// The register through which the library drives the pins of port `port` ("portb") of a device,
// as gpsim's write log names it: its latch ("latb") on the PIC18 parts and the enhanced 14-bit
// ones where the port has a latch, the port itself on the 14-bit ones.
std::string DrivenRegister(const std::string& device, const std::string& port);

}  // namespace qlx::e2e
