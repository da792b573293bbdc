// Fuzz target: arbitrary bytes as a .COD file. Whatever reads without failure is written anew,
// and the written image must read back and write again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cod/CodFile.h"
#include "cod/CodReader.h"
#include "cod/CodWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlx;
    const std::string image(reinterpret_cast<const char*>(data), size);
    CodFile cod;
    if (ReadCodImage(image, cod) != kCodOk) return 0;

    std::string written;
    if (BuildCodImage(cod, written) != kCodOk) return 0;
    CodFile again;
    if (ReadCodImage(written, again) != kCodOk) std::abort();  // the writer's own output must read
    // The code image and the names survive unchanged; the tables the writer pads or drops
    // entries of are checked through the second write.
    if (again.main.codeBlocks != cod.main.codeBlocks || again.main.longSymbols != cod.main.longSymbols ||
        again.chained.size() != cod.chained.size())
        std::abort();
    std::string rewritten;
    if (BuildCodImage(again, rewritten) != kCodOk || rewritten != written) std::abort();
    return 0;
}
