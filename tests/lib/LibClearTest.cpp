// LibClearTest.cpp: CLEAR zeroes every byte of the device's BANK ranges, in every bank, and
// leaves the registers around them (special function registers, library work registers) alone.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace qlxlib;

namespace {

struct ClearRow {
    const char* device;
    std::vector<std::pair<int, int>> banks;  // the BANK declarations of the device's .BAS file
    // Registers just outside the ranges, with the value each holds before and after CLEAR.
    std::vector<std::pair<int, int>> outside;
};

void PrintTo(const ClearRow& r, std::ostream* os) { *os << r.device; }

class Clear : public ::testing::TestWithParam<ClearRow> {};

TEST_P(Clear, ZeroesTheBankRangesOnly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const ClearRow& r = GetParam();
    Program p(r.device);
    p.Banks(r.banks);
    // Both ends of every range and every 16th byte between them.
    std::vector<int> inside;
    for (const auto& [first, last] : r.banks) {
        for (int a = first; a < last; a += 16) inside.push_back(a);
        inside.push_back(last);
    }
    std::vector<int> addresses = inside;
    unsigned value = 0x11;
    for (int a : inside) {
        p.Set(p.AddVar("V" + HexDigits(static_cast<unsigned>(a), 3), 'B', a), value);
        value = (value + 0x2B) % 0xFF + 1;  // never zero
    }
    for (const auto& [a, v] : r.outside) {
        p.Set(p.AddVar("O" + HexDigits(static_cast<unsigned>(a), 3), 'B', a), static_cast<unsigned>(v));
        addresses.push_back(a);
    }
    p.Checkpoint();
    p.Code("CLEAR?");
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), addresses);
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    ASSERT_EQ(sim.ram.size(), 2u);
    for (int addr : inside) {
        EXPECT_NE(sim.Byte(0, addr), 0) << "not set before CLEAR: " << HexDigits(static_cast<unsigned>(addr), 3);
        EXPECT_EQ(sim.Byte(1, addr), 0) << "not cleared: " << HexDigits(static_cast<unsigned>(addr), 3);
    }
    for (const auto& [addr, v] : r.outside)
        EXPECT_EQ(sim.Byte(1, addr), v) << "changed: " << HexDigits(static_cast<unsigned>(addr), 3);
}

// Outside: the last special function register before a range (CMCON, the 16F84A's EEADR, PR2,
// EEADRH of the 16F877A) and the work registers just past bank 0's range (QLX_R0 and
// QLX_WSAVE; on the 16F84A the scratch area starts right after the range).
INSTANTIATE_TEST_SUITE_P(
    Lib, Clear,
    ::testing::Values(ClearRow{"16F628A",
                               {{0x20, 0x6F}, {0xA0, 0xEF}, {0x120, 0x14F}},
                               {{0x1F, 0x07}, {0x70, 0x3C}, {0x7E, 0x5A}, {0x92, 0x66}}},
                      ClearRow{"16F84A", {{0x0C, 0x3F}}, {{0x09, 0x21}, {0x40, 0x3C}, {0x4E, 0x5A}}},
                      ClearRow{"16F877A",
                               {{0x20, 0x6F}, {0xA0, 0xEF}, {0x110, 0x16F}, {0x190, 0x1EF}},
                               {{0x70, 0x3C}, {0x7E, 0x5A}, {0x92, 0x66}, {0x10F, 0x01}}}));

}  // namespace
