// The formatted I/O builders: the lines each statement form lowers to, the composed routine
// names and their numbers, and the refused forms. Items are made by the item constructors as
// the grammar's actions make them.
#include "CodegenFixture.h"

#include "codegen/Commands.h"
#include "codegen/SerialLowering.h"
#include "codegen/SerialLoweringItems.h"
#include "frontend/TokenNumbers.h"

namespace qlx::test {
namespace {

// Builds statement trees by hand, lowers them and checks the assembler lines, the highest
// temporary number and the messages that result. The helpers at the top make the operands and item
// lists, which pass through BuildSerial, BuildSerial2 or BuildSerout2 and then Generate. A table
// drives the line checks and a second one the list limits, while the single tests look at routine
// numbers, pass one and a bad command. The fixture's SetUp must have declared the variables and
// labels before a tree is built, because the trees refer to them by name.
Symbol* Word(const char* name) { return g_symbols.Find(name); }
// The digits are part of the format word, so DEC4 is looked up whole. The lowering turns them into
// the count line: DEC4 gives 004h and plain DEC gives 000h.
TreeNode* Fmt(const char* format, TreeNode* value) { return ItemFormat(Word(format), value); }
// Carries the optional clauses. Pair(N(100), label) is a timeout with its label, and in
// BuildSerout2 Pair(N(5), Pair(N(100), label)) puts a pace of 5 in front of them.
TreeNode* Pair(TreeNode* a, TreeNode* b) { return MakePair(ST_LIST, a, b); }
// A string literal in a list: one byte number leaf per character.
TreeNode* Chars(const std::string& text) {
    TreeNode* list = nullptr;
    // The cast keeps a character above 7Fh from turning negative where char is signed. AppendItems
    // returns the list to go on with, so its result must be stored each time; an empty text leaves
    // the list null.
    for (char c : text) list = AppendItems(list, MakeNumber(static_cast<uint8_t>(c), TYPE_BYTE));
    return list;
}
// Keeps the order given. An item may itself be a list, as Chars returns: Chars("O") followed by
// Hash(N('K')) lowers to 04Fh and then 04Bh.
TreeNode* Items(std::initializer_list<TreeNode*> items) {
    TreeNode* list = nullptr;
    for (TreeNode* item : items) list = AppendItems(list, item);
    return list;
}
// The pin as the pin_spec action leaves it: p, with p\f hanging f from the pin's pnDest.
TreeNode* Pin(uint16_t pin, int flow = -1) {
    TreeNode* node = N(pin);
    // A flow of -1 stands for no flow pin, so that pin 0 can still be one. With a flow pin the
    // lowering adds an FPIN line and an F to the routine name, as in SEROUT2F.
    if (flow >= 0) node->pnDest = N(static_cast<uint16_t>(flow));
    return node;
}
// Marks the node it is given and returns that same node, so a node that another item also uses
// would change there too. The mark selects the routine with D at its end, such as OWIND or
// SERINQD.
TreeNode* Hash(TreeNode* node) {
    node->nMod = 1;
    return node;
}
// Appears as 054h in the expected mode lines, since 84 is 5 * 16 + 4.
const uint16_t kMode = 84;

// The table is filled before any test runs, when the variables and labels are not declared yet. A
// case therefore holds a function that makes the tree and not the tree itself; the lambdas must
// stay without captures to convert to that pointer.
struct SerialCase {
    SerialCase(const char* n, TreeNode* (*b)(), std::vector<std::string> l, int t = 0, std::string m = "")
        : name(n), build(b), lines(std::move(l)), temporaries(t), messages(std::move(m)) {}
    const char* name;
    TreeNode* (*build)();
    std::vector<std::string> lines;
    // The highest temporary number in use after generation, not the number of temporaries named in
    // the lines: the array element cases expect 2 although their lines show only T1.
    int temporaries;
    std::string messages;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of SerialCase. It
// makes a failure show the case name.
void PrintTo(const SerialCase& c, std::ostream* os) { *os << c.name; }

class SerialFixture : public CodegenTest {
protected:
    void SetUp() override {
        CodegenTest::SetUp();
        // The declared type decides the letter after the question mark: X gives LCDOUTNUM?W, while
        // B gives HSEROUTNUM-style loads ending in ?B.
        for (const char* w : {"X", "Y", "I"}) Declare(w, TYPE_WORD);
        Declare("B", TYPE_BYTE);
        Declare("A", TYPE_BYTE | FLAG_ARRAY, 16);
        Declare("ARR", TYPE_BYTE | FLAG_ARRAY, 8);
        for (const char* l : {"PERR", "TOUT", "DONE", "LBL"}) g_symbols.FindOrInsert(l, LABELNAME);
    }
};

class SerialLines : public SerialFixture, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(SerialLines, WritesTheExpectedLines) {
    const SerialCase& c = GetParam();
    // The expected text opens with one line break and each line adds another before itself, so a
    // single line "a" becomes two breaks and then "a". An empty string in the table stands for a
    // blank line, as before each LABEL?L.
    std::string expected = "\n";
    for (const std::string& line : c.lines) expected += "\n" + line;
    // The tree is built here, after SetUp. The temporary number and the messages are read only
    // afterwards, because building and generating are what set them.
    EXPECT_EQ(Generate(c.build()), expected);
    EXPECT_EQ(highestTemp, c.temporaries);
    EXPECT_EQ(Messages(), c.messages);
}

// Constants are written with at least three hex digits: 4 is 004h and 500 is 001F4h. Generated
// labels start at L00001 in each case that has them, so a case must not depend on one that ran
// earlier.
const SerialCase kSerialCases[] = {
    // Number formats: the count of digits, the value load, then the routine without operands.
    {"LcdoutDec4", [] { return BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, Fmt("DEC4", V("X"))); },
     {"\tLCDOUTCOUNT?C\t004h", "\tLCDOUTNUM?W\t_X", "\tLCDOUTDEC?\t"}},
    {"LcdoutSdecLoadsTheSignedNumber",
     [] { return BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, Fmt("SDEC", V("X"))); },
     {"\tLCDOUTCOUNT?C\t000h", "\tLCDOUTSNUM?W\t_X", "\tLCDOUTSDEC?\t"}},
    {"Bin16CountsSixteenDigits",
     [] { return BuildSerial2(TK_HSEROUT, nullptr, nullptr, nullptr, nullptr, Fmt("ISBIN16", V("B"))); },
     {"\tHSEROUTCOUNT?C\t010h", "\tHSEROUTSNUM?B\t_B", "\tHSEROUTISBIN?\t"}},
    {"LcdoutStringGivesOneItemPerCharacter",
     [] { return BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, Chars("Hi")); },
     {"\tLCDOUT?C\t048h", "\tLCDOUT?C\t069h"}},
    {"OutputExpressionIsComputedBeforeItsLoad",
     [] {
         // The sum has to reach T1 before DEBUGNUM? reads it, so the ADD line stands between the
         // count and the load.
         return BuildSerial2(TK_DEBUG, nullptr, nullptr, nullptr, nullptr, Fmt("DEC", MakePair(OP_ADD, V("X"), N(1))));
     },
     {"\tDEBUGCOUNT?C\t000h", "\tADD?WCW\t_X, 001h, T1", "\tDEBUGNUM?W\tT1", "\tDEBUGDEC?\t"}, 1},
    {"DebugHashItem", [] { return BuildSerial2(TK_DEBUG, nullptr, nullptr, nullptr, nullptr, OutItemHash(V("X"))); },
     {"\tDEBUGD?W\t_X"}},
    {"DebugRep",
     [] {
         // The repeat count 5 is loaded first, and the character, 02Ah, goes with the routine
         // itself.
         return BuildSerial2(TK_DEBUG, nullptr, nullptr, nullptr, nullptr, OutItemRep(MakeNumber('*', TYPE_BYTE), N(5)));
     },
     {"\tDEBUGCOUNT?C\t005h", "\tDEBUGREP?C\t02Ah"}},
    {"LcdoutStrWithAndWithoutCount",
     [] {
         // A null count selects STR with no count line; a count of 4 selects STRN and loads 004h
         // before it.
         return BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr,
                             Items({OutItemStr(V("A"), nullptr), OutItemStr(V("A"), N(4))}));
     },
     {"\tLCDOUTSTR?B\t_A", "\tLCDOUTCOUNT?C\t004h", "\tLCDOUTSTRN?B\t_A"}},
    {"SameFormatTwice",
     [] {
         // Both items use the DEC routine, yet each loads its own count, 000h and then 003h.
         // Dropping the second load would print Y with the digits of X.
         return BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr,
                             Items({Fmt("DEC", V("X")), Fmt("DEC3", V("Y"))}));
     },
     {"\tLCDOUTCOUNT?C\t000h", "\tLCDOUTNUM?W\t_X", "\tLCDOUTDEC?\t", "\tLCDOUTCOUNT?C\t003h", "\tLCDOUTNUM?W\t_Y",
      "\tLCDOUTDEC?\t"}},

    // SEROUT2: pin, flow pin, mode and pace first; a timeout label follows the item.
    {"Serout2WithoutFlowPinGetsPaceZero",
     [] { return BuildSerial2(TK_SEROUT2, Pin(1), N(kMode), nullptr, nullptr, V("X")); },
     {"\tSEROUT2DPIN?C\t001h", "\tSEROUT2MODE?C\t054h", "\tSEROUT2PACE?C\t000h", "\tSEROUT2?W\t_X"}},
    {"Serout2FlowPin", [] { return BuildSerial2(TK_SEROUT2, Pin(1, 2), N(kMode), nullptr, nullptr, V("X")); },
     {"\tSEROUT2DPIN?C\t001h", "\tSEROUT2FPIN?C\t002h", "\tSEROUT2MODE?C\t054h", "\tSEROUT2PACE?C\t000h",
      "\tSEROUT2F?W\t_X"}},
    {"Serout2ClauseWithPaceOnly", [] { return BuildSerout2(1, nullptr, Pin(1), N(kMode), N(100), V("X")); },
     {"\tSEROUT2DPIN?C\t001h", "\tSEROUT2MODE?C\t054h", "\tSEROUT2PACE?C\t064h", "\tSEROUT2?W\t_X"}},
    {"Serout2ClauseWithTimeoutOnly",
     [] { return BuildSerout2(1, nullptr, Pin(1, 2), N(kMode), Pair(N(100), UserLabel("TOUT")), V("X")); },
     {"\tSEROUT2DPIN?C\t001h", "\tSEROUT2FPIN?C\t002h", "\tSEROUT2MODE?C\t054h", "\tSEROUT2PACE?C\t000h",
      "\tSEROUT2TIME?C\t064h", "\tSEROUT2F?WL\t_X, _TOUT"}},
    {"Serout2ClauseWithPaceAndTimeout",
     [] {
         // The outer number is the pace, 005h, and the inner pair is the timeout, 064h, with its
         // label. The label does not go on the time line: it becomes the last operand of the item,
         // which adds the L in ?WL.
         return BuildSerout2(1, nullptr, Pin(1, 2), N(kMode), Pair(N(5), Pair(N(100), UserLabel("TOUT"))), V("X"));
     },
     {"\tSEROUT2DPIN?C\t001h", "\tSEROUT2FPIN?C\t002h", "\tSEROUT2MODE?C\t054h", "\tSEROUT2PACE?C\t005h",
      "\tSEROUT2TIME?C\t064h", "\tSEROUT2F?WL\t_X, _TOUT"}},
    {"Serout2HashIsDec", [] { return BuildSerial2(TK_SEROUT2, Pin(1), N(kMode), nullptr, nullptr, OutItemHash(V("X"))); },
     {"\tSEROUT2DPIN?C\t001h", "\tSEROUT2MODE?C\t054h", "\tSEROUT2PACE?C\t000h", "\tSEROUT2COUNT?C\t000h",
      "\tSEROUT2NUM?W\t_X", "\tSEROUT2DEC?\t"}},

    // SERIN2: the parity label and the timeout label follow the item.
    {"Serin2ParityLabel",
     [] { return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), UserLabel("PERR"), nullptr, Fmt("DEC", V("X"))); },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2COUNT?C\t000h", "\tSERIN2DECP?WL\t_X, _PERR"}},
    {"Serin2ParityLabelAndTimeout",
     [] {
         // The order of the labels is fixed: parity first, then timeout. The P in the name marks
         // the parity label, and each label adds an L, giving SERIN2DECP?WLL.
         return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), UserLabel("PERR"), Pair(N(100), UserLabel("TOUT")),
                             Fmt("DEC", V("X")));
     },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2TIME?C\t064h", "\tSERIN2COUNT?C\t000h",
      "\tSERIN2DECP?WLL\t_X, _PERR, _TOUT"}},
    {"Serin2FlowPinAndTimeout",
     [] { return BuildSerial2(TK_SERIN2, Pin(1, 2), N(kMode), nullptr, Pair(N(100), UserLabel("TOUT")), V("X")); },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2FPIN?C\t002h", "\tSERIN2MODE?C\t054h", "\tSERIN2TIME?C\t064h",
      "\tSERIN2F?WL\t_X, _TOUT"}},
    {"Serin2WaitGroupSharesOneLabel",
     [] {
         // The label is placed once, ahead of the first character, and both characters name it.
         // The item after the group, X, takes no label.
         return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), nullptr, nullptr, Items({InItemWait(Chars("AB")), V("X")}));
     },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "", "\tLABEL?L\tL00001\t", "\tSERIN2WAIT?CL\t041h, L00001",
      "\tSERIN2WAIT?CL\t042h, L00001", "\tSERIN2?W\t_X"}},
    {"Serin2StrWithCountAndTerminator",
     [] { return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), nullptr, nullptr, InItemStr(1, nullptr, V("A"), N(10), N(13))); },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2COUNT?C\t00Ah", "\tSERIN2CHAR?C\t00Dh",
      "\tSERIN2STRC?B\t_A"}},
    {"Serin2StrWithCount",
     [] { return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), nullptr, nullptr, InItemStr(1, nullptr, V("A"), N(10), nullptr)); },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2COUNT?C\t00Ah", "\tSERIN2STR?B\t_A"}},
    {"Serin2StrcKeepsTheParityLabel",
     [] {
         // A count and a terminator together select STRC, with 10 loaded as 00Ah and then 13 as
         // 00Dh. The parity label adds P to the name and L to the suffix.
         return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), UserLabel("PERR"), nullptr,
                             InItemStr(1, nullptr, V("A"), N(10), N(13)));
     },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2COUNT?C\t00Ah", "\tSERIN2CHAR?C\t00Dh",
      "\tSERIN2STRCP?BL\t_A, _PERR"}},
    {"Serin2Skip", [] { return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), nullptr, nullptr, InItemSkip(N(3))); },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2COUNT?C\t003h", "\tSERIN2SKIP?\t"}},
    {"Serin2HashIsDecWithoutHashRoutine",
     [] { return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), nullptr, nullptr, InItemHash(V("B"))); },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2COUNT?C\t000h", "\tSERIN2DEC?B\t_B"}},
    {"Serin2FormattedArrayElementGoesThroughAResultTemporary",
     [] {
         // The routine cannot write to an indexed element directly: it leaves the value in T1, and
         // AIN? then stores it in ARR at index I. The store must follow the input line, or it
         // would store an old T1.
         return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), nullptr, nullptr, Fmt("HEX2", Element("ARR", V("I"))));
     },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2COUNT?C\t002h", "\tSERIN2HEX?W\tT1",
      "\tAIN?BBW\tT1, _ARR, _I"},
     2},
    {"Serin2PlainArrayElementKeepsTheLabels",
     [] {
         // Both labels stay on the input line; the store into the array after it carries none.
         return BuildSerial2(TK_SERIN2, Pin(1), N(kMode), UserLabel("PERR"), Pair(N(9), UserLabel("TOUT")),
                             Element("ARR", V("I")));
     },
     {"\tSERIN2DPIN?C\t001h", "\tSERIN2MODE?C\t054h", "\tSERIN2TIME?C\t009h", "\tSERIN2P?WLL\tT1, _PERR, _TOUT",
      "\tAIN?BBW\tT1, _ARR, _I"},
     2},

    // The other input commands.
    {"HserinLabelBeforeTimeout",
     [] { return BuildSerial2(TK_HSERIN, nullptr, nullptr, UserLabel("PERR"), Pair(N(500), UserLabel("TOUT")), V("X")); },
     {"\tHSERINTIME?C\t001F4h", "\tHSERINP?WLL\t_X, _PERR, _TOUT"}},
    {"Hserin2WaitStrWithAndWithoutCount",
     [] {
         // Unlike a wait for characters, a wait for a string makes no label line.
         return BuildSerial2(TK_HSERIN2, nullptr, nullptr, nullptr, nullptr,
                             Items({InItemWaitStr(1, nullptr, V("A"), nullptr), InItemWaitStr(1, nullptr, V("A"), N(3))}));
     },
     {"\tHSERIN2WAITSTR?B\t_A", "\tHSERIN2COUNT?C\t003h", "\tHSERIN2WAITSTRN?B\t_A"}},
    {"DebuginTimeout",
     [] { return BuildSerial2(TK_DEBUGIN, nullptr, nullptr, nullptr, Pair(N(100), UserLabel("TOUT")), V("X")); },
     {"\tDEBUGINTIME?C\t064h", "\tDEBUGIN?WL\t_X, _TOUT"}},
    {"DebuginTwoWaitGroupsTakeTwoLabels",
     [] {
         // Each group gets a label of its own, L00001 and then L00002, where two characters within
         // one group would share one.
         return BuildSerial2(TK_DEBUGIN, nullptr, nullptr, nullptr, nullptr,
                             Items({InItemWait(Chars("A")), InItemWait(Chars("B"))}));
     },
     {"", "\tLABEL?L\tL00001\t", "\tDEBUGINWAIT?CL\t041h, L00001", "", "\tLABEL?L\tL00002\t",
      "\tDEBUGINWAIT?CL\t042h, L00002"}},
    {"DebuginHashElementOfAWaitGroup",
     [] {
         // A marked element in a wait group is lowered as an input into B, with neither a label
         // nor a WAIT? line.
         return BuildSerial2(TK_DEBUGIN, nullptr, nullptr, nullptr, nullptr, InItemWait(Hash(V("B"))));
     },
     {"\tDEBUGIND?B\t_B"}},

    // One-wire: the label after the items goes to the mode and to the end.
    {"OwoutHexIsReportedAndStillLowered",
     [] { return BuildSerial2(TK_OWOUT, N(1), N(kMode), nullptr, nullptr, Fmt("HEX", V("X"))); },
     {"\tOWPIN?C\t001h", "\tOWMODE?C\t054h", "\tOWCOUNT?C\t000h", "\tOWOUTHEX?W\t_X", "\tOWEND?\t"}, 0,
     "\nT.BAS\tERROR Line 1: Format modifier HEX not valid with OWIN / OWOUT Commands"},
    {"OwinLabelAfterTheItems",
     [] { return BuildSerial2(TK_OWIN, N(1), N(kMode), UserLabel("DONE"), nullptr, Items({V("B"), Hash(V("X"))})); },
     {"\tOWPIN?C\t001h", "\tOWMODE?CL\t054h, _DONE", "\tOWIN?B\t_B", "\tOWIND?W\t_X", "\tOWEND?L\t_DONE"}},
    {"OwoutWithoutItems", [] { return BuildSerial2(TK_OWOUT, N(1), N(kMode), nullptr, nullptr, nullptr); },
     {"\tOWPIN?C\t001h", "\tOWMODE?C\t054h", "\tOWEND?\t"}},

    // SERIN and SEROUT.
    {"SerinQualifiersAndItems",
     [] {
         // Qualifiers come before items. Each one names the label at the start of the list and
         // then the timeout label, whereas the items take only the timeout label.
         return BuildSerial(TK_SERIN, N(1), N(kMode), N(100), UserLabel("LBL"), Items({Chars("O"), Hash(N('K'))}),
                            Items({Hash(V("X")), Element("ARR", V("I"))}));
     },
     {"\tSERPIN?C\t001h", "\tSERMODE?C\t054h", "\tSERTIME?C\t064h", "", "\tLABEL?L\tL00001\t",
      "\tSERINQ?CLL\t04Fh, L00001, _LBL", "\tSERINQD?CLL\t04Bh, L00001, _LBL", "\tSERIND?WL\t_X, _LBL",
      "\tSERIN?WL\tT1, _LBL", "\tAIN?BBW\tT1, _ARR, _I"},
     2},
    {"SerinWithoutTimeout", [] { return BuildSerial(TK_SERIN, N(1), N(kMode), nullptr, nullptr, nullptr, V("B")); },
     {"\tSERPIN?C\t001h", "\tSERMODE?C\t054h", "\tSERIN?B\t_B"}},
    {"SeroutItems",
     [] {
         // The items are the last argument; the null before them is the qualifier list.
         return BuildSerial(TK_SEROUT, N(1), N(kMode), nullptr, nullptr, nullptr, Items({Chars("A"), Hash(V("X"))}));
     },
     {"\tSERPIN?C\t001h", "\tSERMODE?C\t054h", "\tSEROUT?C\t041h", "\tSEROUTD?W\t_X"}},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Serial, SerialLines, ::testing::ValuesIn(kSerialCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SerialMisc : public SerialFixture {};

// A command statement keeps its routine number in the nOp of its left child.
int CommandCodeOf(TreeNode* statement) {
    EXPECT_EQ(statement->nOp, ST_COMMAND);
    return statement->pnLeft->nOp;
}

// The item routine's command statement is the last statement of the sequence.
int LastCommandCode(TreeNode* sequence) { return CommandCodeOf(sequence->pnRight); }

TEST_F(SerialMisc, ComposedNamesAreNumberedFrom1025AndShared) {
    int digits = -1;
    TreeNode* dec4 = MakeItemModifier(Word("DEC4"));
    TreeNode* dec = MakeItemModifier(Word("DEC"));
    TreeNode* bin16 = MakeItemModifier(Word("BIN16"));
    // The digits are handed back through the pointer and stay out of the name, so DEC4 and DEC
    // share LCDOUTDEC and number 1025.
    EXPECT_EQ(Lookup(TK_LCDOUT, dec4, false, false, &digits), 1025);
    EXPECT_EQ(digits, 4);
    EXPECT_EQ(Lookup(TK_LCDOUT, dec, false, false, &digits), 1025);
    // A name that exists already must still set the count: the 4 from the lookup before is
    // replaced by 0.
    EXPECT_EQ(digits, 0);
    // The two flags add F and then P after the format, which gives SERIN2BINFP.
    EXPECT_EQ(Lookup(TK_SERIN2, bin16, true, true, &digits), 1026);
    EXPECT_EQ(digits, 16);
    EXPECT_EQ(Lookup(TK_SERIN2, nullptr, true, false), 1027);
    EXPECT_EQ(Lookup(TK_LCDOUT, nullptr, false, false), 1028);
    // Five lookups made four names, and the counter holds the last number given.
    EXPECT_EQ(g_ctx.nCmdNumber, 1028);
    EXPECT_EQ(Locate(1025), "LCDOUTDEC");
    EXPECT_EQ(Locate(1026), "SERIN2BINFP");
    EXPECT_EQ(Locate(1027), "SERIN2F");
    EXPECT_EQ(Locate(1028), "LCDOUT");
    EXPECT_EQ(g_commands.Find("LCDOUTDEC")->nKind, 1025);
}

TEST_F(SerialMisc, TwoStatementsWithTheSameCombinationShareOneRoutine) {
    TreeNode* first = BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, Fmt("DEC", V("X")));
    TreeNode* other = BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, Fmt("HEX", V("X")));
    TreeNode* second = BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, Fmt("DEC5", V("Y")));
    // The numbers are fixed when the statements are built, before Generate runs.
    EXPECT_EQ(LastCommandCode(first), 1025);
    EXPECT_EQ(LastCommandCode(other), 1026);
    EXPECT_EQ(LastCommandCode(second), 1025);
    Generate(Program({first, other, second}));
    // DEC and DEC5 count as two uses of one routine, since the digits travel in the count line.
    EXPECT_EQ(Uses("LCDOUTDEC?"), 2);
    EXPECT_EQ(Uses("LCDOUTHEX?"), 1);
}

