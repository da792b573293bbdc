// Pic14Writer.cpp: NAME.BAS and NAME.INC of a 14-bit part (gpasm class PIC14) from its device
// data and its family row: RAM banks and the library's RAM, pins, modules, configuration word,
// start-up and the device-specific refusals. Reading the data is left to Readers.h.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "libgen/devices/IncText.h"
#include "libgen/devices/IsaClasses.h"
#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

std::string Hex(int value, int digits = 2) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string BasicHex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%X", value);
    return text;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- RAM -----------------------------------------------------------------------------------

// Where the library's RAM goes and what is left for the program's variables.
struct RamPlan {
    int scratch = 0;          // 16 work registers (QLX_R0 ...), seen from every bank when the part has such RAM
    bool scratchShared = false;
    int state = 0;            // the statement state, bank 0
    int stateSize = 16;
    // Parts without RAM seen from every bank: where the interrupt vector keeps W (the same
    // offset in every bank) and STATUS (bank 0); -1 when no offset is RAM in every bank.
    int isrW = -1;
    int isrS = -1;
    int sharedLo = 1, sharedHi = 0;  // offsets within a bank seen from every bank (none: lo > hi)
    std::vector<std::optional<Range>> banks;  // the program's RAM per bank
};

constexpr int kScratchSize = 16;

// The RAM of each bank the program may use (general purpose and the real copy of shared RAM),
// as sorted, merged ranges.
std::vector<std::vector<Range>> RamByBank(const Device& d) {
    std::vector<Range> all = d.gpr;
    for (const SharedBlock& s : d.shared) all.push_back(s.real);
    std::sort(all.begin(), all.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<std::vector<Range>> banks(std::max(d.bankCount, 1));
    for (const Range& r : all) {
        int bank = d.BankOf(r.first);
        if (bank >= static_cast<int>(banks.size())) continue;
        auto& list = banks[bank];
        if (!list.empty() && list.back().last + 1 >= r.first) list.back().last = std::max(list.back().last, r.last);
        else list.push_back(r);
    }
    return banks;
}

// Takes `size` bytes from the top of the range holding `below` - 1 (or, when none does, from
// the largest range) of `list`.
int TakeTop(std::vector<Range>& list, int size, int below) {
    auto pick = list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->last == below - 1) pick = it;
    if (pick == list.end())
        pick = std::max_element(list.begin(), list.end(), [](const Range& a, const Range& b) { return a.Size() < b.Size(); });
    if (pick == list.end() || pick->Size() < size) throw ReadError("too little RAM in bank 0 for the library");
    int at = pick->last - size + 1;
    pick->last -= size;
    if (pick->Size() <= 0) list.erase(pick);
    return at;
}

int LargestPiece(const std::vector<Range>& list) {
    int largest = 0;
    for (const Range& r : list) largest = std::max(largest, r.Size());
    return largest;
}

// Removes address `a` from the ranges of `list`.
void Cut(std::vector<Range>& list, int a) {
    for (size_t i = 0; i < list.size(); ++i) {
        Range r = list[i];
        if (a < r.first || a > r.last) continue;
        list.erase(list.begin() + static_cast<long>(i));
        if (a + 1 <= r.last) list.insert(list.begin() + static_cast<long>(i), Range{a + 1, r.last});
        if (r.first <= a - 1) list.insert(list.begin() + static_cast<long>(i), Range{r.first, a - 1});
        return;
    }
}

bool IsRamAddress(const Device& d, int a) {
    if (a > d.maxRam) return false;
    for (const Range& bad : d.badRam)
        if (a >= bad.first && a <= bad.last) return false;
    return true;
}

// The interrupt vector of a part without RAM seen from every bank must save W before it may
// select bank 0, so one offset is kept out of the program's RAM in every bank: the one that
// costs the BANK ranges least. Banks without RAM of their own must show RAM there (a mirror).
void PlanInterruptSave(const Device& d, std::vector<std::vector<Range>>& banks, RamPlan& plan) {
    int best = -1, bestLoss = 1 << 30;
    for (int offset = d.bankSize - 1; offset >= 0; --offset) {
        int loss = 0;
        bool everywhere = true;
        for (size_t b = 0; b < banks.size() && everywhere; ++b) {
            const int a = static_cast<int>(b) * d.bankSize + offset;
            if (banks[b].empty()) {
                everywhere = IsRamAddress(d, a);
                continue;
            }
            bool inside = false;
            for (const Range& r : banks[b]) inside = inside || (a >= r.first && a <= r.last);
            if (!inside) {
                everywhere = false;
                break;
            }
            std::vector<Range> after = banks[b];
            Cut(after, a);
            loss += LargestPiece(banks[b]) - LargestPiece(after);
        }
        if (everywhere && loss < bestLoss) best = offset, bestLoss = loss;
    }
    if (best < 0) return;
    for (size_t b = 0; b < banks.size(); ++b) Cut(banks[b], static_cast<int>(b) * d.bankSize + best);
    plan.isrW = best;
    plan.isrS = TakeTop(banks[0], 1, -1);
}

// `ownBanks`: the banks with RAM of their own when the family row corrects the linker script
// (empty: every bank it lists).
RamPlan PlanRam(const Device& d, const std::set<int>& ownBanks, bool noCommon) {
    RamPlan plan;
    std::vector<std::vector<Range>> banks = RamByBank(d);
    if (!ownBanks.empty())
        for (size_t b = 0; b < banks.size(); ++b)
            if (!ownBanks.count(static_cast<int>(b))) banks[b].clear();
    if (banks.empty() || banks[0].empty()) throw ReadError("no RAM in bank 0");
    int total = 0;
    for (const auto& list : banks)
        for (const Range& r : list) total += r.Size();
    // Parts with less than 128 bytes keep 8 bytes of statement state; the commands that need
    // more refuse there (QLX_STATE_SIZE).
    plan.stateSize = total >= 128 ? 16 : 8;

    std::optional<Range> common = noCommon ? std::nullopt : d.RamSeenFromEveryBank();
    auto& bank0 = banks[0];
    if (common && common->Size() >= kScratchSize) {
        // The work registers at the top of the RAM seen from every bank; its real copy lies in
        // bank 0 on every 14-bit part.
        plan.scratch = common->last - kScratchSize + 1;
        plan.scratchShared = true;
        plan.sharedLo = common->first % d.bankSize;
        plan.sharedHi = common->last % d.bankSize;
        for (auto it = bank0.begin(); it != bank0.end(); ++it) {
            if (it->first <= plan.scratch && it->last >= common->last) {
                Range above{common->last + 1, it->last};
                it->last = plan.scratch - 1;
                if (above.Size() > 0) bank0.insert(it + 1, above);
                break;
            }
        }
        bank0.erase(std::remove_if(bank0.begin(), bank0.end(), [](const Range& r) { return r.Size() <= 0; }), bank0.end());
    } else {
        // No RAM seen from every bank: the work registers are the top of bank 0, which the
        // library selects whenever it uses them.
        plan.scratch = TakeTop(bank0, kScratchSize, -1);
    }
    plan.state = TakeTop(bank0, plan.stateSize, plan.scratch);
    if (!plan.scratchShared) PlanInterruptSave(d, banks, plan);
    for (auto& list : banks) {
        if (list.empty()) {
            plan.banks.emplace_back();
            continue;
        }
        // A BANK statement holds one range: a bank whose RAM is split keeps its largest piece.
        plan.banks.push_back(*std::max_element(list.begin(), list.end(), [](const Range& a, const Range& b) { return a.Size() < b.Size(); }));
    }
    return plan;
}

