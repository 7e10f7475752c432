#pragma once
// The word index of one browser window, kept in step with the page while it loads, reloads
// frames and navigates. Indexing runs only while the bar is shown in the window.

#include <cstdint>
#include <mutex>
#include <string>

#include "wordlight/page_access.h"
#include "wordlight/word_table.h"

namespace wordlight {

enum IndexEvent : int32_t {
  INDEX_CLEARED = 1,  // the tables were emptied
  FRAME_REMOVED = 2,  // a frame's words were removed and at least one word vanished
  WORDS_ADDED = 3,    // a document was read and at least one body word was added
};

class IndexListener {
 public:
  virtual ~IndexListener() = default;
  // Called with the index's lock held; may read the tables but not change them.
  virtual void Index_Changed(IndexEvent event, int32_t frame) = 0;
};

class DocumentIndex {
 public:
  // The page access is the window's browser; it must outlive the index.
  explicit DocumentIndex(PageAccess& page);

  void Set_Listener(IndexListener* listener) { listener_ = listener; }
  IndexListener* Get_Listener() const { return listener_; }

  // The bar was shown (true) or hidden (false) in the window.
  void Set_Enabled(bool on);
  void On_Navigate_Complete(EventObject object, const std::string& url);
  void On_Document_Complete(EventObject object, const std::string& url);

  bool Is_Main_Indexed() const { return main_indexed_; }
  bool Is_Enabled() const { return enabled_; }
  int32_t Get_Frame_Count() const { return frame_count_; }

  const WordTable& Get_Word_Table() const { return words_; }
  const HeadingWords& Get_Heading_Words() const { return headings_; }
  PageAccess& Get_Page() const { return page_; }

  // Reads one document into the tables as the given frame: title and META contents as heading
  // words, then the body text without the texts of its drop-down lists. True when a body word
  // was added, or when reading failed part-way (what was counted stays).
  bool Index_Document(PageDocument& document, int32_t frame);

  // Empties the tables and reads the whole page again: frames first, then the top-level
  // document when it is ready.
  void Index_All();

 private:
  void Clear_All();
  void Report(IndexEvent event, int32_t frame);
  void Index_And_Report(PageDocument& document, int32_t frame);

  PageAccess& page_;
  IndexListener* listener_ = nullptr;
  WordTable words_;
  HeadingWords headings_;
  std::recursive_mutex lock_;
  bool main_indexed_ = false;
  int32_t frame_count_ = 0;
  bool enabled_ = false;
};

// The excluded ranges of a body text: each drop-down text that occurs in the body excludes
// its first occurrence and the character after it.
std::vector<ExcludedRange> Find_Excluded_Ranges(const std::string& body,
                                                const std::vector<std::string>& drop_down_texts);

}  // namespace wordlight
