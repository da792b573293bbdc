// LibMoveTest.cpp: assignments between every kind of value and destination (MOVE?xy), and the
// control-flow macros (labels, GOTO, GOSUB/RETURN), checked in gpsim.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

using namespace qlxlib;

namespace {

// Every source kind into every destination kind and bank: bytes keep the low 8 bits, bits
// bit 0, words take bytes and bits zero-extended. Source and destination lie in other banks and
// in the same bank (where a bit is copied by two bit tests), on each core.
class LibMove : public ::testing::TestWithParam<const char*> {};

TEST_P(LibMove, EveryKindIntoEveryKindAndBank) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const unsigned values[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x1234, 0xFFFE, 0xFFFF, 0x8081};
    std::vector<OpCase> cases;
    size_t rotation = 0;
    for (char s : std::string("BWTC"))
        for (char d : std::string("BWT"))
            for (int j = 0; j < 9; ++j, ++rotation) {
                OpCase c;
                c.op = "MOVE";
                const int bank = static_cast<int>(rotation % 3);
                c.inputs = {{s, Reduce(s, values[rotation % std::size(values)]), bank}};
                c.destKind = d;
                c.destBank = j < 6 ? (bank + 1 + j / 3) % 3 : bank;
                c.expected = Reduce(d, c.inputs[0].value);
                cases.push_back(c);
            }
    auto failures = RunCases(cases, GetParam());
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, LibMove, ::testing::Values("16F628A", "16F1825", "18F452"));

// Labels, jumps forward and back, and a subroutine call that returns.
TEST(LibControl, GotoGosubReturn) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    Program p;
    const Var& n = p.AddVar("N", 'B', 0x20);
    const Var& trace = p.AddVar("TRACE", 'W', 0xA0);
    p.Set(n, 0);
    p.Set(trace, 0);
    p.Code("GOTO?L\t_START");
    p.Label("SUB");
    p.Code("ADD?WCW\t_TRACE, 00100h, _TRACE");
    p.Code("RETURN?\t");
    p.Label("START");
    p.Label("LOOP");
    p.Code("ADD?BCB\t_N, 001h, _N");
    p.Code("GOSUB?L\t_SUB");
    p.Code("CMPLT?BCL\t_N, 003h, _LOOP");
    p.Code("ADD?WCW\t_TRACE, 001h, _TRACE");
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), {0x20, 0xA0, 0xA1});
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    EXPECT_EQ(ValueAt(sim, 0, n), 3u);
    EXPECT_EQ(ValueAt(sim, 0, trace), 0x0301u);
}

// END disables interrupts and sleeps; the program gets no further.
TEST(LibControl, EndSleepsForEver) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    Program p;
    const Var& after = p.AddVar("AFTER", 'B', 0x20);
    p.Set(after, 1);
    p.Code("END?\t");
    p.Code("MOVE?CB\t002h, _AFTER");
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), {0x20}, 200000);
    EXPECT_TRUE(sim.ram.empty()) << "the checkpoint after END was reached";
    EXPECT_NE(sim.output.find("sleep"), std::string::npos);
}

}  // namespace
