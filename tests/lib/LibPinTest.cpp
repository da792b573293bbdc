// LibPinTest.cpp: HIGH, LOW, TOGGLE, INPUT, OUTPUT and REVERSE with constant pin numbers, port
// bits and pin numbers held in variables, on the pin map of each device, checked in gpsim.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

using namespace qlxlib;

namespace {

struct Device {
    const char* name;
    int port0, port1;   // addresses of the ports of pins 0..7 and 8..15
    unsigned pins1;     // which bits of the second port are pins
};

const Device kDevices[] = {
    {"16F628A", 0x06, 0x05, 0xFF},
    {"16F84A", 0x06, 0x05, 0x1F},
    {"16F877A", 0x06, 0x07, 0xFF},
};

void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }

struct Action {
    const char* name;
    int dir;    // 0 output, 1 input, 2 invert, -1 unchanged
    int level;  // 0 clear, 1 set, 2 invert, -1 unchanged
};

const Action kActions[] = {
    {"HIGH", 0, 1}, {"LOW", 0, 0}, {"TOGGLE", 0, 2}, {"INPUT", 1, -1}, {"OUTPUT", 0, -1}, {"REVERSE", 2, -1},
};

unsigned Apply(unsigned reg, unsigned mask, int how) {
    switch (how) {
        case 0: return reg & ~mask & 0xFF;
        case 1: return reg | mask;
        case 2: return reg ^ mask;
        default: return reg;
    }
}

void PrintTo(const Action& a, std::ostream* os) { *os << a.name; }

class PinCommands : public ::testing::TestWithParam<std::tuple<Device, Action>> {};

// An action on a set of pins, the pin given as a constant, a port bit, a byte and a word;
// the ports start as inputs with alternating latch levels.
TEST_P(PinCommands, ActOnThePinMap) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const Device& d = std::get<0>(GetParam());
    const Action& act = std::get<1>(GetParam());
    const int ram = std::string(d.name) == "16F84A" ? 0x0C : 0x20;
    const int pins[] = {0, 3, 7, 8, 12, 15, 16, 300};
    struct Expect { int pin; int port; unsigned tris, latch, check; std::string what; };
    std::vector<Expect> expects;
    Program p(d.name);
    // On the 16F628A RA6 and RA7 are I/O pins only with the internal oscillator.
    if (std::string(d.name) == "16F628A") p.Define("CONFIG_OSC", "_INTOSC_OSC_NOCLKOUT");
    const Var& pb = p.AddVar("PINB", 'B', ram);
    const Var& pw = p.AddVar("PINW", 'W', ram + 1);
    int variant = 0;
    for (int pin : pins) {
            const bool exists = pin < 8 || (pin < 16 && ((d.pins1 >> (pin - 8)) & 1));
            for (char kind : std::string("CTBW")) {
                if ((kind == 'C' || kind == 'T') && !exists) continue;  // a constant must name a pin
                const int port = pin < 8 ? d.port0 : d.port1;
                const unsigned mask = exists ? 1u << (pin & 7) : 0;
                const unsigned latch0 = (variant++ & 1) ? 0x55 : 0xAA;
                p.Code("MOVE?CB\t0FFh, " + std::string(port == 0x05 ? "TRISA" : port == 0x06 ? "TRISB" : "TRISC"));
                p.Code("MOVE?CB\t" + HexNumber(latch0) + ", " + (port == 0x05 ? "PORTA" : port == 0x06 ? "PORTB" : "PORTC"));
                const std::string portName = port == 0x05 ? "PORTA" : port == 0x06 ? "PORTB" : "PORTC";
                switch (kind) {
                    case 'C': p.Code(std::string(act.name) + "?C\t" + HexNumber(pin)); break;
                    case 'T': p.Code(std::string(act.name) + "?T\t" + portName + ", " + HexNumber(pin & 7)); break;
                    case 'B':
                        p.Set(pb, pin);
                        p.Code(std::string(act.name) + "?B\t_PINB");
                        break;
                    default:
                        p.Set(pw, pin);
                        p.Code(std::string(act.name) + "?W\t_PINW");
                        break;
                }
                p.Checkpoint();
                // A pin number that names no pin changes nothing; a byte keeps 8 bits of 300.
                const int effective = kind == 'B' ? (pin & 0xFF) : pin;
                const bool acts = effective < 16 && (effective < 8 || ((d.pins1 >> (effective - 8)) & 1));
                const unsigned m = acts ? 1u << (effective & 7) : 0;
                const int eport = effective < 8 ? d.port0 : d.port1;
                Expect e;
                e.pin = pin;
                e.port = acts ? eport : port;
                e.tris = Apply(0xFF, m, act.dir);
                e.latch = Apply(latch0, m, act.level);
                e.what = std::string(act.name) + "?" + kind + " pin " + std::to_string(pin);
                // Port reads give pin levels, so only the pin driven as an output is compared.
                e.check = (acts && !(e.tris & m)) ? m : 0;
                (void)mask;
                expects.push_back(e);
            }
        }
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages.substr(0, 2000);
    std::vector<int> addresses = {d.port0, d.port1, d.port0 | 0x80, d.port1 | 0x80};
    SimResult sim = Simulate(a, d.name, addresses);
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 2000);
    for (size_t i = 0; i < expects.size(); ++i) {
        const Expect& e = expects[i];
        const int portMask = (e.port == 0x05 && std::string(d.name) == "16F84A") ? 0x1F : 0xFF;
        EXPECT_EQ(static_cast<unsigned>(sim.Byte(i, e.port | 0x80)) & portMask, e.tris & portMask) << e.what << " (TRIS)";
        EXPECT_EQ(static_cast<unsigned>(sim.Byte(i, e.port)) & e.check, e.latch & e.check) << e.what << " (PORT)";
    }
}

INSTANTIATE_TEST_SUITE_P(Lib, PinCommands, ::testing::Combine(::testing::ValuesIn(kDevices), ::testing::ValuesIn(kActions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A constant pin number that names no pin of the device stops the assembly.
TEST(LibPins, ConstantPinThatIsNoPinStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Row { const char* device; unsigned pin; };
    for (const Row& r : {Row{"16F628A", 16}, Row{"16F84A", 13}, Row{"16F84A", 15}, Row{"16F877A", 20}}) {
        Program p(r.device);
        p.Code("HIGH?C\t" + HexNumber(r.pin));
        AsmResult a = Assemble(p);
        EXPECT_FALSE(a.ok) << r.device << " pin " << r.pin;
        EXPECT_NE(a.messages.find("pin number"), std::string::npos) << a.messages;
    }
}

}  // namespace
