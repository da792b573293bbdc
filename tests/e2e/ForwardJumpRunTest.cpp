// Jumps forward on the PIC18 and the enhanced 14-bit core take their short form from the
// distances zk's first assembly measured: bodies around each branch's reach still assemble and
// run right (the long form kept past the reach and across a code page), and a fact that names
// another site or another label leaves the long form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ProcessRun.h"
#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// One IF block: a body of `words` words (C = C + 1, nops, C = C + 2), entered (the jump over it
// not taken) or jumped over.
struct Block {
    int words;
    bool entered;
};

struct LongBodies {
    const char* device;
    std::vector<Block> blocks;
};

// Around the reach of each branch a jump forward may take: PIC18 bz/bnz 128 words and bra 1024;
// the enhanced bra 256 words, with 1880 words before those on the 16F1825 so that one of them
// lies across the first code page's end (a bra in reach, but into another page).
std::vector<Block> Around(int reach, int from, int to) {
    std::vector<Block> blocks;
    for (int w = reach + from; w <= reach + to; ++w) blocks.push_back({w, (w & 1) != 0});
    return blocks;
}

std::vector<LongBodies> LongBodyCases() {
    std::vector<Block> pic18 = Around(128, -4, 3), near18 = Around(1024, -4, 3);
    pic18.insert(pic18.end(), near18.begin(), near18.end());
    std::vector<Block> enhanced = {{1100, false}, {780, true}};
    for (const Block& b : Around(256, -4, 3)) enhanced.push_back(b);
    return {{"18F452", pic18}, {"16F1825", enhanced}};
}

class ForwardJumps : public ::testing::TestWithParam<LongBodies> {};

TEST_P(ForwardJumps, LongBodiesAssembleAndRunRight) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const LongBodies& c = GetParam();
    std::string source = "B VAR BYTE\nC VAR BYTE\nR VAR BYTE[" + std::to_string(c.blocks.size()) + "]\nB = 1\n";
    for (size_t i = 0; i < c.blocks.size(); ++i) {
        source += "C = 0\nIF B = " + std::string(c.blocks[i].entered ? "1" : "0") + " THEN\n";
        // gpasm's fill counts bytes on PIC18; a landing among the nops would leave C at 2.
        const int fill = (c.device[0] == '1' && c.device[1] == '8' ? 2 : 1) * (c.blocks[i].words - 2);
        source += "C = C + 1\nASM\n\tfill\t0, D'" + std::to_string(fill) + "'\nENDASM\nC = C + 2\n";
        source += "ENDIF\nR[" + std::to_string(i) + "] = C\n";
    }
    source += "done:\nEND\n";
    test::TempDir dir;
    const Build b = Compile(dir, "long", source, c.device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const auto ram = RunToLabel(b, "_done");
    ASSERT_FALSE(ram.empty());
    const Location r = b.At("_R");
    for (size_t i = 0; i < c.blocks.size(); ++i)
        EXPECT_EQ(ValueOf(ram, {r.address + static_cast<int>(i), -1}, 'B'), c.blocks[i].entered ? 3u : 0u)
            << "body of " << c.blocks[i].words << " words, " << (c.blocks[i].entered ? "entered" : "jumped over");
}

std::string DeviceName(const ::testing::TestParamInfo<LongBodies>& info) { return info.param.device; }

INSTANTIATE_TEST_SUITE_P(E2e, ForwardJumps, ::testing::ValuesIn(LongBodyCases()), DeviceName);

// gpasm run by hand on the compiler's .ASM with a facts file: `%` in a fact stands for the site
// number and label the first assembly recorded for the IF's jump (its QLXF_D_ symbol). Only a
// fact of that very site and label, with a distance in reach, shortens the jump.
TEST(ForwardJumpFacts, OnlyTheSiteAndLabelRecordedShortenTheJump) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    struct Case {
        const char* device;
        const char* name;
        std::vector<std::string> facts;  // "<site offset> <label> <distance>"
        int words;                       // of the IF statement
    };
    // The 18F452's IF asks two reaches at one place (sites n and n + 1: bz, else bnz over bra);
    // the 16F1825's one (a skip over bra, else a skip, bra, movlp and goto).
    const Case cases[] = {
        {"18F452", "no facts", {}, 4},
        {"18F452", "both sites", {"0 _lab 4", "1 _lab 4"}, 2},
        {"18F452", "the bra's site only", {"1 _lab 4"}, 3},
        {"18F452", "another label", {"0 _other 4", "1 _other 4"}, 4},
        {"18F452", "another site", {"2 _lab 4", "3 _lab 4"}, 4},
        {"18F452", "out of reach for bz", {"0 _lab 300", "1 _lab 300"}, 3},
        {"16F1825", "no facts", {}, 5},
        {"16F1825", "its site", {"0 _lab 3"}, 3},
        {"16F1825", "another label", {"0 _other 3"}, 5},
        {"16F1825", "another site", {"1 _lab 3"}, 5},
        {"16F1825", "out of reach", {"0 _lab 300"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.name);
        test::TempDir dir;
        const Build first = Compile(dir, "facts", "B VAR BYTE\nB = 1\nqa:\nIF B = 0 THEN lab\nqb:\nlab:\nEND\n", c.device);
        ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
        // The IF's first site: the lowest QLXF_D_ number recorded for _lab.
        int site = -1;
        for (const auto& [name, value] : first.symbols)
            if (name.rfind("QLXF_D_", 0) == 0 && name.size() > 11 && name.compare(name.size() - 4, 4, "_lab") == 0) {
                const int n = std::stoi(name.substr(7));
                if (site < 0 || n < site) site = n;
            }
        ASSERT_GE(site, 0) << "no site recorded for _lab";
        std::string facts;
        for (const std::string& f : c.facts) {
            const size_t a = f.find(' '), z = f.rfind(' ');
            facts += "QLXK_" + std::to_string(site + std::stoi(f.substr(0, a))) + f.substr(a + 1, z - a - 1) +
                     " EQU D'" + f.substr(z + 1) + "'\n";
        }
        dir.Write("facts.FWD", facts);
        const test::ProcessResult r =
            test::RunIn(dir.path(), "gpasm", {"-I", QLX_BUILD_DIR, "-D", "QLX_FACTS=\"facts.FWD\"", "facts.ASM"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        Build again = first;
        again.symbols = sim::ListingSymbols(test::ReadFile(again.File(".lst")));
        const int perWord = c.device[0] == '1' && c.device[1] == '8' ? 2 : 1;  // PIC18 addresses count bytes
        EXPECT_EQ((again.At("_qb").address - again.At("_qa").address) / perWord, c.words);
    }
}

}  // namespace
}  // namespace qlx::e2e
