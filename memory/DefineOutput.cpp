// Writes the DEFINE section from the DEFINE table. Names and texts are copied as they are: a
// DEFINE text may hold any character, a percent sign too.
#include "memory/DefineOutput.h"

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "memory/DefineTable.h"

namespace qlx {

void WriteDefineSection() {
    const std::vector<DefineEntry>& defines = Defines();
    if (defines.empty()) return;
    g_writer.LineFeeds(1);
    g_writer.Comment("Define statements.");
    for (const DefineEntry& d : defines) {
        if (g_ctx.wFlags & FLAG_SOURCE_COMMENTS) g_writer.SourceComment(d.pSrc, d.nLine, d.pszFile);
        g_writer.LineFeeds(1);
        g_writer.String("#define");
        g_writer.Tabs(2);
        g_writer.String(d.pName ? d.pName->pszName : std::string());
        g_writer.Tabs(2);
        g_writer.String(d.text);
    }
    g_writer.LineFeeds(1);
}

}  // namespace qlx
