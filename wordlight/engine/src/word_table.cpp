/*
 * Splits page text into words and counts them in a table keyed by a folded form of each word.
 * Under each key it keeps the exact spellings met, called variants, with per-frame counts. Two
 * flat hash indexes, one by folded key and one by exact variant text, hold raw pointers to entries
 * and variants the table owns, so any removal rebuilds them. Body text goes through
 * Scan_Body_Text, which delays each word a few places so its memory can be prefetched before
 * Add_Hashed_Word counts it. Heading text is lowercased into one separate record, and
 * Compare_Words orders entries for the list view.
 */
#include "wordlight/word_table.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/strings.h"
#include "flat_index.h"

namespace wordlight {
namespace {

enum CharClass : uint8_t { kSeparator, kLetterOrDigit, kApostrophe };

// Only ASCII letters and digits are word characters. Every other byte except the apostrophe
// separates words, including bytes of 128 and above.
constexpr std::array<uint8_t, 256> Make_Char_Classes() {
  std::array<uint8_t, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kLetterOrDigit;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kLetterOrDigit;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kLetterOrDigit;
  classes['\''] = kApostrophe;
  return classes;
}
constexpr std::array<uint8_t, 256> kCharClasses = Make_Char_Classes();

inline CharClass Class_Of(char c) {
  return static_cast<CharClass>(kCharClasses[static_cast<unsigned char>(c)]);
}

// Variants of one word are few; past this many a hash index finds them.
constexpr size_t kLinearVariantLimit = 8;

void Count_In_Frame(VariantRecord& record, int32_t frame) {
  // The frame being scanned is almost always the one met last.
  for (FrameCount* it = record.frames.end(); it != record.frames.begin();) {
    --it;
    if (it->frame == frame) {
      ++it->count;
      ++record.total;
      return;
    }
  }
  record.frames.push_back(FrameCount{frame, 1});
  ++record.total;
}

// A word is excluded when its first character falls inside a range, wherever it ends.
bool Starts_In_Excluded_Range(int64_t start, const std::vector<ExcludedRange>& excluded) {
  for (const ExcludedRange& range : excluded) {
    const int64_t offset = start - range.start;
    if (offset >= 0 && offset < range.length) return true;
  }
  return false;
}

// The walk shared by body and heading text: positions 0 to L inclusive, the end acting as a
// final separator. Calls on_word(start, length) for each word of at least 2 characters and
// on_position(pos) before each position.
template <class OnPosition, class OnWord>
void Split_Words(std::string_view text, bool apostrophes_join, OnPosition on_position, OnWord on_word) {
  bool met_letter_or_digit = false;
  size_t length = 0;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    on_position(pos);
    const CharClass kind = Class_Of(text[pos]);
    if (kind == kLetterOrDigit) {
      met_letter_or_digit = true;
      ++length;
      continue;
    }
    // met_letter_or_digit is never reset, so once any letter or digit has been seen, an apostrophe
    // joins even at the start of a word, as in 'tis. For example, "it's ok" with joining gives
    // "it's" at 0 and "ok" at 5. Without joining it gives "it" and "ok", and the lone "s" is too
    // short to count.
    if (kind == kApostrophe && apostrophes_join && met_letter_or_digit) {
      ++length;
      continue;
    }
    // pos - length is where the word began, since every character counted in length came just
    // before pos.
    if (length >= 2) on_word(pos - length, length);
    length = 0;
  }
  on_position(text.size());
  if (length >= 2) on_word(text.size() - length, length);
}

struct VariantTraits {
  static std::string_view Key(const WordEntry::Variant* variant) { return variant->text; }
  static bool Empty(const WordEntry::Variant* variant) { return variant == nullptr; }
};

}  // namespace

// ---- FrameCountList ----

void FrameCountList::push_back(FrameCount value) {
  // Capacity doubles when full: the elements are copied into the new block and the previous heap
  // block is freed.
  if (size_ == capacity_) {
    auto* grown = new FrameCount[capacity_ * 2];
    std::copy(begin(), end(), grown);
    delete[] heap_;
    heap_ = grown;
    capacity_ *= 2;
  }
  data()[size_++] = value;
}

void FrameCountList::erase(FrameCount* at) {
  // Keeps the remaining frame counts in order by shifting them down one place.
  std::copy(at + 1, end(), at);
  --size_;
}

// ---- WordEntry ----

class WordEntry::VariantIndex : public FlatIndex<Variant*, VariantTraits> {};

