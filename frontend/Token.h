// Token codes of the lexer's own classes and the value that comes with every token.
// Reserved words take the numbers of the keyword tables (frontend/Keywords.h).
#pragma once

#include <cstdint>
#include <string>

namespace qlx {

struct Symbol;
struct TreeNode;

constexpr int TOKEN_END = 0;
constexpr int TOKEN_ERROR = 256;  // the parser's error token
constexpr int TOKEN_ABORT = -2;   // token buffer overflow: the parse run ends
constexpr int NUMBER = 511;
constexpr int STRING = 512;

// The value the lexer sets with each token: a 16-bit number, a symbol record or, for STRING,
// a string held by the lexer's string store until the compile ends. The store owns every string,
// so a parse run that ends early (a fatal error escaping through the engine) loses none.
struct TokenValue {
    uint32_t n = 0;
    Symbol* sym = nullptr;
    std::string* str = nullptr;
};

}  // namespace qlx
