// The declaration statements and the statement actions run through both passes: the exact
// text of every message, the pass that gives it, whether the source line is echoed after it,
// and what the declarations leave in the symbol table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "driver/GlobalState.h"
#include "frontend/Keywords.h"
#include "frontend/ParseRun.h"
#include "memory/DefineTable.h"
#include "memory/EepromTable.h"
#include "support/TempFile.h"
#include "symbols/SymbolTable.h"

namespace qlx {
namespace {

// One row is one program that gives a single message in a single pass. The rows are filled by
// position, so a new or moved field means every table row has to change with it.
struct MessageCase {
    const char* program;
    int pass;          // 1 or 2: the only pass that gives the message
    int line;
    const char* text;  // the whole message after the line number
    bool echoed;       // the source line follows the message
};

// Pass 1 and Pass 2 over one program as file TEST.BAS, as the compile entry runs them, with
// the verbose bit on so that echoed source lines show on the standard output.
class TwoPassTest : public ::testing::Test {
protected:
    // Run returns one of these for each pass it ran, in order. Index 0 is Pass 1 for a full run,
    // but Pass 2 when the run starts with firstPass 1.
    struct PassOutput {
        std::string messages;
        std::string echo;  // what the pass printed on the standard output
    };

    // The compile state is global and would carry over from one test to the next, so it is reset
    // before the keyword tables are loaded on top of it.
    void SetUp() override {
        ResetAllState();
        ASSERT_EQ(LoadKeywordTables(), 0);
    }
    // Some tests point g_ctx.pSource at a stream local to the test body. That stream is already
    // closed when this runs, so the pointer is dropped before the reset.
    void TearDown() override {
        g_ctx.pSource = nullptr;
        ResetAllState();
    }

    // Runs the passes from `firstPass` (0 for Pass 1, 1 to run Pass 2 alone) over the program.
    std::vector<PassOutput> Run(const std::string& program, int firstPass = 0) {
        test::TempStream source(program);
        test::TempStream& messages = messages_;
        // The messages go to a member stream, not a local one, so a test can still read them after
        // a fatal error has left Run.
        g_writer.AttachMessages(messages.get());
        g_ctx.wFlags = FLAG_FOLD_CONSTANTS | FLAG_VERBOSE;
        g_ctx.pszSource = "TEST.BAS";
        std::vector<PassOutput> out;
        // The message stream is not emptied between runs, since CheckCases resets only the compile
        // state. Starting at its present length keeps the text of earlier runs out of this run's
        // first pass.
        size_t seen = messages.Contents().size();
        for (int pass = firstPass; pass < 2; ++pass) {
            // The pass before has read the stream to its end. The rewind goes back to the start
            // and also clears the end-of-file mark.
            std::rewind(source.get());
            g_ctx.pSource = source.get();
            // nPass counts from 0, so 0 is Pass 1 and 1 is Pass 2, while MessageCase::pass counts
            // from 1.
            g_ctx.nPass = pass;
            ::testing::internal::CaptureStdout();
            PassOutput o;
            // A fatal error must not leave the capture open, because googletest allows only one
            // capture of the standard output at a time and the next Run would abort. The captured
            // text is discarded here, and the error is passed on for the test to expect.
            try {
                runParse(g_ctx);
            } catch (const FatalError&) {
                std::fflush(stdout);
                ::testing::internal::GetCapturedStdout();
                // The source stream is destroyed as the exception leaves this function, so the
                // global pointer to it is cleared first.
                g_ctx.pSource = nullptr;
                g_writer.AttachMessages(nullptr);
                throw;
            }
            // Text still in the stdio buffer belongs to this pass, so it is pushed out before the
            // capture ends.
            std::fflush(stdout);
            o.echo = ::testing::internal::GetCapturedStdout();
            const std::string all = messages.Contents();
            // The stream holds the text of all passes so far, and only the part after `seen` is
            // new. If Pass 1 wrote 40 characters, Pass 2's messages start at offset 40.
            o.messages = all.substr(seen);
            seen = all.size();
            out.push_back(o);
        }
        g_ctx.pSource = nullptr;
        g_writer.AttachMessages(nullptr);
        return out;
    }

