// Actions of the formatted I/O statements: items with their modifier words, the clauses (pins,
// parity label, timeout, pace), and the statements handed to the serial lowering builders.
#include "codegen/SerialLowering.h"
#include "codegen/SerialLoweringItems.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "frontend/TokenNumbers.h"
#include "parser/ActionSupport.h"
#include "parser/Actions.h"

namespace qlx::parser {

namespace {

bool InPass2() { return g_ctx.nPass != 0; }

}  // namespace

TreeNode* InStrItem(const SourceScanner& scanner, TreeNode* var, TreeNode* count, TreeNode* terminator) {
    return InItemStr(scanner.line, scanner.inputFile, var, count, terminator);
}

TreeNode* InWaitStrItem(const SourceScanner& scanner, TreeNode* var, TreeNode* count) {
    return InItemWaitStr(scanner.line, scanner.inputFile, var, count);
}

TreeNode* UnknownModifierItem(const SourceScanner& scanner, Symbol* name, TreeNode* var) {
    return InItemUnknown(scanner.line, scanner.inputFile, name, var);
}

TreeNode* UndefinedClauseLabel(const SourceScanner& scanner, Symbol* name) {
    if (!InPass2() || name == nullptr) return nullptr;
    StatementError(scanner, ("Undefined LABEL " + name->pszName).c_str());
    return MakeLabelLeaf(name);
}

TreeNode* DebuginParity(const SourceScanner& scanner) {
    return RejectDebuginParity(scanner.line, scanner.inputFile);
}

TreeNode* Serout2Statement(const SourceScanner& scanner, TreeNode* pin, TreeNode* mode, TreeNode* clause,
                           TreeNode* items) {
    return BuildSerout2(scanner.line, scanner.inputFile, pin, mode, clause, items);
}

}  // namespace qlx::parser
