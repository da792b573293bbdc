// LibMacroFileTest.cpp: the form of the support files: every block of the generated QLX14.MAC
// is well formed, names it does not implement stop the assembly, the processor files agree
// with the devices.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace qlxlib;

namespace {

std::string Read(const std::string& path) { return ReadText(path); }

// Every block holds exactly one end of its macro and some body (gpasm 1.4 crashes on empty
// macro bodies), and its parameters are those its kind letters call for: two for a bit, one
// for any other operand. Which names have blocks is checked against the compiler's tables in
// LibMacroCoverageTest.cpp.
void ExpectWellFormedBlocks(const std::string& file) {
    SCOPED_TRACE(file);
    std::vector<std::string> errors;
    const std::string text = Read(LibDir() + "/" + file);
    auto blocks = MacroBlocks(text, &errors);
    EXPECT_TRUE(errors.empty()) << Join(errors);
    EXPECT_GT(blocks.size(), 1000u);
    std::istringstream in(text);
    std::string line;
    std::map<std::string, size_t> params;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, directive, rest;
        if (!(words >> name >> directive) || directive != "macro") continue;
        std::getline(words, rest);
        params[name] = rest.find_first_not_of(" \t") == std::string::npos
                           ? 0
                           : static_cast<size_t>(std::count(rest.begin(), rest.end(), ',')) + 1;
    }
    for (const auto& [name, lines] : blocks) {
        size_t ends = 0;
        for (const std::string& l : lines) ends += l == "\tendm";
        EXPECT_EQ(ends, 1u) << name;
        EXPECT_GE(lines.size(), 2u) << name;
        const size_t q = name.find('?');
        ASSERT_NE(q, std::string::npos) << name;
        const std::string kinds = name.substr(q + 1);
        EXPECT_EQ(kinds.find_first_not_of("BWTCL"), std::string::npos) << name;
        const size_t expected = kinds.size() + static_cast<size_t>(std::count(kinds.begin(), kinds.end(), 'T'));
        EXPECT_EQ(params[name], expected) << name;
    }
}

TEST(LibMacroFile, EveryBlockIsWellFormed) { ExpectWellFormedBlocks("QLX14.MAC"); }

// The PIC18 macro file has a block for every name of the 14-bit one (both come from the table
// every instruction set shares), and its blocks are as well formed.
TEST(LibMacroFile, Pic18FileHasEveryName) {
    ExpectWellFormedBlocks("QLX18.MAC");
    std::vector<std::string> errors;
    auto names = [&errors](const std::string& file) {
        std::set<std::string> set;
        for (const auto& [name, lines] : MacroBlocks(Read(LibDir() + "/" + file), &errors)) set.insert(name);
        return set;
    };
    const std::set<std::string> pic14 = names("QLX14.MAC"), pic18 = names("QLX18.MAC");
    std::vector<std::string> missing, extra;
    std::set_difference(pic14.begin(), pic14.end(), pic18.begin(), pic18.end(), std::back_inserter(missing));
    std::set_difference(pic18.begin(), pic18.end(), pic14.begin(), pic14.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << Join(missing);
    EXPECT_TRUE(extra.empty()) << Join(extra);
    EXPECT_TRUE(errors.empty()) << Join(errors);
}

// A name the library does not implement yet stops the assembly and says which macro it is.
// The operands of a macro invocation for the kind letters after its "?": the byte X for B and
// W, X's bit 0 for T, a number for C and the label L00001 for L.
std::string OperandsFor(const std::string& name) {
    std::string operands;
    for (char kind : name.substr(name.find('?') + 1)) {
        if (!operands.empty()) operands += ", ";
        operands += kind == 'T' ? "_X, 0" : kind == 'C' ? "005h" : kind == 'L' ? "L00001" : "_X";
    }
    return operands;
}

// Blocks the library does not implement yet, taken from the generated file itself (the groups
// of commands are implemented one after another): each stops the assembly with its message.
TEST(LibMacroFile, UnimplementedMacroStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    std::vector<std::string> errors;
    const auto blocks = MacroBlocks(Read(LibDir() + "/QLX14.MAC"), &errors);
    std::vector<std::string> unimplemented;
    for (const auto& [name, body] : blocks)
        if (std::any_of(body.begin(), body.end(),
                        [](const std::string& line) { return line.find("not implemented by the library yet") != std::string::npos; }))
            unimplemented.push_back(name);
    ASSERT_FALSE(unimplemented.empty());
    // Five of them, spread over the alphabet.
    std::vector<std::string> names;
    for (size_t i = 0; i < 5; ++i) names.push_back(unimplemented[i * (unimplemented.size() - 1) / 4]);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        Program p;
        p.AddVar("X", 'B', 0x20);
        p.Code(name + "\t" + OperandsFor(name));
        p.Label("L00001");
        AsmResult a = Assemble(p);
        EXPECT_FALSE(a.ok) << name;
        EXPECT_NE(a.messages.find("macro " + name + " not implemented by the library yet"), std::string::npos)
            << a.messages;
    }
}

