// The EEPROM / DATA section from both writers: DE lines of the byte writer, the DW image of the
// word writer, their limits, and no section without data.
#include <gtest/gtest.h>

#include <functional>

#include "memory/EepromOutput.h"
#include "memory/EepromTable.h"
#include "tests/memory/MemoryFixture.h"

namespace qlx {
namespace {

using Items = std::vector<DataItem>;

// Checks the exact text that the two EEPROM writers produce from the global data table. A case
// fills the table through Data, which hands one DATA or EEPROM statement to AddEepromData, then
// calls a writer and compares the whole output stream and the message stream with literal strings.
// The table and both streams are shared state, so the table-driven tests call SetUp at the start
// of each pass; without it a case would also see the entries and text of the one before. The byte
// writer is covered first, then the word writer, then the choice between them.
class EepromOutputTest : public test::MemoryTest {
protected:
    EepromOutputTest() { tbl.pszName = "TBL"; }
    static void Data(std::optional<int32_t> location, Symbol* label, Items items, int line = 7) {
        AddEepromData(location, label, std::move(items), line, nullptr, "P.BAS");
    }
    Symbol tbl;  // a DATA label; kept out of the table, which every case clears
};

struct WriterCase {
    const char* name;
    // Runs after SetUp, so that what it stores is still in the table when the writer is called. It
    // is a std::function because some of the lambdas capture the label pointer.
    std::function<void()> fill;
    // Only the text between the section header and the closing newline. An empty string therefore
    // still expects a header, as for the repeat count of 0.
    std::string lines;
};

const std::string kByteHeader = "\n\n; EEPROM data.\n\tORG EEPROM_START\n";

// The strings fix the number of digits as well as the value: a repeated 5 is 005h when it stands
// alone but 00005h inside a list. An item of size 4 takes two lines, LOW and HIGH, and three
// reserved words advance ORG by 3 * 2 = 006h. A location given both as argument and as first item
// yields two ORG lines, with the label's EQU between them. Location 0x8000 is treated as a signed
// 16-bit value and printed as 0FFFF8000h.
TEST_F(EepromOutputTest, ByteWriterLines) {
    // A lambda cannot capture a data member by name, so the pointer is copied to a local that the
    // cases capture by value.
    Symbol* label = &tbl;
    const WriterCase cases[] = {
        {"DATA 1, 2", [] { Data({}, nullptr, {DataItem::Number(1), DataItem::Number(2)}); },
         "\n\tDE\t001h\n\tDE\t002h"},
        {"a single repeated item", [] { Data({}, nullptr, {DataItem::Repeat(5, 3)}); },
         "\n\tDE\t005h\n\tDE\t005h\n\tDE\t005h"},
        {"a repeated item in a list", [] { Data({}, nullptr, {DataItem::Repeat(5, 3), DataItem::Number(0x109)}); },
         "\n\tDE\t00005h\n\tDE\t00005h\n\tDE\t00005h\n\tDE\t00109h"},
        {"a repeat count of 0", [] { Data({}, nullptr, {DataItem::Repeat(5, 0)}); }, ""},
        {"a WORD value", [] { Data({}, nullptr, {DataItem::Number(0x1234, 4)}); },
         "\n\tDE LOW\t01234h\n\tDE HIGH\t01234h"},
        {"labelled DATA at location 16",
         [label] { Data(16, label, {DataItem::Location(16), DataItem::Number(7)}); },
         "\n\tORG EEPROM_START + 010h * EEPROM_STEP"
         "\n_TBL\tEQU\tEEPROM_START + ($ - EEPROM_START) / EEPROM_STEP"
         "\n\tORG EEPROM_START + 00010h * EEPROM_STEP"
         "\n\tDE\t007h"},
        {"a single reserved item of words", [] { Data({}, nullptr, {DataItem::Reserve(3, 4)}); },
         "\n\tORG $ + 006h * EEPROM_STEP"},
        {"a reserved item in a list",
         [] { Data({}, nullptr, {DataItem::Number(1), DataItem::Reserve(4), DataItem::Number(2)}); },
         "\n\tDE\t001h\n\tORG $ + 00004h * EEPROM_STEP\n\tDE\t002h"},
        {"a DATA label as a value",
         [label] { Data({}, nullptr, {DataItem::Label(label), DataItem::Label(label, 4)}); },
         "\n\tDE\t_TBL\n\tDE LOW\t_TBL\n\tDE HIGH\t_TBL"},
        {"EEPROM with a location", [] { Data(5, nullptr, {DataItem::Number(65, 0), DataItem::Number(66, 0)}); },
         "\n\tORG EEPROM_START + 005h * EEPROM_STEP\n\tDE\t041h\n\tDE\t042h"},
        {"a location of 32768 or more in a list",
         [] { Data({}, nullptr, {DataItem::Location(0x8000), DataItem::Number(1)}); },
         "\n\tORG EEPROM_START + 0FFFF8000h * EEPROM_STEP\n\tDE\t001h"},
    };
    for (const WriterCase& c : cases) {
        SetUp();
        c.fill();
        WriteEepromBytes();
        // Comparing the complete stream also catches surplus lines, which a search for the
        // expected part would miss.
        EXPECT_EQ(Output(), kByteHeader + c.lines + "\n") << c.name;
        EXPECT_EQ(Messages(), "") << c.name;
    }
}

// The statement makes three entries, yet its source line appears once, after the ORG and the EQU
// and directly before the lines of the item list. In the expected text the file name is followed
// by 20 blanks, then the line number in five digits and the source text.
TEST_F(EepromOutputTest, ByteWriterSourceCommentsOnlyBeforeData) {
    test::TempStream source("TBL DATA @2, 9\n");
    g_ctx.wFlags = FLAG_SOURCE_COMMENTS;
    AddEepromData(2, &tbl, {DataItem::Location(2), DataItem::Number(9)}, 1, source.get(), "P.BAS");
    WriteEepromBytes();
    EXPECT_EQ(Output(), kByteHeader + "\n\tORG EEPROM_START + 002h * EEPROM_STEP" +
                            "\n_TBL\tEQU\tEEPROM_START + ($ - EEPROM_START) / EEPROM_STEP" + "\n; P.BAS" +
                            std::string(20, ' ') + "\t00001\tTBL DATA @2, 9" +
                            "\n\tORG EEPROM_START + 00002h * EEPROM_STEP\n\tDE\t009h\n");
}

// The limit counts the DE lines a list expands to, not its items: the last case has two items but
// needs 1 + 200 = 201 lines. 127 is the largest count that passes.
TEST_F(EepromOutputTest, ByteWriterRefusesAListOfMoreThan127Lines) {
    struct Case {
        const char* name;
        // Items(127, ...) with parentheses builds 127 copies of the value; braces would make a
        // list of the arguments instead.
        Items items;
        bool fatal;
    } cases[] = {
        {"127 values", Items(127, DataItem::Number(1)), false},
        {"128 values", Items(128, DataItem::Number(1)), true},
        {"a repeat of 200 in a list", {DataItem::Number(1), DataItem::Repeat(0, 200)}, true},
    };
    for (const auto& c : cases) {
        SetUp();
        // A line number other than the default shows that the message takes its line from the
        // stored entry.
        Data({}, nullptr, c.items, 33);
        if (c.fatal) {
            // The message is read after the exception was caught, so it must have been written
            // before the throw.
            EXPECT_THROW(WriteEepromBytes(), FatalError) << c.name;
            EXPECT_EQ(Messages(), "\nFATAL ERROR Line 33: Argument Stack overflow.\n") << c.name;
        } else {
            WriteEepromBytes();
            EXPECT_EQ(Messages(), "") << c.name;
        }
    }
}

// Unlike the byte header this one has no ORG, because the word writer puts an ORG with an explicit
// location before each run of used cells.
const std::string kWordHeader = "\n\n; EEPROM data.\n";

// The word writer first lays the bytes out by location and then prints pairs, the even location in
// the low half. In the gap case 1 lies at 0, locations 1 to 4 are reserved and 2 lands at 5, so
// the second ORG is 4 and the word is 02FFh: the free byte below a used one reads FF. A free byte
// after the last used one reads 00, as in 0007h. Number(0x1AB) without a word size keeps only its
// low byte AB.
TEST_F(EepromOutputTest, WordWriterImage) {
    Symbol* label = &tbl;
    const WriterCase cases[] = {
        {"labelled DATA at location 16",
         [label] { Data(16, label, {DataItem::Location(16), DataItem::Number(7)}); },
         "\n\tORG EEPROM_START + 00010h\n"
         "_TBL\tEQU\tEEPROM_START + 00010h\n"
         "\n\tDW 000000007h\n"},
        {"a reserved gap starts a new ORG",
         [] { Data({}, nullptr, {DataItem::Number(1), DataItem::Reserve(4), DataItem::Number(2)}); },
         "\n\tORG EEPROM_START + 00000h\n"
         "\n\tDW 000000001h\n"
         "\n\tORG EEPROM_START + 00004h\n"
         "\n\tDW 0000002FFh\n"},
        {"words low byte first",
         [] { Data({}, nullptr, {DataItem::Number(0x1234, 4), DataItem::Number(0x56), DataItem::Number(0x1AB)}); },
         "\n\tORG EEPROM_START + 00000h\n"
         "\n\tDW 000001234h\n"
         "\n\tDW 00000AB56h\n"},
        {"repeated bytes and words",
         [] { Data({}, nullptr, {DataItem::Repeat(7, 3), DataItem::Location(4), DataItem::Repeat(0x1234, 2, 4)}); },
         "\n\tORG EEPROM_START + 00000h\n"
         "\n\tDW 000000707h\n"
         "\n\tDW 000000007h\n"
         "\n\tORG EEPROM_START + 00004h\n"
         "\n\tDW 000001234h\n"
         "\n\tDW 000001234h\n"},
        {"a DATA label used before it is defined stores its location",
         [label] {
             // The label is used as a byte and as a word before the next statement places it at 5.
             // The stored bytes are 05, 05, 00, which give the words 0505h and 0000h, so label
             // values must be filled in after the locations of the whole table are known.
             Data({}, nullptr, {DataItem::Label(label), DataItem::Label(label, 4)});
             Data(5, label, {DataItem::Location(5), DataItem::Number(9)});
         },
         "\n\tORG EEPROM_START + 00000h\n"
         "\n\tDW 000000505h\n"
         "\n\tDW 000000000h\n"
         "\n\tORG EEPROM_START + 00004h\n"
         "_TBL\tEQU\tEEPROM_START + 00005h\n"
         "\n\tDW 0000009FFh\n"},
        {"a label on a free cell", [label] { Data(3, label, {DataItem::Reserve(1), DataItem::Number(1)}); },
         "_TBL\tEQU\tEEPROM_START + 00003h\n"
         "\n\tORG EEPROM_START + 00004h\n"
         "\n\tDW 000000001h\n"},
    };
    for (const WriterCase& c : cases) {
        SetUp();
        c.fill();
        WriteEepromWords();
        EXPECT_EQ(Output(), kWordHeader + c.lines + "\n") << c.name;
        EXPECT_EQ(Messages(), "") << c.name;
    }
}

// The image has locations 0 to 2047. A word at 2047 keeps its low byte 34 there, printed as 34FFh
// at the even address 7FEh, and only the high byte at 2048 is reported. Location 0xFFFF is read as
// the signed value -1.
TEST_F(EepromOutputTest, WordWriterRefusesLocationsOutsideTheImage) {
    struct Case {
        const char* name;
        std::optional<int32_t> location;
        Items items;
        std::string lines;
        std::string messages;
    } cases[] = {
        {"a word at the last cell", 2047, {DataItem::Number(0x1234, 4)},
         "\n\tORG EEPROM_START + 007FEh\n\n\tDW 0000034FFh\n",
         "\nP.BAS\tERROR Line 7: EEPROM location 2048 outside the 2048 byte image."},
        {"a negative location", {}, {DataItem::Location(0xFFFF), DataItem::Number(1)}, "",
         "\nP.BAS\tERROR Line 7: EEPROM location -1 outside the 2048 byte image."},
        {"a location beyond the image", {}, {DataItem::Location(4000), DataItem::Number(1)}, "",
         "\nP.BAS\tERROR Line 7: EEPROM location 4000 outside the 2048 byte image."},
    };
    for (const auto& c : cases) {
        SetUp();
        Data(c.location, nullptr, c.items);
        WriteEepromWords();
        // A refused location does not stop the writer: the header and the closing newline are
        // expected even where no cell was stored.
        EXPECT_EQ(Output(), kWordHeader + c.lines + "\n") << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
    }
}

// All three calls write to one stream, so a header from any of them would make the comparison
// fail.
TEST_F(EepromOutputTest, NoDataWritesNoSectionWithEitherWriter) {
    WriteEepromBytes();
    WriteEepromWords();
    WriteEepromSection();
    EXPECT_EQ(Output(), "");
}

TEST_F(EepromOutputTest, AccessBankFlagChoosesTheWordWriter) {
    Data({}, nullptr, {DataItem::Number(1)});
    // The flag is set after the data was stored, because only the section writer has to see it.
    // The header without an ORG line shows that the word form was chosen.
    g_ctx.bAccessBank = true;
    WriteEepromSection();
    EXPECT_EQ(Output(), kWordHeader + "\n\tORG EEPROM_START + 00000h\n\n\tDW 000000001h\n\n");
}

}  // namespace
}  // namespace qlx
