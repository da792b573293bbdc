// Compiler labels and the control stack that pairs the block statements (IF, WHILE, REPEAT,
// FOR, SELECT CASE) while the code walk meets them, with the lines each of them writes.
#pragma once

#include <string>

#include "codegen/TreeNode.h"

namespace qlx {

// The next compiler label number; the first label of a compile is 1.
int NewLabel();
// "L%05d" of the number.
std::string LabelName(int label);
// The label's symbol (LABELNAME with FLAG_SYSTEM), entered when first needed. When the program
// has a name of its own spelt like the label, the compiler's label gets a symbol outside the
// table instead.
Symbol* CompilerLabelSymbol(int label);
TreeNode* MakeCompilerLabelLeaf(int label);
// A label-definition node for a compiler label (written without the "_" prefix).
TreeNode* MakeCompilerLabelDef(int label);

// The control-flow form "\tLABEL?L\tL00007\t" on a new line.
void WriteLabelDefinition(int label);
// "GOTO?L" to a compiler label.
void WriteJump(int label);
// A label-definition node: an empty line, then "\tLABEL?L\t" and the name and a tab.
void WriteLabelDefNode(const TreeNode* node);

// At most this many blocks may be open at once (open CASE arms count).
constexpr int kControlStackDepth = 64;
// A CASE lists at most this many items.
constexpr int kMaxCaseItems = 129;

// Empties the control stack; every Code Gen run starts with it empty.
void ResetControlStack();
int ControlStackDepth();

// The block statement handlers of the code walk; each returns 0, or -1 after an error.
int GenIf(TreeNode* node);
int GenElse(TreeNode* node);
int GenElseIf(TreeNode* node);
int GenEndif(TreeNode* node);
int GenWhile(TreeNode* node);
int GenWend(TreeNode* node);
int GenRepeat(TreeNode* node);
int GenUntil(TreeNode* node);
int GenFor(TreeNode* node);
int GenNext(TreeNode* node);
int GenSelect(TreeNode* node);
int GenCase(TreeNode* node);
int GenCaseElse(TreeNode* node);
int GenEndSelect(TreeNode* node);

// Reports every block still open, innermost first, at the line that opened it, and empties
// the stack. Returns -1 when at least one was open, else 0.
int CheckBlockNesting();

}  // namespace qlx
