// Operands of the generated macro lines: kind letters, operand texts, the argument stack of
// a command macro, operator macro names, type sizes and the record of used macro names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/TreeNode.h"

namespace qlx {

// "B" byte, "W" word, "T" bit, "C" constant, "L" label.
char OperandKind(const TreeNode* node);
// The operand's text as written into a macro line.
std::string OperandText(const TreeNode* node);
// Writes the operand's text to the output.
void PrintOperand(const TreeNode* node);

// The operands of one command macro (or one DATA/EEPROM line), last pushed on top.
struct ArgumentEntry {
    std::string text;
    char kind = 0;
    uint8_t mod = 0;  // the low byte of the node's nMod; 0 for temporaries and labels
};

class ArgumentStack {
public:
    static constexpr int kCapacity = 127;

    void Clear() { entries.clear(); }
    // Raises "Argument Stack overflow." at the node's line when the stack is full.
    void Push(const TreeNode* node, ArgumentEntry entry);
    int Size() const { return static_cast<int>(entries.size()); }
    bool Empty() const { return entries.empty(); }
    // Entry 0 is the top of the stack (the last pushed).
    const ArgumentEntry& FromTop(int index) const { return entries[entries.size() - 1 - index]; }

private:
    std::vector<ArgumentEntry> entries;
};

extern ArgumentStack g_argumentStack;

// Puts the operand's text, letter and modifier byte on g_argumentStack.
void PushOperand(const TreeNode* node);

// The macro base name of an operator kind.
const char* OpName(int nOp);
// Records the macro name as used for the Macro Pass.
void RegisterMacro(const std::string& name);
// Element size in bytes of a type: 1 for bit and byte, 2 for word.
int CGTypeSize(uint32_t type);

}  // namespace qlx
