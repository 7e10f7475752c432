/*
 * Builds a page's word index from its main document and its frame documents, and keeps it in step
 * with navigation events. Title and META texts feed the heading words, body text feeds the word
 * table by frame, and each change goes to the listener. Index work runs under lock_, and
 * main_indexed_ keeps the main document from being counted twice.
 */
#include "wordlight/document_index.h"

#include "base/codepage.h"

namespace wordlight {

std::vector<std::unique_ptr<PageDocument>> PageAccess::Get_Frame_Documents(int32_t count) {
  std::vector<std::unique_ptr<PageDocument>> documents;
  // The vector holds count entries, frame n at index n - 1.
  for (int32_t n = 1; n <= count; ++n) documents.push_back(Get_Document_For_Frame(n));
  return documents;
}

DocumentIndex::DocumentIndex(PageAccess& page) : page_(page) {}

std::vector<ExcludedRange> Find_Excluded_Ranges(const std::string& body,
                                                const std::vector<std::string>& drop_down_texts) {
  std::vector<ExcludedRange> ranges;
  for (const std::string& text : drop_down_texts) {
    if (text.empty()) continue;
    // Only the first place each text appears is excluded; an empty text is skipped because it
    // would match at 0.
    const size_t at = body.find(text);
    // Offsets are 32-bit; a body text past 2 GiB is refused by the page model long before.
    if (at == std::string::npos || at > INT32_MAX || text.size() >= INT32_MAX) continue;
    // The range runs one character past the text: "Red Blue" found at 6 gives {6, 9}.
    ranges.push_back(ExcludedRange{static_cast<int32_t>(at), static_cast<int32_t>(text.size() + 1)});
  }
  return ranges;
}

bool DocumentIndex::Index_Document(PageDocument& document, int32_t frame) {
  try {
    std::unique_ptr<DocumentText> text = document.Get_Text();
    if (!text) return false;
    Scan_Heading_Text(base::Utf16_To_Ansi(text->Get_Title()), headings_);
    for (const std::u16string& content : text->Get_Meta_Contents())
      Scan_Heading_Text(base::Utf16_To_Ansi(content), headings_);

    std::string body;
    if (!text->Get_Body_Text(body)) return false;
    std::vector<std::string> drop_downs;
    for (const std::u16string& select_text : text->Get_Drop_Down_Texts())
      drop_downs.push_back(base::Utf16_To_Ansi(select_text));

    return words_.Scan_Body_Text(body, Find_Excluded_Ranges(body, drop_downs), frame,
                                 [this](const std::string& status) { page_.Put_Status_Text(status); });
  } catch (...) {
    // A failed read of the page model stops this document only; the list shows what was counted.
    return true;
  }
}

void DocumentIndex::Index_And_Report(PageDocument& document, int32_t frame) {
  // The event carries frame 0 whichever frame was indexed.
  if (Index_Document(document, frame)) Report(WORDS_ADDED, 0);
}

void DocumentIndex::Report(IndexEvent event, int32_t frame) {
  if (listener_) listener_->Index_Changed(event, frame);
}

void DocumentIndex::Clear_All() {
  main_indexed_ = false;
  frame_count_ = 0;
  words_.Clear();
  headings_.Clear();
  Report(INDEX_CLEARED, 0);
}

void DocumentIndex::Index_All() {
  std::lock_guard lock(lock_);
  Clear_All();
  std::unique_ptr<PageDocument> main = page_.Get_Main_Document();
  if (!main) return;
  frame_count_ = page_.Get_Frame_Count();
  std::vector<std::unique_ptr<PageDocument>> frames = page_.Get_Frame_Documents(frame_count_);
  // Frames are indexed before the main document, each under its 1-based number; a document that is
  // not ready is skipped.
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i] && frames[i]->Is_Doc_Ready()) Index_And_Report(*frames[i], static_cast<int32_t>(i + 1));
  if (main->Is_Doc_Ready()) {
    Index_And_Report(*main, 0);
    // main_indexed_ stays false when the main document is not ready, so On_Document_Complete
    // indexes it later.
    main_indexed_ = true;
  }
}

void DocumentIndex::Set_Enabled(bool on) {
  enabled_ = on;
  if (!on) {
    std::lock_guard lock(lock_);
    Clear_All();
  } else if (!main_indexed_) {
    Index_All();
  }
}

void DocumentIndex::On_Navigate_Complete(EventObject object, const std::string& url) {
  if (!enabled_) return;
  std::lock_guard lock(lock_);
  if (page_.Is_Main_Document(object)) {
    Clear_All();
    return;
  }
  const int32_t frame = page_.Get_Document_Frame(url);
  // A frame above the known count is left alone: with frame_count_ 3, frame 2 loses its words and
  // frame 5 does nothing. FRAME_REMOVED is sent only when some word vanished.
  if (frame <= frame_count_ && words_.Remove_Frame(frame)) Report(FRAME_REMOVED, frame);
}

void DocumentIndex::On_Document_Complete(EventObject object, const std::string& url) {
  if (!enabled_ || url.empty()) return;
  std::lock_guard lock(lock_);
  const bool is_main = page_.Is_Main_Document(object);
  if (is_main) {
    frame_count_ = page_.Get_Frame_Count();
  } else {
    // frame starts at -1, the unknown frame, and the document is counted under whatever the lookup
    // leaves in it.
    int32_t frame = -1;
    if (std::unique_ptr<PageDocument> document = page_.Get_Document_From_URL(url, frame))
      Index_And_Report(*document, frame);
  }
  if (is_main && !main_indexed_) {
    if (std::unique_ptr<PageDocument> main = page_.Get_Main_Document()) Index_And_Report(*main, 0);
    // The flag is set even when no main document is found, so each page gets only one try at it.
    main_indexed_ = true;
  }
}

}  // namespace wordlight
