// LibMacroCoverageTest.cpp: the generated QLX14.MAC against the compiler's own tables: every
// operator name the code generator can write, with every operand kind it can give each
// position, and every command name of the keyword and internal-name tables has its blocks.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "codegen/Operands.h"
#include "codegen/TreeNode.h"
#include "diagnostics/AsmWriter.h"
#include "driver/GlobalState.h"
#include "frontend/Keywords.h"
#include "frontend/TokenNumbers.h"
#include "symbols/SymbolTable.h"

using namespace qlxlib;

namespace {

// Operand kinds the code generator writes: a value is a variable of any type, a temporary
// (word, or byte for conditions and byte array elements) or a constant; a place that receives
// a result is a variable or a temporary.
const std::string kValue = "BWTC";
const std::string kDest = "BWT";

std::set<std::string> BlockNames() {
    std::vector<std::string> errors;
    std::set<std::string> names;
    for (const auto& entry : MacroBlocks(ReadText(LibDir() + "/QLX14.MAC"), &errors)) names.insert(entry.first);
    EXPECT_TRUE(errors.empty()) << Join(errors);
    return names;
}

std::vector<std::string> Combinations(const std::vector<std::string>& positions) {
    std::vector<std::string> combos = {""};
    for (const std::string& set : positions) {
        std::vector<std::string> next;
        for (const std::string& prefix : combos)
            for (char k : set) next.push_back(prefix + k);
        combos = std::move(next);
    }
    return combos;
}

class LibMacroCoverage : public ::testing::Test {
protected:
    void SetUp() override {
        qlx::ResetAllState();
        ASSERT_EQ(qlx::LoadKeywordTables(), 0);
        blocks = BlockNames();
        ASSERT_FALSE(blocks.empty());
    }
    void TearDown() override { qlx::ResetAllState(); }

