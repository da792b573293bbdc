// The compile entry: argument checks, files it creates, the output header, and a clean state
// on every call, both in this process and through the exported entry of the shared library.
#include <dlfcn.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "qlx.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;

// A program directory with a source, a processor "TESTPIC" whose BASIC file is empty, the
// macro file of the library TESTLIB, and the names of the files the entry writes.
struct Workspace {
    test::TempDir dir;
    std::string source, asmFile, macFile, includes;

    Workspace() {
        dir.Write("prog.bas", "' an empty program\n");
        fs::create_directory(dir.File("inc"));
        dir.Write("inc/TESTPIC.BAS", "BANK0 $20, $7F\n");
        dir.Write("inc/TESTLIB.MAC", "; no macros yet\n");
        source = dir.File("prog.bas");
        asmFile = dir.File("prog.ASM");
        macFile = dir.File("prog.MAC");
        includes = dir.path() + "/;" + dir.File("inc") + ";";
    }
};

struct Args {
    const char* a[11];
    uint32_t flags = FLAG_FOLD_CONSTANTS;
};

Args StandardArgs(const Workspace& w, const char* errorFile = "") {
    return Args{{QLX_CONSOLE, w.source.c_str(), w.asmFile.c_str(), w.macFile.c_str(), errorFile, "zk",
                 "TESTPIC", "TESTLIB.LIB", "TESTLIB.MAC", w.includes.c_str(), "QLX test\nbanner"}};
}

using EntryFn = decltype(&QLXCompile);

int Call(EntryFn fn, const Args& x) {
    return fn(x.a[0], x.a[1], x.a[2], x.a[3], x.a[4], x.a[5], x.a[6], x.a[7], x.a[8], x.a[9], x.a[10], x.flags,
              nullptr);
}

TEST(CompileEntry, MissingOrEmptyArgumentsReturnMinusOneAndCreateNoFile) {
    Workspace w;
    std::string errorFile = w.dir.File("prog.ER");
    for (int missing = 0; missing < 11 + 3; ++missing) {
        SCOPED_TRACE(missing);
        Args x = StandardArgs(w, errorFile.c_str());
        if (missing < 11) x.a[missing] = nullptr;
        else x.a[missing - 11 + 1] = "";  // the source, .ASM and .MAC names
        EXPECT_EQ(Call(&QLXCompile, x), -1);
        EXPECT_FALSE(fs::exists(w.asmFile));
        EXPECT_FALSE(fs::exists(w.macFile));
        EXPECT_FALSE(fs::exists(errorFile));
    }
    // The same arguments all present do create the files, so the checks above mean something.
    EXPECT_EQ(Call(&QLXCompile, StandardArgs(w, errorFile.c_str())), 0);
    EXPECT_TRUE(fs::exists(w.asmFile));
    EXPECT_TRUE(fs::exists(errorFile));
}

TEST(CompileEntry, TwoCallsInOneProcessGiveIdenticalFilesAndCounts) {
    Workspace w;
    struct Snapshot {
        int result, errors, warnings;
        size_t symbols, commands;
        std::string asmText;
    };
    auto compile = [&] {
        int result = Call(&QLXCompile, StandardArgs(w));
        return Snapshot{result,          g_writer.ErrorCount(), g_writer.WarningCount(), g_symbols.Size(),
                        g_commands.Size(), test::ReadFile(w.asmFile)};
    };
    Snapshot first = compile();
    Snapshot second = compile();
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(second.result, first.result);
    EXPECT_EQ(second.errors, first.errors);
    EXPECT_EQ(second.warnings, first.warnings);
    EXPECT_GT(first.symbols, 0u) << "the keyword tables are loaded";
    EXPECT_EQ(second.symbols, first.symbols);
    EXPECT_EQ(second.commands, first.commands);
    EXPECT_EQ(second.asmText, first.asmText);

    // A failing call counts its one error afresh each time.
    Args missingSource = StandardArgs(w);
    std::string absent = w.dir.File("absent.bas");
    missingSource.a[1] = absent.c_str();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Call(&QLXCompile, missingSource), -1);
        EXPECT_EQ(g_writer.ErrorCount(), 1);
    }
}

