// Text helpers of the simulator runner: case, trimming, numbers in the forms the assembler
// listing and the command line use, and the escapes of expected texts (\r, \n, \xHH).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qlx::sim {

std::string Lower(std::string s);
std::string Upper(std::string s);
std::string Trim(const std::string& s);
std::vector<std::string> Split(const std::string& s, char separator);

// A number as a program or a user writes it: decimal, $hex, 0xhex, hex with a trailing h,
// %binary, or gpasm's D'..' and H'..' forms. nullopt for anything else.
std::optional<int64_t> ParseNumber(const std::string& text);

// \n \r \t \\ \" \0 and \xHH in a text typed on the command line or in a test file.
std::string Unescape(const std::string& text);
// The other way, for showing a received text on one line: control characters as escapes.
std::string Escape(const std::string& text);

// printf-style formatting into a string of the length the text needs.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace qlx::sim
