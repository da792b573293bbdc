// The EEPROM range and the EEPROM data table, both back to their initial state at the start of
// every compile.
#include "memory/EepromTable.h"

#include <utility>

#include "diagnostics/AsmWriter.h"
#include "driver/GlobalState.h"

namespace qlx {

namespace {
// Holds the EEPROM range and an ordered table of EEPROM entries in file-level state. AddEepromData
// breaks one statement into entries that share its line, source and file, and EepromEntries hands
// the table out for reading. Entry order alone ties a location or label to the data after it.
EepromRange s_range;
std::vector<EepromEntry> s_entries;
StateReset s_reset([] {
    s_range = EepromRange{};
    s_entries.clear();
});

// Tested before an append, so entry 256 still fits. With 255 stored, a statement that gives just a
// location fills the table and then fails at the next check.
void CheckRoom(int32_t line) {
    if (static_cast<int>(s_entries.size()) >= kMaxEepromEntries)
        g_writer.FatalLine(line, "Maximum number of %d EEPROM locations exceeded.", kMaxEepromEntries);
}

EepromEntry MakeEntry(EepromEntryKind kind, int32_t line, FILE* source, const std::string& file) {
    EepromEntry entry;
    entry.kind = kind;
    entry.nLine = line;
    entry.pSrc = source;
    entry.pszFile = file;
    return entry;
}
}  // namespace

void SetEepromRange(int32_t first, int32_t last) { s_range = EepromRange{first, last}; }

EepromRange GetEepromRange() { return s_range; }

// Looks at the low byte alone: 4 gives 2 bytes, while 2 and the 0 of EEPROM lists give 1.
int DataItemSize(int32_t nMod) { return (nMod & 0xFF) == 4 ? 2 : 1; }

void AddEepromData(std::optional<int32_t> location, Symbol* label, std::vector<DataItem> list,
                   int32_t line, FILE* source, const std::string& file) {
    CheckRoom(line);
    if (location) {
        EepromEntry entry = MakeEntry(EepromEntryKind::Location, line, source, file);
        entry.nLocation = *location;
        s_entries.push_back(std::move(entry));
    }
    CheckRoom(line);
    if (label != nullptr) {
        EepromEntry entry = MakeEntry(EepromEntryKind::Label, line, source, file);
        entry.pLabel = label;
        s_entries.push_back(std::move(entry));
    }
    CheckRoom(line);
    if (!list.empty()) {
        if (list.size() == 1 && list.front().kind == DataItemKind::Location) {
            // A lone location item is written like a location entry by both writers.
            EepromEntry entry = MakeEntry(EepromEntryKind::Location, line, source, file);
            entry.nLocation = list.front().nValue;
            s_entries.push_back(std::move(entry));
        } else {
            EepromEntry entry = MakeEntry(EepromEntryKind::Data, line, source, file);
            entry.items = std::move(list);
            s_entries.push_back(std::move(entry));
        }
    }
}

// Later additions can reallocate the table, so don't keep references or iterators to entries
// across AddEepromData.
const std::vector<EepromEntry>& EepromEntries() { return s_entries; }

}  // namespace qlx
