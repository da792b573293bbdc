// Writes the DEFINE section from the DEFINE table. Names and texts are copied as they are (a
// DEFINE text may hold any character, a percent sign too), except for the names of the part's
// registers, which the assembler knows only as its device header spells them.
#include "memory/DefineOutput.h"

#include <cctype>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "memory/DefineTable.h"
#include "symbols/SymbolTable.h"

namespace qlx {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A register the processor file declares (NAME VAR BYTE EXT), found whatever case the program
// wrote it in: DEFINE LCD_DREG PortB works as PORTB does.
const Symbol* PartRegister(const std::string& word) {
    const Symbol* s = g_symbols.Find(word);
    if (s == nullptr || s->nKind != VARNAME || s->pAlias != s || !(s->nFlags & FLAG_SYSTEM)) return nullptr;
    return s;
}

// The text with every word that names a register in the processor file's spelling. Strings
// and what follows a comment character stay as written; so do numbers ($10, 0x10).
std::string WithRegisterSpelling(const std::string& text) {
    std::string out;
    bool inString = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') inString = !inString;
        const bool startsWord = !inString && (std::isalpha(static_cast<unsigned char>(c)) || c == '_') &&
                                (i == 0 || (!IsNameChar(text[i - 1]) && text[i - 1] != '$'));
        if (!startsWord) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        const Symbol* reg = PartRegister(word);
        out += reg != nullptr ? reg->pszName : word;
        i = end;
    }
    return out;
}

}  // namespace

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
        g_writer.String(WithRegisterSpelling(d.text));
    }
    g_writer.LineFeeds(1);
}

}  // namespace qlx