TEST_F(SerialMisc, PassOneBuildsNothing) {
    TreeNode* x = V("X");
    g_ctx.nPass = 0;
    EXPECT_EQ(BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, x), nullptr);
    EXPECT_EQ(BuildSerial(TK_SEROUT, N(1), N(2), nullptr, nullptr, nullptr, x), nullptr);
    // Even a command the builder does not accept gives no message here, because the pass is tested
    // before the command.
    EXPECT_EQ(BuildSerial2(TK_PAUSE, nullptr, nullptr, nullptr, nullptr, x), nullptr);
    EXPECT_EQ(Messages(), "");
    // No number is taken in pass one, so the first composed name in the next pass still gets 1025.
    EXPECT_EQ(g_ctx.nCmdNumber, 1024);
}

TEST_F(SerialMisc, ABadCommandGivesAnEmptyStatement) {
    At(6);
    TreeNode* statement = BuildSerial2(TK_PAUSE, nullptr, nullptr, nullptr, nullptr, V("X"));
    // The result is an empty statement and not null, unlike in pass one. The message carries the
    // line set by At.
    EXPECT_EQ(statement->nOp, ST_EMPTY);
    EXPECT_EQ(Messages(), "\nT.BAS\tERROR Line 6: INTERNAL: Bad OP in BuildSerial2");
}

