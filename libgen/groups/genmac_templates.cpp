// genmac_templates.cpp: the code templates every core writes alike (genmac_templates.h) and
// their byte-level pieces (genmac_bytes.h). Bank selects are the QL?BK macro of each core's
// library; LoadWord, StoreWord and GenMove are each core's own (genmac_groups.h).
#include "libgen/groups/genmac_templates.h"

#include <map>
#include <stdexcept>

#include "libgen/groups/genmac_bytes.h"
#include "libgen/groups/genmac_groups.h"

namespace genmac {

const std::map<std::string, std::string> kLiteralOp = {
    {"add", "addlw"}, {"sub", "sublw"}, {"and", "andlw"}, {"or", "iorlw"}, {"xor", "xorlw"}};
const std::map<std::string, std::string> kRegisterOp = {
    {"add", "addwf"}, {"sub", "subwf"}, {"and", "andwf"}, {"or", "iorwf"}, {"xor", "xorwf"}};

std::string HighOf(const std::string& reg) { return "(" + reg + ") + 1"; }

// The value of a constant or zero byte as an assembler expression.
std::string ConstText(const Byte& b) { return b.kind == ByteKind::Zero ? "0" : b.text; }

// Byte i (0 low, 1 high) of a byte, word or constant operand's 16-bit value. Bit operands are
// copied into a work register first (AsBytes).
Byte ByteOf(const Operand& op, int i) {
    switch (op.kind) {
        case 'C':
            return {ByteKind::Const, (i == 0 ? "low (" : "high (") + op.ref + ")"};
        case 'W':
            return {ByteKind::Reg, i == 0 ? op.ref : HighOf(op.ref)};
        case 'B':
            return i == 0 ? Byte{ByteKind::Reg, op.ref} : Byte{ByteKind::Zero, ""};
        default:
            throw std::logic_error("bit operand used as bytes");
    }
}

// A bit operand becomes a work register holding 0 or 1; other operands stay as they are.
Operand AsBytes(const Operand& op, const std::string& scratch, Lines& out) {
    if (op.kind != 'T') return op;
    out.push_back("\tclrf\t" + scratch);
    out.push_back("\tQL?BK\t" + op.reg);
    out.push_back("\tbtfsc\t" + op.reg + ", " + op.bit);
    out.push_back("\tincf\t" + scratch + ", f");
    return Register('B', scratch);
}

// W = byte b. Neither form changes the carry.
void Load(const Byte& b, Lines& out) {
    if (b.kind == ByteKind::Reg) {
        out.push_back("\tQL?BK\t" + b.text);
        out.push_back("\tmovf\t" + b.text + ", W");
    } else {
        out.push_back("\tmovlw\t" + ConstText(b));
    }
}

// W = b op W (for sub: W = b - W).
void OpW(const std::string& op, const Byte& b, Lines& out) {
    if (b.kind == ByteKind::Reg) {
        out.push_back("\tQL?BK\t" + b.text);
        out.push_back("\t" + kRegisterOp.at(op) + "\t" + b.text + ", W");
    } else {
        out.push_back("\t" + kLiteralOp.at(op) + "\t" + ConstText(b));
    }
}

// Stores W into byte i of a byte or word destination.
void StoreW(const Operand& dest, int i, Lines& out) {
    const std::string reg = i == 0 ? dest.ref : HighOf(dest.ref);
    out.push_back("\tQL?BK\t" + reg);
    out.push_back("\tmovwf\t" + reg);
}

// Stores bit 0 of W into a bit destination. The bit is set or cleared, never both, so a port
// pin does not pass through the other level.
void StoreBitW(const Operand& dest, Lines& out) {
    out.push_back("\tandlw\t1");
    out.push_back("\tQL?BK\t" + dest.reg);
    out.push_back("\tbtfss\tSTATUS, Z");
    out.push_back("\tbsf\t" + dest.reg + ", " + dest.bit);
    out.push_back("\tbtfsc\tSTATUS, Z");
    out.push_back("\tbcf\t" + dest.reg + ", " + dest.bit);
}

void ClearHigh(const Operand& dest, Lines& out) {
    out.push_back("\tQL?BK\t" + HighOf(dest.ref));
    out.push_back("\tclrf\t" + HighOf(dest.ref));
}

// W = 0 or 1 from a bit of STATUS, or the bit's complement.
void FlagToW(const std::string& test, Lines& out) {
    const bool carry = test == "C" || test == "NC";
    const bool whenSet = test == "C" || test == "Z";
    out.push_back("\tmovlw\t0");
    out.push_back(std::string("\t") + (whenSet ? "btfsc" : "btfss") + "\tSTATUS, " + (carry ? "C" : "Z"));
    out.push_back("\tmovlw\t1");
}

// Instruction on register `reg` with its bank selected.
void On(const std::string& op, const std::string& reg, const std::string& rest, Lines& out) {
    out.push_back("\tQL?BK\t" + reg);
    out.push_back("\t" + op + "\t" + reg + rest);
}

void LoadComplement(const Byte& b, Lines& out) {
    if (b.kind == ByteKind::Const) {
        out.push_back("\tmovlw\tlow (~(" + b.text + "))");
    } else if (b.kind == ByteKind::Zero) {
        out.push_back("\tmovlw\t0xFF");
    } else {
        Load(b, out);
        out.push_back("\txorlw\t0xFF");
    }
}

namespace {

void GenBitwiseGeneral(const std::string& op, bool negateY, const Operand& x0, const Operand& y0, const Operand& d,
                       Lines& out) {
    const Operand x = AsBytes(x0, "QLX_R0", out);
    const Operand y = AsBytes(y0, "QLX_R1", out);
    const int bytes = d.kind == 'W' ? 2 : 1;
    for (int i = 0; i < bytes; ++i) {
        const Byte yb = ByteOf(y, i);
        const Byte xb = ByteOf(x, i);
        const bool zeroX = xb.kind == ByteKind::Zero, zeroY = yb.kind == ByteKind::Zero && !negateY;
        if (op == "and" && (zeroX || zeroY) && d.kind != 'T') {
            On("clrf", i == 0 ? d.ref : HighOf(d.ref), "", out);
            continue;
        }
        if (op == "and" && (zeroX || zeroY))
            out.push_back("\tmovlw\t0");
        else if (zeroY)
            Load(xb, out);
        else if (negateY)
            LoadComplement(yb, out);
        else
            Load(yb, out);
        if (!zeroX && !zeroY) OpW(op, xb, out);
        if (d.kind == 'T')
            StoreBitW(d, out);
        else
            StoreW(d, i, out);
    }
}

}  // namespace

void GenNot(const Operand& y0, const Operand& d, Lines& out) {
    const auto general = [&] {
        const Operand y = AsBytes(y0, "QLX_R1", out);
        const int bytes = d.kind == 'W' ? 2 : 1;
        for (int i = 0; i < bytes; ++i) {
            LoadComplement(ByteOf(y, i), out);
            if (d.kind == 'T')
                StoreBitW(d, out);
            else
                StoreW(d, i, out);
        }
    };
    if (y0.kind != 'T' || d.kind != 'T') {
        general();
        return;
    }
    out.push_back("\tif ((" + y0.reg + ") == (" + d.reg + ")) && ((" + y0.bit + ") == (" + d.bit + "))");
    On("QL?BTG", d.reg, ", " + d.bit, out);
    out.push_back("\telse");
    general();
    out.push_back("\tendif");
}

void GenBitwise(const std::string& op, bool negateY, const Operand& x0, const Operand& y0, const Operand& d,
                Lines& out) {
    if (!negateY && InPlaceKinds(x0, y0, d) && (y0.kind == 'C' || y0.kind == d.kind)) {
        // d = d op y: the operation on the register itself, byte by byte.
        WhenSame(x0, d, [&] {
            for (int i = 0; i < (d.kind == 'W' ? 2 : 1); ++i) {
                Load(ByteOf(y0, i), out);
                On(kRegisterOp.at(op), i == 0 ? d.ref : HighOf(d.ref), ", f", out);
            }
        }, [&] { GenBitwiseGeneral(op, negateY, x0, y0, d, out); }, out);
        return;
    }
    GenBitwiseGeneral(op, negateY, x0, y0, d, out);
}

// Whether d = x op y may work on d in place: d a byte or word variable, x the same register
// (a byte destination takes the low byte of any byte or word x), y no bit.
bool InPlaceKinds(const Operand& x, const Operand& y, const Operand& d) {
    if (y.kind == 'T' || (d.kind != 'B' && d.kind != 'W')) return false;
    if (d.kind == 'B') return x.kind == 'B' || x.kind == 'W';
    return x.kind == 'W';
}

// Z set when QLX_T is zero.
void TestT(Lines& out) {
    out.push_back("\tmovf\tQLX_T, W");
    out.push_back("\tiorwf\tQLX_T + 1, W");
}

// W = 1 when the operand is not zero, else 0; Z tells the same.
void Truth(const Operand& op, Lines& out) {
    if (op.kind == 'T') {
        out.push_back("\tmovlw\t0");
        out.push_back("\tQL?BK\t" + op.reg);
        out.push_back("\tbtfsc\t" + op.reg + ", " + op.bit);
        out.push_back("\tmovlw\t1");
        out.push_back("\tiorlw\t0");
    } else if (op.kind == 'C') {
        out.push_back("\tmovlw\t((" + op.ref + ") & 0xFFFF) != 0");
        out.push_back("\tiorlw\t0");
    } else {
        Load(ByteOf(op, 0), out);
        if (op.kind == 'W') OpW("or", ByteOf(op, 1), out);
        out.push_back("\tbtfss\tSTATUS, Z");
        out.push_back("\tmovlw\t1");
    }
}

void StoreFlagValue(const Operand& dest, Lines& out) {
    if (dest.kind == 'T') {
        StoreBitW(dest, out);
        return;
    }
    StoreW(dest, 0, out);
    if (dest.kind == 'W') ClearHigh(dest, out);
}

// W = the low byte of a value for a routine that takes W; a bit through QLX_R4 (0 or 1).
void LowByteToW(const Operand& value, Lines& out) {
    if (value.kind != 'T') {
        Load(ByteOf(value, 0), out);
        out.push_back("\tQL?B0");
        return;
    }
    LoadWord(value, "QLX_R4", out);
    out.push_back("\tQL?B0");
    out.push_back("\tmovf\tQLX_R4, W");
}

void GenLogical(const std::string& op, bool negateY, const Operand& x, const Operand& y, const Operand& d,
                Lines& out) {
    Truth(x, out);
    out.push_back("\tmovwf\tQLX_R0");
    Truth(y, out);
    if (negateY) out.push_back("\txorlw\t1");
    out.push_back("\t" + kRegisterOp.at(op) + "\tQLX_R0, W");
    StoreFlagValue(d, out);
}

void GenLnot(const Operand& y, const Operand& d, Lines& out) {
    Truth(y, out);
    out.push_back("\txorlw\t1");
    StoreFlagValue(d, out);
}

void GenRoutine(const std::string& entry, const std::string& result, const std::vector<Operand>& inputs,
                const Operand& d, Lines& out) {
    static const char* const kInputRegisters[] = {"QLX_R0", "QLX_R1"};
    for (size_t i = 0; i < inputs.size() && i < 2; ++i) LoadWord(inputs[i], kInputRegisters[i], out);
    out.push_back("\tQL?CALL\t" + entry);
    StoreWord(result, d, out);
}

void GenPause(const Operand& ms, Lines& out) {
    LoadWord(ms, "QLX_R0", out);
    out.push_back("\tQL?CALL\tQLX_PAUSE");
}

void GenPauseUs(const Operand& us, Lines& out) {
    out.push_back("\tlocal\tqlstart");
    out.push_back("qlstart");
    LoadWord(us, "QLX_R0", out);
    out.push_back("\tQL?PAUSEUS\tqlstart");
}

void GenRead(const Operand& address, const Operand& dest, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    out.push_back("\tQL?CALL\tQLX_EEREAD");
    GenMove(Register('B', "QLX_R1"), dest, out);
}

void GenWrite(const Operand& address, const Operand& value, Lines& out) {
    LoadWord(address, "QLX_R0", out);
    LoadWord(value, "QLX_R1", out);
    out.push_back("\tQL?CALL\tQLX_EEWRITE");
}

void GenRandom(const Operand& var, Lines& out) {
    LoadWord(var, "QLX_R0", out);
    out.push_back("\tQL?CALL\tQLX_RANDOM");
    GenMove(Register('W', "QLX_R0"), var, out);
}

void GenSwap(const Operand& a, const Operand& b, Lines& out) {
    GenMove(a, Register('W', "QLX_R0"), out);
    out.push_back("\tQL?B0");
    GenMove(b, a, out);
    out.push_back("\tQL?B0");
    GenMove(Register('W', "QLX_R0"), b, out);
}

// A jump when bit operand b is set (whenSet) or clear, bank 0 selected at the jump: tested in
// place when its register is reached from bank 0, else through W.
static void BitJump(bool whenSet, const Operand& b, const Operand& label, Lines& out) {
    out.push_back("\tQL?BK\t" + b.reg);
    out.push_back("\tif QLXPB == 0");
    out.push_back(std::string("\tQL?JB") + (whenSet ? "S" : "C") + "\t" + b.reg + ", " + b.bit + ", " + label.ref);
    out.push_back("\telse");
    out.push_back("\tmovlw\t0");
    out.push_back("\tbtfsc\t" + b.reg + ", " + b.bit);
    out.push_back("\tmovlw\t1");
    out.push_back("\tQL?B0");
    out.push_back("\tiorlw\t0");
    out.push_back(std::string("\tQL?J") + (whenSet ? "NZ" : "Z") + "\t" + label.ref);
    out.push_back("\tendif");
}

// A comparison of a bit with a constant that jumps: the bit is 0 or 1, so the comparison comes
// down at assembly time to "jump when set", "jump when clear", always or never.
void BitComparisonJump(const std::string& name, const Operand& x, const Operand& y, const Operand& label,
                       Lines& out) {
    // Seen from the bit: bit op k, the operands swapped when the constant comes first.
    static const std::map<std::string, std::string> kMirror = {{"CMPEQ", "CMPEQ"}, {"CMPNE", "CMPNE"},
                                                               {"CMPLT", "CMPGT"}, {"CMPGT", "CMPLT"},
                                                               {"CMPLE", "CMPGE"}, {"CMPGE", "CMPLE"}};
    const bool swapped = x.kind == 'C';
    const Operand& b = swapped ? y : x;
    std::string op = swapped ? kMirror.at(name) : name;
    std::string k = "((" + (swapped ? x : y).ref + ") & 0xFFFF)";
    // b > k is b >= k + 1, b <= k is b < k + 1.
    if (op == "CMPGT") op = "CMPGE", k = "(" + k + " + 1)";
    if (op == "CMPLE") op = "CMPLT", k = "(" + k + " + 1)";
    // What happens for k == 0, k == 1, k >= 2: 'S' jump when set, 'C' when clear, 'A' always, 'N' never.
    static const std::map<std::string, std::string> kActions = {
        {"CMPEQ", "CSN"}, {"CMPNE", "SCA"}, {"CMPLT", "NCA"}, {"CMPGE", "ASN"}};
    const std::string& actions = kActions.at(op);
    auto act = [&](char a) {
        if (a == 'S' || a == 'C') BitJump(a == 'S', b, label, out);
        if (a == 'A') out.push_back("\tQL?GOTO\t" + label.ref);
    };
    out.push_back("\tif " + k + " == 0");
    act(actions[0]);
    out.push_back("\telse");
    out.push_back("\tif " + k + " == 1");
    act(actions[1]);
    out.push_back("\telse");
    act(actions[2]);
    out.push_back("\tendif");
    out.push_back("\tendif");
}

// d = x for two bit operands. Two bit tests when QL?PAIR finds both reached with no bank select
// between the instructions (the source in general purpose RAM, read twice; a special register
// such as a port is read once, through W).
void MoveBitToBit(const Operand& x, const Operand& d, Lines& out) {
    out.push_back("\tQL?PAIR\t" + x.reg + ", " + d.reg);
    out.push_back("\tif QLXPAIR");
    out.push_back("\tQL?BK\t" + x.reg);
    out.push_back("\tQL?BK\t" + d.reg);
    out.push_back("\tbtfsc\t" + x.reg + ", " + x.bit);
    out.push_back("\tbsf\t" + d.reg + ", " + d.bit);
    out.push_back("\tbtfss\t" + x.reg + ", " + x.bit);
    out.push_back("\tbcf\t" + d.reg + ", " + d.bit);
    out.push_back("\telse");
    out.push_back("\tmovlw\t0");
    out.push_back("\tQL?BK\t" + x.reg);
    out.push_back("\tbtfsc\t" + x.reg + ", " + x.bit);
    out.push_back("\tmovlw\t1");
    StoreBitW(d, out);
    out.push_back("\tendif");
}

void GenRetlwLookup(const Operand& index, const Operand& count, const Operand& dest, const std::function<void()>& steps,
                    const std::function<void(const Operand&, const Operand&, Lines&)>& compareGe,
                    const std::function<void(const Operand&)>& table, Lines& out) {
    if (dest.kind == 'W') {
        out.push_back("QLXLUW = 1");
        steps();
        return;
    }
    out.push_back("\tif ((" + count.ref + ") & 0xFFFF) > D'255'");
    out.push_back("QLXLUW = 1");
    steps();
    out.push_back("\telse");
    out.push_back("QLXLUW = 0");
    Operand at = index;
    if (index.kind == 'B' || index.kind == 'W') {
        compareGe(index, count, out);
    } else {
        at = Register('W', "QLX_T");
        GenMove(index, at, out);
        out.push_back("\tQL?B0");
        compareGe(at, count, out);
    }
    table(at);
    out.push_back("\tendif");
}

void GenRetlwStep(const Operand& value, const std::function<void()>& step, Lines& out) {
    out.push_back("\tif QLXLUW");
    step();
    out.push_back("\telse");
    out.push_back("\tretlw\tlow (" + value.ref + ")");
    out.push_back("\tendif");
}

}  // namespace genmac
