// LinkerScript.cpp: reads gputils' generic linker script of a part (NAME_g.lkr): code pages,
// the data EEPROM, general purpose RAM per bank, RAM shared between banks and the SFR ranges.
#include <algorithm>
#include <fstream>
#include <set>
#include <map>
#include <sstream>

#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

struct Entry {
    std::string kind;  // CODEPAGE, DATABANK, SHAREBANK, ACCESSBANK, ...
    std::string name;
    Range range;
    bool isProtected = false;
    int shadow = -1;  // SHADOW=linear0:0x2000: where the block is seen again (the linear view)
};

bool ParseEntry(const std::string& line, Entry& e) {
    std::istringstream in(line);
    if (!(in >> e.kind)) return false;
    if (e.kind != "CODEPAGE" && e.kind != "DATABANK" && e.kind != "SHAREBANK" && e.kind != "ACCESSBANK")
        return false;
    std::string word;
    bool haveStart = false, haveEnd = false;
    while (in >> word) {
        if (word.rfind("//", 0) == 0) break;
        size_t eq = word.find('=');
        if (word == "PROTECTED") e.isProtected = true;
        if (eq == std::string::npos) continue;
        std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "NAME") e.name = value;
        if (key == "START") e.range.first = ParseNumber(value), haveStart = true;
        if (key == "END") e.range.last = ParseNumber(value), haveEnd = true;
        if (key == "SHADOW" && value.find(':') != std::string::npos) e.shadow = ParseNumber(value.substr(value.find(':') + 1));
    }
    return haveStart && haveEnd;
}

}  // namespace

void ReadLinkerScript(const Gputils& tools, Device& device) {
    const std::string path = tools.share + "/lkr/" + device.linkerFile;
    std::ifstream in(path);
    if (!in) throw ReadError("cannot read " + path);
    std::string line;
    std::map<std::string, size_t> sharedByName;
    std::vector<Entry> mirrors;
    // #IFDEF / #ELSE / #FI blocks are taken as the linker takes them for a program built
    // without options: only the names the script's own #DEFINE lines give are defined (the
    // 16F1458 ends page 1 at _CODEEND only when a debugger's _DEBUGCODESTART is defined).
    std::set<std::string> defined;
    std::vector<bool> taking;  // one entry per open #IFDEF: whether its current branch is read
    auto reading = [&] { return std::find(taking.begin(), taking.end(), false) == taking.end(); };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string directive, name;
        words >> directive >> name;
        if (directive == "#IFDEF" || directive == "#IFNDEF") {
            taking.push_back(defined.count(name) == (directive == "#IFDEF" ? 1u : 0u));
            continue;
        }
        if (directive == "#ELSE" && !taking.empty()) {
            taking.back() = !taking.back();
            continue;
        }
        if (directive == "#FI" && !taking.empty()) {
            taking.pop_back();
            continue;
        }
        if (!reading()) continue;
        if (directive == "#DEFINE") {
            defined.insert(name);
            continue;
        }
        Entry e;
        if (!ParseEntry(line, e)) continue;
        if (e.kind == "CODEPAGE") {
            if (e.name == "eedata") device.eeprom = e.range;
            // Everything protected is not for the program: ID locations, configuration,
            // a calibration word kept at the end of program memory (12F675's .oscval). The
            // enhanced 14-bit parts with 16K words have pages 4..7 at 0x2000..0x3FFF; their
            // configuration lies at 0x8000.
            else if (!e.isProtected && e.range.first < 0x8000 && e.name.rfind(".", 0) != 0)
                device.codePages.push_back(e.range);
        } else if (e.kind == "DATABANK") {
            if (e.name.rfind("sfr", 0) == 0) device.sfr.push_back(e.range);
            else if (!e.isProtected) {
                device.gpr.push_back(e.range);
                if (e.shadow >= 0) device.linearOf[e.range.first] = e.shadow;
            }
        } else if (e.kind == "ACCESSBANK") {
            if (e.name == "accessram") device.accessRam = e.range;
        } else if (e.kind == "SHAREBANK") {
            if (!e.isProtected) {
                sharedByName[e.name] = device.shared.size();
                device.shared.push_back(SharedBlock{e.name, e.range, {e.range}});
            } else {
                mirrors.push_back(e);
            }
        }
    }
    // A mirror is listed under the name of the block it shows; a mirror whose name has no real
    // block (16F74 shows banks 0 and 1 again in banks 2 and 3 under another name) shows no RAM
    // seen from every bank, so it is left out.
    std::map<std::string, size_t> protectedByName;
    for (const Entry& m : mirrors) {
        auto found = sharedByName.find(m.name);
        if (found != sharedByName.end()) {
            device.shared[found->second].places.push_back(m.range);
            continue;
        }
        auto [at, added] = protectedByName.emplace(m.name, device.protectedShared.size());
        if (added) device.protectedShared.push_back(SharedBlock{m.name, m.range, {}});
        SharedBlock& block = device.protectedShared[at->second];
        block.places.push_back(m.range);
        if (m.range.first < block.real.first) block.real = m.range;
    }
    if (device.codePages.empty()) throw ReadError(path + ": no code page");
}

}  // namespace gendev
