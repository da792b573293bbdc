// Writes the EEPROM data table as assembler directives. The byte writer scales locations by
// EEPROM_STEP, which the device's include file defines: gpasm counts two locations per data
// EEPROM byte on 14-bit parts (EEPROM_STEP 2) and one on parts that count bytes (1), and the
// scaling lets locations and DATA labels count bytes from EEPROM_START on every part.
#include "memory/EepromOutput.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "memory/EepromTable.h"

namespace qlx {

namespace {

// Keeps the low 16 bits and reads them as signed: 0FFFFh becomes -1 and 40000 becomes -25536.
int32_t Signed16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// "0%04Xh" of a value taken as a signed 16-bit number: a value of 32768 or more shows the
// sign extension in eight digits, as the list forms of locations, repeats and reserves do.
std::string SignedHex(int32_t value) { return Format("0%04Xh", static_cast<unsigned>(Signed16(value))); }

// The number forms of the writer: "0%02Xh" up to 255, else "0%04Xh".
std::string NumberText(int32_t value) {
    // Cut to 16 bits first, so 255 gives 0FFh, 256 gives 00100h and -1 gives 0FFFFh. The leading
    // zero keeps the assembler from reading a number that starts with a letter as a name.
    uint16_t v = static_cast<uint16_t>(value);
    return v <= 255 ? Format("0%02Xh", v) : Format("0%04Xh", v);
}

// Only the low byte of nMod decides; higher bits are ignored. Word items take two bytes, low byte
// first, in both writers.
bool IsWord(int32_t nMod) { return (nMod & 0xFF) == 4; }

// ---- Byte writer ----

struct ListLine {
    std::string text;
    bool raw = false;   // written as a line of its own, not as a DE operand
    bool word = false;  // written as a DE LOW and a DE HIGH line
};

// Expands the items of one entry into lines and holds them until Write, so the size limit is
// checked before any line of the list is output.
class ListLines {
public:
    explicit ListLines(const EepromEntry& entry) : entry_(entry) {}

    void Add(ListLine line) {
        // The limit counts expanded lines, not items: a repeat of 20 takes 20 of them.
        if (static_cast<int>(lines_.size()) >= kMaxListLines)
            g_writer.FatalLine(entry_.nLine, "Argument Stack overflow.");
        lines_.push_back(std::move(line));
    }

    void AddItem(const DataItem& item) {
        switch (item.kind) {
            case DataItemKind::Location:
                Add({"\tORG EEPROM_START + " + SignedHex(item.nValue) + " * EEPROM_STEP", true, false});
                break;
            case DataItemKind::Repeat:
                // A count of zero, or one that is negative as a signed 16-bit number, adds no
                // line.
                for (int32_t i = 0; i < Signed16(item.nCount); ++i) Add({SignedHex(item.nValue), false, IsWord(item.nMod)});
                break;
            case DataItemKind::Reserve:
                // The assembler multiplies before it adds, so only the distance is scaled. Three
                // items of size 2 give $ + 00006h * EEPROM_STEP, which is 12 assembler locations
                // when the step is 2.
                Add({"\tORG $ + " + SignedHex(Signed16(item.nCount) * DataItemSize(item.nMod)) + " * EEPROM_STEP", true,
                     false});
                break;
            case DataItemKind::Number:
                Add({NumberText(item.nValue), false, IsWord(item.nMod)});
                break;
            case DataItemKind::Label:
                // The underscore matches the name that WriteByteEntry defines with EQU for a label
                // entry.
                Add({"_" + (item.pLabel ? item.pLabel->pszName : std::string()), false, IsWord(item.nMod)});
                break;
        }
    }

