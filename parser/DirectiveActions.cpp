// Actions of the source directives: INCLUDE, ASM, @, REM, LIBRARY, LIST, DEFINE, and the
// command words that are parsed and then refused.
#include <string>

#include "codegen/Builders.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/Platform.h"
#include "frontend/ParseRun.h"
#include "memory/ConfigurationLines.h"
#include "parser/ActionSupport.h"
#include "parser/Actions.h"
#include "symbols/Declarations.h"
#include "symbols/SymbolTable.h"

namespace qlx::parser {

namespace {

bool InPass2() { return g_ctx.nPass != 0; }

std::string CommandName(int token) {
    // Without a symbol of this kind the token number is used as text, so the message always has
    // something to print.
    const Symbol* sym = g_symbols.FindKind(token);
    return sym != nullptr ? sym->pszName : std::to_string(token);
}

}  // namespace

TreeNode* IncludeStatement(const SourceScanner& scanner, const std::string& name) {
    // The callback empties the current program tree for the nested run, so the tree read below is
    // not one left over from before. A result of 0 means the file was parsed.
    const bool nested = IncludeSource(name, scanner.line, [] { SetProgramTree(nullptr); }) == 0;
    // The nested run moved the position new nodes receive into the included file.
    SetBuildPosition(scanner.line, scanner.inputFile, g_ctx.pszSource);
    if (!InPass2()) return nullptr;
    TreeNode* root = nested ? ProgramTree() : nullptr;
    // The included file joins the including one as a single statement, a copy of its root. A file
    // that failed or built no tree leaves an empty statement.
    return root != nullptr ? CopyNode(root) : EmptyStatement();
}

TreeNode* AsmStatement(SourceScanner& scanner) {
    // Taken before the block is read, because reading moves the scanner on to the ENDASM line.
    const int line = scanner.line;
    std::string text;
    // The text must be consumed in both passes; otherwise the parser would take the assembler
    // lines for statements. NoteAssemblerText also sees it in both.
    scanner.readBlockUntilWord("ENDASM", text, 8192);
    NoteAssemblerText(text);
    if (!InPass2()) return nullptr;
    MarkAsmStart(line);
    return MakeAsmBlock(text);
}

TreeNode* EndAsmAlone(const SourceScanner& scanner) {
    if (!InPass2()) return nullptr;
    g_writer.WarningLine(scanner.line, "ENDASM with no Preceeding ASM statement.");
    return EmptyStatement();
}

TreeNode* AtLine(SourceScanner& scanner) {
    std::string text;
    // Stops at an apostrophe or at the end of the line, so a trailing comment does not become part
    // of the assembler text.
    scanner.readUntilChar("'\n", text, 1024);
    if (IsDeviceLine(text)) {
        // A device line is processed in both passes, but only Pass 2 puts the text that DeviceLine
        // returns into the tree. Such a line does not go through NoteAssemblerText.
        const std::string kept = DeviceLine(SiteOf(scanner), text);
        return InPass2() ? MakeAsmBlock(kept) : nullptr;
    }
    NoteAssemblerText(text);
    return InPass2() ? MakeAsmBlock(text) : nullptr;
}

TreeNode* RemStatement(SourceScanner& scanner) {
    // Like a comment: the rest of the line goes, its newline ends the statement.
    scanner.skipToString("\n");
    // The skip consumes the newline, which the grammar still needs as the end of the statement, so
    // it is put back.
    scanner.unput('\n');
    return EmptyStatement();
}

TreeNode* LibraryStatement(const SourceScanner& scanner, const std::string& name) {
    if (!InPass2()) return nullptr;
    // A library name that is already set is kept, and the statement changes neither file name.
    if (!g_ctx.pszLibrary.empty()) {
        g_writer.WarningFileLine(scanner.line, g_ctx.pszSource, "LIBRARY: Command line overrides statement.");
        return nullptr;
    }
    const platform::PathParts parts = platform::SplitPath(name);
    // The macro file follows the library's base name: FOO gives FOO.LIB and FOO.MAC, while FOO.XYZ
    // keeps its extension and gives FOO.XYZ and FOO.MAC.
    g_ctx.pszLibrary = parts.base + (parts.extension.empty() ? ".LIB" : parts.extension);
    g_ctx.pszMacroFile = parts.base + ".MAC";
    return nullptr;
}

TreeNode* ListSwitch(bool on) {
    if (on)
        g_ctx.wFlags |= FLAG_SOURCE_COMMENTS;
    else
        g_ctx.wFlags &= static_cast<uint16_t>(~FLAG_SOURCE_COMMENTS);
    // The switch works through the flag alone; the null result adds no statement to the list.
    return nullptr;
}

TreeNode* UnsupportedCommand(const SourceScanner& scanner, int token) {
    if (!InPass2()) return nullptr;
    EchoedError(SiteOf(scanner), "Command %s is not supported.", CommandName(token).c_str());
    return EmptyStatement();
}

TreeNode* DefineDirective(SourceScanner& scanner, Symbol* name, bool repeat) {
    // Taken before the rest of the line is read, so messages carry the position where DEFINE
    // stands.
    const Site site = SiteOf(scanner);
    std::string text;
    // A negative result is reported, and DefineStatement still runs with whatever text holds. It
    // runs in both passes.
    if (scanner.readUntilChar("'\n", text, 2048) < 0) EchoedError(site, "Reading DEFINE Block.");
    DefineStatement(site, name, repeat, text);
    return EmptyStatement();
}

}  // namespace qlx::parser
