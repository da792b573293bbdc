// Decoding and encoding of asynchronous serial frames.
#include "sim/Serial.h"

#include <cmath>

namespace qlx::sim {

// An unknown starting level is kept as -1, which equals neither line level, so the first edge only
// sets the level and cannot open a frame in Feed.
SerialDecoder::SerialDecoder(double bitCycles, bool inverted, bool knownIdle)
    : bitCycles_(bitCycles), idle_(inverted ? 0 : 1), level_(knownIdle ? idle_ : -1) {}

void SerialDecoder::SampleBefore(double cycle) {
    while (inFrame_) {
        // Data bit n is sampled 1.5 + n bit times after the start edge and the stop bit at 9.5:
        // with 104 cycles a bit, at 156, 260 and so on up to 988.
        const double at = start_ + (1.5 + sampled_) * bitCycles_;
        if (at >= cycle) return;
        if (sampled_ < 8) {
            if (level_ == idle_) value_ |= 1 << sampled_;
            ++sampled_;
            continue;
        }
        done_.push_back({static_cast<uint64_t>(start_), value_, level_ != idle_});
        inFrame_ = false;
    }
}

void SerialDecoder::Feed(const Edge& edge) {
    // Samples due before this edge belong to the old level, so they must be taken before level_
    // changes.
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

// SampleBefore leaves out its bound, so the half cycle lets a sample exactly on `cycle` count.
void SerialDecoder::Finish(uint64_t cycle) { SampleBefore(static_cast<double>(cycle) + 0.5); }

std::vector<SerialFrame> SerialDecoder::Take() {
    std::vector<SerialFrame> frames;
    frames.swap(done_);
    return frames;
}

std::vector<int> DecodeSerial(const std::vector<Edge>& edges, double bitCycles, int idle) {
    SerialDecoder decoder(bitCycles, idle == 0);
    for (const Edge& e : edges) decoder.Feed(e);
    // No sample lies later than 9.5 bit times after a start edge, so ten past the last edge
    // complete an open frame.
    if (!edges.empty()) decoder.Finish(edges.back().cycle + static_cast<uint64_t>(std::ceil(10 * bitCycles)));
    std::vector<int> bytes;
    for (const SerialFrame& f : decoder.Take()) bytes.push_back(f.byte);
    return bytes;
}

std::vector<Edge> SerialEdges(const std::string& text, double bitCycles, bool inverted, uint64_t start) {
    const int idle = inverted ? 0 : 1;
    std::vector<Edge> edges;
    int level = idle;
    double at = static_cast<double>(start);
    auto bit = [&](int value) {
        const int line = value ? idle : 1 - idle;
        // Only level changes become edges. `at` stays fractional and is rounded just here, so
        // rounding errors do not add up over a long text.
        if (line != level) edges.push_back({static_cast<uint64_t>(std::llround(at)), line});
        level = line;
        at += bitCycles;
    };
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        bit(0);
        for (int b = 0; b < 8; ++b) bit((c >> b) & 1);
        bit(1);
    }
    return edges;
}

}  // namespace qlx::sim
