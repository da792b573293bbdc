// The COD pass: finds the compiler's landmarks and source comments in the text behind each line
// table entry, points the entries of every BASIC statement at the BASIC file and line, leaves
// one step point per statement (or one per call), strips the underscore of VAR names, and names
// the BASIC source and the compiler in the directory.
#include "cod/CodPass.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <sstream>

#include "Version.h"
#include "cod/CodBytes.h"
#include "cod/CodLayout.h"
#include "cod/CodReader.h"
#include "cod/CodWriter.h"
#include "diagnostics/AsmWriter.h"
#include "diagnostics/WrittenFile.h"
#include "driver/CompileContext.h"
#include "driver/Platform.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kStepPoint = 0x80;
constexpr std::size_t kFileNameCapacity = codlayout::kFileNameSize - 1;
constexpr std::size_t kMaxFiles = 256;  // the line table's file index is 8 bits
// The directory texts are cut to these lengths; the source name must be shorter still.
constexpr std::size_t kSourceNameBelow = 63;
constexpr std::size_t kCompilerNameLength = 11;
constexpr std::size_t kVersionLength = 19;
constexpr std::size_t kNoticeLength = 63;

const std::string kLineOutOfRange = "ERROR: Line number of of range.";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Patterns

namespace codtext {
namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

bool StartsWithWord(std::string_view text, std::size_t at, std::string_view word) {
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

// Where the path of a source comment ends: the first blank after its start.
std::size_t PathEnd(std::string_view text) {
    std::size_t at = 2;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    return at;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

bool IsSourceComment(std::string_view text) { return text.size() >= 6 && text[0] == ';' && text[2] == '/'; }

bool IsCallLine(std::string_view text) {
    if (text.size() < 6) return false;
    const std::size_t at = SkipBlanks(text, 0);
    return StartsWithWord(text, at, "call") || StartsWithWord(text, at, "rcall");
}

bool IsMainLine(std::string_view text) { return text.size() >= 4 && StartsWithWord(text, 0, "main"); }

bool IsInitLine(std::string_view text) { return text.size() >= 4 && StartsWithWord(text, 0, "init"); }

bool IsGotoInitLine(std::string_view text) {
    if (text.size() < 6) return false;
    std::size_t at = SkipBlanks(text, 0);
    if (!StartsWithWord(text, at, "goto")) return false;
    at += 4;
    if (at >= text.size()) return false;
    return StartsWithWord(text, SkipBlanks(text, at), "init");
}

SourceComment ParseSourceComment(std::string_view text) {
    SourceComment comment;
    const std::size_t end = PathEnd(text);
    comment.file = std::string(text.substr(2, end - 2));
    const std::size_t digits = SkipBlanks(text, end);
    // Every digit counts: five of "100000" would name line 10000, a wrong line in the debugger.
    unsigned long value = 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) break;
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        if (value > 0xFFFF) {
            comment.fits = false;
            return comment;
        }
    }
    comment.line = static_cast<uint16_t>(value);
    return comment;
}

std::optional<std::string> DeclaredVariable(std::string_view text) {
    if (!IsSourceComment(text)) return std::nullopt;
    std::size_t at = SkipBlanks(text, PathEnd(text));
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    at = SkipBlanks(text, at);
    const std::size_t start = at;
    while (at < text.size() && IsIdentifierChar(text[at])) ++at;
    if (at == start) return std::nullopt;
    const std::size_t nameEnd = at;
    at = SkipBlanks(text, at);
    if (at == nameEnd || !StartsWithWord(text, at, "var")) return std::nullopt;
    return std::string(text.substr(start, nameEnd - start));
}

}  // namespace codtext

