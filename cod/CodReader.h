// Reading a .COD symbolic debug file into its in-memory form: the directory, every table it
// names, and the chained directories of code beyond the first 64K bytes.
#pragma once

#include <string>

#include "cod/CodBytes.h"
#include "cod/CodFile.h"

namespace qlx {

// Reads the whole file. Results: kCodOk; kCodIoError when the file cannot be opened or a block
// it names lies beyond its end; kCodMalformed when a counted string or a packed entry overruns
// its field or block, or the chain of directories is absurdly long; kCodNoFileName for an
// empty name. On failure `cod` holds whatever had been read.
int ReadCod(const std::string& fileName, CodFile& cod);

// The same over a file already in memory (the whole file, from block 0).
int ReadCodImage(const std::string& image, CodFile& cod);

}  // namespace qlx