    std::set<std::string> blocks;
};

// The operator names are what OpName gives for a node kind; OpName stops the compile for the
// kinds that are no operators. Operand positions follow the code generator: operators write
// their operands and then the destination (GenOperator), comparisons may jump to a label
// instead (ConditionJump), CMPT and CMPF only jump, FOR steps jump to the loop's test, AIN
// stores a value into array[index] and AOUT loads array[index] (GenArrayStore).
TEST_F(LibMacroCoverage, EveryOperatorNameWithEveryOperandKind) {
    FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    FILE* previous = qlx::g_writer.AttachMessages(sink);
    std::map<std::string, std::vector<std::string>> operators;
    for (int nOp = 0; nOp < qlx::kFirstBadNodeKind; ++nOp) {
        std::string name;
        try {
            name = qlx::OpName(nOp);
        } catch (const qlx::FatalError&) {
            continue;
        }
        std::vector<std::string> positions;
        const bool unary = qlx::IsUnaryOperator(nOp);
        if (nOp == qlx::OP_AIN)
            positions = {kValue, kDest, kValue};
        else if (nOp == qlx::OP_AOUT)
            positions = {kDest, kValue, kDest};
        else if (nOp == qlx::OP_NEXTSTEP || nOp == qlx::OP_NEXTM)
            positions = {kDest, kValue, "L"};
        else if (nOp == qlx::OP_CMPT || nOp == qlx::OP_CMPF)
            positions = {kValue, "L"};
        else if (unary)
            positions = {kValue, qlx::IsComparison(nOp) ? kDest + "L" : kDest};
        else
            positions = {kValue, kValue, qlx::IsComparison(nOp) ? kDest + "L" : kDest};
        operators[name] = positions;
    }
    qlx::g_writer.AttachMessages(previous);
    std::fclose(sink);

    // The operator kinds of the language, so the loop above cannot pass by finding none.
    EXPECT_GE(operators.size(), 45u);
    EXPECT_TRUE(operators.count("ADD") && operators.count("CMPGE") && operators.count("AIN") && operators.count("NEXT"));
    // Assignments of a value to a variable (GenAssignment) and the fixed names.
    operators["MOVE"] = {kValue, kDest};
    std::vector<std::string> missing;
    for (const auto& [name, positions] : operators)
        for (const std::string& kinds : Combinations(positions))
            if (!blocks.count(name + "?" + kinds)) missing.push_back(name + "?" + kinds);
    for (const char* fixed : {"LABEL?L", "GOTO?L", "ASM?", "ENDASM?"})
        if (!blocks.count(fixed)) missing.push_back(fixed);
    EXPECT_TRUE(missing.empty()) << missing.size() << " operator macros without a block:\n" << Join(missing, 40);
}

// Token constants of a section of frontend/TokenNumbers.h: the command codes of the main table
// are the tokens of its command sections.
std::vector<int> SectionTokens(const std::string& header, const std::string& section) {
    std::vector<int> tokens;
    const size_t start = header.find("// --- " + section);
    if (start == std::string::npos) return tokens;
    const size_t end = header.find("// ---", start + 6);
    std::istringstream in(header.substr(start, end == std::string::npos ? std::string::npos : end - start));
    static const std::regex constant(R"(constexpr int TK_\w+ = (\d+);)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, constant)) tokens.push_back(std::stoi(m[1]));
    return tokens;
}

// Kinds of one operand position over all blocks of one name and operand count.
using Positions = std::vector<std::set<char>>;

// Every command name has blocks, and for each operand count they are the full product of one
// kind set per position: a constant, a label, a place (B W T) or a value (B W T C); so no
// operand kind the code generator can give a position is left without its block.
TEST_F(LibMacroCoverage, EveryCommandNameOfTheTablesHasItsBlocks) {
    std::set<std::string> names;
    // Internal names (lowered commands, steps of formatted I/O). COMMANDX names the command
    // statement itself and NEXTX the FOR step, written with its operator name NEXT.
    qlx::g_commands.ForEach([&names](qlx::Symbol& s) {
        if (s.nKind != qlx::TK_COMMANDX && s.nKind != qlx::TK_NEXTX) names.insert(s.pszName);
        return 0;
    });
    EXPECT_GT(names.size(), 100u);
    // The command words of the main table, found by their tokens as Locate finds them. The item
    // words of the formatted I/O section (REP, STR, WAIT, ...) are modifiers, not commands.
    const std::string header = ReadText(std::string(QLX_SOURCE_DIR) + "/frontend/TokenNumbers.h");
    std::vector<int> tokens = SectionTokens(header, "Commands");
    for (int t : SectionTokens(header, "Formatted I/O commands"))
        if (t < qlx::TK_NUMFMT || t > qlx::TK_WAITSTRN) tokens.push_back(t);
    EXPECT_GT(tokens.size(), 70u);
    // Statements written as command macros though their words are reserved words.
    for (int t : {qlx::TK_CALL, qlx::TK_GOTO, qlx::TK_GOSUB, qlx::TK_ENABLE, qlx::TK_DISABLE, qlx::TK_RESUME})
        tokens.push_back(t);
    for (int t : tokens) {
        const qlx::Symbol* s = qlx::g_symbols.FindKind(t);
        if (s == nullptr) {
            ADD_FAILURE() << "no word has the command token " << t;
            continue;
        }
        names.insert(s->pszName);
    }

    std::map<std::string, std::map<size_t, Positions>> shapes;
    for (const std::string& block : blocks) {
        const size_t q = block.find('?');
        const std::string name = block.substr(0, q), kinds = block.substr(q + 1);
        Positions& p = shapes[name][kinds.size()];
        p.resize(kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i) p[i].insert(kinds[i]);
    }
    const std::set<std::set<char>> allowed = {{'C'}, {'L'}, {'B', 'W', 'T'}, {'B', 'W', 'T', 'C'}};
    std::vector<std::string> faults;
    for (const std::string& name : names) {
        auto it = shapes.find(name);
        if (it == shapes.end()) {
            faults.push_back(name + ": no block");
            continue;
        }
        for (const auto& [count, positions] : it->second) {
            std::vector<std::string> sets;
            for (const std::set<char>& kinds : positions) {
                if (!allowed.count(kinds)) faults.push_back(name + ": a position takes only " + std::string(kinds.begin(), kinds.end()));
                sets.emplace_back(kinds.begin(), kinds.end());
            }
            for (const std::string& kinds : Combinations(sets))
                if (!blocks.count(name + "?" + kinds)) faults.push_back(name + "?" + kinds + ": no block");
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Join(faults, 40);
}

}  // namespace
