// The refusals of the lowering builders: each table's limit (the largest list accepted, one
// more refused), outputs and operands of the wrong kind, and that Pass 1 builds nothing.
#include "CommandLoweringSupport.h"

namespace qlx::test {
namespace {

// One row per builder whose list has an upper bound. The table is filled during static
// initialisation, before a fixture has declared any symbol, so a row holds a function that builds
// the tree later instead of the tree itself. As a plain function pointer it accepts only lambdas
// that capture nothing.
struct LimitCase {
    const char* name;
    int limit;
    TreeNode* (*build)(int count);  // the command with a list of `count` elements
    const char* message;            // the refusal of limit + 1 elements
};

// GoogleTest finds this overload through the argument's namespace and uses it to name the
// parameter in its output; without it the struct would be dumped as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ListLimit : public LoweringTest, public ::testing::WithParamInterface<LimitCase> {};

// Both sides of the boundary run in one test. For XOUT, 85 items must build and generate without a
// message, and 86 must come back as an empty statement.
TEST_P(ListLimit, TakesTheLimitAndRefusesOneMore) {
    const LimitCase& c = GetParam();
    At(7);
    TreeNode* accepted = c.build(c.limit);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(accepted, nullptr);
    EXPECT_NE(accepted->nOp, ST_EMPTY);
    // The accepted list is also typed and written, so a limit that is raised must hold for the
    // later stages as well as for the builder.
    Generate(accepted);
    EXPECT_EQ(Messages(), "");

    TreeNode* refused = c.build(c.limit + 1);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->nOp, ST_EMPTY);
    // The whole message text is compared, so a second message, or one left by the accepted list,
    // fails here. The 7 is the line number that each row passes as the builder's last argument.
    EXPECT_EQ(Messages(), std::string("\nT.BAS\tERROR Line 7: ") + c.message);
    EXPECT_EQ(g_writer.ErrorCount(), 1);
}

// Each item carries an explicit bit count of 8, as in 0\8, 1\8, 2\8, so the limit is tried on
// items that have a value hanging from them.
TreeNode* ShiftItems(int count) {
    std::vector<TreeNode*> items;
    for (int i = 0; i < count; ++i) items.push_back(Backslash(N(static_cast<uint16_t>(i)), N(8)));
    return ListOf(items);
}

// Two labels alternate, starting with "second" at index 0. The limit applies to list entries and
// not to distinct labels, so repeats are enough to reach 256.
TreeNode* Labels(int count) {
    std::vector<TreeNode*> labels;
    for (int i = 0; i < count; ++i) labels.push_back(UserLabel(i % 2 ? "first" : "second"));
    return ListOf(labels);
}

// Word and byte variables alternate, W first, because the input commands need something they can
// store into; number leaves would not do as targets.
TreeNode* Variables(int count) {
    std::vector<TreeNode*> vars;
    for (int i = 0; i < count; ++i) vars.push_back(V(i % 2 ? "B" : "W"));
    return ListOf(vars);
}

// The limits differ by command: 85 for XOUT, 128 for the shift commands and 256 for the others.
// LOOKUP and LOOKDOWN2 share one message text. I2C has two rows because its address list and its
// data list are each bounded; the address row passes a single data item so that only the address
// list can be refused.
const LimitCase kLimitCases[] = {
    {"Lookup", 256, [](int n) { return BuildLookup(TK_LOOKUP, V("I"), Numbers(n), V("V"), 0, 7); },
     "Maximum (256) parameters exceeded in LOOKUP / LOOKDOWN."},
    {"Lookdown2", 256, [](int n) { return BuildLookup(TK_LOOKDOWN2, V("I"), Numbers(n), V("V"), 3, 7); },
     "Maximum (256) parameters exceeded in LOOKUP / LOOKDOWN."},
    {"Shiftout", 128, [](int n) { return BuildShift(TK_SHIFTOUT, N(1), N(2), N(0), ShiftItems(n), 7); },
     "Maximum (128) list items exceeded in SHIFTOUT."},
    {"Shiftin", 128, [](int n) { return BuildShift(TK_SHIFTIN, N(1), N(2), N(0), Variables(n), 7); },
     "Maximum (128) list items exceeded in SHIFTIN."},
    {"Xout", 85, [](int n) { return BuildXout(TK_XOUT, N(1), N(2), Numbers(n), 7); },
     "Maximum (85) list items exceeded in XOUT."},
    {"Sound", 256, [](int n) { return BuildSound(N(1), Numbers(n), 7); },
     "Maximum (256) list items exceeded in SOUND."},
    {"Dtmfout", 256, [](int n) { return BuildDtmf(N(1), nullptr, nullptr, Numbers(n), 7); },
     "Maximum (256) list items exceeded in DTMFOUT."},
    {"Branch", 256, [](int n) { return BuildBranch(TK_BRANCH, V("I"), Labels(n), 7); },
     "Maximum (256) list items exceeded in BRANCH."},
    {"Branchl", 256, [](int n) { return BuildBranch(TK_BRANCHL, V("I"), Labels(n), 7); },
     "Maximum (256) list items exceeded in BRANCHL."},
    {"Lcdin", 256, [](int n) { return BuildLcdin(TK_LCDIN, nullptr, Variables(n), 7); },
     "Maximum (256) list items exceeded in LCDIN."},
    {"Xin", 256, [](int n) { return BuildXin(TK_XIN, N(1), N(2), nullptr, Variables(n), 7); },
     "Maximum (256) list items exceeded in XIN."},
    {"Pokecode", 256, [](int n) { return BuildPokecode(TK_POKECODE, Numbers(n), 7); },
     "Maximum (256) list items exceeded in POKECODE."},
    {"I2creadData", 256,
     [](int n) { return BuildI2c(TK_I2CREAD, N(1), N(2), N(3), nullptr, Variables(n), nullptr, 7); },
     "Maximum (256) list items exceeded in I2CREAD."},
    {"I2cwriteAddress", 256,
     [](int n) { return BuildI2c(TK_I2CWRITE, N(1), N(2), N(3), Numbers(n), N(0), nullptr, 7); },
     "Maximum (256) list items exceeded in I2CWRITE."},
};

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Builders, ListLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    TreeNode* (*build)();
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public LoweringTest, public ::testing::WithParamInterface<RefusalCase> {};

// Nothing is generated here: the message and the error count must already be there when the
// builder returns. The result is an empty statement and not null, which is what the builders
// return in Pass 1.
TEST_P(Refusal, ReportsAndBuildsAnEmptyStatement) {
    const RefusalCase& c = GetParam();
    TreeNode* result = c.build();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->nOp, ST_EMPTY);
    EXPECT_EQ(Messages(), std::string("\nT.BAS\tERROR Line 7: ") + c.message);
    EXPECT_EQ(g_writer.ErrorCount(), 1);
}

