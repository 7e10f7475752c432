#pragma once
// The engine side of a window's index view: the listing pass that turns the window's word
// table into rows (filtered through the ignored words and the dictionary in use, sorted), the
// relevancy of the page against each user dictionary, the view's tooltip, and the commands that
// change the view's dictionaries.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wordlight/dictionaries.h"
#include "wordlight/document_index.h"
#include "wordlight/index_window.h"
#include "wordlight/user_files.h"
#include "wordlight/word_table.h"

namespace wordlight {

struct RelevancyResult {
  std::string name;        // the dictionary's name; empty for "no result"
  int32_t percentage = 0;  // 10 to 100
  bool Empty() const { return name.empty(); }
  bool operator==(const RelevancyResult&) const = default;
};
using RelevancyResults = std::vector<RelevancyResult>;

// The result with the highest percentage (the first among equals); empty when there is none.
RelevancyResult Best_Result(const RelevancyResults& results);
// The result with the highest percentage strictly below the given one (the first among
// equals); empty when there is none.
RelevancyResult Next_Result_Below(const RelevancyResults& results, int32_t percentage);
// "low", "medium", "high" or "very high".
const char* Relevancy_Level(int32_t percentage);

// The relevancy of a page against each user dictionary, in the dictionaries' order: how much of
// the page's weighted words (title and META words twice, body words once, over 4) the dictionary
// covers. Pages of fewer than 2 weighted words get no results.
RelevancyResults Compute_Relevancy(const WordTable& words, const HeadingWords& headings,
                                   const DictionarySet& dictionaries);

// The tooltip: the dictionary in use ("none" when null) and up to three findings with distinct
// percentages, best first.
std::string Relevancy_Tooltip(const Dictionary* in_use, const RelevancyResults& results);

// The list operations and the tooltip of an index view.
class IndexViewList {
 public:
  virtual ~IndexViewList() = default;
  virtual void Delete_All_Rows() = 0;
  virtual void Delete_Row(int row) = 0;
  // Inserts a row at the top with the text in column 0; returns its row number.
  virtual int Insert_Row_At_Top(const std::string& text) = 0;
  virtual void Set_Row_Text(int row, int column, const std::string& text) = 0;
  virtual void Set_Row_Handle(int row, const WordEntry* handle) = 0;
  // Sorts the rows by their handles.
  virtual void Sort_Rows(const std::function<int(const WordEntry*, const WordEntry*)>& compare) = 0;
  virtual void Set_Redraw(bool on) = 0;
  virtual void Set_Tooltip_Text(const std::string& text) = 0;
};

// How an index view keeps its dictionaries on disk and tells the user and its dialog.
struct DictionaryFileAccess {
  std::string path;
  FileLock* lock = nullptr;
  const UserPaths* paths = nullptr;   // for the save failure message
  MessageSink* messages = nullptr;
  std::function<void()> announce_own_save;  // the view's watch is told of its own change
  std::function<void()> refresh_dialog;     // an open dictionaries dialog shows the new lists
};

// The question asked before a dictionary is deleted.
std::string Delete_Dictionary_Question(const Dictionary& dictionary);

class WordList {
 public:
  WordList(IndexViewList& view, IndexWindow& window, DictionaryFileAccess file);
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;

  DictionarySet& Get_Dictionaries() { return dictionaries_; }
  const Dictionary* Get_Dictionary_In_Use() const { return in_use_; }
  SortSettings& Get_Sort_Settings() { return sort_; }
  const RelevancyResults& Get_Results() const { return results_; }
  const std::string& Get_Tooltip_Text() const { return tooltip_; }

  void Fill_Word_List();
  void Reset_Word_List();
  void Assess_Relevancy();
  std::string Build_Relevancy_Tooltip() const { return Relevancy_Tooltip(in_use_, results_); }

  // The index of the window changed.
  void On_Index_Event(IndexEvent event);
  // The user chooses a user dictionary to narrow the list to; nothing happens when it is in
  // use already.
  void Use_Dictionary(const Dictionary& dictionary);
  void Stop_Using_Dictionary();

  // The view's commands: each changes the set, brings the list and the relevancy up to date
  // and saves the dictionaries.
  void Ignore_Word(int row, const std::string& word);
  void Add_Word_To_Dictionary(size_t i, const std::string& word);
  // False, with nothing changed, when a user dictionary of that name exists already.
  bool Add_New_Dictionary(const Dictionary& dictionary);
  void Delete_Dictionary(size_t i);
  // After the dictionary's words were edited in place.
  void Dictionary_Words_Edited(const Dictionary& dictionary);

  // First reading when the view is created; false when the file could not be read.
  bool Load_Dictionaries();
  // The dictionaries file was changed by another window or process.
  void On_Dict_File_Changed();

 private:
  void Set_Tooltip();
  // Saves a change the view made to its own set, applied to the file as it is now.
  void Save_Change(const std::function<bool(DictionarySet&)>& change);
  void Take_Dictionaries_Of(const DictionarySet& saved);

  IndexViewList& view_;
  IndexWindow& window_;
  DictionaryFileAccess file_;
  DictionarySet dictionaries_;
  const Dictionary* in_use_ = nullptr;
  SortSettings sort_;
  RelevancyResults results_;
  std::string tooltip_;
};

}  // namespace wordlight
