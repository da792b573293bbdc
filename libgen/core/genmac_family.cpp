// genmac_family.cpp: building macro families and writing their blocks: one block per
// combination of operand kinds, each ending with the marks of the routines it uses.
#include "libgen/core/genmac_family.h"

#include <set>
#include <stdexcept>

namespace genmac {

// Turns a table of macro families into the text of a macro file. Fixed, Command and Operator fill
// in MacroFamily values; WriteBlocks goes over the table twice, first collecting the block names
// of the families that have a generator, then writing the blocks. For each combination of kinds,
// FamilyBlocks names the operands, runs the generator to fill the body and has Block format the
// result. The set of written names is shared by the whole second pass, so a clash is found
// wherever the two families stand in the table.
MacroFamily Fixed(const std::string& name, std::vector<std::string> signature, Lines body,
                  std::vector<std::string> used) {
    MacroFamily f;
    f.name = name;
    f.signature = std::move(signature);
    f.gen = [body = std::move(body)](const std::vector<Operand>&, Lines& out) {
        out.insert(out.end(), body.begin(), body.end());
        return true;
    };
    f.used = std::move(used);
    f.backToBank0 = false;
    return f;
}

MacroFamily Command(const std::string& name, std::vector<std::string> signature, Generator gen,
                    std::vector<std::string> used) {
    MacroFamily f;
    f.name = name;
    f.signature = std::move(signature);
    f.gen = std::move(gen);
    f.used = std::move(used);
    return f;
}

MacroFamily Operator(const std::string& name, std::vector<std::string> signature, Generator gen,
                     std::vector<std::string> used) {
    MacroFamily f = Command(name, std::move(signature), std::move(gen), std::move(used));
    f.naming = Naming::Operator;
    return f;
}

// Starts from one empty string and extends it position by position, so {"BW", "CL"} gives BC, BL,
// WC, WL. An empty signature keeps the empty string and still yields one block, named NAME?.
std::vector<std::string> KindCombinations(const std::vector<std::string>& signature) {
    std::vector<std::string> combos = {""};
    for (const std::string& set : signature) {
        std::vector<std::string> next;
        for (const std::string& prefix : combos)
            for (char k : set) next.push_back(prefix + k);
        combos = std::move(next);
    }
    return combos;
}

namespace {

std::vector<Operand> Operands(Naming naming, const std::string& kinds) {
    std::vector<Operand> ops;
    int labels = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const char k = kinds[i];
        if (k == 'L') {
            ++labels;
            // Only commands number their labels, from the second on: kinds BLL give Bin1, Label
            // and Label2.
            ops.push_back(LabelOperand(naming == Naming::Command && labels > 1 ? std::to_string(labels) : ""));
            continue;
        }
        switch (naming) {
            case Naming::Operator:
                // The last position is the result: kinds BWT give Bin1, Win2 and the pair Regout,
                // Bitout. When a label stands last, as in BWL, no operand is named out.
                ops.push_back(MakeOperand(k, i + 1 < kinds.size() ? "in" + std::to_string(i + 1) : "out"));
                break;
            case Naming::Move:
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
    for (const Operand& op : ops)
        for (const std::string& p : op.params) params += (params.empty() ? "" : ", ") + p;
    std::string text = name + "\tmacro" + (ops.empty() ? "" : "\t" + params) + "\n";
    for (const std::string& line : body) text += line + "\n";
    text += "\tendm\n";
    // The marks stand after endm, so they are set when the block itself is assembled, not at each
    // expansion of the macro.
    for (const std::string& u : used) text += u + " = 1\n";
    text += "ENDMOD\n";
    return text;
}

// The blocks of one family. A name met before (two families giving the same block) stops
// the generator: the assembler would take the second definition as an error. A reserved
// family leaves out the names that `implemented` (the blocks of families with code) holds.
std::string FamilyBlocks(const MacroFamily& f, const std::set<std::string>& implemented,
                         std::set<std::string>& written) {
    std::string text;
    for (const std::string& kinds : KindCombinations(f.signature)) {
        const std::string name = f.name + "?" + kinds;
        // Must come before the insert below, or the skipped name would count as written and the
        // implemented family's block would throw.
        if (!f.gen && implemented.count(name)) continue;
        if (!written.insert(name).second) throw std::logic_error("macro " + name + " defined twice");
        const std::vector<Operand> ops = Operands(f.naming, kinds);
        Lines body;
        if (f.gen && f.gen(ops, body)) {
            if (f.backToBank0) body.push_back("\tQL?B0");
            std::vector<std::string> used = f.used;
            if (f.usedBy)
                for (std::string& u : f.usedBy(ops)) used.push_back(std::move(u));
            text += Block(name, ops, body, used);
        } else {
            // Lines the generator added before it returned false are dropped, and the family's
            // marks are left out.
            text += Block(name, ops, {"\terror\t\"macro " + name + " not implemented by the library yet\""}, {});
        }
    }
    return text;
}

}  // namespace

std::string WriteBlocks(const std::string& header, const std::vector<MacroFamily>& table) {
    std::string text = header;
    std::set<std::string> implemented;
    // Collected before any block is written, since a reserved family may precede the implemented
    // one. Generators are not run here, so kinds they refuse count as implemented too.
    for (const MacroFamily& f : table)
        if (f.gen)
            for (const std::string& kinds : KindCombinations(f.signature)) implemented.insert(f.name + "?" + kinds);
    std::set<std::string> written;
    for (const MacroFamily& f : table) text += FamilyBlocks(f, implemented, written);
    return text;
}

}  // namespace genmac
