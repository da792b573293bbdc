// Tests of the .COD reader and writer on files the tests build themselves: layout, round trips,
// block boundaries, refusals and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "cod/CodBytes.h"
#include "cod/CodPrinters.h"
#include "cod/CodReader.h"
#include "cod/CodTestSupport.h"
#include "cod/CodWriter.h"

namespace qlx {
namespace {

using test::ByteAt;
using test::TempDir;

// Builds CodFile objects in memory, turns them into images with BuildCodImage or WriteCod, reads
// those back with ReadCodImage or ReadCod, and compares both the tables and single bytes.
// MakeSample puts something into each table, and its block layout, checked by the round trip test,
// is what the damage tests rely on when they patch bytes at fixed positions. A change to the
// sample that moves a table to another block therefore means changing those positions too.
constexpr CodTable kAllTables[] = {CodTable::ShortSymbols, CodTable::FileNames,      CodTable::LineTable,
                                   CodTable::MemoryMap,    CodTable::LocalVariables, CodTable::LongSymbols,
                                   CodTable::DebugMessages};

// Fills the block with seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on. Different
// seeds give different blocks, which shows up any mix-up of two code blocks.
CodCodeBlock Code(int position, uint8_t seed) {
    CodCodeBlock code;
    code.position = position;
    for (std::size_t i = 0; i < code.bytes.size(); ++i) code.bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return code;
}

// Copies the bytes as they are, without adding a length byte or checking the size: offset plus
// length must stay within the block.
void PutBytes(CodBlock& block, std::size_t offset, const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A file with an entry in every table, and directory bytes that the writer must carry over.
CodFile MakeSample() {
    CodFile cod;
    CodDirectory& d = cod.main;
    // EXPECT instead of ASSERT, because a failing ASSERT does a plain return and so cannot be used
    // in a function that returns a value.
    EXPECT_EQ(SetDirectoryText(d, CodText::SourceFile, "sample.asm"), kCodOk);
    EXPECT_EQ(SetDirectoryText(d, CodText::CompilerName, "gpasm"), kCodOk);
    PutBytes(d.block, 0x141, "18Dec26");
    // The literal is split after \x07 because the hex escape would otherwise swallow the 16f that
    // follows. Seven is the length of 16f628a, written by hand since PutBytes adds none.
    PutBytes(d.block, 0x1C5, std::string("\x07" "16f628a"));
    // Positions 1 and 2 are left out on purpose, so the round trip also covers a gap in the code
    // index.
    d.codeBlocks = {Code(0, 1), Code(3, 2)};
    d.memoryMap = {{0, 0x0B}, {0x600, 0x61F}};
    d.shortSymbols = {{"B0", 2, 0x20}, {"COUNTER", 2, 0x0121}};
    d.longSymbols = {{"_B0", 2, 0x20}, {"A_RATHER_LONG_SYMBOL_NAME_FOR_THE_LONG_TABLE", 0x2F, 0x12345678}};
    d.fileNames = {"sample.asm", "/usr/share/qlx/QLX14.LIB"};
    // Exactly 85 entries, because 85 * 6 = 510 bytes fill one block. With fewer, the reader would
    // return zero entries for the free slots and the tables would no longer compare equal.
    for (int i = 0; i < 85; ++i)
        d.lineTable.push_back({static_cast<uint8_t>(i % 2), static_cast<uint8_t>(i % 3 ? 0x80 : 0x90),
                               static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i * 3), 0});
    d.localVariables = {{0x10, 0x30, "TEMP", 2, 0x40}, {0x100, 0x1FE, "", 3, 0xBEEF}};
    d.debugMessages = {{1, 'a', "W == 5"}, {0x01020304, 'e', "echo"}};
    return cod;
}

// A chained directory as the assembler makes one for data EEPROM: code and a memory map.
CodDirectory MakeChained(uint16_t segment, uint8_t seed) {
    CodDirectory d;
    // GetSegment reads this word back, which lets a test tell which chained directory it has in
    // hand.
    CodPutWord(d.block, 0x1B7, segment);
    d.codeBlocks = {Code(0, seed)};
    d.memoryMap = {{0, 3}};
    return d;
}

// Takes cod by non-const reference because building also updates the directories in memory: their
// ranges, code index and chain links match the image afterwards.
std::string Build(CodFile& cod) {
    std::string image;
    EXPECT_EQ(BuildCodImage(cod, image), kCodOk);
    return image;
}

// Reads the range from the first block of the image, not from the object in memory, so a test sees
// what was really stored. The image must hold at least one block.
CodBlockRange RangeIn(const std::string& image, CodTable table) {
    CodDirectory directory;
    std::copy_n(image.begin(), kCodBlockSize, directory.block.begin());
    return GetTableRange(directory, table);
}

TEST(CodFile, RoundTripKeepsEveryTableInTheDescribedLayout) {
    TempDir dir;
    const std::string path = dir.File("sample.cod");
    CodFile cod = MakeSample();
    // Copied before writing, since WriteCod fills in block numbers. The tables are compared with
    // this copy, the complete object with the updated cod.
    const CodFile original = cod;
    ASSERT_EQ(WriteCod(path, cod), kCodOk);

    CodFile again;
    ASSERT_EQ(ReadCod(path, again), kCodOk);
    EXPECT_EQ(again.main.codeBlocks, original.main.codeBlocks);
    EXPECT_EQ(again.main.memoryMap, original.main.memoryMap);
    EXPECT_EQ(again.main.shortSymbols, original.main.shortSymbols);
    EXPECT_EQ(again.main.longSymbols, original.main.longSymbols);
    EXPECT_EQ(again.main.fileNames, original.main.fileNames);
    EXPECT_EQ(again.main.lineTable, original.main.lineTable);
    EXPECT_EQ(again.main.localVariables, original.main.localVariables);
    EXPECT_EQ(again.main.debugMessages, original.main.debugMessages);
    EXPECT_EQ(again, cod) << "the directory in memory must match the one written";

    const std::string image = test::ReadFile(path);
    // One directory, the four spare blocks 1 to 4, two code blocks and seven tables of one block
    // each: 1 + 4 + 2 + 7 = 14.
    ASSERT_EQ(image.size(), 14 * kCodBlockSize);
    for (std::size_t b = 1; b <= 4; ++b)
        for (std::size_t i = 0; i < kCodBlockSize; ++i) ASSERT_EQ(ByteAt(image, b, i), 0) << "block " << b;

    // The index gives the block number in the file for a code position. Code starts at block 5,
    // after the spare blocks, and 0 stands for a position without code.
    EXPECT_EQ(GetCodeIndex(again.main, 0), 5);
    EXPECT_EQ(GetCodeIndex(again.main, 3), 6);
    for (int p : {1, 2, 4, 127}) EXPECT_EQ(GetCodeIndex(again.main, p), 0) << p;
    const std::vector<std::pair<CodTable, uint16_t>> order = {
        {CodTable::MemoryMap, 7},  {CodTable::ShortSymbols, 8},   {CodTable::LongSymbols, 9},
        {CodTable::FileNames, 10}, {CodTable::LineTable, 11},     {CodTable::LocalVariables, 12},
        {CodTable::DebugMessages, 13}};
    for (const auto& [table, block] : order) {
        const CodBlockRange expected{block, block};
        EXPECT_EQ(GetTableRange(again.main, table), expected) << static_cast<int>(table);
    }

    // Bytes of the directory the writer does not own are carried over.
    EXPECT_EQ(image.substr(0x100, 0x1AA - 0x100), std::string(original.main.block.begin() + 0x100,
                                                              original.main.block.begin() + 0x1AA));
    // Eight bytes: the length byte and the seven characters MakeSample put there.
    EXPECT_EQ(image.substr(0x1C5, 8), std::string("\x07" "16f628a"));

    // The second local variable entry: the marker, then both values little-endian.
    EXPECT_EQ(image.substr(12 * kCodBlockSize + 32, 8), std::string("\x07" "__LOCAL"));
    // The entry starts at 0x100, stored low byte first as 00 01.
    EXPECT_EQ(ByteAt(image, 12, 32 + 8), 0x00);
    EXPECT_EQ(ByteAt(image, 12, 32 + 9), 0x01);
}

TEST(CodFile, LineTableOf100EntriesTakesTwoBlocks) {
    CodFile cod;
    for (int i = 0; i < 100; ++i)
        cod.main.lineTable.push_back({1, 0x80, static_cast<uint16_t>(i + 10), static_cast<uint16_t>(i), 0});
    // A block holds 85 entries, so 100 entries leave 15 for a second block. With no code blocks in
    // this file the first table starts at block 5.
    const std::string image = Build(cod);
    const CodBlockRange expected{5, 6};
    EXPECT_EQ(RangeIn(image, CodTable::LineTable), expected);
    // Entry 99 is slot 14 of the second block; the last two bytes of a block are unused.
    EXPECT_EQ(ByteAt(image, 6, 14 * 6 + 2), 109);
    EXPECT_EQ(ByteAt(image, 5, 510), 0);

    CodFile again;
    ASSERT_EQ(ReadCodImage(image, again), kCodOk);
    // The file stores block ranges but no entry count, so the reader returns each slot of both
    // blocks: 2 * 85 = 170, the last 70 of them zero.
    ASSERT_EQ(again.main.lineTable.size(), 170u);
    EXPECT_TRUE(std::equal(cod.main.lineTable.begin(), cod.main.lineTable.end(), again.main.lineTable.begin()));
    for (std::size_t i = 100; i < 170; ++i) EXPECT_EQ(again.main.lineTable[i], CodLineEntry{}) << i;
}

TEST(CodFile, ShortSymbolOfThirteenCharactersIsWrittenWithAnEmptyName) {
    CodFile cod;
    // A short symbol takes 16 bytes: a 13-byte counted name, the type at 13 and the value at 14,
    // low byte first. The name field holds 12 characters, so the second name is one too long, and
    // its entry begins at byte 16.
    cod.main.shortSymbols = {{"TWELVE_CHARS", 2, 0x21}, {"THIRTEEN_CHRS", 3, 0x1234}, {"AFTER", 4, 0x22}};
    const std::string image = Build(cod);
    EXPECT_EQ(ByteAt(image, 5, 0), 12);
    EXPECT_EQ(ByteAt(image, 5, 16), 0) << "the long name is not stored";
    EXPECT_EQ(ByteAt(image, 5, 16 + 13), 3) << "its type is";
    EXPECT_EQ(ByteAt(image, 5, 16 + 14), 0x34) << "and its value";
    EXPECT_EQ(ByteAt(image, 5, 16 + 15), 0x12);

    CodFile again;
    ASSERT_EQ(ReadCodImage(image, again), kCodOk);
    // A slot with an empty name is skipped on reading but does not end the table, so AFTER is
    // still found behind it.
    const std::vector<CodShortSymbol> expected = {{"TWELVE_CHARS", 2, 0x21}, {"AFTER", 4, 0x22}};
    EXPECT_EQ(again.main.shortSymbols, expected);
}

TEST(CodFile, PackedEntryThatWouldCrossABlockStartsTheNext) {
    struct Case {
        std::vector<std::size_t> nameLengths;
        uint16_t blocks;
        std::size_t lastBlock;  // where the last entry begins, relative to the table's first block
        std::size_t lastOffset;
    };
    // An entry takes its name length plus 7 bytes: two 249-character names fill a block exactly.
    const std::vector<Case> cases = {
        {{249, 249}, 1, 0, 256},
        {{249, 250}, 2, 1, 0},
        {{250, 249, 10}, 2, 1, 256},
        {{1}, 1, 0, 0},
    };
    // For lengths 250, 249 and 10 the first entry takes 257 bytes. The second needs 256 and would
    // end at 513, so it opens the next block, and the third follows it at offset 256.
    for (const Case& c : cases) {
        // Packs the number of names and the last length into one number to identify the case: 249
        // and 250 show as 2250.
        SCOPED_TRACE(c.nameLengths.size() * 1000 + c.nameLengths.back());
        CodFile cod;
        for (std::size_t n : c.nameLengths)
            cod.main.longSymbols.push_back({std::string(n, static_cast<char>('A' + n % 26)), 2,
                                            static_cast<uint32_t>(n * 0x10001)});
        const std::string image = Build(cod);
        const CodBlockRange range = RangeIn(image, CodTable::LongSymbols);
        // Both ends of a range belong to it, hence the + 1.
        EXPECT_EQ(range.last - range.first + 1, c.blocks);
        EXPECT_EQ(ByteAt(image, range.first + c.lastBlock, c.lastOffset), c.nameLengths.back());

        CodFile again;
        ASSERT_EQ(ReadCodImage(image, again), kCodOk);
        EXPECT_EQ(again.main.longSymbols, cod.main.longSymbols);
    }

    // Debug messages take 6 bytes plus their text, packed the same way.
    CodFile cod;
    // The first two messages take 6 + 250 = 256 bytes each and fill a block, so the third starts
    // the next one. Its command is at offset 4, behind a four-byte value.
    cod.main.debugMessages = {{1, 'a', std::string(250, 'x')}, {2, 'a', std::string(250, 'y')},
                              {3, 'e', std::string(251, 'z')}};
    const std::string image = Build(cod);
    const CodBlockRange range = RangeIn(image, CodTable::DebugMessages);
    EXPECT_EQ(range.last - range.first, 1);
    EXPECT_EQ(ByteAt(image, range.last, 4), 'e');
    CodFile again;
    ASSERT_EQ(ReadCodImage(image, again), kCodOk);
    EXPECT_EQ(again.main.debugMessages, cod.main.debugMessages);
}

TEST(CodFile, TablesWithNothingToWriteGetClearedRanges) {
    CodFile cod;
    // Stale ranges and a stale chain link are planted first, so the test fails if the writer
    // merely leaves alone what it has no data for.
    for (CodTable table : kAllTables) SetTableRange(cod.main, table, {3, 4});
    SetNextDirectory(cod.main, 2);
    cod.main.codeBlocks = {Code(0, 9)};
    const std::string image = Build(cod);
    // The directory, four spare blocks and one code block; empty tables take no room.
    EXPECT_EQ(image.size(), 6 * kCodBlockSize);
    for (CodTable table : kAllTables)
        EXPECT_EQ(RangeIn(image, table), CodBlockRange{}) << static_cast<int>(table);
    EXPECT_EQ(GetNextDirectory(cod.main), 0);
}

TEST(CodFile, AbsentTablesAreReadAsAbsent) {
    CodFile cod = MakeSample();
    std::string image = Build(cod);
    // No memory map (first block 0), and a line table whose last block lies below its first.
    image[0x1BB] = 0;
    // The two bytes at 0x1BB are the first block of the memory map, low byte first, and both must
    // be zero to mark it absent.
    image[0x1BC] = 0;
    // The line table of the sample lies in block 11, so 10 as the low byte of its last block makes
    // the range run backwards.
    image[0x1B4] = 10;
    CodFile again;
    ASSERT_EQ(ReadCodImage(image, again), kCodOk);
    EXPECT_TRUE(again.main.memoryMap.empty());
    EXPECT_TRUE(again.main.lineTable.empty());
    EXPECT_EQ(again.main.longSymbols, cod.main.longSymbols);

    // Building also normalises the ranges held in again, so the comparison with third at the end
    // covers the directory bytes as well as the tables.
    const std::string rewritten = Build(again);
    EXPECT_EQ(RangeIn(rewritten, CodTable::MemoryMap), CodBlockRange{});
    EXPECT_EQ(RangeIn(rewritten, CodTable::LineTable), CodBlockRange{});
    CodFile third;
    ASSERT_EQ(ReadCodImage(rewritten, third), kCodOk);
    EXPECT_EQ(third, again);
}

TEST(CodFile, EmptyFileNamesBetweenNamesKeepTheIndexesOfTheOthers) {
    CodFile cod;
    // Line entries name a file by its index in this list. If the empty middle name were dropped,
    // third.bas would move from index 2 to 1 and its lines would point at the wrong file.
    cod.main.fileNames = {"first.asm", "", "third.bas"};
    std::string image = Build(cod);
    CodFile again;
    ASSERT_EQ(ReadCodImage(image, again), kCodOk);
    EXPECT_EQ(again.main.fileNames, cod.main.fileNames) << "trailing empty slots are dropped, inner ones kept";
}

TEST(CodFile, ChainedDirectoriesAreReadAndWrittenAsAChain) {
    CodFile cod = MakeSample();
    for (uint16_t segment : {0x0001, 0x0020, 0x0030, 0x00F0}) cod.chained.push_back(MakeChained(segment, 0x40));
    const std::string image = Build(cod);

    // The first three take the spare blocks 1 to 3; the fourth comes after everything else.
    std::vector<uint16_t> chain;
    // Follows the links that Build stored in memory. The vector is in chain order, so after n
    // links the current directory is chained[n - 1]; at() throws should there be more links than
    // directories.
    for (const CodDirectory* d = &cod.main; GetNextDirectory(*d) != 0;) {
        chain.push_back(GetNextDirectory(*d));
        d = &cod.chained.at(chain.size() - 1);
    }
    EXPECT_EQ(chain, (std::vector<uint16_t>{1, 2, 3, static_cast<uint16_t>(image.size() / kCodBlockSize - 1)}));

    CodFile again;
    ASSERT_EQ(ReadCodImage(image, again), kCodOk);
    ASSERT_EQ(again.chained.size(), 4u);
    EXPECT_EQ(GetSegment(again.chained[3]), 0x00F0);
    EXPECT_EQ(again, cod);
}

TEST(CodFile, ChainThatLoopsBackEndsAtTheRepeatedDirectory) {
    CodFile cod = MakeSample();
    cod.chained.push_back(MakeChained(0x00F0, 3));
    std::string image = Build(cod);
    // Point the chained directory (block 1) back at itself.
    image[kCodBlockSize + 0x1B9] = 1;
    CodFile again;
    ASSERT_EQ(ReadCodImage(image, again), kCodOk);
    // The reader stops at a directory it has already visited and keeps one copy of it, without
    // reporting an error.
    EXPECT_EQ(again.chained.size(), 1u);

    const std::string rewritten = Build(again);
    CodFile third;
    ASSERT_EQ(ReadCodImage(rewritten, third), kCodOk);
    // Links are made anew from the vector when writing, so the loop does not survive a rewrite.
    EXPECT_EQ(GetNextDirectory(third.chained.at(0)), 0);
}

TEST(CodFile, ContentThatCannotBeStoredIsRefusedBeforeTheFileIsTouched) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(CodFile&);
    };
    const std::vector<Case> cases = {
        {"file name of 64 characters", [](CodFile& c) { c.main.fileNames.push_back(std::string(64, 'f')); }},
        {"local name of 13 characters", [](CodFile& c) { c.main.localVariables.push_back({0, 0, "THIRTEEN_CHRS", 0, 0}); }},
        {"empty long symbol name", [](CodFile& c) { c.main.longSymbols.push_back({"", 0, 0}); }},
        {"long symbol name of 256", [](CodFile& c) { c.main.longSymbols.push_back({std::string(256, 'n'), 0, 0}); }},
        {"debug message without command", [](CodFile& c) { c.main.debugMessages.push_back({0, 0, "x"}); }},
        {"code position 128", [](CodFile& c) { c.main.codeBlocks.push_back(Code(128, 0)); }},
        {"bad name in a chained directory",
         [](CodFile& c) {
             c.chained.push_back(MakeChained(0xF0, 0));
             // Index 0 is the directory just added, as the sample has no chained ones. 70
             // characters are over the 63 a file name field holds.
             c.chained[0].fileNames = {std::string(70, 'g')};
         }},
    };
    TempDir dir;
    const std::string path = dir.File("keep.cod");
    // An existing file with known contents shows that a refused write neither empties nor replaces
    // it.
    dir.Write("keep.cod", "previous contents");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodFile cod = MakeSample();
        c.spoil(cod);
        // The object is compared too: a refusal must not leave block numbers half updated in
        // memory.
        const CodFile before = cod;
        EXPECT_EQ(WriteCod(path, cod), kCodTooLong);
        EXPECT_EQ(test::ReadFile(path), "previous contents");
        EXPECT_EQ(cod, before);
    }
}

