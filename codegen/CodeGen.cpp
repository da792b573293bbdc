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

// The code ends here, after the library's routines: an address past the part's last code
// address (QLX_CODE_END, from the processor .INC) means the program does not fit, which gpasm
// itself only warns about while the code wraps around. gpasm has no numbers in its messages, so
// the second line is an unknown word that carries the words needed and available; zk turns the
// pair into one message. On 14-bit parts an address counts one word; on PIC18 parts (their
// .INC defines QLX_CODE_BYTES) one byte, and the carrier says so.
void WriteProgramMemoryCheck() {
    g_writer.LineFeeds(1);
    g_writer.Instruction("ifdef\tQLX_CODE_END");
    g_writer.Text("\nQLX_CODE_WORDS = $");
    g_writer.Instruction("if\tQLX_CODE_WORDS > QLX_CODE_END + 1");
    g_writer.Instruction("error\t\"Program memory exceeded\"");
    g_writer.Instruction("ifdef\tQLX_CODE_BYTES");
    g_writer.Instruction("QLX_BYTES_NEEDED_#v(QLX_CODE_WORDS)_AVAILABLE_#v(QLX_CODE_END + 1)");
    g_writer.Instruction("else");
    g_writer.Instruction("QLX_WORDS_NEEDED_#v(QLX_CODE_WORDS)_AVAILABLE_#v(QLX_CODE_END + 1)");
    g_writer.Instruction("endif");
    g_writer.Instruction("endif");
    g_writer.Instruction("endif");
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
    WriteProgramMemoryCheck();
    return CheckBlockNesting();
}

int RunCodeGen() { return CodeGen(ProgramTree()); }

}  // namespace qlx
