// Command macro lines. Operands are pushed from the last to the first, so the stack read from
// its top gives them in source order with the extra operand last.
#include "codegen/Commands.h"

#include <unordered_map>

#include "codegen/CodeWalk.h"
#include "codegen/Operands.h"
#include "diagnostics/AsmWriter.h"
#include "driver/GlobalState.h"
#include "symbols/SymbolTable.h"

namespace qlx {

namespace {

std::unordered_map<int, Symbol*> s_wordOfKind;
StateReset s_reset([] { s_wordOfKind.clear(); });

}  // namespace

Symbol* WordOfKindCached(int kind) {
    // Names of the program take the class kinds (MACRONAME to DATALABEL); only the keyword tables,
    // loaded before any program, give main-table symbols the kinds of reserved words, so no
    // newer symbol can take over such a kind. Class kinds are not kept.
    if (kind >= MACRONAME && kind <= DATALABEL) return g_symbols.FindKind(kind);
    auto [at, added] = s_wordOfKind.try_emplace(kind, nullptr);
    if (added || (at->second != nullptr && at->second->nKind != kind)) at->second = g_symbols.FindKind(kind);
    return at->second;
}

std::string Locate(int nCmd) {
    if (const Symbol* sym = WordOfKindCached(nCmd)) return sym->pszName;
    if (const Symbol* sym = g_commands.FindKind(nCmd)) return sym->pszName;
    g_writer.Fatal("Internal: Locate could not find nCmd = %d", nCmd);
}

void GenCommand(TreeNode* command) {
    if (command == nullptr) return;
    g_argumentStack.Clear();
    const std::string name = Locate(command->nOp);
    TreeNode* list = command->pnLeft;
    TreeNode* extra = command->pnRight;
    if (list != nullptr && list->nOp != LF_LABEL) GenTree(list);
    if (extra != nullptr) GenTree(extra);

    if (extra != nullptr) PushOperand(extra);
    TreeNode* node = list;
    while (node != nullptr && node->nOp == ST_LIST) {
        PushOperand(node->pnRight);
        node = node->pnLeft;
    }
    if (node != nullptr) PushOperand(node);

    std::string macro = name + "?";
    for (int i = 0; i < g_argumentStack.Size(); ++i) macro += g_argumentStack.FromTop(i).kind;
    RegisterMacro(macro);
    g_writer.Instruction("%s\t", macro.c_str());
    for (int i = 0; i < g_argumentStack.Size(); ++i) {
        if (i > 0) g_writer.Separator();
        g_writer.String(g_argumentStack.FromTop(i).text);
    }
    g_argumentStack.Clear();
}

}  // namespace qlx