// ---- Pins ----------------------------------------------------------------------------------

struct Pin {
    std::string port;  // "PORTB", "GPIO"
    std::string tris;  // "TRISB", "TRISIO"
    int bit = 0;
};

// "RB2" -> PORTB/TRISB bit 2, "GP2" -> GPIO/TRISIO bit 2; nullopt for "none", "" or a pin
// whose port the part does not have.
std::optional<Pin> ParsePin(const Device& d, const std::string& text) {
    if (text.size() == 3 && text[0] == 'R' && std::isdigit(static_cast<unsigned char>(text[2]))) {
        Pin p{std::string("PORT") + text[1], std::string("TRIS") + text[1], text[2] - '0'};
        if (d.Has(p.port) && d.Has(p.tris)) return p;
    }
    if (text.size() == 3 && text.rfind("GP", 0) == 0 && std::isdigit(static_cast<unsigned char>(text[2]))) {
        Pin p{"GPIO", "TRISIO", text[2] - '0'};
        if (!d.Has("TRISIO") && d.Has("TRISGPIO")) p.tris = "TRISGPIO";
        if (d.Has(p.port) && d.Has(p.tris)) return p;
    }
    return std::nullopt;
}

// The bits of a port that are pins: the bit names its header lists (RB0.., GP0..), else those
// of its direction register, else all eight.
int PinMask(const Device& d, const std::string& port, const std::string& tris) {
    int mask = 0;
    for (const std::string& name : {port, tris}) {
        const Register* r = d.FindRegister(name);
        if (r == nullptr) continue;
        for (const auto& [bit, number] : r->bits) {
            bool isPin = (bit.size() == 3 && bit[0] == 'R' && bit[1] == port.back()) || bit.rfind("GP", 0) == 0 ||
                         bit.rfind("TRIS", 0) == 0;
            if (isPin && std::isdigit(static_cast<unsigned char>(bit.back())) && number >= 0 && number < 8)
                mask |= 1 << number;
        }
        if (mask != 0) return mask;
    }
    return 0xFF;
}

// ---- Configuration -------------------------------------------------------------------------

// The AND mask of one configuration choice in one word: the word's other bits all ones.
struct ConfigChoice {
    int word = 0;  // index into the part's configuration words
    int mask = 0x3FFF;
};

// The choice of directive `directives` (first found) set to `options` (first found), from
// gpasm's configuration data; nullopt when the part has neither.
std::optional<ConfigChoice> FindChoice(const Device& d, const std::vector<std::string>& directives,
                                       const std::vector<std::string>& options) {
    for (size_t w = 0; w < d.config.size(); ++w)
        for (const std::string& dir : directives)
            for (const ConfigDirective& cd : d.config[w].directives) {
                if (cd.name != dir) continue;
                for (const std::string& opt : options)
                    if (const ConfigOption* o = cd.Find(opt))
                        return ConfigChoice{static_cast<int>(w), (0x3FFF & ~cd.Field()) | o->value};
            }
    return std::nullopt;
}

// Parts gpasm has no configuration data for: the header's symbols of their one word.
std::optional<ConfigChoice> FindSymbol(const Device& d, const std::vector<std::string>& symbols) {
    for (const std::string& s : symbols)
        if (auto v = d.ConfigSymbol(s)) return ConfigChoice{0, *v & 0x3FFF};
    return std::nullopt;
}

struct Switch {
    std::string param;  // parameter of QLX_CONFIG
    bool whenSet;       // the choice applies when the parameter is non-zero (else when zero)
    std::vector<std::string> directives, options, symbols;
    std::string what;
};

// The library's switches (DEFINEs, see lib/README.md) onto the parts' directives; a switch the
// part lacks is left out, so its DEFINE is ignored there.
const std::vector<Switch>& Switches() {
    static const std::vector<Switch> kSwitches = {
        {"Wdt", false, {"WDTE", "WDT"}, {"OFF"}, {"_WDT_OFF", "_WDTE_OFF"}, "watchdog off"},
        {"Pwrt", true, {"PWRTE"}, {"ON"}, {"_PWRTE_ON"}, "power-up timer on"},
        {"Lvp", false, {"LVP"}, {"OFF"}, {"_LVP_OFF"}, "low-voltage programming off"},
        {"Cp", true, {"CP"}, {"ON", "ALL"}, {"_CP_ON", "_CP_ALL"}, "code protection on"},
        {"Mclr", false, {"MCLRE"}, {"OFF"}, {"_MCLRE_OFF", "_MCLR_OFF"}, "MCLR pin a digital input"},
        {"Bor", false, {"BOREN", "BODEN"}, {"OFF"}, {"_BOREN_OFF", "_BODEN_OFF", "_BOR_OFF"}, "brown-out reset off"},
    };
    return kSwitches;
}

std::optional<ConfigChoice> Choose(const Device& d, const Switch& s) {
    if (!d.config.empty()) return FindChoice(d, s.directives, s.options);
    return FindSymbol(d, s.symbols);
}

