// Arrays larger than a bank on the enhanced 14-bit parts, compiled by qlx and run in gpsim: a
// 200-byte and a 100-word array in the linear view, written and read by a byte and a word index
// and at constant indexes on both sides of every bank boundary they cross, and sent by STR items
// that run across a boundary. The RAM is checked at the banked addresses the data sheet's rule
// gives (linear 0x2000 + n is bank n / 80, address 0x20 + n % 80).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"
#include "sim/Serial.h"

namespace qlx::e2e {
namespace {

int Banked(int linear) {
    const int n = linear - 0x2000;
    return (n / 80) * 0x80 + 0x20 + n % 80;
}

const std::vector<int> kByteIndexes = {0, 1, 79, 80, 81, 159, 160, 161, 198, 199};
const std::vector<int> kWordIndexes = {0, 19, 20, 21, 59, 60, 61, 99};

class LinearArrayRun : public ::testing::TestWithParam<const char*> {};

TEST_P(LinearArrayRun, ElementsAcrossEveryBankBoundary) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string device = GetParam();
    const TestPins pins = PinsOf(device);
    std::string source = ClockDefines(device, 4) +
                         "BUF VAR BYTE[200]\nWA VAR WORD[100]\nI VAR BYTE\nJ VAR WORD\nS VAR WORD\nT VAR WORD\n"
                         "H VAR BUF[161]\nG VAR H.2\n";  // a byte alias past the second boundary, a bit of it
    std::string body =
        "FOR I = 0 TO 199\nBUF[I] = I ^ $A5\nNEXT I\n"
        "FOR J = 0 TO 99\nWA[J] = J * 300 + 7\nNEXT J\n";
    for (int k : kByteIndexes) {
        const std::string n = std::to_string(k);
        source += "R" + n + " VAR BYTE\n";
        body += "R" + n + " = BUF[" + n + "]\nBUF[" + n + "] = BUF[" + n + "] + 1\n";
    }
    for (int k : kWordIndexes) {
        const std::string n = std::to_string(k);
        source += "V" + n + " VAR WORD\n";
        body += "V" + n + " = WA[" + n + "]\nWA[" + n + "] = WA[" + n + "] + 1000\n";
    }
    const std::string letters = "abcdefgh", wordLetters = "pqrs";
    for (int i = 0; i < 8; ++i) body += "BUF[" + std::to_string(76 + i) + "] = \"" + letters[i] + "\"\n";
    for (int i = 0; i < 4; ++i) body += "WA[" + std::to_string(18 + i) + "] = \"" + wordLetters[i] + "\"\n";
    body += "H = H + 16\nG = 1\n"
            "S = 0\nFOR I = 0 TO 199\nS = S + BUF[I]\nNEXT I\n"
            "T = 0\nFOR I = 0 TO 99\nT = T + WA[I]\nNEXT I\n"
            "SEROUT2 " + pins.PortBit(0) + ", 84, [STR BUF[76]\\8, STR WA[18]\\4]\n"
            "done:\nEND\n";
    test::TempDir dir;
    const Build b = Compile(dir, "linear", source + body, device);
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;

