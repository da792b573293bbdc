// The DEFINE table store and the DEFINE section written from it.
#include <gtest/gtest.h>

#include "memory/DefineOutput.h"
#include "memory/DefineTable.h"
#include "tests/memory/MemoryFixture.h"

namespace qlx {
namespace {

class DefineTest : public test::MemoryTest {
protected:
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

TEST_F(DefineTest, SourceCommentPrecedesEachDefineWhenAskedFor) {
    test::TempStream source("X VAR BYTE\nDEFINE OSC 20\n");
    g_ctx.wFlags = FLAG_SOURCE_COMMENTS;
    AddDefine(Name("OSC"), " 20", 2, source.get(), "PROG.BAS");
    WriteDefineSection();
    EXPECT_EQ(Output(), "\n\n; Define statements.\n; PROG.BAS" + std::string(17, ' ') +
                            "\t00002\tDEFINE OSC 20\n#define\t\tOSC\t\t 20\n");
}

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