struct LimitCase {
    const char* name;
    int count;
    bool qualifiers;  // the SERIN qualifier list instead of the item list
    int cmd;
    // Empty when the list is within its limit; the test also takes it as the sign of which
    // statement kind to expect.
    std::string message;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SerialLimits : public SerialFixture, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SerialLimits, LongListsAreRefused) {
    const LimitCase& c = GetParam();
    At(3);
    TreeNode* list = nullptr;
    // Only the length matters. The mask keeps the values in 0..127, so item 128 has the value 0
    // again.
    for (int i = 0; i < c.count; ++i) list = AppendItems(list, MakeNumber(static_cast<uint16_t>(i & 0x7F), TYPE_BYTE));
    // LCDOUT goes to the builder with the limit of 512, the others to the one with 256. The
    // qualifiers flag decides which of the two lists is filled, and the other stays null.
    TreeNode* statement = c.cmd == TK_LCDOUT ? BuildSerial2(TK_LCDOUT, nullptr, nullptr, nullptr, nullptr, list)
                          : c.qualifiers     ? BuildSerial(c.cmd, N(1), N(2), nullptr, nullptr, list, nullptr)
                                             : BuildSerial(c.cmd, N(1), N(2), nullptr, nullptr, nullptr, list);
    EXPECT_EQ(Messages(), c.message);
    if (c.message.empty()) {
        EXPECT_EQ(statement->nOp, ST_SEQUENCE);
    } else {
        // A list that is too long drops the whole statement; it is not cut down to the limit.
        EXPECT_EQ(statement->nOp, ST_EMPTY);
    }
}

// Each limit is tried at its last accepted length and one above it, which catches a comparison
// that is off by one.
const LimitCase kLimitCases[] = {
    {"Serial2At512", 512, false, TK_LCDOUT, ""},
    {"Serial2At513", 513, false, TK_LCDOUT, "\nT.BAS\tERROR Line 3: Maximum (512) items exceeded in LCDOUT."},
    {"SeroutAt256", 256, false, TK_SEROUT, ""},
    {"SeroutAt257", 257, false, TK_SEROUT, "\nT.BAS\tERROR Line 3: Maximum (256) items exceeded in SEROUT."},
    {"SerinQualifiersAt256", 256, true, TK_SERIN, ""},
    {"SerinQualifiersAt257", 257, true, TK_SERIN,
     "\nT.BAS\tERROR Line 3: Maximum (256) qualifiers exceeded in SERIN."},
};

INSTANTIATE_TEST_SUITE_P(Serial, SerialLimits, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qlx::test
