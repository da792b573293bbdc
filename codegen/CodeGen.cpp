// The Code Gen driver and the order of the .ASM sections after the header: DEFINEs, RAM,
// EEPROM / DATA, the .MAC and library INCLUDE lines, then the code.
#include "codegen/CodeGen.h"

#include "codegen/CodeWalk.h"
#include "codegen/ControlFlow.h"
#include "codegen/Typing.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/Platform.h"
#include "memory/ConfigurationLines.h"
#include "memory/DefineOutput.h"
#include "memory/DefineTable.h"
#include "memory/EepromOutput.h"
#include "memory/EepromTable.h"
#include "memory/RamAllocator.h"
#include "symbols/SymbolTable.h"

namespace qlx {

namespace {

std::string FileNameOf(const std::string& path) {
    platform::PathParts parts = platform::SplitPath(path);
    return parts.base + parts.extension;
}

// The library as the assembler is to find it: bare (found along the include directories the
// console hands the default assembler) or, for another assembler, in the program directory.
std::string LibraryIncludeName() {
    std::string name = FileNameOf(g_ctx.pszLibrary);
    if (g_ctx.wFlags & FLAG_OTHER_ASSEMBLER) {
        name = platform::SplitPath(g_ctx.pszProgram).directory + platform::UpperCase(name);
    } else {
        name = platform::ShortName(platform::UpperCase(name));
    }
    return name;
}

// The interrupt vector goes to one handler: the program's assembly one (DEFINE INTHAND) or the
// check that ON INTERRUPT places before its statements, not both.
void CheckInterruptHandlers() {
    if (g_ctx.pszIntLabel.empty()) return;
    for (const DefineEntry& d : Defines())
        if (d.pName != nullptr && platform::UpperCase(d.pName->pszName) == "INTHAND")
            g_writer.ErrorFileLine(d.nLine, d.pszFile,
                                   "DEFINE INTHAND and ON INTERRUPT cannot be used together: the interrupt vector goes to one handler.");
}

}  // namespace

int CodeGen(TreeNode* root) {
    RamAllocator allocator(g_symbols);
    if (root == nullptr) return -1;

    int temporaries = TypeProgram(root);
    WriteDefineSection();
    CheckInterruptHandlers();
    WriteConfigurationSettings();

    allocator.SetTemporaries(temporaries);
    allocator.CopyBankRanges(g_bankRanges);
    allocator.CopyEepromRange(GetEepromRange());
    allocator.Run();

    WriteEepromSection();

    if (g_ctx.pszLibrary.empty()) {
        g_writer.Error("No LIBRARY statement or LIBRARY parameter.");
        g_ctx.pszLibrary = "QLXLIB.INC";
    }
    if (g_ctx.pszMacroFile.empty()) {
        g_writer.Error("No LIBRARY statement or MACRO parameter.");
        g_ctx.pszMacroFile = "QLXMAC.INC";
    }
    g_writer.Instruction("INCLUDE\t\"%s\"", FileNameOf(g_ctx.pszMac).c_str());
    g_writer.Instruction("INCLUDE\t\"%s\"", LibraryIncludeName().c_str());

    GenCode(root);
    return CheckBlockNesting();
}

int RunCodeGen() { return CodeGen(ProgramTree()); }

}  // namespace qlx
