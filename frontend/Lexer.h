// The lexer: turns the scanner's characters into tokens by the 41 rules with longest match,
// resolving names through the main symbol table (a symbol's kind is its token).
#pragma once

#include "frontend/Scanner.h"
#include "frontend/Token.h"

namespace qlx {

// The next token code; sets `value`. 0 at the end of input, TOKEN_ABORT (-2) when a token
// does not fit the 256-character buffer. Messages are given in Pass 2 only.
// value.n is the number of a NUMBER and the token number of every other token; value.sym is
// the symbol record for names (NEWNAME, VARNAME, ...), modifiers, the number-format words, REP,
// SKIP, STR, WAIT, WAITSTR and the bank words; value.str is a new string for STRING, which the
// parser then owns.
int nextToken(SourceScanner& scanner, TokenValue& value);

// The continuation flag is one flag for the whole compile, shared by all scanners.
void ResetLexerState();

}  // namespace qlx
