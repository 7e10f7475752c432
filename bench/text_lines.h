#pragma once
// The lines of text the repaint benchmarks draw: numbered lines of about 90 characters of
// words from a small vocabulary, accented Windows-1252 letters included, the same every run.

#include <string>
#include <vector>

inline std::vector<std::string> Make_Lines(int count) {
  const char* words[] = {"context", "word", "index",  "browser", "page",      "frame",   "relevancy", "dictionary",
                         "the",     "of",   "saving", "entries", "\xE9t\xE9", "caf\xE9", "knowledge", "base"};
  std::vector<std::string> lines;
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    std::string line = std::to_string(i + 1) + ". ";
    while (line.size() < 90) {
      seed = seed * 1103515245 + 12345;
      line += words[(seed >> 16) % 16];
      line += ' ';
    }
    lines.push_back(line);
  }
  return lines;
}