WordEntry::WordEntry(std::string key) : key_(std::move(key)) {}
WordEntry::~WordEntry() = default;

WordEntry::Variant* WordEntry::Find(std::string_view variant) const {
  // The hash index exists only once the word has more than kLinearVariantLimit variants; before
  // that a linear scan is used.
  if (index_) {
    Variant** found = index_->Find(variant, Hash_Text(variant));
    return found ? *found : nullptr;
  }
  for (const auto& candidate : variants_)
    if (candidate->text == variant) return candidate.get();
  return nullptr;
}

const VariantRecord* WordEntry::Find_Variant(std::string_view variant) const {
  const Variant* found = Find(variant);
  return found ? &found->record : nullptr;
}

void WordEntry::Clear() {
  variants_.clear();
  index_.reset();
  total_ = 0;
}

bool WordEntry::Remove_Frame(int32_t frame) {
  // Subtracts the frame's count from the variant and word totals, and destroys any variant left
  // with no frames. The index is rebuilt because it held those pointers. Returns whether any
  // variant went.
  bool variant_vanished = false;
  for (auto& variant : variants_) {
    VariantRecord& record = variant->record;
    auto it = std::find_if(record.frames.begin(), record.frames.end(),
                           [frame](const FrameCount& fc) { return fc.frame == frame; });
    if (it == record.frames.end()) continue;
    record.total -= it->count;
    total_ -= it->count;
    record.frames.erase(it);
    if (record.frames.empty()) {
      variant.reset();
      variant_vanished = true;
    }
  }
  if (variant_vanished) {
    std::erase(variants_, nullptr);
    if (index_) {
      index_->Clear();
      for (const auto& variant : variants_) index_->Insert(variant.get(), Hash_Text(variant->text));
    }
  }
  return variant_vanished;
}

WordEntry::Variant& Add_Occurrence(WordEntry& record, std::string_view variant, int32_t frame) {
  WordEntry::Variant* found = record.Find(variant);
  // Creates the variant on first sight with a back pointer to its word. Builds the index when the
  // ninth variant arrives, and inserts later variants into it.
  if (!found) {
    record.variants_.push_back(std::make_unique<WordEntry::Variant>(std::string(variant), &record));
    found = record.variants_.back().get();
    if (record.index_) {
      record.index_->Insert(found, Hash_Text(found->text));
    } else if (record.variants_.size() > kLinearVariantLimit) {
      record.index_ = std::make_unique<WordEntry::VariantIndex>();
      for (const auto& v : record.variants_) record.index_->Insert(v.get(), Hash_Text(v->text));
    }
  }
  Count_In_Frame(found->record, frame);
  ++record.total_;
  return *found;
}

// In headings, apostrophes split words, and every word is lowercased and counted in frame 0. For
// example, "Don't Stop" adds "don" and "stop", while the "t" is too short to count.
bool Scan_Heading_Text(std::string_view text, HeadingWords& headings) {
  bool added = false;
  Split_Words(
      text, /*apostrophes_join=*/false, [](size_t) {},
      [&](size_t start, size_t length) {
        Add_Occurrence(headings, base::Ascii_Lower(text.substr(start, length)), 0);
        added = true;
      });
  return added;
}

// Each variant must have frames, each with a positive count and a distinct frame number, summing
// to the variant's total, and must be found again through its word. The variant totals must add up
// to the word's total.
bool Check_Invariants(const WordEntry& record) {
  int64_t word_total = 0;
  for (const auto& variant : record.Get_Variants()) {
    const VariantRecord& vr = variant->record;
    if (vr.frames.empty()) return false;
    int64_t sum = 0;
    for (size_t i = 0; i < vr.frames.size(); ++i) {
      if (vr.frames[i].count <= 0) return false;
      for (size_t j = 0; j < i; ++j)
        if (vr.frames[j].frame == vr.frames[i].frame) return false;
      sum += vr.frames[i].count;
    }
    if (sum != vr.total) return false;
    if (record.Find_Variant(variant->text) != &vr) return false;
    word_total += vr.total;
  }
  return word_total == record.Get_Total();
}

// ---- WordTable ----

class WordTable::Index {
 public:
  struct KeyTraits {
    static std::string_view Key(const WordEntry* entry) { return entry->Get_Key(); }
    static bool Empty(const WordEntry* entry) { return entry == nullptr; }
  };
  // Every variant of every word, so that a token met before is counted without folding it.
  using VariantRef = WordEntry::Variant*;
  struct VariantRefTraits {
    static std::string_view Key(const VariantRef& ref) { return ref->text; }
    static bool Empty(const VariantRef& ref) { return ref == nullptr; }
  };

