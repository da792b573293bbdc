// Declarations. The first form of a statement (its name still new) declares in Pass 1; the
// repeat form met in Pass 1 is a redefinition, met in Pass 2 it finishes what needs every name
// of the program: aliases are resolved and constants computed again.
#include "symbols/Declarations.h"

#include "codegen/Eval.h"
#include "codegen/Operands.h"
#include "driver/CompileContext.h"
#include "memory/DefineTable.h"
#include "symbols/SymbolTable.h"

namespace qlx {

namespace {

// Fills in symbol records in place as the parser meets each declaration, with the current pass and
// the new-or-repeat form deciding between storing and reporting. Most variable forms set the kind,
// type, placement and source position in Pass 1. Aliases get just a name then, and their target's
// attributes are copied in Pass 2 through ResolveAlias. The message helpers check the pass
// themselves, so some calls below are silent in one pass while the code after them still runs.
void RecordPosition(Symbol* sym, const Site& site) {
    sym->nLine = site.line;
    sym->pSrc = site.source;
    sym->pszFile = site.file;
}

void SetPlacement(Symbol* sym, uint32_t placement) {
    // Bank 0 is a real bank, so -1 stands for "not placed". At most one of the two fields is then
    // set: kPlaceBank | 3 gives bank 3 and no address.
    sym->nBank = -1;
    sym->nAddr = -1;
    const int value = static_cast<int>(placement & kPlaceValueMask);
    if (placement & kPlaceBank) sym->nBank = value;
    if (placement & kPlaceAddress) sym->nAddr = value;
}

Symbol* SymbolOfReference(const TreeNode* ref) {
    if (ref == nullptr) return nullptr;
    // An indexed element is an OP_AOUT node with the variable on its left, so one level is
    // unwrapped. Anything else gives null, which ResolveAlias ignores.
    if (ref->nOp == OP_AOUT) ref = ref->pnLeft;
    return ref != nullptr && ref->nOp == LF_VARIABLE ? ref->pSym : nullptr;
}

// Makes `alias` an alias of the variable reference `target` (Pass 2).
void ResolveAlias(const Site& site, Symbol* alias, const TreeNode* target, bool system) {
    if (alias == nullptr || target == nullptr) return;
    int extraBits = 0;
    if (target->nOp == OP_AOUT) {
        // An element with a computed index, or any element of a bit array.
        if (IsConstant(target->pnRight) != 0)
            PlainPass2Error(site, "Variable offset not a constant.");
        else
            extraBits = static_cast<int>(Eval(target->pnRight));
        PlainPass2Error(site, "Bit array alias of a bit array not supported.");
        target = target->pnLeft;
    }
    if (system) Pass2Error(site, "Alias variable can not be SYSTEM.");
    if (target == nullptr || target->nOp != LF_VARIABLE || target->pSym == nullptr) return;
    const Symbol* s = target->pSym;
    // Type and array bits come from the target, but SYSTEM is cleared even when the target has it.
    alias->nFlags = (s->nFlags | FLAG_ALIAS) & ~FLAG_SYSTEM;
    alias->nCount = s->nCount;
    // An implicit modifier alias carries the byte it selects; any other target is offset by
    // the element index written (counted in elements).
    alias->nByteOff = s->bModAlias ? s->nByteOff : target->nOffset;
    alias->nBitOff = s->nBitOff + extraBits;
    // Links to the symbol written in the statement, even if that is itself an alias; the chain is
    // not followed here.
    alias->pAlias = const_cast<Symbol*>(s);
    alias->nBank = -1;
    alias->nAddr = -1;
}

}  // namespace

int BankNumber(const Symbol* bankWord) {
    if (bankWord == nullptr) return 0;
    const std::string& name = bankWord->pszName;
    // Skips the four letters of BANK: BANK12 leaves "12" and BANKA leaves "A". A word with nothing
    // after them yields bank 0.
    const std::string rest = name.size() > 4 ? name.substr(4) : std::string();
    if (rest == "A" || rest == "a") {
        g_ctx.bAccessBank = true;
        return kAccessBank;
    }
    int bank = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') break;
        bank = bank * 10 + (c - '0');
    }
    return bank;
}

uint32_t CheckedPlacement(const Site& site, uint32_t placement) {
    // Bank words pass unchanged, since their low bits are a bank number and 0 to 3 are valid
    // there.
    if (!(placement & kPlaceAddress)) return placement;
    const int address = static_cast<int>(placement & kPlaceValueMask);
    if (address < 4) {
        Pass2Error(site, "Bad Variable request address %d.", address);
        // Returned in both passes, although the message appears in Pass 2 alone, so the Pass 1
        // declaration already ignores the bad address.
        return kPlaceNone;
    }
    return placement;
}

void DeclareVariable(const Site& site, Symbol* name, uint32_t type, uint32_t dimension,
                     uint32_t placement, bool system) {
    if (!InPass1() || name == nullptr) return;
    int count = 1;
    // The dimension is read as signed 16-bit, so 40000 becomes -25536 and is refused below, just
    // as 0 is.
    if (dimension & kDimensionGiven) count = static_cast<int16_t>(dimension & kPlaceValueMask);
    if (count < 1) {
        Pass1Error(site, "Array dimension must be greater than 0.");
        // Allocation needs a real size; the error already fails the compile.
        count = 1;
    }
    name->nKind = VARNAME;
    name->nCount = count;
    // A written dimension of 1 gives a plain variable without FLAG_ARRAY.
    name->nFlags = type | (system ? FLAG_SYSTEM : 0) | (count > 1 ? FLAG_ARRAY : 0);
    SetPlacement(name, placement);
    RecordPosition(name, site);
}