    void Write() const {
        for (const ListLine& line : lines_) {
            if (line.raw) {
                g_writer.LineFeeds(1);
                g_writer.String(line.text);
            } else if (line.word) {
                // LOW and HIGH are left to the assembler because the text may be a label, whose
                // value only the assembler knows here.
                g_writer.Instruction("DE LOW\t%s", line.text.c_str());
                g_writer.Instruction("DE HIGH\t%s", line.text.c_str());
            } else {
                g_writer.Instruction("DE\t%s", line.text.c_str());
            }
        }
    }

private:
    const EepromEntry& entry_;
    std::vector<ListLine> lines_;
};

void WriteByteEntry(const EepromEntry& entry) {
    switch (entry.kind) {
        case EepromEntryKind::Location:
            g_writer.Instruction("ORG EEPROM_START + ");
            g_writer.Number(static_cast<uint16_t>(entry.nLocation));
            g_writer.Text(" * EEPROM_STEP");
            return;
        case EepromEntryKind::Label:
            g_writer.LineFeeds(1);
            g_writer.Text("_");
            g_writer.String(entry.pLabel ? entry.pLabel->pszName : std::string());
            // Undoes the scaling so that the label counts bytes: with a step of 2, three bytes
            // after the start $ is EEPROM_START + 6 and the label becomes EEPROM_START + 3.
            g_writer.Text("\tEQU\tEEPROM_START + ($ - EEPROM_START) / EEPROM_STEP");
            return;
        case EepromEntryKind::Data:
            break;
    }
    if (g_ctx.wFlags & FLAG_SOURCE_COMMENTS) g_writer.SourceComment(entry.pSrc, entry.nLine, entry.pszFile);
    // A repeat standing alone is written directly, so the limit of ListLines does not apply to it,
    // and its value goes through Number as unsigned instead of through SignedHex.
    if (entry.items.size() == 1 && entry.items.front().kind == DataItemKind::Repeat) {
        const DataItem& item = entry.items.front();
        for (int32_t i = 0; i < Signed16(item.nCount); ++i) {
            if (IsWord(item.nMod)) {
                g_writer.Instruction("DE LOW\t");
                g_writer.Number(static_cast<uint16_t>(item.nValue));
                g_writer.Instruction("DE HIGH\t");
            } else {
                g_writer.Instruction("DE\t");
            }
            g_writer.Number(static_cast<uint16_t>(item.nValue));
        }
        return;
    }
    // A lone reserve likewise has its own form, with the distance cut to an unsigned 16-bit
    // number.
    if (entry.items.size() == 1 && entry.items.front().kind == DataItemKind::Reserve) {
        const DataItem& item = entry.items.front();
        g_writer.Instruction("ORG $ + ");
        g_writer.Number(static_cast<uint16_t>(Signed16(item.nCount) * DataItemSize(item.nMod)));
        g_writer.Text(" * EEPROM_STEP");
        return;
    }
    ListLines lines(entry);
    for (const DataItem& item : entry.items) lines.AddItem(item);
    lines.Write();
}

// ---- Word writer ----

struct Cell {
    // Tells data from untouched cells, since 0 is a valid value. A cell may carry a label without
    // being filled.
    bool filled = false;
    uint16_t value = 0;  // its low byte is written
    std::string label;
};

// Lays the entries out in the image, location by location. Run once without writing to learn
// where each DATA label lies (a label may be used as a value before it is defined), then again
// to fill the cells.
class WordImage {
public:
    // Call it with fill false first, then true, with the same entries. The location starts again
    // at 0 each time, while labels_ is kept from the first run for the second.
    void Lay(const std::vector<EepromEntry>& entries, bool fill) {
        fill_ = fill;
        o_ = 0;
        for (const EepromEntry& entry : entries) {
            entry_ = &entry;
            reported_ = false;
            switch (entry.kind) {
                case EepromEntryKind::Location:
                    o_ = Signed16(entry.nLocation);
                    break;
                case EepromEntryKind::Label:
                    if (fill_) {
                        if (Cell* cell = At(o_)) cell->label = "_" + (entry.pLabel ? entry.pLabel->pszName : "");
                    } else {
                        // The recorded value is the plain byte offset in the image, without
                        // EEPROM_START.
                        labels_[entry.pLabel] = o_;
                    }
                    break;
                case EepromEntryKind::Data:
                    for (const DataItem& item : entry.items) LayItem(item);
                    break;
            }
        }
    }

    const std::vector<Cell>& Cells() const { return cells_; }

private:
    void LayItem(const DataItem& item) {
        switch (item.kind) {
            case DataItemKind::Location:
                o_ = Signed16(item.nValue);
                return;
            case DataItemKind::Repeat: {
                int32_t count = Signed16(item.nCount);
                if (count <= 0) return;
                int32_t size = DataItemSize(item.nMod);
                for (int32_t i = 0; i < count; ++i) {
                    // A repeated word keeps its high byte in the cell after its low byte.
                    Put(o_ + i * size, item.nValue);
                    if (size == 2) Put(o_ + i * size + 1, item.nValue >> 8);
                }
                // Moves past all copies: 3 words from location 10 fill 10 to 15 and leave the
                // location at 16.
                o_ += count * size;
                return;
            }
            case DataItemKind::Reserve:
                // Only the location moves. The skipped cells stay unfilled, which makes
                // WriteEepromWords begin the data after them with a new ORG.
                o_ += Signed16(item.nCount) * DataItemSize(item.nMod);
                return;
            case DataItemKind::Number:
            case DataItemKind::Label: {
                int32_t value = item.kind == DataItemKind::Number ? item.nValue : LabelLocation(item.pLabel);
                if (IsWord(item.nMod)) {
                    // The value 1234h at location 10 puts 34h in cell 10 and 12h in cell 11.
                    Put(o_, value & 0xFF);
                    Put(o_ + 1, (value >> 8) & 0xFF);
                    o_ += 2;
                } else {
                    Put(o_, value);
                    o_ += 1;
                }
                return;
            }
        }
    }

