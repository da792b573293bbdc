// LibArrayTest.cpp: array element stores (AIN) and loads (AOUT) on byte, word and bit arrays
// with every index, value and destination kind, variables in every bank, run in gpsim against
// a model of the arrays' RAM, with RAM ranges that keep each array in one 256-byte half and
// with ranges that let one run across 0x100.

#include "lib/OpTester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

using namespace qlxlib;

namespace {

// Arrays of each bank: B a byte array, W a word array, T a bit array from bit 0 of its first
// register, S a bit array from bit 5 (its elements run on into the next register).
struct ArrayShape {
    char kind;        // as the test names it: B, W, T, S
    int offset;       // from the bank's first register
    int startBit;
    int elements;
    int elementBits;
    char Letter() const { return kind == 'S' ? 'T' : kind; }
};
const ArrayShape kShapes[] = {{'B', 0, 0, 8, 8}, {'W', 8, 0, 8, 16}, {'T', 24, 0, 16, 1}, {'S', 26, 5, 8, 1}};
constexpr int kArrayBytes = 28;  // all arrays of one bank
// The other variables of a bank, after its arrays.
constexpr int kIndexB = 28, kIndexW = 29, kValueB = 31, kValueW = 32, kDestB = 34, kDestW = 35, kBits = 37;

std::vector<int> BankBases(const std::string& device) {
    if (device == "16F84A") return {0x0C};
    if (device == "16F877A") return {0x20, 0xA0, 0x110, 0x190};
    return {0x20, 0xA0, 0x120};
}

// Indirect addressing reaches 512 bytes through IRP; the 16F84A has no IRP and 256.
int AddressSpan(const std::string& device) { return device == "16F84A" ? 256 : 512; }

struct ArrayCase {
    bool store = true;  // AIN, else AOUT
    const ArrayShape* shape = nullptr;
    int arrayBank = 0;
    char indexKind = 'C';
    int indexBank = 0;
    unsigned index = 0;
    char valueKind = 'C';  // the stored value (AIN)
    int valueBank = 0;
    unsigned value = 0;
    char destKind = 'W';  // the destination (AOUT)
    int destBank = 0;

    std::string Describe() const {
        std::ostringstream s;
        s << (store ? "AIN " : "AOUT ") << shape->kind << " array bank " << arrayBank << ", index " << indexKind
          << " 0x" << std::hex << index << std::dec << (indexKind == 'C' ? "" : " bank " + std::to_string(indexBank));
        if (store)
            s << ", value " << valueKind << " 0x" << std::hex << value << std::dec
              << (valueKind == 'C' ? "" : " bank " + std::to_string(valueBank));
        else
            s << ", into " << destKind << " bank " << destBank;
        return s.str();
    }
};

// The RAM of the arrays as the program should leave it, by absolute address.
class ArrayModel {
public:
    // `split`: the program's RAM ranges hold 0xFF and 0x100, so an array may cross from one
    // 256-byte half into the other and the library keeps 9-bit addresses for every index.
    ArrayModel(const std::vector<int>& bases, int span, bool split) : bases_(bases), span_(span), split_(split) {
        for (int base : bases)
            for (int i = 0; i < kArrayBytes; ++i) bytes_[base + i] = (base * 7 + i * 37 + 0x5A) & 0xFF;
    }
    const std::map<int, int>& Bytes() const { return bytes_; }

