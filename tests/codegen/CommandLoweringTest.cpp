// Golden code of the lowered commands: each case builds the tree as the command's action hands
// it to its builder, types and walks it, and compares every macro line and message.
#include "CommandLoweringSupport.h"

#include "codegen/Commands.h"

namespace qlx::test {
namespace {

// One command and the exact code expected for it. The tree is built by a function because the
// variables it names exist only once the fixture has been set up.
struct LoweringCase {
    const char* name;
    TreeNode* (*build)();
    // Macro lines without their line breaks; an empty string stands for the empty line written
    // before a placed end label.
    std::vector<std::string> lines;
    // Full message text, including its leading line break. Rows that leave it out demand that the
    // command is built without any message.
    std::string messages = "";
};

void PrintTo(const LoweringCase& c, std::ostream* os) { *os << c.name; }

class LoweredCode : public LoweringTest, public ::testing::WithParamInterface<LoweringCase> {};

// Code and messages are both compared whole, so an extra line, a changed order or an unexpected
// message fails the case.
TEST_P(LoweredCode, WritesTheExpectedLines) {
    const LoweringCase& c = GetParam();
    At(7);
    TreeNode* tree = c.build();
    ASSERT_NE(tree, nullptr);
    // The output starts with one line break and each line brings its own in front. A single PAUSE
    // line is therefore expected as two line breaks followed by the line.
    std::string expected = "\n";
    for (const std::string& line : c.lines) expected += "\n" + line;
    EXPECT_EQ(Generate(tree), expected);
    // Read after generating, so it covers what the builder reports as well as what typing and
    // writing report.
    EXPECT_EQ(Messages(), c.messages);
}

// The number is fixed because each case starts from a fresh fixture and builds at most one table,
// which takes one label. This constant must stay above the case table: objects in one source file
// are initialised in the order they are defined, and the rows copy it.
const std::string kEndLabel = "\tLABEL?L\tL00001\t";

// The letters after the question mark follow the operands: C a constant, B a byte, W a word, T a
// bit, L a label. So BUTTON?BL takes a byte variable and a label. Constants are written in
// hexadecimal, with three digits up to 255 (100 is 064h) and five above (1000 is 003E8h). T1 and
// T2 in the operands are temporaries.
const LoweringCase kLoweringCases[] = {
    // Plain commands and a result into an array element, for comparison with the lowered ones.
    {"Pause", [] { return BuildCommand(TK_PAUSE, {N(100)}); }, {"\tPAUSE?C\t064h"}},
    {"HighBitVariable", [] { return BuildCommand(TK_HIGH, {V("LED")}); }, {"\tHIGH?T\t_LED"}},
    {"GotoLabel", [] { return BuildCommand(TK_GOTO, {UserLabel("loop")}); }, {"\tGOTO?L\t_loop"}},
    {"Return", [] { return BuildCommand(TK_RETURN); }, {"\tRETURN?\t"}},
    {"ReadIntoByteArrayElement",
     [] {
         TreeNode* element = Element("BARR", V("I"));
         return BuildCommandOutVar(element, 7, TK_READ, {N(5), element});
     },
     {"\tREAD?CW\t005h, T1", "\tAIN?BBW\tT1, _BARR, _I"}},

    {"Button",
     [] { return BuildButton(N(0), N(0), N(255), N(0), V("B"), N(1), UserLabel("pressed")); },
     {"\tBUTTONPIN?C\t000h", "\tBUTTONDS?C\t000h", "\tBUTTONDEL?C\t0FFh", "\tBUTTONRATE?C\t000h",
      "\tBUTTONTS?C\t001h", "\tBUTTON?BL\t_B, _pressed"}},
    {"FreqoutOneTone", [] { return BuildFreqout(V("LED"), N(1000), N(440), nullptr); },
     {"\tFREQOUTPIN?T\t_LED", "\tFREQOUTTIME?C\t003E8h", "\tFREQOUT?C\t001B8h"}},
    {"FreqoutSecondToneIsTheExtraOperand", [] { return BuildFreqout(N(1), N(1000), N(440), V("W")); },
     {"\tFREQOUTPIN?C\t001h", "\tFREQOUTTIME?C\t003E8h", "\tFREQOUT?CW\t001B8h, _W"}},

    {"ShiftoutBitCounts",
     [] { return BuildShift(TK_SHIFTOUT, N(1), N(2), N(0), List({Backslash(V("B"), N(4)), V("W")}), 7); },
     {"\tSHIFTDATA?C\t001h", "\tSHIFTCLOCK?C\t002h", "\tSHIFTMODE?C\t000h", "\tSHIFTOUT?BC\t_B, 004h",
      "\tSHIFTOUT?WC\t_W, 008h"}},
    {"ShiftoutExpressionItemComputesIntoItsOwnTemporary",
     [] {
         // Item and bit count are both computed before the SHIFTOUT line and are both needed
         // there, so they must sit in different temporaries: W + 1 in T1, I * 2 in T2. With a
         // shared one the count would overwrite the item.
         TreeNode* item = Backslash(MakePair(OP_ADD, V("W"), N(1)), MakePair(OP_MUL, V("I"), N(2)));
         return BuildShift(TK_SHIFTOUT, N(1), N(2), N(1), item, 7);
     },
     {"\tSHIFTDATA?C\t001h", "\tSHIFTCLOCK?C\t002h", "\tSHIFTMODE?C\t001h", "\tADD?WCW\t_W, 001h, T1",
      "\tMUL?WCW\t_I, 002h, T2", "\tSHIFTOUT?WW\tT1, T2"}},
    {"ShiftoutStringCharacters",
     [] { return BuildShift(TK_SHIFTOUT, N(1), N(2), N(0), ListOf(Chars("Hi")), 7); },
     {"\tSHIFTDATA?C\t001h", "\tSHIFTCLOCK?C\t002h", "\tSHIFTMODE?C\t000h", "\tSHIFTOUT?CC\t048h, 008h",
      "\tSHIFTOUT?CC\t069h, 008h"}},
    {"ShiftinArrayElementThroughResultTemporary",
     [] {
         // B has no bit count and gets 008h; the element asks for 16 and gets 010h. The default is
         // 8 whatever the width, as the word W shows in ShiftoutBitCounts. The store into WARR has
         // to follow its own SHIFTIN line, since T1 is filled only there.
         return BuildShift(TK_SHIFTIN, N(1), N(2), N(0),
                           List({V("B"), Backslash(Element("WARR", V("I")), N(16))}), 7);
     },
     {"\tSHIFTDATA?C\t001h", "\tSHIFTCLOCK?C\t002h", "\tSHIFTMODE?C\t000h", "\tSHIFTIN?BC\t_B, 008h",
      "\tSHIFTIN?WC\tT1, 010h", "\tAIN?WWW\tT1, _WARR, _I"}},
    {"ShiftinElementWithComputedIndexKeepsTheResultTemporary",
     [] {
         // The index I + 1 is computed after the shift, while T1 still holds the value that came
         // in. It must go to T2; computing it in T1 would destroy the result before AIN stores it.
         TreeNode* element = Element("BARR", MakePair(OP_ADD, V("I"), N(1)));
         return BuildShift(TK_SHIFTIN, N(1), N(2), N(0), element, 7);
     },
     {"\tSHIFTDATA?C\t001h", "\tSHIFTCLOCK?C\t002h", "\tSHIFTMODE?C\t000h", "\tSHIFTIN?WC\tT1, 008h",
      "\tADD?WCW\t_I, 001h, T2", "\tAIN?BBW\tT1, _BARR, T2"}},

    {"DtmfoutDefaults", [] { return BuildDtmf(N(1), nullptr, nullptr, List({N(1), N(2)}), 7); },
     {"\tDTMFPIN?C\t001h", "\tDTMFONTIME?C\t0C8h", "\tDTMFOFFTIME?C\t032h", "\tDTMFOUT?C\t001h",
      "\tDTMFOUT?C\t002h"}},
    {"DtmfoutWrittenTimes", [] { return BuildDtmf(V("LED"), N(100), V("W"), V("B"), 7); },
     {"\tDTMFPIN?T\t_LED", "\tDTMFONTIME?C\t064h", "\tDTMFOFFTIME?W\t_W", "\tDTMFOUT?B\t_B"}},

    {"SoundPairsAndLastNoteAlone", [] { return BuildSound(N(1), List({N(100), N(10), N(50)}), 7); },
     {"\tSOUNDPIN?C\t001h", "\tSOUND?CC\t064h, 00Ah", "\tSOUND?CC\t032h, 001h"}},
    {"SoundNoteAndDurationVariables", [] { return BuildSound(V("LED"), List({V("B"), V("W")}), 7); },
     {"\tSOUNDPIN?T\t_LED", "\tSOUND?BW\t_B, _W"}},

    {"Branch", [] { return BuildBranch(TK_BRANCH, V("I"), List({UserLabel("first"), UserLabel("second")}), 7); },
     {"\tBRANCH?WCL\t_I, 002h, L00001", "\tBRGOTO?L\t_first", "\tBRGOTO?L\t_second", "", kEndLabel}},
    {"BranchWithOneLabel", [] { return BuildBranch(TK_BRANCH, V("B"), UserLabel("first"), 7); },
     {"\tBRANCH?BCL\t_B, 001h, L00001", "\tBRGOTO?L\t_first", "", kEndLabel}},
    {"BranchlSkipsTheHoleOfAMissingLabel",
     [] { return BuildBranch(TK_BRANCHL, V("I"), List({UserLabel("first"), nullptr, UserLabel("second")}), 7); },
     {"\tBRANCHL?WCL\t_I, 002h, L00001", "\tBRLGOTO?L\t_first", "\tBRLGOTO?L\t_second", "", kEndLabel}},

    {"Lookup", [] { return BuildLookup(TK_LOOKUP, V("I"), List({N(10), N(20)}), V("V"), 0, 7); },
     {"\tLOOKUP?WCLB\t_I, 002h, L00001, _V", "\tLURET?C\t00Ah", "\tLURET?C\t014h", "", kEndLabel}},
    {"LookdownDataLabelValue",
     [] {
         // The support fixture declares no data label, so the case inserts TABLE itself. Its
         // address is a constant to the macros, hence LDRET?C with a name as operand.
         TreeNode* table = MakeAddressLeaf(g_symbols.FindOrInsert("TABLE", DATALABEL));
         return BuildLookup(TK_LOOKDOWN, V("B"), List({N(1), table}), V("W"), 0, 7);
     },
     {"\tLOOKDOWN?BCLW\t_B, 002h, L00001, _W", "\tLDRET?C\t001h", "\tLDRET?C\t_TABLE", "", kEndLabel}},
    {"Lookup2ExpressionValues",
     [] { return BuildLookup(TK_LOOKUP2, V("I"), List({MakePair(OP_ADD, V("W"), N(1)), N(7)}), V("X"), 0, 7); },
     {"\tLOOKUP2?WCLW\t_I, 002h, L00001, _X", "\tADD?WCW\t_W, 001h, T1", "\tLU2RET?W\tT1", "\tLU2RET?C\t007h", "",
      kEndLabel}},
    {"Lookdown2ComparisonComesBeforeTheOutput",
     [] { return BuildLookup(TK_LOOKDOWN2, V("X"), List({N(10), N(20)}), V("V"), 5, 7); },
     {"\tLOOKDOWN2?WCLCB\t_X, 002h, L00001, 005h, _V", "\tLD2RET?C\t00Ah", "\tLD2RET?C\t014h", "", kEndLabel}},

    {"LcdinAddressAndVariables",
     [] { return BuildLcdin(TK_LCDIN, N(0x40), List({V("B"), Element("WARR", V("I"))}), 7); },
     {"\tLCDINA?C\t040h", "\tLCDIN?B\t_B", "\tLCDIN?W\tT1", "\tAIN?WWW\tT1, _WARR, _I"}},
    {"LcdinWithoutAddress", [] { return BuildLcdin(TK_LCDIN, nullptr, V("W"), 7); }, {"\tLCDIN?W\t_W"}},

    {"PokecodeValuesAndLocations",
     [] { return BuildPokecode(TK_POKECODE, List({N(1), Location(16), N(0x3FFF)}), 7); },
     {"\tPOKECODE?C\t001h", "\tORG?C\t010h", "\tPOKECODE?C\t03FFFh"}},
    {"PokecodeRepeatedValue",
     [] {
         // The left side is the value and the right side the number of times: 5 repeated 3 times
         // gives three POKECODE lines with 005h, and the 6 follows once.
         TreeNode* repeat = MakePair(ST_DATAREPEAT, N(5), N(3));
         return BuildPokecode(TK_POKECODE, List({repeat, N(6)}), 7);
     },
     {"\tPOKECODE?C\t005h", "\tPOKECODE?C\t005h", "\tPOKECODE?C\t005h", "\tPOKECODE?C\t006h"}},

    {"Usbin", [] { return BuildUsb(TK_USBIN, N(1), V("BUF"), V("B"), UserLabel("fail"), nullptr, 7); },
     {"\tUSBIN?CBBL\t001h, _BUF, _B, _fail"}},
    {"UsbinCountIntoArrayElement",
     [] { return BuildUsb(TK_USBIN, N(1), V("BUF"), Element("WARR", V("I")), UserLabel("fail"), nullptr, 7); },
     {"\tUSBIN?CBWL\t001h, _BUF, T1, _fail", "\tAIN?WWW\tT1, _WARR, _I"}},
    {"UsboutCountIsAValue", [] { return BuildUsb(TK_USBOUT, N(1), V("BUF"), N(8), nullptr, nullptr, 7); },
     {"\tUSBOUT?CBC\t001h, _BUF, 008h"}},

    {"I2creadAddressAndData",
     [] { return BuildI2c(TK_I2CREAD, V("LED"), V("FLAG"), N(0xA0), V("ADDR"), V("B"), nullptr, 7); },
     {"\tI2CDATA?T\t_LED", "\tI2CCLOCK?T\t_FLAG", "\tI2CWRITE?C\t0A0h", "\tI2CWRITE?W\t_ADDR", "\tI2CREADS?B\t_B"}},
    {"I2creadControlAlone", [] { return BuildI2c(TK_I2CREAD, N(1), N(2), N(0xA0), nullptr, nullptr, nullptr, 7); },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h"}},
    {"I2creadLabelOnEveryTransfer",
     [] {
         // With a label given, each transfer line ends in L and names it, while the two pin lines
         // do not. The control byte and both address items are written with I2CWRITE although the
         // command reads. Only the last data item uses the name with the added S, here I2CREADS
         // for W.
         return BuildI2c(TK_I2CREAD, N(1), N(2), N(0xA1), List({N(0), V("I")}), List({V("B"), V("W")}),
                         UserLabel("fail"), 7);
     },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?CL\t0A1h, _fail", "\tI2CWRITE?CL\t000h, _fail",
      "\tI2CWRITE?WL\t_I, _fail", "\tI2CREAD?BL\t_B, _fail", "\tI2CREADS?WL\t_W, _fail"}},
    {"I2creadByteArrayElementLast",
     [] {
         // The added S belongs to the last transfer and not to the last line: I2CREADS fills T1
         // and the store into BARR comes after it. The temporary is typed B like the element,
         // unlike READ and SHIFTIN above, which use a word for a byte element.
         return BuildI2c(TK_I2CREAD, N(1), N(2), N(0xA0), nullptr, List({V("W"), Element("BARR", V("I"))}), nullptr,
                         7);
     },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tI2CREAD?W\t_W", "\tI2CREADS?B\tT1",
      "\tAIN?BBW\tT1, _BARR, _I"}},
    {"I2creadWordArrayElementNotLast",
     [] {
         // The store into WARR stands directly behind its own read and before the next item is
         // read. As the element is not last, its read keeps the plain name I2CREAD, and the S
         // moves to B.
         return BuildI2c(TK_I2CREAD, N(1), N(2), N(0xA0), nullptr, List({Element("WARR", V("I")), V("B")}), nullptr,
                         7);
     },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tI2CREAD?W\tT1", "\tAIN?WWW\tT1, _WARR, _I",
      "\tI2CREADS?B\t_B"}},
    {"I2creadStrWithCountLast",
     [] {
         // The count after the backslash becomes a line of its own, I2CCOUNT with 005h, in front
         // of the string transfer it applies to. The last item gets its S after STR, giving
         // I2CREADSTRS.
         return BuildI2c(TK_I2CREAD, N(1), N(2), N(0xA0), nullptr, List({V("B"), Str(V("BARR"), N(5))}), nullptr, 7);
     },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tI2CREAD?B\t_B", "\tI2CCOUNT?C\t005h",
      "\tI2CREADSTRS?B\t_BARR"}},
    {"I2cwriteStrWithoutCountLastAlsoEndsTheTransfer",
     [] { return BuildI2c(TK_I2CWRITE, N(1), N(2), N(0xA0), nullptr, List({V("B"), Str(V("WARR"))}), nullptr, 7); },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tI2CWRITE?B\t_B", "\tI2CWRITESTRS?W\t_WARR"}},
    {"I2cwriteStrNotLastKeepsItsName",
     [] {
         // A STR item that is not last is written as I2CWRITESTR, and the closing S goes to W
         // behind it. The I2CCOUNT line carries no label even though the command has one, since
         // only transfers take it.
         return BuildI2c(TK_I2CWRITE, N(1), N(2), N(0xA0), V("ADDR"), List({Str(V("BARR"), V("I")), V("W")}),
                         UserLabel("fail"), 7);
     },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?CL\t0A0h, _fail", "\tI2CWRITE?WL\t_ADDR, _fail",
      "\tI2CCOUNT?W\t_I", "\tI2CWRITESTR?BL\t_BARR, _fail", "\tI2CWRITES?WL\t_W, _fail"}},
    {"I2cwriteStringCharacters",
     [] { return BuildI2c(TK_I2CWRITE, N(1), N(2), N(0xA0), nullptr, ListOf(Chars("Hi")), nullptr, 7); },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tI2CWRITE?C\t048h", "\tI2CWRITES?C\t069h"}},
    {"I2cwriteArrayElementIsComputedFirst",
     [] { return BuildI2c(TK_I2CWRITE, N(1), N(2), N(0xA0), nullptr, Element("WARR", V("I")), nullptr, 7); },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tAOUT?WWW\t_WARR, _I, T1",
      "\tI2CWRITES?W\tT1"}},
    {"I2creadStrOnArrayElementIsStillRead",
     [] { return BuildI2c(TK_I2CREAD, N(1), N(2), N(0xA0), nullptr, Str(Element("BARR", V("I")), N(4)), nullptr, 7); },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tI2CREADS?B\tT1", "\tAIN?BBW\tT1, _BARR, _I"},
     "\nT.BAS\tERROR Line 7: \"STR\" modifier can not be used with an array offset expression."},
    {"I2cwriteStrOnBitVariableIsReportedAndBuilt",
     [] { return BuildI2c(TK_I2CWRITE, N(1), N(2), N(0xA0), nullptr, Str(V("LED"), N(2)), nullptr, 7); },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tI2CCOUNT?C\t002h", "\tI2CWRITESTRS?T\t_LED"},
     "\nT.BAS\tERROR Line 7: \"STR\" modifier can only be used with a BYTE or WORD variable."},
    {"I2cwriteStrOnArrayElementDropsTheCount",
     [] { return BuildI2c(TK_I2CWRITE, N(1), N(2), N(0xA0), nullptr, Str(Element("WARR", V("I")), N(2)), nullptr, 7); },
     {"\tI2CDATA?C\t001h", "\tI2CCLOCK?C\t002h", "\tI2CWRITE?C\t0A0h", "\tAOUT?WWW\t_WARR, _I, T1",
      "\tI2CWRITESTRS?W\tT1"},
     "\nT.BAS\tERROR Line 7: \"STR\" modifier can only be used with a variable."},

    {"XinWithoutClause", [] { return BuildXin(TK_XIN, N(1), N(2), nullptr, List({V("B"), V("W")}), 7); },
     {"\tXDPIN?C\t001h", "\tXZPIN?C\t002h", "\tXIN?B\t_B", "\tXIN?W\t_W"}},
    {"XinTimeoutAndLabel",
     [] {
         // A timeout and a label arrive as one list pair, the timeout on the left. The timeout
         // becomes the XINTIME line and the label is added to each XIN line. A clause with a label
         // alone is passed as the bare label leaf, as the next case shows, and then no XINTIME
         // line is written.
         TreeNode* clause = MakePair(ST_LIST, N(100), UserLabel("fail"));
         return BuildXin(TK_XIN, N(1), N(2), clause, List({V("B"), Element("WARR", V("I"))}), 7);
     },
     {"\tXDPIN?C\t001h", "\tXZPIN?C\t002h", "\tXINTIME?C\t064h", "\tXIN?BL\t_B, _fail", "\tXIN?WL\tT1, _fail",
      "\tAIN?WWW\tT1, _WARR, _I"}},
    {"XinLabelWithoutTimeout", [] { return BuildXin(TK_XIN, N(1), N(2), UserLabel("fail"), V("B"), 7); },
     {"\tXDPIN?C\t001h", "\tXZPIN?C\t002h", "\tXIN?BL\t_B, _fail"}},

    {"XoutKeyWritten", [] { return BuildXout(TK_XOUT, N(1), N(2), Backslash(V("HC"), N(3)), 7); },
     {"\tXDPIN?C\t001h", "\tXZPIN?C\t002h", "\tXOUTHOUSE?W\t_HC", "\tXOUTKEY?C\t003h", "\tXOUT?C\t002h"}},
    {"XoutDefaultsAndFullItem",
     [] {
         // The values hang from each other in a chain: 4 carries I + 1, which carries B, giving
         // house, key and count. The bare HC before it shows the defaults, key 000h and count
         // 002h. The key expression is computed between the house line and the key line, so each
         // item's lines stay in order.
         TreeNode* full = Backslash(N(4), Backslash(MakePair(OP_ADD, V("I"), N(1)), V("B")));
         return BuildXout(TK_XOUT, N(1), N(2), List({V("HC"), full}), 7);
     },
     {"\tXDPIN?C\t001h", "\tXZPIN?C\t002h", "\tXOUTHOUSE?W\t_HC", "\tXOUTKEY?C\t000h", "\tXOUT?C\t002h",
      "\tXOUTHOUSE?C\t004h", "\tADD?WCW\t_I, 001h, T1", "\tXOUTKEY?W\tT1", "\tXOUT?B\t_B"}},
};

