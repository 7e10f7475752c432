// Throughput of the body-text scan against a plain loop that only finds the words of the same
// buffer: the ratio is the figure to watch, since absolute speeds drift between machines.
// Also prints the memory the tables take per distinct word.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "wordlight/word_table.h"

namespace {

// A vocabulary of made-up words with a Zipf-like frequency, written in mixed case, with
// contractions, possessives and numbers, in sentences and lines.
std::string Generate_Text(size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  const char* syllables[] = {"ka", "lo", "mi", "ren", "sto", "the", "qua", "vi", "nor", "pel",
                             "ing", "ed", "ab", "tion", "er", "ou", "str", "an", "el", "ly"};
  const size_t vocabulary_size = 50000;
  std::vector<std::string> vocabulary;
  std::uniform_int_distribution<int> syllable(0, 19), length(1, 4);
  for (size_t i = 0; i < vocabulary_size; ++i) {
    std::string word;
    for (int k = length(random); k > 0; --k) word += syllables[syllable(random)];
    if (i % 97 == 0) word += std::to_string(i);
    vocabulary.push_back(word);
  }
  // Zipf: the cumulative weights of rank r are 1/r.
  std::vector<double> cumulative(vocabulary_size);
  double sum = 0;
  for (size_t r = 0; r < vocabulary_size; ++r) cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
  std::uniform_real_distribution<double> pick(0, sum);
  std::uniform_int_distribution<int> percent(0, 99);

  std::string text;
  text.reserve(bytes + 64);
  bool sentence_start = true;
  while (text.size() < bytes) {
    const size_t rank = std::lower_bound(cumulative.begin(), cumulative.end(), pick(random)) - cumulative.begin();
    std::string word = vocabulary[rank];
    const int roll = percent(random);
    if (sentence_start || roll < 8) word[0] = static_cast<char>(std::toupper(word[0]));
    if (roll == 8) std::transform(word.begin(), word.end(), word.begin(), ::toupper);
    if (roll == 9) word += "'s";
    if (roll == 10) word += "n't";
    if (roll == 11) word = std::to_string(random() % 3000);
    text += word;
    sentence_start = false;
    const int punctuation = percent(random);
    if (punctuation < 6) {
      text += ". ";
      sentence_start = true;
    } else if (punctuation < 10) {
      text += ", ";
    } else if (punctuation < 12) {
      text += "\r\n";
    } else {
      text += ' ';
    }
  }
  return text;
}

// The baseline: the same character classes and word lengths, counting words only.
size_t Count_Words(const std::string& text) {
  size_t words = 0, length = 0;
  bool met = false;
  for (size_t pos = 0; pos <= text.size(); ++pos) {
    const unsigned char c = pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
    if (static_cast<unsigned>((c | 0x20) - 'a') < 26u || static_cast<unsigned>(c - '0') < 10u) {
      met = true;
      ++length;
    } else if (c == '\'' && met) {
      ++length;
    } else {
      words += length >= 2;
      length = 0;
    }
  }
  return words;
}

template <class F>
double Best_Seconds(int runs, F run) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 24;
  const std::string text = Generate_Text(megabytes << 20, 42);
  const double mb = static_cast<double>(text.size()) / (1 << 20);
  // Four frames of a page, each a quarter of the text, as a frameset would be scanned.
  const size_t quarter = text.size() / 4;

  size_t words = 0;
  const double plain = Best_Seconds(5, [&] { words = Count_Words(text); });

  size_t distinct = 0, variants = 0;
  const double full = Best_Seconds(5, [&] {
    wordlight::WordTable table;
    for (int frame = 1; frame <= 4; ++frame)
      table.Scan_Body_Text(std::string_view(text).substr((frame - 1) * quarter, quarter), {}, frame,
                           [](const std::string&) {});
    distinct = table.Size();
  });

  const size_t before = mallinfo2().uordblks;
  auto* table = new wordlight::WordTable;
  for (int frame = 1; frame <= 4; ++frame)
    table->Scan_Body_Text(std::string_view(text).substr((frame - 1) * quarter, quarter), {}, frame, nullptr);
  const size_t table_bytes = mallinfo2().uordblks - before;
  for (const auto& entry : table->Get_Entries()) variants += entry->Get_Variants().size();
  const bool sound = table->Check_Invariants();
  delete table;

  std::printf("text: %.1f MB, %zu words, %zu distinct keys, %zu variants\n", mb, words, distinct, variants);
  std::printf("plain word loop:   %8.1f MB/s\n", mb / plain);
  std::printf("full scan:         %8.1f MB/s  (4 frames, variants, progress)\n", mb / full);
  std::printf("ratio full/plain:  %8.3f  (target at least 0.333)\n", plain / full);
  std::printf("table memory:      %8.1f bytes per distinct key (%.1f per variant)\n",
              static_cast<double>(table_bytes) / static_cast<double>(distinct),
              static_cast<double>(table_bytes) / static_cast<double>(variants));
  return sound ? 0 : 1;
}
