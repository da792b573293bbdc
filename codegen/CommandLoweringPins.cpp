// Lowering of the pin commands: BUTTON, FREQOUT, SHIFTIN/SHIFTOUT, DTMFOUT, SOUND and the X-10
// commands XIN and XOUT. Each first sets its pins and parameters, then runs once per item.
#include "codegen/CommandLowering.h"

#include "codegen/Builders.h"
#include "codegen/CommandLoweringKit.h"
#include "codegen/Commands.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "frontend/TokenNumbers.h"

namespace qlx {

using lowering::Detach;
using lowering::ListItems;
using lowering::ReadInto;
using lowering::StatementSequence;
using lowering::WithinLimit;

namespace {

// Builds each pin command as setup commands followed by the commands that do the work, because the
// later ones rely on the pins, times and modes set before them. The builders with lists first drop
// holes and check the length, so an overlong list is refused before any command is made. Optional
// values reach them either as null arguments or hanging from an item, and are replaced by the
// constants below when absent. In Pass 1, when nPass is 0, they return null at once.
bool InPassOne() { return g_ctx.nPass == 0; }

// What the library takes when the program leaves a parameter out.
constexpr uint16_t kDefaultShiftBits = 8;
constexpr uint16_t kDefaultDtmfOnTime = 200;
constexpr uint16_t kDefaultDtmfOffTime = 50;
constexpr uint16_t kDefaultSoundDuration = 1;
constexpr uint16_t kDefaultXoutKey = 0;
constexpr uint16_t kDefaultXoutCount = 2;

// Tests for a missing node, not for the value zero: a written 0 is kept and does not turn into the
// fallback.
TreeNode* OrDefault(TreeNode* value, uint16_t fallback) { return value ? value : MakeNumber(fallback); }

}  // namespace

TreeNode* BuildButton(TreeNode* pin, TreeNode* down, TreeNode* delay, TreeNode* rate, TreeNode* var,
                      TreeNode* target, TreeNode* label) {
    if (InPassOne()) return nullptr;
    StatementSequence steps;
    steps.Add(BuildCommand(TK_BUTTONPIN, {pin}));
    steps.Add(BuildCommand(TK_BUTTONDS, {down}));
    steps.Add(BuildCommand(TK_BUTTONDEL, {delay}));
    steps.Add(BuildCommand(TK_BUTTONRATE, {rate}));
    steps.Add(BuildCommand(TK_BUTTONTS, {target}));
    // Comes last because the five commands before it supply the parameters of this one.
    steps.Add(BuildCommandExtra(TK_BUTTON, {var}, label));
    return steps.Result();
}

TreeNode* BuildFreqout(TreeNode* pin, TreeNode* duration, TreeNode* freq1, TreeNode* freq2) {
    if (InPassOne()) return nullptr;
    StatementSequence steps;
    steps.Add(BuildCommand(TK_FREQOUTPIN, {pin}));
    steps.Add(BuildCommand(TK_FREQOUTTIME, {duration}));
    steps.Add(BuildCommandExtra(TK_FREQOUT, {freq1}, freq2));
    return steps.Result();
}

TreeNode* BuildShift(int nCmd, TreeNode* dataPin, TreeNode* clockPin, TreeNode* mode, TreeNode* items,
                     int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> list = ListItems(items);
    if (!WithinLimit(list.size(), kMaxShiftItems, nCmd, line)) return NewNode(ST_EMPTY);

    StatementSequence steps;
    steps.Add(BuildCommand(TK_SHIFTDATA, {dataPin}));
    steps.Add(BuildCommand(TK_SHIFTCLOCK, {clockPin}));
    steps.Add(BuildCommand(TK_SHIFTMODE, {mode}));
    bool extraValue = false;
    for (TreeNode* item : list) {
        // Detach accepts null, so an item without a bit count also passes the next test and then
        // gets 8 bits; item\4 leaves 4 in bits.
        TreeNode* bits = Detach(item);
        // A third value (item\bits\more) would otherwise become the bit count's destination.
        if (Detach(bits) != nullptr) extraValue = true;
        bits = OrDefault(bits, kDefaultShiftBits);
        // Only SHIFTIN writes to its item, so only there may an array element need a temporary and
        // a store. The bit count is an input in both commands.
        if (nCmd == TK_SHIFTIN)
            steps.Add(ReadInto(nCmd, {item, bits}, item, nullptr, TYPE_WORD));
        else
            steps.Add(BuildCommand(nCmd, {item, bits}));
    }
    // Checked after the loop, so the statement gets one message however many items carry a surplus
    // value. The chain built so far is dropped.
    if (extraValue) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "%s takes one bit count per item.", Locate(nCmd).c_str());
        return NewNode(ST_EMPTY);
    }
    return steps.Result();
}

