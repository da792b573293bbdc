// HeaderConfigTest.cpp: the configuration words gendev reads from a device header where gpasm -s
// has no data (the 16F1458) against those gpasm -s gives for a part with the same words (the
// 16F1459, whose header lists the same options with the same bits).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// The option constants (QLX_CFGn_DIRECTIVE_OPTION) and the QLX_CONFIG macro of a NAME.INC.
struct ConfigText {
    std::map<std::string, std::string> options;
    std::string macro;
};

ConfigText ConfigOf(const std::string& device) {
    std::ifstream in(std::string(QLX_BUILD_DIR) + "/" + device + ".INC");
    ConfigText c;
    bool inMacro = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("QLX_CFG", 0) == 0) {
            const size_t tab = line.find('\t');
            c.options[line.substr(0, tab)] = line.substr(line.rfind('\t') + 1);
        }
        if (line.rfind("QLX_CONFIG\tmacro", 0) == 0) inMacro = true;
        if (inMacro) c.macro += line + "\n";
        if (inMacro && line == "\tendm") inMacro = false;
    }
    return c;
}

TEST(HeaderConfig, TheWordsReadFromTheHeaderAreThoseGpasmGivesForTheTwinPart) {
    const ConfigText fromHeader = ConfigOf("16F1458"), fromGpasm = ConfigOf("16F1459");
    ASSERT_GE(fromGpasm.options.size(), 40u) << "16F1459.INC beside qlx";
    for (const auto& [name, value] : fromGpasm.options) {
        const auto found = fromHeader.options.find(name);
        ASSERT_NE(found, fromHeader.options.end()) << name;
        EXPECT_EQ(found->second, value) << name;
    }
    EXPECT_EQ(fromHeader.macro, fromGpasm.macro) << "the library's switches onto the same bits";
    // gpasm -s leaves out the DEBUG bit the header names (the one option more).
    EXPECT_EQ(fromHeader.options.size(), fromGpasm.options.size() + 2);
}

}  // namespace
}  // namespace qlx::e2e
