// Message helpers for the grammar's actions.
#include "parser/ActionSupport.h"

#include "codegen/TreeNode.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"

namespace qlx::parser {

// The pass is tested here, so an action can return this after an error in either pass.
TreeNode* EmptyStatement() { return g_ctx.nPass != 0 ? NewNode(ST_EMPTY) : nullptr; }

TreeNode* ZeroOperand() { return g_ctx.nPass != 0 ? MakeNumber(0) : nullptr; }

void StatementError(const SourceScanner& scanner, const char* message) {
    // The message is an argument of "%s" and not the format itself, so a percent sign in it is
    // printed as it stands.
    g_writer.StatementError(scanner.inputFile, scanner.line, g_ctx.pszSource, "%s", message);
}

void ErrorAtLine(const SourceScanner& scanner, const char* message) {
    g_writer.ErrorFileLine(scanner.line, g_ctx.pszSource, "%s", message);
    if (g_ctx.wFlags & FLAG_VERBOSE) g_writer.ShowSourceLine(scanner.inputFile, scanner.line);
}

}  // namespace qlx::parser