// Several rows have an accepted twin among the lowering cases. A count of 8 is fine for USBOUT,
// which only reads it, but not for USBIN, which stores into it. SHIFTIN can fill an array element,
// LOOKUP2 can not. B\4\1 has one value too many for SHIFTOUT, while XOUT takes three-part items.
const RefusalCase kRefusalCases[] = {
    {"LookupOutputConstant", [] { return BuildLookup(TK_LOOKUP, V("I"), N(1), N(3), 0, 7); },
     "Output parameter must be a variable."},
    {"Lookup2OutputArrayElement",
     [] { return BuildLookup(TK_LOOKUP2, V("I"), N(1), Element("WARR", V("I")), 0, 7); },
     "Output parameter must be a variable."},
    {"PokecodeWithoutItems", [] { return BuildPokecode(TK_POKECODE, nullptr, 7); },
     "POKECODE Requires at least one parameter."},
    {"PokecodeReservedSpace",
     [] {
         // The reserve node stands behind an ordinary value, so the list is not empty and the
         // refusal can only come from the reserved space.
         TreeNode* reserve = NewNode(ST_DATARESERVE);
         reserve->pnLeft = N(4);
         return BuildPokecode(TK_POKECODE, List({N(1), reserve}), 7);
     },
     "POKECODE can not leave code locations unwritten."},
    {"UsbBufferWordVariable", [] { return BuildUsb(TK_USBOUT, N(1), V("W"), N(8), nullptr, nullptr, 7); },
     "Parameter #2 must be a byte variable or byte array."},
    {"UsbBufferByteArrayElement",
     [] { return BuildUsb(TK_USBIN, N(1), Element("BARR", V("I")), V("B"), nullptr, nullptr, 7); },
     "Parameter #2 must be a byte variable or byte array."},
    {"UsbinCountConstant", [] { return BuildUsb(TK_USBIN, N(1), V("BUF"), N(8), nullptr, nullptr, 7); },
     "Parameter #3 must be a variable."},
    {"ShiftoutThirdValue",
     [] { return BuildShift(TK_SHIFTOUT, N(1), N(2), N(0), Backslash(V("B"), Backslash(N(4), N(1))), 7); },
     "SHIFTOUT takes one bit count per item."},
};

