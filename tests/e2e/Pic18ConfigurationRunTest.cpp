// Pic18ConfigurationRunTest.cpp: the configuration bytes of PIC18 programs, read back from the
// .hex: the library's defaults and DEFINE switches, @ DEVICE options on top of them, and the
// program's own __CONFIG and CONFIG lines (@ lines, ASM and #CONFIG blocks), which leave the
// library's bytes out. The programs still run in gpsim.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// The bytes of an Intel HEX file by address (extended linear address records give the upper
// 16 bits: the configuration bytes lie at 0x300000).
std::map<unsigned, unsigned> HexBytes(const std::string& text) {
    std::map<unsigned, unsigned> bytes;
    std::istringstream in(text);
    std::string line;
    unsigned upper = 0;
    while (std::getline(in, line)) {
        if (line.size() < 11 || line[0] != ':') continue;
        const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
        const unsigned address = std::stoul(line.substr(3, 4), nullptr, 16);
        const unsigned type = std::stoul(line.substr(7, 2), nullptr, 16);
        if (type == 4) upper = std::stoul(line.substr(9, 4), nullptr, 16) << 16;
        if (type != 0) continue;
        for (unsigned i = 0; i < count; ++i) bytes[upper + address + i] = std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16);
    }
    return bytes;
}

// One configuration byte: the bits of `mask` hold `bits`. Where the program writes its own
// configuration the library writes none: gpasm then fills the bytes beside the program's with
// their erased or default values, or leaves them out (`mayBeMissing`).
struct Byte {
    unsigned address, mask, bits;
    bool mayBeMissing = false;
};
struct Case {
    const char* name;
    const char* device;
    const char* lines;  // put before the program
    std::vector<Byte> bytes;
};

// Bits from each part's configuration fields (gpasm -s; the data sheets' "Configuration
// Registers"). 18F452: CONFIG1H FOSC bits 2..0 (XT 001, HS 010), OSCSEN bit 5 (1 off);
// CONFIG2L PWRTEN bit 0 (0 on); CONFIG2H WDTEN bit 0; CONFIG4L LVP bit 2. 18F4550: CONFIG1L
// PLLDIV bits 2..0, USBDIV bit 5; CONFIG1H FOSC bits 3..0 (HSPLL_HS 1110). 18F26K22: CONFIG1H
// FOSC bits 3..0 (HSMP 0011); CONFIG2L PWRTEN bit 0 (1 off); CONFIG2H WDTEN bits 1..0 (11 on).
const Case kCases[] = {
    {"the library's defaults", "18F452", "",
     {{0x300001, 0x27, 0x21}, {0x300002, 0x01, 0x00}, {0x300003, 0x01, 0x00}, {0x300006, 0x04, 0x00}}},
    {"DEFINE switches", "18F452", "DEFINE OSC 20\nDEFINE WATCHDOG 1\nDEFINE PWRT_OFF 1\n",
     {{0x300001, 0x27, 0x22}, {0x300002, 0x01, 0x01}, {0x300003, 0x01, 0x01}}},
    {"__CONFIG in @ lines", "18F452", "@ __CONFIG _CONFIG1H, _HS_OSC_1H\n@ __CONFIG _CONFIG2H, _WDT_ON_2H\n",
     {{0x300001, 0xFF, 0xFA}, {0x300003, 0xFF, 0xFF}, {0x300002, 0x01, 0x01, true}, {0x300006, 0x04, 0x04, true}}},
    {"CONFIG in an ASM block, with the oscillator directive OSC", "18F452",
     "DEFINE OSC 4\nASM\n CONFIG OSC = HS, WDT = ON\nENDASM\n",
     {{0x300001, 0x27, 0x22}, {0x300003, 0x01, 0x01}, {0x300002, 0x01, 0x01, true}, {0x300006, 0x04, 0x04, true}}},
    {"a #CONFIG block", "18F4550",
     "#CONFIG\n CONFIG FOSC = HSPLL_HS, PLLDIV = 5, CPUDIV = OSC1_PLL2, USBDIV = 2\n#ENDCONFIG\n",
     {{0x300000, 0x3F, 0x24}, {0x300001, 0x0F, 0x0E}, {0x300002, 0x01, 0x01, true}, {0x300006, 0x04, 0x04, true}}},
    {"@ DEVICE over the library's defaults", "18F26K22", "@ DEVICE pic18F26K22, HS_OSC, WDT_ON, PWRT_OFF\n",
     {{0x300001, 0x0F, 0x03}, {0x300002, 0x01, 0x01}, {0x300003, 0x03, 0x03}, {0x300006, 0x04, 0x00}}},
    {"@ DEVICE, one option per line", "18F452", "@ DEVICE HS_OSC\n@ DEVICE WDT_ON\n",
     {{0x300001, 0x27, 0x22}, {0x300003, 0x01, 0x01}, {0x300002, 0x01, 0x00}}},
};

TEST(Pic18ConfigurationRun, ConfigurationBytesHoldTheChosenOptions) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const Build b = Compile(dir, "cfg", std::string(c.lines) + "X VAR BYTE\nX = 42\ndone:\nEND\n", c.device);
        ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
        const std::map<unsigned, unsigned> hex = HexBytes(test::ReadFile(b.File(".hex")));
        for (const Byte& byte : c.bytes) {
            auto found = hex.find(byte.address);
            if (byte.mayBeMissing && found == hex.end()) continue;
            ASSERT_NE(found, hex.end()) << std::hex << byte.address << " is missing";
            EXPECT_EQ(found->second & byte.mask, byte.bits) << std::hex << byte.address << ": " << found->second;
        }
        const auto ram = RunToLabel(b, "_done");
        EXPECT_EQ(ValueOf(ram, b.At("_X"), 'B'), 42u);
    }
}

TEST(Pic18ConfigurationRun, DeviceOptionsThePartLacksAreNamed) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "bad", "X VAR BYTE\n@ DEVICE pic18F452, HS_OSC, MCLR_OFF\n", "18F452");
    EXPECT_NE(b.exitCode, 0);
    EXPECT_NE(b.out.find("ERROR Line 2: @ DEVICE option MCLR_OFF: the 18F452 has no such configuration option."),
              std::string::npos)
        << b.out;
}

}  // namespace
}  // namespace qlx::e2e
