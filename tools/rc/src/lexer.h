#pragma once
// The resource script's tokens. Comments are skipped; preprocessor lines (#include, #define and
// the conditionals of header guards) come out as one directive token holding the line.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

// A script error with its place ("file:line: what").
struct Script_Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Token_Kind { kName, kNumber, kString, kPunct, kDirective, kEnd };

struct Token {
  Token_Kind kind;
  std::string text;  // names and punctuation as written, strings decoded to UTF-8, directive lines
  int64_t number = 0;
  int line = 0;
};

// Splits a script or header. Strings take "" for a quote and the escapes \n \t \a \r \" \\ \0.
std::vector<Token> Tokenize(const std::string& text, const std::string& file_name);

}  // namespace rc
