// Writes the RAM section: the model, the variables at their offsets from RAM_START, the
// aliases as EQUs or #defines onto their targets, and the constants.
#include "memory/SymbolOutput.h"

#include <algorithm>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "memory/LinearView.h"

namespace qlx {

namespace {

// Turns the RAM model, the filled RAM map and the symbol table into assembler text, written
// through the global writer. Variables are given relative to RAM_START, which the model lines
// define. Alias lines rely on bit packing having already set each bit's target, offset and alias
// flag. Definitions and references follow one prefix rule, an underscore for program symbols and
// none for SYSTEM ones, so that the names match.
bool SourceCommentsOn() { return (g_ctx.wFlags & FLAG_SOURCE_COMMENTS) != 0; }

bool HasSourcePosition(const Symbol& s) {
    return s.pSrc != nullptr && s.nLine != 0 && !s.pszFile.empty();
}

// The leading 0 keeps the assembler from reading a hex value that starts with a letter as a name;
// 0x20 comes out as 00020h.
void ModelLine(const std::string& name, int32_t value) {
    g_writer.Text("\n%-16s\t\tEQU\t0%04Xh", name.c_str(), static_cast<unsigned>(value));
}

std::string Underscored(std::string name) {
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// The flags values of the alias groups, in the order they are written: arrays of words,
// bytes and bits, single words, bytes and bits, then packed SYSTEM bits and external bits.
constexpr uint32_t kAliasGroups[] = {0x304, 0x302, 0x301, 0x204, 0x202, 0x201, 0x601, 0x701};

// A byte, word or bit alias into an array in the linear view names the banked address of its
// element, as the code reaches a variable (the array's own name is its linear address). True
// when `s` is one and its line is written.
bool WriteLinearAliasLine(const Symbol& s, const std::array<BankRange, kBankRanges>& banks) {
    if (s.nFlags & FLAG_ARRAY) return false;
    int32_t linear = LinearAddressOf(s);
    if (linear < 0) return false;
    const uint32_t type = s.nFlags & TYPE_MASK;
    if (type == TYPE_BIT) linear += s.nBitOff / 8;
    const std::optional<int32_t> banked = BankedAddress(banks, linear);
    const std::optional<int32_t> high = BankedAddress(banks, linear + 1);
    if (!banked || (type == TYPE_WORD && (!high || *high != *banked + 1))) {
        g_writer.Error("Alias %s does not lie within one bank of its array", s.pszName.c_str());
        return true;
    }
    g_writer.LineFeeds(1);
    if (type == TYPE_BIT) {
        g_writer.Text("#define %c%-16s	", PrefixChar(s), Underscored(s.pszName).c_str());
        g_writer.Number(static_cast<uint16_t>(*banked));
        g_writer.Separator();
        g_writer.Number(static_cast<uint16_t>(s.nBitOff % 8));
    } else {
        g_writer.Text("%c%-16s		EQU	", PrefixChar(s), Underscored(s.pszName).c_str());
        g_writer.Number(static_cast<uint16_t>(*banked));
    }
    return true;
}

void WriteAliasLine(const Symbol& s, const std::array<BankRange, kBankRanges>& banks) {
    if (WriteLinearAliasLine(s, banks)) return;
    const Symbol* target = s.pAlias;
    std::string alias = Underscored(s.pszName);
    std::string targetName;
    if (target == nullptr || target->pszName.empty())
        g_writer.Error("No alias name for %s", s.pszName.c_str());
    else
        targetName = target->pszName;
    char targetPrefix = target ? PrefixChar(*target) : '_';

    if ((s.nFlags & TYPE_MASK) == TYPE_BIT) {
        g_writer.LineFeeds(1);
        g_writer.Text("#define %c%-16s\t%c", PrefixChar(s), alias.c_str(), targetPrefix);
        g_writer.String(Underscored(targetName));
        if (s.nByteOff != 0) {
            g_writer.Text(" + ");
            g_writer.Number(static_cast<uint16_t>(s.nByteOff));
        }
        if (target != nullptr && (target->nFlags & TYPE_MASK) == TYPE_BIT) return;
        int byte = s.nBitOff / 8;
        int bit = s.nBitOff % 8;
        if (byte != 0) {
            g_writer.Text(" + ");
            g_writer.Number(static_cast<uint16_t>(byte));
        }
        g_writer.Separator();
        g_writer.Number(static_cast<uint16_t>(bit));
        return;
    }

    // A byte or word alias names the base variable: a target of a modifier such as W.HIGHBYTE
    // is written as W, so the prefix must be that variable's (a SYSTEM W has none).
    std::string base = targetName.substr(0, targetName.find('.'));
    if (target != nullptr && target->bModAlias && target->pAlias != nullptr)
        targetPrefix = PrefixChar(*target->pAlias);
    if (SourceCommentsOn() && HasSourcePosition(s)) g_writer.SourceComment(s.pSrc, s.nLine, s.pszFile);
    g_writer.LineFeeds(1);
    g_writer.Text("%c%-16s\t\tEQU\t%c", PrefixChar(s), alias.c_str(), targetPrefix);
    g_writer.String(base);
    if (s.nByteOff != 0) {
        uint32_t type = s.nFlags & TYPE_MASK;
        if (type == TYPE_BYTE) {
            g_writer.Text(" + ");
            g_writer.Number(static_cast<uint16_t>(s.nByteOff));
        } else if (type == TYPE_WORD) {
            // A word alias counts its offset in words.
            g_writer.Text(" + ");
            g_writer.Number(static_cast<uint16_t>(s.nByteOff * 2));
        }
    }
}

}  // namespace

char PrefixChar(const Symbol& s) { return (s.nFlags & FLAG_SYSTEM) ? ' ' : '_'; }

void WriteRamModelLines(const RamModel& model) {
    ModelLine("RAM_START", model.nStart);
    ModelLine("RAM_END", model.nEnd);
    ModelLine("RAM_BANKS", model.nBanks);
    for (int i = 0; i < kBankRanges; ++i) {
        std::string bank = i == kAccessBank ? std::string("BANKA") : Format("BANK%d", i);
        // A bank may start at address 0, so only a negative first address counts as undefined; the
        // end line needs a last address above 0.
        if (model.banks[i].nFirst >= 0) ModelLine(bank + "_START", model.banks[i].nFirst);
        if (model.banks[i].nLast > 0) ModelLine(bank + "_END", model.banks[i].nLast);
    }
    // Zero means no line here: a range of 0 to 255 writes EEPROM_END alone.
    if (model.eeprom.nFirst != 0) ModelLine("EEPROM_START", model.eeprom.nFirst);
    if (model.eeprom.nLast != 0) ModelLine("EEPROM_END", model.eeprom.nLast);
    g_writer.LineFeeds(1);
}

void WriteVariableLines(const std::vector<int32_t>& map, const std::vector<Symbol*>& sorted,
                        int32_t ramStart) {
    const size_t n = map.size();
    std::vector<bool> written(sorted.size() + 1, false);  // an array in the linear view spans banks
    for (size_t address = 0; address < n; ++address) {
        int32_t entry = map[address];
        if (entry == kMapFree || entry == kMapNoRam || written[static_cast<size_t>(entry)]) continue;
        written[static_cast<size_t>(entry)] = true;
        const Symbol& s = *sorted[static_cast<size_t>(entry) - 1];
        if (SourceCommentsOn() && HasSourcePosition(s)) g_writer.SourceComment(s.pSrc, s.nLine, s.pszFile);
        g_writer.LineFeeds(1);
        if (!(s.nFlags & FLAG_SYSTEM)) g_writer.Text("_");
        if (s.nLinear >= 0) {
            // Its elements are reached through FSR0 by the linear address.
            g_writer.Text("%-16s\t\tEQU\t", s.pszName.c_str());
            g_writer.Number(static_cast<uint16_t>(s.nLinear));
        } else {
            g_writer.Text("%-16s\t\tEQU\tRAM_START + ", s.pszName.c_str());
            g_writer.Number(static_cast<uint16_t>(static_cast<int32_t>(address) - ramStart));
        }
        while (address + 1 < n && map[address + 1] == entry) ++address;
    }
}

void WriteAliasLines(const SymbolTable& table, const std::array<BankRange, kBankRanges>& banks) {
    for (uint32_t flags : kAliasGroups) {
        table.ForEach([flags, &banks](Symbol& s) {
            if (s.nKind == VARNAME && s.nFlags == flags) WriteAliasLine(s, banks);
            return 0;
        });
    }
}

void WriteConstantLines(const SymbolTable& table) {
    // Looks for a constant first, so that the heading isn't written over an empty list.
    bool any = table.ForEach([](Symbol& s) { return s.nKind == CONNAME ? 1 : 0; }) != 0;
    if (!any) return;
    g_writer.LineFeeds(1);
    g_writer.Comment("Constants.");
    // Two passes over the table put SYSTEM constants ahead of the program's own.
    for (uint32_t flags : {FLAG_CONST | FLAG_SYSTEM | TYPE_WORD, FLAG_CONST | TYPE_WORD}) {
        table.ForEach([flags](Symbol& s) {
            if (s.nKind != CONNAME || s.nFlags != flags) return 0;
            g_writer.LineFeeds(1);
            if (!(s.nFlags & FLAG_SYSTEM)) g_writer.Text("_");
            g_writer.Text("%-16s\t\tEQU\t0%04Xh", s.pszName.c_str(), static_cast<unsigned>(s.wValue));
            return 0;
        });
    }
}

}  // namespace qlx
