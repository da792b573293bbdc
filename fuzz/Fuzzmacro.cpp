// Fuzz target: arbitrary bytes as the macro file of the Macro Pass, with a few macro names
// marked used as code generation would have marked them.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "macropass/MacroPass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlx;
    static const bool once = [] {
        fuzz::WriteScratch("MORE.MAC", "LABEL?L macro L\nL\n endm\nENDMOD\n");
        return true;
    }();
    (void)once;
    ResetAllState();
    g_writer.AttachMessages(fuzz::NullStream());
    g_ctx.nPass = 1;
    g_ctx.pszBanner = "QLX fuzz";
    g_ctx.pszMac = fuzz::ScratchDir() + "PROG.MAC";
    g_ctx.pszMacroFile = "LIB.MAC";
    g_ctx.ppszIncludeDirs = {fuzz::ScratchDir()};
    fuzz::WriteScratch("LIB.MAC", std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* name : {"ADD?WWW", "LABEL?L", "PAUSE?C", "GOTO?L", "HSEROUT?B"}) g_writer.MarkMacroUsed(name);
    try {
        MacroPass(g_ctx);
    } catch (const FatalError&) {
    }
    ResetAllState();
    return 0;
}
