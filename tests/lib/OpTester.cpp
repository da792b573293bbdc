// OpTester.cpp: packs tables of macro cases into test programs and checks them in gpsim.
// Each case sets its inputs through constant moves, gives the destination a value it must
// overwrite, invokes the macro and stops at a checkpoint where the destination is read.

#include "lib/OpTester.h"

#include <map>
#include <sstream>

namespace qlxlib {

namespace {

// Turns tables of macro cases into assembly, simulates them and reports differences as text.
// BinaryCases and UnaryCases build the tables, computing each expected value with the C++ function
// they are given. RunCases takes a table in batches, each with its own Program and Slots, and
// emits one checkpoint per case, so the k-th checkpoint of a batch belongs to its k-th check. The
// cases of a batch share variables, which is why each case sets its inputs again. Failures are
// returned, not asserted, and a batch that fails to assemble or simulate does not stop the later
// ones.
std::vector<int> BankBases(const std::string& device) {
    if (device == "16F84A") return {0x0C};
    // PIC18: the access bank, bank 0 above the access split, and two banks reached through BSR.
    if (IsPic18(device)) return {0x10, 0x90, 0x1F0, 0x3F0};
    if (device == "16F877A") return {0x20, 0xA0, 0x110, 0x190};
    return {0x20, 0xA0, 0x120};
}

// Variables of one program: for each bank, role (first input, second input, destination) and
// kind, one variable; bits share a holder byte per bank; FLAG records a jump.
struct Slots {
    // Held by reference, so the Program must outlive its Slots.
    Program& program;
    std::vector<int> bases;

    static std::string Name(int role, char kind, int bank) {
        static const char* roles[] = {"X", "Y", "D"};
        return std::string(roles[role]) + kind + std::to_string(bank);
    }

    // A bank takes ten bytes from its base: with base 0x20 the holder is 0x20, XB0 0x21, XW0 0x22,
    // YB0 0x24, YW0 0x25, DB0 0x27 and DW0 0x28. RunCases keeps pointers to these variables, so
    // they are all added here, before the first lookup.
    Slots(Program& p, const std::string& device) : program(p), bases(BankBases(device)) {
        for (size_t bank = 0; bank < bases.size(); ++bank) {
            int a = bases[bank];
            const int holder = a++;
            for (int role = 0; role < 3; ++role) {
                program.AddVar(Name(role, 'B', static_cast<int>(bank)), 'B', a++);
                program.AddVar(Name(role, 'W', static_cast<int>(bank)), 'W', a);
                a += 2;
                program.AddVar(Name(role, 'T', static_cast<int>(bank)), 'T', holder, role + 2);
            }
        }
        // Offset 12 lies past the ten bytes that the loop uses in the first bank.
        program.AddVar("FLAG", 'B', bases[0] + 12);
    }