TEST(CodFile, FileNameRulesOfReadAndWrite) {
    CodFile cod = MakeSample();
    EXPECT_EQ(ReadCod("", cod), kCodNoFileName);
    EXPECT_EQ(WriteCod("", cod), kCodNoFileName);
    TempDir dir;
    EXPECT_EQ(ReadCod(dir.File("missing.cod"), cod), kCodIoError);

    // Starts from a fresh sample, because the reads above had cod as their target.
    cod = MakeSample();
    const CodFile before = cod;
    EXPECT_EQ(WriteCod(dir.path(), cod), kCodIoError) << "a directory cannot be written as a file";
    EXPECT_EQ(cod, before);
    EXPECT_EQ(WriteCod(dir.File("no/such/dir.cod"), cod), kCodIoError);
}

TEST(CodFile, DamagedFilesAreRefused) {
    CodFile sample = MakeSample();
    const std::string good = Build(sample);
    // Turns a block and an offset in it into a position in the image: at(10, 64) is 10 * 512 + 64
    // = 5184, the length byte of the second file name.
    auto at = [](std::size_t block, std::size_t offset) { return block * kCodBlockSize + offset; };
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int result;
    };
    // The positions follow the sample's layout. Code index entries take two bytes, so s[2 * 5]
    // sends code position 5 to block 0x60 = 96, while the image has 14 blocks.
    const std::vector<Case> cases = {
        {"truncated before the last table", [](std::string& s) { s.resize(13 * kCodBlockSize); }, kCodIoError},
        {"last block cut short", [](std::string& s) { s.resize(s.size() - 1); }, kCodIoError},
        {"shorter than a directory", [](std::string& s) { s.resize(100); }, kCodIoError},
        {"empty file", [](std::string& s) { s.clear(); }, kCodIoError},
        {"code block beyond the end", [](std::string& s) { s[2 * 5] = 0x60; }, kCodIoError},
        {"table range beyond the end", [](std::string& s) { s[0x1D4] = 0x7F, s[0x1D5] = 0x7F; }, kCodIoError},
        {"chained directory beyond the end", [](std::string& s) { s[0x1BA] = 0x40; }, kCodIoError},
        {"file name longer than its field", [&](std::string& s) { s[at(10, 64)] = 64; }, kCodMalformed},
        {"short symbol name longer than its field", [&](std::string& s) { s[at(8, 16)] = 13; }, kCodMalformed},
        {"local marker longer than its field", [&](std::string& s) { s[at(12, 0)] = 8; }, kCodMalformed},
        {"local name longer than its field", [&](std::string& s) { s[at(12, 16)] = 13; }, kCodMalformed},
        {"long symbol crossing the block end",
         [&](std::string& s) {
             // The filler keeps zero bytes from ending the table early. The first entry takes 255
             // + 7 = 262 bytes; the second, at 262, needs 257 and would end at 519, past the 512
             // of the block.
             s.replace(at(9, 0), kCodBlockSize, kCodBlockSize, 'x');
             s[at(9, 0)] = static_cast<char>(255);
             s[at(9, 262)] = static_cast<char>(250);
         },
         kCodMalformed},
        {"debug message crossing the block end",
         [&](std::string& s) {
             // The same with 6 bytes of overhead: the first message ends at 261, and the second
             // would end at 261 + 256 = 517.
             s.replace(at(13, 0), kCodBlockSize, kCodBlockSize, 'x');
             s[at(13, 5)] = static_cast<char>(255);
             s[at(13, 261 + 5)] = static_cast<char>(250);
         },
         kCodMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = good;
        c.damage(image);
        CodFile cod;
        EXPECT_EQ(ReadCodImage(image, cod), c.result);
    }
}

