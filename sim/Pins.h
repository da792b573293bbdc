// Pins and their level changes: pin names as users write them (RB0, PORTB.0, GP2, a BASIC bit
// alias), gpsim's names, the edges gpsim's FileRecorder writes, and edges of one bit from a
// log of register writes. Every decoder (serial, LCD, traces, VCD) reads these edges.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qlx::sim {

struct Pin {
    std::string port;  // "a".."k" for PORTA.., "gpio" for the GPIO port of 8-pin parts
    int bit = 0;
    std::string GpsimName() const;  // "portb0", "gpio2"
    std::string Text() const;       // "RB0", "GP2"
    bool operator<(const Pin& o) const { return port != o.port ? port < o.port : bit < o.bit; }
    bool operator==(const Pin& o) const { return port == o.port && bit == o.bit; }
};

// RB0, rb0, PORTB.0, portb0, GP2, GPIO.2; nullopt for anything else.
std::optional<Pin> ParsePin(const std::string& text);

// The pin of a port register address (PORTx, LATx or GPIO, found by value in the listing's
// symbols) and a bit.
std::optional<Pin> PinOfRegister(const std::map<std::string, std::string>& symbols, int address, int bit);

// A pin named as ParsePin reads it, or by a BASIC bit alias of the program ("LED" for
// LED VAR PORTB.0).
std::optional<Pin> ResolvePin(const std::map<std::string, std::string>& symbols, const std::string& text);

// One level change: the instruction cycle it happened at and the new level.
struct Edge {
    uint64_t cycle = 0;
    int level = 0;
};

// The level changes of a FileRecorder file ("cycle value" lines, the digital value and the
// voltage both written: the digital lines count), starting from `level` (-1: unknown); updates
// `level`.
std::vector<Edge> RecordedEdges(const std::string& recorderText, int* level);

// One register write of a gpsim write log ("log w portb", "log on FILE", run, "log off").
struct LoggedWrite {
    uint64_t cycle = 0;
    std::string reg;  // as gpsim names it: "portb", "trisb"
    unsigned value = 0;
    unsigned unknown = 0;  // bits of `value` the log does not tell (see LoggedWrites)
    unsigned hidden = 0;   // the bits of the log's '?' digits, whatever LoggedWrites filled in
    int address = -1;      // the register's address, where the log names it
};
// The writes of a log in their order. Each entry's first line starts with the cycle in hex and
// its "Wrote: 0xVV to reg(0xAA) was 0xPP" line gives the value; the entry a break repeats at the
// end of a run (the same cycle and register once more) is kept once, with the digits either copy
// shows.
// gpsim writes a hex digit as '?' when it holds one of the digit's four bits as not initialised
// (ports whose reset value is unknown: PORTB of the 16F88 and 16F887, of PIC18 parts), though
// the write stored all of them; the stored byte comes back in full as the "was" value of the
// next write to the register. So a '?' digit is taken from that "was"; a write with no later
// write to its register keeps, in a '?' digit, the bits of the write before it (a pin not
// written keeps its level), and bits with no write before are marked in `unknown` (0 in
// `value`). Decoders thus see exactly the levels the program wrote and no edge from a '?'.
// A "was" value reads a port's pins, though: the bits of output pins are the bits written, but
// an input pin's bit is its level, not the latch the write left; so a test of a latch bit behind
// an input pin (open-drain lines) can only use writes where `hidden` leaves that bit out.
std::vector<LoggedWrite> LoggedWrites(const std::string& log);
// As LoggedWrites, with the register file as gpsim dumps it after the log (address -> byte):
// the '?' digits of each register's last write, which no later "was" tells, are taken from it.
std::vector<LoggedWrite> LoggedWrites(const std::string& log, const std::map<int, int>& after);

// The changes of bit `bit` of register `reg` ("portb", "trisb") in a write log, the bit at
// `initial` before the first write (-1: unknown, so the first write is an edge); a write whose
// bit is unknown changes nothing.
std::vector<Edge> BitEdges(const std::vector<LoggedWrite>& writes, const std::string& reg, int bit, int initial = -1);

// The level of a pin at a cycle from its edges (`initial` before the first).
int LevelAt(const std::vector<Edge>& edges, uint64_t cycle, int initial);

}  // namespace qlx::sim