// ---------------------------------------------------------------------------------------------
// Source texts

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> ReadWhole(const std::string& name, const std::string& baseDirectory) {
    std::string path;
    if (!baseDirectory.empty() && fs::path(name).is_relative())
        path = platform::ResolveExisting((fs::path(baseDirectory) / name).string());
    if (path.empty()) path = platform::ResolveExisting(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

}  // namespace

bool CodSourceTexts::Load(const std::vector<std::string>& names, const std::string& baseDirectory) {
    files_.clear();
    for (const std::string& name : names) {
        if (name.empty()) {
            files_.emplace_back();
            continue;
        }
        std::optional<std::string> text = ReadWhole(name, baseDirectory);
        if (!text) return false;
        files_.emplace_back(SplitLines(*text));
    }
    return true;
}

void CodSourceTexts::Set(const std::vector<std::optional<std::string>>& texts) {
    files_.clear();
    for (const std::optional<std::string>& text : texts) {
        if (text)
            files_.emplace_back(SplitLines(*text));
        else
            files_.emplace_back();
    }
}

const std::string* CodSourceTexts::LineText(std::size_t file, unsigned line) const {
    if (line == 0 || !HasFile(file)) return nullptr;
    const std::vector<std::string>& lines = *files_[file];
    return line <= lines.size() ? &lines[line - 1] : &kLineOutOfRange;
}

// ---------------------------------------------------------------------------------------------
// Processing the tables

namespace {

using namespace codtext;

bool Matches(const std::string* text, bool (*pattern)(std::string_view)) {
    return text != nullptr && pattern(*text);
}

void RenameVariable(CodDirectory& directory, const std::string& name) {
    const std::string assemblerName = "_" + name;
    auto symbol = std::find_if(directory.longSymbols.begin(), directory.longSymbols.end(),
                               [&](const CodLongSymbol& s) { return s.name == assemblerName; });
    if (symbol == directory.longSymbols.end()) return;
    symbol->name.erase(0, 1);
    auto shortSymbol = std::find_if(directory.shortSymbols.begin(), directory.shortSymbols.end(),
                                    [&](const CodShortSymbol& s) { return s.name == assemblerName; });
    if (shortSymbol != directory.shortSymbols.end()) shortSymbol->name.erase(0, 1);
}

// The file index under which the line entries of a BASIC file are stored, appending the file
// to the table when it is not there yet. A name too long for the table's field is stored
// relative to the .COD file's directory; one that does not fit even so is reported once and
// gets no index, so that its statements keep their assembler lines rather than point at a
// silently truncated name.
class BasicFiles {
public:
    BasicFiles(CodDirectory& directory, const std::string& codDirectory)
        : directory_(directory), codDirectory_(codDirectory) {}

    std::optional<uint8_t> IndexOf(const std::string& path) {
        std::string stored = path;
        if (stored.size() > kFileNameCapacity) {
            stored.clear();
            if (!codDirectory_.empty() && fs::path(path).is_absolute())
                stored = fs::path(path).lexically_normal().lexically_relative(codDirectory_).string();
            if (stored.empty() || stored.size() > kFileNameCapacity) return Refuse(path);
        }
        std::vector<std::string>& names = directory_.fileNames;
        auto found = std::find(names.begin(), names.end(), stored);
        if (found != names.end()) {
            const auto index = static_cast<std::size_t>(found - names.begin());
            if (index >= kMaxFiles) return Refuse(path);
            return static_cast<uint8_t>(index);
        }
        if (names.size() >= kMaxFiles) return Refuse(path);
        names.push_back(stored);
        return static_cast<uint8_t>(names.size() - 1);
    }

private:
    std::optional<uint8_t> Refuse(const std::string& path) {
        if (refused_.insert(path).second)
            g_writer.ConsolePrint("WARNING: Unable to name %s in the COD file.\n", path.c_str());
        return std::nullopt;
    }

    CodDirectory& directory_;
    std::string codDirectory_;
    std::set<std::string> refused_;
};

struct Landmarks {
    std::size_t gotoInit = 0;  // 0: not found (position 0 never counts)
    std::size_t init = 0;
    std::size_t main = 0;
};

Landmarks FindLandmarks(const std::vector<CodLineEntry>& lines, const std::vector<const std::string*>& texts,
                        const CodSourceTexts& sources) {
    Landmarks found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!sources.HasFile(lines[i].file)) {
            g_writer.ConsolePrint("ERROR: Unknown file.\n");
            continue;
        }
        if (Matches(texts[i], IsGotoInitLine)) found.gotoInit = i;
        if (Matches(texts[i], IsInitLine)) found.init = i;
        if (Matches(texts[i], IsMainLine)) found.main = i;
    }
    return found;
}

// Points the entries of one statement, from `start` up to the next source comment, at the
// BASIC line, and settles its step points. Returns the position after the statement.
std::size_t RemapStatement(std::vector<CodLineEntry>& lines, const std::vector<const std::string*>& texts,
                           std::size_t commentPosition, std::size_t start, uint8_t file, uint16_t line) {
    bool hasStepPoint = false;
    std::size_t at = start;
    for (; at < lines.size() && !Matches(texts[at], IsSourceComment); ++at) {
        CodLineEntry& entry = lines[at];
        // Empty slots (line 0) are no assembler lines: they stay empty.
        if (entry.line == 0) continue;
        entry.file = file;
        entry.line = line;
        if (entry.mode != kStepPoint) continue;
        if (Matches(texts[at], IsCallLine)) {
            // Every call of a statement is a step point, and then only the calls are.
            for (std::size_t earlier = commentPosition + 1; earlier < at; ++earlier) {
                CodLineEntry& e = lines[earlier];
                if (e.line != 0 && e.mode == kStepPoint && e.callMark == 0) e.mode = 0;
            }
            hasStepPoint = true;
        } else if (!hasStepPoint) {
            hasStepPoint = true;
        } else {
            entry.mode = 0;
        }
    }
    return at;
}

}  // namespace

