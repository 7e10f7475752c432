#pragma once
// Pagewright: static operations over the browser's document model. They find the documents
// and frames of a page, number its leaf frames, read titles, locations and selections, find
// and select the contexts of a word, and drive the browser (status text, help, explorer bar).
//
// Frame numbers: 0 is the browser's top-level document, 1..N the page's leaf frames in
// depth-first document order (framesets themselves are never numbered), -1 not found.
// Word positions count the browser's "word" units from the start of a document's body text.
//
// Nothing is kept between calls. Every document or window returned carries one reference that
// the caller releases; every other object obtained on the way is released before returning.
// Narrow strings are Windows-1252 text, converted to and from the browser's UTF-16.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "browser/dom.h"
#include "browser/web_browser.h"
#include "com/guid.h"

namespace pagewright {

// The browser's interfaces as this library names them: component objects (IUnknown and
// IDispatch, QueryInterface with the browser's interface identifiers).
using IDispatch = ::IDispatch;
using IWebBrowser2 = browser::WebBrowser;
using IHTMLDocument2 = browser::HtmlDocument;
using IHTMLWindow2 = browser::HtmlWindow;
using CString = std::string;
using CStringArray = base::StringArray;

// A place in a page: frame number, word start count and word length.
class CIELocation {
 public:
  CIELocation() = default;
  CIELocation(int32_t frame_number, int32_t word_start_count, int32_t word_length)
      : frame_number_(frame_number), word_start_count_(word_start_count), word_length_(word_length) {}

  void Set_Location(int32_t frame_number, int32_t word_start_count, int32_t word_length) {
    frame_number_ = frame_number;
    word_start_count_ = word_start_count;
    word_length_ = word_length;
  }
  int32_t Get_Frame_Number() const { return frame_number_; }
  int32_t Get_Word_Start_Count() const { return word_start_count_; }
  int32_t Get_Word_Length() const { return word_length_; }
  bool Is_Empty() const { return frame_number_ == 0 && word_start_count_ == 0 && word_length_ == 0; }

 private:
  int32_t frame_number_ = 0;
  int32_t word_start_count_ = 0;
  int32_t word_length_ = 0;
};

// A location together with the text selected there.
class CIESelection : public CIELocation {
 public:
  CIESelection() = default;
  const CString& Get_Text() const { return text_; }
  // Empty when no text is held, whatever the location.
  bool Is_Empty() const { return text_.empty(); }

 private:
  friend class Pagewright;
  void Set_Text(std::u16string_view text);

  CString text_;
};

// A document's address in parts, as the browser reports them and then corrected.
class CDocumentLocation {
 public:
  const CString& Get_Protocol() const { return protocol_; }
  const CString& Get_Host() const { return host_; }
  const CString& Get_Port() const { return port_; }
  const CString& Get_Path() const { return path_; }
  const CString& Get_Parameters() const { return parameters_; }

 private:
  friend class Pagewright;
  friend class CDocumentLocationTester;
  void Set_Protocol(std::u16string_view text);
  void Set_Host(std::u16string_view text);
  // Empty text or a number below 1 gives an empty port; otherwise the decimal number read from
  // the start of the text (one leading colon dropped), without leading zeros.
  void Set_Port(std::u16string_view text);
  void Set_Path(std::u16string_view text);
  void Set_Parameters(std::u16string_view text);
  // Repairs what the browser reports for local files and unusual addresses: a host of "//" or
  // none, and a host that repeats the protocol.
  void Correct_Location();

  CString protocol_, host_, port_, path_, parameters_;
};

class Pagewright {
 public:
  Pagewright() = delete;

  // --- Documents and frames ---
  static IHTMLDocument2* Get_Main_Document(IWebBrowser2* browser);
  static int Get_Frame_Count(IWebBrowser2* browser);
  static IHTMLDocument2* Get_Document_For_Frame(IWebBrowser2* browser, int frame_number);
  // The documents of frames 1..N in order, found in one walk of the page: what
  // Get_Document_For_Frame gives for each number, without walking the frames again for each.
  // The holders carry the references.
  static std::vector<browser::Ref<IHTMLDocument2>> Get_Frame_Documents(IWebBrowser2* browser);
  static IHTMLDocument2* Get_Document_From_URL(IWebBrowser2* browser, const char* url, int& frame_number);
  static int Get_Document_Frame(IWebBrowser2* browser, const char* url);
  static bool Is_Main_Document(IWebBrowser2* browser, IDispatch* dispatch);
  static bool Is_Doc_Ready(IHTMLDocument2* document);
  static CString Get_Site_Title(IWebBrowser2* browser);
  static CString Get_Site_Title(IHTMLWindow2* window);

  // --- The browser ---
  static void Put_Status_Text(IWebBrowser2* browser, const char* text);
  static void Show_Help(IWebBrowser2* browser, const char* url);
  static void Show_IE_Bar(IWebBrowser2* browser, const GUID* clsid, bool show);

  // --- Locations, selections and contexts ---
  static bool Get_Document_Location(IHTMLWindow2* window, CDocumentLocation& location);
  static bool Get_Document_Location(IWebBrowser2* browser, int frame_number, CDocumentLocation& location);
  static bool Get_Selection_In_Window(IHTMLWindow2* window, CIESelection& selection);
  static IHTMLWindow2* Get_Window_With_Selection(IWebBrowser2* browser, CIESelection& selection);
  static void Show_Selection(IWebBrowser2* browser);
  static bool Select(IWebBrowser2* browser, const CIELocation& location);
  // Fills the array's entries (as many as it holds on entry) with the contexts of the word's
  // occurrences; entries past the last occurrence keep their contents.
  static void Get_All_Contexts(IWebBrowser2* browser, const char* word, int frame_number, int words_before,
                               int words_after, CStringArray& contexts);
  static void Show_Context(IWebBrowser2* browser, const char* word, int frame_number, int occurrence,
                           unsigned words_before, unsigned words_after);
  // The word position of the context Show_Context would select; the user's selection is kept.
  static void Get_Context_Position(IWebBrowser2* browser, const char* word, int frame_number, int occurrence,
                                   unsigned words_before, unsigned words_after, int& word_start_count,
                                   int& word_length);

 private:
  static bool Read_Selection(IHTMLDocument2* document, CIESelection& selection);
  static bool Read_Document_Location(IHTMLDocument2* document, CDocumentLocation& location);
};

}  // namespace pagewright
