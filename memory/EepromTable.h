// The EEPROM stores: the EEPROM range of the target and the EEPROM data table, in which the
// EEPROM and DATA statements collect the program's EEPROM contents in source order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "symbols/Symbol.h"

namespace qlx {

// First and last address of the data EEPROM; 0, 0 until an EEPROM range statement sets it.
struct EepromRange {
    int32_t nFirst = 0;
    int32_t nLast = 0;
};

void SetEepromRange(int32_t first, int32_t last);
EepromRange GetEepromRange();

// One item of a DATA or EEPROM list. The parser's DATA and EEPROM actions build these from
// their item nodes. Values, counts and locations hold what the constant evaluation gave (16
// significant bits); counts and locations are read as signed 16-bit numbers.
enum class DataItemKind {
    Number,    // one value of size nMod
    Repeat,    // nValue written nCount times
    Reserve,   // nCount locations of size nMod left unwritten
    Location,  // continue at location nValue, counted in bytes from the EEPROM start
    Label,     // the location of the DATA label pLabel, as a value of size nMod
};

struct DataItem {
    DataItemKind kind = DataItemKind::Number;
    int32_t nValue = 0;
    int32_t nCount = 0;
    int32_t nMod = 0;  // size: 2 byte, 4 word; 0 in EEPROM lists, meaning byte
    Symbol* pLabel = nullptr;

    static DataItem Number(int32_t value, int32_t size = 2) {
        return {DataItemKind::Number, value, 0, size, nullptr};
    }
    static DataItem Repeat(int32_t value, int32_t count, int32_t size = 2) {
        return {DataItemKind::Repeat, value, count, size, nullptr};
    }
    static DataItem Reserve(int32_t count, int32_t size = 2) {
        return {DataItemKind::Reserve, 0, count, size, nullptr};
    }
    static DataItem Location(int32_t location) {
        return {DataItemKind::Location, location, 0, 0, nullptr};
    }
    static DataItem Label(Symbol* label, int32_t size = 2) {
        return {DataItemKind::Label, 0, 0, size, label};
    }
};

// Bytes one element of the item's size takes: 2 for a word, 1 otherwise.
int DataItemSize(int32_t nMod);

enum class EepromEntryKind {
    Location,  // continue at nLocation
    Label,     // the DATA label pLabel is defined here
    Data,      // one item stored by itself, or a list of items in source order
};

struct EepromEntry {
    EepromEntryKind kind = EepromEntryKind::Data;
    int32_t nLocation = 0;
    Symbol* pLabel = nullptr;
    std::vector<DataItem> items;
    int32_t nLine = 0;
    FILE* pSrc = nullptr;
    std::string pszFile;
};

constexpr int kMaxEepromEntries = 256;

// Stores up to three entries of one statement, in this order: a location, a DATA label, the
// data list; each may be absent (no value, nullptr, empty list). Before each of the three, a
// full table is fatal ("Maximum number of 256 EEPROM locations exceeded.") at `line`, even
// when that entry is absent. A list that is one location item is stored as a location entry.
void AddEepromData(std::optional<int32_t> location, Symbol* label, std::vector<DataItem> list,
                   int32_t line, FILE* source, const std::string& file);

const std::vector<EepromEntry>& EepromEntries();

}  // namespace qlx
