// Message helpers for the grammar's actions: every message of an action carries the scanner's
// current line and the name of the file being parsed.
#pragma once

#include "frontend/Scanner.h"

namespace qlx {
struct TreeNode;
}

namespace qlx::parser {

// The result of a statement that is dropped after an error: an empty statement node in Pass 2,
// nothing in Pass 1 (where no tree is built).
TreeNode* EmptyStatement();

// The operand that stands in for a missing expression: a word number leaf 0 in Pass 2.
TreeNode* ZeroOperand();

// The statement error: printed and counted in Pass 2 only; with the verbose bit the source line
// follows.
void StatementError(const SourceScanner& scanner, const char* message);

// The error at file and line, given whenever it is called, followed by the source line under
// the verbose bit.
void ErrorAtLine(const SourceScanner& scanner, const char* message);

}  // namespace qlx::parser
