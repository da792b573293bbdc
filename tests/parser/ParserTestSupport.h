// Test support for the parser: a parse run over a program text with the keyword tables loaded,
// messages captured, raw-text reductions recorded, and the productions reduced traced by their
// numbers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/Keywords.h"
#include "frontend/ParseRun.h"
#include "frontend/TokenNumbers.h"
#include "parser/ParserProbes.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx::test {

// The production numbers in the order the productions are written in the grammar source: each
// production carries its number as a comment of its own, /* N */.
inline std::vector<int> ProductionNumbersInSourceOrder() {
    std::ifstream in(std::string(QLX_SOURCE_DIR) + "/parser/grammar.y");
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const size_t first = source.find("\n%%\n");
    const size_t second = source.find("\n%%\n", first + 1);
    if (first == std::string::npos || second == std::string::npos) return {};
    const std::string rules = source.substr(first, second - first);
    std::vector<int> numbers;
    const std::regex comment(R"(/\*\s*(\d+)\s*\*/)");
    for (std::sregex_iterator it(rules.begin(), rules.end(), comment), end; it != end; ++it)
        numbers.push_back(std::stoi((*it)[1]));
    return numbers;
}

struct RawReduction {
    int production = 0;
    bool lookaheadHeld = false;
    std::string text;  // the raw text read at the reduction
};

class ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllState();
        ASSERT_EQ(LoadKeywordTables(), 0);
        g_writer.AttachMessages(messages_.get());
        // Names a program would declare; the declarations themselves act in later work.
        for (const char* name : {"X", "Y", "Z", "I", "A", "B", "C", "P", "M", "TV", "ARR", "W0"})
            Declare(name, TK_VARNAME);
        for (const char* name : {"LOOP", "LBL", "DONE"}) Declare(name, TK_LABELNAME);
        Declare("K", TK_CONNAME);
        Declare("S", TK_SYMNAME);
        Declare("TBL", TK_DATALABEL);
        Declare("LCD_DREG", TK_DEFNAME);
        numbers_ = ProductionNumbersInSourceOrder();
        parser::SetReductionTrace([this](int position) {
            reduced_.push_back(position >= 1 && position <= static_cast<int>(numbers_.size())
                                   ? numbers_[static_cast<size_t>(position - 1)]
                                   : -position);
        });
        // Reads the raw text as the actions of these productions do (for INCLUDE, the rest of
        // its line, which the action leaves to the lexer). The text is then pushed back, so
        // that the action itself reads it again; what INCLUDE's probe read stays consumed.
        parser::SetRawTextProbe([this](int production, SourceScanner& scanner, bool held) {
            RawReduction r{production, held, {}};
            std::string consumed;
            if (production == 129) {
                scanner.readBlockUntilWord("ENDASM", r.text, 8192);
                consumed = r.text + "ENDASM";
            } else if (production == 232) {
                scanner.readUntilChar("\n", r.text, 1024);
                consumed = r.text;
            } else {
                scanner.readUntilChar("'\n", r.text, 2048);
                if (production != 126) consumed = r.text;
            }
            for (auto c = consumed.rbegin(); c != consumed.rend(); ++c) scanner.unput(*c);
            raw_.push_back(r);
        });
    }
    void TearDown() override {
        parser::SetRawTextProbe({});
        parser::SetReductionTrace({});
        g_ctx.pSource = nullptr;
        ResetAllState();
    }

    static void Declare(const char* name, int kind) {
        g_symbols.FindOrInsert(name, kind)->nKind = kind;
    }

    // One parse run over the text as file TEST.BAS; pass 0 is Pass 1, pass 1 is Pass 2. The
    // error count starts from 0 for each run, so that the error limit never ends one.
    int Parse(const std::string& text, int pass = 1) {
        g_writer.Reset();
        g_writer.AttachMessages(messages_.get());
        TempStream source(text);
        g_ctx.pSource = source.get();
        g_ctx.pszSource = "TEST.BAS";
        g_ctx.nPass = pass;
        reduced_.clear();
        raw_.clear();
        messageStart_ = messages_.Contents().size();
        int result = runParse(g_ctx);
        g_ctx.pSource = nullptr;
        return result;
    }

    // The messages of the last parse run.
    std::string Messages() const { return messages_.Contents().substr(messageStart_); }

    // The messages of the last parse run that the grammar's error productions give; the
    // semantic actions' own messages (undeclared names, commands, ...) are left out.
    std::string GrammarMessages() const {
        static const std::vector<std::string> kGrammarTexts = {
            "Syntax error.", "Bad expression.", "Expected ']'.", "Expected '['.", "Bad data type.",
            "Bad BANK number.", "LIBRARY, Bad parameter.", "Bad parameter to LIST command.",
            "Bad comparison operator.", "Bad constant predicut.", "Bad BANK statement.",
            "EEPROM statement.", "I2CREAD", "I2CWRITE"};
        std::string all = Messages(), kept;
        size_t start = 0;
        while (start < all.size()) {
            size_t next = all.find('\n', start + 1);
            if (next == std::string::npos) next = all.size();
            const std::string message = all.substr(start, next - start);
            const size_t text = message.find(": ");
            if (text != std::string::npos)
                for (const std::string& t : kGrammarTexts)
                    if (message.compare(text + 2, std::string::npos, t) == 0) kept += message;
            start = next;
        }
        return kept;
    }

    // The statement error as it appears in the message stream.
    static std::string ErrorAt(int line, const std::string& message) {
        return "\nTEST.BAS\tERROR Line " + std::to_string(line) + ": " + message;
    }

    bool Reduced(int production) const {
        for (int p : reduced_)
            if (p == production) return true;
        return false;
    }

    // Whether any production with the error token was reduced: recovery happened.
    bool Recovered() const {
        for (int p : {4, 7, 28, 29, 122, 123, 130, 136, 146, 179, 223, 225, 366, 406, 418, 440})
            if (Reduced(p)) return true;
        return false;
    }

    // The productions among `wanted` in the order they were reduced.
    std::vector<int> ReducedAmong(const std::vector<int>& wanted) const {
        std::vector<int> out;
        for (int p : reduced_)
            for (int w : wanted)
                if (p == w) out.push_back(p);
        return out;
    }

    std::vector<int> numbers_;
    std::vector<int> reduced_;
    std::vector<RawReduction> raw_;

private:
    TempStream messages_;
    size_t messageStart_ = 0;
};

}  // namespace qlx::test