const ConfigDirective* OscillatorDirective(const Device& d) {
    for (const ConfigWord& w : d.config)
        for (const ConfigDirective& cd : w.directives)
            if (cd.name == "FOSC" || cd.name == "OSC") return &cd;
    return nullptr;
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The internal oscillator option with its clock pins free for I/O, the one a part without a
// crystal option runs on.
std::string InternalOption(const ConfigDirective& osc) {
    for (const char* want : {"INTOSCIO", "INTRCIO", "INTOSC", "INTRC"})
        for (const ConfigOption& o : osc.options)
            if (o.name == want) return o.name;
    for (const ConfigOption& o : osc.options)
        if (o.name.find("INT") != std::string::npos) return o.name;
    return "";
}


// ---- Analog-to-digital converter -----------------------------------------------------------

// A bit of a register, found by its name in the header's bit lists.
struct BitAt {
    std::string reg;
    int bit = -1;
};

std::optional<BitAt> FindBit(const Device& d, const std::vector<std::string>& regs, const std::vector<std::string>& names) {
    for (const std::string& reg : regs)
        if (const Register* r = d.FindRegister(reg))
            for (const std::string& name : names)
                for (const auto& [bit, number] : r->bits)
                    if (bit == name) return BitAt{reg, number};
    return std::nullopt;
}

// Code that sets or clears STATUS bank bits to go from bank `from` to bank `to`.
std::string BankSwitch(int from, int to) {
    std::string out;
    if ((from & 1) != (to & 1)) out += std::string("\t") + ((to & 1) ? "bsf" : "bcf") + "\tSTATUS, RP0\n";
    if ((from & 2) != (to & 2)) out += std::string("\t") + ((to & 2) ? "bsf" : "bcf") + "\tSTATUS, RP1\n";
    return out;
}

// The converter's layout, read from the header's bit names (the 16F87x, 16F88, 12F675, 16F690
// and 16F88x lay ADCON0, ADCON1 and ANSEL out differently), and the pins of its channels from
// the family row. Writes the facts and the two macros the library's ADCIN routine uses; false
// when the layout is not one the routine can drive (the part then refuses ADCIN).
bool WriteAdc(Text& inc, const Device& d, const std::string& analogPins) {
    const Register* con0 = d.FindRegister("ADCON0");
    std::optional<BitAt> go = FindBit(d, {"ADCON0"}, {"GO_NOT_DONE", "GO_DONE", "GO", "NOT_DONE"});
    std::optional<BitAt> adon = FindBit(d, {"ADCON0"}, {"ADON"});
    std::optional<BitAt> chs0 = FindBit(d, {"ADCON0"}, {"CHS0"});
    if (con0 == nullptr || !go || !adon || !chs0) return false;
    int chsMask = 0;
    for (const auto& [bit, number] : con0->bits)
        if (bit.rfind("CHS", 0) == 0 && bit.size() == 4 && std::isdigit(static_cast<unsigned char>(bit[3]))) chsMask |= 1 << number;
    const std::string resultHigh = d.Has("ADRESH") ? "ADRESH" : "ADRES";
    const bool tenBits = d.Has("ADRESL");
    std::optional<BitAt> adfm = FindBit(d, {"ADCON0", "ADCON1"}, {"ADFM"});
    if (tenBits && !adfm) return false;

    // The channels whose pin the part has, with their direction and analog-select bits.
    std::vector<std::string> pins;
    std::istringstream list(analogPins);
    for (std::string pin; std::getline(list, pin, ',');) pins.push_back(pin);
    struct Channel {
        int number;
        Pin pin;
        std::optional<BitAt> select;
    };
    std::vector<Channel> channels;
    for (int i = 0; i < static_cast<int>(pins.size()); ++i) {
        std::optional<Pin> p = ParsePin(d, pins[i]);
        if (!p) continue;  // a channel of the family's larger parts
        // A part with analog selects lists one for each channel it has (ANSn, or ANn where the
        // header names them so: the 12F615); a pin its port lacks (the 28-pin 16F913's RE0..RE2)
        // is no channel either.
        std::optional<BitAt> select = FindBit(d, {"ANSEL", "ANSELH"}, {"ANS" + std::to_string(i), "AN" + std::to_string(i)});
        if ((d.Has("ANSEL") && !select) || !(PinMask(d, p->port, p->tris) & (1 << p->bit))) continue;
        channels.push_back({i, *p, select});
    }
    if (channels.empty()) return false;

    inc << "; The converter (channel pins: the family row; register layout: the header's bit names).\n";
    inc.Equ("QLX_ADC_RESH", resultHigh, "the result, or its high byte");
    inc.Equ("QLX_ADC_10BIT", tenBits ? "1" : "0", "1: ADRESH:ADRESL, justified by ADFM");
    inc.Equ("QLX_ADC_GO", std::to_string(go->bit), "bit of ADCON0 that starts a conversion");
    inc.Equ("QLX_ADC_CHS_POS", std::to_string(chs0->bit), "the channel's position in ADCON0");
    inc.Equ("QLX_ADC_CHS_MASK", Hex(chsMask));
    inc.Equ("QLX_ADC_CHANNELS", std::to_string(channels.back().number + 1));

    // QLX_ADC_SETUP Clock, Right: QLX_ADC_CON0 = the ADCON0 bits of the clock (ADC_CLOCK, the
    // ADCS bits 0..7), the justification and ADON; the same bits set in ADCON1 or ANSEL, each
    // register changed only in those bits. Bank 0 on entry and exit.
    struct Field {
        std::string reg;
        int mask = 0;
        std::string value;
    };
    std::vector<Field> fields;
    auto add = [&](const BitAt& at, const std::string& value) {
        for (Field& f : fields)
            if (f.reg == at.reg) {
                f.mask |= 1 << at.bit;
                f.value += " | " + value;
                return;
            }
        fields.push_back(Field{at.reg, 1 << at.bit, value});
    };
    for (int k = 0; k < 3; ++k)
        if (std::optional<BitAt> at = FindBit(d, {"ADCON0", "ADCON1", "ANSEL"}, {"ADCS" + std::to_string(k)}))
            add(*at, "((((Clock) >> " + std::to_string(k) + ") & 1) << " + std::to_string(at->bit) + ")");
    if (adfm) add(*adfm, "(((Right) & 1) << " + std::to_string(adfm->bit) + ")");
    inc << "QLX_ADC_SETUP\tmacro\tClock, Right\n";
    std::string con0Value = "(1 << " + std::to_string(adon->bit) + ")";
    int bank = 0;
    for (const Field& f : fields) {
        if (f.reg == "ADCON0") {
            con0Value += " | " + f.value;
            continue;
        }
        int want = d.BankOf(d.FindRegister(f.reg)->address);
        inc << BankSwitch(bank, want);
        bank = want;
        inc << "\tmovf\t" << f.reg << ", W\n\tandlw\t" << Hex(~f.mask & 0xFF) << "\n\tiorlw\t(" << f.value << ") & 0xFF\n\tmovwf\t" << f.reg << "\n";
    }
    inc << BankSwitch(bank, 0);
    inc << "QLX_ADC_CON0 = " << con0Value << "\n\tendm\n";

    // QLX_ADC_PIN: W = the channel; makes the channel's pin an input and, where the part has
    // analog selects, analog. W, compared with each channel in turn, is xor-ed with the next
    // number each step, so no RAM is read in another bank. Bank 0 on entry and exit.
    inc << "QLX_ADC_PIN\tmacro\n";
    int last = 0;
    bank = 0;
    auto chain = [&](auto action) {
        for (const Channel& c : channels) {
            std::string what = action(c);
            if (what.empty()) continue;
            inc << "\txorlw\t" << Hex(last ^ c.number) << "\n\tbtfsc\tSTATUS, Z\n" << what;
            last = c.number;
        }
    };
    int trisBank = d.BankOf(d.FindRegister(channels.front().pin.tris)->address);
    inc << BankSwitch(bank, trisBank);
    bank = trisBank;
    chain([&](const Channel& c) -> std::string {
        if (d.BankOf(d.FindRegister(c.pin.tris)->address) != trisBank) return "";
        return "\tbsf\t" + c.pin.tris + ", " + std::to_string(c.pin.bit) + "\n";
    });
    for (const char* selectReg : {"ANSEL", "ANSELH"}) {
        const Register* r = d.FindRegister(selectReg);
        if (r == nullptr) continue;
        int want = d.BankOf(r->address);
        inc << BankSwitch(bank, want);
        bank = want;
        chain([&](const Channel& c) -> std::string {
            if (!c.select || c.select->reg != selectReg) return "";
            return "\tbsf\t" + c.select->reg + ", " + std::to_string(c.select->bit) + "\n";
        });
    }
    inc << BankSwitch(bank, 0) << "\tendm\n";
    return true;
}


// ---- Start-up clock ------------------------------------------------------------------------

// What the internal oscillator gives and how the start-up sets it: OSCCON's IRCF bits (the
// values by frequency from the family row), the IOSCFS configuration bit (4 or 8 MHz), or a
// fixed frequency, with the factory calibration kept where the part has OSCCAL.
struct InternalClock {
    std::vector<std::pair<int, int>> ircf;  // MHz, IRCF value (OSCCON parts)
    int ircfPos = 0;
    std::vector<int> fixed;                 // MHz the part runs at otherwise
    bool osccal = false;
    std::string choices;                    // "8, 4, 2 or 1 MHz"
};

std::string MhzList(const std::vector<int>& mhz) {
    std::string out;
    for (size_t i = 0; i < mhz.size(); ++i)
        out += (i == 0 ? "" : i + 1 == mhz.size() ? " or " : ", ") + std::to_string(mhz[i]);
    return out + " MHz";
}

// QLX_OSC_INIT, run first at start-up: when the configuration word the library writes chooses
// an internal oscillator option, the oscillator is set to OSC (or OSC refused where it cannot
// give it). With the program's own configuration (or NO_CONFIG) the library cannot tell the
// clock and leaves OSCCON to the program.
void WriteClock(Text& inc, const Device& d, const ConfigDirective* osc, const std::string& ircfColumn,
                const std::string& fixedColumn) {
    inc << "\n; Start-up clock: the internal oscillator set to OSC when the configuration word chooses it.\n";
    std::vector<int> internal;
    if (osc != nullptr)
        for (const ConfigOption& o : osc->options)
            if (o.name.rfind("INT", 0) == 0) internal.push_back(o.value);
    InternalClock clock;
    const Register* osccon = d.FindRegister("OSCCON");
    std::optional<BitAt> ircf0 = FindBit(d, {"OSCCON"}, {"IRCF0"});
    const ConfigDirective* ioscfs = nullptr;
    for (const ConfigWord& w : d.config)
        for (const ConfigDirective& cd : w.directives)
            if (cd.name == "IOSCFS") ioscfs = &cd;
    std::vector<int> mhz;
    if (osccon != nullptr && ircf0) {
        clock.ircfPos = ircf0->bit;
        std::istringstream list(ircfColumn);
        for (std::string pair; std::getline(list, pair, ',');) {
            const size_t eq = pair.find('=');
            if (eq == std::string::npos) throw ReadError("ircf column: MHz=value pairs expected, not " + pair);
            clock.ircf.emplace_back(ParseNumber(pair.substr(0, eq)), ParseNumber(pair.substr(eq + 1)));
            mhz.push_back(clock.ircf.back().first);
        }
        if (clock.ircf.empty()) throw ReadError("OSCCON has IRCF bits but the family row gives no ircf values");
    } else if (ioscfs != nullptr) {
        for (const ConfigOption& o : ioscfs->options)
            if (o.name.size() > 3 && o.name.substr(o.name.size() - 3) == "MHZ") clock.fixed.push_back(ParseNumber(o.name.substr(0, o.name.size() - 3)));
        std::sort(clock.fixed.rbegin(), clock.fixed.rend());
        mhz = clock.fixed;
    } else if (!fixedColumn.empty() && fixedColumn != "none") {
        clock.fixed.push_back(ParseNumber(fixedColumn));
        clock.osccal = d.Has("OSCCAL") && d.pageCount <= 1;
        mhz = clock.fixed;
    }
    if (internal.empty() || mhz.empty()) {
        inc << "QLX_OSC_INIT\tmacro\n; the part has no internal oscillator the library sets\n\tendm\n";
        return;
    }
    inc << "QLX_OSC_INIT\tmacro\n\tlocal\teff, internal, ircf\ninternal = 0\n";
    inc << "\tifndef\tNO_CONFIG\n\tifndef\tQLX_PROGRAM_CONFIG\neff = QLX_OSCBITS\n"
           "\tifdef\tQLX_DEVICE_MASK1\neff = (eff & ~QLX_DEVICE_MASK1) | QLX_DEVICE_BITS1\n\tendif\n";
    for (int v : internal)
        inc << "\tif (eff & " << Hex(osc->Field(), 4) << ") == " << Hex(v, 4) << "\ninternal = 1\n\tendif\n";
    inc << "\tendif\n\tendif\n\tif internal\n";
    const std::string refusal = "\terror\t\"OSC: the internal oscillator of the " + d.name + " runs at " + MhzList(mhz) + "\"\n";
    if (!clock.ircf.empty()) {
        inc << "ircf = -1\n";
        for (const auto& [f, v] : clock.ircf) inc << "\tif (OSC) == " << f << "\nircf = " << v << "\n\tendif\n";
        inc << "\tif ircf < 0\n" << refusal << "\telse\n";
        const int bank = d.BankOf(osccon->address);
        inc << BankSwitch(0, bank) << "\tmovlw\tircf << " << clock.ircfPos << "\t\t; IRCF: OSC MHz, the clock the configuration word chose\n"
            << "\tmovwf\tOSCCON\n" << BankSwitch(bank, 0) << "\tendif\n";
    } else {
        inc << "\tif ";
        for (size_t i = 0; i < clock.fixed.size(); ++i) inc << (i ? " && " : "") << "(OSC) != " << clock.fixed[i];
        inc << "\n" << refusal << "\tendif\n";
        if (clock.osccal) {
            // The factory calibration is a retlw at the last program address.
            const int bank = d.BankOf(d.FindRegister("OSCCAL")->address);
            inc << "\tcall\t" << Hex(d.programSize - 1, 4) << "\t\t; the factory calibration value (retlw)\n"
                << BankSwitch(0, bank) << "\tmovwf\tOSCCAL\n" << BankSwitch(bank, 0);
        }
    }
    inc << "\tendif\n\tendm\n";
}
}  // namespace

