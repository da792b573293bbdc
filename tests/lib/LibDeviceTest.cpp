// LibDeviceTest.cpp: the core macros on the 16F84A (two banks, 1K words) and the 16F877A (four
// banks, four code pages), including jumps, calls and conditional jumps across code pages.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

using namespace qlxlib;

namespace {

const std::vector<std::pair<unsigned, unsigned>> kPairs = {
    {0x1234, 0xFEDC}, {0x00FF, 0x0001}, {0x0000, 0x0000}, {0x8000, 0x7FFF}, {0x0102, 0x0201}, {0x00C8, 0x0037},
};

class OtherDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(OtherDevice, CoreOperatorsAndJumps) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string device = GetParam();
    std::vector<OpCase> cases;
    for (auto [op, f] : std::vector<std::pair<std::string, unsigned (*)(unsigned, unsigned)>>{
             {"ADD", [](unsigned a, unsigned b) { return (a + b) & 0xFFFF; }},
             {"SUB", [](unsigned a, unsigned b) { return (a - b) & 0xFFFF; }},
             {"MUL", [](unsigned a, unsigned b) { return (a * b) & 0xFFFF; }},
             {"DIV", [](unsigned a, unsigned b) { return b ? a / b : 0xFFFFu; }},
             {"CMPLT", [](unsigned a, unsigned b) { return a < b ? 1u : 0u; }}}) {
        for (OpCase c : BinaryCases(op, f, kPairs)) {
            if (c.inputs[0].kind == 'T' || c.inputs[1].kind == 'T') continue;  // covered on the 16F628A
            if (device == "16F877A")
                for (CaseOperand& o : c.inputs) o.bank += 1;  // banks 1..3
            if (device == "16F877A") c.destBank += 1;
            cases.push_back(c);
        }
    }
    for (OpCase& c : cases)
        if (c.op == "CMPLT" && c.destKind == 'B') c.destKind = 'L';
    auto failures = RunCases(cases, device, device == "16F84A" ? 16 : 40);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, OtherDevice, ::testing::Values("16F84A", "16F877A"),
                         [](const auto& info) { return std::string(info.param); });

// On the 16F877A: GOSUB into the second code page and back, GOTO there, and a conditional jump
// from there back into the first page; local jumps after each must stay in their page.
TEST(LibPages, JumpsAndCallsAcrossCodePages) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    Program p("16F877A");
    const Var& n = p.AddVar("N", 'B', 0x20);
    p.Set(n, 0);
    p.Code("GOSUB?L\t_FAR");
    p.Code("ADD?BCB\t_N, 001h, _N");
    p.Code("CMPEQ?BCL\t_N, 002h, _OK");
    p.Code("MOVE?CB\t0FFh, _N");
    p.Label("OK");
    p.Code("GOTO?L\t_P1");
    p.Label("BACK");
    p.Code("CMPEQ?BCL\t_N, 012h, _FINE");
    p.Code("MOVE?CB\t0EEh, _N");
    p.Label("FINE");
    p.Checkpoint();
    p.Code("GOTO?L\t_QLXTESTEND");
    p.Code("ORG\t0x0900");
    p.Label("FAR");
    p.Code("ADD?BCB\t_N, 001h, _N");
    p.Code("RETURN?\t");
    p.Label("P1");
    p.Code("ADD?BCB\t_N, 010h, _N");
    p.Code("CMPEQ?BCL\t_N, 012h, _BACK");
    p.Code("MOVE?CB\t0DDh, _N");
    p.Code("GOTO?L\t_BACK");
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), {0x20});
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    EXPECT_EQ(ValueAt(sim, 0, n), 0x12u);
}

}  // namespace
