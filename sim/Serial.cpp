// Decoding and encoding of asynchronous serial frames.
#include "sim/Serial.h"

#include <cmath>

namespace qlx::sim {

namespace {

// The parity bit that goes with `data`.
int ParityBit(unsigned data, Parity parity) {
    int ones = 0;
    // Shifting until no ones remain gives their count: 0x41 has two, so even parity yields 0 and
    // odd parity yields 1.
    for (; data; data >>= 1) ones += data & 1;
    return parity == Parity::Even ? ones & 1 : 1 - (ones & 1);
}

}  // namespace

std::string SerialFormat::Text() const {
    return std::to_string(dataBits) + (parity == Parity::Even ? "E" : parity == Parity::Odd ? "O" : "N");
}

SerialDecoder::SerialDecoder(double bitCycles, bool inverted, bool knownIdle, SerialFormat format)
    : bitCycles_(bitCycles), format_(format), idle_(inverted ? 0 : 1), level_(knownIdle ? idle_ : -1) {}

// Relies on `level_` having held since the last edge, so it must run before `level_` changes.
void SerialDecoder::SampleBefore(double cycle) {
    while (inFrame_) {
        // With a start edge at 1000 and 100 cycles per bit, 8N1 samples its first data bit at 1150
        // and its stop bit at 1950.
        const double at = start_ + (1.5 + sampled_) * bitCycles_;
        // A sample falling exactly on an edge waits, and so reads the level after that edge.
        if (at >= cycle) return;
        if (sampled_ < format_.Bits()) {
            // The idle level counts as 1, which covers inverted lines too.
            if (level_ == idle_) value_ |= 1 << sampled_;
            ++sampled_;
            continue;
        }
        // The parity bit sits just above the data bits (bit 7 for 7E1), so the mask drops it.
        const unsigned data = static_cast<unsigned>(value_) & ((1u << format_.dataBits) - 1);
        const bool parityError = format_.parity != Parity::None &&
                                 ((value_ >> format_.dataBits) & 1) != ParityBit(data, format_.parity);
        done_.push_back({static_cast<uint64_t>(start_), static_cast<int>(data), level_ != idle_, parityError});
        // The frame ends mid stop bit, leaving the decoder ready for a start edge that follows
        // back to back.
        inFrame_ = false;
    }
}

void SerialDecoder::Feed(const Edge& edge) {
    SampleBefore(static_cast<double>(edge.cycle));
    const int before = level_;
    level_ = edge.level;
    // Only a change to the start bit's level begins a frame: a line still away from idle at
    // the end of a frame (a break, a framing error) must come back first.
    if (!inFrame_ && level_ != idle_ && before == idle_) {
        inFrame_ = true;
        start_ = static_cast<double>(edge.cycle);
        sampled_ = 0;
        value_ = 0;
    }
}

// The half cycle lets a sample due exactly at `cycle` pass the strict comparison.
void SerialDecoder::Finish(uint64_t cycle) { SampleBefore(static_cast<double>(cycle) + 0.5); }

std::vector<SerialFrame> SerialDecoder::Take() {
    std::vector<SerialFrame> frames;
    frames.swap(done_);
    return frames;
}

std::vector<int> DecodeSerial(const std::vector<Edge>& edges, double bitCycles, int idle, SerialFormat format) {
    SerialDecoder decoder(bitCycles, idle == 0, true, format);
    for (const Edge& e : edges) decoder.Feed(e);
    // The last edge may be a start edge, whose stop bit is sampled `Bits() + 1.5` bit times later;
    // two extra bit times cover that.
    if (!edges.empty())
        decoder.Finish(edges.back().cycle + static_cast<uint64_t>(std::ceil((format.Bits() + 2) * bitCycles)));
    std::vector<int> bytes;
    for (const SerialFrame& f : decoder.Take()) bytes.push_back(f.byte);
    return bytes;
}

std::vector<Edge> SerialEdges(const std::string& text, double bitCycles, bool inverted, uint64_t start,
                              SerialFormat format) {
    const int idle = inverted ? 0 : 1;
    std::vector<Edge> edges;
    int level = idle;
    double at = static_cast<double>(start);
    auto bit = [&](int value) {
        const int line = value ? idle : 1 - idle;
        // Equal neighbouring bits share one edge. Only the emitted cycle is rounded, so fractional
        // bit times don't accumulate error.
        if (line != level) edges.push_back({static_cast<uint64_t>(std::llround(at)), line});
        level = line;
        at += bitCycles;
    };
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned data = c & ((1u << format.dataBits) - 1);
        bit(0);
        for (int b = 0; b < format.dataBits; ++b) bit((data >> b) & 1);
        if (format.parity != Parity::None) bit(ParityBit(data, format.parity));
        // Returns the line to idle, so the next character's start bit makes an edge.
        bit(1);
    }
    return edges;
}

}  // namespace qlx::sim
