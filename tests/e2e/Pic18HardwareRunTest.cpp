// Pic18HardwareRunTest.cpp: ADCIN on PIC18 parts compiled by qlx and run in gpsim: conversions of
// voltages a stimulus puts on the analog inputs of the 18F452, 18F4550 and 18F26K22 (three
// converter layouts: ADCS split over ADCON0/ADCON1, ADCON2 with PCFG in ADCON1, ADCON2 with
// ANSELx selects), and the message of a part whose converter pins QLX does not know.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/E2eHarness.h"

namespace qlx::e2e {
namespace {

// A FileStimulus module driving `pin` with the voltages of `file` (lines "cycle volts").
std::string Voltages(const Build& b, const std::string& module, const std::string& pin, const std::string& lines) {
    const std::string file = module + ".txt";
    std::ofstream(b.dir + "/" + file) << "0 0.0\n" << lines;
    return "module load FileStimulus " + module + "\n" + module + ".file = \"" + file + "\"\nnode n" + module +
           "\nattach n" + module + " " + module + ".pin " + pin + "\n";
}

std::map<int, int> RunWith(const Build& b, const std::string& stimuli) {
    const std::string out = Simulate(b, "module library libgpsim_modules.so.0\n" + stimuli +
                                            "break e _done\nbreak c 2000000\nrun\necho QLXDUMPR\ndump r\n");
    EXPECT_EQ(out.find("***ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("cycle break"), std::string::npos) << "_done not reached\n" << out;
    return RamDump(out);
}

// Ten bits, right justified: AN0 (RA0) read four times, 10 ms apart, while the stimulus steps
// through four voltages; then eight bits of AN1 (RA1), the channel chosen at run time. ADCON1
// makes AN0..AN3 analog on the PCFG parts (the K22's selects are set by ADCIN).
const char* kProgram = R"(DEFINE ADC_BITS @BITS
V VAR WORD[4] BANK1
K VAR BYTE
CH VAR BYTE
AV VAR WORD
@ADCON1
FOR K = 0 TO 3
  ADCIN 0, V[K]
  PAUSE 10
NEXT K
CH = 1
ADCIN CH, AV
done:
END
)";

struct Part {
    const char* device;
    const char* adcon1;  // the program's line that makes AN0..AN3 analog, or none
};
const Part kParts[] = {
    {"18F452", "ADCON1 = %10000100"},   // PCFG 0100: AN0, AN1, AN3 analog
    {"18F4550", "ADCON1 = %00001011"},  // PCFG 1011: AN0..AN3 analog
    {"18F26K22", ""},
};

TEST(Pic18HardwareRun, AdcinConvertsTheVoltagesOnTheAnalogInputs) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    for (const Part& part : kParts)
        for (int bits : {10, 8}) {
            SCOPED_TRACE(std::string(part.device) + " " + std::to_string(bits) + " bits");
            std::string program = kProgram;
            program.replace(program.find("@BITS"), 5, std::to_string(bits));
            program.replace(program.find("@ADCON1"), 7, part.adcon1);
            test::TempDir dir;
            const Build b = Compile(dir, "adc", program, part.device);
            ASSERT_EQ(b.exitCode, 0) << b.out << b.err << test::ReadFile(b.File(".ERR"));
            const double volts[4] = {0.0, 1.25, 2.5, 5.0};
            const auto ram = RunWith(b, Voltages(b, "FS1", "porta0", "5000 1.25\n15200 2.5\n25400 5.0\n") +
                                            Voltages(b, "FS2", "porta1", "100 3.75\n"));
            ASSERT_FALSE(ram.empty());
            const double full = bits == 10 ? 1023.0 : 255.0;
            const int v = b.At("_V").address;
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(ValueOf(ram, {v + 2 * k, -1}, 'W'), volts[k] / 5.0 * full, 1.0) << volts[k] << " V";
            EXPECT_NEAR(ValueOf(ram, b.At("_AV"), 'W'), 0.75 * full, 1.0) << "AN1 at 3.75 V";
            // TRISA: RA0 and RA1 made inputs; on the K22, ANSELA: the two made analog.
            EXPECT_EQ(ram.at(0xF92) & 0x03, 0x03);
            if (std::string(part.device) == "18F26K22") {
                EXPECT_EQ(ram.at(0xF38) & 0x03, 0x03);
            }
        }
}

TEST(Pic18HardwareRun, AdcinStopsWhereThePinsAreNotKnown) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    test::TempDir dir;
    const Build b = Compile(dir, "adc", "V VAR WORD\nADCIN 0, V\nEND\n", "18F87J50");
    EXPECT_NE(b.exitCode, 0);
    EXPECT_NE(b.err.find("ADCIN: the 18F87J50 has an analog-to-digital converter whose pins or layout QLX does not know"),
              std::string::npos)
        << b.err;
}

}  // namespace
}  // namespace qlx::e2e
