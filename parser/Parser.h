// The parser engine: one LALR(1) parse of the grammar per parse run, pulling tokens from the
// lexer, with a 150-deep stack and recovery through the grammar's error productions.
#pragma once

#include "frontend/Scanner.h"

namespace qlx {

constexpr int kParserDepth = 150;

// Runs the parser to completion over the scanner: 0 when the input was accepted, 1 when the
// parse was aborted (stack overflow, token overflow, unrecoverable error).
int Parse(SourceScanner& scanner);

}  // namespace qlx
