// OpTester.h: runs tables of macro cases (operands, one macro invocation, expected result) in
// gpsim, packing many cases into each test program, for the library's operator tests.
#pragma once

#include "lib/LibHarness.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qlxlib {

// One operand of a case: its kind, the value it holds, and the RAM bank of its variable.
struct CaseOperand {
    char kind;        // 'B', 'W', 'T', 'C'
    unsigned value;   // already reduced to the kind's size
    int bank = 0;
};

// A case: the macro (name without kind letters), its inputs, and a destination of kind
// destKind in bank destBank (or the first input itself when destIsFirst).
struct OpCase {
    std::string op;
    std::vector<CaseOperand> inputs;
    char destKind = 'W';
    int destBank = 0;
    bool destIsFirst = false;
    unsigned expected = 0;               // the destination's value; for a label: 1 when it jumped
    std::optional<unsigned> firstAfter;  // value of the first input afterwards (FOR steps)
    std::string Describe() const;
};

// Value of `value` as an operand of kind `kind` holds it (bytes keep 8 bits, bits 1).
unsigned Reduce(char kind, unsigned value);

// Runs the cases on the device, at most `perProgram` per program, and returns one message per
// case whose result differs (empty when all pass). Program failures give one message each.
std::vector<std::string> RunCases(const std::vector<OpCase>& cases, const std::string& device = "16F628A",
                                  size_t perProgram = 40);

// Cases of a two-operand value operator over every combination of operand kinds (B W T C) and
// destination kinds (B W T), with several value pairs each and banks varied from case to case.
std::vector<OpCase> BinaryCases(const std::string& op, const std::function<unsigned(unsigned, unsigned)>& f,
                                const std::vector<std::pair<unsigned, unsigned>>& values);

// The same for a one-operand operator.
std::vector<OpCase> UnaryCases(const std::string& op, const std::function<unsigned(unsigned)>& f,
                               const std::vector<unsigned>& values);

// Joins failure messages for a test assertion.
std::string Join(const std::vector<std::string>& lines, size_t max = 20);

}  // namespace qlxlib
