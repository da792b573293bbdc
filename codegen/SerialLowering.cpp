// The formatted I/O builders. Every item becomes at most a count, a value or terminator load and
// one call of its composed routine; a routine's operands are the item (or what replaces it),
// a second value, the WAIT group's restart label, the command's label and the timeout label,
// in that order and each only when present.
#include "codegen/SerialLowering.h"

#include <cctype>
#include <string>
#include <vector>

#include "codegen/Builders.h"
#include "codegen/Commands.h"
#include "codegen/ControlFlow.h"
#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "frontend/TokenNumbers.h"
#include "symbols/SymbolTable.h"

namespace qlx {

namespace {

// What each formatted command lowers its items with; 0 where the command has no such step.
struct SerialCommand {
    int cmd;
    bool input;
    int timeout;
    int count;
    int number;        // number load before a formatted output routine
    int signedNumber;  // the same for the signed formats (SDEC, ISHEX, ...)
    int terminator;    // terminating character of an input STR with two arguments
    int hash;          // routine of an output item written with "#"
    int end;
    bool labelAsSecond;  // an item without modifier passes the command's label as well
};

constexpr SerialCommand kSerialCommands[] = {
    {TK_DEBUG, false, 0, TK_DEBUGCOUNT, TK_DEBUGNUM, TK_DEBUGSNUM, 0, TK_DEBUGD, 0, true},
    {TK_DEBUGIN, true, TK_DEBUGINTIME, TK_DEBUGINCOUNT, 0, 0, TK_DEBUGINCHAR, TK_DEBUGIND, 0, true},
    {TK_HSERIN, true, TK_HSERINTIME, TK_HSERINCOUNT, 0, 0, TK_HSERINCHAR, 0, 0, true},
    {TK_HSEROUT, false, 0, TK_HSEROUTCOUNT, TK_HSEROUTNUM, TK_HSEROUTSNUM, 0, TK_HSEROUTD, 0, false},
    {TK_HSERIN2, true, TK_HSERIN2TIME, TK_HSERIN2COUNT, 0, 0, TK_HSERIN2CHAR, 0, 0, true},
    {TK_HSEROUT2, false, 0, TK_HSEROUT2COUNT, TK_HSEROUT2NUM, TK_HSEROUT2SNUM, 0, TK_HSEROUT2D, 0, false},
    {TK_LCDOUT, false, 0, TK_LCDOUTCOUNT, TK_LCDOUTNUM, TK_LCDOUTSNUM, 0, TK_LCDOUTD, 0, true},
    {TK_SERIN2, true, TK_SERIN2TIME, TK_SERIN2COUNT, 0, 0, TK_SERIN2CHAR, 0, 0, true},
    {TK_SEROUT2, false, TK_SEROUT2TIME, TK_SEROUT2COUNT, TK_SEROUT2NUM, TK_SEROUT2SNUM, 0, 0, 0, false},
    {TK_OWIN, true, 0, TK_OWCOUNT, 0, 0, TK_OWINCHAR, TK_OWIND, TK_OWEND, false},
    {TK_OWOUT, false, 0, TK_OWCOUNT, 0, 0, 0, TK_OWOUTD, TK_OWEND, false},
};

const SerialCommand* FindSerialCommand(int cmd) {
    for (const SerialCommand& c : kSerialCommands)
        if (c.cmd == cmd) return &c;
    return nullptr;
}

bool InPassOne() { return g_ctx.nPass == 0; }

// A left-leaning chain of statements in the order they are appended.
class Sequence {
public:
    explicit Sequence(TreeNode* first) : root(first) {}
    void Append(TreeNode* statement) {
        if (statement != nullptr) root = MakePair(ST_SEQUENCE, root, statement);
    }
    TreeNode* Root() const { return root; }

private:
    TreeNode* root;
};

// The elements of an item list in source order. The item actions leave strings and WAIT
// groups as lists of their own inside the chain; they are read element by element.
void FlattenInto(TreeNode* list, std::vector<TreeNode*>& out) {
    for (TreeNode* element : CollectList(list)) {
        if (element != nullptr && element->nOp == ST_LIST)
            FlattenInto(element, out);
        else if (element != nullptr)
            out.push_back(element);
    }
}

std::vector<TreeNode*> CollectItems(TreeNode* list) {
    std::vector<TreeNode*> items;
    FlattenInto(list, items);
    return items;
}

const std::string& CommandName(int cmd) {
    const Symbol* sym = WordOfKindCached(cmd);
    if (sym == nullptr) g_writer.Fatal("Internal: Locate could not find nCmd = %d", cmd);
    return sym->pszName;
}

bool TooMany(const std::vector<TreeNode*>& list, int limit, const char* what, int cmd, int line) {
    if (static_cast<int>(list.size()) <= limit) return false;
    g_writer.ErrorFileLine(line, g_ctx.pszSource, "Maximum (%d) %s exceeded in %s.", limit, what,
                           CommandName(cmd).c_str());
    return true;
}

// A routine call whose item operand is read into a variable: an array element with a computed
// index is read into a result temporary that an AIN store then puts into the element.
TreeNode* ReadInto(int routine, TreeNode* target, std::vector<TreeNode*> rest) {
    if (target == nullptr || target->nOp != OP_AOUT) {
        rest.insert(rest.begin(), target);
        return BuildCommand(routine, rest);
    }
    TreeNode* result = MakeResultTemp(TYPE_WORD);
    rest.insert(rest.begin(), result);
    return MakePair(ST_LIST, BuildCommand(routine, rest), BuildResultStore(target, result));
}

bool IsSignedFormat(const Symbol* modifier) {
    for (char c : modifier->pszName)
        if (c == 'S' || c == 's') return true;
    return false;
}

// The pin of SERIN2 and SEROUT2 with its flow pin detached; the flow pin's own pnDest (a third
// value written after a second backslash) is dropped as well, so that neither is taken for the
// destination of the pin's or the flow pin's expression.
TreeNode* DetachFlowPin(TreeNode* pin) {
    if (pin == nullptr) return nullptr;
    TreeNode* flow = pin->pnDest;
    pin->pnDest = nullptr;
    if (flow != nullptr) flow->pnDest = nullptr;
    return flow;
}

struct Serial2State {
    const SerialCommand* command = nullptr;
    bool flow = false;
    bool label = false;
    TreeNode* q = nullptr;        // the label argument as the item routines see it
    TreeNode* timeout = nullptr;  // the timeout label
    TreeNode* wait = nullptr;     // the restart label of the WAIT group being lowered
};

void LowerModifiedItem(Sequence& seq, Serial2State& st, TreeNode* item) {
    const SerialCommand& c = *st.command;
    TreeNode* modifierNode = item->pnDest;
    const Symbol* modifier = modifierNode->pSym;
    const int kind = modifier->nKind;

    if (kind == TK_NUMFMT) {
        if (c.cmd == TK_OWIN || c.cmd == TK_OWOUT) {
            g_writer.ErrorFileLine(item->nLine, g_ctx.pszSource,
                                   "Format modifier %s not valid with OWIN / OWOUT Commands",
                                   modifier->pszName.c_str());
            if (g_ctx.wFlags & FLAG_VERBOSE) g_writer.ShowSourceLine(item->pSrc, item->nLine);
        }
        st.wait = nullptr;
    } else if (kind == TK_WAIT) {
        if (st.wait == nullptr) {
            const int label = NewLabel();
            st.wait = MakeCompilerLabelLeaf(label);
            seq.Append(MakeCompilerLabelDef(label));
        }
    } else {
        st.wait = nullptr;
    }

    TreeNode* count = nullptr;
    TreeNode* second = nullptr;
    if (TreeNode* args = item->pnModArgs) {
        if (args->nOp == ST_LIST) {
            count = args->pnLeft;
            second = args->pnRight;
        } else {
            count = args;
        }
    }
    item->pnDest = nullptr;
    item->pnModArgs = nullptr;

    int countRoutine = c.count;
    int loadRoutine = c.input ? 0 : (IsSignedFormat(modifier) ? c.signedNumber : c.number);
    int digits = 0;
    const int routine = Lookup(c.cmd, modifierNode, st.flow, st.label, &digits);
    if (count == nullptr) count = MakeNumber(static_cast<uint16_t>(digits));

    TreeNode* place = item;  // what the routine gets as its first operand
    switch (kind) {
    case TK_REP:
        loadRoutine = 0;
        break;
    case TK_SKIP:
        count = item;
        place = nullptr;
        break;
    case TK_STR:
    case TK_STRC:
    case TK_STRN:
        if (c.input) {
            loadRoutine = kind == TK_STRC ? c.terminator : 0;
        } else {
            loadRoutine = 0;
            if (kind != TK_STRN) countRoutine = 0;
        }
        place = second;
        second = item;
        break;
    default:
        break;
    }

    if (countRoutine != 0 && kind != TK_WAIT && kind != TK_WAITSTR)
        seq.Append(BuildCommand(countRoutine, {count}));
    if (loadRoutine != 0) {
        seq.Append(BuildCommand(loadRoutine, {place}));
        place = nullptr;
    }
    std::vector<TreeNode*> rest = {second, st.wait, st.q, st.timeout};
    const bool readsElement = c.input && kind != TK_WAIT && kind != TK_WAITSTR && kind != TK_SKIP &&
                              kind != TK_STRC;
    if (readsElement) {
        seq.Append(ReadInto(routine, place, rest));
    } else {
        rest.insert(rest.begin(), place);
        seq.Append(BuildCommand(routine, rest));
    }
}

void LowerItem(Sequence& seq, Serial2State& st, TreeNode* item) {
    const SerialCommand& c = *st.command;
    if (item->nOp == ST_EMPTY) {
        st.wait = nullptr;
        return;
    }
    if (item->nMod != 0 && c.hash != 0) {
        item->pnDest = nullptr;
        item->pnModArgs = nullptr;
        seq.Append(BuildCommand(c.hash, {item}));
        return;
    }
    if (item->pnDest != nullptr && item->pnDest->nOp == LF_MODIFIER && item->pnDest->pSym != nullptr) {
        LowerModifiedItem(seq, st, item);
        return;
    }
    item->pnDest = nullptr;
    TreeNode* second = c.labelAsSecond ? st.q : nullptr;
    const int routine = Lookup(c.cmd, nullptr, st.flow, st.label);
    if (c.input)
        seq.Append(ReadInto(routine, item, {second, st.timeout}));
    else
        seq.Append(BuildCommand(routine, {item, second, st.timeout}));
}

}  // namespace

int Lookup(int cmd, const TreeNode* modifier, bool flow, bool label, int* digits) {
    if (digits != nullptr) *digits = 0;
    std::string name = CommandName(cmd);
    if (modifier != nullptr) {
        const Symbol* word = modifier->pSym ? g_symbols.Find(modifier->pSym->pszName) : nullptr;
        if (word == nullptr) g_writer.Fatal("Internal: Lookup could not find nCmd = %d", cmd);
        std::string stem = word->pszName;
        size_t first = 0;
        while (first < stem.size() && !std::isdigit(static_cast<unsigned char>(stem[first]))) ++first;
        int value = 0;
        for (size_t i = first; i < stem.size() && std::isdigit(static_cast<unsigned char>(stem[i])); ++i)
            value = value * 10 + (stem[i] - '0');
        if (digits != nullptr) *digits = value;
        stem.resize(first);
        name += stem;
    }
    if (flow) name += "F";
    if (label) name += "P";
    Symbol* entry = g_commands.FindOrInsert(name, NEWNAME);
    if (entry == nullptr) g_writer.OutOfMemoryLine(modifier ? modifier->nLine : 0);
    if (entry->nKind == NEWNAME) entry->nKind = ++g_ctx.nCmdNumber;
    return entry->nKind;
}

TreeNode* BuildSerial2(int cmd, TreeNode* pin, TreeNode* mode, TreeNode* q, TreeNode* r,
                       TreeNode* items) {
    if (InPassOne()) return nullptr;
    TreeNode* start = NewNode(ST_EMPTY);
    const int line = items != nullptr ? items->nLine : start->nLine;
    Serial2State st;
    st.command = FindSerialCommand(cmd);
    if (st.command == nullptr) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "INTERNAL: Bad OP in BuildSerial2");
        return start;
    }
    const std::vector<TreeNode*> list = CollectItems(items);
    if (TooMany(list, kMaxSerial2Items, "items", cmd, line)) return start;

    Sequence seq(start);
    bool useTimeout = false;
    TreeNode* ownLabel = q;  // OWEND names it even when OWMODE took it
    switch (cmd) {
    case TK_DEBUG:
    case TK_HSEROUT:
    case TK_HSEROUT2:
    case TK_LCDOUT:
        break;
    case TK_DEBUGIN:
    case TK_HSERIN:
    case TK_HSERIN2:
        useTimeout = r != nullptr;
        st.label = q != nullptr;
        break;
    case TK_SERIN2: {
        TreeNode* flow = DetachFlowPin(pin);
        seq.Append(BuildCommand(TK_SERIN2DPIN, {pin}));
        if (flow != nullptr) seq.Append(BuildCommand(TK_SERIN2FPIN, {flow}));
        seq.Append(BuildCommand(TK_SERIN2MODE, {mode}));
        useTimeout = r != nullptr;
        st.label = q != nullptr;
        st.flow = flow != nullptr;
        break;
    }
    case TK_SEROUT2: {
        if (q == nullptr) q = MakeNumber(0);
        TreeNode* flow = DetachFlowPin(pin);
        seq.Append(BuildCommand(TK_SEROUT2DPIN, {pin}));
        if (flow != nullptr) seq.Append(BuildCommand(TK_SEROUT2FPIN, {flow}));
        seq.Append(BuildCommand(TK_SEROUT2MODE, {mode}));
        seq.Append(BuildCommand(TK_SEROUT2PACE, {q}));
        q = nullptr;
        useTimeout = r != nullptr;
        st.flow = flow != nullptr;
        break;
    }
    case TK_OWIN:
    case TK_OWOUT:
        seq.Append(BuildCommand(TK_OWPIN, {pin}));
        seq.Append(BuildCommand(TK_OWMODE, {mode, q}));
        q = nullptr;
        break;
    }
    st.q = q;

    if (useTimeout && st.command->timeout != 0) {
        TreeNode* value = r->nOp == ST_LIST ? r->pnLeft : r;
        st.timeout = r->nOp == ST_LIST ? r->pnRight : nullptr;
        seq.Append(BuildCommand(st.command->timeout, {value}));
    }

    for (TreeNode* item : list) LowerItem(seq, st, item);

    if (st.command->end != 0) seq.Append(BuildCommand(st.command->end, {ownLabel}));
    return seq.Root();
}

