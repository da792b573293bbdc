// Writing the in-memory form of a .COD symbolic debug file anew: directory, code blocks and
// every table that has entries, laid out block after block.
#pragma once

#include <string>

#include "cod/CodBytes.h"
#include "cod/CodFile.h"

namespace qlx {

// Lays out the file: block 0 the directory, blocks 1 to 3 cleared (or holding the chained
// directories, the first three of them), block 4 reserved, then from block 5 the code blocks and
// the memory map, short symbols, long symbols, file names, line table, local variables and debug
// messages, each table from the next free block. A table without entries gets no blocks and a
// cleared directory range. The directories in `cod` get the code indexes, ranges and chain links
// that were written; on failure `cod` is left unchanged.
// Results: kCodOk; kCodTooLong when an entry cannot be stored (a file name over 63 characters,
// a local variable name over 12, a long symbol name empty or over 255, a debug message over 255
// characters or without command, a code position outside 0 to 127, more than 65535 blocks).
// A short symbol name over 12 characters is not a failure: that entry is written with an empty
// name, as the long symbol table holds the full name.
int BuildCodImage(CodFile& cod, std::string& image);

// Builds the image and writes it over `fileName` (truncating). Results: those of
// BuildCodImage (the file is then not touched), kCodIoError when the file cannot be opened or
// written, kCodNoFileName for an empty name.
int WriteCod(const std::string& fileName, CodFile& cod);

}  // namespace qlx
