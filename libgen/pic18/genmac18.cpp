// genmac18.cpp: writes the macro file QLX18.MAC for PIC18 parts from the shared table and the
// PIC18 templates. Usage: genmac18 OUTPUT. Run by the build, which places the file beside qlx.
#include "libgen/core/genmac_output.h"
#include "libgen/pic18/genmac18_table.h"

int main(int argc, char** argv) {
    return genmac::GeneratorMain(argc, argv, [] { return genmac::pic18::MacroFileText(); });
}
