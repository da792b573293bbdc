// sim/'s decoders on synthetic edges: asynchronous frames both ways round (true and inverted,
// a line whose level is unknown at first, a framing error), the HD44780 model through its
// power-up sequence in 4- and 8-bit wiring, and VCD output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Lcd.h"
#include "sim/Serial.h"
#include "sim/Vcd.h"

namespace qlx::sim {
namespace {

TEST(SimSerial, FramesSentAreFramesDecoded) {
    struct Case {
        double bitCycles;
        bool inverted;
    };
    // 9600 baud at 4 MHz (104.2 cycles a bit, not a whole number), 2400 baud at 20 MHz.
    const Case cases[] = {{1e6 / 9600, false}, {1e6 / 9600, true}, {5e6 / 2400, false}, {5e6 / 2400, true}};
    const std::string text("Hi\x00\xFF\x55\r\n", 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitCycles) + (c.inverted ? " inverted" : " true"));
        const std::vector<Edge> edges = SerialEdges(text, c.bitCycles, c.inverted, 1000);
        const std::vector<int> bytes = DecodeSerial(edges, c.bitCycles, c.inverted ? 0 : 1);
        EXPECT_EQ(bytes, (std::vector<int>{'H', 'i', 0x00, 0xFF, 0x55, '\r', '\n'}));
        // Fed in pieces, as slices of a run arrive, the decoder gives the same frames.
        SerialDecoder decoder(c.bitCycles, c.inverted);
        std::vector<int> streamed;
        for (size_t i = 0; i < edges.size(); ++i) {
            decoder.Feed(edges[i]);
            if (i % 3 == 0) decoder.Finish(edges[i].cycle);
            for (const SerialFrame& f : decoder.Take()) streamed.push_back(f.byte);
        }
        decoder.Finish(edges.back().cycle + static_cast<uint64_t>(20 * c.bitCycles));
        for (const SerialFrame& f : decoder.Take()) streamed.push_back(f.byte);
        EXPECT_EQ(streamed, bytes);
    }
}

TEST(SimSerial, ALineOfUnknownLevelWaitsForIdleFirst) {
    // A TX pin that is an input after reset reads low, then the UART drives it idle high: the
    // fall to low at the start is not a start bit.
    const double bit = 104;
    std::vector<Edge> edges = {{6, 0}, {500, 1}};
    for (const Edge& e : SerialEdges("A", bit, false, 2000)) edges.push_back(e);
    SerialDecoder unknown(bit, false, false);
    for (const Edge& e : edges) unknown.Feed(e);
    unknown.Finish(5000);
    const auto frames = unknown.Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].byte, 'A');
    EXPECT_FALSE(frames[0].framingError);
    // Taken as idle from the start, the first fall is read as a frame.
    EXPECT_EQ(DecodeSerial(edges, bit, 1).size(), 2u);
}

TEST(SimSerial, AStopBitAtTheWrongLevelIsAFramingError) {
    // Start bit, eight zero bits and a low stop bit: a break.
    SerialDecoder decoder(100, false);
    decoder.Feed({1000, 0});
    decoder.Feed({3000, 1});
    decoder.Finish(4000);
    const auto frames = decoder.Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].byte, 0);
    EXPECT_TRUE(frames[0].framingError);
}

// Writes as LCDOUT makes them: RS and the data on the pins, then a pulse on E.
class LcdBus {
public:
    explicit LcdBus(int bits) {
        for (int i = 0; i < bits; ++i) wiring_.data.push_back(Pin{"b", (bits == 4 ? 4 : 0) + i});
        wiring_.rs = Pin{"a", 1};
        wiring_.e = Pin{"a", 2};
    }
    const LcdWiring& Wiring() const { return wiring_; }
    void Write(LcdDecoder& lcd, int rs, int value) {
        cycle_ += 100;
        lcd.Feed(wiring_.rs, {cycle_, rs});
        for (size_t i = 0; i < wiring_.data.size(); ++i) lcd.Feed(wiring_.data[i], {cycle_, (value >> i) & 1});
        lcd.Feed(wiring_.e, {cycle_ + 1, 1});
        lcd.Feed(wiring_.e, {cycle_ + 2, 0});
    }
    void Byte(LcdDecoder& lcd, int rs, int value) {
        if (wiring_.data.size() == 8) return Write(lcd, rs, value);
        Write(lcd, rs, value >> 4);
        Write(lcd, rs, value & 15);
    }

private:
    LcdWiring wiring_;
    uint64_t cycle_ = 0;
};

TEST(SimLcd, PowerUpThenTextOnBothLines) {
    for (int bits : {4, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " data pins");
        LcdBus bus(bits);
        LcdDecoder lcd(bus.Wiring(), 16, 2);
        // Three times "8-bit interface" in 8-bit mode, with 4 pins the switch to 4 bits.
        for (int i = 0; i < 3; ++i) bus.Write(lcd, 0, bits == 4 ? 0x3 : 0x30);
        if (bits == 4) bus.Write(lcd, 0, 0x2);
        for (int command : {bits == 4 ? 0x28 : 0x38, 0x0C, 0x06, 0x01}) bus.Byte(lcd, 0, command);
        for (char c : std::string("Hello")) bus.Byte(lcd, 1, c);
        bus.Byte(lcd, 0, 0xC0 + 2);
        for (char c : std::string("42")) bus.Byte(lcd, 1, c);
        EXPECT_EQ(lcd.Lines(), (std::vector<std::string>{"Hello", "  42"}));
        ASSERT_GE(lcd.Bytes().size(), 4u);
        EXPECT_EQ(lcd.Bytes().back().value, '2');
        // A clear empties the screen; "home" then writes over the start of the first line.
        bus.Byte(lcd, 0, 0x01);
        bus.Byte(lcd, 1, 'x');
        bus.Byte(lcd, 0, 0x02);
        bus.Byte(lcd, 1, 'y');
        EXPECT_EQ(lcd.Lines(), (std::vector<std::string>{"y", ""}));
    }
}

TEST(SimLcd, TheAddressRunsFromTheFirstLineIntoTheSecond) {
    LcdBus bus(8);
    LcdDecoder lcd(bus.Wiring(), 16, 2);
    bus.Write(lcd, 0, 0x38);
    bus.Write(lcd, 0, 0x80 + 0x27);  // the last address of line 1
    bus.Write(lcd, 1, 'a');
    bus.Write(lcd, 1, 'b');           // continues at 0x40
    EXPECT_EQ(lcd.Lines(), (std::vector<std::string>{"", "b"}));
    // Reads (RW high) are no writes.
    LcdWiring withRw = bus.Wiring();
    withRw.rw = Pin{"a", 3};
    LcdDecoder reading(withRw, 16, 2);
    reading.Feed(*withRw.rw, {10, 1});
    bus.Write(reading, 1, 'z');
    EXPECT_TRUE(reading.Bytes().empty());
}

TEST(SimVcd, OneWirePerPinAndTheChangesInTime) {
    // 1 MHz instruction clock (4 MHz OSC): a cycle is 1000 ns.
    const std::string vcd = VcdText({{Pin{"b", 0}, {{6, 0}, {500023, 1}}}, {Pin{"a", 4}, {{6, 1}}}}, 1000.0, 600000);
    EXPECT_NE(vcd.find("$var wire 1 ! RB0 $end"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("$var wire 1 \" RA4 $end"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("#6000\n0!\n1\"\n"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("#500023000\n1!\n#600000000\n"), std::string::npos) << vcd;
}

}  // namespace
}  // namespace qlx::sim
