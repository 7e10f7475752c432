/*
 * Keeps the ignored words and the user's named dictionaries, and stores them in one file: an
 * 11-byte key, version 1.0, the ignored record, a dictionary count, then for each record its name,
 * word count and words. Parse rebuilds the set from those bytes. Load, Save and Modify wrap the
 * file work in the lock, and Modify reads, changes and writes under one hold. Take_Contents_Of
 * takes in another set and keeps those of its own objects whose names match.
 */
#include "wordlight/dictionaries.h"

#include <algorithm>

#include "base/strings.h"
#include "binary_file.h"

namespace wordlight {
namespace {

constexpr std::string_view kDictKey{"DICT_FILE\0\0", 11};

void Write_Record(ByteWriter& out, const Dictionary& dictionary) {
  out.Write_Counted_String(dictionary.Get_Name());
  // Get_Words returns the words sorted, so the file's order does not follow the map's order; word
  // values are not stored.
  const std::vector<std::string> words = dictionary.Get_Words();
  out.Write_U32(static_cast<uint32_t>(words.size()));
  for (const std::string& word : words) out.Write_Counted_String(word);
}

// Reads a dictionary record into the dictionary, word by word; false at the first damage.
bool Read_Record(ByteReader& in, Dictionary& dictionary) {
  std::string text;
  if (!in.Read_Counted_String(text)) return false;
  dictionary.Set_Name(text);
  uint32_t count;
  if (!in.Read_U32(count)) return false;
  // Each word takes at least its length byte: a larger count cannot be whole.
  if (count > in.Remaining()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!in.Read_Counted_String(text)) return false;
    // Words read from the file get value 0; words added through Add_Word_To get 1.
    dictionary.Add_Word(text, 0);
  }
  return true;
}

}  // namespace

void Dictionary::Add_Word(std::string_view word, int32_t value) {
  // A word already present keeps its first value.
  if (!Has_Word(word)) words_.emplace(std::string(word), value);
}

bool Dictionary::Remove_Word(std::string_view word) {
  const auto found = words_.find(word);
  if (found == words_.end()) return false;
  words_.erase(found);
  return true;
}

std::vector<std::string> Dictionary::Get_Words() const {
  std::vector<std::string> words;
  words.reserve(words_.size());
  for (const auto& [word, value] : words_) words.push_back(word);
  std::sort(words.begin(), words.end());
  return words;
}

Dictionary* DictionarySet::Find(std::string_view name) {
  for (const auto& dictionary : dictionaries_)
    if (base::Compare_No_Case(dictionary->Get_Name(), name) == 0) return dictionary.get();
  return nullptr;
}

const Dictionary* DictionarySet::Find(std::string_view name) const {
  return const_cast<DictionarySet*>(this)->Find(name);
}

Dictionary& DictionarySet::Add_Dictionary(const Dictionary& dictionary) {
  dictionaries_.push_back(std::make_unique<Dictionary>(dictionary));
  return *dictionaries_.back();
}

void DictionarySet::Remove_Dictionary(const Dictionary& dictionary) {
  // Removal is by object identity, not by name; generation_ moves only when an object was actually
  // dropped.
  if (std::erase_if(dictionaries_, [&](const auto& held) { return held.get() == &dictionary; }) > 0) ++generation_;
}

void DictionarySet::Add_Word_To(Dictionary& dictionary, std::string_view word) {
  // Words enter lower-cased by base::Ascii_Lower, with value 1.
  dictionary.Add_Word(base::Ascii_Lower(word), 1);
}

bool DictionarySet::New_Dictionary(const std::string& name, const std::vector<std::string>& words) {
  // A name already held, in any case, is refused and the set stays unchanged.
  if (Find(name)) return false;
  Dictionary dictionary(name);
  for (const std::string& word : words) Add_Word_To(dictionary, word);
  Add_Dictionary(dictionary);
  return true;
}

std::string DictionarySet::Serialize() const {
  ByteWriter out;
  out.Write_Bytes(kDictKey);
  out.Write_U32(1);
  out.Write_U32(0);
  Write_Record(out, ignored_);
  out.Write_U32(static_cast<uint32_t>(dictionaries_.size()));
  for (const auto& dictionary : dictionaries_) Write_Record(out, *dictionary);
  return out.Bytes();
}

