// LibMacroCoverageTest.cpp: the generated QLX14.MAC against the compiler's own tables and
// builders: every operator name the code generator can write, with every operand kind it can
// give each position; every command name of the keyword and internal-name tables; and every
// macro the command lowering and formatted I/O builders make when their trees are written.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "codegen/CodegenFixture.h"
#include "codegen/CommandLowering.h"
#include "codegen/Operands.h"
#include "codegen/SerialLowering.h"
#include "codegen/SerialLoweringItems.h"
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

// ---- Macros the lowering and formatted I/O builders make ----------------------------------------

using qlx::TreeNode;
using Make = std::function<TreeNode*()>;

TreeNode* Var(const char* name) { return qlx::test::V(name); }
TreeNode* Num(uint16_t value) { return qlx::test::N(value); }
TreeNode* Label(const char* name = "LBL") { return qlx::test::UserLabel(name); }
TreeNode* Pair(TreeNode* a, TreeNode* b) { return qlx::MakePair(qlx::ST_LIST, a, b); }
// The parser's list chain of the elements.
TreeNode* ListOf(const std::vector<TreeNode*>& elements) {
    TreeNode* list = nullptr;
    for (TreeNode* element : elements) list = list ? Pair(list, element) : element;
    return list;
}
// An item list as the formatted I/O actions build it.
TreeNode* Items(const std::vector<TreeNode*>& items) {
    TreeNode* list = nullptr;
    for (TreeNode* item : items) list = qlx::AppendItems(list, item);
    return list;
}
// A value hanging from a list element after a backslash (a bit count, a key, a count).
TreeNode* Backslash(TreeNode* item, TreeNode* value) {
    item->pnDest = value;
    return item;
}
// An I2C data item written with STR, with its count when given.
TreeNode* Str(TreeNode* array, TreeNode* count = nullptr) {
    array->nMod = qlx::TK_STR;
    array->pnDest = count;
    return array;
}
TreeNode* Hash(TreeNode* item) {
    item->nMod = 1;
    return item;
}

// One node of every operand kind a value position gets: byte, word and bit variables, a
// constant, an expression (a word temporary), and elements of byte, word and bit arrays with a
// computed index (read into a byte or word temporary).
std::vector<Make> Values() {
    return {[] { return Var("BV"); },
            [] { return Var("WV"); },
            [] { return Var("TV"); },
            [] { return Num(5); },
            [] { return qlx::test::Op(qlx::OP_ADD, Var("WV"), Num(1)); },
            [] { return qlx::test::Element("BA", Var("I")); },
            [] { return qlx::test::Element("WA", Var("I")); },
            [] { return qlx::test::Element("TA", Var("I")); }};
}
// Places a value is read into: the variables of each kind and array elements (through a result
// temporary and an AIN store).
std::vector<Make> Places() {
    return {[] { return Var("BV"); },
            [] { return Var("WV"); },
            [] { return Var("TV"); },
            [] { return qlx::test::Element("BA", Var("I")); },
            [] { return qlx::test::Element("WA", Var("I")); },
            [] { return qlx::test::Element("TA", Var("I")); }};
}
std::vector<Make> Arrays() {
    return {[] { return Var("BA"); }, [] { return Var("WA"); }, [] { return Var("TA"); }};
}

