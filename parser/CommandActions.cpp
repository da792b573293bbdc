// Actions of the command statements other than the formatted I/O ones: the checks on their
// variables and lists, and the marks that list items carry for the lowering builders.
#include "codegen/Builders.h"
#include "codegen/CommandLowering.h"
#include "driver/CompileContext.h"
#include "frontend/TokenNumbers.h"
#include "parser/ActionSupport.h"
#include "parser/Actions.h"
#include "symbols/SiteMessages.h"

namespace qlx::parser {

namespace {

// Pass 1 is nPass 0, when no tree is built. The item markers below then hand back the operand they
// were given, and the other actions return null, so operands are not looked at before this test.
bool InPass2() { return g_ctx.nPass != 0; }

// The base type of a variable operand: its own, or the array's for an element.
uint32_t BaseType(const TreeNode* var) {
    if (var == nullptr) return 0;
    // An element node keeps its array's leaf on the left, and the type is read there. The mask
    // leaves the low byte, so type values 0x304 and 0x204 both give 4.
    if (var->nOp == OP_AOUT && var->pnLeft != nullptr) return var->pnLeft->nType & 0xFF;
    return var->nType & 0xFF;
}

// A name, or an element whose constant index made it a plain variable leaf.
bool IsSimpleVariable(const TreeNode* var) { return var != nullptr && var->nOp == LF_VARIABLE; }

}  // namespace

TreeNode* Pair(TreeNode* first, TreeNode* second) {
    return InPass2() ? MakePair(ST_LIST, first, second) : nullptr;
}

TreeNode* OutVarCommand(const SourceScanner& scanner, int token, TreeNode* output,
                        std::initializer_list<TreeNode*> operands) {
    if (!InPass2()) return nullptr;
    return BuildCommandOutVar(output, scanner.line, token, operands);
}

TreeNode* SwapCommand(const SourceScanner& scanner, TreeNode* first, TreeNode* second) {
    if (!InPass2()) return nullptr;
    // Both checks run so that both parameters are reported.
    const bool firstOk = CheckVarParam(scanner.line, 1, first) != 0;
    const bool secondOk = CheckVarParam(scanner.line, 2, second) != 0;
    if (!firstOk || !secondOk) return EmptyStatement();
    // The first failure ends the loop: when both parameters are array elements, only #1 is
    // reported.
    for (int number = 1; number <= 2; ++number) {
        if (!IsSimpleVariable(number == 1 ? first : second)) {
            EchoedError(SiteOf(scanner), "Parameter #%d must be a simple (non-array) variable.", number);
            return EmptyStatement();
        }
    }
    return BuildCommand(TK_SWAP, {first, second});
}

TreeNode* RandomCommand(const SourceScanner& scanner, TreeNode* var) {
    if (!InPass2()) return nullptr;
    // A failed check returns at once, so the test below does not report the same operand a second
    // time.
    if (CheckVarParam(scanner.line, 1, var) == 0) return EmptyStatement();
    if (!IsSimpleVariable(var)) {
        EchoedError(SiteOf(scanner), "Parameter #%d must be a simple (non-array) variable.", 1);
        return EmptyStatement();
    }
    return BuildCommand(TK_RANDOM, {var});
}

TreeNode* ButtonCommand(const SourceScanner& scanner, TreeNode* pin, TreeNode* down, TreeNode* delay,
                        TreeNode* rate, TreeNode* var, TreeNode* target, TreeNode* label) {
    if (!InPass2()) return nullptr;
    // The number in the messages is the operand's place in the statement: pin 1, down 2, delay 3,
    // rate 4, var 5.
    if (CheckVarParam(scanner.line, 5, var) == 0) return EmptyStatement();
    if (!IsSimpleVariable(var)) {
        EchoedError(SiteOf(scanner), "Parameter #%d must be a simple (non-array) variable.", 5);
        return EmptyStatement();
    }
    // The counter of the auto-repeat is a byte at least; a bit cannot hold it.
    if (BaseType(var) == TYPE_BIT) {
        EchoedError(SiteOf(scanner), "Parameter #%d must be a word variable.", 5);
        return EmptyStatement();
    }
    return BuildButton(pin, down, delay, rate, var, target, label);
}

TreeNode* NotALabel(const SourceScanner& scanner, Symbol* name) {
    if (!InPass2() || name == nullptr) return nullptr;
    EchoedError(SiteOf(scanner), "ID %s is not a label.", name->pszName.c_str());
    // The leaf is built in spite of the error, so the statement around it still gets a label
    // operand.
    return MakeLabelLeaf(name);
}

TreeNode* LabelList(const SourceScanner& scanner, TreeNode* labels, TreeNode* label) {
    if (!InPass2()) return nullptr;
    if (labels == nullptr || label == nullptr)
        PlainPass2Error(SiteOf(scanner), "Missing label in list after comma.");
    // The pair is made even when one side is null, so an empty place stays in the list as a null
    // child.
    return MakePair(ST_LIST, labels, label);
}

TreeNode* AppendListItems(TreeNode* list, TreeNode* items) {
    if (!InPass2()) return nullptr;
    for (TreeNode* element : CollectList(items)) {
        if (element == nullptr) continue;
        // The list grows to the left: a, b and c appended to a null list give a, then (a, b), then
        // ((a, b), c). If no element is left after the nulls are skipped, the list comes back as
        // it was, possibly null.
        list = list != nullptr ? MakePair(ST_LIST, list, element) : element;
    }
    return list;
}

TreeNode* HashItem(TreeNode* item) {
    // The item is marked in place. I2cStrItem writes the same field, so an item can carry only one
    // of the two marks.
    if (InPass2() && item != nullptr) item->nMod = 1;
    return item;
}

TreeNode* CountedItem(TreeNode* item, TreeNode* count) {
    // BitsItem uses this link too, so a later call of either replaces what the earlier one hung
    // there.
    if (InPass2() && item != nullptr) item->pnDest = count;
    return item;
}

TreeNode* BitsItem(TreeNode* value, TreeNode* second, TreeNode* third) {
    if (!InPass2() || value == nullptr) return value;
    value->pnDest = second;
    // For value\8\1 the value points to the leaf 8, and that leaf points to the leaf 1. Without a
    // second there is nowhere to hang the third, and it is dropped.
    if (second != nullptr) second->pnDest = third;
    return value;
}

TreeNode* UncountedStrItem(const SourceScanner& scanner, TreeNode* var) {
    if (!InPass2()) return nullptr;
    ErrorAtLine(scanner, "\"STR\" variable requires a \\count.");
    return CountedItem(var, MakeNumber(0, TYPE_BYTE));
}

TreeNode* I2cStrItem(TreeNode* item) {
    if (InPass2() && item != nullptr) {
        item->nMod = TK_STR;
        item->bArrayAddress = true;
    }
    return item;
}

TreeNode* I2cReadStrItem(const SourceScanner& scanner, TreeNode* item) {
    if (!InPass2()) return nullptr;
    // The message does not stop the item: it is still marked and returned. A null item has base
    // type 0 and passes without a message.
    if (BaseType(item) == TYPE_BIT)
        ErrorAtLine(scanner, "\"STR\" variable requires a BYTE or WORD array type.");
    return I2cStrItem(item);
}

TreeNode* XinUndefinedLabel(const SourceScanner& scanner, Symbol* name) {
    if (!InPass2() || name == nullptr) return nullptr;
    ErrorAtLine(scanner, ("Undefined LABEL " + name->pszName).c_str());
    return MakeLabelLeaf(name);
}

TreeNode* I2cStatement(const SourceScanner& scanner, int token, TreeNode* dataPin, TreeNode* clockPin,
                       TreeNode* control, TreeNode* addressItems, TreeNode* dataItems, TreeNode* label) {
    if (!InPass2()) return nullptr;
    return BuildI2c(token, dataPin, clockPin, control, addressItems, dataItems, label, scanner.line);
}

}  // namespace qlx::parser
