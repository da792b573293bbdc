// LibMacroFileTest.cpp: the form of the support files: QLX14.MAC is what tools/genmac.py
// writes, holds a well-formed block for every operator and assignment name, stops the assembly
// for names it does not implement; the processor files agree with the devices.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace qlxlib;

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Block names of the macro file, each with its lines up to ENDMOD.
std::map<std::string, std::vector<std::string>> Blocks(const std::string& text, std::vector<std::string>* errors) {
    std::map<std::string, std::vector<std::string>> blocks;
    std::istringstream in(text);
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') errors->push_back("carriage return in: " + line);
        if (!current.empty()) {
            if (line.rfind("ENDMOD", 0) == 0) {
                current.clear();
                continue;
            }
            blocks[current].push_back(line);
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string name, directive;
        words >> name >> directive;
        if (directive != "macro") {
            errors->push_back("line outside a block: " + line);
            continue;
        }
        if (blocks.count(name)) errors->push_back("defined twice: " + name);
        current = name;
        blocks[current];
    }
    if (!current.empty()) errors->push_back("block without ENDMOD: " + current);
    return blocks;
}

TEST(LibMacroFile, GeneratedFileIsUpToDate) {
    if (std::system("python3 --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    const std::string cmd = "python3 '" + std::string(QLX_SOURCE_DIR) + "/tools/genmac.py' --check '" + LibDir() +
                            "/QLX14.MAC'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "run tools/genmac.py to rewrite lib/QLX14.MAC";
}

TEST(LibMacroFile, EveryOperatorAndAssignmentHasAWellFormedBlock) {
    std::vector<std::string> errors;
    auto blocks = Blocks(Read(LibDir() + "/QLX14.MAC"), &errors);
    EXPECT_TRUE(errors.empty()) << Join(errors);
    std::vector<std::string> required = {"LABEL?L", "GOTO?L", "GOSUB?L", "RETURN?", "END?", "STOP?",
                                         "PAUSE?C", "PAUSE?B", "PAUSE?W", "CLEARWDT?", "ASM?", "ENDASM?"};
    const std::string values = "BWTC", dests = "BWT";
    for (char a : values)
        for (char d : dests) required.push_back(std::string("MOVE?") + a + d);
    for (const char* op : {"ADD", "SUB", "MUL", "DIV", "MOD", "MULHIGH", "MULMID", "SHIFTL", "SHIFTR", "AND", "OR",
                           "XOR", "NAND", "NOR", "NXOR", "LAND", "LOR", "LXOR", "LNAND", "LNOR", "LNXOR", "MIN",
                           "MAX", "DIG", "REV"})
        for (char a : values)
            for (char b : values)
                for (char d : dests) required.push_back(std::string(op) + "?" + a + b + d);
    for (const char* op : {"CMPEQ", "CMPNE", "CMPLT", "CMPGT", "CMPLE", "CMPGE"})
        for (char a : values)
            for (char b : values)
                for (char d : std::string("BWTL")) required.push_back(std::string(op) + "?" + a + b + d);
    for (const char* op : {"NOT", "ABS", "COS", "DCD", "NCD", "SIN", "SQR", "UMINUS", "DIV32", "LNOT"})
        for (char a : values)
            for (char d : dests) required.push_back(std::string(op) + "?" + a + d);
    for (char a : values) {
        required.push_back(std::string("CMPT?") + a + "L");
        required.push_back(std::string("CMPF?") + a + "L");
        for (char b : values) {
            required.push_back(std::string("NEXT?") + a + b + "L");
            required.push_back(std::string("NEXTM?") + a + b + "L");
        }
    }
    for (const char* cmd : {"HIGH", "LOW", "TOGGLE", "INPUT", "OUTPUT", "REVERSE"})
        for (char a : values) required.push_back(std::string(cmd) + "?" + a);
    for (const std::string& name : required) {
        auto it = blocks.find(name);
        if (it == blocks.end()) {
            ADD_FAILURE() << "no block for " << name;
            continue;
        }
        // The block holds the macro's end and is not empty (gpasm 1.4 crashes on empty bodies).
        const auto& lines = it->second;
        size_t ends = 0;
        for (const std::string& l : lines) ends += l == "\tendm";
        EXPECT_EQ(ends, 1u) << name;
        EXPECT_GE(lines.size(), 2u) << name;
    }
}

// A name the library does not implement yet stops the assembly and says which macro it is.
TEST(LibMacroFile, UnimplementedMacroStopsTheAssembly) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string names[][2] = {{"READ?CB", "005h, _X"}, {"SEROUT?C", "041h"}, {"LOOKUP?BCLB", "_X, 002h, L00001, _X"}};
    for (const auto& [name, operands] : names) {
        std::vector<std::string> errors;
        auto blocks = Blocks(Read(LibDir() + "/QLX14.MAC"), &errors);
        Program p;
        p.AddVar("X", 'B', 0x20);
        p.Code(name + "\t" + operands);
        p.Label("L00001");
        AsmResult a = Assemble(p);
        EXPECT_FALSE(a.ok) << name;
        if (blocks.count(name))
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
