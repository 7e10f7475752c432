#pragma once
// The user's word lists: the ignored words and the named user dictionaries, kept in one
// per-user file that every window of every process reads and writes under a cross-process lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wordlight/file_result.h"
#include "wordlight/user_files.h"

namespace wordlight {

class Dictionary {
 public:
  explicit Dictionary(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Get_Name() const { return name_; }
  void Set_Name(std::string name) { name_ = std::move(name); }

  // Words are held as given; callers add the lower-case form the index folds words into.
  // The value is 0 for words read from the file and 1 for words added by a command; it
  // means nothing beyond membership.
  void Add_Word(std::string_view word, int32_t value = 1);
  bool Remove_Word(std::string_view word);
  // Exact, case-sensitive membership.
  bool Has_Word(std::string_view word) const { return words_.find(word) != words_.end(); }
  size_t Word_Count() const { return words_.size(); }
  // The words in ascending byte order (the order the file lists them in).
  std::vector<std::string> Get_Words() const;
  // Calls f(word) for every word, in no particular order.
  template <class F>
  void For_Each_Word(F&& f) const {
    for (const auto& held : words_) f(held.first);
  }
  void Clear_Words() { words_.clear(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::string name_;
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> words_;
};

inline constexpr const char* kIgnoredWordsName = "Ignored words";
inline constexpr const char* kDuplicateDictionaryMessage =
    "You already have a dictionary with this name!\nPlease enter a unique name for the dictionary!";
inline constexpr const char* kDictionariesSaveFailure = "Could not save the dictionaries to disk!";

// The message a dictionaries watch posts to its index view (WM_USER + 1).
inline constexpr uint32_t kDictFileChangedMessage = 0x0400 + 1;

class DictionarySet {
 public:
  DictionarySet() : ignored_(kIgnoredWordsName) {}
  DictionarySet(const DictionarySet&) = delete;
  DictionarySet& operator=(const DictionarySet&) = delete;

  Dictionary& Get_Ignored() { return ignored_; }
  const Dictionary& Get_Ignored() const { return ignored_; }
  bool Is_Ignored(const Dictionary& dictionary) const { return &dictionary == &ignored_; }

  // The user dictionaries, in the order they were added.
  size_t Count() const { return dictionaries_.size(); }
  Dictionary& Get(size_t i) { return *dictionaries_[i]; }
  const Dictionary& Get(size_t i) const { return *dictionaries_[i]; }
  // The user dictionary with this name, compared without regard to case; null when none.
  Dictionary* Find(std::string_view name);
  const Dictionary* Find(std::string_view name) const;

  // Appends a copy of the dictionary; returns the copy.
  Dictionary& Add_Dictionary(const Dictionary& dictionary);
  // Deletes that user dictionary; nothing happens for one not in the list.
  void Remove_Dictionary(const Dictionary& dictionary);
  void Remove_All_Dictionaries() {
    dictionaries_.clear();
    ++generation_;
  }
  // Grows whenever user dictionaries are deleted, so that holders of a reference to one can
  // tell it may be gone.
  size_t Get_Generation() const { return generation_; }

  // Adds a word, converted to lower case, to a dictionary of this set.
  static void Add_Word_To(Dictionary& dictionary, std::string_view word);
  void Ignore_Word(std::string_view word) { Add_Word_To(ignored_, word); }
  // Appends a new user dictionary holding the words (lower case); false, with the set
  // unchanged, when a user dictionary of that name exists already (kDuplicateDictionaryMessage).
  bool New_Dictionary(const std::string& name, const std::vector<std::string>& words);

  // The file's bytes for the set, and the set read from a file's bytes. Reading deletes the
  // user dictionaries first, renames the ignored words and adds to them, and appends each user
  // dictionary once it has been read whole; a wrong key or version or any damage (bytes after
  // the last dictionary included) stops it there, keeping what was read.
  std::string Serialize() const;
  FileResult Parse(std::string_view bytes);

  // Both hold the lock for the whole read or write and fail without it (within
  // kFileLockWaitMs). A file that cannot be opened fails before anything is changed; saves
  // replace the file atomically.
  FileResult Load_Dictionaries(const std::string& path, FileLock& lock);
  FileResult Save_Dictionaries(const std::string& path, FileLock& lock) const;

  // The one way to change the shared file: holding the lock from the read through the save,
  // reads the file into this set (a missing file is an empty set), applies the change and saves,
  // so that whatever another window or process saved meanwhile is kept. A file that cannot be
  // read whole is left as it is. A change that returns false saves nothing. Exceptions from
  // the change pass through with the lock released and the file untouched.
  FileResult Modify_Dictionaries_File(const std::string& path, FileLock& lock,
                                      const std::function<bool(DictionarySet&)>& change);

  // Makes this set a copy of the other while keeping its own Dictionary objects for the user
  // dictionaries whose names are still there, so references to those stay good; the
  // generation grows when any user dictionary went.
  void Take_Contents_Of(const DictionarySet& other);

 private:
  Dictionary ignored_;
  std::vector<std::unique_ptr<Dictionary>> dictionaries_;
  size_t generation_ = 0;
};

}  // namespace wordlight
