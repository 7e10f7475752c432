/*
 * Fakes the three collaborators of the listing and context code. FakeWindow answers for the
 * browser, the word table and the heading words; FakeList stands in for the list control;
 * StatusRecorder is a browser that only keeps status text. Tests fill FakeWindow's tables with Add
 * and Add_Title, clear has_browser or has_record to make the getters return null, then read
 * FakeList's rows and redraw calls back.
 */
#pragma once
// A browser window for tests of the listing pass and the contexts: word tables filled by hand,
// a status bar that records its texts, and an index view list kept in memory.

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "wordlight/index_window.h"
#include "wordlight/word_list.h"

namespace wordlight {

// A page with no documents: every lookup returns null or -1, and only the status texts are kept.
class StatusRecorder : public PageAccess {
 public:
  std::unique_ptr<PageDocument> Get_Main_Document() override { return nullptr; }
  int32_t Get_Frame_Count() override { return 0; }
  std::unique_ptr<PageDocument> Get_Document_For_Frame(int32_t) override { return nullptr; }
  std::unique_ptr<PageDocument> Get_Document_From_URL(const std::string&, int32_t& frame) override {
    frame = -1;
    return nullptr;
  }
  int32_t Get_Document_Frame(const std::string&) override { return -1; }
  bool Is_Main_Document(EventObject) override { return false; }
  void Put_Status_Text(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

class FakeWindow : public IndexWindow {
 public:
  PageAccess* Get_Browser() override { return has_browser ? &status : nullptr; }
  const WordTable* Get_Word_Table() override { return has_record ? &words : nullptr; }
  const HeadingWords* Get_Heading_Words() override { return has_record ? &headings : nullptr; }

  // Counts a word `count` times in a frame, as the body scan would.
  void Add(const std::string& token, int count, int32_t frame = 0) {
    // Each call counts the token once in the given frame, so the word's total rises by count.
    for (int i = 0; i < count; ++i) words.Add_Word(token, frame);
  }
  void Add_Title(const std::string& title) { Scan_Heading_Text(title, headings); }

  // Clearing either flag makes the matching getters return null.
  bool has_browser = true;
  bool has_record = true;
  StatusRecorder status;
  WordTable words;
  HeadingWords headings;
};

class FakeList : public IndexViewList {
 public:
  struct Row {
    std::string word;
    std::string count;
    const WordEntry* handle = nullptr;
  };
  void Delete_All_Rows() override { rows.clear(); }
  void Delete_Row(int row) override { rows.erase(rows.begin() + row); }
  // New rows go to the front of the deque and are always reported at index 0, which shifts the
  // earlier rows down by one.
  int Insert_Row_At_Top(const std::string& text) override {
    rows.push_front({text, "", nullptr});
    return 0;
  }
  void Set_Row_Text(int row, int column, const std::string& text) override {
    // Only column 1, the count, is stored; text for any other column is dropped.
    if (column == 1) rows[static_cast<size_t>(row)].count = text;
  }
  void Set_Row_Handle(int row, const WordEntry* handle) override { rows[static_cast<size_t>(row)].handle = handle; }
  void Sort_Rows(const std::function<int(const WordEntry*, const WordEntry*)>& compare) override {
    // stable_sort keeps rows that compare equal in their current order; a negative compare result
    // puts a first.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return compare(a.handle, b.handle) < 0; });
  }
  // Every call is recorded, so a test can check that redraw was switched off and then back on.
  void Set_Redraw(bool on) override { redraw.push_back(on); }
  void Set_Tooltip_Text(const std::string& text) override { tooltip = text; }

  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    // Formats each row as word:count, with an empty count when none was set.
    for (const Row& row : rows) words.push_back(row.word + ":" + row.count);
    return words;
  }

  std::deque<Row> rows;
  std::vector<bool> redraw;
  std::string tooltip;
};

}  // namespace wordlight