INSTANTIATE_TEST_SUITE_P(Commands, LoweredCode, ::testing::ValuesIn(kLoweringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison written before a LOOKDOWN2 list travels as its code, between label and output.
class Lookdown2Comparison : public LoweringTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

// Runs the same list for each code from 0 to 5, where only the fourth operand may change.
TEST_P(Lookdown2Comparison, PassesItsCode) {
    const auto [code, text] = GetParam();
    TreeNode* tree = BuildLookup(TK_LOOKDOWN2, V("X"), List({N(10), N(20)}), V("V"), code, 7);
    const std::string lines = Generate(tree);
    // Only the text before the first table entry is compared. Should no LD2RET line be there, the
    // search fails, the whole output is taken and the comparison fails with it.
    EXPECT_EQ(lines.substr(0, lines.find("\n\tLD2RET")),
              std::string("\n\n\tLOOKDOWN2?WCLCB\t_X, 002h, L00001, ") + text + ", _V");
    EXPECT_EQ(Messages(), "");
}

// = or nothing, <>, >, <, <=, >=.
INSTANTIATE_TEST_SUITE_P(Codes, Lookdown2Comparison,
                         ::testing::Values(std::pair{0, "000h"}, std::pair{1, "001h"}, std::pair{2, "002h"},
                                           std::pair{3, "003h"}, std::pair{4, "004h"}, std::pair{5, "005h"}));

// A comparison code of 4 is passed to the three commands that have no such operand. It must leave
// no trace in the macro name or in the operands.
TEST_F(LoweringTest, LookupFamilyHasNoComparisonOperand) {
    for (int nCmd : {TK_LOOKUP, TK_LOOKDOWN, TK_LOOKUP2}) {
        SCOPED_TRACE(nCmd);
        // Ends the current fixture and starts a new one for each command, so that every turn gets
        // L00001; without it the second table would get L00002. The order matters, because
        // GoogleTest has already called SetUp once and calls TearDown after the last turn.
        TearDown();
        SetUp();
        const std::string lines = Generate(BuildLookup(nCmd, V("I"), N(3), V("V"), 4, 7));
        // The line break at the end of the pattern makes sure that nothing follows the output
        // variable.
        EXPECT_NE(lines.find(Locate(nCmd) + "?WCLB\t_I, 001h, L00001, _V\n"), std::string::npos) << lines;
    }
}

TEST_F(LoweringTest, EveryTableTakesItsOwnEndLabel) {
    // Expressions in braces are evaluated from left to right, so the builders run in program order
    // and the labels come out as 1, 2 and 3. As ordinary function arguments their order would be
    // unspecified.
    TreeNode* program = Program({BuildBranch(TK_BRANCH, V("I"), UserLabel("first"), 1),
                                 BuildLookup(TK_LOOKUP, V("I"), N(1), V("V"), 0, 2),
                                 BuildBranch(TK_BRANCHL, V("I"), UserLabel("second"), 3)});
    const std::string lines = Generate(program);
    EXPECT_NE(lines.find("BRANCH?WCL\t_I, 001h, L00001"), std::string::npos);
    EXPECT_NE(lines.find("LOOKUP?WCLB\t_I, 001h, L00002, _V"), std::string::npos);
    EXPECT_NE(lines.find("BRANCHL?WCL\t_I, 001h, L00003"), std::string::npos);
    // Checks the placing of the third label as well, so that a table's jump operand and its end
    // label carry the same number.
    EXPECT_NE(lines.find("\tLABEL?L\tL00003\t"), std::string::npos);
}

TEST_F(LoweringTest, LoweredMacroNamesAreCountedAsUsed) {
    // Four sound values form two pairs, hence one pin line and two SOUND?CC lines. The two I2C
    // variables have the same type but use two macros, because the last one takes the name with
    // the S.
    Generate(Program({BuildSound(N(1), List({N(1), N(2), N(3), N(4)}), 1),
                      BuildI2c(TK_I2CREAD, N(1), N(2), N(3), nullptr, List({V("B"), V("B")}), nullptr, 2)}));
    EXPECT_EQ(Uses("SOUNDPIN?C"), 1);
    EXPECT_EQ(Uses("SOUND?CC"), 2);
    // Each written name is counted separately, so I2CREAD?B and I2CREADS?B must both show one use
    // and not be added together.
    EXPECT_EQ(Uses("I2CREAD?B"), 1);
    EXPECT_EQ(Uses("I2CREADS?B"), 1);
}

}  // namespace
}  // namespace qlx::test