  FlatIndex<WordEntry*, KeyTraits> keys;
  FlatIndex<VariantRef, VariantRefTraits> variants;
};

WordTable::WordTable() : index_(std::make_unique<Index>()) {}
WordTable::~WordTable() = default;

// Only the first apostrophe decides the result. If it is within three characters of the end, it
// and the rest are cut: "don't" becomes "don", "they're" becomes "they", and "dogs'" becomes
// "dogs". Further in, the word stays whole. At the start it is dropped, so "'tis" becomes "tis",
// and a lone apostrophe gives an empty key.
std::string Fold_Word(std::string_view token) {
  std::string key = base::Ascii_Lower(token);
  const size_t p = key.find('\'');
  if (p == std::string::npos) return key;
  const size_t n = key.size();
  if (p > 0) {
    if (n - p <= 3) key.resize(p);  // don't, they're, dogs' ...
    return key;                     // o'clock, rock'n'roll stay whole
  }
  if (n <= 1) return {};  // a lone apostrophe
  return key.substr(1);   // 'tis
}

WordEntry& WordTable::Entry_For_Key(std::string_view key) {
  const uint64_t hash = Hash_Text(key);
  if (WordEntry** found = index_->keys.Find(key, hash)) return **found;
  entries_.push_back(std::make_unique<WordEntry>(std::string(key)));
  WordEntry* entry = entries_.back().get();
  index_->keys.Insert(entry, hash);
  return *entry;
}

void WordTable::Add_Word(std::string_view token, int32_t frame) { Add_Hashed_Word(token, Hash_Text(token), frame); }

void WordTable::Add_Hashed_Word(std::string_view token, uint64_t hash, int32_t frame) {
  // An exact spelling met before is counted straight from the variant index without folding.
  if (Index::VariantRef* ref = index_->variants.Find(token, hash)) {
    Count_In_Frame((*ref)->record, frame);
    ++(*ref)->word->total_;
    return;
  }
  // Otherwise the folded key, held in the reused key_buffer_, finds or makes the entry, and a
  // token that folds to nothing is dropped.
  key_buffer_ = Fold_Word(token);
  if (key_buffer_.empty()) return;
  WordEntry& entry = Entry_For_Key(key_buffer_);
  WordEntry::Variant& variant = Add_Occurrence(entry, token, frame);
  index_->variants.Insert(&variant, hash);
}

bool WordTable::Scan_Body_Text(std::string_view text, const std::vector<ExcludedRange>& excluded, int32_t frame,
                               const ProgressSink& progress) {
  if (text.empty()) return false;
  if (progress) progress(base::Format("Indexing: %d%% done", 5));

  // Progress is reported every twentieth of the text. For example, 100 characters give a step of 5
  // and reports from 0% to 100% at positions 0, 5, …, 100. Text under 20 characters gets no
  // percentage report beyond the first 5%.
  const size_t step = progress ? text.size() / 20 : 0;
  size_t next_report = step >= 1 ? 0 : SIZE_MAX;
  int percent = 0;
  auto on_position = [&](size_t pos) {
    if (pos != next_report) return;
    progress(base::Format("Indexing: %d%% done", percent));
    percent += 5;
    next_report = percent <= 100 ? next_report + step : SIZE_MAX;
  };

  // Words wait a few places in a ring before they are counted, while their index slots and
  // then their variants are fetched into the cache: the table is far larger than the cache,
  // and waiting for memory would otherwise dominate the scan.
  struct Pending {
    std::string_view token;
    uint64_t hash;
  };
  constexpr size_t kDepth = 8;
  std::array<Pending, kDepth> ring;
  size_t oldest = 0, waiting = 0;
  bool added = false;
  auto on_word = [&](size_t start, size_t length) {
    // Excluded words are skipped before they are hashed or queued.
    if (!excluded.empty() && Starts_In_Excluded_Range(static_cast<int64_t>(start), excluded)) return;
    added = true;
    const std::string_view token = text.substr(start, length);
    const uint64_t hash = Hash_Text(token);
    index_->variants.Prefetch_Slot(hash);
    // The first kDepth words only fill the ring. After that, each new word has the oldest counted
    // and takes its place, so words are still counted in the order met.
    if (waiting < kDepth) {
      ring[(oldest + waiting++) % kDepth] = Pending{token, hash};
      return;
    }
    // The word four places from being counted has had its slot fetched by now, so its variant is
    // fetched next.
    const Pending& halfway = ring[(oldest + kDepth / 2) % kDepth];
    if (auto* variant = index_->variants.Peek(halfway.hash)) __builtin_prefetch(*variant);
    Add_Hashed_Word(ring[oldest].token, ring[oldest].hash, frame);
    ring[oldest] = Pending{token, hash};
    oldest = (oldest + 1) % kDepth;
  };
  Split_Words(text, /*apostrophes_join=*/true, on_position, on_word);
  // Counts the words still waiting, oldest first.
  for (; waiting > 0; --waiting, oldest = (oldest + 1) % kDepth)
    Add_Hashed_Word(ring[oldest].token, ring[oldest].hash, frame);

  if (progress) progress("Done");
  return added;
}

