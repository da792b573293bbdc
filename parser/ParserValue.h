// The value that travels with every symbol on the parser's value stack: a token's value as the
// lexer set it, or whatever a production's action made of its right-hand side.
#pragma once

#include <cstdint>
#include <string>

namespace qlx {

struct Symbol;
struct TreeNode;

// One machine word, read through the member that fits the symbol: `n` for numbers, token
// numbers, type codes and placements; `sym` for the tokens that carry their symbol record;
// `str` for STRING (held by the lexer's string store until the compile ends); `node` for
// statements, commands, expressions and operands.
union ParserValue {
    uint32_t n;
    Symbol* sym;
    std::string* str;
    TreeNode* node;
};

}  // namespace qlx
