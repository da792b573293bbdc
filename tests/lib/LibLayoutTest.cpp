// LibLayoutTest.cpp: the layout of the library in program memory and the device files around
// it: the reset vector's "goto init", the interrupt vector at 0x0004, the init and main labels
// as the debug-file pass finds them, EEPROM and DATA bytes placed by the compiler's directives,
// and the default device QLXPROC.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>

#include "cod/CodPass.h"
#include "driver/DriverOptions.h"

using namespace qlxlib;

namespace {

const char* const kDevices[] = {"16F628A", "16F84A", "16F877A"};

std::string AfterBlanks(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\v\f\r");
    return start == std::string::npos ? std::string() : text.substr(start);
}

bool BeginsWithWord(const std::string& text, const std::string& word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// The three landmark patterns of the debug-file pass: "goto" and then, after blanks, "init";
// a line beginning with "init"; a line beginning with "main".
bool IsGotoInit(const std::string& text) {
    if (text.size() < 6) return false;
    const std::string t = AfterBlanks(text);
    if (!BeginsWithWord(t, "goto") || t.size() == 4) return false;
    return BeginsWithWord(AfterBlanks(t.substr(4)), "init");
}
bool IsInit(const std::string& text) { return text.size() >= 4 && BeginsWithWord(text, "init"); }
bool IsMain(const std::string& text) { return text.size() >= 4 && BeginsWithWord(text, "main"); }

class LibLayout : public ::testing::TestWithParam<const char*> {};

// Each landmark is listed exactly once, in the library, in the order goto init, init, main;
// the goto sits in the reset vector, the program's code follows main, and no library routine
// lies at the interrupt vector.
TEST_P(LibLayout, LandmarksHaveLineEntries) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    Program p(GetParam());
    const Var& x = p.AddVar("X", 'W', GetParam() == std::string("16F84A") ? 0x0C : 0x20);
    p.Code("MUL?WCW\t_X, 003h, _X");  // uses a library routine placed before init
    p.Code("PAUSE?C\t001h");
    p.Set(x, 7);
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    const std::vector<LineEntry> entries = LineEntries(a);
    ASSERT_GT(entries.size(), 50u);
    int g = -1, i = -1, m = -1;
    for (size_t k = 0; k < entries.size(); ++k) {
        const LineEntry& e = entries[k];
        const bool lib = e.file.find("QLX14.LIB") != std::string::npos;
        if (IsGotoInit(e.text)) {
            EXPECT_EQ(g, -1) << "a second goto init line: " << e.text;
            EXPECT_TRUE(lib) << e.file;
            g = static_cast<int>(k);
        }
        if (IsInit(e.text)) {
            EXPECT_EQ(i, -1) << "a second init line: " << e.text;
            EXPECT_TRUE(lib) << e.file;
            i = static_cast<int>(k);
        }
        if (IsMain(e.text)) {
            EXPECT_EQ(m, -1) << "a second main line: " << e.text;
            EXPECT_TRUE(lib) << e.file;
            m = static_cast<int>(k);
        }
    }
    ASSERT_GT(g, 0);
    ASSERT_GT(i, g);
    ASSERT_GT(m, i);
    EXPECT_LE(entries[static_cast<size_t>(g)].address, 3);
    EXPECT_EQ(entries[static_cast<size_t>(g)].flags & 0x80, 0x80) << "the goto is code";
    // The routines lie between the vectors and init; the program's macros come after main.
    bool routineBeforeInit = false, programAfterMain = false;
    for (size_t k = 0; k < entries.size(); ++k) {
        const LineEntry& e = entries[k];
        if (e.text.rfind("QLX_MUL", 0) == 0) routineBeforeInit = static_cast<int>(k) > g && static_cast<int>(k) < i;
        if (e.text.find("MUL?WCW") != std::string::npos && e.file.find("PROG.ASM") != std::string::npos)
            programAfterMain = static_cast<int>(k) > m;
        if ((e.flags & 0x80) && e.address >= 0x0004 && e.address <= 0x0006) {
            EXPECT_NE(e.file.find("QLX14.LIB"), std::string::npos) << "interrupt vector: " << e.text;
        }
    }
    EXPECT_TRUE(routineBeforeInit);
    EXPECT_TRUE(programAfterMain);

    // The compiler's own debug-file pass finds the three landmarks in the file gpasm wrote.
    const std::string cod = a.dir + "/PASS.cod";
    std::filesystem::copy_file(a.dir + "/PROG.cod", cod, std::filesystem::copy_options::overwrite_existing);
    qlx::DriverOptions options;
    options.szCod = cod;
    options.szSource = a.dir + "/PROG.BAS";
    options.szProgram = "/usr/bin/qlx";
    testing::internal::CaptureStdout();
    const int result = qlx::ProcessCodFile(options);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, qlx::kCodPassOk) << printed;
}

