// Item and clause constructors of the formatted I/O statements: they shape what the grammar's
// actions have (values, variables, modifier words, counts) into the items BuildSerial2 lowers.
#pragma once

#include <cstdio>

#include "codegen/TreeNode.h"

namespace qlx {

// Every constructor returns null in Pass 1 and reports nothing there. Messages go to the file
// being compiled at `line`; `source` is the stream whose line is echoed under the verbose bit
// (the scanner's line and input file).
//
// An item is its value or variable node with
//   pnDest     an item-modifier node (345) for the modifier word, or null;
//   pnModArgs  the modifier's arguments: one node, or a list pair (count, terminator);
//   nMod       1 for an output item written with "#".

// The item-modifier node for a modifier word's symbol.
TreeNode* MakeItemModifier(Symbol* word);
// `value` carrying the modifier word and its arguments (either may be null); nMod as given.
TreeNode* MakeIoItem(TreeNode* value, Symbol* word, TreeNode* args = nullptr, int hash = 0);

// Output lists (DEBUG, HSEROUT, HSEROUT2, LCDOUT, OWOUT, SEROUT2).
// "#" value: DEC with nMod 1.
TreeNode* OutItemHash(TreeNode* value);
// STR var, or STR var\count (the modifier becomes STRN); count may be null.
TreeNode* OutItemStr(TreeNode* var, TreeNode* count);
// REP c\n.
TreeNode* OutItemRep(TreeNode* character, TreeNode* count);

// Either list: a number-format word (NUMFMT token's symbol) before the value or variable.
TreeNode* ItemFormat(Symbol* format, TreeNode* value);

// Input lists (DEBUGIN, HSERIN, HSERIN2, OWIN, SERIN2).
// "#" var: DEC, nMod stays 0.
TreeNode* InItemHash(TreeNode* var);
// STR var (count null: "\"STR\" variable requires a \\count." and a count of 0), STR var\n, or
// STR var\n\c (the modifier becomes STRC with the arguments (n, c)). A written count requires
// var to be an array name: "STR only supports an array name as a parameter." otherwise; the
// item is built all the same.
TreeNode* InItemStr(int line, FILE* source, TreeNode* var, TreeNode* count, TreeNode* terminator);
// WAITSTR var, or WAITSTR var\n (the modifier becomes WAITSTRN); var must be an array name,
// else "WAITSTR only supports an array name as a parameter." (item built all the same).
TreeNode* InItemWaitStr(int line, FILE* source, TreeNode* var, TreeNode* count);
// SKIP n: the count is the item itself.
TreeNode* InItemSkip(TreeNode* count);
// WAIT ( item_list ): each element with WAIT, in source order, then an empty statement that
// closes the group. Returns the chain of them.
TreeNode* InItemWait(TreeNode* elements);
// A name that is no modifier word before a variable: statement error "Unknown modifier %s";
// the variable becomes an item without modifier.
TreeNode* InItemUnknown(int line, FILE* source, const Symbol* name, TreeNode* var);

// Appends the elements of `items` (one item, or a chain such as a string's characters or a
// WAIT group) one by one to the list; either may be null. Returns the list.
TreeNode* AppendItems(TreeNode* list, TreeNode* items);

// DEBUGIN with a parity label: statement error "Parity not supported with DEBUGIN."; returns
// the empty statement the action gives back.
TreeNode* RejectDebuginParity(int line, FILE* source);

// SEROUT2 pin mode serout2_clause [items]. The clause is the pace alone, the timeout pair
// (t, label), or the pair (pace, (t, label)); an empty label place leaves the label null. A
// timeout needs a flow pin on the pin ("\\FPin must be specified for timeout use.") and a
// label ("SEROUT2 timeout requires a label."); either failure is a statement error and gives
// an empty statement. Otherwise BuildSerial2 with the pace as its label argument.
TreeNode* BuildSerout2(int line, FILE* source, TreeNode* pin, TreeNode* mode, TreeNode* clause,
                       TreeNode* items);

}  // namespace qlx
