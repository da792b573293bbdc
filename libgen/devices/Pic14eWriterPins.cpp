// Pic14eWriterPins.cpp: the peripheral pins of an enhanced 14-bit part in its NAME.INC: the
// EUSART's pins and HPWM's channels, at their reset pins, an APFCON choice, or routed by PPS.
#include <cctype>
#include <cstdio>
#include <sstream>

#include "libgen/devices/Pic14eWriter.h"

namespace gendev::pic14e {

std::string Hex(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::optional<Pin> ParsePin(const Device& d, const std::string& text) {
    if (text.size() != 3 || text[0] != 'R' || !std::isdigit(static_cast<unsigned char>(text[2]))) return std::nullopt;
    Pin p{text, std::string("TRIS") + text[1], text[2] - '0'};
    if (!d.Has(std::string("PORT") + text[1]) || !d.Has(p.tris)) return std::nullopt;
    return p;
}

std::optional<BitAt> FindBit(const Device& d, const std::string& reg, const std::vector<std::string>& names) {
    if (const Register* r = d.FindRegister(reg))
        for (const std::string& name : names)
            for (const auto& [bit, number] : r->bits)
                if (bit == name) return BitAt{reg, number};
    return std::nullopt;
}

PpsCodes ParsePpsCodes(const Device& d, const std::string& column) {
    PpsCodes codes;
    if (!d.Has("PPSLOCK")) return codes;
    std::istringstream list(column);
    for (std::string item; std::getline(list, item, ',');) {
        const size_t eq = item.find('=');
        if (eq != std::string::npos) codes[item.substr(0, eq)] = std::stoi(item.substr(eq + 1), nullptr, 0);
    }
    return codes;
}

namespace {

std::string Movlb(const Device& d, const std::string& reg) {
    return "\tmovlb\t" + std::to_string(d.BankOf(d.FindRegister(reg)->address)) + "\n";
}

// The lines that route a peripheral's output to a pin on a PPS part: the pin's RxyPPS takes
// the peripheral's output code (PPSLOCK is clear from reset, so it may be written). Empty when
// the part lacks the pin's RxyPPS or the family row the peripheral's code.
std::string PpsRoute(const Device& d, const Pin& pin, const PpsCodes& pps, const std::string& peripheral) {
    const auto code = pps.find(peripheral);
    const std::string reg = pin.name + "PPS";
    if (code == pps.end() || !d.Has(reg)) return "";
    return Movlb(d, reg) + "\tmovlw\t" + Hex(code->second) + "\n\tmovwf\t" + reg + "\n";
}

// Lines that make a peripheral's pin an output, from any bank (the bank is left changed), routed
// there first on a PPS part. Where the family row names an APFCON bit that moves the peripheral
// ("CCP2SEL:RA5") and the header has it, the bit chooses at run time between the reset pin and
// the other one (both direction registers in one bank). Empty when a PPS part cannot route it.
std::string OutputLines(const Device& d, const Pin& pin, const std::string& alt, const PpsCodes& pps,
                        const std::string& peripheral) {
    std::string out;
    if (!pps.empty()) {
        out = PpsRoute(d, pin, pps, peripheral);
        if (out.empty()) return "";
    }
    const size_t colon = alt.find(':');
    std::optional<BitAt> select;
    std::optional<Pin> other;
    if (pps.empty() && colon != std::string::npos) {
        for (const char* reg : {"APFCON", "APFCON0", "APFCON1", "APFCON2"})
            if (!select) select = FindBit(d, reg, {alt.substr(0, colon)});
        other = ParsePin(d, alt.substr(colon + 1));
    }
    const int trisBank = d.BankOf(d.FindRegister(pin.tris)->address);
    if (select && other && d.Has("WREG") && d.BankOf(d.FindRegister(other->tris)->address) == trisBank) {
        // The select register read into W (WREG is seen from every bank) tests the bit.
        const std::string bit = "WREG, " + std::to_string(select->bit) + "\n";
        out += Movlb(d, select->reg) + "\tmovf\t" + select->reg + ", W\n" + Movlb(d, pin.tris) + "\tbtfss\t" + bit +
               "\tbcf\t" + pin.tris + ", " + std::to_string(pin.bit) + "\n\tbtfsc\t" + bit + "\tbcf\t" + other->tris +
               ", " + std::to_string(other->bit) + "\n";
    } else {
        out += Movlb(d, pin.tris) + "\tbcf\t" + pin.tris + ", " + std::to_string(pin.bit) + "\n";
    }
    return out;
}

// A channel's module: CCPn (CCPnCON and CCPRnL), or PWMn (PWMnCON with PWMnEN, PWMnDCH and
// PWMnDCL: the 10-bit PWM of the 16F150x, 16F145x and 16F170x; the 16-bit PWM of the 16F157x,
// which has PWMnPRL, is another module). Both run on Timer2 as the CCPs do at reset.
struct Module {
    std::string name;  // "CCP2", "PWM3": the PPS code's name as well
    bool ccp = false;
};

std::optional<Module> ModuleOf(const Device& d, int n) {
    const std::string ccp = "CCP" + std::to_string(n), pwm = "PWM" + std::to_string(n);
    if (d.Has(ccp + "CON") && d.Has("CCPR" + std::to_string(n) + "L")) return Module{ccp, true};
    if (d.Has(pwm + "DCH") && d.Has(pwm + "DCL") && !d.Has(pwm + "PRL") && FindBit(d, pwm + "CON", {pwm + "EN"}) &&
        FindBit(d, pwm + "DCL", {pwm + "DCL0"}))
        return Module{pwm, false};
    return std::nullopt;
}

// The registers of channel n from QLX_T (duty bits 9:2) and QLX_T + 1 (duty bits 1:0 in bits
// 5:4, as CCPnCON holds them), both in common RAM.
std::string ModuleLines(const Device& d, const Module& m, int n) {
    const std::string num = std::to_string(n);
    if (m.ccp) {
        std::string out = Movlb(d, "CCPR" + num + "L") + "\tmovf\tQLX_T, W\n\tmovwf\tCCPR" + num + "L\n";
        if (d.BankOf(d.FindRegister("CCP" + num + "CON")->address) != d.BankOf(d.FindRegister("CCPR" + num + "L")->address))
            out += Movlb(d, "CCP" + num + "CON");
        // PWM mode, a single output (the enhanced CCPs' P1M/P2M bits clear).
        return out + "\tmovf\tQLX_T + 1, W\n\tiorlw\t0x0C\n\tmovwf\tCCP" + num + "CON\n";
    }
    const std::string reg = m.name;
    std::string out = Movlb(d, reg + "DCH") + "\tmovf\tQLX_T, W\n\tmovwf\t" + reg + "DCH\n";
    // DCL holds duty bits 1:0 from its bit PWMnDCL0 up.
    const int shift = FindBit(d, reg + "DCL", {reg + "DCL0"})->bit - 4;
    std::string low = "QLX_T + 1";
    for (int i = 0; i < shift; ++i) out += "\tlslf\t" + low + ", f\n";
    out += "\tmovf\t" + low + ", W\n\tmovwf\t" + reg + "DCL\n";
    std::string con = "(1 << " + std::to_string(FindBit(d, reg + "CON", {reg + "EN"})->bit) + ")";
    // The 16F150x and 16F145x drive the pin when PWMnOE is set; PPS parts route it instead.
    if (const auto oe = FindBit(d, reg + "CON", {reg + "OE"})) con += " | (1 << " + std::to_string(oe->bit) + ")";
    return out + "\tmovlw\t" + con + "\n\tmovwf\t" + reg + "CON\n";
}

}  // namespace

bool WriteUartPins(Text& inc, const Device& d, const std::string& txText, const std::string& rxText, const PpsCodes& pps) {
    const std::optional<Pin> tx = ParsePin(d, txText), rx = ParsePin(d, rxText);
    if (!tx || !rx || tx->tris != rx->tris) return false;
    std::string route;
    std::string input = d.Has("RXPPS") ? "RXPPS" : "RXDTPPS";
    if (!pps.empty()) {
        // TX's output code into the TX pin's RxyPPS, the RX pin's number into RXPPS.
        route = PpsRoute(d, *tx, pps, "TX");
        if (route.empty() || !d.Has(input)) return false;
        route += Movlb(d, input) + "\tmovlw\t" + Hex(rx->Number()) + "\n\tmovwf\t" + input + "\n";
    }
    inc.Equ("QLX_UART_TRIS", tx->tris, "the UART pins: TX an output, RX an input");
    inc.Equ("QLX_UART_TX", std::to_string(tx->bit));
    inc.Equ("QLX_UART_RX", std::to_string(rx->bit));
    inc.Equ("QLX_UART_PPS", route.empty() ? "0" : "1", "1: the pins are routed by PPS (QLX_UART_PINSEL)");
    if (!route.empty())
        inc << "; QLX_UART_PINSEL: " << txText << " the EUSART's TX, " << rxText << " its RX. Bank 0 on exit.\n"
            << "QLX_UART_PINSEL\tmacro\n" << route << "\tmovlb\t0\n\tendm\n";
    return true;
}

int WritePwmChannels(Text& inc, const Device& d, const std::string& ccp1, const std::string& ccp1Alt,
                     const std::string& pwm, const PpsCodes& pps) {
    // "PIN" or "PIN/SEL:OTHER" per channel, channel 1 first.
    std::vector<std::pair<std::string, std::string>> pins = {{ccp1, ccp1Alt}};
    std::istringstream list(pwm);
    for (std::string item; std::getline(list, item, ',');) {
        const size_t slash = item.find('/');
        pins.emplace_back(item.substr(0, slash), slash == std::string::npos ? "none" : item.substr(slash + 1));
    }
    std::string code;
    int channels = 0;
    const bool timer2 = d.Has("PR2") && d.Has("T2CON");
    for (int n = 1; timer2 && n <= 4 && n <= static_cast<int>(pins.size()); ++n) {
        const std::optional<Module> m = ModuleOf(d, n);
        const std::optional<Pin> pin = ParsePin(d, pins[n - 1].first);
        if (!m || !pin) break;
        const std::string out = OutputLines(d, *pin, pins[n - 1].second, pps, m->name);
        if (out.empty()) break;
        // W = the channel xor the one tested before.
        code += "\txorlw\t" + std::to_string(n ^ (n - 1)) + "\n\tbtfss\tSTATUS, Z\n\tgoto\tqlch" + std::to_string(n + 1) +
                "\n" + ModuleLines(d, *m, n) + out + "\tmovlb\t0\n\treturn\nqlch" + std::to_string(n + 1) + "\n";
        inc << "; HPWM channel " << n << ": " << m->name << " on " << pin->name
            << (pins[n - 1].second != "none" && pps.empty() ? " (or as APFCON chooses: " + pins[n - 1].second + ")" : "")
            << "\n";
        channels = n;
    }
    inc.Equ("QLX_PWM_CHANNELS", std::to_string(channels), "HPWM channels 1.. on Timer2");
    if (channels == 0) return 0;
    // QLX_HPWM_WRITE: channel QLX_R0 (1..QLX_PWM_CHANNELS) set from QLX_T and QLX_T + 1 and its
    // pin made an output; returns to the caller, in bank 0.
    inc << "QLX_HPWM_WRITE\tmacro\n\tlocal\t";
    for (int n = 2; n <= channels + 1; ++n) inc << (n > 2 ? ", " : "") << "qlch" << n;
    inc << "\n\tmovf\tQLX_R0, W\n" << code << "\treturn\n\tendm\n";
    return channels;
}

}  // namespace gendev::pic14e