// The interrupt vector marks an interrupt as pending and returns with GIE clear, W, STATUS and
// PCLATH as they were. A software-set timer flag raises the interrupt in the middle of code
// that holds values in W and in the carry.
TEST_P(LibLayout, InterruptVectorMarksAndReturnsWithInterruptsOff) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const bool small = GetParam() == std::string("16F84A");
    const int ram = small ? 0x0C : 0x20;
    Program p(GetParam());
    const Var& w = p.AddVar("W", 'B', ram);
    const Var& c = p.AddVar("C", 'B', ram + 1);
    const Var& intcon = p.AddVar("I", 'B', ram + 2);
    const Var& flags = p.AddVar("F", 'B', ram + 3);
    const Var& before = p.AddVar("B", 'B', ram + 4);
    p.Code("movf\tQLX_FLAGS, W");
    p.Code("movwf\t_B");
    p.Code("movlw\t0xA0");  // GIE and T0IE
    p.Code("movwf\tINTCON");
    p.Code("movlw\t0x5A");
    p.Code("bsf\tSTATUS, C");
    p.Code("bsf\tINTCON, T0IF");
    p.Code("nop");
    p.Code("movwf\t_W");
    p.Code("clrf\t_C");
    p.Code("btfsc\tSTATUS, C");
    p.Code("incf\t_C, f");
    p.Code("movf\tINTCON, W");
    p.Code("movwf\t_I");
    p.Code("movf\tQLX_FLAGS, W");
    p.Code("movwf\t_F");
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    SimResult sim = Simulate(a, p.Device(), {ram, ram + 1, ram + 2, ram + 3, ram + 4});
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    EXPECT_EQ(ValueAt(sim, 0, before) & 1u, 0u) << "init clears the pending mark";
    EXPECT_EQ(ValueAt(sim, 0, w), 0x5Au);
    EXPECT_EQ(ValueAt(sim, 0, c), 1u);
    EXPECT_EQ(ValueAt(sim, 0, intcon) & 0x80u, 0u) << "GIE stays clear";
    EXPECT_EQ(ValueAt(sim, 0, intcon) & 0x24u, 0x24u) << "T0IE and T0IF untouched";
    EXPECT_EQ(ValueAt(sim, 0, flags) & 1u, 1u) << "the interrupt is marked pending";
}

