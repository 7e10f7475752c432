/*
 * Splits script text into tokens in one pass, keeping a read position and a line number for
 * messages. A # that begins a line, after only blanks or comments, turns the rest of that line
 * into one directive token; everything else becomes names, numbers, decoded strings or
 * one-character punctuation, followed by an end token. Errors throw Script_Error prefixed with the
 * file name and current line.
 */
#include "lexer.h"

#include <cctype>

namespace rc {

namespace {

bool Is_Name_Start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool Is_Name_Char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Keeps the text and file name by reference, so both must outlive the Lexer; Tokenize holds them
// for its single Run.
class Lexer {
 public:
  Lexer(const std::string& text, const std::string& file) : s_(text), file_(file) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    // Stays true until the line's first token; blanks and comments leave it set, so an indented
    // #define is still a directive.
    bool line_start = true;
    while (at_ < s_.size()) {
      char c = s_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
        line_start = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
        continue;
      }
      // Stops before the newline so the newline branch counts the line and resets line_start.
      if (c == '/' && Peek(1) == '/') {
        while (at_ < s_.size() && s_[at_] != '\n') ++at_;
        continue;
      }
      if (c == '/' && Peek(1) == '*') {
        Skip_Block_Comment();
        continue;
      }
      if (c == '#' && line_start) {
        out.push_back(Directive());
        continue;
      }
      line_start = false;
      if (c == '"') {
        out.push_back(String());
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        out.push_back(Number());
      } else if (Is_Name_Start(c)) {
        size_t start = at_;
        while (at_ < s_.size() && Is_Name_Char(s_[at_])) ++at_;
        out.push_back(Token{Token_Kind::kName, s_.substr(start, at_ - start), 0, line_});
      } else if (std::string(",|()+-~{}*/&").find(c) != std::string::npos) {
        out.push_back(Token{Token_Kind::kPunct, std::string(1, c), 0, line_});
        ++at_;
      } else {
        Fail(std::string("unexpected character '") + c + "'");
      }
    }
    out.push_back(Token{Token_Kind::kEnd, "", 0, line_});
    return out;
  }

 private:
  // Returns '\0' past the end, so lookahead never reads beyond the text.
  char Peek(size_t ahead) const { return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0'; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw Script_Error(file_ + ":" + std::to_string(line_) + ": " + what);
  }

  void Skip_Block_Comment() {
    at_ += 2;
    // Counts newlines inside the comment so later tokens keep the right line.
    while (at_ < s_.size() && !(s_[at_] == '*' && Peek(1) == '/')) {
      if (s_[at_] == '\n') ++line_;
      ++at_;
    }
    if (at_ >= s_.size()) Fail("comment not closed");
    at_ += 2;
  }

  Token Directive() {
    int line = line_;
    std::string text;
    // The text starts with the #; a block comment is dropped even when it spans lines, and the
    // directive goes on after it.
    while (at_ < s_.size() && s_[at_] != '\n') {
      if (s_[at_] == '/' && Peek(1) == '/') break;
      if (s_[at_] == '/' && Peek(1) == '*') {
        Skip_Block_Comment();
        continue;
      }
      text += s_[at_++];
    }
    while (at_ < s_.size() && s_[at_] != '\n') ++at_;
    // Reports the line where the directive began, though a block comment inside may have moved
    // line_.
    return Token{Token_Kind::kDirective, text, 0, line};
  }

  Token Number() {
    int line = line_;
    size_t start = at_;
    while (at_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[at_]))) ++at_;
    std::string text = s_.substr(start, at_ - start);
    std::string digits = text;
    // Suffixes are stripped: "0x1FL" parses as 0x1F, 31.
    while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' || digits.back() == 'u'))
      digits.pop_back();
    size_t used = 0;
    int64_t value = 0;
    try {
      // Base 0 reads 0x as hex and a leading 0 as octal, so "09" stops after "0" and fails below;
      // a value out of range throws and counts as nothing parsed.
      value = std::stoll(digits, &used, 0);
    } catch (const std::exception&) {
      used = 0;
    }
    // Also rejects trailing letters: "12ab" parses 2 of its 4 characters.
    if (digits.empty() || used != digits.size()) Fail("bad number '" + text + "'");
    return Token{Token_Kind::kNumber, text, value, line};
  }

  Token String() {
    int line = line_;
    std::string text;
    ++at_;
    for (;;) {
      // A newline inside the quotes, or the end of the text, is an error.
      if (at_ >= s_.size() || s_[at_] == '\n') Fail("string not closed");
      char c = s_[at_++];
      if (c == '"') {
        // A doubled quote stands for one quote.
        if (Peek(0) == '"') {
          text += '"';
          ++at_;
          continue;
        }
        break;
      }
      if (c == '\\' && at_ < s_.size()) {
        char e = s_[at_++];
        switch (e) {
          case 'n': text += '\n'; break;
          case 't': text += '\t'; break;
          case 'a': text += '\b'; break;  // right-aligns the rest of a menu item, as \a does
          case 'r': text += '\r'; break;
          case '0': text += '\0'; break;
          case '"': text += '"'; break;
          case '\\': text += '\\'; break;
          // Unknown escapes are kept as written, backslash included.
          default: text += '\\'; text += e; break;
        }
        continue;
      }
      text += c;
    }
    return Token{Token_Kind::kString, text, 0, line};
  }

  const std::string& s_;
  const std::string& file_;
  size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& text, const std::string& file_name) {
  return Lexer(text, file_name).Run();
}

}  // namespace rc
