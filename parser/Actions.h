// The semantic actions of the grammar for the program structure, statements, directives,
// expressions and operands. Pass 1 fills the symbol table, Pass 2 builds the parse tree; the
// actions that act or report in Pass 1 say so.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "codegen/TreeNode.h"
#include "frontend/Scanner.h"
#include "symbols/SiteMessages.h"

namespace qlx::parser {

// The statement's position for messages and symbols: the scanner's line and file.
Site SiteOf(const SourceScanner& scanner);

// ---- Program structure --------------------------------------------------------------------
// The statement list so far with one more statement (Pass 2; a null statement adds nothing).
TreeNode* AppendStatement(TreeNode* list, TreeNode* statement);
// The finished list becomes the current program tree (Pass 2).
void FinishProgram(TreeNode* list);
// Directives, declarations, handler statements and labels: wrapped in a source-line marker
// when source comments are on.
TreeNode* DirectiveStatement(const SourceScanner& scanner, TreeNode* statement);
// Block statements, loops, ASM blocks and commands: prefixed by the interrupt check and the
// debug call of an active handler, then wrapped like a directive.
TreeNode* ExecutableStatement(const SourceScanner& scanner, TreeNode* statement);
// Two statements in sequence, either possibly null (Pass 2).
TreeNode* Sequence(TreeNode* first, TreeNode* second);
// A statement node without children (ELSE, ENDIF, REPEAT, ...), in Pass 2.
TreeNode* PlainNode(int nOp);
// The line an ASM block started on: its statement's source-line marker shows that line.
void MarkAsmStart(int line);

// ---- Labels and jumps ---------------------------------------------------------------------
// A new name alone: it becomes a label (both passes); the label leaf in Pass 2.
TreeNode* NewLabelStatement(Symbol* name);
TreeNode* LabelLeaf(Symbol* label);
// A label name alone: its definition in Pass 2, a redefinition in Pass 1.
TreeNode* LabelStatement(const SourceScanner& scanner, TreeNode* leaf);
// A name in a label place that no statement defines: reported in Pass 2.
TreeNode* UndefinedLabel(const SourceScanner& scanner, Symbol* name);
// CALL of a name the program does not define: a routine outside it (Pass 2).
TreeNode* CallExternal(Symbol* name);

// ---- Assignment, IF, loops, SELECT CASE -----------------------------------------------------
TreeNode* Assignment(TreeNode* target, TreeNode* value);
TreeNode* ConstantAssignment(const SourceScanner& scanner);
TreeNode* IfThen(TreeNode* condition, TreeNode* commands);
TreeNode* IfWithoutThen(const SourceScanner& scanner);
TreeNode* ElseIf(TreeNode* condition);
TreeNode* ElseIfWithoutThen(const SourceScanner& scanner);
TreeNode* IfThenLabel(TreeNode* condition, TreeNode* label);
TreeNode* NextStatement(TreeNode* variable);
TreeNode* SelectCase(TreeNode* subject);
TreeNode* CaseItems(TreeNode* items, TreeNode* item);
TreeNode* CaseStatement(const SourceScanner& scanner, TreeNode* items);

// ---- Interrupt and debug handlers ------------------------------------------------------------
TreeNode* OnInterrupt(TreeNode* label);
TreeNode* OnDebug(TreeNode* label);
TreeNode* EnableInterrupt();
TreeNode* DisableInterrupt();
TreeNode* EnableDebug();
TreeNode* DisableDebug();
TreeNode* EnableAll();
TreeNode* DisableAll();

// ---- Directives -----------------------------------------------------------------------------
// INCLUDE: the nested parse of the file, in both passes; in Pass 2 a copy of the root of the
// tree it built, or an empty statement.
TreeNode* IncludeStatement(const SourceScanner& scanner, const std::string& name);
// ASM ... ENDASM and @ read raw text; the block node in Pass 2.
TreeNode* AsmStatement(SourceScanner& scanner);
TreeNode* EndAsmAlone(const SourceScanner& scanner);
TreeNode* AtLine(SourceScanner& scanner);
TreeNode* RemStatement(SourceScanner& scanner);
TreeNode* LibraryStatement(const SourceScanner& scanner, const std::string& name);
// LIST ON / LIST OFF switch the source comments from here on, in both passes.
TreeNode* ListSwitch(bool on);
TreeNode* UnsupportedCommand(const SourceScanner& scanner, int token);
// DEFINE reads the rest of its line as the definition.
TreeNode* DefineDirective(SourceScanner& scanner, Symbol* name, bool repeat);

// ---- Declarations ---------------------------------------------------------------------------
// An array dimension in brackets, as the grammar carries it.
uint32_t Dimension(const SourceScanner& scanner, int open, const TreeNode* size, int close);
// A declaration statement: nothing of it stays in the tree but an empty statement (Pass 2).
TreeNode* Declared();

// ---- DATA and EEPROM items (Pass 2) --------------------------------------------------------
// Items of an EEPROM list and of a LOOKUP list: constants, strings and DATA labels; an empty
// element before a comma is reported.
TreeNode* ListItems(const SourceScanner& scanner, TreeNode* items, TreeNode* item);
// Items of a DATA statement, empty ones reported and left out.
TreeNode* DataItems(const SourceScanner& scanner, TreeNode* items, TreeNode* item);
// One value of the given type (BYTE or WORD; anything else is reported and counts as BYTE).
TreeNode* DataValue(const SourceScanner& scanner, uint32_t type, TreeNode* value);
// A DATA label's location as a value of the given type.
TreeNode* DataLabelValue(const SourceScanner& scanner, uint32_t type, Symbol* label);
// `count` locations of the type left unwritten.
TreeNode* DataReserve(const SourceScanner& scanner, uint32_t type, int open, TreeNode* count, int close);
// The byte `value`, `count` times.
TreeNode* DataRepeat(const SourceScanner& scanner, TreeNode* value, int open, TreeNode* count, int close);
// Continue at a location counted from the start of the EEPROM.
TreeNode* DataLocation(TreeNode* location);
// The characters of a string as DATA items: byte values.
TreeNode* DataString(TreeNode* characters);
// EEPROM location, [ list ] and DATA statements.
TreeNode* EepromList(const SourceScanner& scanner, TreeNode* location, TreeNode* items);
TreeNode* DataStatement(const SourceScanner& scanner, TreeNode* items);
TreeNode* LabelledData(const SourceScanner& scanner, TreeNode* label, TreeNode* items);
TreeNode* NewDataLabel(const SourceScanner& scanner, Symbol* name);

// ---- Commands (Pass 2; null in Pass 1) -----------------------------------------------------
// A list pair of two values (clauses such as timeout and label).
TreeNode* Pair(TreeNode* first, TreeNode* second);
// A command whose operand `output` receives its result.
TreeNode* OutVarCommand(const SourceScanner& scanner, int token, TreeNode* output,
                        std::initializer_list<TreeNode*> operands);
// SWAP, RANDOM and BUTTON with the checks on their variables; an empty statement after one.
TreeNode* SwapCommand(const SourceScanner& scanner, TreeNode* first, TreeNode* second);
TreeNode* RandomCommand(const SourceScanner& scanner, TreeNode* var);
TreeNode* ButtonCommand(const SourceScanner& scanner, TreeNode* pin, TreeNode* down, TreeNode* delay,
                        TreeNode* rate, TreeNode* var, TreeNode* target, TreeNode* label);
TreeNode* I2cStatement(const SourceScanner& scanner, int token, TreeNode* dataPin, TreeNode* clockPin,
                       TreeNode* control, TreeNode* addressItems, TreeNode* dataItems, TreeNode* label);
// A never defined name in a label place: reported, and a label leaf for it all the same.
TreeNode* NotALabel(const SourceScanner& scanner, Symbol* name);
// XIN's timeout with a never defined label: reported; the label alone stands for the clause.
TreeNode* XinUndefinedLabel(const SourceScanner& scanner, Symbol* name);

// ---- Command lists (Pass 2) -------------------------------------------------------------------
// BRANCH labels: an empty place beside a comma is reported and kept as a hole.
TreeNode* LabelList(const SourceScanner& scanner, TreeNode* labels, TreeNode* label);
// The elements of `items` (one item, or a string's characters) appended one by one.
TreeNode* AppendListItems(TreeNode* list, TreeNode* items);
// An item written with "#".
TreeNode* HashItem(TreeNode* item);
// An item with the value written after its backslash.
TreeNode* CountedItem(TreeNode* item, TreeNode* count);
// value\second\third: the second hangs from the value, the third from the second.
TreeNode* BitsItem(TreeNode* value, TreeNode* second, TreeNode* third);
// A STR variable written without the count it needs: reported, the count 0.
TreeNode* UncountedStrItem(const SourceScanner& scanner, TreeNode* var);
// STR items of the I2C lists; a read item must not be a bit variable.
TreeNode* I2cStrItem(TreeNode* item);
TreeNode* I2cReadStrItem(const SourceScanner& scanner, TreeNode* item);

// ---- Formatted I/O (Pass 2) -------------------------------------------------------------------
// Input items with the checks of their modifier words.
TreeNode* InStrItem(const SourceScanner& scanner, TreeNode* var, TreeNode* count, TreeNode* terminator);
TreeNode* InWaitStrItem(const SourceScanner& scanner, TreeNode* var, TreeNode* count);
TreeNode* UnknownModifierItem(const SourceScanner& scanner, Symbol* name, TreeNode* var);
// A parity or timeout label never defined: reported, and a label leaf for the name.
TreeNode* UndefinedClauseLabel(const SourceScanner& scanner, Symbol* name);
// DEBUGIN has no parity check: refused.
TreeNode* DebuginParity(const SourceScanner& scanner);
// SEROUT2 with its pace and timeout clause.
TreeNode* Serout2Statement(const SourceScanner& scanner, TreeNode* pin, TreeNode* mode, TreeNode* clause,
                           TreeNode* items);

// ---- Expressions ----------------------------------------------------------------------------
// Operators of expressions (Pass 2): folded at once when constant and folding is on.
TreeNode* Binary(int nOp, TreeNode* left, TreeNode* right);
TreeNode* Unary(int nOp, TreeNode* operand);
// A variable operand of an expression counts as a use of the variable.
TreeNode* CountUse(TreeNode* operand);
// Constant expressions are built in both passes, so that declarations can use their values.
TreeNode* ConstantOperator(int nOp, TreeNode* left, TreeNode* right);
TreeNode* ConstantOperand(const SourceScanner& scanner, TreeNode* operand);
// The word number leaf of a constant expression's value (0 when it is not constant).
TreeNode* ConstantValue(const SourceScanner& scanner, TreeNode* expression);
uint16_t ValueOf(const TreeNode* numberLeaf);

// ---- Operands -------------------------------------------------------------------------------
TreeNode* NumberLeaf(uint32_t value);
TreeNode* IsLeaf();
TreeNode* DataLabelLeaf(Symbol* label);
TreeNode* ConstantLeaf(Symbol* constant);
TreeNode* SymbolOperand(Symbol* symbol);
TreeNode* IndexedSymbol(const SourceScanner& scanner, Symbol* symbol, int open, TreeNode* index,
                        int close);
// A string as a list of byte number leaves (Pass 2).
TreeNode* StringItems(const SourceScanner& scanner, const std::string& text);
TreeNode* VariableLeaf(Symbol* variable);
TreeNode* IndexedVariable(const SourceScanner& scanner, Symbol* variable, int open, TreeNode* index,
                          int close);
TreeNode* ModifiedVariable(const SourceScanner& scanner, Symbol* variable, Symbol* modifier);
TreeNode* ModifiedElement(const SourceScanner& scanner, Symbol* variable, Symbol* modifier, int open,
                          TreeNode* index, int close);
// variable(index).modifier and variable(index).modifier(index): reported, the element of the
// plain variable.
TreeNode* MisplacedIndex(const SourceScanner& scanner, Symbol* variable, int open, TreeNode* index,
                         int close, const char* message);
TreeNode* BadArrayExpression(const SourceScanner& scanner, Symbol* variable);

}  // namespace qlx::parser