// Statements made by the builders are written as the code walk writes them; every macro name
// the code generator registers on the way must have its block.
class BuilderMacros : public qlx::test::CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        qlx::test::Declare("BV", qlx::TYPE_BYTE);
        qlx::test::Declare("WV", qlx::TYPE_WORD);
        qlx::test::Declare("TV", qlx::TYPE_BIT);
        qlx::test::Declare("I", qlx::TYPE_WORD);
        qlx::test::Declare("BA", qlx::TYPE_BYTE | qlx::FLAG_ARRAY, 16);
        qlx::test::Declare("WA", qlx::TYPE_WORD | qlx::FLAG_ARRAY, 8);
        qlx::test::Declare("TA", qlx::TYPE_BIT | qlx::FLAG_ARRAY, 16);
        blocks = BlockNames();
        ASSERT_FALSE(blocks.empty());
    }

    void Write(TreeNode* statement) {
        ASSERT_NE(statement, nullptr);
        // Typed and walked as Generate does, without reading back the code written so far.
        try {
            qlx::TypeProgram(statement);
            qlx::GenCode(statement);
        } catch (const qlx::FatalError&) {
            FAIL() << "the code generator stopped:\n" << Messages().substr(0, 2000);
        }
        // Some forms are reported (STR of a bit array, number formats with OWIN and OWOUT)
        // and still lowered; the count starts again so that the error limit is not reached.
        qlx::g_writer.Reset();
        qlx::g_writer.AttachOutput(output->get());
        qlx::g_writer.AttachMessages(messages->get());
    }

    // The registered macro names, checked against the blocks; `samples` must be among them so
    // that the builders cannot pass by writing nothing.
    void ExpectBlocksForRegisteredMacros(size_t atLeast, std::initializer_list<const char*> samples) {
        std::set<std::string> made;
        qlx::g_symbols.ForEach([&made](qlx::Symbol& sym) {
            if (sym.nKind == qlx::MACRONAME) made.insert(sym.pszName);
            return 0;
        });
        EXPECT_GE(made.size(), atLeast);
        for (const char* sample : samples) EXPECT_TRUE(made.count(sample)) << sample << " was not written";
        std::vector<std::string> missing;
        for (const std::string& name : made)
            if (!blocks.count(name)) missing.push_back(name);
        EXPECT_TRUE(missing.empty()) << missing.size() << " macros written without a block:\n" << Join(missing, 60);
    }

    std::set<std::string> blocks;
};

// Every command of the lowering builders with every operand kind in each of its positions and
// its optional parts present and absent.
TEST_F(BuilderMacros, CommandLoweringBuilders) {
    using namespace qlx;
    for (const Make& v : Values()) {
        for (bool labelled : {true, false}) {
            auto label = [labelled] { return labelled ? Label() : nullptr; };
            for (const char* var : {"BV", "WV", "TV"}) Write(BuildButton(v(), v(), v(), v(), Var(var), v(), label()));
            Write(BuildUsb(TK_USBOUT, v(), Var("BA"), v(), label(), nullptr, 1));
            Write(BuildUsb(TK_USBIN, v(), Var("BV"), Var("WV"), label(), nullptr, 1));
            for (int cmd : {TK_I2CREAD, TK_I2CWRITE}) {
                const bool reading = cmd == TK_I2CREAD;
                std::vector<std::vector<TreeNode*>> dataLists = {{Str(Var("BA"), v()), Str(Var("WA"))},
                                                                 {Str(Var("TA")), Str(Var("BA"), v())}};
                if (reading)
                    for (const Make& place : Places()) dataLists.push_back({place(), Str(Var("WA"), v()), place()});
                else
                    dataLists.push_back({v(), Str(Var("BA")), v()});
                for (const std::vector<TreeNode*>& data : dataLists)
                    Write(BuildI2c(cmd, v(), v(), v(), ListOf({v(), v()}), ListOf(data), label(), 1));
            }
        }
        Write(BuildFreqout(v(), v(), v(), v()));
        Write(BuildFreqout(v(), v(), v(), nullptr));
        Write(BuildShift(TK_SHIFTOUT, v(), v(), v(), ListOf({Backslash(v(), v()), v()}), 1));
        Write(BuildDtmf(v(), v(), v(), ListOf({v(), v()}), 1));
        Write(BuildDtmf(v(), nullptr, nullptr, v(), 1));
        Write(BuildSound(v(), ListOf({v(), v(), v()}), 1));
        for (int cmd : {TK_BRANCH, TK_BRANCHL}) Write(BuildBranch(cmd, v(), ListOf({Label(), Label("TOUT")}), 1));
        for (const char* var : {"BV", "WV", "TV"}) {
            for (int cmd : {TK_LOOKUP, TK_LOOKDOWN}) Write(BuildLookup(cmd, v(), ListOf({Num(1), Num(300)}), Var(var), 0, 1));
            for (int cmd : {TK_LOOKUP2, TK_LOOKDOWN2}) Write(BuildLookup(cmd, v(), ListOf({v(), Num(2)}), Var(var), 3, 1));
        }
        Write(BuildLcdin(TK_LCDIN, v(), Var("BV"), 1));
        Write(BuildXout(TK_XOUT, v(), v(), ListOf({Backslash(v(), Backslash(v(), v())), v()}), 1));
        for (TreeNode* clause : {static_cast<TreeNode*>(nullptr), Pair(v(), Label()), Label()})
            Write(BuildXin(TK_XIN, v(), v(), clause, Var("WV"), 1));
    }
    for (const Make& place : Places()) {
        Write(BuildShift(TK_SHIFTIN, Num(1), Num(2), Num(0), ListOf({Backslash(place(), Num(8)), place()}), 1));
        Write(BuildLcdin(TK_LCDIN, nullptr, ListOf({place(), place()}), 1));
        Write(BuildXin(TK_XIN, Num(1), Num(2), Label(), place(), 1));
        for (TreeNode* label : {Label(), static_cast<TreeNode*>(nullptr)})
            Write(BuildUsb(TK_USBIN, Num(1), Var("BA"), place(), label, nullptr, 1));
    }
    TreeNode* location = NewNode(ST_LOCATION);
    location->pnLeft = Num(0x100);
    Write(BuildPokecode(TK_POKECODE, ListOf({Num(1), location, MakePair(ST_DATAREPEAT, Num(3), Num(2))}), 1));

    ExpectBlocksForRegisteredMacros(250, {"BUTTON?B", "BUTTON?WL", "FREQOUT?C", "FREQOUT?TT", "SHIFTIN?WC",
                                          "LOOKDOWN2?WCLCT", "LU2RET?W", "LURET?C", "I2CWRITESTRS?WL",
                                          "I2CREADS?BL", "I2CREADSTR?T", "XIN?WL", "XINTIME?T", "USBIN?CBW",
                                          "USBOUT?WBWL", "AIN?WTW", "ORG?C", "POKECODE?C", "BRLGOTO?L"});
}

