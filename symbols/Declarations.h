// The symbol side of the declaration statements: VAR, aliases, modifier references, CON,
// SYMBOL, labels and DEFINE. Each statement is met twice: Pass 1 declares, Pass 2 finishes.
#pragma once

#include <cstdint>
#include <string>

#include "codegen/TreeNode.h"
#include "symbols/SiteMessages.h"
#include "symbols/Symbol.h"

namespace qlx {

// A placement as the grammar carries it: none, a bank word, or a RAM address.
constexpr uint32_t kPlaceNone = 0;
constexpr uint32_t kPlaceBank = 0x10000;     // | bank number, 0 to 15, 16 the access bank
constexpr uint32_t kPlaceAddress = 0x20000;  // | 16-bit address
constexpr uint32_t kPlaceValueMask = 0xFFFF;
// An array dimension as the grammar carries it: 0 when none is written.
constexpr uint32_t kDimensionGiven = 0x10000;  // | 16-bit dimension
// The bank number of the access bank BANKA.
constexpr int kAccessBank = 16;

// The bank number of a bank word (BANK0 ... BANK15, BANKA); BANKA also sets the access-bank
// flag of the compile, in whichever pass and statement it is met.
int BankNumber(const Symbol* bankWord);
// An address placement below 4 is reported (Pass 2) and counts as none.
uint32_t CheckedPlacement(const Site& site, uint32_t placement);

// name VAR type {dimension} {placement} {SYSTEM}, the name new: declared in Pass 1.
void DeclareVariable(const Site& site, Symbol* name, uint32_t type, uint32_t dimension,
                     uint32_t placement, bool system);
// name VAR type EXT, the name new: declared in Pass 1.
void DeclareExternalVariable(const Site& site, Symbol* name, uint32_t type);
// A VAR statement for a name that is already a variable: reported in Pass 1.
void RepeatVariable(const Site& site);
// name VAR reference, the name new: Pass 1 makes it a variable; Pass 2 meets the repeat form.
void DeclareAliasName(const Site& site, Symbol* name);
// name VAR reference {SYSTEM}, the name a variable: reported in Pass 1, resolved in Pass 2.
void AliasStatement(const Site& site, const TreeNode* alias, const TreeNode* target, bool system);

// The implicit alias that a modifier reference stands for (Pass 2), or the variable itself
// when the modifier does not fit its type.
Symbol* ResolveModifier(const Site& site, Symbol* variable, const Symbol* modifier);

// SYMBOL name = constant: `repeat` when the name is already a SYMBOL constant.
void SymbolConstant(const Site& site, Symbol* name, bool repeat, uint16_t value);
// SYMBOL name = reference, the name new.
void DeclareSymbolAliasName(const Site& site, Symbol* name);
// SYMBOL name = reference, the name already a variable.
void SymbolAlias(const Site& site, const TreeNode* alias, const TreeNode* target);

// name CON value {SYSTEM} or name CON EXT; `flags` is the constant's nFlags.
void ConstantStatement(const Site& site, Symbol* name, bool repeat, uint16_t value, uint32_t flags);
constexpr uint32_t kConstantFlags = FLAG_CONST | TYPE_WORD;                               // 0x804
constexpr uint32_t kExternalConstantFlags = FLAG_CONST | FLAG_SYSTEM | FLAG_ALIAS | TYPE_WORD;  // 0xE04

// A new name alone as a statement: the name becomes a label.
void DeclareLabelName(Symbol* name);

// DEFINE name text: Pass 1 declares the name, Pass 2 stores the entry.
void DefineStatement(const Site& site, Symbol* name, bool repeat, const std::string& text);

}  // namespace qlx
