// Banner, usage text, include directory list and the command-line reader of the console.
// Option letters are taken in either case; the option's argument follows its letter directly.
#include "driver/DriverOptions.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "Version.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/Platform.h"

namespace qlx {

namespace {

// The text is printed as it stands, so each usage line carries its own line feed; the count entry
// is a number kept as text.
struct UsageLine {
    int id;
    const char* text;
};

// The count entry gives the number of lines plus one, as the printing loop expects.
constexpr UsageLine kUsage[] = {
    {600, "20"},
    {601, "Usage:\tQLX <Options> <Filename>\n"},
    {602, "\n"},
    {603, "\tOptions:\n"},
    {604, "\t-a<assembler>  Use a different assembler.\n"},
    {605, "\t-c             Insert source comments into compiled output.\n"},
    {606, "\t-e<err file>   Output errors to file.\n"},
    {607, "\t-h or -?       Display command line help on the screen.\n"},
    {608, "\t-i             Set include paths.\n"},
    {609, "\t-l<library>    Use alternate library.\n"},
    {610, "\t-o<asm param>  Pass command line parameter to assembler.\n"},
    {611, "\t-p<pic>        Generate output for PICxxxxx e.g. -p16F84.\n"},
    {612, "\t-s             Supress assembler (compile only).\n"},
    {613, "\t-v             Verbose mode.\n"},
    {614, "\t-z             Process COD debugging information.\n"},
    {615, "\n"},
    {616, "The slash (/) character may be used instead of the dash.\n"},
    {617, "Multiple command-line options may be separated by a space.\n"},
    {618, "However, no space should intervene between an option and\n"},
    {619, "its argument. Multiple options of the same type may be used.\n"},
};

// Line ids follow directly on this one. A line added to kUsage needs the next id and a higher
// count in entry 600, or PrintUsage stops before it.
constexpr int kUsageCountId = 600;

// The list grows by the piece, its separator and the ';'; the check counts the piece as given
// plus two and refuses once that reaches the 260 characters of the original buffer.
bool AddIncludeDirectory(std::string& list, const std::string& piece) {
    // Refusing before anything is appended leaves the list whole on failure. For an empty list and
    // "/work" the check counts 5 + 2 = 7, exactly the length of "/work/;". A piece that already
    // ends in the separator is counted one character longer than it becomes.
    if (list.size() + piece.size() + 2 >= kNameLimit + 1) return false;
    list += piece;
    if (piece.empty() || piece.back() != platform::kDirSeparator) list += platform::kDirSeparator;
    list += ';';
    return true;
}

// The path is tidied as text only, without asking the file system, so the file need not exist and
// links are not followed: "../a.bas" from "/work" becomes "/a.bas".
std::string FullPathFrom(const std::string& currentDir, const std::string& name) {
    std::filesystem::path p(name);
    if (p.is_relative()) p = std::filesystem::path(currentDir) / p;
    return p.lexically_normal().string();
}

void BadParameter(FILE* out, const std::string& arg) {
    std::fprintf(out, "ERROR: Bad command parameter. %s\n", arg.c_str());
}

// Remembers which form of -e came last, because a bare -e has no file name until the source name
// is known.
enum class ErrorFileOption { None, Bare, Named };

// szIncludePaths, szProgram and szBanner are left alone, so a list built or a banner printed
// before parsing survives it.
void ApplyDefaults(DriverOptions& o) {
    o.bRunAssembler = true;
    o.bCod = false;
    // Plain assignment also drops flag bits left from an earlier parse; the options then add
    // theirs with |=.
    o.wFlags = FLAG_FOLD_CONSTANTS;
    o.szSource.clear();
    o.szAsm.clear();
    o.szMac.clear();
    o.szErrorFile.clear();
    o.szAsmErrors.clear();
    o.szAssembler = kDefaultAssembler;
    o.szProcessor = kDefaultProcessor;
    o.szLibrary.clear();
    o.szMacroFile.clear();
    o.szCod.clear();
    o.apszAsmParams.clear();
}

}  // namespace

std::string BannerText() {
    std::string banner = Format("%s %s, %s\n", QLX_PRODUCT_NAME, QLX_PRODUCT_VERSION, QLX_LEGAL_COPYRIGHT);
    if (banner.size() > kBannerLimit) banner.resize(kBannerLimit);
    return banner;
}

int PrintBanner(DriverOptions& options, FILE* out) {
    // The same text is kept in the options for later use, not only printed.
    options.szBanner = BannerText();
    std::fputs(options.szBanner.c_str(), out);
    return 0;
}

// Returns nullptr for an id that is not in the table.
const char* UsageString(int id) {
    for (const UsageLine& line : kUsage)
        if (line.id == id) return line.text;
    return nullptr;
}

void PrintUsage(FILE* out) {
    // The count entry must exist, since atoi cannot take a null pointer. With "20" the loop runs
    // from 601 to 619.
    int count = std::atoi(UsageString(kUsageCountId));
    for (int id = kUsageCountId + 1; id < kUsageCountId + count; ++id) {
        const char* text = UsageString(id);
        // A gap in the ids is skipped rather than ending the output.
        if (text != nullptr) std::fputs(text, out);
    }
}

// Appends to szIncludePaths in search order: current directory, program directory, then the
// directories of qlxInclude. Returns 0, or -3 at the first piece that does not fit; the pieces
// added before it stay in the list. A null `out` only silences the message.
int BuildIncludeList(DriverOptions& options, const std::string& currentDir,
                     const std::optional<std::string>& qlxInclude, FILE* out) {
    std::string& list = options.szIncludePaths;
    auto tooLong = [out](const std::string& piece) {
        if (out != nullptr)
            std::fprintf(out, "ERROR: Include directory list longer than %zu characters at %s\n", kNameLimit,
                         piece.c_str());
        return -3;
    };
    // The system gives the current directory without its final separator (except the root).
    std::string current = currentDir;
    // AddIncludeDirectory puts the separator back. Without this step "/work/" would count as 8
    // characters against the limit instead of 7. The size test keeps the root "/" from becoming
    // empty.
    if (current.size() > 1 && current.back() == platform::kDirSeparator) current.pop_back();
    if (!AddIncludeDirectory(list, current)) return tooLong(current);

    std::string programDir = platform::SplitPath(options.szProgram).directory;
    if (!programDir.empty() && !AddIncludeDirectory(list, programDir)) return tooLong(programDir);

    if (qlxInclude) {
        const std::string& value = *qlxInclude;
        size_t start = 0;
        // The <= lets the last piece through and still ends the loop, because start then becomes
        // size + 1. "a:b;;c" gives a, b and c; the empty piece between the two semicolons is
        // skipped.
        while (start <= value.size()) {
            size_t end = value.find_first_of(";:", start);
            if (end == std::string::npos) end = value.size();
            std::string piece = value.substr(start, end - start);
            if (!piece.empty() && !AddIncludeDirectory(list, piece)) return tooLong(piece);
            start = end + 1;
        }
    }
    return 0;
}

namespace {

// The .ASM name without its extension: the stem every output of the build is named from.
std::string OutputStem(const DriverOptions& options) {
    platform::PathParts parts = platform::SplitPath(options.szAsm);
    return parts.directory + parts.base;
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
    // Compares names only, so it also catches an output that does not exist yet, and treats
    // "blink.asm" and "blink.ASM" as one file.
    return platform::UpperCase(platform::MakeAbsolute(a)) == platform::UpperCase(platform::MakeAbsolute(b));
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Catches one file reached under two names, such as through a link. A file that is missing or
    // cannot be examined counts as different.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

// Needs the names that ParseCommandLine derives from the source. The .hex and .lst names have no
// option field and are built from the .ASM stem.
std::vector<std::string> BuildOutputFiles(const DriverOptions& options) {
    const std::string stem = OutputStem(options);
    std::vector<std::string> files = {options.szAsm, options.szMac, options.szAsmErrors, options.szCod,
                                      stem + ".hex", stem + ".lst"};
    if (!options.szErrorFile.empty()) files.push_back(options.szErrorFile);
    return files;
}

// Must pass before any output is removed or opened, since either step would destroy a source that
// shares an output's name.
bool CheckSourceName(const DriverOptions& options, FILE* out) {
    for (const std::string& output : BuildOutputFiles(options)) {
        if (SamePathIgnoringCase(options.szSource, output) || SameFile(options.szSource, output)) {
            std::fprintf(out, "ERROR: Source file %s has the name of an output file of the build.\n",
                         options.szSource.c_str());
            return false;
        }
    }
    // Only the base name matters here: it goes into the output names, while the source's directory
    // does not.
    if (platform::SplitPath(options.szSource).base.find('"') != std::string::npos) {
        std::fprintf(out, "ERROR: Source file name %s holds a '\"', which the assembler cannot include.\n",
                     options.szSource.c_str());
        return false;
    }
    return true;
}

// Keeps results of an earlier build from passing as this one's: PrintSizeReport would read an old
// listing and ShowAssemblerErrors an old error file. The .ASM and .MAC files are not listed
// because the compile empties them when it opens them.
void RemoveEarlierOutputs(const DriverOptions& options) {
    const std::string stem = OutputStem(options);
    for (const std::string& old : {stem + ".hex", stem + ".lst", options.szCod, options.szAsmErrors})
        platform::RemoveIgnoringCase(old);
}

// A dash always marks an option. A slash is ambiguous: "/c" is an option unless a file of that
// name exists, while "/home/a.bas" is a file name because of its second slash. An option whose
// argument holds a slash therefore needs the dash, as in "-i/usr/inc".
bool IsOptionArgument(const std::string& arg) {
    if (arg.empty()) return false;
    if (arg[0] == '-') return true;
    if (arg[0] != '/') return false;
    if (arg.size() == 1) return true;  // a lone slash is a bad parameter, not the root directory
    if (arg.find('/', 1) != std::string::npos) return false;
    std::error_code ec;
    return !std::filesystem::exists(arg, ec);
}

// Reads the arguments once, left to right, so a later option of the same kind replaces an earlier
// one, except that -i and -o add up. A bad parameter is reported and skipped without ending the
// parse.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args, DriverOptions& o,
                                   const std::string& currentDir, FILE* out) {
    ApplyDefaults(o);
    ErrorFileOption errorOption = ErrorFileOption::None;

    for (const std::string& arg : args) {
        if (!IsOptionArgument(arg)) {
            // Only a warning: the later name replaces the earlier one together with all output
            // names derived from it.
            if (!o.szSource.empty()) std::fputs("WARNING: Only one filename allowed on the command line.\n", out);
            platform::PathParts parts = platform::SplitPath(arg);
            o.szSource = FullPathFrom(currentDir, arg);
            if (parts.extension.empty()) o.szSource += ".BAS";
            // Output names go to the current directory whatever directory the source is in.
            std::string stem = currentDir + parts.base;
            // currentDir must end in the directory separator, as the stem is joined without one.
            // From "/work/", the argument "src/blink.bas" gives the source "/work/src/blink.bas"
            // but the output "/work/blink.ASM".
            o.szAsm = stem + ".ASM";
            o.szMac = stem + ".MAC";
            o.szAsmErrors = stem + ".ERR";
            o.szCod = stem + ".COD";
            if (errorOption == ErrorFileOption::None) o.szErrorFile.clear();
            if (errorOption == ErrorFileOption::Bare) o.szErrorFile = stem + ".ER";
            continue;
        }

        if (arg.size() < 2) {
            BadParameter(out, arg);
            continue;
        }
        std::string value = arg.substr(2);
        bool nameFits = value.size() <= kNameLimit;
        // The cast is needed because tolower is undefined for negative char values, which bytes
        // outside ASCII can have.
        switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
        case 'a':
            if (!nameFits) {
                BadParameter(out, arg);
                break;
            }
            o.szAssembler = value;
            o.wFlags |= FLAG_OTHER_ASSEMBLER;
            break;
        case 'c':
            o.wFlags |= FLAG_SOURCE_COMMENTS;
            break;
        case 'e':
            if (value.empty()) {
                // Takes effect when the source name is read, so a bare -e after it does nothing.
                errorOption = ErrorFileOption::Bare;
            } else if (!nameFits) {
                BadParameter(out, arg);
            } else {
                errorOption = ErrorFileOption::Named;
                o.szErrorFile = value;
            }
            break;
        case 'h':
        case '?':
            // Help ends the parse at once, leaving later arguments unread and the options only
            // partly filled.
            PrintUsage(out);
            return CommandLineResult::ShowedUsage;
        case 'i':
            if (o.szIncludePaths.size() + 1 + value.size() > kNameLimit) {
                BadParameter(out, arg);
                break;
            }
            // After BuildIncludeList the list already ends in ';', so this gives an empty piece,
            // which SplitIncludePaths skips. It also adds a missing final separator, so the value
            // goes in as typed and may itself hold several directories.
            o.szIncludePaths += ';';
            o.szIncludePaths += value;
            break;
        case 'l': {
            platform::PathParts parts = platform::SplitPath(value);
            std::string stem = parts.directory + parts.base;
            // "-lmath" gives math.LIB and math.MAC; "-lmath.txt" keeps math.txt as the library,
            // still with math.MAC. Both lengths are checked before either name is stored, so the
            // two always belong together.
            std::string library = stem + (parts.extension.empty() ? ".LIB" : parts.extension);
            std::string macros = stem + ".MAC";
            if (library.size() > kNameLimit || macros.size() > kNameLimit) {
                BadParameter(out, arg);
                break;
            }
            o.szLibrary = library;
            o.szMacroFile = macros;
            break;
        }
        case 'o':
            // The assembler gets the parameter with a slash: "-oq" becomes "/q". Parameters beyond
            // kMaxAsmParams are dropped without a message.
            if (o.apszAsmParams.size() < kMaxAsmParams) o.apszAsmParams.push_back("/" + value);
            break;
        case 'p':
            if (value.size() > kProcessorNameLimit) {
                BadParameter(out, arg);
                break;
            }
            o.szProcessor = value;
            break;
        case 'q':
            o.bQuiet = true;
            break;
        case 's':
            o.bRunAssembler = false;
            break;
        case 'v':
            o.wFlags |= FLAG_VERBOSE;
            break;
        case 'z':
            o.bCod = true;
            o.wFlags |= FLAG_SOURCE_COMMENTS;
            break;
        default:
            BadParameter(out, arg);
            break;
        }
    }

    // Tested only after the whole line is read, since options may stand before or after the file
    // name.
    if (o.szSource.empty()) {
        std::fputs("ERROR: No input file provided.\n", out);
        return CommandLineResult::NoInput;
    }
    return CommandLineResult::Compile;
}

}  // namespace qlx