int ProcessCodTables(CodDirectory& directory, const CodSourceTexts& sources, const std::string& codDirectory) {
    std::vector<CodLineEntry>& lines = directory.lineTable;
    if (lines.empty() || directory.fileNames.empty()) return kCodPassFailed;

    // Every pattern test sees the entry's text as the assembler left it, also after the entry
    // itself or the file name table has been changed.
    std::vector<const std::string*> texts(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) texts[i] = sources.LineText(lines[i].file, lines[i].line);

    const Landmarks landmarks = FindLandmarks(lines, texts, sources);
    if (landmarks.gotoInit == 0 || landmarks.init == 0 || landmarks.main == 0) return kCodPassFailed;

    // The VAR declarations' comments stand in the RAM section, before the start-up jump.
    for (std::size_t i = 0; i < landmarks.gotoInit; ++i)
        if (texts[i] != nullptr)
            if (std::optional<std::string> name = DeclaredVariable(*texts[i])) RenameVariable(directory, *name);

    for (std::size_t i = landmarks.main; i < lines.size(); ++i)
        if (lines[i].mode == kStepPoint && Matches(texts[i], IsCallLine)) lines[i].callMark = 1;

    // No stepping through the start-up code: from the jump back to the second entry, and from
    // init up to main.
    for (std::size_t i = landmarks.gotoInit; i >= 1; --i)
        if (lines[i].mode == kStepPoint) lines[i].mode = 0;
    for (std::size_t i = landmarks.init; i < landmarks.main; ++i)
        if (lines[i].mode == kStepPoint) lines[i].mode = 0;

    BasicFiles basicFiles(directory, codDirectory);
    std::optional<uint8_t> noted;  // the BASIC file of the comment in force
    uint16_t notedLine = 0;
    bool warnedLineRange = false;
    std::size_t commentPosition = 0;
    for (std::size_t at = landmarks.main; at < lines.size();) {
        if (lines[at].line == 0) {
            ++at;
        } else if (Matches(texts[at], IsSourceComment)) {
            const SourceComment comment = ParseSourceComment(*texts[at]);
            if (comment.fits) {
                noted = basicFiles.IndexOf(comment.file);
            } else {
                // The statement keeps its assembler lines, as one of a file that cannot be named.
                noted.reset();
                if (!warnedLineRange)
                    g_writer.ConsolePrint("WARNING: BASIC lines past 65535 keep their assembler lines in the COD file.\n");
                warnedLineRange = true;
            }
            notedLine = comment.line;
            commentPosition = at++;
        } else if (!noted) {
            ++at;
        } else {
            at = RemapStatement(lines, texts, commentPosition, at, *noted, notedLine);
            noted.reset();
        }
    }
    return kCodPassOk;
}

// ---------------------------------------------------------------------------------------------
// The pass

namespace {

bool OpenableForUpdate(const std::string& path) {
    if (path.empty()) return false;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    return file.is_open();
}

std::string DirectoryOf(const std::string& path) {
    return fs::path(platform::MakeAbsolute(path)).parent_path().string();
}

void NameSourceAndCompiler(CodDirectory& directory, const DriverOptions& options) {
    if (options.szSource.size() < kSourceNameBelow)
        SetDirectoryText(directory, CodText::SourceFile, options.szSource);
    const std::string compiler = platform::SplitPath(options.szProgram).base;
    SetDirectoryText(directory, CodText::CompilerName, compiler.substr(0, kCompilerNameLength));
    // The version facts are compiled into the program, so they cannot be missing here.
    SetDirectoryText(directory, CodText::CompilerVersion, std::string(QLX_PRODUCT_VERSION).substr(0, kVersionLength));
    SetDirectoryText(directory, CodText::Notice, std::string(QLX_LEGAL_COPYRIGHT).substr(0, kNoticeLength));
}

int RunPass(const DriverOptions& options) {
    if (options.wFlags & FLAG_VERBOSE) g_writer.ConsolePrint("COD Pass:\n");

    // Another assembler may have written the debug file in another letter case.
    const std::string path = platform::ResolveExisting(options.szCod);
    if (!OpenableForUpdate(path)) {
        g_writer.Error("Unable to access file %s\n", options.szCod.c_str());
        return kCodPassNoAccess;
    }

    CodFile cod;
    if (ReadCod(path, cod) != kCodOk || cod.main.fileNames.empty()) return kCodPassFailed;
    const std::string codDirectory = DirectoryOf(path);
    CodSourceTexts sources;
    if (!sources.Load(cod.main.fileNames, codDirectory)) return kCodPassFailed;

    if (ProcessCodTables(cod.main, sources, codDirectory) != kCodPassOk) return kCodPassFailed;
    NameSourceAndCompiler(cod.main, options);
    errno = 0;
    if (const int written = WriteCod(path, cod); written != kCodOk) {
        const int error = errno;
        if (written == kCodIoError)
            g_writer.Error("Unable to write file %s: %s", path.c_str(), WriteFailureReason(error).c_str());
        return kCodPassFailed;
    }
    return kCodPassOk;
}

}  // namespace

int ProcessCodFile(const DriverOptions& options) {
    try {
        return RunPass(options);
    } catch (const std::bad_alloc&) {
        try {
            g_writer.OutOfMemory();
        } catch (const FatalError&) {
        }
        return kCodPassNoMemory;
    } catch (const FatalError&) {
        // The error limit cannot end a compile that is over: the pass just fails.
        return kCodPassFailed;
    }
}

}  // namespace qlx