void DeclareExternalVariable(const Site& site, Symbol* name, uint32_t type) {
    if (!InPass1() || name == nullptr) return;
    name->nKind = VARNAME;
    name->nFlags = type | FLAG_SYSTEM | FLAG_ALIAS;
    name->nCount = CGTypeSize(type);
    // The storage lies outside the program, so the symbol is its own alias target. Code that
    // follows pAlias must expect this loop.
    name->pAlias = name;
    name->nBank = -1;
    name->nAddr = -1;
    RecordPosition(name, site);
}

void RepeatVariable(const Site& site) { Pass1Error(site, "Redefinition of VAR."); }

void DeclareAliasName(const Site& site, Symbol* name) {
    if (!InPass1() || name == nullptr) return;
    // The kind set here is what makes Pass 2 meet the name as a variable and reach AliasStatement.
    // Type and target stay unset until then.
    name->nKind = VARNAME;
    RecordPosition(name, site);
}

void AliasStatement(const Site& site, const TreeNode* alias, const TreeNode* target, bool system) {
    if (InPass1()) {
        Pass1Error(site, "Variable already an alias");
        return;
    }
    ResolveAlias(site, SymbolOfReference(alias), target, system);
}

Symbol* ResolveModifier(const Site& site, Symbol* variable, const Symbol* modifier) {
    if (variable == nullptr || modifier == nullptr) return variable;
    // The mask holds the types the modifier accepts: a mask of TYPE_WORD (4) against a byte
    // variable (2) gives 0 and is refused.
    if ((modifier->nTypeMask & variable->nFlags) == 0) {
        Pass2Error(site, "Bad variable size modifier: %s.", modifier->pszName.c_str());
        return variable;
    }
    const std::string name = variable->pszName + modifier->pszName;
    // The joined name serves as a cache key, so repeated references to the same part of a variable
    // share one symbol.
    if (Symbol* existing = g_symbols.Find(name)) return existing;
    Symbol* alias = g_symbols.FindOrInsert(name, VARNAME);
    if (alias == nullptr) g_writer.OutOfMemoryLine(site.line);
    alias->nFlags = (modifier->nFlags & TYPE_MASK) | FLAG_ALIAS;
    alias->nByteOff = modifier->nByteOff;
    alias->nBitOff = modifier->nBitOff;
    // Tells ResolveAlias to take nByteOff from this symbol when it is in turn the target of an
    // alias.
    alias->bModAlias = 1;
    alias->pAlias = variable;
    alias->nBank = -1;
    alias->nAddr = -1;
    return alias;
}

void SymbolConstant(const Site& site, Symbol* name, bool repeat, uint16_t value) {
    if (name == nullptr) return;
    if (!repeat) {
        if (InPass1()) {
            // SYMNAME rather than CONNAME lasts until the Pass 2 statement, which keeps a SYMBOL
            // constant apart from a CON one in between.
            name->nKind = SYMNAME;
            name->nFlags = kConstantFlags;
            name->wValue = value;
        } else {
            // A name still new in Pass 2 was not declared by Pass 1, so it is reported and left
            // unchanged.
            Pass2Error(site, "%s is not a Symbol.", name->pszName.c_str());
        }
        return;
    }
    if (InPass1()) {
        Pass1Error(site, "Redefinition of SYMBOL %s.", name->pszName.c_str());
        return;
    }
    // From its own Pass 2 statement on the name reads as a constant.
    name->nKind = CONNAME;
    name->nFlags = kConstantFlags;
    name->wValue = value;
}

void DeclareSymbolAliasName(const Site& site, Symbol* name) {
    if (name == nullptr) return;
    if (InPass1())
        name->nKind = VARNAME;
    else
        Pass2Error(site, "%s is not a Symbol.", name->pszName.c_str());
}

void SymbolAlias(const Site& site, const TreeNode* alias, const TreeNode* target) {
    if (InPass1()) {
        Pass1Error(site, "Redefinition of SYMBOL.");
        return;
    }
    ResolveAlias(site, SymbolOfReference(alias), target, false);
}

void ConstantStatement(const Site& site, Symbol* name, bool repeat, uint16_t value, uint32_t flags) {
    if (name == nullptr) return;
    if (!repeat) {
        if (!InPass1()) {
            Pass2Error(site, "%s is not a Constant.", name->pszName.c_str());
            return;
        }
        name->nKind = CONNAME;
    } else {
        // Silent in Pass 2, where a repeat is the normal second meeting with the statement.
        // Control then goes on to store the value again, now computed with all names known.
        Pass1Error(site, "Redefinition of CON %s.", name->pszName.c_str());
    }
    name->nFlags = flags;
    name->wValue = value;
}

void DeclareLabelName(Symbol* name) {
    if (name != nullptr) name->nKind = LABELNAME;
}

void DefineStatement(const Site& site, Symbol* name, bool repeat, const std::string& text) {
    if (name == nullptr) return;
    if (!repeat) {
        if (InPass1())
            name->nKind = DEFNAME;
        else
            Pass2Error(site, "ID %s is not a LABEL.", name->pszName.c_str());
        return;
    }
    // A repeat in Pass 1 is neither reported nor stored. In Pass 2 each DEFINE adds its entry in
    // source order.
    if (!InPass1()) AddDefine(name, text, site.line, site.source, site.file);
}

}  // namespace qlx
