// Macro Pass: block copying from a "MACRO" line to its "ENDMOD" line, INCLUDE lines of the
// macro file followed recursively, and one error per used macro that no block defined.
#include "macropass/MacroPass.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "diagnostics/LineReader.h"
#include "diagnostics/WrittenFile.h"
#include "driver/FindIncludeFile.h"
#include "driver/Platform.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

constexpr int kLineBuffer = 256;

size_t SkipBlanks(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
}

// Only the text is upper-cased, so `word` has to be given in capitals. It is a prefix test, and
// `at` may equal the length of the line (a blank line), which compares an empty string and gives
// false.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
    std::string upper = platform::UpperCase(text.substr(at, std::char_traits<char>::length(word)));
    return upper == word;
}

// Gives one spelling per file, so that the paths in open_ can be compared as strings. If the path
// cannot be resolved, the text as given serves as the key.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    auto canon = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canon.string();
}

class MacroCopier {
public:
    explicit MacroCopier(const std::string& root) { open_.push_back(Canonical(platform::ResolveExisting(root))); }

    // Scans one macro file and leaves closing `in` to the caller. Both loops read from the same
    // stream and advance the same lineNo, so the line numbers in Include's messages stay right
    // after a copied block.
    void CopyFile(FILE* in, const std::string& name) {
        std::string line;
        int lineNo = 0;
        while (ReadLine(line, kLineBuffer, in)) {
            ++lineNo;
            size_t start = SkipBlanks(line);
            if (start < line.size() && line[start] == ';') continue;
            if (StartsWithNoCase(line, start, "INCLUDE")) {
                Include(line.substr(start), name, lineNo);
                continue;
            }
            std::string upper = platform::UpperCase(line);
            // A cheap filter before the symbol lookup: the word may stand anywhere in the line,
            // and the first word of the line is then taken as the macro's name.
            if (upper.find("MACRO") == std::string::npos) continue;
            size_t end = start;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\n' &&
                   line[end] != '\r')
                ++end;
            Symbol* sym = g_symbols.Find(line.substr(start, end - start));
            if (sym == nullptr || sym->nKind != MACRONAME) continue;
            // MacroPass sets the counts to zero before copying, so a count still at zero
            // afterwards means that no block was found. A second block of the same name is copied
            // and counted too.
            sym->nUses++;
            g_writer.String(line);
            // Inside a block, comment and INCLUDE lines get no special treatment and are copied
            // like the rest.
            while (ReadLine(line, kLineBuffer, in)) {
                ++lineNo;
                if (StartsWithNoCase(line, SkipBlanks(line), "ENDMOD")) {
                    g_writer.LineFeeds(1);
                    break;
                }
                g_writer.String(line);
            }
        }
    }

private:
    void Include(const std::string& text, const std::string& name, int lineNo) {
        // INCLUDE has seven letters, so the search starts after the word and one separator. For
        // INCLUDE "A.MAC" the quotes are at 8 and 14, and the name is the 14 - 8 - 1 = 5
        // characters from 9.
        size_t quote = text.size() > 8 ? text.find('"', 8) : std::string::npos;
        if (quote == std::string::npos) {
            g_writer.ErrorLine(lineNo, "Missing filename.");
            return;
        }
        // The end of the line also ends the name, so a missing closing quote is accepted.
        size_t close = text.find_first_of("\"\r\n", quote + 1);
        std::string included = text.substr(quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1);
        std::string path = included;
        FindIncludeFile(path, g_ctx);
        FILE* in = platform::OpenExisting(path, "r");
        if (in == nullptr) {
            g_writer.ErrorFileLine(lineNo, name, "Opening file %s.", included.c_str());
            return;
        }
        // A file that is already being copied would include itself without end.
        std::string key = Canonical(platform::ResolveExisting(path));
        // The whole chain is searched, so A including B including A is caught as well. A file
        // included twice in a row is copied twice, because its key is popped after the first copy.
        if (std::find(open_.begin(), open_.end(), key) != open_.end()) {
            std::fclose(in);
            g_writer.ErrorFileLine(lineNo, name, "Macro file %s includes itself.", included.c_str());
            return;
        }
        open_.push_back(key);
        CopyFile(in, path);
        open_.pop_back();
        std::fclose(in);
    }

    std::vector<std::string> open_;  // the files being copied, outermost first
};

}  // namespace

int MacroPass(CompileContext& ctx) {
    std::string macroFile = ctx.pszMacroFile;
    // The program's own .MAC lies in the current directory, searched first: a program named like
    // the macro file (QLX14.bas) would find its own empty output there instead of the library's.
    if (FindIncludeFile(macroFile, ctx, ctx.pszMac) == 0) ctx.pszMacroFile = macroFile;
    // Must come before the fopen below, whose "w+" mode would empty the macro file if both names
    // meant the same file.
    if (IsSameFile(ctx.pszMacroFile, ctx.pszMac)) {
        g_writer.Error("Macro file %s is the program's own output: rename the program.", ctx.pszMacroFile.c_str());
        ctx.nStatus = -4;
        return -4;
    }
    FILE* in = platform::OpenExisting(ctx.pszMacroFile, "r");
    if (in == nullptr) {
        g_writer.Error("Unable to open file %s", ctx.pszMacroFile.c_str());
        ctx.nStatus = -4;
        return -4;
    }
    FILE* mac = std::fopen(ctx.pszMac.c_str(), "w+");
    if (mac == nullptr) {
        std::fclose(in);
        g_writer.Error("Unable to create file %s", ctx.pszMac.c_str());
        ctx.nStatus = -4;
        return -4;
    }
    FILE* previous = g_writer.AttachOutput(mac);
    g_writer.Instruction("NOLIST");
    g_writer.Comment("%s", ctx.pszBanner.c_str());
    g_writer.LineFeeds(2);
    g_symbols.ForEach([](Symbol& s) {
        if (s.nKind == MACRONAME) s.nUses = 0;
        return 0;
    });
    MacroCopier copier(ctx.pszMacroFile);
    try {
        copier.CopyFile(in, ctx.pszMacroFile);
    } catch (...) {
        std::fclose(in);
        std::fclose(mac);
        g_writer.AttachOutput(previous);
        throw;
    }
    g_writer.Instruction("LIST");
    g_writer.LineFeeds(1);
    std::fclose(in);
    // The writer has to let go of the .MAC file before CloseWrittenFile closes it.
    g_writer.AttachOutput(previous);
    int result = 0;
    if (!CloseWrittenFile(mac, ctx.pszMac)) {
        ctx.nStatus = -4;
        result = -4;
    }
    // A missing macro makes the result -1 even after a failed close, while ctx.nStatus is left as
    // it was.
    g_symbols.ForEach([&](Symbol& s) {
        if (s.nKind == MACRONAME && s.nUses == 0) {
            g_writer.Error("Macro %s not found in macro file.", s.pszName.c_str());
            result = -1;
        }
        return 0;
    });
    return result;
}

}  // namespace qlx
