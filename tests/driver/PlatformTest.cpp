// Platform layer and include search: path pieces, the case-insensitive open, removal of a
// file in any letter case, starting a program with an argument vector, FindIncludeFile and the
// splitting of the entry's include list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "driver/CompileEntry.h"
#include "driver/FindIncludeFile.h"
#include "driver/Platform.h"
#include "support/TempFile.h"

namespace qlx {
namespace {

// Exercises the driver's file and process helpers against real files, pipes and scripts in
// temporary directories rather than stubs. Each test builds its own directory or context, so none
// depends on another or on their order. The file name tests store spellings that differ only in
// letter case side by side, so they need a file system that tells them apart. The include tests
// meet in ppszIncludeDirs: the split must yield entries ending in a slash, the same form the
// search tests fill in by hand.
TEST(Platform, SplitPath) {
    // The three pieces joined give the path back: the directory keeps its slash and the extension
    // its dot. Only the last dot of the last component splits, so x.tar.gz gives x.tar and .gz,
    // dir.d/name has no extension, and the leading dot of .hidden stays in the base.
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
        const char* ext;
    } cases[] = {
        {"/a/b/prog.bas", "/a/b/", "prog", ".bas"},
        {"prog", "", "prog", ""},
        {"x.tar.gz", "", "x.tar", ".gz"},
        {"dir.d/name", "dir.d/", "name", ""},
        {"/a/.hidden", "/a/", ".hidden", ""},
        {"lib/", "lib/", "", ""},
    };
    for (const Case& c : cases) {
        platform::PathParts p = platform::SplitPath(c.path);
        EXPECT_EQ(p.directory, c.dir) << c.path;
        EXPECT_EQ(p.base, c.base) << c.path;
        EXPECT_EQ(p.extension, c.ext) << c.path;
    }
}

TEST(Platform, ExactNameFirstThenAnyCase) {
    test::TempDir dir;
    dir.Write("MODEDEFS.BAS", "upper");
    dir.Write("prog.bas", "lower");
    dir.Write("Both.inc", "mixed");
    dir.Write("both.inc", "exact");
    EXPECT_EQ(platform::ResolveExisting(dir.File("modedefs.bas")), dir.File("MODEDEFS.BAS"));
    EXPECT_EQ(platform::ResolveExisting(dir.File("prog.BAS")), dir.File("prog.bas"));
    // Both.inc matches too once case is ignored, so this passes only if the exact spelling is
    // tried first.
    EXPECT_EQ(platform::ResolveExisting(dir.File("both.inc")), dir.File("both.inc"));
    EXPECT_EQ(platform::ResolveExisting(dir.File("missing.bas")), "");
    std::filesystem::create_directory(dir.File("sub"));
    EXPECT_EQ(platform::ResolveExisting(dir.File("SUB")), "") << "a directory is no file";
    // Asserted, because without the pipe the empty results below would come from a missing file
    // and prove nothing.
    ASSERT_EQ(::mkfifo(dir.File("pipe.bas").c_str(), 0600), 0);
    EXPECT_EQ(platform::ResolveExisting(dir.File("pipe.bas")), "") << "a pipe would block the reader";
    EXPECT_EQ(platform::ResolveExisting(dir.File("PIPE.BAS")), "");
    EXPECT_EQ(platform::ResolveExisting("/dev/zero"), "") << "a device would be read without end";
    std::filesystem::create_symlink(dir.File("prog.bas"), dir.File("link.bas"));
    // The link is followed to decide that it is a regular file, but its own path comes back, not
    // the target's.
    EXPECT_EQ(platform::ResolveExisting(dir.File("link.bas")), dir.File("link.bas"));

    FILE* f = platform::OpenExisting(dir.File("Prog.Bas"), "r");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 5, f), 5u);
    EXPECT_STREQ(buf, "lower");
    std::fclose(f);
}