bool WordTable::Remove_Frame(int32_t frame) {
  // Returns whether a whole word vanished. The indexes are rebuilt whenever any variant vanished,
  // because they held pointers to freed variants.
  bool word_vanished = false;
  bool variant_vanished = false;
  for (auto& entry : entries_) {
    if (!entry->Remove_Frame(frame)) continue;
    variant_vanished = true;
    if (entry->Get_Variants().empty()) {
      entry.reset();
      word_vanished = true;
    }
  }
  if (variant_vanished) {
    std::erase(entries_, nullptr);
    Rebuild_Indexes();
  }
  return word_vanished;
}

void WordTable::Rebuild_Indexes() {
  size_t variant_count = 0;
  for (const auto& entry : entries_) variant_count += entry->Get_Variants().size();
  // Index sizes are the next power of two at or above twice the count, with a minimum of 16. For
  // example, 100 entries give 256 slots.
  index_->keys.Clear(std::bit_ceil(std::max<size_t>(16, entries_.size() * 2)));
  index_->variants.Clear(std::bit_ceil(std::max<size_t>(16, variant_count * 2)));
  for (const auto& entry : entries_) {
    index_->keys.Insert(entry.get(), Hash_Text(entry->Get_Key()));
    for (const auto& variant : entry->Get_Variants())
      index_->variants.Insert(variant.get(), Hash_Text(variant->text));
  }
}

void WordTable::Clear() {
  // The indexes only hold pointers to these entries, so both are emptied along with them.
  entries_.clear();
  index_->keys.Clear();
  index_->variants.Clear();
}

const WordEntry* WordTable::Find(std::string_view key) const {
  WordEntry** found = index_->keys.Find(key, Hash_Text(key));
  return found ? *found : nullptr;
}

bool WordTable::Check_Invariants() const {
  size_t variant_count = 0;
  for (const auto& entry : entries_) {
    if (entry->Get_Variants().empty() || !wordlight::Check_Invariants(*entry)) return false;
    if (Find(entry->Get_Key()) != entry.get()) return false;
    for (const auto& variant : entry->Get_Variants()) {
      if (Fold_Word(variant->text) != entry->Get_Key()) return false;
      Index::VariantRef* ref = index_->variants.Find(variant->text, Hash_Text(variant->text));
      if (!ref || *ref != variant.get() || variant->word != entry.get()) return false;
    }
    variant_count += entry->Get_Variants().size();
  }
  return index_->keys.Size() == entries_.size() && index_->variants.Size() == variant_count;
}

// ---- Sorting ----

int Compare_Words(const WordEntry* a, const WordEntry* b, const SortSettings& settings) {
  // A null entry compares equal to anything.
  if (!a || !b) return 0;
  const std::string& ka = a->Get_Key();
  const std::string& kb = b->Get_Key();
  // In the count column, higher totals come first and equal totals are ordered by key ignoring
  // case; order 1 reverses the totals but not that tie-break. In other columns, keys are compared
  // ignoring case with those starting with a digit placed after the rest, and the whole order is
  // reversed for order 1.
  if (settings.column == 1) {
    if (a->Get_Total() != b->Get_Total()) {
      const int result = a->Get_Total() > b->Get_Total() ? -1 : 1;
      return settings.order == 1 ? -result : result;
    }
    return base::Compare_No_Case(ka, kb);
  }
  auto starts_with_digit = [](const std::string& key) { return !key.empty() && key[0] >= '0' && key[0] <= '9'; };
  const bool da = starts_with_digit(ka);
  const bool db = starts_with_digit(kb);
  const int result = da == db ? base::Compare_No_Case(ka, kb) : (da ? 1 : -1);
  return settings.order == 1 ? -result : result;
}

}  // namespace wordlight
