/*
 * Builds and reads the letter-pair bitmap of an entry, and splits text into whole-word terms.
 * Pairs_Of sets bits through Single_Bit and Pair_Bit in a zeroed string of kPairBytes.
 * Has_Pair_Form screens a needle, and Pairs_Hold then tests the one bit that the needle maps to.
 * All three share the Symbols table, which is built on first use.
 */
#include "text_keys.h"

#include <array>

#include "base/strings.h"

namespace vaultry {
namespace {

constexpr int kNoSymbol = -1;

// The pair symbol of a byte: a-z and A-Z as 0-25, 0-9 as 26-35; anything else breaks pairs.
const std::array<int, 256>& Symbols() {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> symbols;
    symbols.fill(kNoSymbol);
    // Both cases of a letter get the same symbol, so 'q' and 'Q' are both 16 and pair bits ignore
    // case.
    for (int c = 'a'; c <= 'z'; ++c) symbols[c] = symbols[c - 'a' + 'A'] = c - 'a';
    for (int c = '0'; c <= '9'; ++c) symbols[c] = 26 + c - '0';
    return symbols;
  }();
  return table;
}

void Set_Bit(std::string& bits, size_t bit) {
  // Bit n lives in byte n / 8 at position n % 8, lowest bit first, so bit 1298 is bit 2 of byte
  // 162.
  bits[bit / 8] = static_cast<char>(static_cast<unsigned char>(bits[bit / 8]) | (1u << (bit % 8)));
}

// Single bits come after all 1296 pair bits, so symbol 35 ('9') lands on bit 1331, the last used
// bit of the 1336 in 167 bytes.
size_t Single_Bit(int symbol) {
  return kPairSymbols * kPairSymbols + static_cast<size_t>(symbol);
}

// The pair is ordered: "ab" is bit 0 * 36 + 1 = 1, while "ba" is bit 36.
size_t Pair_Bit(int first, int second) {
  return static_cast<size_t>(first) * kPairSymbols + static_cast<size_t>(second);
}

}  // namespace

std::string Pairs_Of(std::initializer_list<std::string_view> texts) {
  const std::array<int, 256>& symbols = Symbols();
  std::string bits(kPairBytes, '\0');
  for (std::string_view text : texts) {
    int previous = kNoSymbol;
    for (char c : text) {
      const int symbol = symbols[static_cast<unsigned char>(c)];
      if (symbol != kNoSymbol) {
        Set_Bit(bits, Single_Bit(symbol));
        if (previous != kNoSymbol) Set_Bit(bits, Pair_Bit(previous, symbol));
      }
      // A byte without a symbol resets previous, and that includes every UTF-8 byte of 0x80 or
      // above. So "ab-c" sets a, b, c and the pair ab, but not bc.
      previous = symbol;
    }
  }
  return bits;
}

bool Has_Pair_Form(std::string_view needle) {
  if (needle.empty() || needle.size() > 2) return false;
  for (char c : needle)
    if (Symbols()[static_cast<unsigned char>(c)] == kNoSymbol) return false;
  return true;
}

bool Pairs_Hold(std::string_view pairs, std::string_view needle) {
  // A missing or wrongly sized bitmap answers false rather than being read.
  if (pairs.size() != kPairBytes) return false;
  const std::array<int, 256>& symbols = Symbols();
  // The needle must already have passed Has_Pair_Form, because a byte without a symbol would give
  // -1 here.
  const int first = symbols[static_cast<unsigned char>(needle[0])];
  const size_t bit =
      needle.size() == 1 ? Single_Bit(first) : Pair_Bit(first, symbols[static_cast<unsigned char>(needle[1])]);
  return (static_cast<unsigned char>(pairs[bit / 8]) >> (bit % 8)) & 1;
}

void Add_Terms(std::string_view text, std::unordered_set<std::string>& terms) {
  size_t start = 0;
  // The loop runs one step past the end so that the last run is flushed. start skips each
  // separator, and the at > start test drops empty runs, so "a,,b " yields "a" and "b".
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && base::Is_Alnum_1252(text[at])) continue;
    if (at > start) terms.emplace(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace vaultry
