#pragma once
// What the knowledge base keeps beside its text indexes to answer the searches they answer
// slowly: the letter pairs of each entry, and the vocabulary of every word ever saved.

#include <string>
#include <string_view>
#include <unordered_set>

namespace vaultry {

// The pairs of an entry: one bit for each ASCII letter or digit (without regard to case) that
// occurs in its texts, and one for each two of them that occur side by side. A needle of one
// or two such characters is in a text exactly when its bit is set.
constexpr size_t kPairSymbols = 36;
constexpr size_t kPairBytes = (kPairSymbols * kPairSymbols + kPairSymbols + 7) / 8;

// The pairs of the UTF-8 texts, each looked at on its own (no pair spans two texts).
std::string Pairs_Of(std::initializer_list<std::string_view> texts);
// Whether needle is one or two ASCII letters or digits, which pairs decide.
bool Has_Pair_Form(std::string_view needle);
// Whether the pairs (kPairBytes, or empty for none) hold needle, which has the pair form.
bool Pairs_Hold(std::string_view pairs, std::string_view needle);

// Adds the words of a Windows-1252 text, in their own case, to terms: the runs of letters and
// digits, which are the words of the whole-word text index.
void Add_Terms(std::string_view text, std::unordered_set<std::string>& terms);

}  // namespace vaultry
