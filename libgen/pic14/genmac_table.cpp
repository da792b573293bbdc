// genmac_table.cpp: the macro file generator's table of operations and commands with their
// operand kinds, and the writing of the blocks. Kind sets: kValue for an expression value (a
// byte, word or bit variable or temporary, or a constant), kDest for a place a result is stored.
#include "libgen/pic14/genmac_table.h"

#include <set>
#include <stdexcept>
#include <tuple>

#include "libgen/pic14/genmac_groups.h"
#include "libgen/pic14/genmac_names.h"

namespace genmac {

// Builds the table of macro families and turns it into the macro file's text. Small builder
// functions make a MacroFamily from a name, a signature with one set of kind letters per operand,
// a generator that appends code lines, and library flags; the Add functions push families onto one
// shared vector. MacroFileText walks that table twice: first to collect the names of families that
// have a generator, then to write a block per combination of kinds. A name such as GOTO?L may be
// written once. A generator returning false gives a block that raises an assembler error.
MacroFamily Fixed(const std::string& name, std::vector<std::string> signature, Lines body,
                  std::vector<std::string> used) {
    MacroFamily f;
    f.name = name;
    f.signature = std::move(signature);
    // The lambda owns the body and only copies from it, so the same generator can run once for
    // each kind combination of the signature.
    f.gen = [body = std::move(body)](const std::vector<Operand>&, Lines& out) {
        out.insert(out.end(), body.begin(), body.end());
        return true;
    };
    f.used = std::move(used);
    // The fixed lines are the whole body, with no bank selection added at the end. A body that
    // changed the bank would have to restore it itself.
    f.backToBank0 = false;
    return f;
}

// Sets neither naming nor backToBank0, so both keep the defaults of MacroFamily. Callers that need
// no closing bank selection clear backToBank0 on the returned object before pushing it.
MacroFamily Command(const std::string& name, std::vector<std::string> signature, Generator gen,
                    std::vector<std::string> used) {
    MacroFamily f;
    f.name = name;
    f.signature = std::move(signature);
    f.gen = std::move(gen);
    f.used = std::move(used);
    return f;
}

namespace {

// ---- Families of the table ------------------------------------------------------------------

MacroFamily Operator(const std::string& name, std::vector<std::string> signature, Generator gen,
                     std::vector<std::string> used = {}) {
    MacroFamily f;
    f.name = name;
    f.signature = std::move(signature);
    // Operator naming makes Operands call the last operand "out" and the ones before it in1, in2.
    // Generators still reach them by position, so the signature order must match the o[...]
    // indexes.
    f.naming = Naming::Operator;
    f.gen = std::move(gen);
    f.used = std::move(used);
    return f;
}

// A two-operand operator done by a library routine: inputs in QLX_R0 and QLX_R1, the result
// in work register `result`.
MacroFamily Routine2(const std::string& name, const std::string& entry, const std::string& result,
                     std::vector<std::string> used) {
    return Operator(
        name, {kValue, kValue, kDest},
        [entry, result](const std::vector<Operand>& o, Lines& out) {
            // The entry and result names are captured by copy because the generator runs later, in
            // FamilyBlocks, long after the arguments of this call are gone.
            GenRoutine(entry, result, {o[0], o[1]}, o[2], out);
            return true;
        },
        std::move(used));
}

// The one-input form of Routine2: just o[0] is passed as input, and the destination moves from
// o[2] to o[1].
MacroFamily Routine1(const std::string& name, const std::string& entry, const std::string& result,
                     std::vector<std::string> used) {
    return Operator(
        name, {kValue, kDest},
        [entry, result](const std::vector<Operand>& o, Lines& out) {
            GenRoutine(entry, result, {o[0]}, o[1], out);
            return true;
        },
        std::move(used));
}

MacroFamily Binary(const std::string& name,
                   std::function<void(const Operand&, const Operand&, const Operand&, Lines&)> gen) {
    // Adapts a function with separate operands to the vector form every generator has. It returns
    // true in all cases, so a function passed here cannot report a kind combination as not
    // covered.
    return Operator(name, {kValue, kValue, kDest}, [gen](const std::vector<Operand>& o, Lines& out) {
        gen(o[0], o[1], o[2], out);
        return true;
    });
}

MacroFamily Unary(const std::string& name, std::function<void(const Operand&, const Operand&, Lines&)> gen) {
    return Operator(name, {kValue, kDest}, [gen](const std::vector<Operand>& o, Lines& out) {
        gen(o[0], o[1], out);
        return true;
    });
}

void AddOperators(std::vector<MacroFamily>& t) {
    // Bitwise and logical operators: the operation, and whether y is taken complemented.
    struct BitOperator {
        const char* name;
        const char* op;
        // Only y is complemented, not the result. For NAND with x = 0x0F and y = 0x05 that means
        // 0x0F and 0xFA, giving 0x0A, while complementing the result of 0x0F and 0x05 would give
        // 0xFA in a byte. For XOR both ways agree.
        bool negateY;
        // Picks the generator function: GenLogical when set, GenBitwise otherwise. Both take the
        // same op and negate arguments.
        bool logical;
    };
    static const BitOperator kBitOperators[] = {
        {"AND", "and", false, false},  {"OR", "or", false, false},  {"XOR", "xor", false, false},
        {"NAND", "and", true, false},  {"NOR", "or", true, false},  {"NXOR", "xor", true, false},
        {"LAND", "and", false, true},  {"LOR", "or", false, true},  {"LXOR", "xor", false, true},
        {"LNAND", "and", true, true},  {"LNOR", "or", true, true},  {"LNXOR", "xor", true, true},
    };
    t.push_back(Binary("ADD", GenAdd));
    t.push_back(Binary("SUB", GenSub));
    for (const BitOperator& b : kBitOperators) {
        // The entry's values are copied into locals of this pass, so each closure below holds its
        // own operation and flag when it runs later.
        const std::string op = b.op;
        const bool negate = b.negateY;
        if (b.logical)
            t.push_back(Binary(b.name, [op, negate](const Operand& x, const Operand& y, const Operand& d, Lines& out) {
                GenLogical(op, negate, x, y, d, out);
            }));
        else
            t.push_back(Binary(b.name, [op, negate](const Operand& x, const Operand& y, const Operand& d, Lines& out) {
                GenBitwise(op, negate, x, y, d, out);
            }));
    }
    // MUL, MULHIGH and MULMID call the same routine and set the same flag; they differ only in
    // where the result is read. MULMID reads from one byte past the start of QLX_R2. A change to
    // the registers QLX_MUL leaves its product in affects all three.
    t.push_back(Routine2("MUL", "QLX_MUL", "QLX_R2", {"QLX_MUL_USED"}));
    t.push_back(Routine2("MULHIGH", "QLX_MUL", "QLX_R3", {"QLX_MUL_USED"}));
    t.push_back(Routine2("MULMID", "QLX_MUL", "QLX_R2 + 1", {"QLX_MUL_USED"}));
    // DIV and MOD share one routine in the same way: the quotient is taken from QLX_R0 and the
    // remainder from QLX_R4.
    t.push_back(Routine2("DIV", "QLX_DIV", "QLX_R0", {"QLX_DIV_USED"}));
    t.push_back(Routine2("MOD", "QLX_DIV", "QLX_R4", {"QLX_DIV_USED"}));
    t.push_back(Routine2("SHIFTL", "QLX_SHL", "QLX_R0", {"QLX_SHL_USED"}));
    t.push_back(Routine2("SHIFTR", "QLX_SHR", "QLX_R0", {"QLX_SHR_USED"}));
    t.push_back(Routine2("MIN", "QLX_MIN", "QLX_R0", {"QLX_MIN_USED"}));
    t.push_back(Routine2("MAX", "QLX_MAX", "QLX_R0", {"QLX_MAX_USED"}));
    // Two flags are set here, so that the division routine is selected along with the digit
    // routine even in a program that has no division of its own.
    t.push_back(Routine2("DIG", "QLX_DIG", "QLX_R0", {"QLX_DIG_USED", "QLX_DIV_USED"}));
    t.push_back(Routine2("REV", "QLX_REV", "QLX_R0", {"QLX_REV_USED"}));
    // Comparisons give a flag value or, with a label, jump when they hold.
    for (const char* name : {"CMPEQ", "CMPNE", "CMPGE", "CMPLT", "CMPLE", "CMPGT"}) {
        const std::string cmp = name;
        // Adding L to the destination kinds lets one family cover both forms. The last letter of a
        // name such as CMPEQ?BCL tells that the third operand is a label; GenComparison must look
        // at that operand's kind to choose between storing a flag and jumping.
        t.push_back(Operator(cmp, {kValue, kValue, kDest + "L"}, [cmp](const std::vector<Operand>& o, Lines& out) {
            GenComparison(cmp, o[0], o[1], o[2], out);
            return true;
        }));
    }
    // The result of GenNext is passed on, unlike in most families here: false turns that kind
    // combination into an error block, and any lines already generated for it are dropped.
    t.push_back(Operator("NEXT", {kValue, kValue, "L"}, [](const std::vector<Operand>& o, Lines& out) {
        return GenNext(o[0], o[1], o[2], out);
    }));
    t.push_back(Operator("NEXTM", {kValue, kValue, "L"}, [](const std::vector<Operand>& o, Lines& out) {
        return GenNextm(o[0], o[1], o[2], out);
    }));

    t.push_back(Unary("NOT", GenNot));
    t.push_back(Unary("UMINUS", GenUminus));
    t.push_back(Unary("ABS", GenAbs));
    t.push_back(Unary("LNOT", GenLnot));
    t.push_back(Routine1("SQR", "QLX_SQR", "QLX_R1", {"QLX_SQR_USED"}));
    t.push_back(Routine1("DCD", "QLX_DCD", "QLX_R0", {"QLX_DCD_USED"}));
    t.push_back(Routine1("NCD", "QLX_NCD", "QLX_R4", {"QLX_NCD_USED"}));
    t.push_back(Routine1("SIN", "QLX_SIN", "QLX_R0", {"QLX_SIN_USED"}));
    // COS has its own entry point but sets the flag of SIN, so the library must keep both entries
    // under QLX_SIN_USED.
    t.push_back(Routine1("COS", "QLX_COS", "QLX_R0", {"QLX_SIN_USED"}));
    t.push_back(Routine1("DIV32", "QLX_DIV32", "QLX_R2", {"QLX_DIV32_USED"}));
    for (bool whenTrue : {true, false}) {
        MacroFamily f = Operator(whenTrue ? "CMPT" : "CMPF", {kValue, "L"},
                                 [whenTrue](const std::vector<Operand>& o, Lines& out) {
                                     GenTruthJump(whenTrue, o[0], o[1], out);
                                     return true;
                                 });
        // No bank selection follows the generated jump, so GenTruthJump has to leave bank 0
        // selected on both paths, taken and not taken, to keep the promise in the macro file's
        // header.
        f.backToBank0 = false;
        t.push_back(f);
    }
}

void AddPinsAndTiming(std::vector<MacroFamily>& t) {
    for (const char* action : {"HIGH", "LOW", "TOGGLE", "INPUT", "OUTPUT", "REVERSE"}) {
        const std::string name = action;
        // Each action is split into three families by operand kind: a constant pin, a bit, and a
        // byte or word variable holding the pin number. The sets C, T and BW do not overlap, so
        // HIGH?C, HIGH?T, HIGH?B and HIGH?W are distinct names.
        t.push_back(Command(name, {"C"}, [name](const std::vector<Operand>& o, Lines& out) {
            GenPinConst(name, o[0], out);
            return true;
        }));
        t.push_back(Command(name, {"T"}, [name](const std::vector<Operand>& o, Lines& out) {
            GenPinBit(name, o[0], out);
            return true;
        }));
        // Only this form sets library flags. The first is built from the action, so HIGH gives
        // QLX_PINHIGH_USED, and a new action in the list needs a library routine under the
        // matching flag.
        t.push_back(Command(
            name, {"BW"},
            [name](const std::vector<Operand>& o, Lines& out) {
                GenPinVar(name, o[0], out);
                return true;
            },
            {"QLX_PIN" + name + "_USED", "QLX_PINADR_USED"}));
    }
    t.push_back(Command(
        "PAUSE", {kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            GenPause(o[0], out);
            return true;
        },
        {"QLX_PAUSE_USED"}));
    t.push_back(Command(
        "PAUSEUS", {kValue},
        [](const std::vector<Operand>& o, Lines& out) {
            GenPauseUs(o[0], out);
            return true;
        },
        {"QLX_PAUSEUS_USED"}));
    t.push_back(Fixed("CLEARWDT", {}, {"\tclrwdt"}));
}

// Array elements: AIN value, array, index stores into an element; AOUT array, index,
// destination loads one. A bit array with an index computed at run time needs the routine that
// finds the bit's register and mask.
void AddArrays(std::vector<MacroFamily>& t) {
    const Generator store = [](const std::vector<Operand>& o, Lines& out) {
        GenArrayStore(o[0], o[1], o[2], out);
        return true;
    };
    const Generator load = [](const std::vector<Operand>& o, Lines& out) {
        GenArrayLoad(o[0], o[1], o[2], out);
        return true;
    };
    t.push_back(Command("AIN", {kValue, "BW", kValue}, store));
    t.push_back(Command("AIN", {kValue, "T", "C"}, store));
    // The index set is kDest here because it holds the variable kinds without the constant.
    // Together with the family above it covers the same index kinds as kValue, yet only a run-time
    // index selects the bit routine. Using kValue here would define the constant form twice and
    // stop the generator.
    t.push_back(Command("AIN", {kValue, "T", kDest}, store, {"QLX_ABIT_USED"}));
    t.push_back(Command("AOUT", {"BW", kValue, kDest}, load));
    t.push_back(Command("AOUT", {"T", "C", kDest}, load));
    // The middle kDest is the index and the last one the destination. As with AIN, the split keeps
    // a constant index from setting QLX_ABIT_USED.
    t.push_back(Command("AOUT", {"T", kDest, kDest}, load, {"QLX_ABIT_USED"}));
}

// Tables: BRANCH index, number of labels, end label, then one step per label; LOOKUP index or
// value, number of values, end label, (LOOKDOWN2: comparison code,) variable, then one step per
// value: numbers for LOOKUP and LOOKDOWN, any value for the 2 forms. BRANCH's steps jump with
// the code page set, so BRANCHL is the same code.
void AddTables(std::vector<MacroFamily>& t) {
    for (const char* name : {"BRANCH", "BRANCHL"})
        t.push_back(Command(name, {kValue, "C", "L"}, [](const std::vector<Operand>& o, Lines& out) {
            GenBranch(o[0], o[1], o[2], out);
            return true;
        }));
    for (const char* name : {"BRGOTO", "BRLGOTO"}) {
        MacroFamily f = Command(name, {"L"}, [](const std::vector<Operand>& o, Lines& out) {
            GenBranchStep(o[0], out);
            return true;
        });
        // The step's lines must stand alone: a bank selection after them would make each step of
        // the jump table longer.
        f.backToBank0 = false;
        t.push_back(f);
    }
    const Generator lookup = [](const std::vector<Operand>& o, Lines& out) {
        GenLookup(o[0], o[1], o[2], o[3], out);
        return true;
    };
    for (const char* name : {"LOOKUP", "LOOKUP2"}) {
        MacroFamily f = Command(name, {kValue, "C", "L", kDest}, lookup);
        // The value steps follow this block in the program, so a bank selection appended here
        // would come between the table's head and its first step.
        f.backToBank0 = false;
        t.push_back(f);
    }
    // Both LOOKDOWN forms use GenLookdown. This one has no comparison operand and passes the fixed
    // code "0", with the variable at o[3].
    MacroFamily lookdown = Command("LOOKDOWN", {kValue, "C", "L", kDest}, [](const std::vector<Operand>& o, Lines& out) {
        GenLookdown(o[0], o[1], o[2], "0", o[3], out);
        return true;
    });
    lookdown.backToBank0 = false;
    t.push_back(lookdown);
    MacroFamily lookdown2 = Command("LOOKDOWN2", {kValue, "C", "L", "C", kDest}, [](const std::vector<Operand>& o, Lines& out) {
        // The comparison code is a constant operand, handed on as the text of its parameter (ref),
        // so it is resolved by the assembler. It pushes the variable back to o[4].
        GenLookdown(o[0], o[1], o[2], o[3].ref, o[4], out);
        return true;
    });
    lookdown2.backToBank0 = false;
    t.push_back(lookdown2);
    // Declared as Generator, not as a bare lambda type, so that the tuples in the loop below all
    // have the same type, which a braced list in a range-for needs.
    const Generator lookupStep = [](const std::vector<Operand>& o, Lines& out) {
        GenLookupStep(o[0], out);
        return true;
    };
    const Generator lookdownStep = [](const std::vector<Operand>& o, Lines& out) {
        GenLookdownStep(o[0], out);
        return true;
    };
    // The families differ in name and accepted kinds, while the code comes from two shared
    // generators: LURET takes constants only, LU2RET also byte, word and bit values.
    for (auto [name, kinds, gen] : {std::tuple{"LURET", "C", lookupStep}, std::tuple{"LU2RET", "BWTC", lookupStep},
                                    std::tuple{"LDRET", "C", lookdownStep}, std::tuple{"LD2RET", "BWTC", lookdownStep}}) {
        MacroFamily f = Command(name, {kinds}, gen);
        f.backToBank0 = false;
        t.push_back(f);
    }
}

// Memory: READ and WRITE a data EEPROM byte, PEEK and POKE a register by its address, RANDOM,
// SWAP.
void AddMemory(std::vector<MacroFamily>& t) {
    t.push_back(Command("READ", {kValue, kDest}, [](const std::vector<Operand>& o, Lines& out) {
        GenRead(o[0], o[1], out);
        return true;
    }, {"QLX_EEREAD_USED"}));
    t.push_back(Command("WRITE", {kValue, kValue}, [](const std::vector<Operand>& o, Lines& out) {
        GenWrite(o[0], o[1], out);
        return true;
    }, {"QLX_EEWRITE_USED"}));
    t.push_back(Command("PEEK", {kValue, kDest}, [](const std::vector<Operand>& o, Lines& out) {
        GenPeek(o[0], o[1], out);
        return true;
    }));
    t.push_back(Command("POKE", {kValue, kValue}, [](const std::vector<Operand>& o, Lines& out) {
        GenPoke(o[0], o[1], out);
        return true;
    }));
    t.push_back(Command("RANDOM", {kDest}, [](const std::vector<Operand>& o, Lines& out) {
        GenRandom(o[0], out);
        return true;
    }, {"QLX_RANDOM_USED"}));
    // Both operands are destinations because each one is stored to; a constant is therefore not
    // accepted on either side.
    t.push_back(Command("SWAP", {kDest, kDest}, [](const std::vector<Operand>& o, Lines& out) {
        GenSwap(o[0], o[1], out);
        return true;
    }));
}

// ---- Writing --------------------------------------------------------------------------------

std::vector<Operand> Operands(Naming naming, const std::string& kinds) {
    std::vector<Operand> ops;
    // Labels are counted separately from the position i, which still advances over them. Command
    // kinds BCLB thus give in1, in2, the label and in4, with no in3.
    int labels = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const char k = kinds[i];
        if (k == 'L') {
            ++labels;
            // The first label has no number, and the fixed bodies of GOTO and GOSUB rely on its
            // parameter being called Label. Under command naming a second label gets the suffix 2;
            // the other namings never number labels, so they can hold only one.
            ops.push_back(LabelOperand(naming == Naming::Command && labels > 1 ? std::to_string(labels) : ""));
            continue;
        }
        switch (naming) {
            case Naming::Operator:
                // For the kinds BWB this gives in1, in2 and out; for BW it gives in1 and out.
                ops.push_back(MakeOperand(k, i + 1 < kinds.size() ? "in" + std::to_string(i + 1) : "out"));
                break;
            case Naming::Move:
                // Move naming distinguishes only the first operand from the rest, so it fits
                // signatures of exactly two operands.
                ops.push_back(MakeOperand(k, i == 0 ? "in" : "out"));
                break;
            case Naming::Command:
                ops.push_back(MakeOperand(k, "in" + std::to_string(i + 1)));
                break;
        }
    }
    return ops;
}

std::string Block(const std::string& name, const std::vector<Operand>& ops, const Lines& body,
                  const std::vector<std::string>& used) {
    std::string params;
    // An operand can contribute several parameters or just one, so the macro's parameter count may
    // exceed the number of kind letters. The separator depends on params being empty, which keeps
    // the commas right across operands.
    for (const Operand& op : ops)
        for (const std::string& p : op.params) params += (params.empty() ? "" : ", ") + p;
    std::string text = name + "\tmacro" + (ops.empty() ? "" : "\t" + params) + "\n";
    for (const std::string& line : body) text += line + "\n";
    text += "\tendm\n";
    // The flag lines stand after endm, outside the macro, so they take effect once when the block
    // is copied into a program and not at each use of the macro.
    for (const std::string& u : used) text += u + " = 1\n";
    text += "ENDMOD\n";
    return text;
}

// Every combination of one letter from each kind set, the last position varying fastest.
std::vector<std::string> KindCombinations(const std::vector<std::string>& signature) {
    // Starting from one empty prefix, each set multiplies the list. {"BW", "C", "TB"} grows
    // through B, W and BC, WC to BCT, BCB, WCT, WCB. A signature without operands skips the loop
    // and keeps one combination, so RETURN gets a single block named RETURN?.
    std::vector<std::string> combos = {""};
    for (const std::string& set : signature) {
        std::vector<std::string> next;
        for (const std::string& prefix : combos)
            for (char k : set) next.push_back(prefix + k);
        combos = std::move(next);
    }
    return combos;
}

// The blocks of one family. A name met before (two families giving the same block) stops
// the generator: the assembler would take the second definition as an error. A reserved
// family leaves out the names that `implemented` (the blocks of families with code) holds.
std::string FamilyBlocks(const MacroFamily& f, const std::set<std::string>& implemented,
                         std::set<std::string>& written) {
    std::string text;
    for (const std::string& kinds : KindCombinations(f.signature)) {
        const std::string name = f.name + "?" + kinds;
        // This test has to come before the insertion below. A reserved family may stand earlier in
        // the table than the family with code; recording its name first would make the real
        // definition look like a duplicate.
        if (!f.gen && implemented.count(name)) continue;
        // The set spans all families, so overlapping signatures under one name are caught too, as
        // are two reserved families that claim the same name.
        if (!written.insert(name).second) throw std::logic_error("macro " + name + " defined twice");
        const std::vector<Operand> ops = Operands(f.naming, kinds);
        Lines body;
        if (f.gen && f.gen(ops, body)) {
            // Added as the last line, so it runs only when control reaches the end of the body. A
            // generator that jumps out must select bank 0 before the jump.
            if (f.backToBank0) body.push_back("\tQL?B0");
            text += Block(name, ops, body, f.used);
        } else {
            // Reached by reserved families and by generators that returned false. The generator
            // program itself still succeeds; the error appears when a program using the macro is
            // assembled. No flags are passed, so the block selects no library routine.
            text += Block(name, ops, {"\terror\t\"macro " + name + " not implemented by the library yet\""}, {});
        }
    }
    return text;
}

}  // namespace

