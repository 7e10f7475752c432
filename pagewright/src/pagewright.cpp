/*
 * Finds documents in a browser window and its frames, reads and restores text selections as word
 * places, finds a word's occurrences with the words around them, and reads the parts of a
 * document's address. Frames are numbered 0 for the top-level document and 1..N for leaf frames in
 * depth-first order. Each lookup of a frame by a number above 0, or by address, walks the frame
 * tree again from the browser's main document through Walk_Leaf_Frames. Places are word counts
 * from the body's start, so a place read by Read_Selection can be selected again by Select after
 * every text range is gone. Methods that return raw interface pointers hand the caller a reference
 * to release; everything else is held in Ref and released on return.
 */
#include "pagewright/pagewright.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/codepage.h"

namespace pagewright {

using browser::BodyElement;
using browser::Element;
using browser::FramesCollection;
using browser::Object;
using browser::Query;
using browser::Ref;
using browser::SelectionObject;
using browser::TxtRange;

namespace {

// Searches match only whole words in the same case, so "Tide" finds neither "Tides" nor "tide".
constexpr int32_t kFindFlags = browser::kFindWholeWord | browser::kFindMatchCase;

std::u16string Wide(const char* text) {
  // A null text becomes an empty wide string instead of being converted.
  return text ? base::Ansi_To_Utf16(text) : std::u16string();
}
CString Narrow(std::u16string_view text) {
  return base::Utf16_To_Ansi(text);
}

bool Same_Url(std::string_view a, std::string_view b) {
  // Addresses compare without regard to case, so a lowercased top-level address still names frame
  // 0.
  return base::Compare_No_Case(a, b) == 0;
}

// Takes over a reference to hand it to the caller.
template <typename T>
T* Give(Ref<T> object) {
  return object.Detach();
}

bool Read_Url(IHTMLDocument2& document, CString& url) {
  std::u16string wide;
  // On failure url is left untouched, and callers treat the document as not matching.
  if (FAILED(document.get_URL(wide))) return false;
  url = Narrow(wide);
  return true;
}

Ref<IHTMLDocument2> Main_Document(IWebBrowser2* browser) {
  IDispatch* dispatch = nullptr;
  // A null browser, a failed call and a browser with no document all give null.
  if (!browser || FAILED(browser->get_Document(&dispatch)) || !dispatch) return nullptr;
  // The dispatch pointer is adopted, so the reference get_Document handed over is released once
  // the query is done.
  return Query<IHTMLDocument2>(Ref<IDispatch>::Adopt(dispatch).Get());
}

// A string the browser's interfaces take, freed when it goes.
class Bstr {
 public:
  // A null text gives a null BSTR, and freeing a null BSTR does nothing.
  explicit Bstr(const char* text) : text_(text ? com::Bstr_From_Ansi(text) : nullptr) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR Get() const { return text_; }