    // Both arrays lie in the linear view, across bank boundaries, each at indexes the program
    // reaches at constants on both sides; no word element is split between two banks.
    const int buf = b.At("_BUF").address, wa = b.At("_WA").address;
    ASSERT_GE(buf, 0x2000);
    ASSERT_GE(wa, 0x2000);
    const std::set<int> byteSet(kByteIndexes.begin(), kByteIndexes.end());
    const std::set<int> wordSet(kWordIndexes.begin(), kWordIndexes.end());
    int boundaries = 0;
    for (int i = 1; i < 200; ++i)
        if (Banked(buf + i) != Banked(buf + i - 1) + 1) {
            ++boundaries;
            EXPECT_TRUE(byteSet.count(i) && byteSet.count(i - 1)) << "BUF boundary before " << i;
        }
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Banked(wa + 2 * i + 1), Banked(wa + 2 * i) + 1) << "WA element " << i << " split";
        if (i > 0 && Banked(wa + 2 * i) != Banked(wa + 2 * i - 1) + 1) {
            ++boundaries;
            EXPECT_TRUE(wordSet.count(i) && wordSet.count(i - 1)) << "WA boundary before " << i;
        }
    }
    EXPECT_GE(boundaries, 4);

    const std::string output = Simulate(b, "log w " + pins.written + "\nlog on writes.log\nbreak e _done\n"
                                           "break c 20000000\nrun\nlog off\necho QLXDUMPR\ndump r\n");
    ASSERT_EQ(output.find("cycle break"), std::string::npos) << "_done not reached\n" << output;
    const std::map<int, int> ram = RamDump(output);
    ASSERT_FALSE(ram.empty());

    // What the program leaves, step by step as it runs.
    std::vector<unsigned> bytes(200), words(100);
    for (int i = 0; i < 200; ++i) bytes[static_cast<size_t>(i)] = static_cast<unsigned>(i ^ 0xA5);
    for (int j = 0; j < 100; ++j) words[static_cast<size_t>(j)] = static_cast<unsigned>(j * 300 + 7) & 0xFFFF;
    for (int k : kByteIndexes) {
        EXPECT_EQ(ValueOf(ram, b.At("_R" + std::to_string(k)), 'B'), bytes[static_cast<size_t>(k)]) << "BUF[" << k << "]";
        bytes[static_cast<size_t>(k)] = (bytes[static_cast<size_t>(k)] + 1) & 0xFF;
    }
    for (int k : kWordIndexes) {
        EXPECT_EQ(ValueOf(ram, b.At("_V" + std::to_string(k)), 'W'), words[static_cast<size_t>(k)]) << "WA[" << k << "]";
        words[static_cast<size_t>(k)] = (words[static_cast<size_t>(k)] + 1000) & 0xFFFF;
    }
    for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(76 + i)] = static_cast<unsigned char>(letters[static_cast<size_t>(i)]);
    for (int i = 0; i < 4; ++i) words[static_cast<size_t>(18 + i)] = static_cast<unsigned char>(wordLetters[static_cast<size_t>(i)]);
    bytes[161] = ((bytes[161] + 16) & 0xFF) | 4;
    unsigned sum = 0, wordSum = 0;
    for (int i = 0; i < 200; ++i) {
        const Location at{Banked(buf + i), -1};
        EXPECT_EQ(ValueOf(ram, at, 'B'), bytes[static_cast<size_t>(i)]) << "BUF[" << i << "]";
        sum += bytes[static_cast<size_t>(i)];
    }
    for (int j = 0; j < 100; ++j) {
        const Location at{Banked(wa + 2 * j), -1};
        EXPECT_EQ(ValueOf(ram, at, 'W'), words[static_cast<size_t>(j)]) << "WA[" << j << "]";
        wordSum += words[static_cast<size_t>(j)];
    }
    EXPECT_EQ(ValueOf(ram, b.At("_S"), 'W'), sum & 0xFFFF) << "the sum read by a byte index";
    EXPECT_EQ(ValueOf(ram, b.At("_T"), 'W'), wordSum & 0xFFFF) << "the word sum read by a byte index";

    // The STR items: eight bytes from BUF[76] and the low bytes of four words from WA[18].
    const std::vector<sim::Edge> edges =
        sim::BitEdges(LoggedWrites(test::ReadFile(b.dir + "/writes.log")), pins.written, pins.Bit(0));
    std::vector<int> expected;
    for (char c : letters + wordLetters) expected.push_back(static_cast<unsigned char>(c));
    // Mode 84: a bit time of 104 us, 104 cycles at 4 MHz; the line idles high.
    EXPECT_EQ(sim::DecodeSerial(edges, 104, 1), expected);
}

INSTANTIATE_TEST_SUITE_P(Enhanced, LinearArrayRun, ::testing::Values("16F1825", "16F1709"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace qlx::e2e
