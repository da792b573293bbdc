// Asynchronous serial lines (data bits low bit first, maybe a parity bit, one stop bit) decoded
// from a pin's edges, true (idle high) or inverted (idle low): the bit-banged output of DEBUG,
// SEROUT and SEROUT2 and the hardware UART's TX pin alike; and the edges of a text sent to a pin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Pins.h"

namespace qlx::sim {

enum class Parity { None, Even, Odd };

// The bits of a frame after its start bit: 8N1 by default; SEROUT2's mode bit 13 sends 7 data
// bits and even parity (7E1).
struct SerialFormat {
    int dataBits = 8;
    Parity parity = Parity::None;
    int Bits() const { return dataBits + (parity == Parity::None ? 0 : 1); }  // before the stop bit
    std::string Text() const;  // "8N", "7E"
};

struct SerialFrame {
    uint64_t cycle = 0;   // the start bit's edge
    int byte = 0;         // the data bits
    bool framingError = false;  // the stop bit was not at the idle level
    bool parityError = false;   // the parity bit does not make the ones even (odd)
};

// Fed with one pin's edges in order, it samples every bit in its middle (1.5 bit times after
// the start edge for the first data bit) and gives the frames as they complete.
class SerialDecoder {
public:
    // `knownIdle`: the line is idle before its first edge. Otherwise the level is unknown (a pin
    // that is still an input after reset) and only a start bit after the idle level counts.
    SerialDecoder(double bitCycles, bool inverted, bool knownIdle = true, SerialFormat format = {});
    void Feed(const Edge& edge);
    // The line was watched up to `cycle` (inclusive) with no further edge: frames whose last
    // sample lies there complete.
    void Finish(uint64_t cycle);
    // The frames completed since the last call.
    std::vector<SerialFrame> Take();

private:
    void SampleBefore(double cycle);
    double bitCycles_;
    SerialFormat format_;
    int idle_;
    int level_;
    bool inFrame_ = false;
    double start_ = 0;
    int sampled_ = 0;  // samples taken of the current frame: data and parity bits, then the stop bit
    int value_ = 0;
    std::vector<SerialFrame> done_;
};

// The bytes of all frames on a line with these edges, the line idle at `idle` before them.
std::vector<int> DecodeSerial(const std::vector<Edge>& edges, double bitCycles, int idle, SerialFormat format = {});

// The edges that send `text` from cycle `start` on, characters back to back: start bit, the
// data bits low bit first, the parity bit, stop bit. The line is idle before.
std::vector<Edge> SerialEdges(const std::string& text, double bitCycles, bool inverted, uint64_t start,
                              SerialFormat format = {});

}  // namespace qlx::sim
