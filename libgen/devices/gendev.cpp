// gendev.cpp: writes the processor files (NAME.BAS, NAME.INC) of every part gpasm knows, for
// each instruction-set class of IsaClasses(), plus devices.tsv listing what was written.
// Usage: gendev [--gpasm PATH] [--share DIR] --tables DIR --out DIR. Run by the build.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "libgen/devices/IsaClasses.h"
#include "libgen/devices/Readers.h"

namespace {

using namespace gendev;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "p16f628a" -> "16F628A"; names gpasm lists without the "p" ("rf675f") keep their letters.
std::string ProcessorName(const std::string& gpasmName) {
    if (gpasmName.size() > 1 && gpasmName[0] == 'p' && std::isdigit(static_cast<unsigned char>(gpasmName[1])))
        return Upper(gpasmName.substr(1));
    return Upper(gpasmName);
}

// Reads everything gputils knows of a part. Parts gpasm has no summary for (some old ones) get
// their banks and pages from the linker script and header.
Device ReadDevice(const Gputils& tools, const std::string& gpasmName) {
    Device d;
    d.gpasmName = gpasmName;
    d.name = ProcessorName(gpasmName);
    std::string lower = gpasmName;
    bool summary = ReadGpasmSummary(tools, d);
    if (d.headerFile.empty()) d.headerFile = lower + ".inc";
    if (d.linkerFile.empty()) d.linkerFile = (lower[0] == 'p' ? lower.substr(1) : lower) + "_g.lkr";
    ReadDeviceHeader(tools, d);
    ReadLinkerScript(tools, d);
    if (!summary) {
        // Enhanced 14-bit parts have BSR; the others select banks through STATUS.
        d.isa = d.Has("BSR") ? "PIC14E" : "PIC14";
        d.bankCount = std::max(1, (d.maxRam + d.bankSize) / d.bankSize);
        d.pageCount = static_cast<int>(d.codePages.size());
        d.programSize = d.LastCodeAddress() + 1;
        // gpasm 1.4 lists the 16(L)F1458 but has none of its data (no configuration words, no
        // common RAM): its header's option symbols give the configuration words, and its linker
        // script the common RAM, every copy of which it marks protected. (The 17C parts, which
        // have a BSR too, are another instruction set and no writer takes them.)
        if (d.isa == "PIC14E" && d.name.rfind("17C", 0) != 0) {
            d.config = d.headerConfig;
            for (const SharedBlock& block : d.protectedShared) {
                std::set<int> banks;
                for (const Range& place : block.places) banks.insert(d.BankOf(place.first));
                if (static_cast<int>(banks.size()) >= d.bankCount) d.commonRam = block.real;
            }
            const bool addressed = std::all_of(d.config.begin(), d.config.end(), [](const ConfigWord& w) {
                return w.address != 0 && !w.directives.empty();
            });
            if (d.config.empty() || !addressed || !d.commonRam)
                throw ReadError("neither gpasm -s nor the header and linker script give its configuration words and common RAM");
        }
    }
    return d;
}

int Usage() {
    std::cerr << "usage: gendev [--gpasm PATH] [--share DIR] --tables DIR --out DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Gputils tools;
    std::string tables, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--gpasm") tools.gpasm = value;
        else if (key == "--share") tools.share = value;
        else if (key == "--tables") tables = value;
        else if (key == "--out") out = value;
        else return Usage();
    }
    if (argc % 2 == 0 || tables.empty() || out.empty()) return Usage();

    WriterContext context;
    context.outputDir = out;
    const std::string version = GpasmVersion(tools);
    context.sourceNote = version;

    std::ostringstream list;
    list << "# devices.tsv: written by libgen/devices/gendev from " << version << " data. Edit the generator.\n"
         << "# One line per processor file pair written: name, class, family, the library's capabilities.\n";
    int failures = 0;
    std::set<std::string> done;
    for (const IsaClass& isa : IsaClasses()) {
        FamilyTable families;
        std::vector<std::string> parts;
        try {
            families = FamilyTable::Read(tables + "/" + isa.familyTable);
            parts = ListParts(tools, isa.listOption);
        } catch (const ReadError& e) {
            std::cerr << "gendev: " << e.what() << "\n";
            return 1;
        }
        for (const std::string& part : parts) {
            if (done.count(part)) continue;
            Device d;
            try {
                d = ReadDevice(tools, part);
            } catch (const ReadError& e) {
                // gpasm lists a generic placeholder (16CXX) that has no header or linker script.
                list << "# left out: " << ProcessorName(part) << ": " << e.what() << "\n";
                continue;
            }
            // gpasm -l14 lists the enhanced parts too: each part goes to its own class's writer.
            if (d.isa != isa.isa) continue;
            done.insert(part);
            try {
                WrittenPart w = isa.write(d, families.Find(d.name), families, context);
                list << w.name << "\t" << w.isa << "\t" << w.family << "\t";
                for (size_t i = 0; i < w.features.size(); ++i) list << (i ? "," : "") << w.features[i];
                list << "\n";
            } catch (const ReadError& e) {
                std::cerr << "gendev: " << d.name << ": " << e.what() << "\n";
                ++failures;
            }
        }
    }
    if (failures > 0) return 1;
    try {
        WriteFile(out, "devices.tsv", list.str());
    } catch (const ReadError& e) {
        std::cerr << "gendev: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