WrittenPart WritePic14(const Device& d, const Family& family, const FamilyTable& families, const WriterContext& context) {
    WrittenPart written{d.name, d.isa, family.name, {}};
    auto column = [&](const std::string& c) { return families.Get(family, c); };
    std::set<int> ownBanks;
    std::istringstream bankList(column("ram_banks"));
    for (std::string b; std::getline(bankList, b, ',');) ownBanks.insert(ParseNumber(b));
    const RamPlan ram = PlanRam(d, ownBanks, column("common") == "none");
    const std::string firstLine = d.name + ": written by libgen/devices/gendev from " + context.sourceNote +
                                  " data (" + d.linkerFile + ", " + d.headerFile + ", gpasm -s). Edit the generator.";

    // ---- NAME.BAS
    Text bas;
    bas << "' " << d.name << ".BAS" << firstLine.substr(d.name.size()) << "\n";
    bas << "' The PIC" << d.name << " for QLX programs: RAM banks, data EEPROM, library and register names.\n";
    bas << "' Read by the compiler before every program compiled for this part.\n\n";
    bas << "' General purpose RAM the compiler may place variables in. " << BasicHex(ram.scratch) << ".."
        << BasicHex(ram.scratch + kScratchSize - 1) << " is kept for the\n' library's work registers, "
        << BasicHex(ram.state) << ".." << BasicHex(ram.state + ram.stateSize - 1)
        << " for the state of the commands of one statement.\n";
    for (size_t b = 0; b < ram.banks.size(); ++b)
        if (ram.banks[b]) bas << "BANK" << static_cast<int>(b) << " " << BasicHex(ram.banks[b]->first) << ", " << BasicHex(ram.banks[b]->last) << "\n";
    if (d.eeprom) {
        bas << "\n' Data EEPROM, as the assembler places it in the program image.\n";
        bas << "EEPROM " << BasicHex(d.eeprom->first) << ", " << BasicHex(d.eeprom->last) << "\n";
    }
    bas << "\n' Macro file QLX14.MAC and library QLX14.LIB for 14-bit parts.\nLIBRARY \"QLX14\"\n";
    bas << "\n' Special function registers, defined by the assembler's device header; a 16-bit pair\n"
           "' whose low byte comes first is also a WORD under the pair's name (TMR1 = TMR1H:TMR1L).\n";
    std::set<std::string> seen;
    for (const Register& r : d.registers) {
        if (!seen.insert(r.name).second) continue;
        const Register* low = d.FindRegister(r.name + "L");
        const Register* high = d.FindRegister(r.name + "H");
        bool word = low != nullptr && high != nullptr && low->address == r.address && high->address == r.address + 1;
        bas << r.name << " VAR " << (word ? "WORD" : "BYTE") << " EXT\n";
    }

    // ---- NAME.INC
    Text inc;
    inc << "; " << d.name << ".INC" << firstLine.substr(d.name.size()) << "\n";
    inc << "; Device settings of the PIC" << d.name << " for programs compiled with QLX: included by the generated\n"
           "; assembler file before its DEFINE section; the library reads it.\n\n";
    inc << "\tLIST\tp=" << d.name << ", r=dec\n\terrorlevel\t-302, -312\n\tINCLUDE\t\"" << d.headerFile << "\"\n\n";

    inc << "; Memory\n";
    inc.Equ("QLX_BANKS", std::to_string(d.bankCount), d.bankCount > 2 ? "RAM banks selected through RP0 and RP1"
                                                                       : "RAM banks selected through RP0 (RP1 stays clear)");
    inc.Equ("QLX_IRP", d.maxRam > 0xFF ? "1" : "0", "1: FSR reaches RAM above 0xFF only with IRP set");
    const int pages = static_cast<int>(d.codePages.size());
    inc.Equ("QLX_PAGES", std::to_string(pages), std::to_string(d.programSize) + " words of program memory in pages of " +
                                                    std::to_string(d.pageSize));
    inc.Equ("QLX_CODE_END", Hex(d.LastCodeAddress(), 4), "last program memory address the program may use");
    inc.Equ("QLX_RAM_END", Hex(d.maxRam, 3), "highest RAM address (__MAXRAM)");
    inc.Equ("QLX_SCRATCH", Hex(ram.scratch), ram.scratchShared ? "16 bytes of library work registers, seen from every bank"
                                                               : "16 bytes of library work registers in bank 0 (no RAM is seen from every bank)");
    inc.Equ("QLX_SCRATCH_SHARED", ram.scratchShared ? "1" : "0");
    inc.Equ("QLX_ISR_SAVE", !ram.scratchShared && ram.isrW >= 0 ? "1" : "0",
            "1: the interrupt vector saves W and STATUS (no RAM is seen from every bank)");
    if (!ram.scratchShared) {
        if (ram.isrW >= 0) {
            inc.Equ("QLX_ISR_W", Hex(ram.isrW), "W on interrupt: this offset is kept in every bank");
            inc.Equ("QLX_ISR_S", Hex(ram.isrS), "STATUS on interrupt, bank 0");
        }
    }
    inc.Equ("QLX_STATE", Hex(ram.state), std::to_string(ram.stateSize) + " bytes in bank 0 kept for the commands of one statement");
    inc.Equ("QLX_STATE_SIZE", std::to_string(ram.stateSize));
    if (ram.sharedLo <= ram.sharedHi) {
        inc.Equ("QLX_SHARED_LO", Hex(ram.sharedLo), "addresses (within a bank) seen from every bank");
        inc.Equ("QLX_SHARED_HI", Hex(ram.sharedHi));
    } else {
        inc.Equ("QLX_SHARED_LO", "0x01", "no RAM is seen from every bank (an empty range)");
        inc.Equ("QLX_SHARED_HI", "0x00");
    }
    const int eepromSize = d.eeprom ? d.eeprom->Size() : 0;
    inc.Equ("QLX_EEPROM_SIZE", std::to_string(eepromSize));
    inc << "\n; Data EEPROM. The compiler writes EEPROM_START from the EEPROM range of the .BAS file and scales\n"
           "; its EEPROM and DATA locations by EEPROM_STEP: gpasm counts two locations per data EEPROM byte\n"
           "; in the 0x2100 region of 14-bit parts, so location n of the data EEPROM is EEPROM_START + 2n.\n";
    inc.Equ("EEPROM_STEP", "2");
    const Register* eecon1 = d.FindRegister("EECON1");
    inc.Equ("QLX_HAS_EEPROM", d.eeprom && d.Has("EEDATA") ? "1" : "0");
    if (d.eeprom && d.Has("EEDATA")) {
        written.features.push_back("eeprom");
        inc.Equ("QLX_EE_BANK", std::to_string(d.BankOf(d.FindRegister("EEDATA")->address)), "bank of EEDATA and EEADR");
        inc.Equ("QLX_EECON_BANK", std::to_string(d.BankOf(eecon1 != nullptr ? eecon1->address : 0)), "bank of EECON1 and EECON2");
        inc.Equ("QLX_EE_EEPGD", eecon1 != nullptr && eecon1->HasBit("EEPGD") ? "1" : "0", "1: EECON1 has EEPGD, cleared for data");
    }
    const bool flash = eecon1 != nullptr && eecon1->HasBit("EEPGD") && d.Has("EEADRH") && d.Has("EEDATH");
    inc.Equ("QLX_HAS_FLASHWRITE", flash ? "1" : "0", "program memory read and written through EECON1");
    if (flash) written.features.push_back("flash");

    // Pins: 0..7 are PORTB, 8..15 PORTC; without PORTC, 8..15 are PORTA; without PORTB, 0..7
    // are GPIO (8-pin parts) or PORTA (14-pin parts) and 8..15 PORTC. The rule is written in
    // lib/README.md.
    std::string port0, port1;
    if (d.Has("PORTB")) {
        port0 = "PORTB";
        port1 = d.Has("PORTC") ? "PORTC" : d.Has("PORTA") ? "PORTA" : "";
    } else if (d.Has("GPIO")) {
        port0 = "GPIO";
    } else {
        port0 = "PORTA";
        port1 = d.Has("PORTC") ? "PORTC" : "";
    }
    if (!d.Has(port0)) throw ReadError("no port register");
    // The library finds a pin's direction register 0x80 above its port register (bank 1). Parts
    // with one bank keep it elsewhere (the 10F32x: TRISA right after PORTA); their .INC stops
    // every assembly with this message instead of driving the wrong register.
    std::string unsupported;
    for (const Register& r : d.registers) {
        if (!(r.name.size() == 5 && r.name.rfind("PORT", 0) == 0)) continue;
        const Register* tris = d.FindRegister("TRIS" + r.name.substr(4));
        if (tris != nullptr && tris->address != r.address + 0x80 && (r.name == port0 || r.name == port1))
            unsupported = "QLX does not support the " + d.name + ": its " + tris->name +
                          " is not 0x80 above " + r.name + ", where the library's pin commands look for it";
    }
    if (!unsupported.empty()) {
        written.features = {"refused"};
        inc << "\n\terror\t\"" << unsupported << "\"\n";
    }
    auto trisOf = [&](const std::string& port) {
        if (port == "GPIO") return std::string(d.Has("TRISIO") ? "TRISIO" : "TRISGPIO");
        return "TRIS" + port.substr(4);
    };
    int mask0 = PinMask(d, port0, trisOf(port0));
    int mask1 = port1.empty() ? 0 : PinMask(d, port1, trisOf(port1));
    int portFirst = 0x7FFF, portLast = -1;
    // Port bits as pin operands: the ports whose direction register is 0x80 above them (the
    // 16F946's PORTF and PORTG, in bank 2 and 3, are left out and act as plain registers).
    for (const Register& r : d.registers) {
        if (!((r.name.size() == 5 && r.name.rfind("PORT", 0) == 0) || r.name == "GPIO")) continue;
        const Register* tris = d.FindRegister(trisOf(r.name));
        if (tris == nullptr || tris->address != r.address + 0x80) continue;
        portFirst = std::min(portFirst, r.address), portLast = std::max(portLast, r.address);
    }
    inc << "\n; Pin numbers 0..7 are " << port0 << ".0..7";
    if (!port1.empty()) inc << " and 8..15 are " << port1 << ".0..7";
    else inc << "; 8..15 name no pin";
    inc << " (a mask tells which bits are pins).\n";
    inc.Equ("QLX_PORT0", port0);
    inc.Equ("QLX_PORT1", port1.empty() ? port0 : port1);
    inc.Equ("QLX_PINS0", Hex(mask0));
    inc.Equ("QLX_PINS1", Hex(mask1));
    inc.Equ("QLX_PORT_FIRST", Hex(portFirst), "addresses of the port registers, for pin operands given as bits");
    inc.Equ("QLX_PORT_LAST", Hex(portLast));

    // Modules, from the header; their pins from the family row.
    inc << "\n; Hardware the commands may need (pins: " << family.source << ").\n";
    const bool uartRegs = d.Has("TXSTA") && d.Has("RCSTA") && d.Has("TXREG") && d.Has("RCREG") && d.Has("SPBRG");
    std::optional<Pin> tx = ParsePin(d, column("uart_tx")), rx = ParsePin(d, column("uart_rx"));
    const bool uart = uartRegs && tx && rx && tx->tris == rx->tris;
    inc.Equ("QLX_HAS_UART", uart ? "1" : "0");
    if (uart) {
        written.features.push_back("uart");
        inc.Equ("QLX_UART_TRIS", tx->tris, "the UART pins: TX an output, RX an input");
        inc.Equ("QLX_UART_TX", std::to_string(tx->bit));
        inc.Equ("QLX_UART_RX", std::to_string(rx->bit));
        const Register* baud = d.FindRegister("BAUDCTL");
        if (baud == nullptr) baud = d.FindRegister("BAUDCON");
        bool brg16 = baud != nullptr && baud->HasBit("BRG16") && d.Has("SPBRGH");
        inc.Equ("QLX_HAS_BRG16", brg16 ? "1" : "0", "16-bit baud rate generator (SPBRGH:SPBRG, BRG16)");
        if (brg16) inc.Equ("QLX_BAUDCTL", baud->name);
    }
    std::optional<Pin> ccp1 = d.Has("CCP1CON") ? ParsePin(d, column("ccp1")) : std::nullopt;
    std::optional<Pin> ccp2 = d.Has("CCP2CON") ? ParsePin(d, column("ccp2")) : std::nullopt;
    const bool pwm = ccp1 && d.Has("PR2") && d.Has("T2CON") && d.Has("CCPR1L");
    inc.Equ("QLX_HAS_CCP", pwm ? (ccp2 ? "2" : "1") : "0", "CCP modules HPWM drives");
    if (pwm) {
        written.features.push_back("ccp");
        inc.Equ("QLX_CCP1_TRIS", ccp1->tris);
        inc.Equ("QLX_CCP1_BIT", std::to_string(ccp1->bit));
        if (ccp2) {
            written.features.push_back("ccp2");
            inc.Equ("QLX_CCP2_TRIS", ccp2->tris);
            inc.Equ("QLX_CCP2_BIT", std::to_string(ccp2->bit));
        }
    }
    const bool adcRegs = d.Has("ADCON0") && (d.Has("ADRESH") || d.Has("ADRES"));
    const std::string analog = column("analog");
    const bool adc = adcRegs && !analog.empty() && analog != "none" && WriteAdc(inc, d, analog);
    inc.Equ("QLX_HAS_ADC", adc ? "1" : "0");
    if (adc) written.features.push_back("adc");

    // ---- Configuration word
    inc << "\n; The configuration word";
    if (d.config.size() > 1) inc << "s";
    inc << ": the oscillator bits chosen by the library or CONFIG_OSC, then the DEFINE switches.\n";
    const ConfigDirective* osc = OscillatorDirective(d);
    auto oscMask = [&](const std::string& option) -> std::optional<int> {
        if (osc == nullptr) return std::nullopt;
        const ConfigOption* o = osc->Find(option);
        if (o == nullptr) return std::nullopt;
        return (0x3FFF & ~osc->Field()) | o->value;
    };
    std::optional<int> xt, hs;
    std::string internal;
    if (osc != nullptr) {
        xt = oscMask("XT"), hs = oscMask("HS");
        internal = InternalOption(*osc);
    } else {
        if (auto v = d.ConfigSymbol("_XT_OSC")) xt = *v;
        if (auto v = d.ConfigSymbol("_HS_OSC")) hs = *v;
    }
    // Parts with a crystal oscillator run on XT up to 4 MHz and HS above; a part without one
    // runs on its internal oscillator (its clock pins then free for I/O), or on what its
    // configuration word defaults to.
    std::string lowText, highText;
    if (xt) lowText = Hex(*xt, 4);
    if (hs) highText = Hex(*hs, 4);
    if (!xt || !hs) {
        std::optional<int> fallback = internal.empty() ? std::nullopt : oscMask(internal);
        std::string text = fallback ? Hex(*fallback, 4) : "0x3FFF";
        if (!xt) lowText = text;
        if (!hs) highText = xt ? lowText : text;
    }
    inc.Equ("QLX_OSC_LOW", lowText, "oscillator bits up to OSC 4");
    inc.Equ("QLX_OSC_HIGH", highText, "oscillator bits above OSC 4");
    inc.Equ("QLX_OSC_INTERNAL", internal.empty() ? "0" : "1", "1: the part has an internal oscillator (" +
                                                                 (internal.empty() ? std::string("none") : internal) + ")");
    if (osc != nullptr) {
        // CONFIG_OSC takes the part's own oscillator names (XT, INTOSCIO, ...) as well as the
        // header's symbols (_XT_OSC, _FOSC_XT).
        inc << "; The oscillator options by their names, for DEFINE CONFIG_OSC.\n";
        for (const ConfigOption& o : osc->options) {
            if (!IsIdentifier(o.name) || d.Has(o.name) || d.ConfigSymbol(o.name)) continue;
            inc.Equ(o.name, Hex((0x3FFF & ~osc->Field()) | o.value, 4));
        }
    }
    // Every directive and option of the part, for programs that set one themselves.
    for (size_t w = 0; w < d.config.size(); ++w)
        for (const ConfigDirective& cd : d.config[w].directives)
            for (const ConfigOption& o : cd.options)
                if (IsIdentifier(cd.name) && IsIdentifier(o.name))
                    inc.Equ("QLX_CFG" + std::to_string(w + 1) + "_" + cd.name + "_" + o.name, Hex((0x3FFF & ~cd.Field()) | o.value, 4));
    inc.Equ("QLX_CONFIG_WORDS", std::to_string(std::max<size_t>(d.config.size(), 1)));

    inc << "QLX_CONFIG\tmacro\tOsc, Wdt, Pwrt, Lvp, Cp, Mclr, Bor\n";
    const size_t words = std::max<size_t>(d.config.size(), 1);
    inc << "\tlocal\t";
    for (size_t w = 0; w < words; ++w) inc << (w ? ", " : "") << "cfg" << static_cast<int>(w + 1);
    inc << "\ncfg1 = (Osc)\n";
    for (size_t w = 1; w < words; ++w) inc << "cfg" << static_cast<int>(w + 1) << " = 0x3FFF\n";
    for (const Switch& s : Switches()) {
        std::optional<ConfigChoice> c = Choose(d, s);
        if (!c) {
            inc << "; " << s.param << " (" << s.what << "): the part has no such option\n";
            continue;
        }
        written.features.push_back("cfg-" + Lower(s.param));
        std::string var = "cfg" + std::to_string(c->word + 1);
        inc << "\tif " << (s.whenSet ? "" : "!") << "(" << s.param << ")\n" << var << " = " << var << " & " << Hex(c->mask, 4)
            << "\t\t; " << s.what << "\n\tendif\n";
    }
    // Parts whose internal oscillator runs at 4 or 8 MHz by the IOSCFS bit: the one OSC names.
    for (size_t w = 0; w < d.config.size(); ++w)
        for (const ConfigDirective& cd : d.config[w].directives)
            if (cd.name == "IOSCFS")
                for (const ConfigOption& o : cd.options)
                    if (o.name.size() > 3 && o.name.substr(o.name.size() - 3) == "MHZ")
                        inc << "\tif (OSC) == " << o.name.substr(0, o.name.size() - 3) << "\ncfg" << static_cast<int>(w + 1) << " = cfg"
                            << static_cast<int>(w + 1) << " & " << Hex((0x3FFF & ~cd.Field()) | o.value, 4)
                            << "\t\t; internal oscillator at " << o.name << "\n\tendif\n";
    // The options of the program's DEVICE lines replace the fields they name; the compiler
    // writes QLX_DEVICE_MASKn and QLX_DEVICE_BITSn only for the words they set.
    for (size_t w = 0; w < words; ++w) {
        const std::string n = std::to_string(w + 1);
        inc << "\tifdef\tQLX_DEVICE_MASK" << n << "\ncfg" << n << " = (cfg" << n << " & ~QLX_DEVICE_MASK" << n
            << ") | QLX_DEVICE_BITS" << n << "\t; the program's DEVICE options\n\tendif\n";
    }
    if (d.config.size() > 1) {
        for (size_t w = 0; w < d.config.size(); ++w)
            inc << "\t__CONFIG\t" << Hex(d.config[w].address, 4) << ", cfg" << static_cast<int>(w + 1) << "\n";
    } else {
        inc << "\t__CONFIG\tcfg1\n";
    }
    inc << "\tendm\n";

    WriteClock(inc, d, osc, column("ircf"), column("intosc_mhz"));

    // ---- Start-up: every comparator off and every analog pin digital.
    std::vector<std::pair<std::string, int>> init;
    for (const Register& r : d.registers) {
        const std::string& n = r.name;
        if (n == "CMCON" || n == "CMCON0") init.emplace_back(n, 0x07);  // CM2:CM0 = 111, comparators off
        else if (n.size() == 7 && n.rfind("CM", 0) == 0 && n.substr(3) == "CON0" && std::isdigit(static_cast<unsigned char>(n[2])))
            init.emplace_back(n, 0x00);  // CxON clear
        else if (n == "ANSEL" || n == "ANSELH" || (n.size() == 6 && n.rfind("ANSEL", 0) == 0))
            init.emplace_back(n, 0x00);
    }
    const Register* adcon1 = d.FindRegister("ADCON1");
    if (adcon1 != nullptr && adcon1->HasBit("PCFG0")) {
        const std::string digital = column("adcon1_digital");
        if (digital.empty()) throw ReadError("ADCON1 has PCFG bits but the family row gives no adcon1_digital");
        init.emplace_back("ADCON1", ParseNumber(digital));
    }
    inc << "\n; Start-up: comparators off and every analog pin digital.\n";
    inc << "QLX_DEVICE_INIT\tmacro\n";
    if (init.empty()) inc << "; the part has no analog inputs or comparators\n";
    int bank = 0;
    for (const auto& [reg, value] : init) {
        int want = d.BankOf(d.FindRegister(reg)->address);
        if (want != bank) {
            if ((want & 1) != (bank & 1)) inc << "\t" << ((want & 1) ? "bsf" : "bcf") << "\tSTATUS, RP0\n";
            if ((want & 2) != (bank & 2)) inc << "\t" << ((want & 2) ? "bsf" : "bcf") << "\tSTATUS, RP1\n";
            bank = want;
        }
        if (value == 0) inc << "\tclrf\t" << reg << "\n";
        else inc << "\tmovlw\t" << Hex(value) << "\n\tmovwf\t" << reg << "\n";
    }
    if (bank & 1) inc << "\tbcf\tSTATUS, RP0\n";
    if (bank & 2) inc << "\tbcf\tSTATUS, RP1\n";
    inc << "\tendm\n";

    // ---- Refusals
    inc << "\n; Commands the part lacks the hardware for stop the assembly with these messages.\n";
    const std::string the = ": the " + d.name + " ";
    Refusal(inc, "ADCIN", "ADCIN" + the + (adcRegs ? "has an analog-to-digital converter whose pins QLX does not know"
                                                   : "has no analog-to-digital converter"));
    const std::string noCcp = d.Has("CCP1CON") ? "has a CCP module whose pin QLX does not know" : "has no CCP module";
    Refusal(inc, "HPWM", "HPWM" + the + noCcp);
    Refusal(inc, "HPWM2", "HPWM channel 2" + the + (pwm ? "has only CCP1" : noCcp));
    const std::string noUart = uartRegs ? "has a UART whose pins QLX does not know" : "has no UART";
    for (const char* c : {"HSERIN", "HSEROUT"}) Refusal(inc, c, c + the + noUart);
    for (const char* c : {"HSERIN2", "HSEROUT2"}) Refusal(inc, c, c + the + (uart ? "has no second UART" : noUart));
    for (const char* c : {"READ", "WRITE"}) Refusal(inc, c, c + the + "has no data EEPROM");
    for (const char* c : {"READCODE", "WRITECODE", "ERASECODE", "PEEKCODE", "POKECODE"})
        Refusal(inc, c, c + the + "cannot read or write its program memory");
    for (const char* c : {"USBINIT", "USBIN", "USBOUT", "USBSERVICE"}) Refusal(inc, c, c + the + "has no USB module");
    Refusal(inc, "ONINT", "ON INTERRUPT: the " + d.name + " has no RAM byte at the same place in every bank, where the interrupt vector would keep W");
    Refusal(inc, "DTMFOUT", "DTMFOUT: the statement RAM of the library is too small on this device (" + d.name + ")");

    WriteFile(context.outputDir, d.name + ".BAS", bas.str());
    WriteFile(context.outputDir, d.name + ".INC", inc.str());
    return written;
}

}  // namespace gendev
