// Compiler labels past L99999: the labels that the lowering builders place as nodes and pass as
// operands are written bare like the five-digit ones, and never get the "_" of a user label.
#include "CommandLoweringSupport.h"

namespace qlx::test {
namespace {

class LabelsPastFiveDigits : public LoweringTest {
protected:
    void SetUp() override {
        LoweringTest::SetUp();
        for (int i = 0; i < 99999; ++i) NewLabel();  // the next label is 100000
    }
};

TEST_F(LabelsPastFiveDigits, LookupEndLabel) {
    const std::string lines = Generate(BuildLookup(TK_LOOKUP, V("I"), Numbers(2), V("V"), 0, 7));
    EXPECT_EQ(lines, Code({"\tLOOKUP?WCLB\t_I, 002h, L100000, _V", "\tLURET?C\t000h", "\tLURET?C\t001h", "",
                           "\tLABEL?L\tL100000\t"}));
    EXPECT_EQ(Messages(), "");
}

TEST_F(LabelsPastFiveDigits, BranchEndLabelBesideUserLabels) {
    const std::string lines =
        Generate(BuildBranch(TK_BRANCH, V("I"), ListOf({UserLabel("first"), UserLabel("second")}), 7));
    EXPECT_EQ(lines, Code({"\tBRANCH?WCL\t_I, 002h, L100000", "\tBRGOTO?L\t_first", "\tBRGOTO?L\t_second", "",
                           "\tLABEL?L\tL100000\t"}));
}

// A program may name labels of its own like the compiler's (L100000, L00005, L0OP): they keep
// the "_" of user labels, and the compiler's label of that number stays a separate place.
class UserLabelSpeltLikeCompilerLabel : public LabelsPastFiveDigits,
                                        public ::testing::WithParamInterface<const char*> {};

TEST_P(UserLabelSpeltLikeCompilerLabel, StaysApart) {
    const std::string name = GetParam();
    Symbol* user = g_symbols.FindOrInsert(name, LABELNAME);
    const std::string lines =
        Generate(Program({MakeLabelDef(user, false), BuildLookup(TK_LOOKUP, V("I"), Numbers(1), V("V"), 0, 7),
                          BuildCommand(TK_GOTO, {MakeLabelLeaf(user)}), MakeCompilerLabelDef(5),
                          BuildCommand(TK_GOTO, {MakeCompilerLabelLeaf(5)})}));
    EXPECT_EQ(lines, Code({"", "\tLABEL?L\t_" + name + "\t", "\tLOOKUP?WCLB\t_I, 001h, L100000, _V",
                           "\tLURET?C\t000h", "", "\tLABEL?L\tL100000\t", "\tGOTO?L\t_" + name, "",
                           "\tLABEL?L\tL00005\t", "\tGOTO?L\tL00005"}));
}

INSTANTIATE_TEST_SUITE_P(Names, UserLabelSpeltLikeCompilerLabel,
                         ::testing::Values("L100000", "L00005", "L0OP", "l00005"));

}  // namespace
}  // namespace qlx::test
