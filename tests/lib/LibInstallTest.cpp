// LibInstallTest.cpp: `cmake --install` into a temporary prefix lays out one directory with
// qlx, zk, the shared library with its header and the support files, and links the two
// programs into bin/; the installed programs find the support files from any directory.

#include "lib/LibHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace qlxlib;

namespace fs = std::filesystem;

namespace {

int Shell(const std::string& command) { return std::system(command.c_str()); }

void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class LibInstall : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("cmake --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "cmake not on PATH";
        // A prefix of its own for each test: ctest runs them side by side.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(QLX_BUILD_DIR) / "lib-test-work" / (std::string("install.") + info->name());
        fs::remove_all(root);
        prefix = root / "prefix";
        fs::create_directories(root);
        const std::string log = (root / "install.log").string();
        ASSERT_EQ(Shell("cmake --install '" + std::string(QLX_BUILD_DIR) + "' --prefix '" + prefix.string() + "' >'" +
                      log + "' 2>&1"),
                  0)
            << ReadText(log);
        // The directory the programs really lie in, found through the link in bin/.
        ASSERT_TRUE(fs::is_symlink(prefix / "bin" / "qlx"));
        dir = fs::canonical(prefix / "bin" / "qlx").parent_path();
    }

    fs::path root, prefix, dir;
};

TEST_F(LibInstall, OneDirectoryWithLinksInBin) {
    EXPECT_EQ(dir.parent_path().parent_path(), fs::canonical(prefix)) << dir << ": two levels below the prefix";
    EXPECT_EQ(dir.filename(), "qlx");
    for (const char* program : {"qlx", "zk"}) {
        const fs::path link = prefix / "bin" / program;
        ASSERT_TRUE(fs::is_symlink(link)) << program;
        EXPECT_TRUE(fs::read_symlink(link).is_relative()) << "the tree may be moved: " << fs::read_symlink(link);
        EXPECT_EQ(fs::canonical(link), dir / program);
        EXPECT_TRUE((fs::status(dir / program).permissions() & fs::perms::owner_exec) != fs::perms::none) << program;
    }
    EXPECT_TRUE(fs::exists(dir / "libqlx.so"));
    EXPECT_TRUE(fs::exists(dir / "include" / "qlx.h"));
    for (const char* file : {"QLX14.MAC", "QLX14.LIB", "QLXPROC.BAS", "QLXPROC.INC", "16F628A.BAS", "16F628A.INC",
                             "16F84A.BAS", "16F84A.INC", "16F877A.BAS", "16F877A.INC"})
        EXPECT_EQ(ReadText((dir / file).string()), ReadText(std::string(QLX_BUILD_DIR) + "/" + file)) << file;
    EXPECT_GT(fs::file_size(dir / "QLX14.MAC"), 100000u);
}

// Started through its link from a directory holding nothing else, qlx finds the default
// processor file and a named one in its own directory.
TEST_F(LibInstall, InstalledQlxFindsItsProcessorFiles) {
    const fs::path work = root / "work";
    fs::create_directories(work);
    Write(work / "prog.bas", "X VAR BYTE\n");
    struct Case {
        const char* option;
        const char* include;
    };
    for (const Case& c : {Case{"", "QLXPROC.INC"}, Case{"-p16F877A ", "16F877A.INC"}}) {
        fs::remove(work / "prog.ASM");
        const std::string out = (work / "qlx.out").string();
        Shell("cd '" + work.string() + "' && env -u QLXINCLUDE '" + (prefix / "bin" / "qlx").string() + "' " + c.option +
            "prog.bas >'" + out + "' 2>&1");
        const std::string messages = ReadText(out);
        EXPECT_EQ(messages.find("Unable to find"), std::string::npos) << messages;
        EXPECT_NE(ReadText((work / "prog.ASM").string()).find(std::string("\tINCLUDE\t\"") + c.include + "\""),
                  std::string::npos)
            << c.include << "\n" << messages;
    }
}

// The installed zk assembles a program in the compiler's layout with the installed include
// files, library and macro file, all found through QLXINCLUDE as qlx hands it over.
TEST_F(LibInstall, InstalledZkAssemblesWithTheInstalledSupportFiles) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const fs::path work = root / "asm";
    fs::create_directories(work);
    Program p("QLXPROC");
    const Var& v = p.AddVar("V", 'W', 0x20);
    p.Set(v, 0x1234);
    p.Code("MUL?WCW\t_V, 003h, _V");
    p.Code("PAUSE?C\t00Ah");
    p.Code("HIGH?C\t003h");
    const std::string text = p.Text("PROG.MAC");
    Write(work / "PROG.ASM", text);
    Write(work / "PROG.MAC", CopyUsedMacros(text, (dir / "QLX14.MAC").string()));
    const int status = Shell("cd '" + work.string() + "' && QLXINCLUDE='" + dir.string() + "/' '" +
                           (prefix / "bin" / "zk").string() + "' PROG.ASM >zk.out 2>&1");
    EXPECT_EQ(status, 0) << ReadText((work / "zk.out").string()) << ReadText((work / "PROG.ERR").string());
    EXPECT_TRUE(fs::exists(work / "PROG.COD"));
    EXPECT_NE(ReadText((work / "PROG.hex").string()).find(":00000001FF"), std::string::npos);
}

}  // namespace
