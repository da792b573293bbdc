// sim/'s decoders on synthetic edges: asynchronous frames both ways round (true and inverted,
// a line whose level is unknown at first, a framing error), the HD44780 model through its
// power-up sequence in 4- and 8-bit wiring and its enable pulses, pulse widths, clocked and I2C
// lines, and VCD output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Clocked.h"
#include "sim/Lcd.h"
#include "sim/Pins.h"
#include "sim/Pulses.h"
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

// SEROUT2's mode bit 13: 7 data bits and even parity in the bit 7 place. "C" ($43, three ones)
// has the parity bit set, so read as 8N1 it is $C3; as 7E1 it is "C" with its parity right. A
// frame whose parity bit is flipped is a parity error; odd parity is the other way round.
TEST(SimSerial, SevenBitFramesWithParity) {
    const double bit = 104;
    const SerialFormat even{7, Parity::Even}, odd{7, Parity::Odd};
    const std::vector<Edge> edges = SerialEdges("CA0", bit, false, 500, even);
    EXPECT_EQ(DecodeSerial(edges, bit, 1), (std::vector<int>{0xC3, 0x41, 0x30})) << "the 8-bit view";
    EXPECT_EQ(DecodeSerial(edges, bit, 1, even), (std::vector<int>{'C', 'A', '0'}));
    SerialDecoder decoder(bit, false, true, even);
    for (const Edge& e : edges) decoder.Feed(e);
    decoder.Finish(edges.back().cycle + 2000);
    for (const SerialFrame& f : decoder.Take()) EXPECT_FALSE(f.parityError) << f.byte;

    SerialDecoder asOdd(bit, false, true, odd);
    for (const Edge& e : edges) asOdd.Feed(e);
    asOdd.Finish(edges.back().cycle + 2000);
    for (const SerialFrame& f : asOdd.Take()) EXPECT_TRUE(f.parityError) << f.byte;
    // The 8N1 frame of $43 has its bit 7 (the parity place) clear: an even-parity error, and the
    // data bits still "C"; inverted lines alike.
    for (bool inverted : {false, true}) {
        SerialDecoder wrong(bit, inverted, true, even);
        for (const Edge& e : SerialEdges("C", bit, inverted, 500)) wrong.Feed(e);
        wrong.Finish(3000);
        const auto frames = wrong.Take();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].byte, 'C');
        EXPECT_TRUE(frames[0].parityError);
        EXPECT_FALSE(frames[0].framingError);
    }
    EXPECT_EQ(even.Text(), "7E");
    EXPECT_EQ(SerialFormat{}.Text(), "8N");
}

// A FileRecorder file writes a digital line and a voltage line for a change; a floating input
// charging up writes voltages above half a volt while its digital line stays 0 (the 12F1822's
// TX pin before the UART drives it): only the digital lines are levels.
TEST(SimPins, RecordedEdgesFollowTheDigitalLines) {
    const std::string file = "8 0\n8 0.598523782700541\n9 0\n9 0.6067132976205483\n20 1.061866162209324\n"
                             "32 1\n32 5\n417 0\n417 7.499988750016875e-06\n2085 1\n2085 5\n";
    int level = -1;
    const std::vector<Edge> edges = RecordedEdges(file, &level);
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[0].cycle, 8u);
    EXPECT_EQ(edges[0].level, 0);
    EXPECT_EQ(edges[1].cycle, 32u);
    EXPECT_EQ(edges[1].level, 1);
    EXPECT_EQ(edges[2].cycle, 417u);
    EXPECT_EQ(edges[3].cycle, 2085u);
    EXPECT_EQ(level, 1);
    EXPECT_TRUE(RecordedEdges("3000 1\n3000 5\n", &level).empty()) << "the level carries over to the next file";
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