    // Whether the element is reached within the array's 256-byte half: a byte or word array at
    // a byte index when no array crosses 0x100 (an index past the end wraps in the half).
    bool InHalf(const ArrayCase& c) const { return !split_ && c.indexKind == 'B' && c.shape->elementBits != 1; }
    // The element's first bit address, as indirect addressing reaches it.
    int BitAddress(const ArrayCase& c) const {
        const ArrayShape& s = *c.shape;
        if (InHalf(c)) {
            const int base = bases_[c.arrayBank] + s.offset;
            return ((base & 0x100) | ((base + static_cast<int>(c.index) * s.elementBits / 8) & 0xFF)) * 8;
        }
        const long long first = static_cast<long long>(bases_[c.arrayBank] + s.offset) * 8 + s.startBit;
        return static_cast<int>((first + static_cast<long long>(c.index) * s.elementBits) % (span_ * 8));
    }
    // True when the element lies in the modelled bytes (the test picks only such indexes).
    bool Covers(const ArrayCase& c) const {
        const int bit = BitAddress(c);
        return bytes_.count(bit / 8) && (c.shape->elementBits != 16 || bytes_.count(SecondByte(c, bit / 8))) &&
               bytes_.count((bit + c.shape->elementBits - 1) / 8);
    }
    unsigned Element(const ArrayCase& c) const {
        const int bit = BitAddress(c);
        if (c.shape->elementBits == 1) return (static_cast<unsigned>(bytes_.at(bit / 8)) >> (bit % 8)) & 1u;
        unsigned v = static_cast<unsigned>(bytes_.at(bit / 8));
        if (c.shape->elementBits == 16) v |= static_cast<unsigned>(bytes_.at(SecondByte(c, bit / 8))) << 8;
        return v;
    }
    void Store(const ArrayCase& c, unsigned value) {
        const int bit = BitAddress(c);
        if (c.shape->elementBits == 1) {
            int& b = bytes_[bit / 8];
            b = (value & 1u) ? (b | (1 << (bit % 8))) : (b & ~(1 << (bit % 8)));
            return;
        }
        bytes_[bit / 8] = static_cast<int>(value & 0xFF);
        if (c.shape->elementBits == 16) bytes_[SecondByte(c, bit / 8)] = static_cast<int>((value >> 8) & 0xFF);
    }

private:
    // The address of a word element's high byte (FSR counts on within its 8 bits).
    int SecondByte(const ArrayCase& c, int address) const {
        return InHalf(c) ? (address & 0x100) | ((address + 1) & 0xFF) : address + 1;
    }

