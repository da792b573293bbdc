// State of one parse run that the grammar's engine keeps besides its stacks: the lookahead the
// error recovery has taken back, and whether the lexer gave up on the file.
#pragma once

#include <optional>

#include "parser/ParserValue.h"

namespace qlx::parser {

struct PendingToken {
    int token = 0;
    ParserValue value{};
};

struct RunState {
    // While the parser recovers from an error (three tokens not yet shifted), a lookahead that
    // reaches a reduction is held here instead of inside the engine, so that the next state
    // asking for a token tries it again there and, if that state cannot use it, drops it and
    // reads on in the same state rather than unwinding the stack once more.
    std::optional<PendingToken> pending;
    // The lexer could not finish a token: the parse run ends without running another action.
    bool lexerAborted = false;
    // The parser's stack was full: the input nests deeper than its states can hold.
    bool stackOverflow = false;
};

}  // namespace qlx::parser
