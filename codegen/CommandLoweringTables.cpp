// Lowering of the table commands: BRANCH/BRANCHL and the LOOKUP family jump over a table of
// one step per entry that ends at a compiler label; POKECODE writes one code word per item.
#include "codegen/CommandLowering.h"

#include "codegen/Builders.h"
#include "codegen/CommandLoweringKit.h"
#include "codegen/ControlFlow.h"
#include "codegen/Eval.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "frontend/TokenNumbers.h"

namespace qlx {

using lowering::ListItems;
using lowering::StatementSequence;
using lowering::WithinLimit;

namespace {

// Builds statements whose size follows their list. The jump commands carry the number of entries
// and an end label, followed by one step command per entry and then the definition of that label,
// so the count must match the steps that follow. Both are therefore taken from the same list,
// after its holes are dropped. POKECODE has no label and expands its items one by one. All
// builders return null while nPass is 0, which is Pass 1.
bool InPassOne() { return g_ctx.nPass == 0; }

// The narrowing loses nothing, because the callers refuse lists of more than 256 entries first.
TreeNode* Count(size_t count) { return MakeNumber(static_cast<uint16_t>(count)); }

int LookupReturnCommand(int nCmd) {
    switch (nCmd) {
    case TK_LOOKUP: return TK_LURET;
    case TK_LOOKDOWN: return TK_LDRET;
    case TK_LOOKUP2: return TK_LU2RET;
    case TK_LOOKDOWN2: return TK_LD2RET;
    // Fatal stops the compile, so this path needs no return value.
    default: g_writer.Fatal("Internal: BuildLookup called for nCmd = %d", nCmd);
    }
}

}  // namespace

TreeNode* BuildBranch(int nCmd, TreeNode* index, TreeNode* labels, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> targets = ListItems(labels);
    if (!WithinLimit(targets.size(), kLoweringTableSize, nCmd, line)) return NewNode(ST_EMPTY);

    // Taken only after the limit check, so a refused statement uses up no label.
    const int end = NewLabel();
    const int step = nCmd == TK_BRANCHL ? TK_BRLGOTO : TK_BRGOTO;
    StatementSequence steps;
    // With three labels, BRANCHL gives BRANCHL index, 3, E, then three BRLGOTO in source order,
    // then E itself.
    steps.Add(BuildCommand(nCmd, {index, Count(targets.size()), MakeCompilerLabelLeaf(end)}));
    for (TreeNode* target : targets) steps.Add(BuildCommand(step, {target}));
    steps.Add(MakeCompilerLabelDef(end));
    return steps.Result();
}

TreeNode* BuildLookup(int nCmd, TreeNode* index, TreeNode* values, TreeNode* var, int comparison, int line) {
    if (InPassOne()) return nullptr;
    const int step = LookupReturnCommand(nCmd);
    if (var == nullptr || var->nOp != LF_VARIABLE) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "Output parameter must be a variable.");
        return NewNode(ST_EMPTY);
    }
    const std::vector<TreeNode*> entries = ListItems(values);
    if (entries.size() > static_cast<size_t>(kMaxLookupValues)) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "Maximum (%d) parameters exceeded in LOOKUP / LOOKDOWN.",
                               kMaxLookupValues);
        return NewNode(ST_EMPTY);
    }

    const int end = NewLabel();
    // The other three commands pass null in this place, and comparison is ignored.
    TreeNode* code = nCmd == TK_LOOKDOWN2 ? MakeNumber(static_cast<uint16_t>(comparison)) : nullptr;
    StatementSequence steps;
    steps.Add(BuildCommand(nCmd, {index, Count(entries.size()), MakeCompilerLabelLeaf(end), code, var}));
    for (TreeNode* entry : entries) steps.Add(BuildCommand(step, {entry}));
    steps.Add(MakeCompilerLabelDef(end));
    return steps.Result();
}

TreeNode* BuildPokecode(int nCmd, TreeNode* items, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> list = ListItems(items);
    if (list.empty()) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "POKECODE Requires at least one parameter.");
        return NewNode(ST_EMPTY);
    }
    if (!WithinLimit(list.size(), kLoweringTableSize, nCmd, line)) return NewNode(ST_EMPTY);

    StatementSequence steps;
    // With this first entry even a single item yields a sequence pair: the item 5 gives (empty ;
    // POKECODE 5).
    steps.Add(NewNode(ST_EMPTY));
    for (TreeNode* item : list) {
        switch (item->nOp) {
        case ST_LOCATION:
            steps.Add(item);
            break;
        case ST_DATAREPEAT: {
            // The count is a constant of the DATA item forms, read as a signed 16-bit number.
            const bool complete = item->pnLeft != nullptr && item->pnRight != nullptr;
            // Only the low 16 bits count, and they are signed: 3 gives three commands, while 65535
            // becomes -1 and gives none, as does an incomplete item.
            const int count = complete ? static_cast<int16_t>(Eval(item->pnRight) & 0xFFFF) : 0;
            // The commands share one value node. The limit above counts items, so a value repeated
            // 300 times is a single entry there.
            for (int i = 0; i < count; ++i) steps.Add(BuildCommand(nCmd, {item->pnLeft}));
            break;
        }
        case ST_DATARESERVE:
            g_writer.ErrorFileLine(line, g_ctx.pszSource, "POKECODE can not leave code locations unwritten.");
            // Gives up the whole statement, including the items already added to the chain.
            return NewNode(ST_EMPTY);
        default:
            steps.Add(BuildCommand(nCmd, {item}));
            break;
        }
    }
    return steps.Result();
}

}  // namespace qlx
