// A PIC16F877A program of more than 2K words compiled by qlx and run in gpsim: a loop whose body
// runs on from code page 0 into page 1 (with comparisons whose code jumps inside the macro), and
// jumps, calls and returns between the pages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

constexpr int kBodyStatements = 250;  // about 14 words each: the loop body spans page 0 and 1

// Statement k of the loop body.
enum class Body { CountC, CompareIntoE, AddBToA };
Body BodyStatement(int k) { return k % 10 == 0 ? Body::CountC : k % 3 == 0 ? Body::CompareIntoE : Body::AddBToA; }

std::string Program() {
    std::ostringstream s;
    s << "A VAR WORD\nB VAR WORD BANK1\nC VAR BYTE BANK3\nCALLS VAR BYTE BANK2\nI VAR BYTE\n"
         "SKIPPED VAR BYTE BANK1\nD VAR BYTE BANK2\nE VAR WORD BANK1\n"
         "GOTO start\n"
         "near:\n    CALLS = CALLS + 1\n    RETURN\n"
         "start:\nB = 1\nD = 5\nGOSUB far\nFOR I = 1 TO 3\n";
    for (int k = 0; k < kBodyStatements; ++k) {
        switch (BodyStatement(k)) {
            case Body::CountC: s << "    C = C + 1\n"; break;
            case Body::CompareIntoE: s << "    E = E + (A > D)\n"; break;
            case Body::AddBToA: s << "    A = A + B\n"; break;
        }
    }
    s << "NEXT I\n"
         "IF A > 0 THEN GOTO past\nSKIPPED = 99\npast:\n"
         "GOSUB far\n"
         "done:\nEND\n"
         "far:\n    GOSUB near\n    RETURN\n";
    return s.str();
}

TEST(CodePagesRun, JumpsCallsAndLoopsAcrossCodePagesOfThe16F877A) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "pages", Program(), "16F877A");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
    // The layout the test is about: the subroutine near and the loop start in page 0, the
    // subroutine far and the forward jump's target in a later page (from address 0x800).
    EXPECT_LT(b.At("_near").address, 0x800);
    EXPECT_LT(b.At("_start").address, 0x800);
    EXPECT_GE(b.At("_past").address, 0x800);
    EXPECT_GE(b.At("_far").address, 0x800);

    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    unsigned a = 0, c = 0, e = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k < kBodyStatements; ++k) {
            switch (BodyStatement(k)) {
                case Body::CountC: ++c; break;
                case Body::CompareIntoE: e += a > 5 ? 1 : 0; break;
                case Body::AddBToA: ++a; break;
            }
        }
    }
    EXPECT_EQ(ValueOf(ram, b.At("_A"), 'W'), a) << "every statement of the loop body ran three times";
    EXPECT_EQ(ValueOf(ram, b.At("_C"), 'B'), c);
    EXPECT_EQ(ValueOf(ram, b.At("_E"), 'W'), e) << "comparisons on both sides of the page boundary";
    EXPECT_EQ(ValueOf(ram, b.At("_CALLS"), 'B'), 2u) << "page 0 -> far in page 1 -> near in page 0, twice";
    EXPECT_EQ(ValueOf(ram, b.At("_SKIPPED"), 'B'), 0u) << "the IF jumped across the page boundary";
}

}  // namespace
}  // namespace qlx::e2e