// The directives the compiler writes for EEPROM and DATA statements (the byte writer, with its
// EEPROM_STEP scaling) put each byte at its data EEPROM index and give a DATA label the value
// EEPROM_START + the index of its first byte. EEPROM_START is the start of the EEPROM range of
// the device's .BAS file, as the compiler writes it. gpasm 1.4 places only the first half of the
// data EEPROM (it takes as many locations as the part has bytes, two per byte): the last byte
// of that half lands, and a byte beyond it stops the assembly.
TEST_P(LibLayout, EepromAndDataLandAtTheirBytes) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const std::string device = GetParam();
    const std::string bas = ReadText(LibDir() + "/" + device + ".BAS");
    std::smatch range;
    ASSERT_TRUE(std::regex_search(bas, range, std::regex(R"(\nEEPROM \$([0-9A-Fa-f]+), \$([0-9A-Fa-f]+))"))) << device;
    const int start = std::stoi(range[1], nullptr, 16);
    const int size = std::stoi(range[2], nullptr, 16) - start + 1;
    EXPECT_EQ(start, 0x2100);
    const int last = size / 2 - 1;  // the last byte gpasm 1.4 can place
    // DATA 1, 2 / TBL DATA @16, 7, WORD $1234, TBL, (2), 9 / EEPROM 24, ["AB"] / DATA $55(3) /
    // DATA (2) / DATA $66 / EEPROM last, [$77] (on the 16F84A byte 31 is the last one)
    const std::string section =
        "\n\n; EEPROM data.\n\tORG EEPROM_START\n"
        "\n\tDE\t001h\n\tDE\t002h"
        "\n\tORG EEPROM_START + 010h * EEPROM_STEP"
        "\n_TBL\tEQU\tEEPROM_START + ($ - EEPROM_START) / EEPROM_STEP"
        "\n\tORG EEPROM_START + 00010h * EEPROM_STEP"
        "\n\tDE\t007h\n\tDE LOW\t01234h\n\tDE HIGH\t01234h\n\tDE\t_TBL\n\tORG $ + 00002h * EEPROM_STEP\n\tDE\t009h"
        "\n\tORG EEPROM_START + 018h * EEPROM_STEP\n\tDE\t041h\n\tDE\t042h"
        "\n\tDE\t055h\n\tDE\t055h\n\tDE\t055h"
        "\n\tORG $ + 002h * EEPROM_STEP"
        "\n\tDE\t066h" +
        (last > 31 ? "\n\tORG EEPROM_START + " + HexNumber(static_cast<unsigned>(last)) + " * EEPROM_STEP\n\tDE\t077h\n"
                   : std::string("\n"));
    Program p(device);
    p.Eeprom(start, section);
    const Var& tbl = p.AddVar("V", 'W', device == "16F84A" ? 0x0C : 0x20);
    p.Code("MOVE?CW\t_TBL, _V");
    p.Checkpoint();
    AsmResult a = Assemble(p);
    ASSERT_TRUE(a.ok) << a.messages;
    EXPECT_EQ(a.messages, "") << "no warning either";
    SimResult sim = Simulate(a, device, {tbl.address, tbl.address + 1});
    ASSERT_TRUE(sim.ok) << sim.output.substr(0, 1500);
    EXPECT_EQ(ValueAt(sim, 0, tbl), static_cast<unsigned>(start + 16)) << "the DATA label counts bytes";

    const std::vector<int> eeprom = DumpEeprom(a, device);
    ASSERT_EQ(static_cast<int>(eeprom.size()), size) << device;
    const int blank = eeprom[static_cast<size_t>(last) - 1];  // a byte no directive writes
    const std::pair<int, int> expected[] = {
        {0, 1},      {1, 2},      {2, blank},  {15, blank}, {16, 7},     {17, 0x34},   {18, 0x12},
        {19, 16},    {20, blank}, {21, blank}, {22, 9},     {23, blank}, {24, 'A'},    {25, 'B'},
        {26, 0x55},  {27, 0x55},  {28, 0x55},  {29, blank}, {30, blank}, {31, 0x66},
        {last, last > 31 ? 0x77 : 0x66},
    };
    for (auto [index, value] : expected) {
        EXPECT_EQ(eeprom[static_cast<size_t>(index)], value) << device << " byte " << index;
    }
    for (int i = last + 1; i < size; ++i) EXPECT_EQ(eeprom[static_cast<size_t>(i)], blank) << device << " byte " << i;

    Program beyond(device);
    beyond.Eeprom(start, "\n\tORG EEPROM_START\n\tDE\t001h\n\tORG EEPROM_START + " +
                             HexNumber(static_cast<unsigned>(last + 1)) + " * EEPROM_STEP\n\tDE\t002h\n");
    AsmResult b = Assemble(beyond, "BEYOND");
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.messages.find("beyond the first half of the data EEPROM"), std::string::npos) << b.messages;
}

INSTANTIATE_TEST_SUITE_P(Lib, LibLayout, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param); });

// QLXPROC, the device of programs compiled without a processor option, is the 16F628A: the same
// program assembles to the same image with either include file.
TEST(LibDefaultDevice, QlxprocIsThe16F628A) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    std::string images[2];
    int n = 0;
    for (const char* device : {"QLXPROC", "16F628A"}) {
        Program p(device);
        const Var& v = p.AddVar("V", 'W', 0x20);
        p.Code("ADD?WCW\t_V, 01234h, _V");
        p.Code("HIGH?C\t00Ch");
        p.Set(v, 0x55);
        AsmResult a = Assemble(p, std::string("P") + device);
        ASSERT_TRUE(a.ok) << device << "\n" << a.messages;
        images[n++] = a.hexText;
    }
    EXPECT_FALSE(images[0].empty());
    EXPECT_EQ(images[0], images[1]);
    // The BASIC file pulls in the 16F628A's declarations.
    EXPECT_NE(ReadText(LibDir() + "/QLXPROC.BAS").find("\nINCLUDE \"16F628A.BAS\""), std::string::npos);
}

}  // namespace