    int32_t LabelLocation(const Symbol* label) {
        // In the first run a label may not have been met yet. Returning 0 does no harm there,
        // because Put stores nothing and the size of an item does not depend on its value.
        if (!fill_) return 0;
        auto it = labels_.find(label);
        if (it != labels_.end()) return it->second;
        g_writer.ErrorFileLine(entry_->nLine, entry_->pszFile, "DATA label %s has no EEPROM location.",
                               label ? label->pszName.c_str() : "");
        return 0;
    }

    // Returns null for a location outside the image, so callers must test the result. It is
    // reached only in the fill run, which keeps a message from appearing once per run.
    Cell* At(int32_t location) {
        if (location >= 0 && location < kEepromImageSize) return &cells_[static_cast<size_t>(location)];
        if (!reported_) {
            g_writer.ErrorFileLine(entry_->nLine, entry_->pszFile, "EEPROM location %d outside the %d byte image.",
                                   location, kEepromImageSize);
            reported_ = true;
        }
        return nullptr;
    }

    void Put(int32_t location, int32_t value) {
        if (!fill_) return;
        if (Cell* cell = At(location)) {
            cell->filled = true;
            // A later value for the same location replaces the earlier one.
            cell->value = static_cast<uint16_t>(value);
        }
    }

    std::vector<Cell> cells_ = std::vector<Cell>(kEepromImageSize);
    std::map<const Symbol*, int32_t> labels_;
    const EepromEntry* entry_ = nullptr;
    int32_t o_ = 0;
    bool fill_ = false;
    bool reported_ = false;  // one message per entry is enough
};

}  // namespace

void WriteEepromBytes() {
    const std::vector<EepromEntry>& entries = EepromEntries();
    if (entries.empty()) return;
    g_writer.LineFeeds(1);
    g_writer.Comment("EEPROM data.");
    // Sets the starting point for data that comes before the first location entry.
    g_writer.Instruction("ORG EEPROM_START");
    g_writer.LineFeeds(1);
    for (const EepromEntry& entry : entries) WriteByteEntry(entry);
    g_writer.LineFeeds(1);
}

void WriteEepromWords() {
    const std::vector<EepromEntry>& entries = EepromEntries();
    if (entries.empty()) return;
    WordImage image;
    // This run only collects label locations; the next one needs them for labels used ahead of
    // their definition.
    image.Lay(entries, false);
    image.Lay(entries, true);

    g_writer.LineFeeds(1);
    g_writer.Comment("EEPROM data.");
    g_writer.LineFeeds(1);
    const std::vector<Cell>& cells = image.Cells();
    // True at the start and after every unfilled cell, so an ORG is written only when filled data
    // follows.
    bool needLocation = true;
    uint16_t word = 0xFFFF;
    bool empty = true;
    for (int c = 0; c < kEepromImageSize; ++c) {
        const Cell& cell = cells[static_cast<size_t>(c)];
        bool odd = (c & 1) != 0;
        // An even cell begins a new word. Starting from 0FFFFh means that if only the odd cell is
        // filled, say with 12h, the low byte stays 0FFh and the word is 12FFh.
        if (!odd) {
            word = 0xFFFF;
            empty = true;
        }
        if (needLocation && cell.filled) {
            // Rounded down to the even location because DW writes both bytes: data starting at
            // cell 5 gets an ORG at 4.
            g_writer.Instruction("ORG EEPROM_START + %05Xh", static_cast<unsigned>(c & ~1));
            g_writer.LineFeeds(1);
            needLocation = false;
        }
        // Written before the test for empty cells, so a label on an unfilled cell is still
        // defined. It keeps its exact byte location, odd ones included.
        if (!cell.label.empty()) {
            g_writer.String(cell.label);
            g_writer.Text("\tEQU\tEEPROM_START + %05Xh", static_cast<unsigned>(c));
            g_writer.LineFeeds(1);
        }
        if (cell.filled) {
            empty = false;
            if (!odd)
                word = cell.value & 0xFF;
            else
                word = static_cast<uint16_t>((word & 0xFF) | ((cell.value & 0xFF) << 8));
        } else {
            needLocation = true;
            if (empty) continue;
        }
        // The word goes out at its odd half, once both cells have been seen: 34h then 12h gives
        // 1234h. A pair with neither cell filled writes nothing.
        if (odd && !empty) {
            g_writer.Instruction("DW %09Xh", static_cast<unsigned>(word));
            g_writer.LineFeeds(1);
        }
    }
    g_writer.LineFeeds(1);
}

// The word form uses plain byte locations from EEPROM_START without EEPROM_STEP, so the two
// writers are not interchangeable for one part.
void WriteEepromSection() {
    if (g_ctx.bAccessBank)
        WriteEepromWords();
    else
        WriteEepromBytes();
}

}  // namespace qlx