    // The bank number wraps around the device's list: bank 2 is at 0x120 on the 16F628A but falls
    // back to bank 0 on the 16F84A, so one table serves both.
    const Var& Get(int role, char kind, int bank) const {
        return program.GetVar(Name(role, kind, bank % static_cast<int>(bases.size())));
    }
};

std::string OperandText(const Slots& slots, int role, const CaseOperand& o) {
    if (o.kind == 'C') return HexNumber(o.value);
    return "_" + slots.Get(role, o.kind, o.bank).name;
}

}  // namespace

// Words and constants share the default, so a constant is cut to 16 bits. A bit keeps the lowest
// bit and is no truth test: 2 becomes 0.
unsigned Reduce(char kind, unsigned value) {
    switch (kind) {
        case 'B': return value & 0xFF;
        case 'T': return value & 1;
        default: return value & 0xFFFF;
    }
}

// The bank shown is the one the case asks for, before Slots::Get wraps it to the device.
std::string OpCase::Describe() const {
    std::ostringstream s;
    s << op << "?";
    for (const CaseOperand& o : inputs) s << o.kind;
    s << destKind << " (";
    for (size_t i = 0; i < inputs.size(); ++i)
        s << (i ? ", " : "") << "0x" << std::hex << inputs[i].value << std::dec
          << (inputs[i].kind == 'C' ? "" : " bank " + std::to_string(inputs[i].bank));
    s << (destIsFirst ? ", into the first input" : ", dest bank " + std::to_string(destBank)) << ")";
    return s.str();
}

std::vector<std::string> RunCases(const std::vector<OpCase>& cases, const std::string& device,
                                  size_t perProgram) {
    std::vector<std::string> failures;
    // With 100 cases and 40 per program the batches hold 40, 40 and 20. perProgram must be above
    // zero, since it is the step of the loop.
    for (size_t first = 0; first < cases.size(); first += perProgram) {
        const size_t last = std::min(cases.size(), first + perProgram);
        Program program(device);
        Slots slots(program, device);
        struct Check {
            const OpCase* c;
            const Var* dest;
            const Var* firstVar;
        };
        std::vector<Check> checks;
        for (size_t i = first; i < last; ++i) {
            const OpCase& c = cases[i];
            std::vector<std::string> texts;
            for (size_t k = 0; k < c.inputs.size(); ++k) {
                const CaseOperand& o = c.inputs[k];
                // The position of an input is its role, so a third input would take its variable
                // from the destination's set and must not be the one the destination uses.
                if (o.kind != 'C') program.Set(slots.Get(static_cast<int>(k), o.kind, o.bank), o.value);
                texts.push_back(OperandText(slots, static_cast<int>(k), o));
            }
            const Var* dest = nullptr;
            std::string name = c.op + "?";
            for (const CaseOperand& o : c.inputs) name += o.kind;
            name += c.destKind;
            std::string line = name + "\t";
            for (size_t k = 0; k < texts.size(); ++k) line += texts[k] + ", ";
            // The index in the whole table keeps the _J and _K labels of one program distinct.
            const std::string n = std::to_string(i);
            if (c.destKind == 'L') {
                dest = &program.GetVar("FLAG");
                // Falling through the macro writes 0 and skips the jump target; reaching the
                // target writes 1. A remaining 0x55 shows that neither write took place.
                program.Set(*dest, 0x55);
                program.Code(line + "_J" + n);
                program.Code("MOVE?CB\t000h, _FLAG");
                program.Code("GOTO?L\t_K" + n);
                program.Label("J" + n);
                program.Code("MOVE?CB\t001h, _FLAG");
                program.Label("K" + n);
            } else {
                // Storing into the first input needs that input to be a variable, because
                // constants have no slot. firstAfter has the same need.
                dest = c.destIsFirst ? &slots.Get(0, c.inputs[0].kind, c.inputs[0].bank)
                                     : &slots.Get(2, c.destKind, c.destBank);
                // The complement differs from the expected value in every bit, so a macro that
                // stores nothing cannot pass. When the destination is the first input, this move
                // would destroy the operand.
                if (!c.destIsFirst) program.Set(*dest, ~c.expected);
                program.Code(line + "_" + dest->name);
            }
            const Var* firstVar = c.firstAfter ? &slots.Get(0, c.inputs[0].kind, c.inputs[0].bank) : nullptr;
            program.Checkpoint();
            checks.push_back({&c, dest, firstVar});
        }
        AsmResult a = Assemble(program, "CASES");
        // One message stands for the whole batch, named after its first case, as no single result
        // can be read.
        if (!a.ok) {
            failures.push_back("assembly failed for cases from " + cases[first].Describe() + ":\n" +
                               a.messages.substr(0, 2000));
            continue;
        }
        std::vector<int> addresses;
        for (const Var& v : program.Vars()) {
            addresses.push_back(v.address);
            // A word needs both of its bytes from the simulator.
            if (v.kind == 'W') addresses.push_back(v.address + 1);
        }
        SimResult sim = Simulate(a, device, addresses);
        if (!sim.ok) {
            failures.push_back("simulation failed (" + std::to_string(sim.ram.size()) + " of " +
                               std::to_string(checks.size()) + " checkpoints) from " +
                               cases[first].Describe() + "\n" + sim.output.substr(0, 1500));
            continue;
        }
        for (size_t k = 0; k < checks.size(); ++k) {
            const Check& ch = checks[k];
            const unsigned got = ValueAt(sim, k, *ch.dest);
            // Both comparisons write to one stream, so a case adds at most one message. The
            // expected value is compared as it stands and must already be reduced to the
            // destination's kind.
            std::ostringstream s;
            if (got != ch.c->expected)
                s << ch.c->Describe() << ": got 0x" << std::hex << got << ", expected 0x" << ch.c->expected;
            if (ch.firstVar) {
                const unsigned after = ValueAt(sim, k, *ch.firstVar);
                if (after != *ch.c->firstAfter)
                    s << ch.c->Describe() << ": first input 0x" << std::hex << after << ", expected 0x"
                      << *ch.c->firstAfter;
            }
            if (!s.str().empty()) failures.push_back(s.str());
        }
    }
    return failures;
}

// Gives 4 * 4 * 3 * 3 = 144 cases. The table of values must not be empty, since its size is the
// divisor that picks the pair.
std::vector<OpCase> BinaryCases(const std::string& op, const std::function<unsigned(unsigned, unsigned)>& f,
                                const std::vector<std::pair<unsigned, unsigned>>& values) {
    std::vector<OpCase> cases;
    const std::string kinds = "BWTC";
    const std::string dests = "BWT";
    size_t rotation = 0;
    for (char a : kinds)
        for (char b : kinds)
            for (char d : dests) {
                // Three value pairs per combination, taken in turn from the table.
                for (int j = 0; j < 3; ++j, ++rotation) {
                    const auto& [va, vb] = values[rotation % values.size()];
                    OpCase c;
                    c.op = op;
                    // The two inputs and the destination get three different banks: rotation 4
                    // gives banks 1, 2 and 0. Bank 3 is not reached from here.
                    const int bank = static_cast<int>(rotation % 3);
                    c.inputs = {{a, Reduce(a, va), bank}, {b, Reduce(b, vb), (bank + 1) % 3}};
                    c.destKind = d;
                    c.destBank = (bank + 2) % 3;
                    // Every fourth case stores into its first input when the kinds allow.
                    c.destIsFirst = a == d && a != 'C' && rotation % 4 == 3;
                    // The function sees the operands as the variables hold them. For an addition,
                    // 0x1234 in a byte counts as 0x34; adding 0xFF gives 0x133, which a byte
                    // destination keeps as 0x33.
                    c.expected = Reduce(d, f(c.inputs[0].value, c.inputs[1].value));
                    cases.push_back(c);
                }
            }
    return cases;
}

// Gives 4 * 3 * 4 = 48 cases, with input and destination in different variables and neighbouring
// banks. Here too the values must not be empty.
std::vector<OpCase> UnaryCases(const std::string& op, const std::function<unsigned(unsigned)>& f,
                               const std::vector<unsigned>& values) {
    std::vector<OpCase> cases;
    size_t rotation = 0;
    for (char a : std::string("BWTC"))
        for (char d : std::string("BWT"))
            for (int j = 0; j < 4; ++j, ++rotation) {
                OpCase c;
                c.op = op;
                const int bank = static_cast<int>(rotation % 3);
                c.inputs = {{a, Reduce(a, values[rotation % values.size()]), bank}};
                c.destKind = d;
                c.destBank = (bank + 1) % 3;
                c.expected = Reduce(d, f(c.inputs[0].value));
                cases.push_back(c);
            }
    return cases;
}

// With 25 messages and a max of 20, the first 20 are followed by a line counting 5 more. No
// messages give an empty string.
std::string Join(const std::vector<std::string>& lines, size_t max) {
    std::string s;
    for (size_t i = 0; i < lines.size() && i < max; ++i) s += lines[i] + "\n";
    if (lines.size() > max) s += "... " + std::to_string(lines.size() - max) + " more\n";
    return s;
}

}  // namespace qlxlib
