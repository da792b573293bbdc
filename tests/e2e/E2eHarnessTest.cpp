// E2eHarnessTest.cpp: the harness's reading of the processor files, which the pin-driven run
// tests of every part rely on to find where a pin number lies.
#include "e2e/E2eHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace qlx::e2e {
namespace {

struct PinCase {
    const char* device;
    int pin;
    const char* expected;  // gpsim's pin name
};

TEST(E2eHarness, PinPortFollowsEachPartsPortRule) {
    // One row per port rule: PORTB/PORTA, PORTB/PORTC (PIC18, 16F690), PORTA/PORTC (14-pin
    // enhanced parts) and GPIO on 8-pin parts.
    const PinCase cases[] = {
        {"16F628A", 0, "portb0"},  {"16F628A", 9, "porta1"},  {"18F452", 15, "portc7"},
        {"16F690", 4, "portb4"},   {"16F1825", 12, "portc4"}, {"16F1825", 3, "porta3"},
        {"12F675", 2, "gpio2"},    {"12F675", 10, "gpio2"},
    };
    for (const auto& c : cases) EXPECT_EQ(PinPort(c.device, c.pin).Pin(), c.expected) << c.device << " pin " << c.pin;
}

TEST(E2eHarness, TestPinsExistAndDriveOnOnePort) {
    struct PinsCase {
        const char* device;
        std::vector<int> numbers;
        const char* tris;
        const char* written;  // the register the library writes the pins through
        const char* first;    // the first pin in a program and in gpsim
        const char* firstSim;
    };
    const PinsCase cases[] = {
        {"16F628A", {0, 1, 2, 3, 4, 5, 6, 7}, "trisb", "portb", "PORTB.0", "portb0"},
        {"16F690", {8, 9, 10, 11, 12, 13, 14, 15}, "trisc", "portc", "PORTC.0", "portc0"},
        {"12F675", {0, 1, 2, 4, 5}, "trisio", "gpio", "GPIO.0", "gpio0"},
        {"16F1825", {8, 9, 10, 11, 12, 13}, "trisc", "latc", "PORTC.0", "portc0"},
        {"18F452", {0, 1, 2, 3, 4, 5, 6, 7}, "trisb", "latb", "PORTB.0", "portb0"},
    };
    for (const auto& c : cases) {
        const TestPins pins = PinsOf(c.device);
        EXPECT_EQ(pins.numbers, c.numbers) << c.device;
        EXPECT_EQ(pins.tris, c.tris) << c.device;
        EXPECT_EQ(pins.written, c.written) << c.device;
        if (pins.size() == 0) continue;
        EXPECT_EQ(pins.PortBit(0), c.first) << c.device;
        EXPECT_EQ(pins.Sim(0), c.firstSim) << c.device;
    }
    EXPECT_EQ(PinsOf("12F675").PortBit(3), "GPIO.4") << "GP3 is skipped";
}

}  // namespace
}  // namespace qlx::e2e
