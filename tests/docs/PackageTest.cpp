// PackageTest.cpp: `cmake --install` puts the man pages where man finds them and the manual
// beside them; `cpack -G DEB` makes a Debian package with the programs, library, support
// files, header, man pages and manual, depending on gputils and recommending gpsim. The
// package is not installed on the machine (the suite must not change it): apt-get checks
// its installation with --dry-run, and it is extracted with dpkg-deb into a temporary
// directory, where the extracted qlx compiles and assembles an example.

#include <gtest/gtest.h>

#include <filesystem>

#include "docs/DocsSupport.h"
#include "driver/ProcessRun.h"

namespace fs = std::filesystem;
using qlx::test::RunIn;
using qlx::test::TempDir;

namespace {

bool Have(const char* program) { return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0; }

TEST(Package, ManFindsThePagesAfterInstall) {
    if (!Have("cmake")) GTEST_SKIP() << "cmake not on PATH";
    TempDir dir;
    const std::string prefix = dir.File("prefix");
    const auto install = RunIn(dir.path(), "cmake", {"--install", QLX_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    for (const char* page : {"qlx.1", "zk.1", "qlx-sim.1"})
        EXPECT_TRUE(fs::exists(fs::path(prefix) / "share/man/man1" / page)) << page;
    for (const char* doc : {"index.md", "commands.md", "messages.md", "library/README.md", "examples/blink.bas"})
        EXPECT_TRUE(fs::exists(fs::path(prefix) / "share/doc/qlx" / doc)) << doc;
    if (!Have("man")) GTEST_SKIP() << "man is not installed";
    const auto where = RunIn(dir.path(), "man", {"-w", "qlx"}, {"MANPATH=" + prefix + "/share/man"});
    EXPECT_EQ(where.exitCode, 0) << where.err;
    EXPECT_EQ(where.out, prefix + "/share/man/man1/qlx.1\n");
    const auto page = RunIn(dir.path(), "man", {"qlx"}, {"MANPATH=" + prefix + "/share/man", "MANWIDTH=80", "PAGER=cat"});
    EXPECT_EQ(page.exitCode, 0) << page.err;
    EXPECT_NE(page.out.find("QLXINCLUDE"), std::string::npos) << page.out;
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Have("cpack") || !Have("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb not on PATH";
        const auto r = RunIn(dir.path(), "cpack", {"-G", "DEB", "--config", std::string(QLX_BUILD_DIR) + "/CPackConfig.cmake",
                                                   "-B", dir.File("out")});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        for (const auto& e : fs::directory_iterator(dir.File("out")))
            if (e.path().extension() == ".deb") deb = e.path().string();
        ASSERT_FALSE(deb.empty()) << r.out;
    }
    TempDir dir;
    std::string deb;
};

TEST_F(DebianPackage, HoldsEverythingNamesItsDependenciesAndItsQlxBuildsAnExample) {
    EXPECT_EQ(fs::path(deb).filename().string().rfind("qlx_", 0), 0u) << deb;
    const auto contents = RunIn(dir.path(), "dpkg-deb", {"--contents", deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    for (const char* file : {"./usr/bin/qlx -> ", "./usr/bin/zk -> ", "./usr/lib/qlx/qlx", "./usr/lib/qlx/zk",
                             "./usr/lib/qlx/libqlx.so", "./usr/lib/qlx/include/qlx.h", "./usr/lib/qlx/QLX14.MAC",
                             "./usr/lib/qlx/QLX14.LIB", "./usr/lib/qlx/16F628A.BAS", "./usr/lib/qlx/16F628A.INC",
                             "./usr/lib/qlx/QLXPROC.BAS", "./usr/share/man/man1/qlx.1", "./usr/share/man/man1/zk.1",
                             "./usr/share/man/man1/qlx-sim.1", "./usr/share/doc/qlx/index.md",
                             "./usr/share/doc/qlx/commands.md"})
        EXPECT_NE(contents.out.find(file), std::string::npos) << file << " not in the package\n" << contents.out;
    const auto depends = RunIn(dir.path(), "dpkg-deb", {"-f", deb, "Package", "Depends", "Recommends"});
    EXPECT_NE(depends.out.find("Package: qlx"), std::string::npos) << depends.out;
    EXPECT_NE(depends.out.find("gputils"), std::string::npos) << depends.out;
    EXPECT_NE(depends.out.find("Recommends: gpsim"), std::string::npos) << depends.out;
    // apt resolves the dependencies against this machine without installing anything.
    if (Have("apt-get")) {
        const auto apt = RunIn(dir.path(), "apt-get", {"install", "--dry-run", "-q", deb});
        EXPECT_EQ(apt.exitCode, 0) << apt.out << apt.err;
        EXPECT_NE(apt.out.find("Inst qlx"), std::string::npos) << apt.out << apt.err;
    }

    // The extracted tree works where it lies: qlx finds its support files through its own
    // directory and zk the include files through the list qlx hands it. (One test with the
    // above: a package build takes many seconds on a loaded machine.)
    if (!Have("gpasm")) GTEST_SKIP() << "gpasm not installed";
    const std::string root = dir.File("root");
    const auto x = RunIn(dir.path(), "dpkg-deb", {"-x", deb, root});
    ASSERT_EQ(x.exitCode, 0) << x.err;
    const std::string work = dir.File("work");
    fs::create_directories(work);
    fs::copy_file(fs::path(QLX_SOURCE_DIR) / "examples/blink.bas", fs::path(work) / "blink.bas");
    const auto r = RunIn(work, root + "/usr/bin/qlx", {"-p16F628A", "blink.bas"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(fs::path(work) / "BLINK.hex") || fs::exists(fs::path(work) / "blink.hex")) << r.out << r.err;
}

}  // namespace
