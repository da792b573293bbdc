// Command statements: the written name of a command code and the one macro line per command,
// named by the command, "?" and one kind letter per operand.
#pragma once

#include <string>

#include "codegen/TreeNode.h"

namespace qlx {

// The name of the symbol whose kind is nCmd, in the main table or else in the command-name
// table; a code without a name stops the compile.
std::string Locate(int nCmd);

// Writes the macro line of a command node (the pnLeft of a command statement), after the code
// of any operand expression; the extra operand (pnRight) comes last.
void GenCommand(TreeNode* command);

}  // namespace qlx