INSTANTIATE_TEST_SUITE_P(Builders, Refusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoweringTest, LookupSkipsTheHoleOfAMissingConstant) {
    // LOOKUP I, [,3], V: the parser reported the empty element and built the pair all the same.
    TreeNode* values = MakePair(ST_LIST, nullptr, N(3));
    // The count operand must be 001h, matching the single LURET line; counting the hole would
    // announce two entries for a table that holds one.
    const std::string lines = Generate(BuildLookup(TK_LOOKUP, V("I"), values, V("V"), 0, 7));
    EXPECT_EQ(lines, Code({"\tLOOKUP?WCLB\t_I, 001h, L00001, _V", "\tLURET?C\t003h", "", "\tLABEL?L\tL00001\t"}));
}

TEST_F(LoweringTest, PassOneBuildsNothingAndTakesNoLabel) {
    // Pass numbers start at 0, so this is Pass 1, and 1 below is the second pass.
    g_ctx.nPass = 0;
    TreeNode* a = V("B");
    EXPECT_EQ(BuildButton(a, a, a, a, a, a, nullptr), nullptr);
    EXPECT_EQ(BuildFreqout(a, a, a, nullptr), nullptr);
    EXPECT_EQ(BuildShift(TK_SHIFTOUT, a, a, a, a, 1), nullptr);
    EXPECT_EQ(BuildDtmf(a, nullptr, nullptr, a, 1), nullptr);
    EXPECT_EQ(BuildSound(a, a, 1), nullptr);
    EXPECT_EQ(BuildBranch(TK_BRANCH, a, UserLabel("first"), 1), nullptr);
    // From here several calls carry operands that are refused in the second pass: a constant as
    // LOOKUP output, POKECODE without items, a constant as USB buffer, STR on a bit variable. The
    // empty message text below therefore also proves that the pass is tested before the operands.
    EXPECT_EQ(BuildLookup(TK_LOOKUP, a, a, N(1), 0, 1), nullptr);
    EXPECT_EQ(BuildLcdin(TK_LCDIN, nullptr, a, 1), nullptr);
    EXPECT_EQ(BuildPokecode(TK_POKECODE, nullptr, 1), nullptr);
    EXPECT_EQ(BuildUsb(TK_USBIN, a, N(1), N(1), nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(BuildI2c(TK_I2CREAD, a, a, a, nullptr, Str(V("LED")), nullptr, 1), nullptr);
    EXPECT_EQ(BuildXin(TK_XIN, a, a, nullptr, a, 1), nullptr);
    EXPECT_EQ(BuildXout(TK_XOUT, a, a, a, 1), nullptr);
    EXPECT_EQ(Messages(), "");

    // The table built now must get L00001. A higher number would mean that one of the Pass 1 calls
    // had taken a label, which would shift the numbering of the real code.
    g_ctx.nPass = 1;
    const std::string lines = Generate(BuildBranch(TK_BRANCH, a, UserLabel("first"), 1));
    EXPECT_NE(lines.find("BRANCH?BCL\t_B, 001h, L00001"), std::string::npos);
}

}  // namespace
}  // namespace qlx::test
