// genmac.cpp: writes the macro file QLX14E.MAC for the enhanced 14-bit PIC parts from the
// generator's table. Usage: genmac14e OUTPUT. Run by the build, which places the file beside qlx.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "libgen/pic14e/genmac_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: genmac14e OUTPUT\n";
        return 2;
    }
    const std::string path = argv[1];
    const std::string temporary = path + ".tmp";
    {
        std::string text;
        try {
            text = genmac::MacroFileText();
        } catch (const std::logic_error& fault) {
            std::cerr << "genmac14e: " << fault.what() << "\n";
            return 1;
        }
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << "genmac14e: cannot write " << temporary << "\n";
            return 1;
        }
    }
    // Replaced in one step, so a build that stops half way leaves no cut-off macro file.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "genmac14e: cannot replace " << path << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
