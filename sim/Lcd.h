// An HD44780 character display as LCDOUT drives it, decoded from the pin edges instead of
// gpsim's LCD module (which needs a display): every falling edge of E with RW low is a write
// of RS and the data pins; the model follows the controller from power-up in 8-bit mode,
// through the switch to 4 bits, and keeps the display RAM, so the screen can be shown.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/Pins.h"

namespace qlx::sim {

// Where the display is wired: 4 data pins (DB4..DB7) or 8 (DB0..DB7), RS, E and maybe RW.
struct LcdWiring {
    std::vector<Pin> data;
    Pin rs, e;
    std::optional<Pin> rw;
    // The wiring LCDOUT uses in a compiled program: the library's QLX_LCD_ symbols (the DEFINEs
    // or their defaults). nullopt when the program has no LCDOUT.
    static std::optional<LcdWiring> FromSymbols(const std::map<std::string, std::string>& symbols);
    std::vector<Pin> Pins() const;  // every pin the decoder watches
};

class LcdDecoder {
public:
    LcdDecoder(LcdWiring wiring, int columns = 16, int rows = 2);

    // One pin's edge; edges of all pins in cycle order, those of E after the others of the
    // same cycle (a port write that changes data and E together has the data on the bus).
    void Feed(const Pin& pin, const Edge& edge);

    // A direction change of a watched pin (its TRIS bit): 1 an input, as after reset.
    void FeedDirection(const Pin& pin, int input);

    // The writes of a gpsim register write log ("portb", "latb", "gpio") as pin edges: the pins
    // of each written port that change, E last; the writes of "trisb" as direction changes.
    void FeedLoggedWrites(const std::vector<LoggedWrite>& writes);

    // One enable pulse, reads (RW high, LCDIN) as well as writes: RS, RW and the directions at
    // the rise of E, the data pins' levels at its fall (as DB0.. or DB4.. for 4 pins).
    struct EnablePulse {
        uint64_t rise = 0, fall = 0;
        int rs = 0, rw = 0, data = 0;
        bool dataInputs = false;  // every data pin an input
        bool rwInput = false;
    };
    const std::vector<EnablePulse>& Pulses() const { return pulses_; }
    // A watched pin's level (0 before any edge) and whether it is an input now.
    int Level(const Pin& pin) const;
    bool Input(const Pin& pin) const;

    // A byte the controller took (in 4-bit mode after its second half).
    struct Byte {
        uint64_t cycle = 0;
        int rs = 0;
        int value = 0;
    };
    const std::vector<Byte>& Bytes() const { return bytes_; }
    // One write as the data pins carried it (a half byte with 4 pins).
    const std::vector<Byte>& Writes() const { return writes_; }
    // The visible lines, trailing blanks removed.
    std::vector<std::string> Lines() const;
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }

private:
    void Latch(uint64_t cycle);
    void Take(uint64_t cycle, int rs, int value);
    void Command(int value);
    void Data(int value);
    int LineStart(int row) const;

    LcdWiring wiring_;
    int columns_, rows_;
    std::map<Pin, int> levels_;
    std::map<Pin, int> inputs_;  // direction changes seen; a pin without one is an input
    EnablePulse open_;
    std::vector<EnablePulse> pulses_;
    bool eightBit_ = true;      // the controller's mode; it wakes up in 8-bit mode
    std::optional<int> highHalf_;
    bool twoLines_ = true;
    bool increment_ = true;
    bool cgram_ = false;         // data goes to the character generator RAM
    int address_ = 0;
    std::vector<char> ddram_;    // 0x00..0x67
    std::vector<Byte> bytes_, writes_;
};

}  // namespace qlx::sim
