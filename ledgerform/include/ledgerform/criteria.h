#pragma once
// What to fetch from the knowledge base and what comes back: criteria and their lists, the
// tree of criteria a view is made of, search results, a page of entries and its request, and
// the options of a text search.

#include <memory>
#include <unordered_set>
#include <vector>

#include "base/ole_date_time.h"
#include "base/windef.h"
#include "ledgerform/entry.h"

namespace ledgerform {

enum CRITERIUM_TYPE : int32_t {
  CT_NONE = 0,
  CT_CATEGORY = 1,       // ID: the category ID; text: its name
  CT_DATE_DAY = 2,       // ID: day of the month; text: its number
  CT_DATE_MONTH = 3,     // ID: month 1 to 12; text: the full month name
  CT_DATE_YEAR = 4,      // ID: the year; text: its number
  CT_URL = 5,            // text: a host name, "Local Machine" for entries without host
  CT_KEYWORD = 6,        // text: a keyword
  CT_SEARCH_RESULT = 7,  // data: the node's SearchResults
};

template <class T>
class Tree;

class Criterium {
 public:
  // A null text gives the empty text; data 0.
  Criterium(ULONG ID, CRITERIUM_TYPE type, const char* text);
  Criterium(const Criterium&) = default;
  const Criterium& operator=(const Criterium& other);
  // Does not release what the data refers to.
  virtual ~Criterium();

  ULONG Get_ID() const { return ID_; }
  CRITERIUM_TYPE Get_Type() const { return type_; }
  const char* Get_Text() const { return text_.c_str(); }
  void Set_Text(const char* text) { text_ = text ? text : ""; }
  // Free for the holder's use: wide enough for an object reference.
  DWORD_PTR Get_Data() const { return data_; }
  void Set_Data(DWORD_PTR data) { data_ = data; }

 private:
  template <class T>
  friend class Tree;
  // The value of a tree's root: ID 0, CT_NONE, empty text.
  Criterium();

  ULONG ID_ = 0;
  CRITERIUM_TYPE type_ = CT_NONE;
  std::string text_;
  DWORD_PTR data_ = 0;
};

class EntryRetrievalCriteria {
 public:
  EntryRetrievalCriteria() = default;
  EntryRetrievalCriteria(const EntryRetrievalCriteria&) = default;
  EntryRetrievalCriteria& operator=(const EntryRetrievalCriteria&) = default;
  virtual ~EntryRetrievalCriteria();

  void Add(const Criterium& criterium) { criteria_.push_back(criterium); }
  int Get_Size() const { return static_cast<int>(criteria_.size()); }
  // Copies; index is not checked.
  Criterium Get_At(int index) const { return criteria_[index]; }
  Criterium operator[](int index) const { return criteria_[index]; }

 private:
  std::vector<Criterium> criteria_;
};

class ClassificationCriteria {
 public:
  ClassificationCriteria() = default;
  ClassificationCriteria(const ClassificationCriteria&) = default;
  ClassificationCriteria& operator=(const ClassificationCriteria&) = default;
  virtual ~ClassificationCriteria();

  void Add(CRITERIUM_TYPE type) { types_.push_back(type); }
  int Get_Size() const { return static_cast<int>(types_.size()); }
  CRITERIUM_TYPE Get_At(int index) const { return types_[index]; }

 private:
  std::vector<CRITERIUM_TYPE> types_;
};

// A node: one value, a link to the parent (null for the root) and owned children in order.
// Copies are deep; the copy of a node is a root.
template <class T>
class Tree {
 public:
  Tree() = default;
  explicit Tree(const T& value) : value_(value) {}
  Tree(const Tree& other) : value_(other.value_) { Copy_Children(other); }
  Tree& operator=(const Tree& other) {
    if (this != &other) {
      Tree copy(other);
      value_ = copy.value_;
      children_ = std::move(copy.children_);
      for (auto& child : children_) child->parent_ = this;
    }
    return *this;
  }
  // Children are destroyed first (members go in reverse order), depth first.
  ~Tree() = default;

  const T& Get_Value() const { return value_; }
  T& Get_Value() { return value_; }
  Tree* Get_Parent() const { return parent_; }
  int Get_Child_Count() const { return static_cast<int>(children_.size()); }
  Tree* Get_Child(int index) const { return children_[index].get(); }

