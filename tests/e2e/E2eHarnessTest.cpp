// E2eHarnessTest.cpp: the harness's reading of the processor files, which the pin-driven run
// tests of every part rely on to find where a pin number lies.
#include "e2e/E2eHarness.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qlx::e2e
