// The lowering builders of the structured commands (BUTTON, LOOKUP, I2CREAD, SHIFTOUT, ...): each
// turns one command into a sequence of small internal commands while Pass 2 builds the tree.
#pragma once

#include <cstdio>

#include "codegen/TreeNode.h"

namespace qlx {

// Common to every builder:
// - In Pass 1 nothing is built and nothing is reported: the result is nullptr.
// - The result is a left-leaning chain of sequence pairs (59) of command statements, in the
//   order the library runs them, or an empty statement (502) after an error.
// - Lists are the parser's left-leaning chains of list pairs (44) or a single element; a hole
//   that a missing element leaves (null) is skipped, because the parser reported it.
// - An output that is an array element with a computed index (an AOUT node) is read into a
//   result temporary, followed by an AIN store of it into the element; the command and its
//   store stay one list pair, so that no later temporary of the statement can reuse the
//   temporary before it is stored.
// - `line` is the statement's line; errors are reported there in the file being compiled.
// - A list longer than the builder's table is refused: "Maximum (%d) list items exceeded in %s."
//   with the limit and the command's name, and an empty statement.

// Table sizes of the builders: every element of a list takes one entry, an item of SHIFTIN or
// SHIFTOUT two (value and bit count), an item of XOUT three (house, key and count).
constexpr int kLoweringTableSize = 256;
constexpr int kMaxShiftItems = kLoweringTableSize / 2;
constexpr int kMaxXoutItems = kLoweringTableSize / 3;
constexpr int kMaxLookupValues = 256;

// BUTTON pin, down, delay, rate, var, target, label:
// BUTTONPIN pin; BUTTONDS down; BUTTONDEL delay; BUTTONRATE rate; BUTTONTS target; BUTTON var
// with the label (may be null) as extra operand. The action has checked var already (a simple
// byte or word variable); the builder does not repeat those checks.
TreeNode* BuildButton(TreeNode* pin, TreeNode* down, TreeNode* delay, TreeNode* rate, TreeNode* var,
                      TreeNode* target, TreeNode* label);

// FREQOUT pin, duration, freq1 [, freq2]: FREQOUTPIN pin; FREQOUTTIME duration; FREQOUT freq1
// with freq2 (null when not written) as extra operand.
TreeNode* BuildFreqout(TreeNode* pin, TreeNode* duration, TreeNode* freq1, TreeNode* freq2);

// SHIFTIN / SHIFTOUT (nCmd TK_SHIFTIN or TK_SHIFTOUT) data, clock, mode, [items]:
// SHIFTDATA, SHIFTCLOCK, SHIFTMODE; then per item the command with the item and its bit count.
// An item's bit count hangs from its pnDest (word number 8 when there is none) and is detached
// before the item is used. A second value after a further backslash (the count's own pnDest)
// has no meaning here and is an error. SHIFTIN items are variables; an array element is read
// through a word result temporary. At most kMaxShiftItems items.
TreeNode* BuildShift(int nCmd, TreeNode* dataPin, TreeNode* clockPin, TreeNode* mode, TreeNode* items,
                     int line);

// DTMFOUT pin [, on, off], [tones]: DTMFPIN pin; DTMFONTIME on (200 when null); DTMFOFFTIME off
// (50 when null); DTMFOUT per tone. At most kLoweringTableSize tones.
TreeNode* BuildDtmf(TreeNode* pin, TreeNode* onTime, TreeNode* offTime, TreeNode* tones, int line);

// SOUND pin, [note, duration, ...]: SOUNDPIN pin; then SOUND note with its duration as extra
// operand, per pair; a last note alone gets the duration 1. At most kLoweringTableSize items.
TreeNode* BuildSound(TreeNode* pin, TreeNode* items, int line);

// BRANCH / BRANCHL (nCmd TK_BRANCH or TK_BRANCHL) index, [labels]: the command with the index,
// the number of labels and a new compiler label E; BRGOTO (BRANCH) or BRLGOTO (BRANCHL) per
// label; the definition of E. At most kLoweringTableSize labels.
TreeNode* BuildBranch(int nCmd, TreeNode* index, TreeNode* labels, int line);

// LOOKUP, LOOKDOWN, LOOKUP2, LOOKDOWN2 (their tokens) index or value, [values], var, the
// comparison code of LOOKDOWN2 (0 "=", 1 "<>", 2 ">", 3 "<", 4 "<=", 5 ">="; ignored by the
// others): the command with the index, the number of values, a new compiler label E, for
// LOOKDOWN2 the comparison code, and var; then LURET, LDRET, LU2RET or LD2RET per value; the
// definition of E. var must be a variable leaf ("Output parameter must be a variable."); more
// than kMaxLookupValues values give "Maximum (%d) parameters exceeded in LOOKUP / LOOKDOWN.".
TreeNode* BuildLookup(int nCmd, TreeNode* index, TreeNode* values, TreeNode* var, int comparison, int line);

// LCDIN (nCmd TK_LCDIN) [address,] [vars]: LCDINA address (when not null); LCDIN per variable,
// an array element through a word result temporary. At most kLoweringTableSize variables.
TreeNode* BuildLcdin(int nCmd, TreeNode* address, TreeNode* vars, int line);

// POKECODE (nCmd TK_POKECODE) items, the DATA item nodes: an empty statement first, then per
// item in source order: a location (498) placed unchanged (it writes ORG?C); a repeated value
// (499: pnLeft the value, pnRight the count) as POKECODE of the value that many times; a
// reserved space (500) is refused, since code has no unwritten locations; any other item
// (number, data label) POKECODE with it. No item at all: "POKECODE Requires at least one
// parameter.". At most kLoweringTableSize items.
TreeNode* BuildPokecode(int nCmd, TreeNode* items, int line);

// USBIN / USBOUT (nCmd TK_USBIN or TK_USBOUT) endpoint, buffer, count, label: one command with
// the four operands (label may be null). The buffer must be a byte variable or byte array
// (parameter 2); for USBIN the count must be a variable (parameter 3) and receives the number
// of bytes, through a word result temporary when it is an array element. `source` is the
// statement's source file, whose line is echoed after an error when echoing is on.
TreeNode* BuildUsb(int nCmd, TreeNode* endpoint, TreeNode* buffer, TreeNode* count, TreeNode* label,
                   FILE* source, int line);

// I2CREAD / I2CWRITE (nCmd TK_I2CREAD or TK_I2CWRITE) data pin, clock pin, control, address
// items, data items, label; address items, data items and label may each be null.
// I2CDATA, I2CCLOCK, I2CWRITE control; I2CWRITE per address item; then per data item:
// - I2CREAD of an array element: I2CREAD into a result temporary of the array's size (byte for
//   a byte array, else word) and an AIN store; with STR (nMod 348) it is also an error.
// - an item with STR (nMod 348; its count after the backslash hangs from pnDest): I2CCOUNT
//   count when a count was written, then I2CREADSTR or I2CWRITESTR with the variable.
// - any other item: I2CREAD or I2CWRITE with it.
// The control, address and data commands take the label as extra operand, I2CCOUNT does not.
// The last data item's command becomes the one that ends the transfer: I2CREADS, I2CWRITES,
// I2CREADSTRS or I2CWRITESTRS, the STR ones also when no count was written. At most
// kLoweringTableSize items per list.
TreeNode* BuildI2c(int nCmd, TreeNode* dataPin, TreeNode* clockPin, TreeNode* control,
                   TreeNode* addressItems, TreeNode* dataItems, TreeNode* label, int line);

// XIN (nCmd TK_XIN) data pin, zero-crossing pin, clause, [vars]. The clause is null, a list pair
// (timeout , label), or a label leaf alone (the parser dropped a timeout whose label was
// undefined). XDPIN, XZPIN, XINTIME timeout (when the clause has one); XIN per variable with the
// clause's label as extra operand, an array element through a word result temporary. At most
// kLoweringTableSize variables.
TreeNode* BuildXin(int nCmd, TreeNode* dataPin, TreeNode* zeroPin, TreeNode* clause, TreeNode* vars, int line);

// XOUT (nCmd TK_XOUT) data pin, zero-crossing pin, [items]: XDPIN, XZPIN; per item XOUTHOUSE
// house, XOUTKEY key (0 when not written), XOUT count (2 when not written). The key hangs from
// the house code's pnDest and the count from the key's; both are detached before use. At most
// kMaxXoutItems items.
TreeNode* BuildXout(int nCmd, TreeNode* dataPin, TreeNode* zeroPin, TreeNode* items, int line);

}  // namespace qlx