// A read pulse as LCDIN makes it from a register write log: RS and RW set, the data pins made
// inputs, E up and down; the pulse shows RW, RS and the directions at its rise, the data at its
// fall, and the write pulse before it the data pins as outputs.
TEST(SimLcd, EnablePulsesOfReadsAndWritesFromAWriteLog) {
    LcdWiring w;
    for (int i = 0; i < 4; ++i) w.data.push_back(Pin{"b", 4 + i});
    w.rs = Pin{"a", 1};
    w.e = Pin{"a", 2};
    w.rw = Pin{"a", 3};
    LcdDecoder lcd(w, 16, 2);
    lcd.FeedLoggedWrites({{1, "trisa", 0x00},
                          {2, "trisb", 0x0F},
                          {3, "portb", 0x50},
                          {4, "porta", 0x04},   // E up: a write of 5 with RS low
                          {6, "porta", 0x00},
                          {8, "trisb", 0xFF},
                          {9, "lata", 0x0A},    // RS and RW high (a latch write, as enhanced parts make)
                          {10, "portb", 0xA0},  // (the display drives the pins; the log shows the latch)
                          {11, "lata", 0x0E},
                          {14, "porta", 0x0A}});
    const auto& pulses = lcd.Pulses();
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0].rise, 4u);
    EXPECT_EQ(pulses[0].fall, 6u);
    EXPECT_EQ(pulses[0].rs, 0);
    EXPECT_EQ(pulses[0].rw, 0);
    EXPECT_EQ(pulses[0].data, 5);
    EXPECT_FALSE(pulses[0].dataInputs);
    EXPECT_FALSE(pulses[0].rwInput);
    EXPECT_EQ(pulses[1].rise, 11u);
    EXPECT_EQ(pulses[1].fall, 14u);
    EXPECT_EQ(pulses[1].rs, 1);
    EXPECT_EQ(pulses[1].rw, 1);
    EXPECT_EQ(pulses[1].data, 0xA);
    EXPECT_TRUE(pulses[1].dataInputs);
    EXPECT_EQ(lcd.Writes().size(), 1u) << "the read is no write";
    EXPECT_EQ(lcd.Level(*w.rw), 1);
    EXPECT_FALSE(lcd.Input(*w.rw));
    EXPECT_TRUE(lcd.Input(w.data[0]));
}

TEST(SimPulses, WidthsOfPulsesAtALevelAndPeriods) {
    const std::vector<Edge> edges = {{5, 1}, {15, 0}, {40, 1}, {43, 0}, {60, 1}};
    const std::vector<Pulse> high = Pulses(edges, 1);
    ASSERT_EQ(high.size(), 2u) << "the pulse still high at the end is not complete";
    EXPECT_EQ(high[0].start, 5u);
    EXPECT_EQ(high[0].width, 10u);
    EXPECT_EQ(high[1].start, 40u);
    EXPECT_EQ(high[1].width, 3u);
    const std::vector<Pulse> low = Pulses(edges, 0);
    ASSERT_EQ(low.size(), 2u);
    EXPECT_EQ(low[0].start, 15u);
    EXPECT_EQ(low[1].width, 17u);
    EXPECT_EQ(EdgesTo(edges, 1), (std::vector<uint64_t>{5, 40, 60}));
    EXPECT_DOUBLE_EQ(MeanPeriod({5, 40, 60}), 27.5);
    EXPECT_EQ(MeanPeriod({5}), 0);
    // Edges from a write log with a known level before: a first write at that level is none.
    const std::vector<LoggedWrite> writes = {{1, "trisb", 0x20}, {3, "portb", 0}, {7, "trisb", 0x00}, {9, "trisb", 0x20}};
    const std::vector<Pulse> slots = Pulses(BitEdges(writes, "trisb", 5, 1), 0);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].start, 7u);
    EXPECT_EQ(slots[0].width, 2u);
    EXPECT_EQ(BitEdges(writes, "trisb", 5).size(), 3u) << "from an unknown level the first write is an edge";
}

