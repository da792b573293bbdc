// Actions of the program structure, labels, assignments, block statements, jumps and the
// interrupt and debug handlers. A handler's check is inserted before every executable
// statement that follows the statement enabling it in the text.
#include "codegen/Builders.h"
#include "codegen/ControlFlow.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/TokenNumbers.h"
#include "parser/ActionSupport.h"
#include "parser/Actions.h"
#include "symbols/Declarations.h"
#include "symbols/SymbolTable.h"

namespace qlx::parser {

namespace {

// The line of the last ASM statement until its statement has been wrapped; 0 when none.
int s_asmStartLine = 0;
// The last executable statement was a SELECT CASE.
bool s_afterSelect = false;

StateReset s_reset([] {
    s_asmStartLine = 0;
    s_afterSelect = false;
});

bool InPass2() { return g_ctx.nPass != 0; }

// The ICALL or DCALL command that calls a handler's entry before a statement.
TreeNode* HandlerCall(int nCmd, const std::string& label, int line) {
    Symbol* sym = g_symbols.Find(label);
    if (sym == nullptr) g_writer.OutOfMemoryLine(line);
    return BuildCommand(nCmd, {MakeLabelLeaf(sym)});
}

}  // namespace

Site SiteOf(const SourceScanner& scanner) { return Site{scanner.line, scanner.inputFile, g_ctx.pszSource}; }

void MarkAsmStart(int line) { s_asmStartLine = line; }

TreeNode* Sequence(TreeNode* first, TreeNode* second) {
    if (!InPass2()) return nullptr;
    if (first == nullptr) return second;
    if (second == nullptr) return first;
    return MakePair(ST_SEQUENCE, first, second);
}

TreeNode* AppendStatement(TreeNode* list, TreeNode* statement) {
    if (!InPass2() || statement == nullptr) return list;
    return Sequence(list, statement);
}

void FinishProgram(TreeNode* list) {
    if (InPass2()) SetProgramTree(list);
}

TreeNode* DirectiveStatement(const SourceScanner& scanner, TreeNode* statement) {
    if (!InPass2()) return statement;
    TreeNode* result = statement;
    if (g_ctx.wFlags & FLAG_SOURCE_COMMENTS) {
        const int line = s_asmStartLine != 0 ? s_asmStartLine : scanner.line;
        result = MakeSourceLine(statement, line, scanner.inputFile, g_ctx.pszSource);
    }
    s_asmStartLine = 0;
    return result;
}

TreeNode* ExecutableStatement(const SourceScanner& scanner, TreeNode* statement) {
    if (!InPass2()) return statement;
    TreeNode* result = statement;
    // A SELECT's subject is held, in a temporary when it is an expression, from its statement to
    // the first CASE test; a handler reuses the temporaries. So the first CASE gets no check:
    // the SELECT's own check has just run, and the statements of the arms have theirs.
    const bool firstCase = s_afterSelect && statement != nullptr && statement->nOp == ST_CASE;
    s_afterSelect = statement != nullptr && statement->nOp == ST_SELECT;
    // The states start at -1, which passes the test; no label is set before a handler
    // statement, and that is what keeps earlier statements unprefixed.
    if (g_ctx.nDebugState != 0 && !g_ctx.pszDebugLabel.empty() && !firstCase)
        result = Sequence(HandlerCall(TK_DCALL, g_ctx.pszDebugLabel, scanner.line), result);
    if (g_ctx.nIntState != 0 && !g_ctx.pszIntLabel.empty() && !firstCase)
        result = Sequence(HandlerCall(TK_ICALL, g_ctx.pszIntLabel, scanner.line), result);
    return DirectiveStatement(scanner, result);
}

TreeNode* PlainNode(int nOp) { return InPass2() ? NewNode(nOp) : nullptr; }

TreeNode* NewLabelStatement(Symbol* name) {
    DeclareLabelName(name);
    return InPass2() && name != nullptr ? MakeLabelLeaf(name) : nullptr;
}

TreeNode* LabelLeaf(Symbol* label) { return label != nullptr ? MakeLabelLeaf(label) : nullptr; }

TreeNode* LabelStatement(const SourceScanner& scanner, TreeNode* leaf) {
    if (leaf == nullptr) return nullptr;
    if (!InPass2()) {
        // The name was already a label when its statement was met: defined twice.
        Pass1Error(SiteOf(scanner), "Redefiniton of LABEL %s.", leaf->pSym->pszName.c_str());
        FreeTree(leaf);
        return nullptr;
    }
    return MakeLabelDef(leaf->pSym, false);
}

TreeNode* UndefinedLabel(const SourceScanner& scanner, Symbol* name) {
    if (!InPass2()) return nullptr;
    EchoedError(SiteOf(scanner), "ID %s is not a LABEL.", name ? name->pszName.c_str() : "");
    return EmptyStatement();
}

TreeNode* CallExternal(Symbol* name) {
    if (!InPass2() || name == nullptr) return nullptr;
    name->nKind = LABELNAME;
    return BuildCommand(TK_CALL, {MakeLabelLeaf(name)});
}

TreeNode* Assignment(TreeNode* target, TreeNode* value) {
    if (!InPass2()) return nullptr;
    if (target != nullptr && target->nOp == LF_VARIABLE && target->pSym != nullptr) target->pSym->nUses++;
    return MakePair(ST_ASSIGN, target, value);
}

TreeNode* ConstantAssignment(const SourceScanner& scanner) {
    StatementError(scanner, "Non-variable on left side of '='.");
    return EmptyStatement();
}

TreeNode* IfThen(TreeNode* condition, TreeNode* commands) {
    if (!InPass2()) return nullptr;
    TreeNode* head = BuildCondition(ST_IF, condition);
    if (commands == nullptr) return head;
    // A one-line IF becomes a block IF closed by its own ENDIF.
    return MakePair(ST_SEQUENCE, MakePair(ST_SEQUENCE, head, commands), NewNode(ST_ENDIF));
}

TreeNode* IfWithoutThen(const SourceScanner& scanner) {
    StatementError(scanner, "Bad expression or missing THEN.");
    // The IF stays, so that its ENDIF still pairs.
    return InPass2() ? BuildCondition(ST_IF, MakeNumber(0)) : nullptr;
}

TreeNode* ElseIf(TreeNode* condition) {
    if (!InPass2()) return nullptr;
    return BuildCondition(ST_ELSEIF, condition);
}

TreeNode* ElseIfWithoutThen(const SourceScanner& scanner) {
    StatementError(scanner, "Bad expression or missing THEN.");
    // The arm stays, so that the block's ELSE and ENDIF still pair.
    return InPass2() ? BuildCondition(ST_ELSEIF, MakeNumber(0)) : nullptr;
}

TreeNode* IfThenLabel(TreeNode* condition, TreeNode* label) {
    if (!InPass2()) return nullptr;
    TreeNode* node = NewNode(ST_IF);
    node->pnLeft = condition;
    node->pnRight = label;
    return node;
}

TreeNode* NextStatement(TreeNode* variable) {
    if (!InPass2()) return nullptr;
    TreeNode* node = NewNode(ST_NEXT);
    node->pnLeft = variable;
    return node;
}

TreeNode* SelectCase(TreeNode* subject) {
    if (!InPass2()) return nullptr;
    TreeNode* node = NewNode(ST_SELECT);
    node->pnLeft = subject;
    return node;
}

TreeNode* CaseItems(TreeNode* items, TreeNode* item) {
    if (!InPass2()) return nullptr;
    if (items == nullptr) return item;
    if (item == nullptr) return items;
    return MakePair(ST_LIST, items, item);
}

TreeNode* CaseStatement(const SourceScanner& scanner, TreeNode* items) {
    if (!InPass2()) return nullptr;
    if (items == nullptr) {
        StatementError(scanner, "CASE without an expression.");
        items = MakeNumber(0);
    }
    TreeNode* node = NewNode(ST_CASE);
    node->pnLeft = items;
    return node;
}

TreeNode* OnInterrupt(TreeNode* label) {
    if (!InPass2()) return nullptr;
    // The generated label is the entry of the interrupt check that every following ICALL calls.
    const int entry = NewLabel();
    TreeNode* entryLeaf = MakeCompilerLabelLeaf(entry);
    g_ctx.nIntState = 1;
    g_ctx.pszIntLabel = LabelName(entry);
    return BuildCommand(TK_ONINT, {label, entryLeaf});
}

TreeNode* OnDebug(TreeNode* label) {
    if (!InPass2() || label == nullptr) return nullptr;
    g_ctx.nDebugState = 1;
    g_ctx.pszDebugLabel = label->pSym->pszName;
    return BuildCommand(TK_ONDEBUG, {label});
}

TreeNode* EnableInterrupt() {
    if (!g_ctx.pszIntLabel.empty()) g_ctx.nIntState = 1;
    return BuildCommand(TK_IENABLE);
}

TreeNode* DisableInterrupt() {
    if (g_ctx.nIntState == 1) g_ctx.nIntState = 0;
    return BuildCommand(TK_IDISABLE);
}

TreeNode* EnableDebug() {
    if (!g_ctx.pszDebugLabel.empty()) g_ctx.nDebugState = 1;
    return BuildCommand(TK_DENABLE);
}

TreeNode* DisableDebug() {
    if (g_ctx.nDebugState == 1) g_ctx.nDebugState = 0;
    return BuildCommand(TK_DDISABLE);
}

TreeNode* EnableAll() {
    if (!g_ctx.pszIntLabel.empty()) g_ctx.nIntState = 1;
    if (!g_ctx.pszDebugLabel.empty()) g_ctx.nDebugState = 1;
    return BuildCommand(TK_ENABLE);
}

TreeNode* DisableAll() {
    if (g_ctx.nIntState == 1) g_ctx.nIntState = 0;
    if (!g_ctx.pszDebugLabel.empty()) g_ctx.nDebugState = 0;
    return BuildCommand(TK_DISABLE);
}

}  // namespace qlx::parser
