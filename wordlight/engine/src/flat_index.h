#pragma once
// An open-addressing hash index from text to items whose text lives elsewhere (in the items
// themselves), looked up by string_view so that finding a word allocates nothing.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace wordlight {

inline uint64_t Hash_Text(std::string_view text) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = text.size() * kMultiplier;
  const char* p = text.data();
  size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t block;
    std::memcpy(&block, p, 8);
    hash = (hash ^ block) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (n > 0) {
    uint64_t block = 0;
    std::memcpy(&block, p, n);
    hash = (hash ^ block) * kMultiplier;
  }
  hash ^= hash >> 32;
  return hash * 0xD6E8FEB86659FD93ull;
}

// Traits give the text of an item (Key) and tell an unused slot's default value (Empty).
template <class Item, class Traits>
class FlatIndex {
 public:
  FlatIndex() { Clear(); }

  Item* Find(std::string_view key, uint64_t hash) {
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (Traits::Empty(slot.item)) return nullptr;
      if (slot.hash == hash && Traits::Key(slot.item) == key) return &slot.item;
    }
  }

  // Hints for a lookup that comes soon: bring the item's slot into the cache, and later the
  // item in that slot when its hash matches (no key comparison: only a guess).
  void Prefetch_Slot(uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }
  const Item* Peek(uint64_t hash) const {
    const Slot& slot = slots_[hash & mask_];
    return slot.hash == hash && !Traits::Empty(slot.item) ? &slot.item : nullptr;
  }

  // The key must not be in the index yet.
  void Insert(const Item& item, uint64_t hash) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(item, hash);
    ++count_;
  }

  void Clear(size_t capacity = kInitialCapacity) {
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    count_ = 0;
  }

  size_t Size() const { return count_; }
  size_t Memory_Bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  static constexpr size_t kInitialCapacity = 16;

  struct Slot {
    uint64_t hash = 0;
    Item item{};
  };

  void Place(const Item& item, uint64_t hash) {
    size_t i = hash & mask_;
    while (!Traits::Empty(slots_[i].item)) i = (i + 1) & mask_;
    slots_[i] = Slot{hash, item};
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
      if (!Traits::Empty(slot.item)) Place(slot.item, slot.hash);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace wordlight
