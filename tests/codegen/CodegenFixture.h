// Test fixture of the code generator: a fresh compile state with the keyword tables loaded,
// symbols declared as the declarations would, trees built through the builders, and the code.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "codegen/Builders.h"
#include "codegen/CodeWalk.h"
#include "codegen/ControlFlow.h"
#include "codegen/Eval.h"
#include "codegen/TreeNode.h"
#include "codegen/Typing.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/Keywords.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx::test {

// New nodes take this line of T.BAS, as the parser stamps the scanner's line.
inline void At(int line) { SetBuildPosition(line, nullptr, "T.BAS"); }

inline Symbol* Declare(const std::string& name, uint32_t flags, int count = 1) {
    Symbol* sym = g_symbols.FindOrInsert(name, VARNAME);
    sym->nKind = VARNAME;
    sym->nFlags = flags;
    sym->nCount = count;
    return sym;
}
inline TreeNode* V(const std::string& name) { return MakeVariable(g_symbols.Find(name)); }
inline TreeNode* N(uint16_t value) { return MakeNumber(value); }
inline TreeNode* Op(int nOp, TreeNode* left, TreeNode* right) { return MakePair(nOp, left, right); }
inline TreeNode* Unary(int nOp, TreeNode* operand) { return BuildUnary(nOp, operand); }
inline TreeNode* Element(const std::string& array, TreeNode* index) {
    return MakePair(OP_AOUT, V(array), index);
}
inline TreeNode* Assign(TreeNode* target, TreeNode* value) { return MakePair(ST_ASSIGN, target, value); }
inline TreeNode* Statement(int kind, TreeNode* left = nullptr) {
    TreeNode* node = NewNode(kind);
    node->pnLeft = left;
    return node;
}
inline TreeNode* UserLabel(const std::string& name) {
    return MakeLabelLeaf(g_symbols.FindOrInsert(name, LABELNAME));
}
inline TreeNode* List(std::initializer_list<TreeNode*> items) {
    TreeNode* list = nullptr;
    for (TreeNode* item : items) list = list ? MakePair(ST_LIST, list, item) : item;
    return list;
}
// Statements chained as the program rule does: ((s1 ; s2) ; s3).
inline TreeNode* Program(std::initializer_list<TreeNode*> statements) {
    TreeNode* root = nullptr;
    for (TreeNode* s : statements) root = root ? MakePair(ST_SEQUENCE, root, s) : s;
    return root;
}

// The code section made of these lines: the walk starts with a newline and every line
// begins with its own.
inline std::string Code(std::initializer_list<std::string> lines) {
    std::string text = "\n";
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

// A table case: a tree, the code lines it must give and the number of word temporaries it needs.
struct CodeCase {
    const char* name;
    TreeNode* (*build)();
    std::vector<std::string> lines;
    int temporaries;
};
inline void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class CodegenTest : public ::testing::Test {
protected:
    // Fresh streams on every SetUp, so that a table of cases can start each case anew.
    void SetUp() override {
        ResetAllState();
        ASSERT_EQ(LoadKeywordTables(), 0);
        output = std::make_unique<TempStream>();
        messages = std::make_unique<TempStream>();
        g_writer.AttachOutput(output->get());
        g_writer.AttachMessages(messages->get());
        g_ctx.nPass = 1;
        g_ctx.wFlags = FLAG_FOLD_CONSTANTS;
        g_ctx.pszSource = "T.BAS";
        At(1);
    }
    void TearDown() override { ResetAllState(); }

public:
    // Types and walks the tree; returns the code section written.
    std::string Generate(TreeNode* root) {
        highestTemp = TypeProgram(root);
        GenCode(root);
        return output->Contents();
    }
    std::string Messages() const { return messages->Contents(); }
    // The case's tree gives exactly its lines, needs its temporaries, and reports nothing.
    void ExpectCase(const CodeCase& c) {
        std::string expected = "\n";
        for (const std::string& line : c.lines) expected += "\n" + line;
        EXPECT_EQ(Generate(c.build()), expected);
        EXPECT_EQ(highestTemp, c.temporaries);
        EXPECT_EQ(Messages(), "");
    }
    static int Uses(const std::string& macro) {
        const Symbol* sym = g_symbols.Find(macro);
        return sym != nullptr && sym->nKind == MACRONAME ? sym->nUses : 0;
    }

    std::unique_ptr<TempStream> output;
    std::unique_ptr<TempStream> messages;
    int highestTemp = -1;
};

}  // namespace qlx::test