std::vector<MacroFamily> MacroTable() {
    std::vector<MacroFamily> t;
    // Control flow.
    t.push_back(Fixed("LABEL", {"L"}, {"Label"}));
    t.push_back(Fixed("GOTO", {"L"}, {"\tQL?GOTO\tLabel"}));
    t.push_back(Fixed("GOSUB", {"L"}, {"\tQL?CALL\tLabel"}));
    t.push_back(Fixed("RETURN", {}, {"\treturn"}));
    // The jump target lies in the library, so the flag must go with it: without QLX_END_USED the
    // label QLX_END would not be selected. STOP and CLEAR pair their label and flag in the same
    // way.
    t.push_back(Fixed("END", {}, {"\tQL?GOTO\tQLX_END"}, {"QLX_END_USED"}));
    t.push_back(Fixed("STOP", {}, {"\tQL?GOTO\tQLX_STOP"}, {"QLX_STOP_USED"}));
    t.push_back(Fixed("CLEAR", {}, {"\tQL?CALL\tQLX_CLEAR"}, {"QLX_CLEAR_USED"}));

    // Assignments.
    MacroFamily move;
    // Filled in by hand because none of the builder functions sets Naming::Move, which names the
    // operands in and out.
    move.name = "MOVE";
    move.signature = {kValue, kDest};
    move.naming = Naming::Move;
    move.gen = [](const std::vector<Operand>& o, Lines& out) {
        GenMove(o[0], o[1], out);
        return true;
    };
    t.push_back(move);

    AddOperators(t);
    AddPinsAndTiming(t);

    // Calls of assembler routines and inline assembler blocks: the routine and the block must
    // leave bank 0 selected, as the macros do.
    t.push_back(Fixed("CALL", {"L"}, {"\tQL?CALL\tLabel"}));
    // The body is only a comment line, so the macro adds no instruction and the programmer's code
    // starts in the state the previous macro left.
    t.push_back(Fixed("ASM", {}, {"; inline assembler follows; bank 0 is selected"}));
    t.push_back(Fixed("ENDASM", {}, {"; inline assembler ends; it must leave bank 0 selected"}));

    AddArrays(t);
    AddTables(t);
    AddMemory(t);
    // The command groups of the library, one source file each (genmac_groups.h).
    AddSerialOutput(t);
    AddSerialInput(t);
    AddTimedCommands(t);
    AddClockedSerial(t);
    AddHardwareCommands(t);
    AddOneWire(t);
    AddX10(t);

    // The position in the table does not decide which definition wins, since the names with code
    // are collected over the whole table before any block is written. AddFormattedIo may therefore
    // come after it.
    AddReservedCommands(t);
    AddFormattedIo(t);
    return t;
}

