#pragma once
// How the listing pass and the word contexts reach their browser window: its browser object
// and the tables of its per-window record. Either may be missing (a window being torn down).

#include "wordlight/document_index.h"
#include "wordlight/page_access.h"
#include "wordlight/word_table.h"

namespace wordlight {

class IndexWindow {
 public:
  virtual ~IndexWindow() = default;
  // The window's browser object; null when it has none.
  virtual PageAccess* Get_Browser() = 0;
  // The tables of the window's record; null when the window has no record.
  virtual const WordTable* Get_Word_Table() = 0;
  virtual const HeadingWords* Get_Heading_Words() = 0;
};

// A window whose record is a DocumentIndex (null when the window has none).
class DocumentIndexWindow : public IndexWindow {
 public:
  explicit DocumentIndexWindow(const DocumentIndex* index = nullptr) : index_(index) {}
  void Set_Index(const DocumentIndex* index) { index_ = index; }
  PageAccess* Get_Browser() override { return index_ ? &index_->Get_Page() : nullptr; }
  const WordTable* Get_Word_Table() override { return index_ ? &index_->Get_Word_Table() : nullptr; }
  const HeadingWords* Get_Heading_Words() override { return index_ ? &index_->Get_Heading_Words() : nullptr; }

 private:
  const DocumentIndex* index_;
};

}  // namespace wordlight
