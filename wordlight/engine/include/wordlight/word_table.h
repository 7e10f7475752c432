#pragma once
// The word index of one browser window: every word of the page on show, counted per variant
// (the token as it stood in the text) and per frame (0 the top-level document, 1..N the
// page's frames, -1 a document whose frame is unknown).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wordlight {

struct FrameCount {
  int32_t frame;
  int32_t count;
};

// The frame counts of one variant, in the order the frames were first met. Most variants occur
// in one or two frames, so those live inside the record itself and counting an occurrence
// touches no other memory.
class FrameCountList {
 public:
  FrameCountList() = default;
  FrameCountList(const FrameCountList&) = delete;
  FrameCountList& operator=(const FrameCountList&) = delete;
  ~FrameCountList() { delete[] heap_; }

  FrameCount* begin() { return data(); }
  FrameCount* end() { return data() + size_; }
  const FrameCount* begin() const { return data(); }
  const FrameCount* end() const { return data() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const FrameCount& operator[](size_t i) const { return data()[i]; }
  FrameCount& operator[](size_t i) { return data()[i]; }

  void push_back(FrameCount value);
  void erase(FrameCount* at);

 private:
  static constexpr uint32_t kInline = 2;
  FrameCount* data() { return heap_ ? heap_ : inline_; }
  const FrameCount* data() const { return heap_ ? heap_ : inline_; }

  FrameCount inline_[kInline] = {};
  FrameCount* heap_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
};

// Occurrences of one variant: at most one FrameCount per frame; total is the sum of their counts.
struct VariantRecord {
  FrameCountList frames;
  int32_t total = 0;
};

// One word: its variants with their records, and the total over all of them. HeadingWords
// has the same shape with an empty key.
class WordEntry {
 public:
  struct Variant {
    Variant(std::string text, WordEntry* word) : text(std::move(text)), word(word) {}
    std::string text;
    VariantRecord record;
    WordEntry* word;  // the entry the variant belongs to
  };

  explicit WordEntry(std::string key = {});
  ~WordEntry();
  WordEntry(const WordEntry&) = delete;
  WordEntry& operator=(const WordEntry&) = delete;

  const std::string& Get_Key() const { return key_; }
  int32_t Get_Total() const { return total_; }
  // The variants in the order they were first met.
  const std::vector<std::unique_ptr<Variant>>& Get_Variants() const { return variants_; }
  const VariantRecord* Find_Variant(std::string_view variant) const;

  void Clear();

 private:
  friend WordEntry::Variant& Add_Occurrence(WordEntry& record, std::string_view variant, int32_t frame);
  friend class WordTable;
  class VariantIndex;

  Variant* Find(std::string_view variant) const;
  // Removes the frame's counts; returns whether a variant vanished.
  bool Remove_Frame(int32_t frame);

  std::string key_;
  int32_t total_ = 0;
  std::vector<std::unique_ptr<Variant>> variants_;
  // Built once a word has many variants (HeadingWords holds every heading word), so that
  // finding a variant stays cheap.
  std::unique_ptr<VariantIndex> index_;
};

using HeadingWords = WordEntry;

// Part of a body text that belongs to a drop-down list: a word whose first character lies
// inside it is not counted.
struct ExcludedRange {
  int32_t start;
  int32_t length;
};

// Receives the progress texts of a body scan ("Indexing: 5% done" ... "Done").
using ProgressSink = std::function<void(const std::string& text)>;

// Counts one occurrence of a variant in a frame; returns the variant's entry.
WordEntry::Variant& Add_Occurrence(WordEntry& record, std::string_view variant, int32_t frame);

// Splits a title or META content into words of letters and digits and counts each, lower
// case, as a heading word of frame 0. True when a word was added.
bool Scan_Heading_Text(std::string_view text, HeadingWords& headings);

// The body words of a page: folded key -> WordEntry.
class WordTable {
 public:
  WordTable();
  ~WordTable();
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  // Splits a body text into words and counts each with Add_Word; words starting inside an
  // excluded range are skipped. Reports progress to the sink when there is one. True when at
  // least one word was added.
  bool Scan_Body_Text(std::string_view text, const std::vector<ExcludedRange>& excluded, int32_t frame,
                      const ProgressSink& progress);

  // Folds the token into its key and counts it as a variant of that key.
  void Add_Word(std::string_view token, int32_t frame);

  // Removes every occurrence of a frame; true when at least one word vanished.
  bool Remove_Frame(int32_t frame);

  void Clear();

  const WordEntry* Find(std::string_view key) const;
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // The words in the table's own order. Pointers stay valid until the next change.
  const std::vector<std::unique_ptr<WordEntry>>& Get_Entries() const { return entries_; }

  // Every total equals the sum of its parts and nothing is empty.
  bool Check_Invariants() const;

 private:
  class Index;

  WordEntry& Entry_For_Key(std::string_view key);
  void Add_Hashed_Word(std::string_view token, uint64_t hash, int32_t frame);
  void Rebuild_Indexes();

  std::vector<std::unique_ptr<WordEntry>> entries_;
  std::unique_ptr<Index> index_;
  std::string key_buffer_;
};

// The key a token is counted under, or an empty string when the token folds to nothing.
std::string Fold_Word(std::string_view token);

// Every total of the record equals the sum of its parts and no variant is empty.
bool Check_Invariants(const WordEntry& record);

struct SortSettings {
  int32_t column = 0;  // 0 word, 1 count
  int32_t order = 0;   // 0 the column's natural order, 1 reversed
};

// Orders two rows of the index view: negative, zero or positive. A null row gives 0.
int Compare_Words(const WordEntry* a, const WordEntry* b, const SortSettings& settings);

}  // namespace wordlight