FileResult DictionarySet::Parse(std::string_view bytes) {
  // On damage, dictionaries read whole before it stay in the set; a partly read one is not added.
  Remove_All_Dictionaries();
  ByteReader in(bytes);
  std::string_view key;
  uint32_t major, minor;
  if (!in.Read_Bytes(kDictKey.size(), key) || key != kDictKey) return {FileStatus::kDamaged};
  if (!in.Read_U32(major) || !in.Read_U32(minor)) return {FileStatus::kDamaged};
  // A readable key with another version number gives kOtherVersion rather than kDamaged.
  if (major != 1 || minor != 0) return {FileStatus::kOtherVersion};
  if (!Read_Record(in, ignored_)) return {FileStatus::kDamaged};
  uint32_t count;
  if (!in.Read_U32(count)) return {FileStatus::kDamaged};
  for (uint32_t i = 0; i < count; ++i) {
    Dictionary dictionary;
    if (!Read_Record(in, dictionary)) return {FileStatus::kDamaged};
    Add_Dictionary(dictionary);
  }
  if (in.Remaining() != 0) return {FileStatus::kDamaged};
  return {};
}

FileResult DictionarySet::Load_Dictionaries(const std::string& path, FileLock& lock) {
  FileLockHolder held(lock, kFileLockWaitMs);
  if (!held.Owned()) return {FileStatus::kLocked};
  std::string bytes;
  FileResult result = Read_Locked_File(path, nullptr, bytes);
  return result ? Parse(bytes) : result;
}

FileResult DictionarySet::Save_Dictionaries(const std::string& path, FileLock& lock) const {
  FileLockHolder held(lock, kFileLockWaitMs);
  if (!held.Owned()) return {FileStatus::kLocked};
  return Write_Locked_File(path, Serialize());
}

FileResult DictionarySet::Modify_Dictionaries_File(const std::string& path, FileLock& lock,
                                                   const std::function<bool(DictionarySet&)>& change) {
  FileLockHolder held(lock, kFileLockWaitMs);
  if (!held.Owned()) return {FileStatus::kLocked};
  std::string bytes;
  bool missing = false;
  // With missing given, an absent file is no error: the change then starts from an empty set.
  if (FileResult read = Read_Locked_File(path, &missing, bytes); !read) return read;
  // Parsing adds to the ignored words, so the set starts empty.
  Remove_All_Dictionaries();
  ignored_ = Dictionary(kIgnoredWordsName);
  if (!missing)
    if (FileResult parsed = Parse(bytes); !parsed) return parsed;
  // A change that returns false writes nothing, and the call reports the default result.
  if (!change(*this)) return {};
  return Write_Locked_File(path, Serialize());
}

void DictionarySet::Take_Contents_Of(const DictionarySet& other) {
  ignored_ = other.ignored_;
  std::vector<std::unique_ptr<Dictionary>> taken;
  // Each of other's dictionaries is matched by name, ignoring case, to one of ours: a match is
  // overwritten in place and moved into the new list so the same object lives on, otherwise a copy
  // is made.
  for (const auto& theirs : other.dictionaries_) {
    const auto mine = std::find_if(dictionaries_.begin(), dictionaries_.end(), [&](const auto& held) {
      // The null test skips entries already moved out: if other holds "Work" and "WORK", the first
      // takes our object and the second gets a fresh copy.
      return held && base::Compare_No_Case(held->Get_Name(), theirs->Get_Name()) == 0;
    });
    if (mine == dictionaries_.end()) {
      taken.push_back(std::make_unique<Dictionary>(*theirs));
    } else {
      **mine = *theirs;
      taken.push_back(std::move(*mine));
    }
  }
  // Any entry still non-null had no counterpart in other and is destroyed by the assignment below,
  // so generation_ moves.
  if (std::any_of(dictionaries_.begin(), dictionaries_.end(), [](const auto& held) { return held != nullptr; }))
    ++generation_;
  dictionaries_ = std::move(taken);
}

}  // namespace wordlight
