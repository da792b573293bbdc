// Lowering of the formatted I/O commands (serial, debug, LCD, one-wire) into setup, count,
// number-load and item-routine commands, and the composed names of the item routines.
#pragma once

#include "codegen/TreeNode.h"

namespace qlx {

// The item routine for a command and an item's modifier: the command's keyword, the modifier's
// name cut at its first digit (DEC4 gives DEC), then "F" with a flow pin and "P" with the
// command's label. The name is entered in the command-name table; a name met the first time
// takes the next composed number (1025 for the first of a compile), and every later use of the
// same name gets that number again. `modifier` is an item-modifier node (345) or null for an
// item without one. `digits` receives the number written after the stem (4 for DEC4, 0 when
// none). Returns the routine's command code.
int Lookup(int cmd, const TreeNode* modifier, bool flow, bool label, int* digits = nullptr);

// The most items one formatted I/O statement lowers (the empty items that end WAIT groups
// count); longer lists are refused with an error and give an empty statement.
constexpr int kMaxSerial2Items = 512;
// The most qualifiers and the most items of one SERIN or SEROUT statement, each list apart.
constexpr int kMaxSerialItems = 256;

// DEBUG, DEBUGIN, HSERIN, HSEROUT, HSERIN2, HSEROUT2, LCDOUT, SERIN2, SEROUT2, OWIN and OWOUT.
//   cmd    the command's token;
//   pin    data pin (SERIN2, SEROUT2, OWIN, OWOUT), else null; a flow pin hangs from its
//          pnDest (p\f) and is detached here;
//   mode   mode (same commands), else null;
//   q      the statement's label argument: SERIN2 parity label, HSERIN/HSERIN2/DEBUGIN label
//          before the timeout, OWIN/OWOUT label after the items; for SEROUT2 the pace (null:
//          pace 0);
//   r      timeout clause: list pair (timeout value, timeout label), or null;
//   items  the item list as the item constructors of SerialLoweringItems.h make it, null for
//          none; nested lists (strings, WAIT groups) are read in source order.
// Returns a sequence starting with an empty statement; null in Pass 1.
TreeNode* BuildSerial2(int cmd, TreeNode* pin, TreeNode* mode, TreeNode* q, TreeNode* r,
                       TreeNode* items);

// SERIN and SEROUT. `time` and `label` are the optional timeout and its label; `qualifiers`
// (SERIN only) the bracketed characters to wait for; `items` the values sent (SEROUT) or the
// variables read (SERIN). An element written with "#" has nMod 1. Null in Pass 1.
TreeNode* BuildSerial(int cmd, TreeNode* pin, TreeNode* mode, TreeNode* time, TreeNode* label,
                      TreeNode* qualifiers, TreeNode* items);

}  // namespace qlx
