// genmac_output.cpp: writing a generated macro file safely.
#include "libgen/core/genmac_output.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace genmac {

int GeneratorMain(int argc, char** argv, const std::function<std::string()>& text) {
    if (argc != 2) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "genmac") << " OUTPUT\n";
        return 2;
    }
    const std::string path = argv[1];
    const std::string temporary = path + ".tmp";
    {
        std::string content;
        try {
            content = text();
        } catch (const std::logic_error& fault) {
            std::cerr << "genmac: " << fault.what() << "\n";
            return 1;
        }
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out) {
            std::cerr << "genmac: cannot write " << temporary << "\n";
            return 1;
        }
    }
    // Replaced in one step, so a build that stops half way leaves no cut-off macro file.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "genmac: cannot replace " << path << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

}  // namespace genmac