// The formatted I/O builders: every command with every item form the item constructors make
// (every number-format word, "#", REP, STR with and without a count, STRC, WAIT, WAITSTR with
// and without a count, SKIP, no modifier), each with every operand kind, under every clause
// the command takes (flow pin, label argument or pace, timeout with and without its label);
// then SERIN and SEROUT with qualifiers, "#" items, timeout and label.
TEST_F(BuilderMacros, FormattedIoBuilders) {
    using namespace qlx;
    std::vector<Symbol*> formats;
    g_symbols.ForEach([&formats](Symbol& sym) {
        if (sym.nKind == TK_NUMFMT) formats.push_back(&sym);
        return 0;
    });
    ASSERT_EQ(formats.size(), 116u);

    // The item lists of one operand kind, the number formats a few to a statement: with OWIN
    // and OWOUT each of them is reported, and the error limit stops the compile at 20.
    constexpr size_t kFormatsPerStatement = 8;
    auto formatLists = [&formats, kFormatsPerStatement](const Make& item) {
        std::vector<TreeNode*> lists;
        for (size_t first = 0; first < formats.size(); first += kFormatsPerStatement) {
            std::vector<TreeNode*> items;
            for (size_t i = first; i < formats.size() && i < first + kFormatsPerStatement; ++i)
                items.push_back(ItemFormat(formats[i], item()));
            lists.push_back(Items(items));
        }
        return lists;
    };
    auto outputLists = [&formatLists](const Make& value) {
        std::vector<TreeNode*> items = {value(), OutItemHash(value()), OutItemRep(value(), Num(3)),
                                        OutItemRep(MakeNumber('*', TYPE_BYTE), value())};
        for (const Make& array : Arrays()) {
            items.push_back(OutItemStr(array(), nullptr));
            items.push_back(OutItemStr(array(), value()));
        }
        std::vector<TreeNode*> lists = formatLists(value);
        lists.push_back(Items(items));
        return lists;
    };
    // `value` stands in the value positions: counts, terminators, WAIT characters.
    auto inputLists = [&formatLists](const Make& place, const Make& value) {
        std::vector<TreeNode*> items = {place(), InItemHash(place()), InItemSkip(value()),
                                        InItemWait(Items({value(), MakeNumber('A', TYPE_BYTE)})),
                                        InItemStr(1, nullptr, place(), value(), nullptr),
                                        InItemWaitStr(1, nullptr, place(), value())};
        for (const Make& array : Arrays()) {
            items.push_back(InItemStr(1, nullptr, array(), value(), nullptr));
            items.push_back(InItemStr(1, nullptr, array(), value(), value()));
            items.push_back(InItemStr(1, nullptr, array(), nullptr, nullptr));
            items.push_back(InItemWaitStr(1, nullptr, array(), nullptr));
            items.push_back(InItemWaitStr(1, nullptr, array(), value()));
        }
        std::vector<TreeNode*> lists = formatLists(place);
        lists.push_back(Items(items));
        return lists;
    };

    // What each command takes: a data pin and mode, a flow pin, the label argument (1) or the
    // pace (2), a timeout clause.
    struct IoForm {
        int cmd;
        bool input;
        bool pins;
        bool flow;
        int q;
        bool timeout;
    };
    const IoForm forms[] = {
        {TK_DEBUG, false, false, false, 0, false},  {TK_HSEROUT, false, false, false, 0, false},
        {TK_HSEROUT2, false, false, false, 0, false}, {TK_LCDOUT, false, false, false, 0, false},
        {TK_SEROUT2, false, true, true, 2, true},   {TK_OWOUT, false, true, false, 1, false},
        {TK_DEBUGIN, true, false, false, 1, true},  {TK_HSERIN, true, false, false, 1, true},
        {TK_HSERIN2, true, false, false, 1, true},  {TK_SERIN2, true, true, true, 1, true},
        {TK_OWIN, true, true, false, 1, false},
    };
    const std::vector<Make> values = Values();
    const std::vector<Make> places = Places();
    for (const IoForm& f : forms) {
        for (bool flow : {false, true}) {
            if (flow && !f.flow) continue;
            for (bool withQ : {false, true}) {
                if (withQ && f.q == 0) continue;
                for (int timeout : {0, 1, 2}) {
                    if (timeout != 0 && !f.timeout) continue;
                    const size_t kinds = f.input ? places.size() : values.size();
                    for (size_t k = 0; k < kinds; ++k) {
                        const Make& value = values[k % values.size()];
                        const std::vector<TreeNode*> lists = f.input ? inputLists(places[k], value) : outputLists(value);
                        for (TreeNode* items : lists) {
                            TreeNode* pin = f.pins ? value() : nullptr;
                            if (flow) pin->pnDest = value();
                            TreeNode* mode = f.pins ? value() : nullptr;
                            TreeNode* q = !withQ ? nullptr : f.q == 2 ? value() : Label();
                            // A timeout clause with its label, or (left by a fault) without it.
                            TreeNode* r = timeout == 0   ? nullptr
                                          : timeout == 1 ? Pair(value(), Label("TOUT"))
                                                         : value();
                            Write(BuildSerial2(f.cmd, pin, mode, q, r, items));
                        }
                    }
                }
            }
        }
    }
    for (const Make& value : values)
        for (bool labelled : {true, false})
            for (bool timed : {false, true}) {
                auto label = [labelled] { return labelled ? Label() : nullptr; };
                TreeNode* qualifiers = Items({value(), Hash(value())});
                Write(BuildSerial(TK_SERIN, value(), value(), timed ? value() : nullptr, label(), qualifiers,
                                  Items({places[0](), Hash(places[1]())})));
                Write(BuildSerial(TK_SEROUT, value(), value(), timed ? value() : nullptr, label(), nullptr,
                                  Items({value(), Hash(value())})));
            }
    for (const Make& place : places)
        Write(BuildSerial(TK_SERIN, Num(1), Num(2), nullptr, Label(), nullptr, Items({place(), Hash(place())})));

    ExpectBlocksForRegisteredMacros(1000, {"SERIN2STRCFP?BLL", "SEROUT2DECF?L", "SEROUT2DEC?", "OWOUTHEX?W",
                                           "DEBUGINWAITP?CLLL", "HSERINSKIP?", "HSERIN2ISBINP?TL", "LCDOUTREP?T",
                                           "DEBUGD?W", "SEROUT2PACE?T", "OWMODE?BL", "OWEND?L", "OWINSTR?B",
                                           "SERINQD?CLL", "SERIND?W", "SEROUTD?TL", "AIN?WTW", "AIN?BBW"});
}

}  // namespace
