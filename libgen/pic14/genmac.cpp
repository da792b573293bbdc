// genmac.cpp: writes the macro file QLX14.MAC for 14-bit PIC parts from the generator's table.
// Usage: genmac OUTPUT. Run by the build, which places the file beside qlx.
#include "libgen/core/genmac_output.h"
#include "libgen/pic14/genmac_table.h"

int main(int argc, char** argv) {
    return genmac::GeneratorMain(argc, argv, [] { return genmac::MacroFileText(); });
}
