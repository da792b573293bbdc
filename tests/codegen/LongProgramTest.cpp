// Programs of hundreds of thousands of statements: the typing pass and the code walk follow the
// statement chain in loops, so its length is bounded by memory and not by the stack.
#include "CodegenFixture.h"

namespace qlx::test {
namespace {

constexpr int kStatements = 300000;  // several times what a recursive walk survived

class LongProgram : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        for (const char* w : {"A", "B", "X"}) Declare(w, TYPE_WORD);
    }
    // X = A + n: one temporary per statement, given back before the next one.
    static TreeNode* Numbered(int n) { return Assign(V("X"), Op(OP_ADD, V("A"), N(static_cast<uint16_t>(n)))); }
    static void Check(const std::string& code) {
        std::size_t lines = 0;
        for (std::size_t at = code.find("ADD?WCW"); at != std::string::npos; at = code.find("ADD?WCW", at + 1)) ++lines;
        EXPECT_EQ(lines, static_cast<std::size_t>(kStatements));
        // In source order from the first statement to the last.
        EXPECT_EQ(code.find("\tADD?WCW\t_A, 000h, _X"), 2u) << code.substr(0, 80);
        const std::string tail = "\tADD?WCW\t_A, 093DFh, _X";  // the number of the last one, 299999
        EXPECT_EQ(code.rfind(tail), code.size() - tail.size());
    }
};

TEST_F(LongProgram, ChainBuiltToTheLeftAsTheParserDoes) {
    TreeNode* root = Numbered(0);
    for (int n = 1; n < kStatements; ++n) root = MakePair(ST_SEQUENCE, root, Numbered(n));
    const std::string code = Generate(root);
    Check(code);
    EXPECT_EQ(highestTemp, 0);
}

TEST_F(LongProgram, ChainBuiltToTheRightOfListsAndSequences) {
    TreeNode* root = nullptr;
    for (int n = kStatements - 1; n >= 0; --n) {
        TreeNode* statement = Numbered(n);
        root = root ? MakePair(n % 2 ? ST_LIST : ST_SEQUENCE, statement, root) : statement;
    }
    const std::string code = Generate(root);
    Check(code);
}

}  // namespace
}  // namespace qlx::test
