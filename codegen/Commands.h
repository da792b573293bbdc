// Command statements: the written name of a command code and the one macro line per command,
// named by the command, "?" and one kind letter per operand.
#pragma once

#include <string>

#include "codegen/TreeNode.h"
#include "symbols/Symbol.h"

namespace qlx {

// The name of the symbol whose kind is nCmd, in the main table or else in the command-name
// table; a code without a name stops the compile.
std::string Locate(int nCmd);

// The newest symbol of the main table whose kind is that of a reserved word or command code
// (FindKind), or null. Answers are kept for the compile: the walk FindKind makes passes every
// name of the program, and code generation asks once per command.
Symbol* WordOfKindCached(int kind);

// Writes the macro line of a command node (the pnLeft of a command statement), after the code
// of any operand expression; the extra operand (pnRight) comes last.
void GenCommand(TreeNode* command);

}  // namespace qlx
