// Test support for the lexer: runs nextToken over a text (through a temporary file and a
// SourceScanner, as a parse run does) and records every token with its value and line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/Keywords.h"
#include "frontend/Lexer.h"
#include "frontend/TokenNumbers.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx::test {

struct LexedToken {
    int token = 0;
    uint32_t n = 0;
    Symbol* sym = nullptr;
    bool hasString = false;
    std::string str;  // the STRING value, copied before it is freed
    int line = 0;     // the scanner's line when the token was returned
};

class LexerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllState();
        ASSERT_EQ(LoadKeywordTables(), 0);
        g_writer.AttachMessages(messages.get());
        g_ctx.nPass = 1;  // Pass 2, where the lexer reports
    }
    void TearDown() override { ResetAllState(); }

    // All tokens up to and including the end (0) or an abort (negative).
    std::vector<LexedToken> Lex(const std::string& text, const std::string& prefix = {}) {
        TempStream in(text);
        SourceScanner scanner;
        scanner.inputFile = in.get();
        if (!prefix.empty()) scanner.setPrefix(prefix);
        std::vector<LexedToken> out;
        for (int guard = 0; guard < 10000; ++guard) {
            TokenValue v;
            LexedToken t;
            t.token = nextToken(scanner, v);
            t.n = v.n;
            t.sym = v.sym;
            t.line = scanner.line;
            if (v.str != nullptr) {
                t.hasString = true;
                t.str = *v.str;
            }
            out.push_back(t);
            if (t.token <= 0) break;
        }
        return out;
    }

    static std::vector<int> Tokens(const std::vector<LexedToken>& lexed) {
        std::vector<int> codes;
        for (const LexedToken& t : lexed) codes.push_back(t.token);
        return codes;
    }

    TempStream messages;
};

}  // namespace qlx::test
