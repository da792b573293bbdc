// EEPROM and DATA statements compiled by qlx and assembled by gpasm: the bytes gpsim loads into
// the data EEPROM, read with "dump e", and the refusal of contents gpasm 1.4 cannot place.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

TEST(EepromRun, DataAndEepromStatementsLandAtTheirBytes) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "tables",
                            "DATA 10, 20\n"
                            "TBL DATA @16, 7, WORD $1234, \"Hi\", $55(3), (2), 9\n"
                            "EEPROM 40, [\"AB\", 300]\n"
                            "MARK DATA @60, TBL\n"
                            "DATA MARK\n"
                            "END\n");
    ASSERT_EQ(b.exitCode, 0) << b.out << b.err;
    const std::vector<int> eeprom = EepromDump(Simulate(b, "echo QLXDUMPE\ndump e\n"));
    ASSERT_EQ(eeprom.size(), 128u) << "the 16F628A has 128 bytes of data EEPROM";
    const int unwritten = eeprom[100];
    std::map<int, int> expected = {
        {0, 10},     {1, 20},     {2, unwritten},
        {16, 7},     {17, 0x34},  {18, 0x12},  {19, 'H'}, {20, 'i'}, {21, 0x55}, {22, 0x55}, {23, 0x55},
        {24, unwritten}, {25, unwritten}, {26, 9}, {27, unwritten},
        {40, 'A'},   {41, 'B'},   {42, 300 & 0xFF}, {43, unwritten},
        {60, 16},    // TBL's value: the index of its first byte
        {61, 60},    // MARK's
        {62, unwritten},
    };
    for (const auto& [index, value] : expected) EXPECT_EQ(eeprom[index], value) << "EEPROM byte " << index;
}

TEST(EepromRun, ContentsBeyondTheFirstHalfStopTheBuild) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "half", "EEPROM 70, [1, 2]\nEND\n");
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_NE(b.err.find("beyond the first half of the data EEPROM"), std::string::npos) << b.err;
}

}  // namespace
}  // namespace qlx::e2e
