// IsaClasses.cpp: the table of instruction-set classes (one row per class; a new class adds its
// row here and its writer in a file of its own) and the file writing they share.
#include "libgen/devices/IsaClasses.h"

#include <cstdio>
#include <fstream>

#include "libgen/devices/Readers.h"

namespace gendev {

const std::vector<IsaClass>& IsaClasses() {
    static const std::vector<IsaClass> kClasses = {
        // class    gpasm -l   family table           writer
        {"PIC14", "14", "families_pic14.tsv", WritePic14},
        {"PIC14E", "14e", "families_pic14e.tsv", WritePic14e},
        {"PIC16E", "16", "families_pic18.tsv", WritePic18},
    };
    return kClasses;
}

void WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw ReadError("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw ReadError("cannot replace " + path);
    }
}

}  // namespace gendev