// Write logs as gpsim 0.31 records them on the 16F887 and 16F88, whose PORTB it holds as not
// initialised: '?' digits are filled from the "was" of the next write to the register (the break's
// repeat of the last entry adds the digits it shows), and a last write keeps, in its '?' digits,
// the bits written before.
TEST(SimWriteLog, UnknownDigitsComeFromTheNextWrite) {
    const std::string log16f887 =
        "0x000000000000000E p16f887 0x0012 0x0186 clrf\tportb\n390: \tclrf\tReg\n"
        "  Wrote: 0x00?? to portb(0x0006) was 0x0000\n"
        "  Wrote: 0x001C to status(0x0003) was 0x001C\n"
        "0x0000000000000012 p16f887 0x0016 0x1406 bsf\tportb,0\n596: \tbsf\tReg, Bit\n"
        "  Wrote: 0x00?? to portb(0x0006) was 0x0000\n"
        "0x0000000000000016 p16f887 0x001A 0x1086 bcf\tportb,1\n601: \tbcf\tReg, Bit\n"
        "  Wrote: 0x00?? to portb(0x0006) was 0x0001\n"
        "0x0000000000000018 p16f887 0x001C 0x0086 movwf\tportb\n393: \tmovwf\tReg\n"
        "  Wrote: 0x00?? to portb(0x0006) was 0x0001\n"
        "0x000000000000001C p16f887 0x0020 0x1586 bsf\tportb,3\n596: \tbsf\tReg, Bit\n"
        "  Wrote: 0x00?? to portb(0x0006) was 0x0005\n"
        "0x000000000000001C p16f887 0x0020 0x1586 bsf\tportb,3\n596: \tbsf\tReg, Bit\n"
        "  Wrote: 0x00?D to portb(0x0006) was 0x0005\n";
    const std::vector<LoggedWrite> w887 = LoggedWrites(log16f887);
    std::vector<unsigned> values;
    for (const LoggedWrite& w : w887)
        if (w.reg == "portb") values.push_back(w.value);
    EXPECT_EQ(values, (std::vector<unsigned>{0x00, 0x01, 0x01, 0x05, 0x0D}));
    for (const LoggedWrite& w : w887) EXPECT_EQ(w.unknown, 0u) << w.cycle;
    const std::vector<Edge> bit0 = BitEdges(w887, "portb", 0, 0);
    ASSERT_EQ(bit0.size(), 1u);
    EXPECT_EQ(bit0[0].cycle, 0x12u);
    ASSERT_EQ(BitEdges(w887, "portb", 3, 0).size(), 1u);
    EXPECT_EQ(BitEdges(w887, "portb", 3, 0)[0].cycle, 0x1Cu);

    // 16F88: the low digit is shown; the last write's high digit keeps the bits before it, and a
    // '?' digit with no write before and none after stays unknown and makes no edge.
    const std::vector<LoggedWrite> w88 = LoggedWrites(
        "0x000000000000000D p16f88 0x0043 0x1406 bsf\tportb,0\n"
        "  Wrote: 0x00?1 to portb(0x0006) was 0x0080\n"
        "0x0000000000000011 p16f88 0x0047 0x1086 bcf\tportb,0\n"
        "  Wrote: 0x00?0 to portb(0x0006) was 0x0081\n"
        "0x0000000000000015 p16f88 0x0047 0x1086 bcf\ttrisb,7\n"
        "  Wrote: 0x00?F to trisb(0x0086) was 0x00FF\n");
    ASSERT_EQ(w88.size(), 3u);
    EXPECT_EQ(w88[0].value, 0x81u);
    EXPECT_EQ(w88[1].value, 0x80u);
    EXPECT_EQ(w88[1].unknown, 0u);
    EXPECT_EQ(w88[2].value, 0x0Fu);
    EXPECT_EQ(w88[2].unknown, 0xF0u);
    EXPECT_EQ(BitEdges(w88, "portb", 7, 0).size(), 1u);
    EXPECT_TRUE(BitEdges(w88, "trisb", 7, 1).empty()) << "an unknown bit is no edge";
    EXPECT_EQ(BitEdges(w88, "trisb", 0, 0).size(), 1u);

    // A pulse whose closing write is the log's last: no later "was" tells it; the register file
    // dumped after the log does, by the address the log gives.
    const std::string lastLog =
        "0x0000000000029B1A p16f887 0x0039 0x0680 xorwf\tindf,f\n"
        "  Wrote: 0x00?? to portb(0x0006) was 0x0000\n"
        "0x0000000000029F02 p16f887 0x0045 0x0680 xorwf\tindf,f\n"
        "  Wrote: 0x00?? to portb(0x0006) was 0x0004\n"
        "  Wrote: 0x001F to status(0x0003) was 0x001B\n";
    const std::vector<LoggedWrite> open = LoggedWrites(lastLog);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[1].address, 0x06);
    EXPECT_EQ(open[1].value, 0x04u) << "without the dump the last write keeps the level before";
    const std::vector<LoggedWrite> closed = LoggedWrites(lastLog, {{0x03, 0x1F}, {0x06, 0x00}});
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[0].value, 0x04u);
    EXPECT_EQ(closed[1].value, 0x00u);
    EXPECT_EQ(closed[1].unknown, 0u);
    EXPECT_EQ(closed[1].hidden, 0xFFu) << "the digits the log hid are kept apart";
    EXPECT_EQ(closed[2].hidden, 0u);
    const std::vector<Edge> pulse = BitEdges(closed, "portb", 2, 0);
    ASSERT_EQ(pulse.size(), 2u);
    EXPECT_EQ(pulse[1].cycle - pulse[0].cycle, 0x29F02u - 0x29B1Au);
    EXPECT_EQ(LoggedWrites(lastLog, {{0x07, 0x00}})[1].value, 0x04u) << "another register's byte tells nothing";
}