// The processor files: every register the BASIC file declares is known to the assembler, the
// banks hold only RAM of the device outside the library's work registers, and the LIBRARY
// statement names QLX14.
TEST(LibProcessorFiles, BasicFilesMatchTheDevices) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    // firstRam: the lowest general purpose register of each bank (below it lie the SFRs).
    struct Row { const char* device; int scratch; std::vector<int> firstRam; };
    for (const Row& r : {Row{"16F628A", 0x70, {0x20, 0x20, 0x20}}, Row{"16F84A", 0x40, {0x0C}},
                         Row{"16F877A", 0x70, {0x20, 0x20, 0x10, 0x10}}}) {
        const std::string bas = Read(LibDir() + "/" + r.device + ".BAS");
        ASSERT_FALSE(bas.empty()) << r.device;
        EXPECT_NE(bas.find("LIBRARY \"QLX14\""), std::string::npos) << r.device;
        EXPECT_NE(Read(LibDir() + "/" + r.device + ".INC").find("INCLUDE\t\""), std::string::npos);

        Program p(r.device);
        std::istringstream in(bas);
        std::string line;
        static const std::regex ext(R"(^(\w+) VAR (BYTE|WORD) EXT\s*$)");
        static const std::regex bank(R"(^BANK(\d+) \$([0-9A-Fa-f]+), \$([0-9A-Fa-f]+)\s*$)");
        std::smatch m;
        std::vector<std::pair<int, int>> ranges;
        int registers = 0;
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, ext)) {
                p.Code(std::string("MOVE?") + (m[2] == "WORD" ? "WW\t" : "BB\t") + m[1].str() + ", " + m[1].str());
                ++registers;
            } else if (std::regex_match(line, m, bank)) {
                ranges.emplace_back(std::stoi(m[2], nullptr, 16), std::stoi(m[3], nullptr, 16));
            }
        }
        EXPECT_GT(registers, 10) << r.device;
        ASSERT_FALSE(ranges.empty()) << r.device;
        AsmResult a = Assemble(p);
        EXPECT_TRUE(a.ok) << r.device << "\n" << a.messages.substr(0, 2000);
        // Each bank range lies in implemented RAM above the bank's registers and misses the
        // library's work registers (seen in every bank).
        std::vector<int> addresses;
        for (auto [lo, hi] : ranges) {
            EXPECT_LT(lo, hi);
            for (int x = lo; x <= hi; ++x) {
                EXPECT_FALSE((x & 0x7F) >= r.scratch && (x & 0x7F) < r.scratch + 16) << r.device << " " << x;
                const size_t b = static_cast<size_t>(x >> 7);
                ASSERT_LT(b, r.firstRam.size()) << r.device << " " << x;
                EXPECT_GE(x & 0x7F, r.firstRam[b]) << r.device << " " << x;
            }
            addresses.push_back(lo);
            addresses.push_back(hi);
        }
        Program probe(r.device);
        probe.Checkpoint();
        AsmResult pa = Assemble(probe, "PROBE");
        ASSERT_TRUE(pa.ok) << pa.messages;
        SimResult sim = Simulate(pa, r.device, addresses);
        ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1000);
        for (int x : addresses) EXPECT_GE(sim.Byte(0, x), 0) << r.device << " has no RAM at " << x;
    }
}

}  // namespace