TreeNode* BuildDtmf(TreeNode* pin, TreeNode* onTime, TreeNode* offTime, TreeNode* tones, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> list = ListItems(tones);
    if (!WithinLimit(list.size(), kLoweringTableSize, TK_DTMFOUT, line)) return NewNode(ST_EMPTY);

    StatementSequence steps;
    steps.Add(BuildCommand(TK_DTMFPIN, {pin}));
    // Each time falls back on its own, so a missing off time does not affect a written on time.
    steps.Add(BuildCommand(TK_DTMFONTIME, {OrDefault(onTime, kDefaultDtmfOnTime)}));
    steps.Add(BuildCommand(TK_DTMFOFFTIME, {OrDefault(offTime, kDefaultDtmfOffTime)}));
    for (TreeNode* tone : list) steps.Add(BuildCommand(TK_DTMFOUT, {tone}));
    return steps.Result();
}

TreeNode* BuildSound(TreeNode* pin, TreeNode* items, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> list = ListItems(items);
    if (!WithinLimit(list.size(), kLoweringTableSize, TK_SOUND, line)) return NewNode(ST_EMPTY);

    StatementSequence steps;
    steps.Add(BuildCommand(TK_SOUNDPIN, {pin}));
    // Walks the list in steps of two: the items 100, 10, 80 give SOUND 100 with duration 10, then
    // SOUND 80 with duration 1. An empty list leaves only SOUNDPIN.
    for (size_t i = 0; i < list.size(); i += 2) {
        TreeNode* duration = i + 1 < list.size() ? list[i + 1] : MakeNumber(kDefaultSoundDuration);
        steps.Add(BuildCommandExtra(TK_SOUND, {list[i]}, duration));
    }
    return steps.Result();
}

TreeNode* BuildXin(int nCmd, TreeNode* dataPin, TreeNode* zeroPin, TreeNode* clause, TreeNode* vars, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> list = ListItems(vars);
    if (!WithinLimit(list.size(), kLoweringTableSize, nCmd, line)) return NewNode(ST_EMPTY);

    TreeNode* timeout = nullptr;
    TreeNode* label = nullptr;
    // A pair carries the timeout on the left and the label on the right. Any other clause is taken
    // as the label alone, and a null clause leaves both null.
    if (clause != nullptr && clause->nOp == ST_LIST) {
        timeout = clause->pnLeft;
        label = clause->pnRight;
    } else {
        label = clause;
    }
    StatementSequence steps;
    steps.Add(BuildCommand(TK_XDPIN, {dataPin}));
    steps.Add(BuildCommand(TK_XZPIN, {zeroPin}));
    if (timeout != nullptr) steps.Add(BuildCommand(TK_XINTIME, {timeout}));
    // Every XIN gets the same label, also when no timeout was set. The store of an array element
    // follows its own XIN directly, before the next variable is read.
    for (TreeNode* var : list) steps.Add(ReadInto(nCmd, {var}, var, label, TYPE_WORD));
    return steps.Result();
}

TreeNode* BuildXout(int nCmd, TreeNode* dataPin, TreeNode* zeroPin, TreeNode* items, int line) {
    if (InPassOne()) return nullptr;
    const std::vector<TreeNode*> list = ListItems(items);
    if (!WithinLimit(list.size(), kMaxXoutItems, nCmd, line)) return NewNode(ST_EMPTY);

    StatementSequence steps;
    steps.Add(BuildCommand(TK_XDPIN, {dataPin}));
    steps.Add(BuildCommand(TK_XZPIN, {zeroPin}));
    for (TreeNode* house : list) {
        // The values form a chain, house to key to count, so the key must be taken off first to
        // reach the count. A house code alone gives two nulls, and the item becomes XOUTHOUSE
        // house, XOUTKEY 0, XOUT 2; with house\5 the key is 5 and the count is still 2.
        TreeNode* key = Detach(house);
        TreeNode* count = Detach(key);
        steps.Add(BuildCommand(TK_XOUTHOUSE, {house}));
        steps.Add(BuildCommand(TK_XOUTKEY, {OrDefault(key, kDefaultXoutKey)}));
        steps.Add(BuildCommand(nCmd, {OrDefault(count, kDefaultXoutCount)}));
    }
    return steps.Result();
}

}  // namespace qlx