TEST(Platform, RemoveIgnoringCaseRemovesEverySpelling) {
    test::TempDir dir;
    dir.Write("TEST.ERR", "");
    dir.Write("test.err", "");
    // Guards against matching by prefix: the longer name must survive.
    dir.Write("test.errx", "");
    platform::RemoveIgnoringCase(dir.File("TEST.ERR"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("TEST.ERR")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("test.err")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("test.errx")));
    platform::RemoveIgnoringCase(dir.File("TEST.ERR"));  // nothing left: no failure
}

TEST(Platform, RunProgramPassesArgumentsAndEnvironmentWithoutShell) {
    test::TempDir dir;
    // The brackets show where each argument begins and ends, and the unusual exit code 3 shows
    // that the child's own status is passed on.
    dir.Write("show", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$OUT\"\n"
                      "printf '%s' \"$EXTRA\" >> \"$OUT\"\nexit 3\n");
    std::filesystem::permissions(dir.File("show"), std::filesystem::perms::owner_all);
    std::string out = dir.File("args.txt");
    int status = platform::RunProgram("show", {"a b", "$HOME", "*"}, dir.path(),
                                      {"OUT=" + out, "EXTRA=x;y"});
    EXPECT_EQ(status, 3);
    // A shell would split "a b", expand $HOME and *, and end a command at the semicolon in x;y.
    EXPECT_EQ(test::ReadFile(out), "[a b][$HOME][*]x;y");

    // A program that can't be started gives -1, which no child's exit code of 0 to 255 can equal.
    EXPECT_EQ(platform::RunProgram("qlx-no-such-program", {}, dir.path(), {}), -1);
    EXPECT_EQ(platform::RunProgram(dir.File("missing/prog"), {}, "", {}), -1);
}

TEST(FindIncludeFile, SearchesDirectoriesInOrder) {
    test::TempDir first, second;
    second.Write("PROC.BAS", "");
    second.Write("other.inc", "");
    first.Write("other.inc", "");
    CompileContext ctx;
    ctx.ppszIncludeDirs = {first.path() + "/", second.path() + "/"};

    std::string name = "proc";  // no extension: .BAS, found in any letter case
    EXPECT_EQ(FindIncludeFile(name, ctx), 0);
    EXPECT_EQ(name, second.File("PROC.BAS"));

    name = "other.inc";
    EXPECT_EQ(FindIncludeFile(name, ctx), 0);
    EXPECT_EQ(name, first.File("other.inc"));

    name = "absent";
    EXPECT_EQ(FindIncludeFile(name, ctx), 1);
    EXPECT_EQ(name, "absent");
}

TEST(FindIncludeFile, DirectoryPartIsTakenWithoutLookingForTheFile) {
    CompileContext ctx;
    std::string name = "/nowhere/x/../defs";
    EXPECT_EQ(FindIncludeFile(name, ctx), 0);
    // The ".." is folded in the text alone, since /nowhere/x doesn't exist, and .BAS is added as
    // for a bare name.
    EXPECT_EQ(name, "/nowhere/defs.BAS");
    name = "rel/defs.inc";
    EXPECT_EQ(FindIncludeFile(name, ctx), 0);
    EXPECT_EQ(name, (std::filesystem::current_path() / "rel/defs.inc").string());
}

TEST(CompileEntry, IncludeListSplitSkipsEmptyPieces) {
    CompileContext ctx;
    ctx.pszIncludePaths = ";/a;;b/;/c;";
    SplitIncludePaths(ctx);
    EXPECT_EQ(ctx.ppszIncludeDirs, (std::vector<std::string>{"/a/", "b/", "/c/"}));
}

TEST(CompileEntry, ProcessorIncludeNameIsUpperCasedButNotItsDirectory) {
    CompileContext ctx;
    ctx.pszProcessor = "16f84a";
    ctx.pszProgram = "/opt/Qlx/qlx";
    EXPECT_EQ(ProcessorIncludeName(ctx), "16F84A.INC");
    ctx.wFlags = FLAG_OTHER_ASSEMBLER;
    EXPECT_EQ(ProcessorIncludeName(ctx), "/opt/Qlx/16F84A.INC");
}

}  // namespace
}  // namespace qlx
