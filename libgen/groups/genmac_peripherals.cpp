// genmac_peripherals.cpp: the families of ADCIN and HPWM, the same on every core (see
// genmac_groups.h); the routines they call are in each core's hardware library file.
#include <string>
#include <vector>

#include "libgen/groups/genmac_groups.h"

namespace genmac {

// ---- ADCIN, HPWM ------------------------------------------------------------------------------

void AddPeripherals(std::vector<MacroFamily>& t) {
    // ADCIN channel, variable: one conversion by QLX_ADCIN, the result in QLX_R1.
    t.push_back(Command(
        "ADCIN", {kValue, kDest},
        [](const std::vector<Operand>& o, Lines& out) {
            LoadWord(o[0], "QLX_R0", out);
            out.push_back("\tQL?CALL\tQLX_ADCIN");
            StoreWord("QLX_R1", o[1], out);
            return true;
        },
        {"QLX_ADCIN_USED"}));
    // HPWM channel, duty, frequency: PR2 and the prescaler from a constant frequency at assembly
    // time (QL?HPWMF) or from a variable one by QLX_HPWMF, the duty scaled to the period by
    // QLX_HPWMDC, the registers set by QLX_HPWMSET.
    for (const char* freqKinds : {"C", "BWT"}) {
        const bool constant = std::string(freqKinds) == "C";
        std::vector<std::string> used = {"QLX_HPWMDC_USED", "QLX_HPWMSET_USED"};
        if (!constant) used.push_back("QLX_HPWMF_USED");
        t.push_back(Command(
            "HPWM", {kValue, kValue, freqKinds},
            [constant](const std::vector<Operand>& o, Lines& out) {
                if (o[0].kind == 'C') out.push_back("\tQL?HPWMCH\t" + o[0].ref);
                if (constant) {
                    out.push_back("\tQL?HPWMF\t" + o[2].ref);
                    out.push_back("\tQL?STK\tQLX_R1, low (4 * (QLXHPR2 + 1))");
                    out.push_back("\tQL?STK\tQLX_R1 + 1, high (4 * (QLXHPR2 + 1))");
                } else {
                    LoadWord(o[2], "QLX_R0", out);
                    out.push_back("\tQL?CALL\tQLX_HPWMF");
                }
                LoadWord(o[1], "QLX_R0", out);
                out.push_back("\tQL?CALL\tQLX_HPWMDC");
                LoadWord(o[0], "QLX_R0", out);
                if (constant) {
                    out.push_back("\tQL?STK\tQLX_R1, QLXHPR2");
                    out.push_back("\tQL?STK\tQLX_R1 + 1, QLXHPT2");
                } else {
                    const Lines& copy = Target().timer2ToR1;
                    out.insert(out.end(), copy.begin(), copy.end());
                }
                out.push_back("\tQL?CALL\tQLX_HPWMSET");
                return true;
            },
            used));
    }
}

}  // namespace genmac