std::string MacroFileText() {
    std::string text =
        "; QLX14.MAC: macro file of QLX for 14-bit PIC parts (16F84A, 16F628A, 16F877A, ...).\n"
        "; Written by the build (tools/genmac) from its table; change the generator, not this file.\n"
        "; Each block runs from the line naming a macro to its ENDMOD line; the compiler copies\n"
        "; the blocks of the macros a program uses. NAME_USED lines select library routines.\n"
        "; Between two macros the bank is 0; every macro leaves it so.\n\n";
    // The table is built once and used for both passes, so the names collected in the first are
    // those of the very families written in the second.
    const std::vector<MacroFamily> table = MacroTable();
    std::set<std::string> implemented;
    // Every combination of a family with a generator counts as implemented, even one its generator
    // later refuses. That name then gets its error block from this family, and a reserved family
    // does not define it again.
    for (const MacroFamily& f : table)
        if (f.gen)
            for (const std::string& kinds : KindCombinations(f.signature)) implemented.insert(f.name + "?" + kinds);
    std::set<std::string> written;
    // Blocks appear in table order, and a duplicate name makes FamilyBlocks throw
    // std::logic_error, which passes through here to the caller, so no partial text is returned.
    for (const MacroFamily& f : table) text += FamilyBlocks(f, implemented, written);
    return text;
}

}  // namespace genmac