TreeNode* BuildSerial(int cmd, TreeNode* pin, TreeNode* mode, TreeNode* time, TreeNode* label,
                      TreeNode* qualifiers, TreeNode* items) {
    if (InPassOne()) return nullptr;
    TreeNode* start = NewNode(ST_EMPTY);
    const int line = items != nullptr ? items->nLine : qualifiers != nullptr ? qualifiers->nLine : start->nLine;
    if (cmd != TK_SERIN && cmd != TK_SEROUT) {
        g_writer.ErrorFileLine(line, g_ctx.pszSource, "INTERNAL: Bad OP in BuildSerial");
        return start;
    }
    const std::vector<TreeNode*> waits = CollectItems(qualifiers);
    const std::vector<TreeNode*> list = CollectItems(items);
    if (TooMany(waits, kMaxSerialItems, "qualifiers", cmd, line)) return start;
    if (TooMany(list, kMaxSerialItems, "items", cmd, line)) return start;

    Sequence seq(start);
    seq.Append(BuildCommand(TK_SERPIN, {pin}));
    seq.Append(BuildCommand(TK_SERMODE, {mode}));
    if (time != nullptr) seq.Append(BuildCommand(TK_SERTIME, {time}));

    if (!waits.empty()) {
        // A character that does not match starts the qualifier sequence over.
        const int restart = NewLabel();
        seq.Append(MakeCompilerLabelDef(restart));
        for (TreeNode* qualifier : waits) {
            if (qualifier->nOp == ST_EMPTY) continue;
            const int routine = qualifier->nMod != 0 ? TK_SERINQD : TK_SERINQ;
            seq.Append(BuildCommand(routine, {qualifier, MakeCompilerLabelLeaf(restart), label}));
        }
    }

    for (TreeNode* item : list) {
        if (item->nOp == ST_EMPTY) continue;
        if (cmd == TK_SERIN)
            seq.Append(ReadInto(item->nMod != 0 ? TK_SERIND : TK_SERIN, item, {label}));
        else
            seq.Append(BuildCommand(item->nMod != 0 ? TK_SEROUTD : TK_SEROUT, {item, label}));
    }
    return seq.Root();
}

}  // namespace qlx