  // Appends a node holding a copy of value and returns it.
  Tree* Add_Child(const T& value) {
    children_.push_back(std::unique_ptr<Tree>(new Tree(value)));
    children_.back()->parent_ = this;
    return children_.back().get();
  }
  void Remove_Child(int index) { children_.erase(children_.begin() + index); }
  void Remove_All_Children() { children_.clear(); }

  const Tree* Get_Root() const {
    const Tree* node = this;
    while (node->parent_) node = node->parent_;
    return node;
  }
  // 0 for the root.
  int Get_Depth() const {
    int depth = 0;
    for (const Tree* node = parent_; node; node = node->parent_) ++depth;
    return depth;
  }

 private:
  void Copy_Children(const Tree& other) {
    for (const auto& child : other.children_) {
      children_.push_back(std::make_unique<Tree>(*child));
      children_.back()->parent_ = this;
    }
  }

  T value_;
  Tree* parent_ = nullptr;
  std::vector<std::unique_ptr<Tree>> children_;
};

// Entry IDs in first-insertion order, without duplicates.
class SearchResults {
 public:
  SearchResults() = default;
  SearchResults(const SearchResults&) = default;
  SearchResults& operator=(const SearchResults&) = default;
  virtual ~SearchResults();

  // Appends ID unless the list holds it already.
  void Add(ULONG ID);
  void Remove_At(int index);
  int Get_Size() const { return static_cast<int>(IDs_.size()); }
  ULONG Get_At(int index) const { return IDs_[index]; }

 private:
  std::vector<ULONG> IDs_;
  // The same IDs, so that adding to a list of many thousand hits stays quick.
  std::unordered_set<ULONG> held_;
};

struct PageRequest {
  INT first_entry_index = 0;  // 0-based, within the whole result
  INT entry_count = 0;
};

// An ordered array of entries that it owns: deletes what it still holds.
class OwningEntryArray {
 public:
  OwningEntryArray() = default;
  // Two arrays would own the same entries.
  OwningEntryArray(const OwningEntryArray&) = delete;
  OwningEntryArray& operator=(const OwningEntryArray&) = delete;
  virtual ~OwningEntryArray();

  virtual void Add(Entry* entry);
  virtual void Insert_At(int index, Entry* entry);
  virtual void Remove_At(int index);
  virtual void Empty();

  int Get_Size() const { return static_cast<int>(entries_.size()); }
  Entry* Get_At(int index) const { return entries_[index]; }

 private:
  std::vector<Entry*> entries_;
};

// One page of a result: the entries it holds, their text size, where the page starts within
// the whole result and how many entries the whole result has. Cannot be copied.
class EntryList : public OwningEntryArray {
 public:
  EntryList() = default;
  ~EntryList() override;

  // The list owns the entry from then on.
  void Add(Entry* entry) override;
  void Insert_At(int index, Entry* entry) override;
  // Deletes the entry; the byte size never goes below 0.
  void Remove_At(int index) override;
  // Deletes every entry and resets the three counters.
  void Empty() override;

  LONG Get_Size_Bytes() const { return size_bytes_; }
  LONG Get_First_Entry_Index() const { return first_entry_index_; }
  void Set_First_Entry_Index(LONG index) { first_entry_index_ = index; }
  LONG Get_Total_Results() const { return total_results_; }
  void Set_Total_Results(LONG total) { total_results_ = total; }

 private:
  LONG size_bytes_ = 0;
  LONG first_entry_index_ = 0;
  LONG total_results_ = 0;
};

class CSearchOptions {
 public:
  // No flag set, both dates null (no limit).
  CSearchOptions();

  void Match_Case(bool on) { match_case_ = on; }
  bool Match_Case() const { return match_case_; }
  void Match_Whole_Word(bool on) { match_whole_word_ = on; }
  bool Match_Whole_Word() const { return match_whole_word_; }
  void Search_URLs(bool on) { search_URLs_ = on; }
  bool Search_URLs() const { return search_URLs_; }
  void Start_Date(const COleDateTime& date) { start_date_ = date; }
  const COleDateTime& Start_Date() const { return start_date_; }
  void End_Date(const COleDateTime& date) { end_date_ = date; }
  const COleDateTime& End_Date() const { return end_date_; }

 private:
  bool match_case_ = false;
  bool match_whole_word_ = false;
  bool search_URLs_ = false;
  COleDateTime start_date_;
  COleDateTime end_date_;
};

}  // namespace ledgerform