 private:
  BSTR text_;
};

// The length of the document's frames collection, or -1 when it cannot be read.
int32_t Frames_Length(IHTMLDocument2& document) {
  Ref<FramesCollection> frames;
  int32_t length = 0;
  if (FAILED(document.get_frames(frames)) || !frames || FAILED(frames->get_length(length))) return -1;
  return length;
}

// The window of the frame at a position of a frames collection: the position crosses as an
// unsigned-integer variant, and a result that is not a dispatch object is ignored.
Ref<IHTMLWindow2> Frame_Window(FramesCollection& frames, int32_t position) {
  VARIANT index;
  VariantInit(&index);
  index.vt = VT_UI4;
  index.ulVal = static_cast<ULONG>(position);
  VARIANT item;
  Ref<IHTMLWindow2> window;
  if (SUCCEEDED(frames.item(&index, &item)) && item.vt == VT_DISPATCH && item.pdispVal)
    window = Query<IHTMLWindow2>(item.pdispVal);
  VariantClear(&item);
  return window;
}

// The document shown in the frame at a position of a frames collection; null while the frame
// has none.
Ref<IHTMLDocument2> Frame_Document(FramesCollection& frames, int32_t position) {
  Ref<IHTMLWindow2> window = Frame_Window(frames, position);
  Ref<IHTMLDocument2> document;
  if (!window || FAILED(window->get_document(document))) return nullptr;
  return document;
}

// Calls visit(document) for each leaf frame under the document, depth first, until it returns
// true: the documents shown in frames that have no frames of their own (frames still without a
// document are passed over). True when visit stopped the walk. Each document's frames
// collection is read once, so a walk costs one step per frame.
template <typename Visit>
bool Walk_Leaf_Frames(IHTMLDocument2& document, Visit& visit) {
  Ref<FramesCollection> frames;
  int32_t length = 0;
  if (FAILED(document.get_frames(frames)) || !frames || FAILED(frames->get_length(length))) return false;
  for (int32_t i = 0; i < length; ++i) {
    Ref<IHTMLDocument2> frame = Frame_Document(*frames, i);
    if (!frame) continue;
    // A frame whose own frame count is 0, or cannot be read (-1), is a leaf and goes to visit; one
    // with frames is searched recursively, and a true from any depth ends the whole walk.
    if (Frames_Length(*frame) > 0 ? Walk_Leaf_Frames(*frame, visit) : visit(std::move(frame))) return true;
  }
  return false;
}

// The first leaf frame with the URL and its number (1..N); null and -1 when there is none.
Ref<IHTMLDocument2> Find_Leaf_Frame(IHTMLDocument2& main, std::string_view url, int& frame_number) {
  int number = 0;
  Ref<IHTMLDocument2> found;
  auto visit = [&](Ref<IHTMLDocument2> leaf) {
    // number counts every leaf visited, matching or not, so it equals the number
    // Document_For_Frame gives the same leaf. With a menu frame followed by a frameset of tides
    // and boats, tides is the second leaf visited and gets 2.
    ++number;
    CString leaf_url;
    if (!Read_Url(*leaf, leaf_url) || !Same_Url(leaf_url, url)) return false;
    found = std::move(leaf);
    return true;
  };
  // -1 when the walk ended without visit returning true.
  frame_number = Walk_Leaf_Frames(main, visit) ? number : -1;
  return found;
}

// Leaf frames and frames still without a document each count one.
int Count_Frames(IHTMLDocument2& document) {
  Ref<FramesCollection> frames;
  int32_t length = 0;
  if (FAILED(document.get_frames(frames)) || !frames || FAILED(frames->get_length(length))) return 0;
  // Each frame starts as one. A frame whose document has frames of its own replaces that one with
  // its inner count: a menu plus a frameset of two gives 2 + (2 - 1) = 3.
  int count = length;
  for (int32_t i = 0; i < length; ++i) {
    Ref<IHTMLDocument2> frame = Frame_Document(*frames, i);
    if (!frame) continue;
    const int inner = Count_Frames(*frame);
    if (inner > 0) count += inner - 1;
  }
  return count;
}

Ref<IHTMLDocument2> Document_For_Frame(IWebBrowser2* browser, int frame_number) {
  Ref<IHTMLDocument2> main = Main_Document(browser);
  // Frame 0 is the main document even when that document is a frameset; a missing main document
  // comes back as null.
  if (!main || frame_number == 0) return main;
  if (frame_number < 0) return nullptr;
  int number = 0;
  Ref<IHTMLDocument2> found;
  auto visit = [&](Ref<IHTMLDocument2> leaf) {
    // Leaves before the wanted number are skipped; a number past the last leaf leaves found null.
    if (++number < frame_number) return false;
    found = std::move(leaf);
    return true;
  };
  Walk_Leaf_Frames(*main, visit);
  return found;
}

CString Title_Of(IHTMLDocument2* document) {
  std::u16string title;
  // Empty for a null document or an unreadable title.
  if (!document || FAILED(document->get_title(title))) return {};
  return Narrow(title);
}

Ref<TxtRange> Get_Body_Range(IHTMLDocument2& document) {
  Ref<Element> body;
  if (FAILED(document.get_body(body)) || !body) return nullptr;
  // The range comes from the body interface and spans the whole body text.
  Ref<BodyElement> body_element = Query<BodyElement>(body.Get());
  Ref<TxtRange> range;
  if (!body_element || FAILED(body_element->createTextRange(range))) return nullptr;
  return range;
}

// The range of the document's selection, whatever its text.
Ref<TxtRange> Selection_Range(IHTMLDocument2& document) {
  Ref<SelectionObject> selection;
  Ref<Object> range;
  if (FAILED(document.get_selection(selection)) || !selection || FAILED(selection->createRange(range)) || !range)
    return nullptr;
  // A range that does not give the text-range interface yields null.
  return Query<TxtRange>(range.Get());
}

// The selection's range when it holds text, else null.
Ref<TxtRange> Get_Selection_Range(IHTMLDocument2& document) {
  Ref<TxtRange> range = Selection_Range(document);
  std::u16string text;
  if (!range || FAILED(range->get_text(text)) || text.empty()) return nullptr;
  return range;
}

int32_t Move(TxtRange& range, bool start, const char16_t* unit, int32_t count) {
  int32_t moved = 0;
  // Moves the start or the end by count units (a negative count moves back) and returns how many
  // units it really moved. A failed call counts as no move, which also ends the word-counting
  // loops in Read_Selection.
  const HRESULT result = start ? range.moveStart(unit, count, moved) : range.moveEnd(unit, count, moved);
  return SUCCEEDED(result) ? moved : 0;
}

// Word counts from callers are unsigned or unchecked; keep "after + 1" and negation in range.
int32_t Clamp_Words(int64_t words) {
  // Example: -3 becomes 0 and 2^40 becomes INT32_MAX - 1. So -words is at least -(INT32_MAX - 1)
  // and words + 1 is at most INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(words, 0, INT32_MAX - 1));
}

// Searches the body for occurrence k of the word and selects it with its context.
bool Select_Context(IHTMLDocument2& document, const char* word, int occurrence, int64_t before, int64_t after) {
  Ref<TxtRange> range = Get_Body_Range(document);
  if (!range) return false;
  const std::u16string wide = Wide(word);
  bool found = false;
  // Occurrence k needs k + 1 searches. A negative occurrence runs none, leaves found false and
  // fails below.
  for (int i = 0; i <= occurrence; ++i) {
    // findText narrows range to the match, which is why the range has to be widened again before
    // the next search.
    if (FAILED(range->findText(wide, 0, kFindFlags, found)) || !found) return false;
    if (i == occurrence) break;
    // The next search starts just after the start of this occurrence.
    Move(*range, false, u"textedit", 1);
    Move(*range, true, u"character", 1);
  }
  if (!found) return false;
  // The start moves back up to before words; at the body's start it simply stops there.
  Move(*range, true, u"word", -Clamp_Words(before));
  // The end moves after + 1 words because the first word move from the end of the match only
  // reaches the start of the next word. With 0 and 0, the context of "tide" is "tide " with its
  // trailing space.
  Move(*range, false, u"word", Clamp_Words(after) + 1);
  return SUCCEEDED(range->select());
}

// The frame number of a window's document: 0 for the top-level document, else its leaf frame.
int Get_Window_Frame_Number(IHTMLWindow2& window) {
  Ref<IHTMLDocument2> document;
  CString url;
  // -1 when the window's own address cannot be read, or below when the top window's cannot.
  if (FAILED(window.get_document(document)) || !document || !Read_Url(*document, url)) return -1;
  Ref<IHTMLWindow2> top;
  Ref<IHTMLDocument2> top_document;
  CString top_url;
  if (FAILED(window.get_top(top)) || !top || FAILED(top->get_document(top_document)) || !top_document ||
      !Read_Url(*top_document, top_url))
    return -1;
  // An address equal to the top document's is frame 0, even for an inline frame that shows that
  // same page.
  if (Same_Url(url, top_url)) return 0;
  int frame_number = -1;
  // Otherwise the first leaf with this address gives the number. A frame showing an address
  // already shown earlier gets the earlier frame's number, and a frameset's window gets -1.
  Find_Leaf_Frame(*top_document, url, frame_number);
  return frame_number;
}

IHTMLWindow2* Parent_Window(IHTMLDocument2& document) {
  Ref<IHTMLWindow2> window;
  if (FAILED(document.get_parentWindow(window))) return nullptr;
  // The caller owns the returned window reference.
  return Give(std::move(window));
}

}  // namespace

// --- Value classes ---

void CIESelection::Set_Text(std::u16string_view text) {
  text_ = Narrow(text);
}

// Each address part is stored narrowed; Correct_Location later adjusts host, port and path
// together.
void CDocumentLocation::Set_Protocol(std::u16string_view text) {
  protocol_ = Narrow(text);
}
void CDocumentLocation::Set_Host(std::u16string_view text) {
  host_ = Narrow(text);
}
void CDocumentLocation::Set_Path(std::u16string_view text) {
  path_ = Narrow(text);
}
void CDocumentLocation::Set_Parameters(std::u16string_view text) {
  parameters_ = Narrow(text);
}

void CDocumentLocation::Set_Port(std::u16string_view text) {
  std::string port = Narrow(text);
  // Only one leading colon is dropped. "::80" leaves ":80", which strtoll reads as 0, so the port
  // is cleared.
  if (port.starts_with(':')) port.erase(0, 1);
  // Like atoi: leading blanks and a sign, then digits; nothing readable is 0.
  long long value = std::strtoll(port.c_str(), nullptr, 10);
  // Zero, negatives and unreadable text all clear the port. A number is stored as it is rewritten,
  // so "080" becomes "80" and " 42x" becomes "42".
  if (value < 1) {
    port_.clear();
    return;
  }
  port_ = std::to_string(value);
}

void CDocumentLocation::Correct_Location() {
  // A host that is empty or only "//", as for local files, means there is none. One leading slash
  // goes from the path with it, so "/C:/doc.htm" becomes "C:/doc.htm".
  if (host_.empty() || host_ == "//") {
    host_.clear();
    if (!path_.empty() && path_[0] == '/') path_.erase(0, 1);
  }
  // This runs only if the host survived the step above. A host that repeats the protocol is not a
  // host, so host and port are both dropped.
  if (!host_.empty() && host_ == protocol_) {
    host_.clear();
    port_.clear();
    const size_t colon = protocol_.find(':');
    protocol_ = (colon == std::string::npos || colon == 0) ? "??" : protocol_.substr(0, colon + 1);
    // A slash, the shortened protocol and another slash are each removed once from the front, in
    // that order, so "/abc:page" becomes "page".
    if (!path_.empty()) {
      if (path_.starts_with('/')) path_.erase(0, 1);
      if (path_.starts_with(protocol_)) path_.erase(0, protocol_.size());
      if (path_.starts_with('/')) path_.erase(0, 1);
    }
  }
}

// --- Documents and frames ---

IHTMLDocument2* Pagewright::Get_Main_Document(IWebBrowser2* browser) {
  // The caller releases the returned document.
  return Give(Main_Document(browser));
}

int Pagewright::Get_Frame_Count(IWebBrowser2* browser) {
  Ref<IHTMLDocument2> main = Main_Document(browser);
  // 0 both when nothing is shown and when the page has no frames.
  return main ? Count_Frames(*main) : 0;
}

IHTMLDocument2* Pagewright::Get_Document_For_Frame(IWebBrowser2* browser, int frame_number) {
  return Give(Document_For_Frame(browser, frame_number));
}

// Every leaf document in frame-number order, so element i is frame i + 1. Frames that still have
// no document are left out.
std::vector<Ref<IHTMLDocument2>> Pagewright::Get_Frame_Documents(IWebBrowser2* browser) {
  std::vector<Ref<IHTMLDocument2>> documents;
  Ref<IHTMLDocument2> main = Main_Document(browser);
  if (!main) return documents;
  auto visit = [&](Ref<IHTMLDocument2> leaf) {
    documents.push_back(std::move(leaf));
    return false;
  };
  Walk_Leaf_Frames(*main, visit);
  return documents;
}

IHTMLDocument2* Pagewright::Get_Document_From_URL(IWebBrowser2* browser, const char* url, int& frame_number) {
  // Set to -1 first, so every failing path reports no frame.
  frame_number = -1;
  Ref<IHTMLDocument2> main = Main_Document(browser);
  if (!main) return nullptr;
  // A null address compares as an empty one.
  const std::string wanted = url ? url : "";
  CString main_url;
  if (Read_Url(*main, main_url) && Same_Url(main_url, wanted)) {
    frame_number = 0;
    return Give(std::move(main));
  }
  // Readiness is read before the frame count. A page without frames that is still loading falls
  // through to the frame search, which finds nothing and leaves -1.
  const bool ready = Is_Doc_Ready(main.Get());
  const int32_t length = Frames_Length(*main);
  // An unreadable frames collection fails here, before any leaf search.
  if (length < 0) return nullptr;
  if (ready && length == 0) {
    // A finished page without frames answers for any address.
    frame_number = 0;
    return Give(std::move(main));
  }
  // The leaf found, or null, passes to the caller, with frame_number set by the search.
  return Give(Find_Leaf_Frame(*main, wanted, frame_number));
}

int Pagewright::Get_Document_Frame(IWebBrowser2* browser, const char* url) {
  Ref<IHTMLDocument2> main = Main_Document(browser);
  if (!main) return -1;
  const std::string wanted = url ? url : "";
  CString main_url;
  // Unlike Get_Document_From_URL there is no fallback for finished pages without frames, so an
  // address matching no document gives -1.
  if (Read_Url(*main, main_url) && Same_Url(main_url, wanted)) return 0;
  int frame_number = -1;
  Find_Leaf_Frame(*main, wanted, frame_number);
  return frame_number;
}

bool Pagewright::Is_Main_Document(IWebBrowser2* browser, IDispatch* dispatch) {
  if (!browser) return false;
  Ref<IDispatch> own = Query<IDispatch>(browser);
  // True only when dispatch is the very pointer the browser gives as its own IDispatch. A frame's
  // window, or null, gives false.
  return own && own.Get() == dispatch;
}

bool Pagewright::Is_Doc_Ready(IHTMLDocument2* document) {
  std::u16string state;
  if (!document || FAILED(document->get_readyState(state))) return false;
  // Only the state "complete", in any case, counts as ready.
  return base::Compare_No_Case(Narrow(state), "complete") == 0;
}

CString Pagewright::Get_Site_Title(IWebBrowser2* browser) {
  return Title_Of(Main_Document(browser).Get());
}

CString Pagewright::Get_Site_Title(IHTMLWindow2* window) {
  Ref<IHTMLWindow2> top;
  Ref<IHTMLDocument2> document;
  // The window's top window is read, so any frame gives the title of the top-level page.
  if (!window || FAILED(window->get_top(top)) || !top || FAILED(top->get_document(document))) return {};
  return Title_Of(document.Get());
}

// --- The browser ---

void Pagewright::Put_Status_Text(IWebBrowser2* browser, const char* text) {
  if (!browser) return;
  const Bstr status(text);
  // A null text is sent as a null string, which leaves the status text empty.
  browser->put_StatusText(status.Get());
}

void Pagewright::Show_Help(IWebBrowser2* browser, const char* url) {
  if (!browser) return;
  const Bstr address(url);
  browser->Navigate(address.Get());
}

void Pagewright::Show_IE_Bar(IWebBrowser2* browser, const GUID* clsid, bool show) {
  if (!browser || !clsid) return;
  LPOLESTR text = nullptr;
  // StringFromCLSID gives the braced text form of the class id in task memory. It is copied into a
  // BSTR and that memory is freed at once.
  if (FAILED(StringFromCLSID(*clsid, &text)) || !text) return;
  VARIANT bar;
  VariantInit(&bar);
  bar.vt = VT_BSTR;
  bar.bstrVal = SysAllocString(text);
  CoTaskMemFree(text);
  VARIANT shown = com::Variant_Bool(show);
  browser->ShowBrowserBar(&bar, &shown);
  // VariantClear frees the BSTR copy.
  VariantClear(&bar);
  VariantClear(&shown);
}

// --- Locations ---

bool Pagewright::Read_Document_Location(IHTMLDocument2* document, CDocumentLocation& location) {
  Ref<browser::Location> source;
  // On failure location is left as it was.
  if (!document || FAILED(document->get_location(source)) || !source) return false;
  // A part whose read fails becomes empty instead of failing the whole read.
  auto read = [](HRESULT result, const std::u16string& text) { return SUCCEEDED(result) ? text : std::u16string(); };
  std::u16string text;
  location.Set_Protocol(read(source->get_protocol(text), text));
  location.Set_Host(read(source->get_host(text), text));
  location.Set_Port(read(source->get_port(text), text));
  location.Set_Path(read(source->get_pathname(text), text));
  // Correct_Location runs before the parameters are set and never looks at them; the search part
  // keeps its leading "?".
  location.Correct_Location();
  location.Set_Parameters(read(source->get_search(text), text));
  return true;
}

bool Pagewright::Get_Document_Location(IHTMLWindow2* window, CDocumentLocation& location) {
  Ref<IHTMLDocument2> document;
  if (!window || FAILED(window->get_document(document))) return false;
  return Read_Document_Location(document.Get(), location);
}

bool Pagewright::Get_Document_Location(IWebBrowser2* browser, int frame_number, CDocumentLocation& location) {
  // A missing main document, or a frame number that finds no leaf, gives false through
  // Read_Document_Location's null check.
  return Read_Document_Location(Document_For_Frame(browser, frame_number).Get(), location);
}

// --- Selections ---

bool Pagewright::Read_Selection(IHTMLDocument2* document, CIESelection& selection) {
  if (!document) return false;
  Ref<TxtRange> chosen = Selection_Range(*document);
  std::u16string text;
  // With no selected text the result is false, and selection keeps its old text and place.
  if (!chosen || FAILED(chosen->get_text(text)) || text.empty()) return false;
  selection.Set_Text(text);

  Ref<TxtRange> body = Get_Body_Range(*document);
  if (!body) return false;
  // Count the words the body's start has to move to reach the selection's start, then its end.
  int32_t start = 0, moved = 1, order = 0;
  // Each loop moves the body range's start one word at a time. compareEndPoints gives -1 while
  // that start is still before the selection's start (then its end), and a move of 0 at the end of
  // the text stops the loop. Example: "de rises" begins inside "tide", which is word 2; after
  // three moves the start is at "rises", past the selection's start, so start is 3.
  while (SUCCEEDED(body->compareEndPoints(u"StartToStart", chosen.Get(), order)) && order == -1 && moved > 0) {
    moved = Move(*body, true, u"word", 1);
    ++start;
  }
  int32_t end = start;
  moved = 1;
  // This loop continues from where the first stopped, so end - start counts word steps up to the
  // selection's end. "sail." gives 2 because the full stop counts as a word.
  while (SUCCEEDED(body->compareEndPoints(u"StartToEnd", chosen.Get(), order)) && order == -1 && moved > 0) {
    moved = Move(*body, true, u"word", 1);
    ++end;
  }
  // The frame number already in selection is kept; only the word place is replaced.
  selection.Set_Location(selection.Get_Frame_Number(), start, end - start);
  return true;
}

bool Pagewright::Get_Selection_In_Window(IHTMLWindow2* window, CIESelection& selection) {
  if (!window) return false;
  const int frame = Get_Window_Frame_Number(*window);
  // -1 means the window is not reached by the frame numbering, such as a frameset's own window,
  // and nothing has been changed yet.
  if (frame < 0) return false;
  Ref<IHTMLDocument2> document;
  if (FAILED(window->get_document(document)) || !document) return false;
  // The frame number is stored first because Read_Selection keeps whatever frame number selection
  // holds.
  selection.Set_Location(frame, 0, 0);
  return Read_Selection(document.Get(), selection);
}

IHTMLWindow2* Pagewright::Get_Window_With_Selection(IWebBrowser2* browser, CIESelection& selection) {
  Ref<IHTMLDocument2> main = Main_Document(browser);
  if (!main) return nullptr;
  // The main document is tried first, then leaves in frame order. The frame number in selection
  // stays as the caller set it.
  if (Read_Selection(main.Get(), selection)) return Parent_Window(*main);
  IHTMLWindow2* window = nullptr;
  auto visit = [&](Ref<IHTMLDocument2> leaf) {
    if (!Read_Selection(leaf.Get(), selection)) return false;
    // The first leaf with selected text ends the walk, and its window is handed to the caller.
    window = Parent_Window(*leaf);
    return true;
  };
  Walk_Leaf_Frames(*main, visit);
  return window;
}

void Pagewright::Show_Selection(IWebBrowser2* browser) {
  Ref<IHTMLDocument2> main = Main_Document(browser);
  if (!main) return;
  Ref<TxtRange> range;
  Ref<FramesCollection> frames;
  int32_t length = 0;
  if (SUCCEEDED(main->get_frames(frames)) && frames && SUCCEEDED(frames->get_length(length))) {
    // First-level frames only, in order.
    for (int32_t i = 0; i < length && !range; ++i) {
      Ref<IHTMLWindow2> window = Frame_Window(*frames, i);
      Ref<IHTMLDocument2> document;
      if (!window || FAILED(window->get_document(document)) || !document) continue;
      range = Get_Selection_Range(*document);
    }
  }
  // The main document's selection is used only when no first-level frame has selected text.
  if (!range) range = Get_Selection_Range(*main);
  if (range) range->select();
}

bool Pagewright::Select(IWebBrowser2* browser, const CIELocation& location) {
  Ref<IHTMLDocument2> document = Document_For_Frame(browser, location.Get_Frame_Number());
  if (!document) return false;
  Ref<TxtRange> range = Get_Body_Range(*document);
  if (!range) return false;
  // The start moves the stored word count from the body's start, and the range collapses there.
  // The end then moves the word length, so each word comes with the white space after it: (2, 9,
  // 3) selects "tide falls twice ".
  Move(*range, true, u"word", location.Get_Word_Start_Count());
  range->collapse(true);
  Move(*range, false, u"word", location.Get_Word_Length());
  range->select();
  return true;
}

// --- Contexts ---

void Pagewright::Get_All_Contexts(IWebBrowser2* browser, const char* word, int frame_number, int words_before,
                                  int words_after, CStringArray& contexts) {
  Ref<IHTMLDocument2> document = Document_For_Frame(browser, frame_number);
  if (!document) return;
  // The number of contexts to find is the size contexts already has. Entries past the last
  // occurrence keep their old text.
  const size_t wanted = contexts.size();
  Ref<TxtRange> range = Get_Body_Range(*document);
  if (!range || wanted == 0) return;
  const std::u16string wide = Wide(word);
  for (size_t i = 0; i < wanted; ++i) {
    bool found = false;
    if (FAILED(range->findText(wide, 0, kFindFlags, found)) || !found) return;
    Ref<TxtRange> occurrence;
    // occurrence keeps the bare match, because range is widened by the context moves below.
    if (FAILED(range->duplicate(occurrence)) || !occurrence) return;
    Move(*range, true, u"word", -Clamp_Words(words_before));
    Move(*range, false, u"word", Clamp_Words(words_after) + 1);
    std::u16string text;
    // An unreadable text leaves this entry as it was.
    if (SUCCEEDED(range->get_text(text))) contexts[i] = Narrow(text);
    // The next search begins after this occurrence.
    Move(*range, false, u"textedit", 1);
    range->setEndPoint(u"StartToEnd", occurrence.Get());
  }
}

void Pagewright::Show_Context(IWebBrowser2* browser, const char* word, int frame_number, int occurrence,
                              unsigned words_before, unsigned words_after) {
  Ref<IHTMLDocument2> document = Document_For_Frame(browser, frame_number);
  // The unsigned word counts widen to int64_t, so large values reach Clamp_Words without wrapping.
  if (document) Select_Context(*document, word, occurrence, words_before, words_after);
}

void Pagewright::Get_Context_Position(IWebBrowser2* browser, const char* word, int frame_number, int occurrence,
                                      unsigned words_before, unsigned words_after, int& word_start_count,
                                      int& word_length) {
  // Zeroed first, so a missing document reports 0 and 0.
  word_start_count = 0;
  word_length = 0;
  Ref<IHTMLDocument2> document = Document_For_Frame(browser, frame_number);
  if (!document) return;
  // The user's range is kept before Select_Context replaces the selection.
  Ref<TxtRange> kept = Selection_Range(*document);
  Select_Context(*document, word, occurrence, words_before, words_after);
  CIESelection context;
  // A word that is not found leaves the selection unchanged, so the place reported is that of the
  // user's own selection.
  if (Read_Selection(document.Get(), context)) {
    word_start_count = context.Get_Word_Start_Count();
    word_length = context.Get_Word_Length();
  }
  // Put the user's own selection back.
  if (kept) kept->select();
}

}  // namespace pagewright
