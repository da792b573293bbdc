// The DEFINE table store and the DEFINE section written from it.
#include <gtest/gtest.h>

#include "memory/DefineOutput.h"
#include "memory/DefineTable.h"
#include "tests/memory/MemoryFixture.h"

namespace qlx {
namespace {

// Fills the DEFINE table through AddDefine and compares the section that WriteDefineSection
// produces, character by character. Table, symbols and writer are global state, so a test that
// needs a fresh start midway calls ResetAllState and then declares its symbols and attaches its
// output again.
class DefineTest : public test::MemoryTest {
protected:
    // FindOrInsert may return a symbol that already exists, so the kind is set here as well.
    Symbol* Name(const char* name) {
        Symbol* s = g_symbols.FindOrInsert(name, DEFNAME);
        s->nKind = DEFNAME;
        return s;
    }
};

TEST_F(DefineTest, NoDefineWritesNoSection) {
    WriteDefineSection();
    EXPECT_EQ(Output(), "");
}

// The percent signs would change if the text were used as a format string. An empty text still
// gets its line, ending in the two tabs.
TEST_F(DefineTest, NamesAndTextsAreWrittenUnchangedInOrder) {
    AddDefine(Name("OSC"), " 4", 3, nullptr, "P.BAS");
    AddDefine(Name("LCD_DREG"), "\tPORTB  100%d %s %%", 4, nullptr, "P.BAS");
    AddDefine(Name("EMPTY"), "", 5, nullptr, "P.BAS");
    WriteDefineSection();
    EXPECT_EQ(Output(),
              "\n\n; Define statements."
              "\n#define\t\tOSC\t\t 4"
              "\n#define\t\tLCD_DREG\t\t\tPORTB  100%d %s %%"
              "\n#define\t\tEMPTY\t\t"
              "\n");
}

// Only whole names outside quotes are respelled, even after a semicolon; a leading $ or a longer
// name such as portbcopy prevents it.
TEST_F(DefineTest, RegisterNamesTakeTheProcessorFilesSpelling) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {" PortB", " PORTB"},
        {" portb.3", " PORTB.3"},
        {" portb, 3 ; portb", " PORTB, 3 ; PORTB"},
        {" \"portb\" portbcopy xportb $portb", " \"portb\" portbcopy xportb $portb"},
        {" myHandler", " myHandler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without the reset, the section would also contain the defines of the earlier cases.
        ResetAllState();
        // PORTB VAR BYTE EXT, as the processor file declares it; a program variable is no register.
        Symbol& p = Var("PORTB", TYPE_BYTE, 1, -1, -1, true);
        p.nFlags |= FLAG_ALIAS;
        p.pAlias = &p;
        Var("portbcopy", TYPE_BYTE);
        AddDefine(Name("X"), c.text, 1, nullptr, "P.BAS");
        test::TempStream out;
        g_writer.AttachOutput(out.get());
        WriteDefineSection();
        EXPECT_EQ(out.Contents(), std::string("\n\n; Define statements.\n#define\t\tX\t\t") + c.written + "\n");
    }
}

TEST_F(DefineTest, SourceCommentPrecedesEachDefineWhenAskedFor) {
    test::TempStream source("X VAR BYTE\nDEFINE OSC 20\n");
    g_ctx.wFlags = FLAG_SOURCE_COMMENTS;
    AddDefine(Name("OSC"), " 20", 2, source.get(), "PROG.BAS");
    WriteDefineSection();
    EXPECT_EQ(Output(), "\n\n; Define statements.\n; PROG.BAS" + std::string(17, ' ') +
                            "\t00002\tDEFINE OSC 20\n#define\t\tOSC\t\t 20\n");
}

// Repeated names each take an entry, so one symbol can fill the table. The call that fails leaves
// the 256 entries as they were.
TEST_F(DefineTest, TheTwoHundredFiftySeventhDefineIsFatal) {
    Symbol* name = Name("D");
    for (int i = 0; i < kMaxDefines; ++i) AddDefine(name, " 1", i + 1, nullptr, "P.BAS");
    EXPECT_EQ(Defines().size(), 256u);
    EXPECT_THROW(AddDefine(name, " 1", 300, nullptr, "P.BAS"), FatalError);
    EXPECT_EQ(Messages(), "\nFATAL ERROR Line 300: Maximum number of 256 DEFINE's exceeded.\n");
    EXPECT_EQ(Defines().size(), 256u);
}

TEST_F(DefineTest, EveryCompileStartsWithAnEmptyTable) {
    AddDefine(Name("OSC"), " 4", 3, nullptr, "P.BAS");
    ResetAllState();
    EXPECT_TRUE(Defines().empty());
}

}  // namespace
}  // namespace qlx
