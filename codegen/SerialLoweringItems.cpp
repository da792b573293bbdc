// Formatted I/O items and clauses as the grammar's actions hand them to BuildSerial2. The words
// STRN, STRC and WAITSTRN are never written; their symbols are found by their tokens.
#include "codegen/SerialLoweringItems.h"

#include <vector>

#include "codegen/Builders.h"
#include "codegen/Commands.h"
#include "codegen/SerialLowering.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "frontend/TokenNumbers.h"
#include "symbols/SymbolTable.h"

namespace qlx {

namespace {

// Pass counter 0 is Pass 1. The constructors below test this first, so in that pass no tree is
// built and no message is given twice.
bool InPassOne() { return g_ctx.nPass == 0; }

Symbol* WordOfKind(int kind) {
    Symbol* sym = WordOfKindCached(kind);
    if (sym == nullptr) g_writer.Fatal("Internal: Locate could not find nCmd = %d", kind);
    return sym;
}

// DEC is found by its name because its token is no key: the number-format words share TK_NUMFMT.
// The kind test makes sure that the name still stands for a format word.
Symbol* DecWord() {
    Symbol* sym = g_symbols.Find("DEC");
    if (sym == nullptr || sym->nKind != TK_NUMFMT) g_writer.Fatal("Internal: Lookup could not find DEC");
    return sym;
}

// The message is passed as an argument of "%s", so a percent sign in it would be printed and not
// read as a format.
void ErrorWithEcho(int line, FILE* source, const char* message) {
    g_writer.ErrorFileLine(line, g_ctx.pszSource, "%s", message);
    if (g_ctx.wFlags & FLAG_VERBOSE) g_writer.ShowSourceLine(source, line);
}

// STR and WAITSTR read or compare a whole array: a name, or an element whose constant index
// made it a variable leaf. A computed index and any element of a bit array stay AOUT nodes.
bool IsArrayName(const TreeNode* var) { return var != nullptr && var->nOp == LF_VARIABLE; }

// The variable of a STR or WAITSTR item names where the characters lie.
TreeNode* WholeArray(TreeNode* var) {
    if (var != nullptr) var->bArrayAddress = true;
    return var;
}

}  // namespace

TreeNode* MakeItemModifier(Symbol* word) {
    if (InPassOne()) return nullptr;
    TreeNode* node = NewNode(LF_MODIFIER);
    node->pSym = word;
    return node;
}

TreeNode* MakeIoItem(TreeNode* value, Symbol* word, TreeNode* args, int hash) {
    if (InPassOne() || value == nullptr) return nullptr;
    // The node's own pnDest, pnModArgs and nMod are overwritten, so anything the caller still
    // needs from them must be taken out before. Arguments without a word are dropped.
    value->pnDest = word != nullptr ? MakeItemModifier(word) : nullptr;
    value->pnModArgs = word != nullptr ? args : nullptr;
    value->nMod = hash;
    return value;
}

TreeNode* OutItemHash(TreeNode* value) {
    if (InPassOne()) return nullptr;
    // LowerItem tests nMod before the modifier, so DEC counts only for a command without a "#"
    // routine. SEROUT2 is one: there the item is lowered as a DEC item.
    return MakeIoItem(value, DecWord(), nullptr, 1);
}

TreeNode* OutItemStr(TreeNode* var, TreeNode* count) {
    if (InPassOne()) return nullptr;
    return MakeIoItem(WholeArray(var), WordOfKind(count != nullptr ? TK_STRN : TK_STR), count);
}

TreeNode* OutItemRep(TreeNode* character, TreeNode* count) {
    if (InPassOne()) return nullptr;
    return MakeIoItem(character, WordOfKind(TK_REP), count);
}

TreeNode* ItemFormat(Symbol* format, TreeNode* value) {
    if (InPassOne()) return nullptr;
    return MakeIoItem(value, format);
}

TreeNode* InItemHash(TreeNode* var) {
    if (InPassOne()) return nullptr;
    // With nMod at 0 the item passes by the "#" routine in LowerItem and is lowered as a plain DEC
    // item, even for DEBUGIN, which has such a routine.
    return MakeIoItem(var, DecWord());
}

TreeNode* InItemStr(int line, FILE* source, TreeNode* var, TreeNode* count, TreeNode* terminator) {
    if (InPassOne()) return nullptr;
    if (count == nullptr) {
        ErrorWithEcho(line, source, "\"STR\" variable requires a \\count.");
        return MakeIoItem(WholeArray(var), WordOfKind(TK_STR), MakeNumber(0, TYPE_BYTE));
    }
    if (!IsArrayName(var)) ErrorWithEcho(line, source, "STR only supports an array name as a parameter.");
    if (terminator == nullptr) return MakeIoItem(WholeArray(var), WordOfKind(TK_STR), count);
    return MakeIoItem(WholeArray(var), WordOfKind(TK_STRC), MakePair(ST_LIST, count, terminator));
}

TreeNode* InItemWaitStr(int line, FILE* source, TreeNode* var, TreeNode* count) {
    if (InPassOne()) return nullptr;
    if (!IsArrayName(var)) ErrorWithEcho(line, source, "WAITSTR only supports an array name as a parameter.");
    return MakeIoItem(WholeArray(var), WordOfKind(count != nullptr ? TK_WAITSTRN : TK_WAITSTR), count);
}

TreeNode* InItemSkip(TreeNode* count) {
    if (InPassOne()) return nullptr;
    return MakeIoItem(count, WordOfKind(TK_SKIP));
}

TreeNode* InItemWait(TreeNode* elements) {
    if (InPassOne()) return nullptr;
    Symbol* wait = WordOfKind(TK_WAIT);
    TreeNode* group = nullptr;
    // Flattening first gives each character of a string inside the group its own WAIT modifier; on
    // a nested list node the modifier would be lost.
    const std::vector<TreeNode*> flat = CollectList(AppendItems(nullptr, elements));
    for (TreeNode* element : flat) {
        element->pnDest = MakeItemModifier(wait);
        element->pnModArgs = nullptr;
        group = group != nullptr ? MakePair(ST_LIST, group, element) : element;
    }
    // The empty item makes LowerItem forget the restart label. Without it, two WAIT groups in a
    // row would share the first one's label, and a mismatch in the second would restart at the
    // first. A group without elements is this item alone.
    TreeNode* end = NewNode(ST_EMPTY);
    return group != nullptr ? MakePair(ST_LIST, group, end) : end;
}

TreeNode* InItemUnknown(int line, FILE* source, const Symbol* name, TreeNode* var) {
    if (InPassOne()) return nullptr;
    g_writer.StatementError(source, line, g_ctx.pszSource, "Unknown modifier %s",
                            name != nullptr ? name->pszName.c_str() : "");
    return MakeIoItem(var, nullptr);
}

// Nested lists are taken apart by recursion and null elements are skipped, so the result is one
// left-leaning chain. Appending (b, (c, d)) to a gives (((a, b), c), d).
TreeNode* AppendItems(TreeNode* list, TreeNode* items) {
    if (InPassOne()) return nullptr;
    for (TreeNode* element : CollectList(items)) {
        if (element == nullptr) continue;
        if (element->nOp == ST_LIST) {
            list = AppendItems(list, element);
            continue;
        }
        // A first element becomes the list itself, without a pair, so a list of one is a bare
        // item.
        list = list != nullptr ? MakePair(ST_LIST, list, element) : element;
    }
    return list;
}

TreeNode* RejectDebuginParity(int line, FILE* source) {
    if (InPassOne()) return nullptr;
    g_writer.StatementError(source, line, g_ctx.pszSource, "Parity not supported with DEBUGIN.");
    return NewNode(ST_EMPTY);
}

TreeNode* BuildSerout2(int line, FILE* source, TreeNode* pin, TreeNode* mode, TreeNode* clause,
                       TreeNode* items) {
    if (InPassOne()) return nullptr;
    TreeNode* pace = clause;
    TreeNode* timeout = nullptr;
    if (clause != nullptr && clause->nOp == ST_LIST) {
        // Both timeout forms are list pairs, and the right side tells them apart: in (pace, (t,
        // label)) it is a pair again, in (t, label) it is the label or null.
        if (clause->pnRight != nullptr && clause->pnRight->nOp == ST_LIST) {
            pace = clause->pnLeft;
            timeout = clause->pnRight;
        } else {
            pace = nullptr;
            timeout = clause;
        }
    }
    if (timeout != nullptr) {
        // The flow pin hangs from the pin's pnDest. It has to be tested here, because BuildSerial2
        // detaches it.
        if (pin == nullptr || pin->pnDest == nullptr) {
            g_writer.StatementError(source, line, g_ctx.pszSource, "\\FPin must be specified for timeout use.");
            return NewNode(ST_EMPTY);
        }
        if (timeout->pnRight == nullptr) {
            g_writer.StatementError(source, line, g_ctx.pszSource, "SEROUT2 timeout requires a label.");
            return NewNode(ST_EMPTY);
        }
    }
    // A null pace is allowed here: BuildSerial2 replaces it with the number 0 before it builds the
    // pace command.
    return BuildSerial2(TK_SEROUT2, pin, mode, pace, timeout, items);
}

}  // namespace qlx
