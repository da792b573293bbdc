// Block statements become compiler labels, conditional jumps (comparison macros whose last
// operand is a label) and GOTO?L jumps, paired through the control stack.
#include "codegen/ControlFlow.h"

#include <deque>
#include <unordered_map>
#include <vector>

#include "codegen/Builders.h"
#include "codegen/CodeWalk.h"
#include "codegen/Expressions.h"
#include "codegen/Operands.h"
#include "diagnostics/AsmWriter.h"
#include "driver/GlobalState.h"
#include "symbols/SymbolTable.h"

namespace qlx {

namespace {

struct ControlEntry {
    int nKind = 0;  // the nOp of the statement kind that opened it (ELSE and CASE included)
    int nLabelA = 0;
    int nLabelB = 0;
    int nLine = 0;
    std::string pszFile;
    TreeNode* pNode = nullptr;  // FOR: the increment assignment; SELECT CASE: the subject
    bool bArmsJumpToEnd = false;  // IF: an ELSEIF arm has jumped to nLabelB, the block's end
};

int s_labelCounter = 0;
// Compiler labels whose name the program took for something of its own; a deque keeps the
// symbols where they are as it grows.
std::deque<Symbol> s_privateLabels;
std::unordered_map<int, Symbol*> s_privateByNumber;
// Entries past the depth limit are reported when pushed and still kept, so that the closing
// statements pair as written and report nothing further.
std::vector<ControlEntry> s_stack;

StateReset s_reset([] {
    s_labelCounter = 0;
    s_privateLabels.clear();
    s_privateByNumber.clear();
    s_stack.clear();
});

void Push(const TreeNode* node, int kind, int labelA, int labelB, TreeNode* held = nullptr) {
    s_stack.push_back(ControlEntry{kind, labelA, labelB, node->nLine, node->pszFile, held});
    if (static_cast<int>(s_stack.size()) > kControlStackDepth)
        g_writer.ErrorFileLine(node->nLine, node->pszFile,
                               "Control Stack overflow: more than %d blocks open.", kControlStackDepth);
}

ControlEntry Pop() {
    ControlEntry top = s_stack.back();
    s_stack.pop_back();
    return top;
}

bool TopIs(int kind) { return !s_stack.empty() && s_stack.back().nKind == kind; }

int LineError(const TreeNode* node, const char* text) {
    return g_writer.ErrorFileLine(node->nLine, node->pszFile, "%s", text);
}

// A jump to `label` taken when the condition holds (whenTrue) or when it does not. A condition
// that is not simple is a comparison whose macro jumps when it holds, already inverted by
// BuildCondition where a false-jump needs it.
void ConditionJump(TreeNode* condition, TreeNode* label, bool whenTrue) {
    if (IsSimpleCondition(condition)) {
        const bool negated = condition->nOp == OP_LNOT;
        const TreeNode* tested = negated ? condition->pnRight : condition;
        WriteOperation(whenTrue != negated ? "CMPT" : "CMPF", {tested, label});
        return;
    }
    condition->pnDest = label;
    GenTree(condition);
}

void FalseJump(TreeNode* condition, int label) {
    ConditionJump(condition, MakeCompilerLabelLeaf(label), false);
}

TreeNode* ConditionOf(TreeNode* node) {
    return node->pnLeft ? node->pnLeft : (node->pnLeft = MakeNumber(0));
}

const ControlEntry* FindSelect() {
    for (auto it = s_stack.rbegin(); it != s_stack.rend(); ++it)
        if (it->nKind == ST_SELECT) return &*it;
    return nullptr;
}

// Closes the arm that is open when another CASE or CASE ELSE begins.
void CloseOpenArm() {
    if (!TopIs(ST_CASE)) return;
    ControlEntry arm = Pop();
    WriteJump(arm.nLabelB);
    WriteLabelDefinition(arm.nLabelA);
}

// The SELECT CASE subject as a CASE test uses it: a copy of a leaf, or a reference to the
// temporary that holds the computed subject.
TreeNode* SubjectValue(const TreeNode* subject) {
    if (IsSimpleLeaf(subject)) return CopyTree(subject);
    uint32_t type = TYPE_WORD;
    if ((subject->nOp == OP_AIN || subject->nOp == OP_AOUT) && subject->pnLeft != nullptr &&
        subject->pnLeft->nOp == LF_VARIABLE && subject->pnLeft->pSym != nullptr)
        type = subject->pnLeft->pSym->nFlags;
    return MakeTempRef(subject->nTemp, type);
}

int ReplaceIs(TreeNode* node, const TreeNode* subject) {
    int replaced = 0;
    for (TreeNode** child : {&node->pnLeft, &node->pnRight}) {
        if (*child == nullptr) continue;
        if ((*child)->nOp == LF_IS) {
            *child = SubjectValue(subject);
            ++replaced;
        } else {
            replaced += ReplaceIs(*child, subject);
        }
    }
    return replaced;
}

// One CASE item tested against the subject: a match test jumps to `label` when the item
// matches, a mismatch test when it does not.
void GenCaseItem(TreeNode* item, int label, bool match, const TreeNode* subject) {
    if (item == nullptr || item->nOp == LF_IS) return;
    TreeNode* target = MakeCompilerLabelLeaf(label);
    const int replaced = ReplaceIs(item, subject);
    TreeNode* test = nullptr;
    if (replaced > 0 && item->nOp == OP_LNOT) {
        // A NOT has no inverse comparison: the item matches when its value is true.
        test = MakePair(match ? OP_CMPT : OP_CMPF, MakeNumber(0), item);
    } else if (replaced > 0 && IsConditionKind(item->nOp)) {
        if (!match) item->nOp = InverseComparison(item->nOp);
        test = item;
    } else {
        // A value, or a condition that does not mention IS: the subject must equal its value.
        test = MakePair(match ? OP_CMPEQ : OP_CMPNE, SubjectValue(subject), item);
    }
    test->pnDest = target;
    GenTree(test);
}

}  // namespace

int NewLabel() { return ++s_labelCounter; }

std::string LabelName(int label) { return Format("L%05d", label); }

Symbol* CompilerLabelSymbol(int label) {
    const std::string name = LabelName(label);
    Symbol* sym = g_symbols.Find(name);
    if (sym == nullptr) {
        sym = g_symbols.FindOrInsert(name, LABELNAME);
        if (sym == nullptr) g_writer.OutOfMemory();
        // The flag, not the name, is what keeps a label bare in operands.
        sym->nFlags = FLAG_SYSTEM;
        return sym;
    }
    if (sym->nKind == LABELNAME && (sym->nFlags & FLAG_SYSTEM)) return sym;
    // The program uses the name itself (its own label L00005, say): the compiler's label of
    // that number gets a symbol of its own, so that neither jumps to the other's place.
    Symbol*& own = s_privateByNumber[label];
    if (own == nullptr) {
        own = &s_privateLabels.emplace_back();
        own->pszName = name;
        own->nKind = LABELNAME;
        own->nFlags = FLAG_SYSTEM;
    }
    return own;
}

TreeNode* MakeCompilerLabelLeaf(int label) { return MakeLabelLeaf(CompilerLabelSymbol(label)); }

TreeNode* MakeCompilerLabelDef(int label) { return MakeLabelDef(CompilerLabelSymbol(label), true); }

void WriteLabelDefinition(int label) {
    g_writer.LineFeeds(1);
    g_writer.LabelRef(label, true);
    g_writer.Tabs(1);
}

void WriteJump(int label) {
    RegisterMacro("GOTO?L");
    g_writer.Instruction("GOTO?L\t");
    g_writer.LabelRef(label, false);
}

void WriteLabelDefNode(const TreeNode* node) {
    g_writer.LineFeeds(1);
    RegisterMacro("LABEL?L");
    g_writer.Instruction("LABEL?L\t");
    if (!(node->nType & FLAG_SYSTEM)) g_writer.String("_");
    g_writer.String(node->pSym ? node->pSym->pszName : std::string());
    g_writer.Tabs(1);
}

void ResetControlStack() { s_stack.clear(); }

int ControlStackDepth() { return static_cast<int>(s_stack.size()); }

int GenIf(TreeNode* node) {
    TreeNode* condition = ConditionOf(node);
    if (node->pnRight != nullptr) {
        // IF ... THEN label: the condition is as written and nothing is opened.
        if (!IsSimpleCondition(condition) && !IsComparison(condition->nOp)) {
            condition = MakePair(OP_CMPT, MakeNumber(0), condition);
        }
        ConditionJump(condition, node->pnRight, true);
        return 0;
    }
    const int labelA = NewLabel();
    const int labelB = NewLabel();
    Push(node, ST_IF, labelA, labelB);
    FalseJump(condition, labelA);
    return 0;
}

int GenElse(TreeNode* node) {
    if (s_stack.empty()) return LineError(node, "ELSE without a matching IF..THEN.");
    if (!TopIs(ST_IF)) return g_writer.Error("ELSE: Mismatched block nesting.");
    ControlEntry entry = Pop();
    WriteJump(entry.nLabelB);
    WriteLabelDefinition(entry.nLabelA);
    entry.nKind = ST_ELSE;
    s_stack.push_back(entry);
    return 0;
}

// ELSEIF c is ELSE followed by IF c whose ENDIF is the block's own: the arm before it jumps
// to the one end label, its false target moves to the new arm's test, and nothing more is
// opened, so any number of arms closes with one ENDIF.
int GenElseIf(TreeNode* node) {
    if (s_stack.empty()) return LineError(node, "ELSEIF without a matching IF..THEN.");
    if (!TopIs(ST_IF)) return g_writer.Error("ELSEIF: Mismatched block nesting.");
    ControlEntry& entry = s_stack.back();
    WriteJump(entry.nLabelB);
    WriteLabelDefinition(entry.nLabelA);
    entry.nLabelA = NewLabel();
    entry.bArmsJumpToEnd = true;
    FalseJump(ConditionOf(node), entry.nLabelA);
    return 0;
}

int GenEndif(TreeNode* node) {
    if (s_stack.empty()) return LineError(node, "ENDIF without a matching IF..THEN.");
    if (!TopIs(ST_IF) && !TopIs(ST_ELSE)) return g_writer.Error("ENDIF: Mismatched block nesting.");
    ControlEntry entry = Pop();
    // Without an ELSE the last arm's false target is the end as well.
    if (entry.nKind == ST_IF && entry.bArmsJumpToEnd) WriteLabelDefinition(entry.nLabelA);
    WriteLabelDefinition(entry.nKind == ST_IF && !entry.bArmsJumpToEnd ? entry.nLabelA : entry.nLabelB);
    return 0;
}

int GenWhile(TreeNode* node) {
    const int labelA = NewLabel();
    const int labelB = NewLabel();
    Push(node, ST_WHILE, labelA, labelB);
    WriteLabelDefinition(labelA);
    FalseJump(ConditionOf(node), labelB);
    return 0;
}

int GenWend(TreeNode* node) {
    if (s_stack.empty()) return LineError(node, "WEND without a matching WHILE.");
    if (!TopIs(ST_WHILE)) return g_writer.Error("WEND: Mismatched block nesting.");
    ControlEntry entry = Pop();
    WriteJump(entry.nLabelA);
    WriteLabelDefinition(entry.nLabelB);
    return 0;
}

int GenRepeat(TreeNode* node) {
    const int labelA = NewLabel();
    const int labelB = NewLabel();
    Push(node, ST_REPEAT, labelA, labelB);
    WriteLabelDefinition(labelA);
    return 0;
}

int GenUntil(TreeNode* node) {
    if (s_stack.empty()) return LineError(node, "UNTIL without a matching REPEAT.");
    if (!TopIs(ST_REPEAT)) return g_writer.Error("UNTIL: Mismatched block nesting.");
    ControlEntry entry = Pop();
    FalseJump(ConditionOf(node), entry.nLabelA);
    WriteLabelDefinition(entry.nLabelB);
    return 0;
}

int GenFor(TreeNode* node) {
    const int labelA = NewLabel();
    const int labelB = NewLabel();
    Push(node, ST_FOR, labelA, labelB, node->pnDest);
    GenTree(node->pnLeft);
    WriteLabelDefinition(labelA);
    if (node->pnRight != nullptr) {
        node->pnRight->pnDest = MakeCompilerLabelLeaf(labelB);
        GenTree(node->pnRight);
    }
    return 0;
}

int GenNext(TreeNode* node) {
    if (s_stack.empty()) return LineError(node, "NEXT without a matching FOR.");
    if (!TopIs(ST_FOR)) return LineError(node, "NEXT: Mismatched block nesting.");
    ControlEntry entry = Pop();
    TreeNode* increment = entry.pNode;
    if (increment == nullptr || increment->pnLeft == nullptr || increment->pnRight == nullptr) return 0;
    const TreeNode* counter = increment->pnLeft;
    const TreeNode* named = node->pnLeft;
    if (named != nullptr && (named->nOp != LF_VARIABLE || named->pSym != counter->pSym)) {
        auto nameOf = [](const TreeNode* leaf) {
            return leaf->nOp == LF_VARIABLE && leaf->pSym ? leaf->pSym->pszName : std::string();
        };
        return g_writer.ErrorFileLine(node->nLine, node->pszFile, "Mismatch FOR %s with NEXT %s",
                                      nameOf(counter).c_str(), nameOf(named).c_str());
    }
    increment->pnLeft = MakeCompilerLabelLeaf(entry.nLabelA);
    TreeNode* step = increment->pnRight;
    if (step->nOp == OP_ADD) step->nOp = OP_NEXTSTEP;
    else if (step->nOp == OP_SUB) step->nOp = OP_NEXTM;
    GenTree(increment);
    WriteLabelDefinition(entry.nLabelB);
    return 0;
}

int GenSelect(TreeNode* node) {
    const int labelA = NewLabel();
    const int labelB = NewLabel();
    TreeNode* subject = node->pnLeft ? node->pnLeft : (node->pnLeft = MakeNumber(0));
    Push(node, ST_SELECT, labelA, labelB, subject);
    if (subject->nOp == OP_AOUT && subject->nTemp != 0) {
        // A byte element fills only the low byte of its word temporary.
        RegisterMacro("MOVE?CW");
        g_writer.Instruction("MOVE?CW\t000h, T%d", subject->nTemp);
    }
    GenTree(subject);
    return 0;
}

int GenCase(TreeNode* node) {
    if (s_stack.empty()) return g_writer.Error("Control Stack underflow SELECT CASE");
    CloseOpenArm();
    const ControlEntry* select = FindSelect();
    if (select == nullptr) return g_writer.Error("Control Stack underflow no SELECT CASE found");
    const TreeNode* subject = select->pNode;
    const int endLabel = select->nLabelB;

    std::vector<TreeNode*> items = CollectList(node->pnLeft);
    if (static_cast<int>(items.size()) > kMaxCaseItems)
        g_writer.ErrorFileLine(node->nLine, node->pszFile, "CASE has more than %d items.", kMaxCaseItems);

    Push(node, ST_CASE, 0, endLabel);
    const size_t arm = s_stack.size() - 1;
    // Items are taken from the list's root, the last item first. The later items jump into the
    // arm when they match; the first one jumps to the next arm when it does not.
    std::vector<int> matchLabels;
    for (size_t i = items.size(); i > 1; --i) {
        const int label = NewLabel();
        matchLabels.push_back(label);
        s_stack[arm].nLabelA = label;
        GenCaseItem(items[i - 1], label, true, subject);
    }
    const int nextArm = NewLabel();
    s_stack[arm].nLabelA = nextArm;
    if (!items.empty()) GenCaseItem(items[0], nextArm, false, subject);
    for (int label : matchLabels) WriteLabelDefNode(MakeCompilerLabelDef(label));
    return 0;
}

int GenCaseElse(TreeNode* node) {
    if (s_stack.empty()) return g_writer.Error("Control Stack underflow SELECT CASE");
    CloseOpenArm();
    if (FindSelect() == nullptr) return g_writer.Error("Control Stack underflow no SELECT CASE found");
    return 0;
}

int GenEndSelect(TreeNode* node) {
    if (s_stack.empty()) return LineError(node, "END SELECT without a matching SELECT CASE.");
    if (TopIs(ST_CASE)) WriteLabelDefinition(Pop().nLabelA);
    if (!TopIs(ST_SELECT)) return g_writer.Error("END SELECT: Mismatched block nesting.");
    WriteLabelDefinition(Pop().nLabelB);
    return 0;
}

int CheckBlockNesting() {
    int result = 0;
    while (!s_stack.empty()) {
        const ControlEntry entry = Pop();
        const char* first = "BLOCK";
        const char* second = "ENDBLOCK";
        switch (entry.nKind) {
        case ST_IF: first = "IF"; second = "ENDIF"; break;
        case ST_ELSE: first = "ELSE"; second = "ENDIF"; break;
        case ST_WHILE: first = "WHILE"; second = "WEND"; break;
        case ST_FOR: first = "FOR"; second = "NEXT"; break;
        case ST_SELECT: first = "SELECT CASE"; second = "END SELECT"; break;
        default: break;
        }
        g_writer.ErrorFileLine(entry.nLine, entry.pszFile, "%s without a matching %s.", first, second);
        result = -1;
    }
    return result;
}

}  // namespace qlx
