// Device.cpp: the small questions every writer asks of a device (a register, a bit, the RAM seen
// from every bank); the answers come only from the data the readers filled in.
#include "libgen/devices/Device.h"

#include <algorithm>
#include <set>

namespace gendev {

int ConfigDirective::Field() const {
    int field = 0;
    for (const ConfigOption& o : options) field |= o.value;
    return field;
}

const ConfigOption* ConfigDirective::Find(const std::string& option) const {
    for (const ConfigOption& o : options)
        if (o.name == option) return &o;
    return nullptr;
}

bool Register::HasBit(const std::string& bit) const {
    return std::any_of(bits.begin(), bits.end(), [&](const auto& b) { return b.first == bit; });
}

const Register* Device::FindRegister(const std::string& reg) const {
    for (const Register& r : registers)
        if (r.name == reg) return &r;
    return nullptr;
}

std::optional<int> Device::ConfigSymbol(const std::string& symbol) const {
    for (const auto& [name, value] : configSymbols)
        if (name == symbol) return value;
    return std::nullopt;
}

std::optional<Range> Device::RamSeenFromEveryBank() const {
    for (const SharedBlock& block : shared) {
        std::set<int> banks;
        for (const Range& place : block.places) banks.insert(BankOf(place.first));
        if (static_cast<int>(banks.size()) >= bankCount) return block.real;
    }
    // One bank: all of its RAM is seen whenever the program runs.
    if (bankCount == 1 && !gpr.empty()) return gpr.front();
    return std::nullopt;
}

int Device::LastCodeAddress() const {
    int last = -1;
    for (const Range& page : codePages) last = std::max(last, page.last);
    return last;
}

}  // namespace gendev