    // Every message the fixture's runs gave so far.
    test::TempStream messages_;

    // A message starts with a line break and has none at its end, so two expected errors can
    // simply be joined with +. The file name has to match the pszSource that Run sets.
    static std::string Error(int line, const std::string& text) {
        return "\nTEST.BAS\tERROR Line " + std::to_string(line) + ": " + text;
    }
    static std::string SourceLine(const std::string& program, int line) {
        size_t start = 0;
        for (int i = 1; i < line; ++i) start = program.find('\n', start) + 1;
        return program.substr(start, program.find('\n', start) - start);
    }
    static std::string Echo(const std::string& program, int line) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", line);
        return "\nLine " + std::string(number) + ":\t" + SourceLine(program, line);
    }

    // Each case in a fresh compile state: one message, in its pass only, echoed or not.
    void CheckCases(const MessageCase* begin, const MessageCase* end) {
        for (const MessageCase* c = begin; c != end; ++c) {
            // All rows share one test, so the trace is what names the failing program in the
            // output.
            SCOPED_TRACE(c->program);
            // googletest calls SetUp and TearDown once per test, not once per row. Calling them by
            // hand keeps symbols declared by one row from causing redefinitions in the next.
            TearDown();
            SetUp();
            const auto passes = Run(c->program);
            ASSERT_EQ(passes.size(), 2u);
            // For pass 1 the two indexes are 0 and 1, for pass 2 they are 1 and 0, so `other` is
            // the pass that must stay silent.
            const PassOutput& giving = passes[static_cast<size_t>(c->pass - 1)];
            const PassOutput& other = passes[static_cast<size_t>(2 - c->pass)];
            EXPECT_EQ(giving.messages, Error(c->line, c->text));
            EXPECT_EQ(other.messages, "");
            // A row with echoed false requires an empty echo, so an unexpected source line fails
            // the test just as a missing one does.
            EXPECT_EQ(giving.echo, c->echoed ? Echo(c->program, c->line) : "");
            EXPECT_EQ(other.echo, "");
        }
    }
};


// One message per program, in exactly one pass.
const MessageCase kDeclarationMessages[] = {
    {"X VAR BYTE\nX VAR WORD\n", 1, 2, "Redefinition of VAR.", true},
    {"X VAR BYTE\nX VAR WORD EXT\n", 1, 2, "Redefinition of VAR.", true},
    {"W VAR WORD\nA VAR W\nA VAR W\n", 1, 3, "Variable already an alias", true},
    {"Q VAR BYTE[0]\n", 1, 1, "Array dimension must be greater than 0.", true},
    {"Q VAR BYTE[2 - 3]\n", 1, 1, "Array dimension must be greater than 0.", true},
    {"W VAR WORD\nA VAR W SYSTEM\n", 2, 2, "Alias variable can not be SYSTEM.", true},
    {"X VAR 5\n", 2, 1, "Bad data type.", true},
    {"X VAR BYTE 3\n", 2, 1, "Bad Variable request address 3.", true},
    {"X VAR BYTE \"st\"\n", 2, 1, "Bad BANK number.", true},
    {"B VAR BYTE\nA VAR B.HIGHBYTE\n", 2, 2, "Bad variable size modifier: .HIGHBYTE.", true},
    {"K CON 1\nK CON 2\n", 1, 2, "Redefinition of CON K.", true},
    {"K CON 1\nK CON EXT\n", 1, 2, "Redefinition of CON K.", true},
    // Pass 1 cannot read the first line (L is still new there), so Pass 2 meets K new.
    {"K CON L\nL CON 1\n", 2, 1, "K is not a Constant.", true},
    {"K CON 5 BYTE\n", 2, 1, "Bad constant predicut.", true},
    {"Y VAR BYTE\nX VAR BYTE\nSYMBOL X = Y\n", 1, 3, "Redefinition of SYMBOL.", true},
    {"SYMBOL S = T\nSYMBOL T = 1\n", 2, 1, "S is not a Symbol.", true},
    {"loop:\nloop:\n", 1, 2, "Redefiniton of LABEL loop.", true},
    {"K CON IS\n", 2, 1, "Not a constant expression.", true},
    {"E CON EXT\nK CON E + 1\n", 2, 2, "Not a constant expression.", true},
};

// Statement actions.
const MessageCase kStatementMessages[] = {
    {"K CON 1\nK = 2\n", 2, 2, "Non-variable on left side of '='.", true},
    {"X VAR BYTE\nIF X\nENDIF\n", 2, 2, "Bad expression or missing THEN.", true},
    {"GOTO nowhere\n", 2, 1, "ID nowhere is not a LABEL.", true},
    {"GOSUB nowhere\n", 2, 1, "ID nowhere is not a LABEL.", true},
    {"X VAR BYTE\nIF X THEN nowhere\n", 2, 2, "ID nowhere is not a LABEL.", true},
    {"ON INTERRUPT GOTO nowhere\n", 2, 1, "ID nowhere is not a LABEL.", true},
    {"ON DEBUG GOTO nowhere\n", 2, 1, "ID nowhere is not a LABEL.", true},
    {"RESUME nowhere\n", 2, 1, "ID nowhere is not a LABEL.", true},
    {"X VAR BYTE\nSELECT CASE X\nCASE\nEND SELECT\n", 2, 3, "CASE without an expression.", true},
    {"GET 1, 2\n", 2, 1, "Command GET is not supported.", true},
    {"POLLWAIT\n", 2, 1, "Command POLLWAIT is not supported.", true},
    {"PAUSE )\n", 1, 1, "Bad expression.", true},
    {"ARR VAR BYTE[4]\nX VAR BYTE\nX = ARR[)]\n", 2, 3, "Bad array expression.", true},
    {"ARR VAR BYTE[4]\nX VAR BYTE\nX = ARR[1)\n", 2, 3, "Mismatched array delimeters [ )", false},
    {"W VAR WORD[2]\nA VAR BYTE\nA = W(1).HIGHBYTE\n", 2, 3,
     "This style array syntax not supported,\nmove the () offset to the end.", true},
    {"W VAR WORD[2]\nA VAR BYTE\nA = W(1).HIGHBYTE(0)\n", 2, 3, "Unsupported array syntax.", true},
    {"LIST 5\n", 2, 1, "Bad parameter to LIST command.", true},
    {"X VAR WORD\nX = 7 / 0\n", 2, 2, "Eval: Divide by Zero while constant folding.", true},
    {"K CON 7 / 0\n", 2, 1, "Eval: Divide by Zero while constant folding.", true},
    {"BANK0 $7F, $20\n", 2, 1, "BANK0 End (32) < Start (127).", true},
    {"BANK1 $40, $40\n", 2, 1, "BANK1 End (64) < Start (64).", true},
    {"32 64, 96\n", 2, 1, "Bad BANK statement.", true},
    {"EEPROM 10, 5\n", 2, 1, "EEPROM start (10) <= EEPROM end (5).", true},
    {"DATA BIT 5\n", 2, 1, "Bad DATA size modifier.", true},
    {"DATA BIT (5)\n", 2, 1, "Bad DATA size modifier.", true},
    {"T DATA 1\nDATA BIT T\n", 2, 2, "Bad DATA size override.", true},
    {"DATA 1, , 2\n", 2, 1, "Missing constant in list after comma.", false},
    {"EEPROM [, 3]\n", 2, 1, "Missing constant in list after comma.", false},
    {"DATA \"\"\n", 2, 1, "Empty string not allowed.", true},
    {"T DATA 1\nT DATA 2\n", 1, 2, "Redefinition of DATA T", true},
};


// The bounds come from the array itself, so a row added to the table is checked without a change
// here.
TEST_F(TwoPassTest, DeclarationMessagesTextPassAndEcho) {
    CheckCases(std::begin(kDeclarationMessages), std::end(kDeclarationMessages));
}

TEST_F(TwoPassTest, StatementMessagesTextPassAndEcho) {
    CheckCases(std::begin(kStatementMessages), std::end(kStatementMessages));
}

TEST_F(TwoPassTest, SymbolConstantIndexedBeforeItsStatement) {
    // Pass 1 meets the name still new; in Pass 2 it is a SYMBOL constant up to its statement.
    const std::string program = "X VAR BYTE\nX = S[1]\nSYMBOL S = 1\n";
    const auto passes = Run(program);
    EXPECT_EQ(passes[0].messages, Error(2, "Bad expression."));
    EXPECT_EQ(passes[1].messages, Error(2, "SYMBOL S is not a variable."));
    EXPECT_EQ(passes[1].echo, Echo(program, 2));
}

TEST_F(TwoPassTest, PlainPassTwoErrorsOfAliasesAreNotEchoed) {
    const std::string program = "ARR VAR BYTE[4]\nI VAR BYTE\nA VAR ARR[I]\n";
    const auto passes = Run(program);
    EXPECT_EQ(passes[0].messages, "");
    EXPECT_EQ(passes[1].messages,
              Error(3, "Variable offset not a constant.") + Error(3, "Bit array alias of a bit array not supported."));
    EXPECT_EQ(passes[1].echo, "");
}

TEST_F(TwoPassTest, FirstFormsMetOnlyInPassTwo) {
    // A DEFINE or SYMBOL statement whose name Pass 1 never declared.
    struct Case {
        const char* program;
        const char* text;
    } cases[] = {
        {"DEFINE OSC 4\n", "ID OSC is not a LABEL."},
        {"SYMBOL NEWS = 7\n", "NEWS is not a Symbol."},
        {"NEWC CON 3\n", "NEWC is not a Constant."},
        {"NEWD CON EXT\n", "NEWD is not a Constant."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TearDown();
        SetUp();
        // Starting at 1 skips Pass 1, so the names are still undeclared when Pass 2 reaches them.
        // The result has one element, and passes[0] is therefore the output of Pass 2.
        const auto passes = Run(c.program, 1);
        EXPECT_EQ(passes[0].messages, Error(1, c.text));
    }
}

// The expected warnings are written out in full because their beginnings differ: the ENDASM one
// has no file name before WARNING, the LIBRARY one has.
TEST_F(TwoPassTest, WarningsOfTheDirectives) {
    auto passes = Run("ENDASM\n");
    EXPECT_EQ(passes[0].messages, "");
    EXPECT_EQ(passes[1].messages, "\nWARNING Line 1: ENDASM with no Preceeding ASM statement.");

    TearDown();
    SetUp();
    // The first LIBRARY statement wins. The second only gives the warning, and both names keep
    // coming from "ONE", which has no extension and so gets .LIB and .MAC.
    passes = Run("LIBRARY \"ONE\"\nLIBRARY \"TWO\"\n");
    EXPECT_EQ(passes[1].messages, "\nTEST.BAS\tWARNING Line 2: LIBRARY: Command line overrides statement.");
    EXPECT_EQ(g_ctx.pszLibrary, "ONE.LIB");
    EXPECT_EQ(g_ctx.pszMacroFile, "ONE.MAC");

    TearDown();
    SetUp();
    // The directory part is dropped and a given extension is kept for the library, while the macro
    // file takes the same base name with .MAC.
    passes = Run("LIBRARY \"/some/dir/MINE.INC\"\n");
    EXPECT_EQ(passes[1].messages, "");
    EXPECT_EQ(g_ctx.pszLibrary, "MINE.INC");
    EXPECT_EQ(g_ctx.pszMacroFile, "MINE.MAC");
}

TEST_F(TwoPassTest, VariablesAndTheirPlacements) {
    Run("A VAR BYTE\nW VAR WORD[8] BANK1 SYSTEM\nF VAR BIT $30\nE VAR WORD EXT\nH VAR BYTE BANKA\n");
    const Symbol* a = g_symbols.Find("A");
    EXPECT_EQ(a->nKind, VARNAME);
    EXPECT_EQ(a->nFlags, TYPE_BYTE);
    EXPECT_EQ(a->nCount, 1);
    // -1 in nBank or nAddr means that the declaration gave no bank or no address. F below has an
    // address but no bank, and W a bank but no address.
    EXPECT_EQ(a->nBank, -1);
    EXPECT_EQ(a->nAddr, -1);
    EXPECT_EQ(a->nLine, 1);
    const Symbol* w = g_symbols.Find("W");
    EXPECT_EQ(w->nFlags, TYPE_WORD | FLAG_ARRAY | FLAG_SYSTEM);
    // The count is in elements, not bytes: WORD[8] gives 8.
    EXPECT_EQ(w->nCount, 8);
    EXPECT_EQ(w->nBank, 1);
    EXPECT_EQ(w->nAddr, -1);
    const Symbol* f = g_symbols.Find("F");
    EXPECT_EQ(f->nFlags, TYPE_BIT);
    EXPECT_EQ(f->nBank, -1);
    EXPECT_EQ(f->nAddr, 0x30);
    const Symbol* e = g_symbols.Find("E");
    EXPECT_EQ(e->nFlags, TYPE_WORD | FLAG_SYSTEM | FLAG_ALIAS);
    EXPECT_EQ(e->nCount, 2);
    // An EXT variable has no other symbol as its target, so its alias pointer refers to itself.
    // Code that follows pAlias until it is null would never finish on such a symbol.
    EXPECT_EQ(e->pAlias, e);
    const Symbol* h = g_symbols.Find("H");
    // BANKA is held as bank number 16, the same index its range has in g_bankRanges.
    EXPECT_EQ(h->nBank, 16);
    EXPECT_TRUE(g_ctx.bAccessBank);
}

TEST_F(TwoPassTest, AliasesTakeTheirTargetsAttributes) {
    Run("W VAR WORD\nHB VAR W.HIGHBYTE\nR VAR BYTE SYSTEM\nB0 VAR R.0\nARR VAR BYTE[10]\nE3 VAR ARR[3]\n"
        "A2 VAR HB\nSYMBOL S = W\n");
    const Symbol* w = g_symbols.Find("W");
    // Naming W.HIGHBYTE enters the dotted name as a symbol of its own. The chain is HB, then
    // W.HIGHBYTE, then W, with byte offset 1 stored in both aliases.
    const Symbol* high = g_symbols.Find("W.HIGHBYTE");
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->nKind, VARNAME);
    EXPECT_EQ(high->nFlags, TYPE_BYTE | FLAG_ALIAS);
    EXPECT_EQ(high->bModAlias, 1);
    EXPECT_EQ(high->pAlias, w);
    EXPECT_EQ(high->nByteOff, 1);
    const Symbol* hb = g_symbols.Find("HB");
    EXPECT_EQ(hb->nFlags, TYPE_BYTE | FLAG_ALIAS);
    EXPECT_EQ(hb->pAlias, high);
    EXPECT_EQ(hb->nByteOff, 1);
    EXPECT_EQ(hb->nBank, -1);
    EXPECT_EQ(hb->nAddr, -1);

    const Symbol* r0 = g_symbols.Find("R.0");
    ASSERT_NE(r0, nullptr);
    const Symbol* b0 = g_symbols.Find("B0");
    EXPECT_EQ(b0->nFlags, TYPE_BIT | FLAG_ALIAS);  // the target's SYSTEM is not taken over
    EXPECT_EQ(b0->pAlias, r0);
    EXPECT_EQ(b0->nBitOff, 0);
    EXPECT_EQ(b0->nByteOff, 0);

    const Symbol* e3 = g_symbols.Find("E3");
    // An alias of one element keeps the array flag and the full count of 10, not the 7 elements
    // left from there. Its offset is 3 because the elements are bytes, and it points straight to
    // ARR with no symbol in between.
    EXPECT_EQ(e3->nFlags, TYPE_BYTE | FLAG_ARRAY | FLAG_ALIAS);
    EXPECT_EQ(e3->nCount, 10);
    EXPECT_EQ(e3->nByteOff, 3);
    EXPECT_EQ(e3->pAlias, g_symbols.Find("ARR"));

    // An alias of an alias points to the intermediate name.
    EXPECT_EQ(g_symbols.Find("A2")->pAlias, hb);
    // With a variable on its right side, SYMBOL makes an alias just as VAR does. With a constant
    // it makes a CONNAME, as the next test shows.
    const Symbol* s = g_symbols.Find("S");
    EXPECT_EQ(s->nKind, VARNAME);
    EXPECT_EQ(s->pAlias, w);
    EXPECT_EQ(s->nFlags, TYPE_WORD | FLAG_ALIAS);
}

TEST_F(TwoPassTest, ConstantsAndSymbols) {
    Run("K CON 3 * 4 + 1\nKS CON $1234 SYSTEM\nKE CON EXT\nSYMBOL S = K << 2\nBIG CON 70000\n");
    const Symbol* k = g_symbols.Find("K");
    EXPECT_EQ(k->nKind, CONNAME);
    // The three flag values build on each other: SYSTEM adds 0x400 to the plain 0x804, and EXT
    // adds 0x200 to that.
    EXPECT_EQ(k->nFlags, 0x804u);
    EXPECT_EQ(k->wValue, 13);
    EXPECT_EQ(g_symbols.Find("KS")->nFlags, 0xC04u);
    EXPECT_EQ(g_symbols.Find("KS")->wValue, 0x1234);
    EXPECT_EQ(g_symbols.Find("KE")->nFlags, 0xE04u);
    EXPECT_EQ(g_symbols.Find("KE")->wValue, 0);
    const Symbol* s = g_symbols.Find("S");
    EXPECT_EQ(s->nKind, CONNAME);  // from its Pass 2 statement on
    EXPECT_EQ(s->nFlags, 0x804u);
    // K is 3 * 4 + 1 = 13, and 13 << 2 = 52.
    EXPECT_EQ(s->wValue, 52);
    // Values are kept in 16 bits, so 70000 becomes 70000 - 65536 = 4464.
    EXPECT_EQ(g_symbols.Find("BIG")->wValue, static_cast<uint16_t>(70000));
}

TEST_F(TwoPassTest, SymbolConstantIsASymbolAfterPassOne) {
    // Pass 1 alone: the SYMBOL constant is usable by the declarations after it.
    test::TempStream source("SYMBOL N = 6\nARR VAR BYTE[N]\n");
    g_ctx.pSource = source.get();
    g_ctx.pszSource = "TEST.BAS";
    g_ctx.nPass = 0;
    runParse(g_ctx);
    // After Pass 1 alone the kind is still SYMNAME. The change to CONNAME comes with the
    // statement's own turn in Pass 2.
    EXPECT_EQ(g_symbols.Find("N")->nKind, SYMNAME);
    EXPECT_EQ(g_symbols.Find("ARR")->nCount, 6);
}

TEST_F(TwoPassTest, DefineStoresItsTextInPassTwo) {
    Run("DEFINE OSC  20 ' the clock\nDEFINE EMPTY\nDEFINE LCD_DREG PORTB\n");
    const auto& defines = Defines();
    // Two passes have run but each DEFINE is stored once. Storing in both passes would give six
    // entries.
    ASSERT_EQ(defines.size(), 3u);
    EXPECT_EQ(defines[0].pName->pszName, "OSC");
    EXPECT_EQ(defines[0].pName->nKind, DEFNAME);
    // The text starts right after the name and stops before the comment's apostrophe. The blanks
    // in between are kept: two before the 20 and one after it.
    EXPECT_EQ(defines[0].text, "  20 ");
    EXPECT_EQ(defines[0].nLine, 1);
    EXPECT_EQ(defines[1].text, "");
    EXPECT_EQ(defines[2].text, " PORTB");
}

TEST_F(TwoPassTest, TheTwoHundredFiftySeventhDefineIsFatal) {
    std::string program;
    for (int i = 0; i < 257; ++i) program += "DEFINE D" + std::to_string(i) + " 1\n";
    EXPECT_THROW(Run(program), FatalError);
    EXPECT_EQ(Defines().size(), 256u);
    // The comparison is with the whole stream, so it also proves that Pass 1 gave no message. A
    // fatal message ends with a line break, unlike the ordinary errors.
    EXPECT_EQ(messages_.Contents(), "\nFATAL ERROR Line 257: Maximum number of 256 DEFINE's exceeded.\n");
}

TEST_F(TwoPassTest, BankStatementsSetTheirBankRanges) {
    Run("BANK0 $20, $7F\nBANK1 $A0, $EF, $2050\nBANK1 $A0, $BF\nBANK2 $30, $20\nBANKA $60, $7F\n"
        "BANK3 $120, $16F, $20A0\n");
    EXPECT_EQ(g_bankRanges[0].nFirst, 0x20);
    EXPECT_EQ(g_bankRanges[0].nLast, 0x7F);
    // Without a third operand there is no linear address, and the field holds -1.
    EXPECT_EQ(g_bankRanges[0].nLinear, -1);
    EXPECT_EQ(g_bankRanges[1].nLast, 0xBF);  // the last statement for a bank wins
    EXPECT_EQ(g_bankRanges[1].nLinear, -1);  // ... with its linear address too
    EXPECT_EQ(g_bankRanges[3].nLast, 0x16F);
    EXPECT_EQ(g_bankRanges[3].nLinear, 0x20A0);
    EXPECT_EQ(g_bankRanges[2].nFirst, -1);   // refused: left as it was
    EXPECT_EQ(g_bankRanges[16].nFirst, 0x60);
    EXPECT_TRUE(g_ctx.bAccessBank);
}

// Unlike a refused BANK range, a reversed EEPROM range is stored as well as reported, so code that
// reads it can meet a first address above the last.
TEST_F(TwoPassTest, EepromRangeIsSetEvenWhenReported) {
    Run("EEPROM 10, 5\n");
    EXPECT_EQ(GetEepromRange().nFirst, 10);
    EXPECT_EQ(GetEepromRange().nLast, 5);
}

TEST_F(TwoPassTest, DataStatementsStoreTheirEntries) {
    const auto passes = Run(
        "DATA 7\n"
        "T1 DATA @8, 1, WORD 2\n"
        "T2 DATA 3 (4), (3), WORD (2), \"ab\", T1, WORD T2\n"
        "EEPROM 16, [1, \"xy\", T1]\n"
        "EEPROM [5]\n");
    EXPECT_EQ(passes[0].messages + passes[1].messages, "");
    const auto& entries = EepromEntries();
    // The five statements add 1, 3, 2, 2 and 1 entries in source order, which makes 9. The indexes
    // below depend on that order.
    ASSERT_EQ(entries.size(), 9u);
    // DATA without a label: its single item alone.
    EXPECT_EQ(entries[0].kind, EepromEntryKind::Data);
    ASSERT_EQ(entries[0].items.size(), 1u);
    EXPECT_EQ(entries[0].items[0].kind, DataItemKind::Number);
    EXPECT_EQ(entries[0].items[0].nValue, 7);
    // For DATA items nMod is 2 by default and 4 after WORD. Items of an EEPROM list have 0
    // instead.
    EXPECT_EQ(entries[0].items[0].nMod, 2);
    EXPECT_EQ(entries[0].nLine, 1);
    // A label whose list starts with a location: location, label, list.
    EXPECT_EQ(entries[1].kind, EepromEntryKind::Location);
    EXPECT_EQ(entries[1].nLocation, 8);
    EXPECT_EQ(entries[2].kind, EepromEntryKind::Label);
    EXPECT_EQ(entries[2].pLabel, g_symbols.Find("T1"));
    EXPECT_EQ(entries[2].pLabel->nKind, DATALABEL);
    // The leading @8 is recorded twice, once as the entry before the label and again as the first
    // item of the list, so the list has three items.
    ASSERT_EQ(entries[3].items.size(), 3u);
    EXPECT_EQ(entries[3].items[0].kind, DataItemKind::Location);
    EXPECT_EQ(entries[3].items[2].nValue, 2);
    EXPECT_EQ(entries[3].items[2].nMod, 4);
    // A label without a leading location: label, list.
    EXPECT_EQ(entries[4].kind, EepromEntryKind::Label);
    const auto& items = entries[5].items;
    // The string "ab" becomes one item per character, so six written items give seven stored ones.
    ASSERT_EQ(items.size(), 7u);
    // A number before the parentheses is a value to repeat, so 3 (4) has value 3 and count 4.
    // Parentheses alone reserve space, so (3) has only a count.
    EXPECT_EQ(items[0].kind, DataItemKind::Repeat);
    EXPECT_EQ(items[0].nValue, 3);
    EXPECT_EQ(items[0].nCount, 4);
    EXPECT_EQ(items[1].kind, DataItemKind::Reserve);
    EXPECT_EQ(items[1].nCount, 3);
    EXPECT_EQ(items[1].nMod, 2);
    EXPECT_EQ(items[2].kind, DataItemKind::Reserve);
    EXPECT_EQ(items[2].nMod, 4);
    EXPECT_EQ(items[3].nValue, 'a');
    EXPECT_EQ(items[4].nValue, 'b');
    EXPECT_EQ(items[4].nMod, 2);
    EXPECT_EQ(items[5].kind, DataItemKind::Label);
    EXPECT_EQ(items[5].pLabel, g_symbols.Find("T1"));
    EXPECT_EQ(items[5].nMod, 2);
    // T2 is used inside the list of its own statement, which works because its label already
    // exists by then.
    EXPECT_EQ(items[6].nMod, 4);
    // EEPROM with a location: the location, then the list, whose items are bytes (size 0).
    EXPECT_EQ(entries[6].kind, EepromEntryKind::Location);
    EXPECT_EQ(entries[6].nLocation, 16);
    ASSERT_EQ(entries[7].items.size(), 4u);
    EXPECT_EQ(entries[7].items[1].nValue, 'x');
    EXPECT_EQ(entries[7].items[1].nMod, 0);
    EXPECT_EQ(entries[7].items[3].kind, DataItemKind::Label);
    // Without a location in front, EEPROM adds the list entry alone.
    EXPECT_EQ(entries[8].items.size(), 1u);
}

// With Pass 1 skipped, the label was never declared. The statement is then dropped as a whole, so
// not even its list is stored.
TEST_F(TwoPassTest, DataLabelNotDeclaredInPassOne) {
    const auto passes = Run("T DATA 1\n", 1);
    EXPECT_EQ(passes[0].messages, Error(1, "ID T is not a LABEL."));
    EXPECT_TRUE(EepromEntries().empty());
}

TEST_F(TwoPassTest, TheTwoHundredFiftySeventhEepromEntryIsFatal) {
    std::string program;
    for (int i = 0; i < 257; ++i) program += "DATA " + std::to_string(i) + "\n";
    EXPECT_THROW(Run(program), FatalError);
    EXPECT_EQ(EepromEntries().size(), 256u);
    EXPECT_EQ(messages_.Contents(), "\nFATAL ERROR Line 257: Maximum number of 256 EEPROM locations exceeded.\n");
}

TEST_F(TwoPassTest, ListSwitchesSourceCommentsInBothPasses) {
    test::TempStream source("LIST OFF\n");
    g_ctx.pSource = source.get();
    g_ctx.pszSource = "TEST.BAS";
    // The flag is set beforehand so that LIST OFF has something to clear. The second run then
    // starts with it cleared, so LIST ON has to set it again.
    g_ctx.wFlags = FLAG_SOURCE_COMMENTS;
    g_ctx.nPass = 0;
    runParse(g_ctx);
    EXPECT_EQ(g_ctx.wFlags & FLAG_SOURCE_COMMENTS, 0);
    test::TempStream on("LIST ON\n");
    g_ctx.pSource = on.get();
    runParse(g_ctx);
    EXPECT_EQ(g_ctx.wFlags & FLAG_SOURCE_COMMENTS, FLAG_SOURCE_COMMENTS);
}

}  // namespace
}  // namespace qlx
