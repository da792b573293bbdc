// Operand letters and texts. BASIC names get a "_" prefix unless their symbol is a system
// name; compiler labels and temporaries are written bare.
#include "codegen/Operands.h"

#include <algorithm>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "memory/LinearView.h"

namespace qlx {

// PushOperand fills this with text, kind letter and modifier; unlike PrintOperand, it writes
// nothing to the output.
ArgumentStack g_argumentStack;

namespace {

StateReset s_reset([] { g_argumentStack.Clear(); });

// The width comes from the array's symbol, not from the element node's own type. A node with no
// array variable or symbol under it gives false, and its callers then treat it as a word.
bool IsByteArrayElement(const TreeNode* node) {
    if (node->nOp != OP_AIN && node->nOp != OP_AOUT) return false;
    const TreeNode* array = node->pnLeft;
    return array != nullptr && array->nOp == LF_VARIABLE && array->pSym != nullptr &&
           (array->pSym->nFlags & TYPE_BYTE) != 0;
}

// GenCaseItem swaps each IS inside an item for the subject before generating code, so one that
// gets as far as operand text was written elsewhere. The error does not stop the run: OperandText
// carries on with the number 0.
void ReportIsOutsideCase(const TreeNode* node) {
    g_writer.ErrorFileLine(node->nLine, node->pszFile, "IS keyword only valid in a CASE statement expression.");
    if (g_ctx.wFlags & FLAG_VERBOSE) g_writer.ShowSourceLine(node->pSrc, node->nLine);
}

// The leading 0 keeps an assembler from reading a hex number that starts with a letter as a name:
// 10 becomes 00Ah, 255 becomes 0FFh and 256 becomes 00100h.
std::string NumberText(uint16_t value) { return Format(value <= 255 ? "0%02Xh" : "0%04Xh", unsigned{value}); }

// An element of an array in the linear view, used as a variable, is written as its banked
// address, which the macros reach directly; as the array of an element access or a STR item
// the array keeps its name, its linear address.
std::string LinearElementText(const TreeNode* node, int32_t linear) {
    const int32_t at = linear + node->nOffset * CGTypeSize(node->pSym->nFlags);
    const std::optional<int32_t> banked = BankedAddress(g_bankRanges, at);
    if (!banked) {
        g_writer.ErrorFileLine(node->nLine, node->pszFile, "Element %d of %s lies outside the RAM.",
                               static_cast<int>(node->nOffset), node->pSym->pszName.c_str());
        return NumberText(0);
    }
    return Format("0%04Xh", static_cast<unsigned>(*banked));
}

std::string VariableText(const TreeNode* node) {
    const Symbol* sym = node->pSym;
    // A bit keeps its name: its #define names the register and the bit.
    if (sym != nullptr && !node->bArrayAddress && (sym->nFlags & TYPE_MASK) != TYPE_BIT) {
        const int32_t linear = LinearAddressOf(*sym);
        if (linear >= 0) return LinearElementText(node, linear);
    }
    std::string text = sym ? sym->pszName : std::string();
    if (node->nOffset != 0) {
        const int bytes = node->nOffset * CGTypeSize(sym ? sym->nFlags : 0);
        text += Format(" + 0%04Xh", static_cast<unsigned>(bytes));
    }
    std::replace(text.begin(), text.end(), '.', '_');
    if (!(sym && (sym->nFlags & FLAG_SYSTEM))) text.insert(0, "_");
    return text;
}

std::string LabelText(const TreeNode* node) {
    const Symbol* sym = node->pSym;
    std::string name = sym ? sym->pszName : std::string();
    // Compiler labels carry FLAG_SYSTEM. Their name alone ("L" and five digits) cannot tell them:
    // past 99999 it has six digits, and a program may name a label of its own L00005.
    const bool bare = sym && (sym->nFlags & FLAG_SYSTEM);
    return bare ? name : "_" + name;
}

std::string TempText(int temp) { return Format("T%d", temp); }

// Only an AOUT element of a byte array counts as a byte here, while OperandKind also gives B to an
// AIN element held in a temporary.
char TempKind(const TreeNode* node) {
    const bool byteResult = node->nOp == LF_RESULTTEMP && (node->nType & TYPE_BYTE);
    const bool byteElement = node->nOp == OP_AOUT && IsByteArrayElement(node);
    return byteResult || byteElement ? 'B' : 'W';
}

}  // namespace

// WriteOperation appends these letters to the macro's base name, so they select the macro: moving
// a number into a word variable gives MOVE?CW. The tests run in order, and the first that applies
// decides.
char OperandKind(const TreeNode* node) {
    // This has to precede the temporary test, or a condition whose value is held in a temporary
    // would come out as W.
    if (IsConditionKind(node->nOp)) return 'B';
    if (node->nTemp != 0) return IsByteArrayElement(node) ? 'B' : 'W';
    switch (node->nOp) {
    case LF_IS:
    case LF_NUMBER:
    case LF_CONSTANT:
    case LF_ADDRESS:
        return 'C';
    case LF_LABEL:
        return 'L';
    default:
        break;
    }
    switch (node->nType & TYPE_MASK) {
    case TYPE_BIT: return 'T';
    case TYPE_BYTE: return 'B';
    case TYPE_WORD: return 'W';
    default: g_writer.Fatal("Bad variable type (%d)\n", static_cast<int>(node->nType));
    }
}

std::string OperandText(const TreeNode* node) {
    // A temporary's number wins over the node's kind, so an ADD held in temporary 3 reads "T3". An
    // operator without one has no text and ends in the Fatal below.
    if (node->nTemp != 0) return TempText(node->nTemp);
    switch (node->nOp) {
    case LF_IS:
        ReportIsOutsideCase(node);
        return NumberText(0);
    case LF_RESULTTEMP:
        // A result temporary with no number of its own is T1; PushOperand applies the same rule.
        return TempText(1);
    case LF_NUMBER:
        return NumberText(node->nValue);
    case LF_VARIABLE:
        return VariableText(node);
    case LF_LABEL:
        return LabelText(node);
    case LF_CONSTANT: {
        const Symbol* sym = node->pSym;
        const std::string name = sym ? sym->pszName : std::string();
        // An alias is written bare as well. IsConstant counts it as non-constant, so folding
        // leaves it in the tree and its name still reaches this point.
        return sym && (sym->nFlags & (FLAG_ALIAS | FLAG_SYSTEM)) ? name : "_" + name;
    }
    case LF_ADDRESS: {
        const Symbol* sym = node->pSym;
        const std::string name = sym ? sym->pszName : std::string();
        return sym && (sym->nFlags & FLAG_SYSTEM) ? name : "_" + name;
    }
    default:
        g_writer.Fatal("Bad val op = %d", node->nOp);
    }
}

void PrintOperand(const TreeNode* node) { g_writer.String(OperandText(node)); }

void ArgumentStack::Push(const TreeNode* node, ArgumentEntry entry) {
    if (Size() >= kCapacity) g_writer.FatalFileLine(node->nLine, node->pszFile, "Argument Stack overflow.");
    entries.push_back(std::move(entry));
}

void PushOperand(const TreeNode* node) {
    // Testing before the text is built means a full stack is reported ahead of any error
    // OperandText might raise. Push repeats the test for callers that hand it an entry directly.
    if (g_argumentStack.Size() >= ArgumentStack::kCapacity)
        g_writer.FatalFileLine(node->nLine, node->pszFile, "Argument Stack overflow.");
    ArgumentEntry entry;
    // Only the low byte of nMod is kept, and only numbers, variables, constants and addresses pass
    // it on; temporaries, labels and IS leave the entry's mod as it was initialised.
    const uint8_t mod = static_cast<uint8_t>(node->nMod & 0xFF);
    if (node->nTemp != 0 || node->nOp == LF_RESULTTEMP) {
        entry.text = TempText(node->nTemp != 0 ? node->nTemp : 1);
        entry.kind = TempKind(node);
    } else {
        switch (node->nOp) {
        case LF_IS:
            entry.text = OperandText(node);
            entry.kind = 'C';
            break;
        case LF_NUMBER:
        case LF_VARIABLE:
        case LF_CONSTANT:
            entry.text = OperandText(node);
            entry.kind = OperandKind(node);
            entry.mod = mod;
            break;
        case LF_ADDRESS:
            entry.text = OperandText(node);
            entry.kind = 'C';
            entry.mod = mod;
            break;
        case LF_LABEL:
            entry.text = OperandText(node);
            entry.kind = 'L';
            break;
        default:
            g_writer.Fatal("Bad val op = %d", node->nOp);
        }
    }
    g_argumentStack.Push(node, std::move(entry));
}

const char* OpName(int nOp) {
    switch (nOp) {
    case OP_MUL: return "MUL";
    case OP_ADD: return "ADD";
    case OP_SUB: return "SUB";
    case OP_DIV: return "DIV";
    case OP_NOT: return "NOT";
    case OP_NEXTM: return "NEXTM";
    case OP_NEXTSTEP: return "NEXT";
    case OP_ABS: return "ABS";
    case OP_COS: return "COS";
    case OP_DCD: return "DCD";
    case OP_NCD: return "NCD";
    case OP_SIN: return "SIN";
    case OP_SQR: return "SQR";
    case OP_UMINUS: return "UMINUS";
    case OP_DIV32: return "DIV32";
    case OP_LAND: return "LAND";
    case OP_LOR: return "LOR";
    case OP_LNOT: return "LNOT";
    case OP_LXOR: return "LXOR";
    case OP_AND: return "AND";
    case OP_OR: return "OR";
    case OP_XOR: return "XOR";
    case OP_NAND: return "NAND";
    case OP_NOR: return "NOR";
    case OP_NXOR: return "NXOR";
    case OP_CMPEQ: return "CMPEQ";
    case OP_CMPNE: return "CMPNE";
    case OP_CMPLE: return "CMPLE";
    case OP_CMPGE: return "CMPGE";
    case OP_MULHIGH: return "MULHIGH";
    case OP_MULMID: return "MULMID";
    case OP_MOD: return "MOD";
    case OP_SHIFTL: return "SHIFTL";
    case OP_SHIFTR: return "SHIFTR";
    case OP_MIN: return "MIN";
    case OP_MAX: return "MAX";
    case OP_DIG: return "DIG";
    case OP_REV: return "REV";
    case OP_CMPLT: return "CMPLT";
    case OP_CMPGT: return "CMPGT";
    case OP_CMPT: return "CMPT";
    case OP_CMPF: return "CMPF";
    case OP_LNAND: return "LNAND";
    case OP_LNOR: return "LNOR";
    case OP_LNXOR: return "LNXOR";
    case OP_AIN: return "AIN";
    case OP_AOUT: return "AOUT";
    default: g_writer.Fatal("Bad op (%d)", nOp);
    }
}

// The name includes the kind letters, so MOVE?CW and MOVE?WW are marked as separate macros.
void RegisterMacro(const std::string& name) { g_writer.MarkMacroUsed(name); }

// A bit counts as one byte, so VariableText leaves the offset of a bit variable unscaled, just as
// for a byte.
int CGTypeSize(uint32_t type) {
    switch (type & TYPE_MASK) {
    case TYPE_BIT:
    case TYPE_BYTE:
        return 1;
    case TYPE_WORD:
        return 2;
    default:
        g_writer.Fatal("CGTypeSize: Bad type (%d)", static_cast<int>(type));
    }
}

}  // namespace qlx