TEST(CompileEntry, SharedLibraryExportsOnlyTheEntryAndStartsCleanEachCall) {
    void* lib = dlopen(QLX_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto entry = reinterpret_cast<EntryFn>(dlsym(lib, "QLXCompile"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN3qlx8g_writerE"), nullptr) << "internal state stays hidden";

    Workspace w;
    Args bad = StandardArgs(w);
    std::string absent = w.dir.File("absent.bas");
    bad.a[1] = absent.c_str();
    EXPECT_EQ(Call(entry, bad), -1);
    // Errors of the first call must not leak into the second one's result.
    EXPECT_EQ(Call(entry, StandardArgs(w)), 0);
    std::string once = test::ReadFile(w.asmFile);
    EXPECT_EQ(Call(entry, StandardArgs(w)), 0);
    EXPECT_EQ(test::ReadFile(w.asmFile), once);
    EXPECT_FALSE(once.empty());
    dlclose(lib);
}

TEST(CompileEntry, OutputHeaderNamesAssemblerAndProcessorInclude) {
    struct Case {
        const char* assembler;
        const char* processor;
        uint32_t flags;
        std::string header;
    } cases[] = {
        {"zk", "TESTPIC", FLAG_FOLD_CONSTANTS, "\n; QLX test banner\nZK_USED\t\t\tEQU\t1\n\n\tINCLUDE\t\"TESTPIC.INC\"\n"},
        {"/usr/local/bin/MyAsm.exe", "testpic", FLAG_FOLD_CONSTANTS | FLAG_OTHER_ASSEMBLER,
         "\n; QLX test banner\nMYASM_USED\t\t\tEQU\t1\n\n\tINCLUDE\t\"" +
             fs::path(QLX_CONSOLE).parent_path().string() + "/TESTPIC.INC\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assembler);
        Workspace w;
        Args x = StandardArgs(w);
        x.a[5] = c.assembler;
        x.a[6] = c.processor;
        x.flags = c.flags;
        EXPECT_EQ(Call(&QLXCompile, x), 0);
        std::string text = test::ReadFile(w.asmFile);
        EXPECT_EQ(text.substr(0, c.header.size()), c.header);
    }
}

TEST(CompileEntry, MacFileExistsAndIsEmptyOnceFilesAreOpen) {
    // The macro file cannot be opened, so the Macro Pass leaves the .MAC as the entry made it.
    Workspace w;
    w.dir.Write("prog.MAC", "left over from an earlier run\n");
    Args x = StandardArgs(w);
    x.a[8] = "NOSUCH.MAC";
    EXPECT_EQ(Call(&QLXCompile, x), -1);
    ASSERT_TRUE(fs::exists(w.macFile));
    EXPECT_EQ(fs::file_size(w.macFile), 0u);

    // With its macro file the pass copies the block of the one macro the program uses into
    // the frame, its ENDMOD line becoming an empty line.
    w.dir.Write("prog.bas", "loop:\n");
    w.dir.Write("inc/TESTLIB.MAC", "; test macros\nLABEL?L macro Label\nLabel\n    endm\nENDMOD\n");
    EXPECT_EQ(Call(&QLXCompile, StandardArgs(w)), 0);
    EXPECT_EQ(test::ReadFile(w.macFile),
              "\n\tNOLIST\n; QLX test banner\n\nLABEL?L macro Label\nLabel\n    endm\n\n\n\tLIST\n");
}

TEST(CompileEntry, FileFailuresAreErrorsAndStopBeforeLaterFiles) {
    struct Case {
        const char* name;
        int slot;  // argument replaced by a name that cannot be opened
        bool asmCreated;
        bool macCreated;
    } cases[] = {
        {"processor", 6, false, false},
        {"source", 1, false, false},
        {"error file", 4, true, false},
        {"mac file", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        Args x = StandardArgs(w);
        std::string unusable = c.slot == 6 ? "NOSUCH" : w.dir.File("no/such/dir/file");
        x.a[c.slot] = unusable.c_str();
        EXPECT_EQ(Call(&QLXCompile, x), -1);
        EXPECT_EQ(g_writer.ErrorCount(), 1);
        EXPECT_EQ(fs::exists(w.asmFile), c.asmCreated);
        EXPECT_EQ(fs::exists(w.macFile), c.macCreated);
    }
}

// An INCLUDE that names a device or a pipe is refused like a missing file: reading /dev/zero
// would never end and an unopened pipe would block the compile.
TEST(CompileEntry, IncludeOfADeviceOrAPipeIsRefused) {
    Workspace w;
    fs::create_symlink("/dev/zero", w.dir.File("ZERO.BAS"));
    ASSERT_EQ(::mkfifo(w.dir.File("PIPE.BAS").c_str(), 0600), 0);
    w.dir.Write("prog.bas", "INCLUDE \"ZERO.BAS\"\nINCLUDE \"PIPE.BAS\"\n");
    std::string errorFile = w.dir.File("prog.ERR");
    const int result = Call(&QLXCompile, StandardArgs(w, errorFile.c_str()));
    const std::string messages = test::ReadFile(errorFile);
    EXPECT_EQ(result, 0) << messages;
    EXPECT_NE(messages.find("Unable to open INCLUDE file ZERO.BAS."), std::string::npos) << messages;
    EXPECT_NE(messages.find("Unable to open INCLUDE file PIPE.BAS."), std::string::npos) << messages;
}

}  // namespace
}  // namespace qlx