// Whatever the reader accepts, the writer can store, and reading that back gives the same
// tables: no damaged input is turned into a file that reads differently.
TEST(CodFile, RandomDamageNeverEscapesTheFailureCodes) {
    CodFile sample = MakeSample();
    // The two chained directories go to the spare blocks 1 and 2, so blocks 0 to 2, where most of
    // the damage lands, are directories.
    sample.chained.push_back(MakeChained(0x00F0, 5));
    sample.chained.push_back(MakeChained(0x0030, 6));
    const std::string good = Build(sample);
    // With a fixed seed mt19937 gives the same numbers on each run, so the round number in a
    // failure message is enough to reproduce it.
    std::mt19937 random(20240531);
    std::set<int> seen;
    for (int round = 0; round < 3000; ++round) {
        std::string image = good;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            // Most damage goes to the directories, where the offsets live.
            const std::size_t block = random() % 4 == 0 ? random() % (image.size() / kCodBlockSize) : random() % 3;
            image[block * kCodBlockSize + random() % kCodBlockSize] = static_cast<char>(random() % 256);
        }
        // The + 1 lets the new length be anything from 0 up to the full size.
        if (round % 5 == 0) image.resize(random() % (image.size() + 1));

        CodFile cod;
        const int result = ReadCodImage(image, cod);
        seen.insert(result);
        ASSERT_TRUE(result == kCodOk || result == kCodMalformed || result == kCodIoError) << result;
        if (result != kCodOk) continue;
        std::string rewritten;
        ASSERT_EQ(BuildCodImage(cod, rewritten), kCodOk) << "round " << round;
        CodFile again;
        ASSERT_EQ(ReadCodImage(rewritten, again), kCodOk) << "round " << round;
        // Building has updated cod, so complete equality is expected here, directory bytes and
        // chain links included.
        ASSERT_EQ(again, cod) << "round " << round;
    }
    // Guards the test itself: if the damage stopped producing one of the three outcomes, the loop
    // above would prove less than it seems to. A change of seed, sample or number of rounds can
    // affect this.
    EXPECT_EQ(seen, (std::set<int>{kCodOk, kCodMalformed, kCodIoError}));
}

}  // namespace
}  // namespace qlx