TEST(SimClocked, DataAtEachActiveClockEdge) {
    struct Case {
        bool idleHigh;
        std::vector<Edge> clock;
    };
    // Data 1, 0, 1 at cycles 10, 20, 30; the data changes in the cycle of the edge count.
    const std::vector<Edge> data = {{10, 1}, {20, 0}, {30, 1}};
    const Case cases[] = {
        {false, {{2, 0}, {10, 1}, {14, 0}, {20, 1}, {24, 0}, {30, 1}}},
        // Idling high: the first edge sets the level, the change to idle before any pulse
        // begins none.
        {true, {{2, 0}, {5, 1}, {10, 0}, {14, 1}, {20, 0}, {24, 1}, {30, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idleHigh ? "idle high" : "idle low");
        const std::vector<ClockPulse> pulses = ClockPulses(c.clock, data, c.idleHigh);
        ASSERT_EQ(pulses.size(), 3u);
        std::vector<int> bits;
        for (const ClockPulse& p : pulses) bits.push_back(p.data);
        EXPECT_EQ(bits, (std::vector<int>{1, 0, 1}));
        EXPECT_EQ(pulses[0].active, 10u);
        EXPECT_EQ(pulses[0].idle, 14u);
        EXPECT_EQ(pulses[2].idle, 0u) << "the last pulse is still active";
    }
}

TEST(SimClocked, I2cStartsStopsAndBytes) {
    // SDA and SCL as (cycle, sda, scl) steps from both high.
    std::vector<Edge> sda, scl;
    uint64_t t = 100;
    auto step = [&](int d, int c) {
        sda.push_back({t, d});
        scl.push_back({t, c});
        t += 10;
    };
    auto byte = [&](int value) {
        for (int b = 7; b >= -1; --b) {  // eight bits and the acknowledge (released)
            const int bit = b < 0 ? 1 : (value >> b) & 1;
            step(bit, 0);
            step(bit, 1);
        }
        step(1, 0);
    };
    step(0, 1);  // start
    byte(0xA0);
    step(1, 1);  // data released with the clock high before a repeated start
    step(0, 1);
    byte(0x3C);
    step(0, 0);
    step(0, 1);
    step(1, 1);  // stop
    // Both lines change in one cycle: the clock falls with the data, no start or stop.
    step(0, 0);
    // Edges repeated at their levels are no changes.
    auto changes = [](const std::vector<Edge>& steps) {
        std::vector<Edge> edges;
        int level = 1;
        for (const Edge& e : steps) {
            if (e.level != level) edges.push_back(e);
            level = e.level;
        }
        return edges;
    };
    const std::vector<Edge> sdaEdges = changes(sda), sclEdges = changes(scl);
    std::vector<std::string> tokens;
    for (const I2cEvent& e : I2cEvents(LineStates(sdaEdges, sclEdges, 1, 1))) tokens.push_back(e.token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"S", "A0", "Sr", "3C", "P"}));
    const std::vector<LineState> states = LineStates(sdaEdges, sclEdges, 1, 1);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().a, 0);
    EXPECT_EQ(states.back().b, 0);
    EXPECT_EQ(states.front().cycle, 100u);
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
