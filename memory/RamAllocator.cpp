// The allocator's run: model and checks, temporaries, bit packing, the placement order, the
// RAM map and the three ways a variable finds its place (fixed address, requested bank, first
// free block), then the RAM section.
#include "memory/RamAllocator.h"

#include <algorithm>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "memory/LinearView.h"
#include "memory/SymbolOutput.h"
#include "codegen/Operands.h"
#include "memory/VarOrder.h"

namespace qlx {

namespace {

// Bit variables, with and without SYSTEM, arrays first: the order they are collected in.
constexpr uint32_t kBitGroups[] = {0x501, 0x401, 0x101, 0x001};

// Placement collection order of each regime; every value is taken with SYSTEM first.
constexpr uint32_t kClassicGroups[] = {0x104, 0x102, 0x101, 0x004, 0x002, 0x001};
constexpr uint32_t kAccessGroups[] = {0x004, 0x002, 0x001, 0x104, 0x102, 0x101};

int32_t SizeOf(const Symbol& s) { return CGTypeSize(s.nFlags) * s.nCount; }

}  // namespace

RamModel DeriveRamModel(const std::array<BankRange, kBankRanges>& banks, const EepromRange& eeprom) {
    RamModel model;
    model.banks = banks;
    model.eeprom = eeprom;
    for (int i = 0; i < kBankRanges; ++i) {
        const BankRange& r = banks[i];
        if (r.nFirst >= 0 && (model.nStart < 0 || r.nFirst < model.nStart)) model.nStart = r.nFirst;
        if (r.nLast > model.nEnd) model.nEnd = r.nLast;
        if (i < kAccessBank && r.nFirst >= 0) model.nBanks = i + 1;
    }
    return model;
}

void RamAllocator::Run() {
    bAccess_ = g_ctx.bAccessBank;
    model_ = DeriveRamModel(banks_, eeprom_);
    if (!CheckModel()) return;
    WriteRamModelLines(model_);
    MakeTemporaries();
    if (!PackBits()) return;
    CollectVariables();
    SortSymbols(sorted_, bAccess_ ? AccessBankCompare : ClassicCompare);
    BuildMap();
    unplaced_ = 0;
    for (int32_t k = 1; k <= static_cast<int32_t>(sorted_.size()); ++k) Place(k);
    if (unplaced_ > 0) ReportShortage();
    WriteVariableLines(map_, sorted_, model_.nStart);
    WriteAliasLines(table_, banks_);
    WriteConstantLines(table_);
    WriteKeptRam();
    int32_t available = 0, used = 0;
    for (int32_t entry : map_) {
        if (entry != kMapNoRam) ++available;
        if (entry > 0) ++used;
    }
    // Bytes kept for the program outside the BANK ranges are marked taken: used and available.
    g_ctx.nRamAvailable = available;
    g_ctx.nRamUsed = used;
}

// After the variables that found no free block: what they all need against what the BANK
// ranges hold, and the largest block left (an array needs one block of its size).
void RamAllocator::ReportShortage() const {
    int32_t available = 0, used = 0, largest = 0, run = 0;
    for (int32_t entry : map_) {
        if (entry != kMapNoRam) ++available;
        if (entry > 0) ++used;
        run = entry == kMapFree ? run + 1 : 0;
        largest = std::max(largest, run);
    }
    g_writer.Detail("RAM: the variables need %d bytes, the device has %d for them; the largest free block holds %d.",
                    used + unplaced_, available, largest);
}

bool RamAllocator::CheckModel() {
    bool ok = true;
    if (model_.nStart < 0) {
        g_writer.Error("RAM START must be defined.");
        ok = false;
    }
    if (model_.nEnd < 1) {
        g_writer.Error("RAM END must be defined.");
        ok = false;
    }
    if (model_.nBanks == 0) {
        g_writer.Error("RAM BANKS must be defined.");
        ok = false;
    }
    return ok;
}

void RamAllocator::MakeTemporaries() {
    for (int i = 1; i <= nTemporaries_; ++i) {
        Symbol* t = table_.FindOrInsert(Format("T%d ", i), VARNAME);
        if (t == nullptr) g_writer.OutOfMemory();
        t->nFlags = TYPE_WORD | FLAG_SYSTEM;
        t->nCount = 1;
        t->nAddr = -1;
        t->nBank = bAccess_ ? kAccessBank : 0;
    }
}

Symbol* RamAllocator::EnterHolder(const char* format, int& counter, uint32_t flags, int32_t count,
                                  int32_t bank) {
    // A name the program already uses (a variable called QL01, say) is passed over, so that a
    // holder never takes over a symbol of the program.
    std::string name = Format(format, counter++);
    while (table_.Find(name) != nullptr) name = Format(format, counter++);
    Symbol* holder = table_.FindOrInsert(name, VARNAME);
    if (holder == nullptr) g_writer.OutOfMemory();
    holder->nFlags = flags;
    holder->nCount = count;
    holder->nBank = bank;
    holder->nAddr = -1;
    return holder;
}

bool RamAllocator::PackBits() {
    auto isBit = [](const Symbol& s, uint32_t flags) { return s.nKind == VARNAME && s.nFlags == flags; };
    int counted = 0;
    for (uint32_t flags : kBitGroups)
        table_.ForEach([&](Symbol& s) {
            if (isBit(s, flags)) ++counted;
            return 0;
        });
    std::vector<Symbol*> bits;
    for (uint32_t flags : kBitGroups)
        table_.ForEach([&](Symbol& s) {
            if (isBit(s, flags)) bits.push_back(&s);
            return 0;
        });
    if (static_cast<int>(bits.size()) != counted) {
        g_writer.Error("Bit var count out of sync %d != %d", static_cast<int>(bits.size()), counted);
        return false;
    }
    SortSymbols(bits, ClassicCompare);

    int byteHolders = 1;
    int arrayHolders = 1;
    size_t i = 0;
    while (i < bits.size()) {
        Symbol& first = *bits[i];
        if (first.nCount <= 8) {
            // First fit in sorted order: the run ends at the first bit of another bank or the
            // first that would overflow the byte.
            size_t end = i;
            int32_t sum = 0;
            while (end < bits.size() && bits[end]->nBank == first.nBank && bits[end]->nCount <= 8 &&
                   sum + bits[end]->nCount <= 8) {
                sum += bits[end]->nCount;
                ++end;
            }
            if (sum > 0) {
                Symbol* holder = EnterHolder("QL%02X", byteHolders, TYPE_BYTE | FLAG_SYSTEM, 1, first.nBank);
                int32_t offset = 0;
                for (size_t j = i; j < end; ++j) {
                    Symbol& bit = *bits[j];
                    bit.nByteOff = 0;
                    bit.nBitOff = offset;
                    bit.nFlags |= FLAG_ALIAS;
                    bit.pAlias = holder;
                    offset += bit.nCount;
                }
            }
            i = end;
        } else {
            Symbol* holder = EnterHolder("QLA%02X", arrayHolders, TYPE_BYTE | FLAG_ARRAY | FLAG_SYSTEM,
                                         (first.nCount + 7) / 8, first.nBank);
            first.nByteOff = 0;
            first.nFlags |= FLAG_ALIAS;
            first.pAlias = holder;
            ++i;
        }
    }
    return true;
}

void RamAllocator::CollectVariables() {
    sorted_.clear();
    for (uint32_t flags : bAccess_ ? kAccessGroups : kClassicGroups) {
        if ((flags & TYPE_MASK) == TYPE_BIT) continue;  // bits live in their holders by now
        for (uint32_t wanted : {flags | FLAG_SYSTEM, flags})
            table_.ForEach([&](Symbol& s) {
                if (s.nKind == VARNAME && s.nFlags == wanted) sorted_.push_back(&s);
                return 0;
            });
    }
}

void RamAllocator::BuildMap() {
    map_.assign(static_cast<size_t>(model_.nEnd) + 1, kMapNoRam);
    for (const BankRange& r : banks_) {
        for (int32_t a = r.nFirst < 0 ? 0 : r.nFirst; a <= r.nLast; ++a) map_[static_cast<size_t>(a)] = kMapFree;
    }
}

int32_t RamAllocator::FirstTaken(int32_t address, int32_t size) const {
    for (int32_t a = address; a < address + size; ++a) {
        if (a < 0 || a > model_.nEnd || map_[static_cast<size_t>(a)] != kMapFree) return a;
    }
    return -1;
}

std::optional<int32_t> RamAllocator::SearchBank(int bank, int32_t size) const {
    const BankRange& r = banks_[static_cast<size_t>(bank)];
    if (r.nFirst < 0 || r.nLast < 0) return std::nullopt;
    int32_t a = r.nFirst;
    for (;;) {
        while (a <= r.nLast && map_[static_cast<size_t>(a)] != kMapFree) ++a;
        if (a + size - 1 > r.nLast) return std::nullopt;
        int32_t taken = FirstTaken(a, size);
        if (taken < 0) return a;
        a = taken;
    }
}

std::optional<int32_t> RamAllocator::SearchGeneral(int32_t start, int32_t size) const {
    int32_t a = start < 0 ? 0 : start;
    for (;;) {
        while (a <= model_.nEnd && map_[static_cast<size_t>(a)] != kMapFree) ++a;
        if (a > model_.nEnd || a + size > model_.nEnd + 1) return std::nullopt;
        int32_t taken = FirstTaken(a, size);
        if (taken < 0) return a;
        a = taken;
    }
}

void RamAllocator::Place(int32_t k) {
    Symbol& s = *sorted_[static_cast<size_t>(k) - 1];
    int32_t size = SizeOf(s);
    if (size <= 0) return;  // a failed dimension takes no RAM

    if (s.nBank >= 0 && s.nBank <= kAccessBank) {
        if (std::optional<int32_t> a = SearchBank(s.nBank, size)) {
            PlaceFound(k, *a);
            return;
        }
        g_writer.Warning("Unable to fit variable %s in requested bank %d.", s.pszName.c_str(), s.nBank);
    } else if (s.nAddr != -1) {
        if (s.nAddr > model_.nEnd) {
            g_writer.Error("Variable %s position request %d beyond RAM_END %d.", s.pszName.c_str(), s.nAddr,
                           model_.nEnd);
        } else if (FirstTaken(s.nAddr, size) >= 0 && !KeptForTheProgram(s, size)) {
            g_writer.Error("Unable to fit variable %s", s.pszName.c_str());
        } else {
            // Fixed addresses ignore the alignment rules.
            if (KeptForTheProgram(s, size)) kept_.push_back({s.nAddr, size});
            Mark(k, s.nAddr, size);
        }
        return;
    }
    if (std::optional<int32_t> a = SearchGeneral(0, size)) {
        PlaceFound(k, *a);
    } else if (!PlaceLinear(k)) {
        g_writer.Error("Unable to fit variable %s", s.pszName.c_str());
        unplaced_ += size;
    }
}

// An array no bank holds goes into the linear view, where the banks' general purpose RAM
// follows on without gaps: the first run of free bytes of its size there, whose banked bytes
// are marked with it. A word element never has its two bytes in two banks, so that the code
// reaches an element at a constant index directly, like a word variable. Bit arrays (their
// holders) stay within a bank. Only parts whose BANK statements give linear addresses have it.
bool RamAllocator::PlaceLinear(int32_t k) {
    Symbol& s = *sorted_[static_cast<size_t>(k) - 1];
    if (!(s.nFlags & FLAG_ARRAY) || (s.nFlags & FLAG_SYSTEM) || !HasLinearView(banks_)) return false;
    const int32_t size = SizeOf(s);
    const bool words = (s.nFlags & TYPE_MASK) == TYPE_WORD;
    int32_t lowest = -1, highest = -1;
    for (int i = 0; i < kAccessBank; ++i) {
        const BankRange& r = banks_[static_cast<size_t>(i)];
        if (r.nLinear < 0 || r.nFirst < 0 || r.nLast < r.nFirst) continue;
        if (lowest < 0 || r.nLinear < lowest) lowest = r.nLinear;
        highest = std::max(highest, r.nLinear + (r.nLast - r.nFirst));
    }
    auto freeAt = [&](int32_t linear) {
        const std::optional<int32_t> banked = BankedAddress(banks_, linear);
        return banked && map_[static_cast<size_t>(*banked)] == kMapFree;
    };
    int32_t start = lowest;
    while (start + size - 1 <= highest) {
        // The search goes on after the byte that is taken, or from the byte that would make a
        // word's two bytes lie in two banks.
        int32_t next = -1;
        for (int32_t a = start; a < start + size && next < 0; ++a) {
            if (!freeAt(a)) next = a + 1;
            else if (words && (a - start) % 2 == 1 && *BankedAddress(banks_, a) != *BankedAddress(banks_, a - 1) + 1)
                next = a;
        }
        if (next >= 0) {
            start = next;
            continue;
        }
        for (int32_t a = start; a < start + size; ++a) map_[static_cast<size_t>(*BankedAddress(banks_, a))] = k;
        s.nLinear = start;
        return true;
    }
    return false;
}

void RamAllocator::PlaceFound(int32_t k, int32_t address) {
    const Symbol& s = *sorted_[static_cast<size_t>(k) - 1];
    int32_t size = SizeOf(s);
    for (;;) {
        std::optional<int32_t> next;
        bool moved = false;
        if (bAccess_ && (s.nFlags & TYPE_MASK) == TYPE_WORD) {
            bool array = (s.nFlags & FLAG_ARRAY) != 0;
            for (const BankRange& r : banks_) {
                // An odd word array must not run across the start of a bank, and a single
                // word must not end right where a bank begins.
                if (array && (address & 1) && r.nFirst > address && r.nFirst < address + size) {
                    next = SearchGeneral(address + 1, size);
                    moved = true;
                    break;
                }
                if (!array && r.nFirst >= 0 && address + size == r.nFirst) {
                    next = SearchGeneral(r.nFirst, size);
                    moved = true;
                    break;
                }
            }
        }
        if (!moved) {
            Mark(k, address, size);
            return;
        }
        if (!next) {
            g_writer.Error("Unable to fit variable %s", s.pszName.c_str());
            unplaced_ += size;
            return;
        }
        address = *next;
    }
}

// A SYSTEM variable at a fixed address outside the BANK ranges is RAM the program manages at
// the assembler's level: the save registers of an assembly interrupt handler in the RAM every
// bank sees (wsave VAR BYTE $70 SYSTEM), where the library keeps its work registers. It is
// placed as asked and the library moves out of its way; any other variable there is refused.
bool RamAllocator::KeptForTheProgram(const Symbol& s, int32_t size) const {
    if (!(s.nFlags & FLAG_SYSTEM)) return false;
    for (int32_t a = s.nAddr; a < s.nAddr + size; ++a)
        if (a < 0 || a > model_.nEnd || map_[static_cast<size_t>(a)] != kMapNoRam) return false;
    return true;
}

void RamAllocator::WriteKeptRam() const {
    if (kept_.empty()) return;
    g_writer.LineFeeds(1);
    g_writer.Comment("Variables at fixed addresses outside the BANK ranges, for the library to keep clear of.");
    for (size_t i = 0; i < kept_.size(); ++i) {
        g_writer.LineFeeds(1);
        g_writer.String(Format("QLX_KEEP%d\t\tEQU\t0%04Xh", static_cast<int>(i + 1), static_cast<unsigned>(kept_[i].first)));
        g_writer.LineFeeds(1);
        g_writer.String(Format("QLX_KEEP%d_SIZE\tEQU\t%d", static_cast<int>(i + 1), static_cast<int>(kept_[i].second)));
    }
    g_writer.LineFeeds(1);
}

void RamAllocator::Mark(int32_t k, int32_t address, int32_t size) {
    for (int32_t a = address; a < address + size; ++a) map_[static_cast<size_t>(a)] = k;
}

int32_t RamAllocator::AddressOf(const Symbol* symbol) const {
    for (size_t i = 0; i < sorted_.size(); ++i) {
        if (sorted_[i] != symbol) continue;
        for (size_t a = 0; a < map_.size(); ++a)
            if (map_[a] == static_cast<int32_t>(i) + 1) return static_cast<int32_t>(a);
        return -1;
    }
    return -1;
}

}  // namespace qlx
