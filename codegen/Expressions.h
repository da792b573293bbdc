// Code for expressions, assignments and array stores: operands first, innermost first, and
// each operation as soon as its operands are ready.
#pragma once

#include <initializer_list>
#include <string>

#include "codegen/TreeNode.h"

namespace qlx {

// Writes one macro line: base + "?" + the operands' kind letters, a tab, the operands' texts
// joined by ", ". The macro name is recorded as used.
void WriteOperation(const std::string& base, std::initializer_list<const TreeNode*> operands);

// An operator of one or two operands (AOUT, NEXT and NEXTM included) into pnDest, or into
// its own temporary when pnDest is null.
void GenOperator(TreeNode* node);
// AIN: stores the value (pnDest, or the command result it names) into the array element.
void GenArrayStore(TreeNode* node);
void GenAssignment(TreeNode* node);

}  // namespace qlx
