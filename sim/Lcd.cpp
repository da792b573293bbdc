// The HD44780 model: interface width, address counter and display RAM (HD44780U data sheet,
// "Instructions" and "Display Data RAM").
#include "sim/Lcd.h"

#include "sim/Symbols.h"

namespace qlx::sim {

std::optional<LcdWiring> LcdWiring::FromSymbols(const std::map<std::string, std::string>& symbols) {
    auto number = [&](const char* name) { return SymbolNumber(symbols, name); };
    const auto dreg = number("QLX_LCD_DREG"), dbit = number("QLX_LCD_DBIT"), rsreg = number("QLX_LCD_RSREG"),
               rsbit = number("QLX_LCD_RSBIT"), ereg = number("QLX_LCD_EREG"), ebit = number("QLX_LCD_EBIT"),
               bits = number("QLX_LCD_BITS");
    if (!dreg || !dbit || !rsreg || !rsbit || !ereg || !ebit || !bits) return std::nullopt;
    // The library names the registers with the bank bits cleared or set; the port is the one
    // with that address in the listing.
    LcdWiring w;
    const int first = *bits == 8 ? 0 : static_cast<int>(*dbit);
    for (int i = 0; i < (*bits == 8 ? 8 : 4); ++i) {
        const auto pin = PinOfRegister(symbols, static_cast<int>(*dreg), first + i);
        if (!pin) return std::nullopt;
        w.data.push_back(*pin);
    }
    const auto rs = PinOfRegister(symbols, static_cast<int>(*rsreg), static_cast<int>(*rsbit));
    const auto e = PinOfRegister(symbols, static_cast<int>(*ereg), static_cast<int>(*ebit));
    if (!rs || !e) return std::nullopt;
    w.rs = *rs;
    w.e = *e;
    if (number("QLX_LCD_RW").value_or(0) == 1) {
        const auto rwreg = number("QLX_LCD_RWREG"), rwbit = number("QLX_LCD_RWBIT");
        if (rwreg && rwbit) w.rw = PinOfRegister(symbols, static_cast<int>(*rwreg), static_cast<int>(*rwbit));
    }
    return w;
}

std::vector<Pin> LcdWiring::Pins() const {
    std::vector<Pin> pins = data;
    pins.push_back(rs);
    pins.push_back(e);
    if (rw) pins.push_back(*rw);
    return pins;
}

LcdDecoder::LcdDecoder(LcdWiring wiring, int columns, int rows)
    : wiring_(std::move(wiring)), columns_(columns), rows_(rows), ddram_(0x68, ' ') {}

int LcdDecoder::Level(const Pin& pin) const {
    const auto it = levels_.find(pin);
    return it == levels_.end() ? 0 : it->second;
}

bool LcdDecoder::Input(const Pin& pin) const {
    const auto it = inputs_.find(pin);
    return it == inputs_.end() || it->second == 1;
}

void LcdDecoder::FeedDirection(const Pin& pin, int input) { inputs_[pin] = input; }

void LcdDecoder::Feed(const Pin& pin, const Edge& edge) {
    const int before = Level(pin);
    levels_[pin] = edge.level;
    if (pin != wiring_.e || before == edge.level) return;
    if (edge.level == 1) {
        open_ = {};
        open_.rise = edge.cycle;
        open_.rs = Level(wiring_.rs);
        open_.rw = wiring_.rw ? Level(*wiring_.rw) : 0;
        open_.rwInput = wiring_.rw && Input(*wiring_.rw);
        open_.dataInputs = true;
        for (const Pin& p : wiring_.data) open_.dataInputs = open_.dataInputs && Input(p);
        return;
    }
    open_.fall = edge.cycle;
    for (size_t i = 0; i < wiring_.data.size(); ++i) open_.data |= Level(wiring_.data[i]) << i;
    pulses_.push_back(open_);
    Latch(edge.cycle);
}

void LcdDecoder::FeedLoggedWrites(const std::vector<LoggedWrite>& writes) {
    const std::vector<Pin> pins = wiring_.Pins();
    for (const LoggedWrite& w : writes) {
        if (w.reg.rfind("tris", 0) == 0) {
            const std::string port = w.reg == "trisio" ? "gpio" : w.reg.substr(4);
            for (const Pin& p : pins)
                if (p.port == port) FeedDirection(p, static_cast<int>(w.value >> p.bit) & 1);
            continue;
        }
        // A port or its latch (the enhanced 14-bit and PIC18 parts write LATx).
        const std::string port = w.reg == "gpio"                                               ? "gpio"
                                 : w.reg.rfind("port", 0) == 0 || w.reg.rfind("lat", 0) == 0 ? w.reg.substr(w.reg[0] == 'p' ? 4 : 3)
                                                                                             : "";
        if (port.empty()) continue;
        std::optional<Edge> e;
        for (const Pin& p : pins) {
            if (p.port != port) continue;
            const int level = static_cast<int>(w.value >> p.bit) & 1;
            const auto known = levels_.find(p);
            if (known != levels_.end() && known->second == level) continue;
            if (p == wiring_.e) e = Edge{w.cycle, level};
            else Feed(p, {w.cycle, level});
        }
        if (e) Feed(wiring_.e, *e);
    }
}

void LcdDecoder::Latch(uint64_t cycle) {
    auto level = [&](const Pin& p) { return Level(p); };
    if (wiring_.rw && level(*wiring_.rw) == 1) return;  // a read (LCDIN): the display drives the bus
    int value = 0;
    for (size_t i = 0; i < wiring_.data.size(); ++i) value |= level(wiring_.data[i]) << i;
    const int rs = level(wiring_.rs);
    writes_.push_back({cycle, rs, value});
    if (wiring_.data.size() == 8) return Take(cycle, rs, value);
    // Four pins carry DB4..DB7; in 8-bit mode DB0..DB3 are not wired and read as 0.
    if (eightBit_) return Take(cycle, rs, value << 4);
    if (!highHalf_) {
        highHalf_ = value;
        return;
    }
    const int byte = *highHalf_ << 4 | value;
    highHalf_.reset();
    Take(cycle, rs, byte);
}

void LcdDecoder::Take(uint64_t cycle, int rs, int value) {
    bytes_.push_back({cycle, rs, value});
    if (rs) Data(value);
    else Command(value);
}

void LcdDecoder::Command(int value) {
    if (value & 0x80) {  // set DDRAM address
        address_ = value & 0x7F;
        if (address_ >= static_cast<int>(ddram_.size())) address_ = 0;
        cgram_ = false;
    } else if (value & 0x40) {  // set CGRAM address
        cgram_ = true;
    } else if (value & 0x20) {  // function set: DL (bit 4) 8-bit, N (bit 3) two lines
        eightBit_ = (value & 0x10) != 0;
        twoLines_ = (value & 0x08) != 0;
        highHalf_.reset();
    } else if (value & 0x10) {  // cursor or display shift: only the cursor moves here
        if (!(value & 0x08)) address_ = (value & 0x04) ? address_ + 1 : address_ - 1;
    } else if (value & 0x04) {  // entry mode
        increment_ = (value & 0x02) != 0;
    } else if (value & 0x02) {  // return home
        address_ = 0;
        cgram_ = false;
    } else if (value & 0x01) {  // clear display
        std::fill(ddram_.begin(), ddram_.end(), ' ');
        address_ = 0;
        increment_ = true;
        cgram_ = false;
    }
    if (address_ < 0) address_ = twoLines_ ? 0x67 : 0x4F;
}

void LcdDecoder::Data(int value) {
    if (cgram_) return;  // character patterns are not shown
    if (address_ >= 0 && address_ < static_cast<int>(ddram_.size()))
        ddram_[address_] = value >= 0x20 && value < 0x7F ? static_cast<char>(value) : '?';
    // Two lines: 0x00..0x27 and 0x40..0x67, the counter going from one to the other; one line:
    // 0x00..0x4F.
    address_ += increment_ ? 1 : -1;
    if (twoLines_) {
        if (address_ == 0x28) address_ = 0x40;
        else if (address_ == 0x68) address_ = 0x00;
        else if (address_ == 0x3F) address_ = 0x27;
        else if (address_ < 0) address_ = 0x67;
    } else {
        if (address_ == 0x50) address_ = 0;
        else if (address_ < 0) address_ = 0x4F;
    }
}

int LcdDecoder::LineStart(int row) const {
    // Four-line displays continue the first two lines: row 2 follows row 0, row 3 row 1.
    switch (row) {
        case 0: return 0x00;
        case 1: return 0x40;
        case 2: return columns_;
        default: return 0x40 + columns_;
    }
}

std::vector<std::string> LcdDecoder::Lines() const {
    std::vector<std::string> lines;
    for (int row = 0; row < rows_; ++row) {
        std::string line;
        // In one-line mode (function set N = 0) the display shows its first line only.
        if (!twoLines_ && row > 0) {
            lines.push_back(line);
            continue;
        }
        for (int c = 0; c < columns_; ++c) {
            const int at = LineStart(row) + c;
            line += at < static_cast<int>(ddram_.size()) ? ddram_[at] : ' ';
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace qlx::sim
