// Lowering of the bus commands: I2CREAD/I2CWRITE with their control, address and data items,
// USBIN/USBOUT, and LCDIN. Values read into array elements go through result temporaries.
#include "codegen/CommandLowering.h"

#include "codegen/Builders.h"
#include "codegen/CommandLoweringKit.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "frontend/TokenNumbers.h"

namespace qlx {

using lowering::CommandOf;
using lowering::Detach;
using lowering::ElementResultType;
using lowering::ListItems;
using lowering::ReadInto;
using lowering::StatementSequence;
using lowering::VariableBaseType;
using lowering::WithinLimit;

namespace {

// Builds each bus command as a chain of command statements in the order they are to run: setup
// first, then one step per list item. The I2C builder remembers the command of the latest data
// item, so that after the loop it can turn the last one into the form that ends the transfer.
// Errors that refuse a whole statement are found before its chain is started, while STR errors are
// reported per item and building goes on. Pass 1 is nPass 0, where the builders return null before
// looking at their operands.
bool InPassOne() { return g_ctx.nPass == 0; }

// The command that ends the transfer after the last data item.
int StopVariant(int nCmd) {
    switch (nCmd) {
    case TK_I2CREAD: return TK_I2CREADS;
    case TK_I2CWRITE: return TK_I2CWRITES;
    case TK_I2CREADSTR: return TK_I2CREADSTRS;
    case TK_I2CWRITESTR: return TK_I2CWRITESTRS;
    default: return nCmd;
    }
}

// The message is passed as an argument of "%s", so a percent sign in it is not read as a format.
void ReportAt(int line, const char* message) { g_writer.ErrorFileLine(line, g_ctx.pszSource, "%s", message); }

// One data item of I2CREAD or I2CWRITE; returns the command that transfers it.
TreeNode* AddI2cDataItem(StatementSequence& steps, int nCmd, TreeNode* item, TreeNode* label, int line) {
    const bool reading = nCmd == TK_I2CREAD;
    const bool str = item->nMod == TK_STR;
    // Taken off before the branches, because each of them hands item on as an operand and a value
    // left in pnDest would act as its destination.
    TreeNode* count = Detach(item);
    TreeNode* statement = nullptr;
    if (reading && item->nOp == OP_AOUT) {
        if (str) ReportAt(line, "\"STR\" modifier can not be used with an array offset expression.");
        statement = ReadInto(nCmd, {item}, item, label, ElementResultType(item));
    } else if (str) {
        // The command is still built after either error, so the remaining items of the list are
        // checked and reported too.
        if (item->nOp != LF_VARIABLE) {
            ReportAt(line, "\"STR\" modifier can only be used with a variable.");
            count = nullptr;
        } else if (VariableBaseType(item) == TYPE_BIT) {
            ReportAt(line, "\"STR\" modifier can only be used with a BYTE or WORD variable.");
        }
        // The count must be set before the transfer that uses it: STR buf\4 in I2CREAD gives
        // I2CCOUNT 4, then I2CREADSTR buf.
        if (count != nullptr) steps.Add(BuildCommand(TK_I2CCOUNT, {count}));
        statement = BuildCommandExtra(reading ? TK_I2CREADSTR : TK_I2CWRITESTR, {item}, label);
    } else {
        statement = BuildCommandExtra(nCmd, {item}, label);
    }
    steps.Add(statement);
    return CommandOf(statement);
}

bool IsVariableOperand(const TreeNode* node) {
    return node != nullptr && (node->nOp == LF_VARIABLE || node->nOp == OP_AIN || node->nOp == OP_AOUT);
}

}  // namespace

TreeNode* BuildI2c(int nCmd, TreeNode* dataPin, TreeNode* clockPin, TreeNode* control,
                   TreeNode* addressItems, TreeNode* dataItems, TreeNode* label, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> address = ListItems(addressItems);
    const std::vector<TreeNode*> data = ListItems(dataItems);
    // Both lists are measured before the decision, so a statement with two overlong lists gets
    // both messages.
    const bool addressFits = WithinLimit(address.size(), kLoweringTableSize, nCmd, line);
    const bool dataFits = WithinLimit(data.size(), kLoweringTableSize, nCmd, line);
    if (!addressFits || !dataFits) return NewNode(ST_EMPTY);

    StatementSequence steps;
    steps.Add(BuildCommand(TK_I2CDATA, {dataPin}));
    steps.Add(BuildCommand(TK_I2CCLOCK, {clockPin}));
    // Control and address items are sent with I2CWRITE even for I2CREAD; nCmd decides only how the
    // data items are transferred.
    steps.Add(BuildCommandExtra(TK_I2CWRITE, {control}, label));
    for (TreeNode* item : address) steps.Add(BuildCommandExtra(TK_I2CWRITE, {item}, label));
    TreeNode* last = nullptr;
    for (TreeNode* item : data) last = AddI2cDataItem(steps, nCmd, item, label, line);
    // The command is already part of the chain, so its code is changed in place. Of three plain
    // I2CREAD items only the third becomes I2CREADS; without data items last is null and nothing
    // changes.
    if (last != nullptr) last->nOp = StopVariant(last->nOp);
    return steps.Result();
}

TreeNode* BuildUsb(int nCmd, TreeNode* endpoint, TreeNode* buffer, TreeNode* count, TreeNode* label,
                   FILE* source, int line) {
    if (InPassOne()) return nullptr;
    if (VariableBaseType(buffer) != TYPE_BYTE) {
        g_writer.StatementError(source, line, g_ctx.pszSource, "Parameter #%d must be a byte variable or byte array.",
                                2);
        return NewNode(ST_EMPTY);
    }
    // Here the count is only an input, so it need not be a variable.
    if (nCmd != TK_USBIN) return BuildCommand(nCmd, {endpoint, buffer, count, label});
    if (!IsVariableOperand(count)) {
        g_writer.StatementError(source, line, g_ctx.pszSource, "Parameter #%d must be a variable.", 3);
        return NewNode(ST_EMPTY);
    }
    // USBIN stores the number of bytes it received into the count.
    return ReadInto(nCmd, {endpoint, buffer, count, label}, count, nullptr, TYPE_WORD);
}

TreeNode* BuildLcdin(int nCmd, TreeNode* address, TreeNode* vars, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> list = ListItems(vars);
    if (!WithinLimit(list.size(), kLoweringTableSize, nCmd, line)) return NewNode(ST_EMPTY);

    StatementSequence steps;
    if (address != nullptr) steps.Add(BuildCommand(TK_LCDINA, {address}));
    for (TreeNode* var : list) steps.Add(ReadInto(nCmd, {var}, var, nullptr, TYPE_WORD));
    return steps.Result();
}

}  // namespace qlx
