// Test fixture for the memory layout: a clean compile state with the writer's output and
// messages in temporary files, and helpers that set symbols up as declarations leave them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx::test {

class MemoryTest : public ::testing::Test {
protected:
    // Also called by table-driven tests before each case: a clean state and empty streams.
    void SetUp() override {
        ResetAllState();
        outputStream = std::make_unique<TempStream>();
        messageStream = std::make_unique<TempStream>();
        g_writer.AttachOutput(outputStream->get());
        g_writer.AttachMessages(messageStream->get());
        g_ctx.nPass = 1;
    }
    std::string Output() const { return outputStream->Contents(); }
    std::string Messages() const { return messageStream->Contents(); }
    void TearDown() override { ResetAllState(); }

    // A variable as VAR declares it: dimension, placement and SYSTEM.
    static Symbol& Var(const std::string& name, uint32_t type, int count = 1, int bank = -1, int addr = -1,
                       bool system = false) {
        Symbol* s = g_symbols.FindOrInsert(name, VARNAME);
        s->nKind = VARNAME;
        s->nFlags = type | (count > 1 ? FLAG_ARRAY : 0) | (system ? FLAG_SYSTEM : 0);
        s->nCount = count;
        s->nBank = bank;
        s->nAddr = addr;
        return *s;
    }

    // An alias of `target` with the target's flags plus FLAG_ALIAS, as the alias statement
    // leaves it.
    static Symbol& Alias(const std::string& name, Symbol* target, uint32_t flags, int byteOff = 0, int bitOff = 0) {
        Symbol* s = g_symbols.FindOrInsert(name, VARNAME);
        s->nKind = VARNAME;
        s->nFlags = flags;
        s->nCount = target ? target->nCount : 0;
        s->pAlias = target;
        s->nByteOff = byteOff;
        s->nBitOff = bitOff;
        s->nBank = -1;
        s->nAddr = -1;
        return *s;
    }

    // The implicit alias that a modifier such as ".HIGHBYTE" creates on a variable.
    static Symbol& ModifierAlias(Symbol& var, const std::string& modifier, uint32_t type, int byteOff, int bitOff) {
        Symbol& s = Alias(var.pszName + modifier, &var, type | FLAG_ALIAS, byteOff, bitOff);
        s.nCount = 0;
        s.bModAlias = 1;
        return s;
    }

    static Symbol& Con(const std::string& name, uint32_t flags, uint16_t value) {
        Symbol* s = g_symbols.FindOrInsert(name, CONNAME);
        s->nKind = CONNAME;
        s->nFlags = flags;
        s->wValue = value;
        return *s;
    }

    std::unique_ptr<TempStream> outputStream;
    std::unique_ptr<TempStream> messageStream;
};

// A name padded as "%-16s" pads it.
inline std::string Pad(std::string name) {
    if (name.size() < 16) name.resize(16, ' ');
    return name;
}

// "\n" + prefix + padded name + "\t\tEQU\t" + value: the EQU lines of the RAM section.
inline std::string Equ(const std::string& prefix, const std::string& name, const std::string& value) {
    return "\n" + prefix + Pad(name) + "\t\tEQU\t" + value;
}

}  // namespace qlx::test
