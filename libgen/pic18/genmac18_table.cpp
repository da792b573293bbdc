// genmac18_table.cpp: the PIC18 code of the shared macro families (control flow, moves,
// operators, pins and timing, arrays, tables, memory) and QLX18.MAC's header. Command groups
// the PIC18 library does not implement yet keep the reserved blocks that stop the assembly.
#include "libgen/pic18/genmac18_table.h"

#include "libgen/pic18/genmac18_code.h"
#include "libgen/pic18/genmac18_groups.h"
#include "libgen/pic18/genmac18_hardware.h"
#include "libgen/groups/genmac_bytes.h"
#include "libgen/groups/genmac_shifts.h"

namespace genmac::pic18 {

namespace {

using CodeMap = std::map<std::string, FamilyCode>;

// Both are rotates through carry: the bit shifted in is whatever C holds and the bit shifted out
// lands in C, which is what lets a word be shifted one byte after the other.
const ShiftIsa kShift18 = {"rlcf", "rrcf", nullptr, nullptr};

// An operator done by a library routine: inputs in QLX_R0 (and QLX_R1), the result in work
// register `result`.
FamilyCode Routine(int inputs, const std::string& entry, const std::string& result, std::vector<std::string> used) {
    // Captured by value because the generator is stored in the table and runs long after this call
    // has returned.
    return {[inputs, entry, result](const std::vector<Operand>& o, Lines& out) {
                // The operand list must hold at least inputs + 1 entries: with inputs = 2, o[0]
                // and o[1] are loaded and o[2] is the destination; with inputs = 1, the
                // destination is o[1].
                std::vector<Operand> in(o.begin(), o.begin() + inputs);
                GenRoutine(entry, result, in, o[inputs], out);
                return true;
            },
            std::move(used)};
}

// For families whose library routines do not depend on the operands; where they do, as for MUL and
// DIV, a function that picks the names is given as a third member instead.
FamilyCode Code(Generator gen, std::vector<std::string> used = {}) { return {std::move(gen), std::move(used)}; }

void AddOperators(CodeMap& c) {
    // A complemented operator has no mnemonic of its own: NAND is "and" with negateY set, and
    // LNAND sets logical as well, so twelve families come from three instruction stems.
    struct BitOperator {
        const char* name;
        const char* op;
        bool negateY;
        bool logical;
    };
    static const BitOperator kBitOperators[] = {
        {"AND", "and", false, false},  {"OR", "or", false, false},  {"XOR", "xor", false, false},
        {"NAND", "and", true, false},  {"NOR", "or", true, false},  {"NXOR", "xor", true, false},
        {"LAND", "and", false, true},  {"LOR", "or", false, true},  {"LXOR", "xor", false, true},
        {"LNAND", "and", true, true},  {"LNOR", "or", true, true},  {"LNXOR", "xor", true, true},
    };
    c["ADD"] = Binary(GenAdd);
    c["SUB"] = Binary(GenSub);
    for (const BitOperator& b : kBitOperators) {
        // The lambda below outlives this loop, so it takes copies of the row's values. For LNOR it
        // ends up calling GenLogical("or", true, ...), for NOR GenBitwise("or", true, ...).
        const std::string op = b.op;
        const bool negate = b.negateY;
        const bool logical = b.logical;
        c[b.name] = Binary([op, negate, logical](const Operand& x, const Operand& y, const Operand& d, Lines& out) {
            if (logical)
                GenLogical(op, negate, x, y, d, out);
            else
                GenBitwise(op, negate, x, y, d, out);
        });
    }
    // The multiplication routine leaves the whole 32-bit product in QLX_R2:QLX_R3 for DIV32.
    // Into a byte by a constant: the hardware multiplier's low byte, no routine. The other
    // hardware forms need the routine only in a program with DIV32 (QLX18.LIB links it then).
    c["MUL"] = {[](const std::vector<Operand>& o, Lines& out) {
                    // GenMul picks the instruction sequence by itself. The selection function
                    // below has to come to the same choice from the same operands, or a block
                    // could call a routine that its USED lines never linked.
                    GenMul(o[0], o[1], o[2], out);
                    return true;
                },
                {},
                [](const std::vector<Operand>& o) {
                    if (MulIntoByteInline(o[0], o[1], o[2])) return std::vector<std::string>{};
                    // MulByHardware expects the constant as its second operand, so 10 * b is asked
                    // about as b * 10. With two constants nothing is swapped.
                    const bool swap = o[0].kind == 'C' && o[1].kind != 'C';
                    if (MulByHardware(swap ? o[1] : o[0], swap ? o[0] : o[1], o[2]))
                        return std::vector<std::string>{"QLX_MULHW_USED"};
                    return std::vector<std::string>{"QLX_MUL_USED"};
                }};
    // MULHIGH and MULMID run the full multiplication and differ only in where they read the
    // product, low word first. 0x1234 * 0x5678 = 0x06260060: QLX_R3 holds 0x0626 (bits 16 to 31),
    // and the word at QLX_R2 + 1 holds 0x2600 (bits 8 to 23). They always need the routine,
    // whatever the operand kinds.
    c["MULHIGH"] = Routine(2, "QLX_MUL", "QLX_R3", {"QLX_MUL_USED"});
    c["MULMID"] = Routine(2, "QLX_MUL", "QLX_R2 + 1", {"QLX_MUL_USED"});
    for (bool mod : {false, true})
        c[mod ? "MOD" : "DIV"] = {[mod](const std::vector<Operand>& o, Lines& out) {
                                      GenDivMod(mod, o[0], o[1], o[2], out);
                                      return true;
                                  },
                                  {},
                                  [](const std::vector<Operand>& o) {
                                      // Only the kinds of the operands are looked at here. A
                                      // constant's value counts later, during assembly, so in
                                      // these cases the block itself must not claim the routine.
                                      if (DivisionMayBeInline(o[0], o[1], o[2])) return std::vector<std::string>{};
                                      return std::vector<std::string>{"QLX_DIV_USED"};
                                  }};
    AddShiftFamilies(kShift18, c);
    c["MIN"] = Routine(2, "QLX_MIN", "QLX_R0", {"QLX_MIN_USED"});
    c["MAX"] = Routine(2, "QLX_MAX", "QLX_R0", {"QLX_MAX_USED"});
    // Both names are needed: a program whose only arithmetic is DIG would otherwise be assembled
    // without the division routine.
    c["DIG"] = Routine(2, "QLX_DIG", "QLX_R0", {"QLX_DIG_USED", "QLX_DIV_USED"});
    c["REV"] = Routine(2, "QLX_REV", "QLX_R0", {"QLX_REV_USED"});
    for (const char* name : {"CMPEQ", "CMPNE", "CMPGE", "CMPLT", "CMPLE", "CMPGT"}) {
        const std::string cmp = name;
        c[cmp] = Binary([cmp](const Operand& x, const Operand& y, const Operand& d, Lines& out) {
            GenComparison(cmp, x, y, d, out);
        });
    }
    // The result is passed on, unlike in the families that return true regardless: false means the
    // generator refuses these operand kinds, and such a block stops the assembly.
    c["NEXT"] = Code([](const std::vector<Operand>& o, Lines& out) { return GenNext(o[0], o[1], o[2], out); });
    c["NEXTM"] = Code([](const std::vector<Operand>& o, Lines& out) { return GenNextm(o[0], o[1], o[2], out); });
    c["NOT"] = Unary(GenNot);
    c["UMINUS"] = Unary(GenUminus);
    c["ABS"] = Unary(GenAbs);
    c["LNOT"] = Unary(GenLnot);
    // The result register belongs to each routine's contract and is not uniform: SQR answers in
    // QLX_R1, NCD in QLX_R4, DIV32 in QLX_R2. A change in the library routine must be matched
    // here.
    c["SQR"] = Routine(1, "QLX_SQR", "QLX_R1", {"QLX_SQR_USED"});
    c["DCD"] = Routine(1, "QLX_DCD", "QLX_R0", {"QLX_DCD_USED"});
    c["NCD"] = Routine(1, "QLX_NCD", "QLX_R4", {"QLX_NCD_USED"});
    c["SIN"] = Routine(1, "QLX_SIN", "QLX_R0", {"QLX_SIN_USED"});
    // COS has its own entry point but is selected by the sine's USED name, so using either
    // function links the code for both.
    c["COS"] = Routine(1, "QLX_COS", "QLX_R0", {"QLX_SIN_USED"});
    // The single input is the divisor. The dividend is the 32-bit product the last MUL left in
    // QLX_R2:QLX_R3, so nothing that changes those registers may run between the two.
    c["DIV32"] = Routine(1, "QLX_DIV32", "QLX_R2", {"QLX_DIV32_USED"});
    for (bool whenTrue : {true, false})
        c[whenTrue ? "CMPT" : "CMPF"] = Code([whenTrue](const std::vector<Operand>& o, Lines& out) {
            GenTruthJump(whenTrue, o[0], o[1], out);
            return true;
        });
}

void AddPinsAndTiming(CodeMap& c) {
    for (const char* action : {"HIGH", "LOW", "TOGGLE", "INPUT", "OUTPUT", "REVERSE"}) {
        const std::string name = action;
        const Generator pin = [name](const std::vector<Operand>& o, Lines& out) {
            GenPin(name, o[0], out);
            return true;
        };
        c[name + "?C"] = Code(pin);
        c[name + "?T"] = Code(pin);
        // Only here is the pin number known at run time, so the block needs the address lookup and
        // the action's own routine: HIGH?BW selects QLX_PINHIGH_USED and QLX_PINADR_USED. The
        // other two forms select no routine.
        c[name + "?BW"] = Code(pin, {"QLX_PIN" + name + "_USED", "QLX_PINADR_USED"});
    }
    c["PAUSE"] = Code(
        [](const std::vector<Operand>& o, Lines& out) {
            GenPause(o[0], out);
            return true;
        },
        {"QLX_PAUSE_USED"});
    c["PAUSEUS"] = Code(
        [](const std::vector<Operand>& o, Lines& out) {
            GenPauseUs(o[0], out);
            return true;
        },
        {"QLX_PAUSEUS_USED"});
    c["CLEARWDT"] = Body({"\tclrwdt"});
}

void AddArrays(CodeMap& c) {
    const Generator store = [](const std::vector<Operand>& o, Lines& out) {
        GenArrayStore(o[0], o[1], o[2], out);
        return true;
    };
    const Generator load = [](const std::vector<Operand>& o, Lines& out) {
        GenArrayLoad(o[0], o[1], o[2], out);
        return true;
    };
    // The part after the question mark lists the accepted kinds operand by operand, in the order
    // value, array, index. AOUT's order is array, index, destination.
    c["AIN?BWTC,BW,BWTC"] = Code(store);
    c["AIN?BWTC,T,C"] = Code(store);
    // With a constant index the bit's place in a bit array is settled at assembly time; a variable
    // index has to be worked out at run time, hence the routine.
    c["AIN?BWTC,T,BWT"] = Code(store, {"QLX_ABIT_USED"});
    c["AOUT?BW,BWTC,BWT"] = Code(load);
    c["AOUT?T,C,BWT"] = Code(load);
    c["AOUT?T,BWT,BWT"] = Code(load, {"QLX_ABIT_USED"});
}

// goto and call reach all of the program memory: BRANCHL is BRANCH.
void AddTables(CodeMap& c) {
    const Generator branch = [](const std::vector<Operand>& o, Lines& out) {
        GenBranch(o[0], o[1], o[2], out);
        return true;
    };
    const Generator step = [](const std::vector<Operand>& o, Lines& out) {
        GenBranchStep(o[0], out);
        return true;
    };
    // A BRANCH block is followed by one BRGOTO step per label, so the head and step generators
    // must agree on the size of a table entry.
    c["BRANCH"] = Code(branch);
    c["BRANCHL"] = Code(branch);
    c["BRGOTO"] = Code(step);
    c["BRLGOTO"] = Code(step);
    const Generator lookup = [](const std::vector<Operand>& o, Lines& out) {
        GenLookup(o[0], o[1], o[2], o[3], out);
        return true;
    };
    c["LOOKUP"] = Code([](const std::vector<Operand>& o, Lines& out) {
        GenLookupTable(o[0], o[1], o[2], o[3], out);
        return true;
    });
    c["LOOKUP2"] = Code(lookup);
    c["LOOKDOWN"] = Code([](const std::vector<Operand>& o, Lines& out) {
        // LOOKDOWN has no comparison operand and passes the fixed code "0". LOOKDOWN2 carries the
        // code as its fourth operand, which moves the destination to o[4].
        GenLookdown(o[0], o[1], o[2], "0", o[3], out);
        return true;
    });
    c["LOOKDOWN2"] = Code([](const std::vector<Operand>& o, Lines& out) {
        GenLookdown(o[0], o[1], o[2], o[3].ref, o[4], out);
        return true;
    });
    const Generator lookupStep = [](const std::vector<Operand>& o, Lines& out) {
        GenLookupStep(o[0], out);
        return true;
    };
    const Generator lookdownStep = [](const std::vector<Operand>& o, Lines& out) {
        GenLookdownStep(o[0], out);
        return true;
    };
    // Steps must match their head: LURET belongs to LOOKUP's constant table, LU2RET to the counted
    // steps of LOOKUP2. Mixing them would break the way entries are reached.
    c["LURET"] = Code([](const std::vector<Operand>& o, Lines& out) {
        GenLookupTableStep(o[0], out);
        return true;
    });
    c["LU2RET"] = Code(lookupStep);
    c["LDRET"] = Code(lookdownStep);
    c["LD2RET"] = Code(lookdownStep);
}

void AddMemory(CodeMap& c) {
    c["READ"] = Code(
        [](const std::vector<Operand>& o, Lines& out) {
            GenRead(o[0], o[1], out);
            return true;
        },
        {"QLX_EEREAD_USED"});
    c["WRITE"] = Code(
        [](const std::vector<Operand>& o, Lines& out) {
            GenWrite(o[0], o[1], out);
            return true;
        },
        {"QLX_EEWRITE_USED"});
    // PEEK and POKE are expanded in place and select no library routine, unlike READ and WRITE.
    c["PEEK"] = Code([](const std::vector<Operand>& o, Lines& out) {
        GenPeek(o[0], o[1], out);
        return true;
    });
    c["POKE"] = Code([](const std::vector<Operand>& o, Lines& out) {
        GenPoke(o[0], o[1], out);
        return true;
    });
    c["RANDOM"] = Code(
        [](const std::vector<Operand>& o, Lines& out) {
            GenRandom(o[0], out);
            return true;
        },
        {"QLX_RANDOM_USED"});
    c["SWAP"] = Code([](const std::vector<Operand>& o, Lines& out) {
        GenSwap(o[0], o[1], out);
        return true;
    });
}

}  // namespace

Isa Pic18() {
    Isa isa;
    isa.header =
        "; QLX18.MAC: macro file of QLX for PIC18 parts (18F452, 18F4550, 18F26K22, ...).\n"
        "; Written by the build (libgen/pic18/genmac18) from its table; change the generator, not this file.\n"
        "; Each block runs from the line naming a macro to its ENDMOD line; the compiler copies\n"
        "; the blocks of the macros a program uses. NAME_USED lines select library routines.\n"
        "; Between two macros BSR is 0; every macro leaves it so.\n\n";
    // A reference into isa, so everything the Add functions store is returned with it. Keys are
    // unique: assigning a name twice silently replaces the earlier code.
    CodeMap& c = isa.code;
    // The missing tab matters: the assembler takes a name in column 1 as a label definition, while
    // instructions have to be indented.
    c["LABEL"] = Body({"Label"});
    c["GOTO"] = Body({"\tQL?GOTO\tLabel"});
    c["GOSUB"] = Body({"\tQL?RCALL\tLabel"});
    c["RETURN"] = Body({"\treturn"});
    // END and STOP are jumps, not calls, because control does not come back; CLEAR is a call and
    // the program goes on after it.
    c["END"] = Body({"\tgoto\tQLX_END"}, {"QLX_END_USED"});
    c["STOP"] = Body({"\tgoto\tQLX_STOP"}, {"QLX_STOP_USED"});
    c["CLEAR"] = Body({"\tcall\tQLX_CLEAR"}, {"QLX_CLEAR_USED"});
    c["MOVE"] = Unary(GenMove);
    AddOperators(c);
    AddPinsAndTiming(c);
    // Assembler routines and inline assembler blocks must leave BSR 0, as the macros do.
    c["CALL"] = Body({"\tQL?RCALL\tLabel"});
    c["ASM"] = Body({"; inline assembler follows; BSR is 0"});
    c["ENDASM"] = Body({"; inline assembler ends; it must leave BSR 0"});
    AddArrays(c);
    AddTables(c);
    AddMemory(c);
    // The command groups the PIC18 library implements, one source file each.
    isa.addGroups = [](std::vector<MacroFamily>& t) {
        // AddSharedGroups disables unported families only among those it appended itself, so the
        // hardware families, HPWM for one, keep their generators though its list does not name
        // them.
        AddSharedGroups(t);
        AddHardwareCommands(t);
    };
    return isa;
}

std::string MacroFileText() { return genmac::MacroFileText(Pic18()); }

}  // namespace genmac::pic18
