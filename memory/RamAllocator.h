// Variable allocation: RAM model, word temporaries, bit packing into holder bytes, and the
// placement of every byte and word variable in a map of the RAM; writes the RAM section.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "memory/RamModel.h"
#include "symbols/SymbolTable.h"

namespace qlx {

class RamAllocator {
public:
    explicit RamAllocator(SymbolTable& table) : table_(table) {}
    RamAllocator(const RamAllocator&) = delete;
    RamAllocator& operator=(const RamAllocator&) = delete;

    void SetTemporaries(int count) { nTemporaries_ = count; }
    void CopyBankRanges(const std::array<BankRange, kBankRanges>& banks) { banks_ = banks; }
    void CopyEepromRange(const EepromRange& range) { eeprom_ = range; }

    // Places the variables and writes the RAM section. Problems are reported as messages; a
    // model without RAM start, end or banks writes nothing at all.
    void Run();

    // After Run: the model, and where a variable went (-1 when it was not placed).
    const RamModel& Model() const { return model_; }
    int32_t AddressOf(const Symbol* symbol) const;

private:
    bool CheckModel();
    void ReportShortage() const;
    void MakeTemporaries();
    bool PackBits();
    Symbol* EnterHolder(const char* format, int& counter, uint32_t flags, int32_t count, int32_t bank);
    void CollectVariables();
    void BuildMap();
    void Place(int32_t k);
    std::optional<int32_t> SearchBank(int bank, int32_t size) const;
    std::optional<int32_t> SearchGeneral(int32_t start, int32_t size) const;
    int32_t FirstTaken(int32_t address, int32_t size) const;
    void PlaceFound(int32_t k, int32_t address);
    bool PlaceLinear(int32_t k);
    void Mark(int32_t k, int32_t address, int32_t size);

    SymbolTable& table_;
    int nTemporaries_ = 0;
    std::array<BankRange, kBankRanges> banks_{};
    EepromRange eeprom_;
    bool bAccess_ = false;
    RamModel model_;
    // Whether a fixed-address variable is one the program keeps outside the BANK ranges.
    bool KeptForTheProgram(const Symbol& s, int32_t size) const;
    // QLX_KEEPn and QLX_KEEPn_SIZE for each variable placed there.
    void WriteKeptRam() const;

    std::vector<std::pair<int32_t, int32_t>> kept_;  // address and size, in placement order
    std::vector<int32_t> map_;
    int32_t unplaced_ = 0;  // bytes of the variables no free block took
    std::vector<Symbol*> sorted_;
};

}  // namespace qlx