    std::vector<int> bases_;
    int span_;
    bool split_;
    std::map<int, int> bytes_;
};

std::string Name(const char* what, int bank) { return std::string(what) + std::to_string(bank); }

// Variables of every bank: the arrays (BA, WA, TA, SA), index, value and destination
// variables of each kind (I, V, D with B, W, T).
void DeclareBanks(Program& p, const std::vector<int>& bases) {
    for (size_t b = 0; b < bases.size(); ++b) {
        const int base = bases[b];
        const int bank = static_cast<int>(b);
        p.AddVar(Name("BA", bank), 'B', base + kShapes[0].offset);
        p.AddVar(Name("WA", bank), 'W', base + kShapes[1].offset);
        p.AddVar(Name("TA", bank), 'T', base + kShapes[2].offset, kShapes[2].startBit);
        p.AddVar(Name("SA", bank), 'T', base + kShapes[3].offset, kShapes[3].startBit);
        p.AddVar(Name("IB", bank), 'B', base + kIndexB);
        p.AddVar(Name("IW", bank), 'W', base + kIndexW);
        p.AddVar(Name("VB", bank), 'B', base + kValueB);
        p.AddVar(Name("VW", bank), 'W', base + kValueW);
        p.AddVar(Name("DB", bank), 'B', base + kDestB);
        p.AddVar(Name("DW", bank), 'W', base + kDestW);
        p.AddVar(Name("IT", bank), 'T', base + kBits, 0);
        p.AddVar(Name("VT", bank), 'T', base + kBits, 1);
        p.AddVar(Name("DT", bank), 'T', base + kBits, 2);
    }
}

std::string ArrayText(const ArrayCase& c) {
    static const std::map<char, const char*> names = {{'B', "BA"}, {'W', "WA"}, {'T', "TA"}, {'S', "SA"}};
    return "_" + Name(names.at(c.shape->kind), c.arrayBank);
}

// The operand of an index (role I) or value (role V): the constant, or the variable of its kind
// in the bank, set to the value first.
std::string InputOperand(Program& p, char role, char kind, int bank, unsigned value) {
    if (kind == 'C') return HexNumber(value);
    const Var& v = p.GetVar(std::string(1, role) + kind + std::to_string(bank));
    p.Set(v, value);
    return "_" + v.name;
}

// RAM ranges of the program: the device's banks, or with `split` one that holds 0xFF and 0x100.
void DeclareRanges(Program& p, const std::vector<int>& bases, bool split) {
    std::vector<std::pair<int, int>> ranges;
    for (int base : bases) ranges.push_back({base, base + 0x3F});
    if (split) ranges.push_back({0xF0, 0x10F});
    p.Banks(ranges);
}

std::vector<std::string> RunArrayCases(const std::vector<ArrayCase>& cases, const std::string& device, bool split,
                                       size_t perProgram = 32) {
    const std::vector<int> bases = BankBases(device);
    ArrayModel model(bases, AddressSpan(device), split);
    std::vector<std::string> failures;
    for (size_t first = 0; first < cases.size(); first += perProgram) {
        const size_t last = std::min(cases.size(), first + perProgram);
        Program p(device);
        DeclareRanges(p, bases, split);
        DeclareBanks(p, bases);
        // The arrays start each program as the model has them.
        for (size_t b = 0; b < bases.size(); ++b)
            for (int i = 0; i < kArrayBytes; ++i)
                p.Code("MOVE?CB\t" + HexNumber(static_cast<unsigned>(model.Bytes().at(bases[b] + i))) + ", _" +
                       Name("BA", static_cast<int>(b)) + " + " + HexNumber(static_cast<unsigned>(i)));
        struct Expectation {
            const ArrayCase* c;
            std::map<int, int> bytes;
            const Var* dest = nullptr;
            unsigned destValue = 0;
        };
        std::vector<Expectation> expected;
        for (size_t i = first; i < last; ++i) {
            const ArrayCase& c = cases[i];
            const std::string index = InputOperand(p, 'I', c.indexKind, c.indexBank, c.index);
            Expectation e{&c, {}, nullptr, 0};
            if (c.store) {
                const std::string value = InputOperand(p, 'V', c.valueKind, c.valueBank, c.value);
                p.Code(std::string("AIN?") + c.valueKind + c.shape->Letter() + c.indexKind + "\t" + value + ", " +
                       ArrayText(c) + ", " + index);
                model.Store(c, Reduce(c.valueKind, c.value));
            } else {
                e.dest = &p.GetVar(std::string("D") + c.destKind + std::to_string(c.destBank));
                e.destValue = Reduce(c.destKind, model.Element(c));
                p.Set(*e.dest, ~e.destValue);
                p.Code(std::string("AOUT?") + c.shape->Letter() + c.indexKind + c.destKind + "\t" + ArrayText(c) +
                       ", " + index + ", _" + e.dest->name);
            }
            e.bytes = model.Bytes();
            p.Checkpoint();
            expected.push_back(e);
        }
        AsmResult a = Assemble(p, "ARRAYS");
        if (!a.ok) {
            failures.push_back("assembly failed for cases from " + cases[first].Describe() + ":\n" +
                               a.messages.substr(0, 2000));
            continue;
        }
        std::vector<int> addresses;
        for (const auto& entry : model.Bytes()) addresses.push_back(entry.first);
        for (const Var& v : p.Vars())
            if (v.name[0] == 'D') {
                addresses.push_back(v.address);
                if (v.kind == 'W') addresses.push_back(v.address + 1);
            }
        SimResult sim = Simulate(a, device, addresses);
        if (!sim.ok) {
            failures.push_back("simulation failed (" + std::to_string(sim.ram.size()) + " checkpoints) from " +
                               cases[first].Describe() + "\n" + sim.output.substr(0, 1500));
            continue;
        }
        for (size_t k = 0; k < expected.size(); ++k) {
            const Expectation& e = expected[k];
            std::ostringstream s;
            for (const auto& [address, value] : e.bytes)
                if (sim.Byte(k, address) != value)
                    s << "\n  RAM 0x" << std::hex << address << " is 0x" << sim.Byte(k, address) << ", expected 0x"
                      << value << std::dec;
            if (e.dest != nullptr && ValueAt(sim, k, *e.dest) != e.destValue)
                s << "\n  got 0x" << std::hex << ValueAt(sim, k, *e.dest) << ", expected 0x" << e.destValue;
            if (!s.str().empty()) failures.push_back(e.c->Describe() + s.str());
        }
    }
    return failures;
}

// Index values for an array: inside it, and where the device reaches past 256 bytes also ones
// that land in the same kind of array of another bank (crossing into the upper 256 bytes) or
// that wrap around the 512 bytes of indirect addressing back into the array. A byte index of
// a byte or word array that stays in its half (`inHalf`) lands instead, past the end of the
// half, on the array of another bank of that half. An index is not range-checked.
std::vector<unsigned> IndexValues(const ArrayShape& s, int bank, char kind, const std::vector<int>& bases, int span,
                                  bool inHalf) {
    std::vector<unsigned> values;
    if (kind == 'T') return {0, 1};
    for (int i : {s.elements - 1, s.elements / 2, 0}) values.push_back(static_cast<unsigned>(i));
    if (span < 512) return values;
    const int bitsPerElement = s.elementBits;
    for (size_t other = 0; other < bases.size(); ++other) {
        if (static_cast<int>(other) == bank) continue;
        if (inHalf) {
            const int self = bases[static_cast<size_t>(bank)];
            if ((bases[other] & 0x100) != (self & 0x100)) continue;
            values.push_back(static_cast<unsigned>(((bases[other] - self) & 0xFF) * 8 / bitsPerElement + 1));
            continue;
        }
        const int distance = (bases[other] - bases[static_cast<size_t>(bank)]) * 8 / bitsPerElement;
        const unsigned index = static_cast<unsigned>(distance + 1) & 0xFFFF;
        if (kind == 'B' && index > 0xFF) continue;
        values.push_back(index);
    }
    if (kind != 'B') values.push_back(static_cast<unsigned>(2 + span * 8 / bitsPerElement) & 0xFFFF);
    return values;
}

// Every array kind with every index kind and every value kind (AIN) or destination kind
// (AOUT), `rounds` times with other values and banks. The seven cases of an array and index
// kind take the index values in turn, so each of them (at most seven) is used.
std::vector<ArrayCase> Cases(const std::string& device, int rounds, bool split) {
    const std::vector<int> bases = BankBases(device);
    const int banks = static_cast<int>(bases.size());
    const int span = AddressSpan(device);
    const unsigned values[] = {0x0000, 0x00FF, 0x1234, 0xFFFF, 0x8001, 0x00A5, 0x5A00, 0x0001, 0xFFFE};
    std::vector<ArrayCase> cases;
    size_t rotation = 0;
    for (int round = 0; round < rounds; ++round)
        for (const ArrayShape& shape : kShapes)
            for (char indexKind : std::string("BWTC"))
                for (size_t j = 0; j < 7; ++j) {
                    const char second = "BWTCbwt"[j];
                    ArrayCase c;
                    c.store = second >= 'A' && second <= 'Z';
                    c.shape = &shape;
                    c.arrayBank = static_cast<int>(rotation % static_cast<size_t>(banks));
                    c.indexKind = indexKind;
                    c.indexBank = static_cast<int>((rotation + 1) % static_cast<size_t>(banks));
                    const bool inHalf = !split && indexKind == 'B' && shape.elementBits != 1;
                    const std::vector<unsigned> indexes =
                        IndexValues(shape, c.arrayBank, indexKind == 'C' ? 'W' : indexKind, bases, span, inHalf);
                    c.index = indexes[(j + static_cast<size_t>(round)) % indexes.size()];
                    const unsigned value = values[rotation % std::size(values)];
                    if (c.store) {
                        c.valueKind = second;
                        c.valueBank = static_cast<int>((rotation + 2) % static_cast<size_t>(banks));
                        c.value = Reduce(second, value);
                    } else {
                        c.destKind = static_cast<char>(second - 'a' + 'A');
                        c.destBank = static_cast<int>((rotation + 2) % static_cast<size_t>(banks));
                    }
                    ++rotation;
                    cases.push_back(c);
                }
    return cases;
}

struct ArrayRun {
    const char* device;
    int rounds;
    bool split;
};

class LibArray : public ::testing::TestWithParam<ArrayRun> {};

TEST_P(LibArray, StoresAndLoadsEveryKindInEveryBank) {
    if (!ToolsAvailable()) GTEST_SKIP() << "gpasm or gpsim not installed";
    const ArrayRun run = GetParam();
    const std::vector<ArrayCase> cases = Cases(run.device, run.rounds, run.split);
    ArrayModel probe(BankBases(run.device), AddressSpan(run.device), run.split);
    for (const ArrayCase& c : cases) ASSERT_TRUE(probe.Covers(c)) << "the test picked an index outside its RAM: " << c.Describe();
    const auto failures = RunArrayCases(cases, run.device, run.split);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures:\n" << Join(failures);
}

INSTANTIATE_TEST_SUITE_P(Lib, LibArray,
                         ::testing::Values(ArrayRun{"16F628A", 3, false}, ArrayRun{"16F877A", 2, false},
                                           ArrayRun{"16F84A", 1, false}, ArrayRun{"16F628A", 2, true},
                                           ArrayRun{"16F877A", 2, true}),
                         [](const auto& info) {
                             return std::string(info.param.device) + (info.param.split ? "_AcrossTheHalves" : "");
                         });

}  // namespace
