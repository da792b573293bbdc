// genmac_table.cpp: the enhanced 14-bit code of the shared macro families (control flow, moves,
// operators, pins and timing, arrays, tables, memory), the command groups, and QLX14E.MAC's
// header.
#include "libgen/pic14e/genmac_table.h"

#include <set>

#include "libgen/pic14e/genmac_groups.h"

namespace genmac {

namespace {

// A two-operand operator done by a library routine: inputs in QLX_R0 and QLX_R1, the result
// in work register `result`.
FamilyCode Routine2(const std::string& entry, const std::string& result, std::vector<std::string> used) {
    // The lambda captures entry and result by value, because it runs long after this function has
    // returned. The destination is the third operand, o[2].
    return {[entry, result](const std::vector<Operand>& o, Lines& out) {
                GenRoutine(entry, result, {o[0], o[1]}, o[2], out);
                return true;
            },
            std::move(used)};
}

// The one-operand counterpart of Routine2: the single input is o[0], so the destination moves up
// to o[1]. The result register has to be the one in which the library routine leaves its answer,
// and that differs between routines.
FamilyCode Routine1(const std::string& entry, const std::string& result, std::vector<std::string> used) {
    return {[entry, result](const std::vector<Operand>& o, Lines& out) {
                GenRoutine(entry, result, {o[0]}, o[1], out);
                return true;
            },
            std::move(used)};
}

// Fills the map with the operator families. Binary and Unary wrap a generator taking operands, a
// destination and the output lines; Routine2 and Routine1 wrap a library call together with the
// flags that select it.
void AddOperators(std::map<std::string, FamilyCode>& c) {
    // Bitwise and logical operators: the operation, and whether y is taken complemented.
    struct BitOperator {
        const char* name;
        const char* op;
        // The complement is applied to y before the operation, not to the result. With x = 12 and
        // y = 10, the low four bits of NAND are 1100 and 0101 = 0100, where complementing the
        // result would give 0111.
        bool negateY;
        // Selects GenLogical, which works on truth values, instead of GenBitwise, which combines
        // the operands bit by bit.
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
        // The closures below run after this loop has ended, so they capture their own copies of
        // the operation and the flag.
        const std::string op = b.op;
        const bool negate = b.negateY;
        if (b.logical)
            c[b.name] = Binary([op, negate](const Operand& x, const Operand& y, const Operand& d, Lines& out) {
                GenLogical(op, negate, x, y, d, out);
            });
        else
            c[b.name] = Binary([op, negate](const Operand& x, const Operand& y, const Operand& d, Lines& out) {
                GenBitwise(op, negate, x, y, d, out);
            });
    }
    // Two bytes multiply in QLX_MUL8 (8 x 8 bits), the rest in QLX_MUL.
    c["MUL"] = {[](const std::vector<Operand>& o, Lines& out) {
                    GenMul(o[0], o[1], o[2], out);
                    return true;
                },
                {},
                [](const std::vector<Operand>& o) {
                    // The flag depends on the operand kinds and must name the routine GenMul calls
                    // for the same operands. A byte times a constant has kinds 'B' and 'C', so it
                    // selects QLX_MUL_USED, not the 8-bit routine.
                    return std::vector<std::string>{o[0].kind == 'B' && o[1].kind == 'B' ? "QLX_MUL8_USED" : "QLX_MUL_USED"};
                }};
    // MULHIGH and MULMID run the same multiplication as MUL and differ in which part of the 32-bit
    // product they read; this one takes the upper word.
    c["MULHIGH"] = Routine2("QLX_MUL", "QLX_R3", {"QLX_MUL_USED"});
    // Starting one byte into the product gives its bits 8 to 23. For $1234 * $5678 = $06260060,
    // MULMID yields $2600 and MULHIGH yields $0626.
    c["MULMID"] = Routine2("QLX_MUL", "QLX_R2 + 1", {"QLX_MUL_USED"});
    // Quotient and remainder come from one generator; mod tells it which of the two to deliver.
    for (bool mod : {false, true})
        c[mod ? "MOD" : "DIV"] = {[mod](const std::vector<Operand>& o, Lines& out) {
                                      GenDivMod(mod, o[0], o[1], o[2], out);
                                      return true;
                                  },
                                  {},
                                  [](const std::vector<Operand>& o) {
                                      // Whether a constant divisor needs the routine depends on
                                      // its value, which the assembler knows and this table does
                                      // not. An empty list therefore leaves the request to the
                                      // generated code; a kind accepted here without such a
                                      // request would leave the routine out of the program.
                                      if (DivisionMayBeInline(o[0], o[1], o[2])) return std::vector<std::string>{};
                                      return std::vector<std::string>{"QLX_DIV_USED"};
                                  }};
    AddShiftFamilies(kShift14e, c);
    c["MIN"] = Routine2("QLX_MIN", "QLX_R0", {"QLX_MIN_USED"});
    c["MAX"] = Routine2("QLX_MAX", "QLX_R0", {"QLX_MAX_USED"});
    // DIG selects two library parts. Without the second flag, a program that uses DIG but no
    // division would not get QLX_DIV from this macro.
    c["DIG"] = Routine2("QLX_DIG", "QLX_R0", {"QLX_DIG_USED", "QLX_DIV_USED"});
    c["REV"] = Routine2("QLX_REV", "QLX_R0", {"QLX_REV_USED"});
    for (const char* name : {"CMPEQ", "CMPNE", "CMPGE", "CMPLT", "CMPLE", "CMPGT"}) {
        const std::string cmp = name;
        c[cmp] = Binary([cmp](const Operand& x, const Operand& y, const Operand& d, Lines& out) {
            GenComparison(cmp, x, y, d, out);
        });
    }
    // NEXT and NEXTM pass on the generator's own answer instead of a fixed true: false reports
    // operand kinds that the loop step cannot handle.
    c["NEXT"] = {[](const std::vector<Operand>& o, Lines& out) { return GenNext(o[0], o[1], o[2], out); }, {}};
    c["NEXTM"] = {[](const std::vector<Operand>& o, Lines& out) { return GenNextm(o[0], o[1], o[2], out); }, {}};
    c["NOT"] = Unary(GenNot);
    c["UMINUS"] = Unary(GenUminus);
    c["ABS"] = Unary(GenAbs);
    c["LNOT"] = Unary(GenLnot);
    c["SQR"] = Routine1("QLX_SQR", "QLX_R1", {"QLX_SQR_USED"});
    c["DCD"] = Routine1("QLX_DCD", "QLX_R0", {"QLX_DCD_USED"});
    c["NCD"] = Routine1("QLX_NCD", "QLX_R4", {"QLX_NCD_USED"});
    c["SIN"] = Routine1("QLX_SIN", "QLX_R0", {"QLX_SIN_USED"});
    // COS has its own entry point but selects the sine flag, as both entries belong to one library
    // part.
    c["COS"] = Routine1("QLX_COS", "QLX_R0", {"QLX_SIN_USED"});
    // The single operand is the divisor. The dividend is the 32-bit product that the
    // multiplication routine left in the work registers, so nothing may overwrite them between the
    // two macros.
    c["DIV32"] = Routine1("QLX_DIV32", "QLX_R2", {"QLX_DIV32_USED"});
    // CMPT jumps to the label in o[1] when the value in o[0] is nonzero, CMPF when it is zero.
    for (bool whenTrue : {true, false})
        c[whenTrue ? "CMPT" : "CMPF"] = {[whenTrue](const std::vector<Operand>& o, Lines& out) {
                                             GenTruthJump(whenTrue, o[0], o[1], out);
                                             return true;
                                         },
                                         {}};
}

// Each pin action gets three entries, told apart by the operand kinds after the question mark: C
// for a constant pin number, T for a bit, BW for a number held in a byte or word.
void AddPinsAndTiming(std::map<std::string, FamilyCode>& c) {
    for (const char* action : {"HIGH", "LOW", "TOGGLE", "INPUT", "OUTPUT", "REVERSE"}) {
        const std::string name = action;
        c[name + "?C"] = {[name](const std::vector<Operand>& o, Lines& out) {
                              GenPinConst(name, o[0], out);
                              return true;
                          },
                          {}};
        c[name + "?T"] = {[name](const std::vector<Operand>& o, Lines& out) {
                              GenPinBit(name, o[0], out);
                              return true;
                          },
                          {}};
        // A pin number in a variable is known at run time only, so this form needs library code.
        // HIGH?BW, for instance, selects QLX_PINHIGH_USED and QLX_PINADR_USED, while the C and T
        // forms select nothing.
        c[name + "?BW"] = {[name](const std::vector<Operand>& o, Lines& out) {
                               GenPinVar(name, o[0], out);
                               return true;
                           },
                           {"QLX_PIN" + name + "_USED", "QLX_PINADR_USED"}};
    }
    c["PAUSE"] = {[](const std::vector<Operand>& o, Lines& out) {
                      GenPause(o[0], out);
                      return true;
                  },
                  {"QLX_PAUSE_USED"}};
    c["PAUSEUS"] = {[](const std::vector<Operand>& o, Lines& out) {
                        GenPauseUs(o[0], out);
                        return true;
                    },
                    {"QLX_PAUSEUS_USED"}};
    c["CLEARWDT"] = Body({"\tclrwdt"});
}

void AddArrays(std::map<std::string, FamilyCode>& c) {
    // The operands are value, array and index, in the order of the kinds in the AIN keys. One
    // generator serves all three keys and tells the cases apart by operand kind.
    const Generator store = [](const std::vector<Operand>& o, Lines& out) {
        GenArrayStore(o[0], o[1], o[2], out);
        return true;
    };
    // The order here is array, index and destination, so the index is the second kind in the AOUT
    // keys and not the third as in AIN.
    const Generator load = [](const std::vector<Operand>& o, Lines& out) {
        GenArrayLoad(o[0], o[1], o[2], out);
        return true;
    };
    c["AIN?BWTC,BW,BWTC"] = {store, {}};
    c["AIN?BWTC,T,C"] = {store, {}};
    // A bit array at a variable index needs QLX_ABIT to find the element's register and mask at
    // run time. With a constant index, as in the entry before, the assembler works out both, so no
    // flag is set.
    c["AIN?BWTC,T,BWT"] = {store, {"QLX_ABIT_USED"}};
    c["AOUT?BW,BWTC,BWT"] = {load, {}};
    c["AOUT?T,C,BWT"] = {load, {}};
    c["AOUT?T,BWT,BWT"] = {load, {"QLX_ABIT_USED"}};
}

// BRANCH's steps jump with the code page set, so BRANCHL is the same code.
void AddTables(std::map<std::string, FamilyCode>& c) {
    for (const char* name : {"BRANCH", "BRANCHL"})
        c[name] = {[](const std::vector<Operand>& o, Lines& out) {
                       GenBranch(o[0], o[1], o[2], out);
                       return true;
                   },
                   {}};
    // Each of these writes one step of the preceding BRANCH or BRANCHL. The steps must follow that
    // command in label order, since the index counts them.
    for (const char* name : {"BRGOTO", "BRLGOTO"})
        c[name] = {[](const std::vector<Operand>& o, Lines& out) {
                       GenBranchStep(o[0], out);
                       return true;
                   },
                   {}};
    const Generator lookup = [](const std::vector<Operand>& o, Lines& out) {
        GenLookup(o[0], o[1], o[2], o[3], out);
        return true;
    };
    // LOOKUP and LOOKUP2 lay out their values differently, so each has its own step macro: LURET
    // belongs to LOOKUP and LU2RET to LOOKUP2. Changing one generator of a pair means checking the
    // other.
    c["LOOKUP"] = {[](const std::vector<Operand>& o, Lines& out) {
                       GenLookupTable(o[0], o[1], o[2], o[3], out);
                       return true;
                   },
                   {}};
    c["LOOKUP2"] = {lookup, {}};
    c["LOOKDOWN"] = {[](const std::vector<Operand>& o, Lines& out) {
                         // Plain LOOKDOWN searches for equality, which is comparison code 0.
                         GenLookdown(o[0], o[1], o[2], "0", o[3], out);
                         return true;
                     },
                     {}};
    c["LOOKDOWN2"] = {[](const std::vector<Operand>& o, Lines& out) {
                          // The comparison code is an extra operand here, passed on as text from
                          // o[3], which moves the destination to o[4].
                          GenLookdown(o[0], o[1], o[2], o[3].ref, o[4], out);
                          return true;
                      },
                      {}};
    const Generator lookupStep = [](const std::vector<Operand>& o, Lines& out) {
        GenLookupStep(o[0], out);
        return true;
    };
    const Generator lookdownStep = [](const std::vector<Operand>& o, Lines& out) {
        GenLookdownStep(o[0], out);
        return true;
    };
    c["LURET"] = {[](const std::vector<Operand>& o, Lines& out) {
                      GenLookupTableStep(o[0], out);
                      return true;
                  },
                  {}};
    c["LU2RET"] = {lookupStep, {}};
    // Both search commands can share one step, because the command itself has already fixed the
    // comparison code.
    c["LDRET"] = {lookdownStep, {}};
    c["LD2RET"] = {lookdownStep, {}};
}

void AddMemory(std::map<std::string, FamilyCode>& c) {
    c["READ"] = {[](const std::vector<Operand>& o, Lines& out) {
                     GenRead(o[0], o[1], out);
                     return true;
                 },
                 {"QLX_EEREAD_USED"}};
    c["WRITE"] = {[](const std::vector<Operand>& o, Lines& out) {
                      GenWrite(o[0], o[1], out);
                      return true;
                  },
                  {"QLX_EEWRITE_USED"}};
    c["PEEK"] = {[](const std::vector<Operand>& o, Lines& out) {
                     GenPeek(o[0], o[1], out);
                     return true;
                 },
                 {}};
    c["POKE"] = {[](const std::vector<Operand>& o, Lines& out) {
                     GenPoke(o[0], o[1], out);
                     return true;
                 },
                 {}};
    c["RANDOM"] = {[](const std::vector<Operand>& o, Lines& out) {
                       // RANDOM has one operand, which is both the seed it reads and the place of
                       // the new value.
                       GenRandom(o[0], out);
                       return true;
                   },
                   {"QLX_RANDOM_USED"}};
    c["SWAP"] = {[](const std::vector<Operand>& o, Lines& out) {
                     GenSwap(o[0], o[1], out);
                     return true;
                 },
                 {}};
}

}  // namespace

Isa Pic14e() {
    Isa isa;
    isa.header =
        "; QLX14E.MAC: macro file of QLX for the enhanced 14-bit PIC parts (12F1822, 16F1825, ...).\n"
        "; Written by the build (libgen/pic14e) from its table; change the generator, not this file.\n"
        "; Each block runs from the line naming a macro to its ENDMOD line; the compiler copies\n"
        "; the blocks of the macros a program uses. NAME_USED lines select library routines.\n"
        "; Between two macros the bank is 0; every macro leaves it so.\n\n";
    // This has to be a reference: the helpers below write through it into the returned isa.
    // Assigning a key twice would silently replace the earlier code.
    std::map<std::string, FamilyCode>& c = isa.code;
    // Control flow.
    c["LABEL"] = Body({"Label"});
    c["GOTO"] = Body({"\tQL?GOTO\tLabel"});
    c["GOSUB"] = Body({"\tQL?CALL\tLabel"});
    c["RETURN"] = Body({"\treturn"});
    // END and STOP jump to their library code and do not come back, whereas CLEAR is a call, after
    // which the program goes on.
    c["END"] = Body({"\tQL?GOTO\tQLX_END"}, {"QLX_END_USED"});
    c["STOP"] = Body({"\tQL?GOTO\tQLX_STOP"}, {"QLX_STOP_USED"});
    c["CLEAR"] = Body({"\tQL?CALL\tQLX_CLEAR"}, {"QLX_CLEAR_USED"});
    c["MOVE"] = Unary(GenMove);
    AddOperators(c);
    AddPinsAndTiming(c);
    // Calls of assembler routines and inline assembler blocks: the routine and the block must
    // leave bank 0 selected, as the macros do.
    c["CALL"] = Body({"\tQL?CALL\tLabel"});
    c["ASM"] = Body({"; inline assembler follows; bank 0 is selected"});
    c["ENDASM"] = Body({"; inline assembler ends; it must leave bank 0 selected"});
    AddArrays(c);
    AddTables(c);
    AddMemory(c);
    // The command groups of the library, one source file each (genmac_groups.h).
    // A group whose routines are not written for this core yet keeps its names, and each block
    // stops the assembly (a generator that refuses every operand kind; it still takes the place
    // of the reserved block of the same name).
    // Every group but the on-chip peripherals is written for this core (QLX14SER.LIB ...
    // QLX14X10.LIB, shared with the 14-bit core); of that group all but USB (QLX14EHW.LIB).
    static const std::set<std::string> kPorted = {"ONINT",  "ICALL",    "RESUME",   "IENABLE", "ENABLE", "IDISABLE",
                                                  "DISABLE", "DENABLE", "DDISABLE", "ONDEBUG", "DCALL", "ADCIN", "HPWM",
                                                  "READCODE", "PEEKCODE", "WRITECODE", "ERASECODE", "ORG", "POKECODE"};
    // This runs later, when the shared table is built, and appends to it. It needs no capture,
    // since kPorted is static and outlives this function.
    isa.addGroups = [](std::vector<MacroFamily>& t) {
        AddSerialOutput(t);
        AddSerialInput(t);
        AddTimedCommands(t);
        AddClockedSerial(t);
        AddOneWire(t);
        AddX10(t);
        // Marks where the hardware families begin, so AddHardwareCommands must stay last: a group
        // added after it would be checked against kPorted too. If 40 families exist here and 25
        // are appended, the loop visits 40 to 64.
        const size_t ported = t.size();
        AddHardwareCommands(t);
        for (size_t i = ported; i < t.size(); ++i) {
            if (kPorted.count(t[i].name)) continue;
            t[i].gen = [](const std::vector<Operand>&, Lines&) { return false; };
            // A refused family must select no library routine either, because none is written for
            // it on this core.
            t[i].used.clear();
        }
    };
    return isa;
}

// The argument picks the shared overload that takes an Isa, so this function does not call itself.
std::string MacroFileText() { return genmac::MacroFileText(Pic14e()); }

}  // namespace genmac
