/*
 * Scriptable page objects are implemented here on top of a parsed Node tree, with each result
 * returned as an HRESULT. HtmlDocument owns the tree. Elements and collections hold raw Node
 * pointers together with a Ref to the document, which keeps those nodes alive. The body's rendered
 * text is built on first use and then cached, and word boundaries are computed from it the same
 * way. Text ranges and the selection are offsets into that cached text. Windows and documents
 * point at each other, and windows point at their parents, through raw pointers that
 * Release_Document and the destructors clear.
 */
#include "browser/dom.h"

#include <algorithm>

#include "base/strings.h"
#include "browser/element_text.h"
#include "browser/url.h"
#include "browser/web_browser.h"
#include "browser/word_unit.h"

namespace browser {

// --- Location ---

Location::Location(std::u16string_view url) : href_(url) {
  // The URL is split once, here. Each getter then just copies out the stored part.
  const Url_Parts parts = Split_Url(url);
  protocol_ = parts.protocol;
  host_ = parts.host;
  port_ = parts.port;
  pathname_ = parts.pathname;
  search_ = parts.search;
}

HRESULT Location::get_href(std::u16string& out) const {
  return out = href_, S_OK;
}
HRESULT Location::get_protocol(std::u16string& out) const {
  return out = protocol_, S_OK;
}
HRESULT Location::get_host(std::u16string& out) const {
  return out = host_, S_OK;
}
HRESULT Location::get_port(std::u16string& out) const {
  return out = port_, S_OK;
}
HRESULT Location::get_pathname(std::u16string& out) const {
  return out = pathname_, S_OK;
}
HRESULT Location::get_search(std::u16string& out) const {
  return out = search_, S_OK;
}

// --- Elements ---

Element::Element(Ref<HtmlDocument> document, const Node& node) : document_(std::move(document)), node_(node) {}
Element::~Element() = default;

// Tags are stored in upper case by the parser, so exact comparison is enough. Only META and BODY
// get their own classes. Every call makes a new object, even for the same node.
Ref<Element> Element::Create(Ref<HtmlDocument> document, const Node& node) {
  if (node.tag == "META") return Ref<Element>::Adopt(new MetaElement(std::move(document), node));
  if (node.tag == "BODY") return Ref<Element>::Adopt(new BodyElement(std::move(document), node));
  return Ref<Element>::Adopt(new Element(std::move(document), node));
}

HRESULT Element::get_tagName(std::u16string& out) const {
  out.assign(node_.tag.begin(), node_.tag.end());
  return S_OK;
}

HRESULT Element::get_innerText(std::u16string& out) const {
  // The body uses the document's cached text, so its innerText matches the offsets that text
  // ranges use. Any other element is rendered afresh on each call.
  out = &node_ == document_->Get_Body_Node() ? document_->Get_Body_Text() : Render_Text(node_);
  return S_OK;
}

HRESULT Element::getAttribute(std::string_view name, std::u16string& out) const {
  // The parser stores attribute names in lower case, so the lookup name is lowered to match. When
  // the attribute is absent, this returns S_FALSE and leaves out untouched.
  const std::u16string* value = node_.Attribute(base::Ascii_Lower(name));
  if (!value) return S_FALSE;
  out = *value;
  return S_OK;
}

HRESULT Element::get_all(Ref<ElementCollection>& out) const {
  std::vector<const Node*> nodes;
  // HtmlDocument::get_all adds its root before running this same walk. Here only what
  // For_Each_Element visits is collected.
  For_Each_Element(node_, [&](const Node& element) { nodes.push_back(&element); });
  out = Make<ElementCollection>(document_, std::move(nodes));
  return S_OK;
}

HRESULT MetaElement::get_content(std::u16string& out) const {
  const std::u16string* content = node_.Attribute("content");
  // Unlike getAttribute, a missing content attribute gives an empty string and S_OK.
  out = content ? *content : std::u16string();
  return S_OK;
}

HRESULT BodyElement::createTextRange(Ref<TxtRange>& out) const {
  // The new range covers the whole body text, from 0 to its length.
  const int32_t length = static_cast<int32_t>(document_->Get_Body_Text().size());
  out = Make<TxtRange>(document_, 0, length);
  return S_OK;
}

ElementCollection::ElementCollection(Ref<HtmlDocument> document, std::vector<const Node*> nodes)
    : document_(std::move(document)), nodes_(std::move(nodes)) {}

HRESULT ElementCollection::get_length(int32_t& out) const {
  out = static_cast<int32_t>(nodes_.size());
  return S_OK;
}

HRESULT ElementCollection::item(int32_t index, Ref<Element>& out) const {
  // A negative index fails the first test before the cast, so the cast never wraps. Each
  // successful call builds a new Element.
  if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return E_INVALIDARG;
  out = Element::Create(document_, *nodes_[index]);
  return S_OK;
}

HRESULT ElementCollection::tags(std::string_view tag, Ref<ElementCollection>& out) const {
  std::vector<const Node*> matching;
  for (const Node* node : nodes_)
    if (base::Compare_No_Case(node->tag, tag) == 0) matching.push_back(node);
  out = Make<ElementCollection>(document_, std::move(matching));
  return S_OK;
}

// --- Frames and selection ---

FramesCollection::FramesCollection(Ref<HtmlDocument> document) : document_(std::move(document)) {}

HRESULT FramesCollection::get_length(int32_t& out) const {
  out = static_cast<int32_t>(document_->Get_Frame_Windows().size());
  return S_OK;
}

HRESULT FramesCollection::item(const VARIANT* index, VARIANT* result) const {
  if (!index || !result) return E_POINTER;
  // Initialising first means result stays VT_EMPTY on every error return.
  VariantInit(result);
  // Signed 64 bits hold every unsigned 32-bit index exactly, so one range check rejects both
  // negative and too-large values.
  int64_t position = -1;
  switch (index->vt) {
    case VT_UI4:
      position = index->ulVal;
      break;
    case VT_UINT:
      position = index->uintVal;
      break;
    case VT_I4:
      position = index->lVal;
      break;
    case VT_INT:
      position = index->intVal;
      break;
    case VT_I2:
      position = index->iVal;
      break;
    default:
      return E_INVALIDARG;
  }
  const std::vector<Ref<HtmlWindow>>& frames = document_->Get_Frame_Windows();
  if (position < 0 || static_cast<uint64_t>(position) >= frames.size()) return E_INVALIDARG;
  result->vt = VT_DISPATCH;
  result->pdispVal = frames[static_cast<size_t>(position)].Get();
  // The caller receives its own reference to the frame window and must release it.
  result->pdispVal->AddRef();
  return S_OK;
}

SelectionObject::SelectionObject(Ref<HtmlDocument> document) : document_(std::move(document)) {}

HRESULT SelectionObject::createRange(Ref<Object>& out) const {
  // Set_Selection has already kept the stored selection within the text, with start no greater
  // than end.
  out = Make<TxtRange>(document_, document_->Get_Selection_Start(), document_->Get_Selection_End());
  return S_OK;
}

HRESULT SelectionObject::get_type(std::u16string& out) const {
  // The type is "Text" only for a non-empty selection.
  out = document_->Get_Selection_Start() < document_->Get_Selection_End() ? u"Text" : u"None";
  return S_OK;
}

HRESULT SelectionObject::empty() {
  document_->Set_Selection(0, 0);
  return S_OK;
}

// --- Documents ---

HtmlDocument::HtmlDocument(std::u16string url, std::unique_ptr<Node> root)
    : url_(std::move(url)), root_(std::move(root)) {
  // A frameset page's body is its FRAMESET, even when NOFRAMES holds a BODY of its own.
  for (const auto& child : root_->children) {
    // The direct children of the root are checked first, and the first BODY or FRAMESET wins. If
    // none is found, a depth-first search looks for BODY and then FRAMESET. body_ may still end up
    // null.
    if (child->tag == "FRAMESET" || child->tag == "BODY") {
      body_ = child.get();
      break;
    }
  }
  if (!body_) body_ = Find_Element(*root_, "BODY");
  if (!body_) body_ = Find_Element(*root_, "FRAMESET");
}

HtmlDocument::~HtmlDocument() {
  // Frame windows held elsewhere must not follow their parent pointer to this document's window
  // chain after it is gone.
  for (auto& frame : frames_) frame->parent_ = nullptr;
}

HRESULT HtmlDocument::get_URL(std::u16string& out) const {
  return out = url_, S_OK;
}

HRESULT HtmlDocument::get_title(std::u16string& out) const {
  // The first TITLE in depth-first order supplies the text. With no TITLE, the result is an empty
  // string.
  const Node* title = Find_Element(*root_, "TITLE");
  out = title ? Render_Text(*title) : std::u16string();
  return S_OK;
}

HRESULT HtmlDocument::get_readyState(std::u16string& out) const {
  out = complete_ ? u"complete" : u"loading";
  return S_OK;
}

HRESULT HtmlDocument::get_frames(Ref<FramesCollection>& out) {
  // Retain adds a reference, so the collection keeps this document alive.
  out = Make<FramesCollection>(Ref<HtmlDocument>::Retain(this));
  return S_OK;
}

HRESULT HtmlDocument::get_body(Ref<Element>& out) {
  if (!body_) return E_FAIL;
  out = Element::Create(Ref<HtmlDocument>::Retain(this), *body_);
  return S_OK;
}

HRESULT HtmlDocument::get_all(Ref<ElementCollection>& out) {
  std::vector<const Node*> nodes{root_.get()};
  For_Each_Element(*root_, [&](const Node& element) { nodes.push_back(&element); });
  out = Make<ElementCollection>(Ref<HtmlDocument>::Retain(this), std::move(nodes));
  return S_OK;
}

HRESULT HtmlDocument::get_location(Ref<Location>& out) const {
  out = Make<Location>(url_);
  return S_OK;
}

HRESULT HtmlDocument::get_selection(Ref<SelectionObject>& out) {
  out = Make<SelectionObject>(Ref<HtmlDocument>::Retain(this));
  return S_OK;
}

HRESULT HtmlDocument::get_parentWindow(Ref<HtmlWindow>& out) const {
  // window_ is set by HtmlWindow::Set_Document and cleared by Release_Document.
  if (!window_) return E_FAIL;
  out = Ref<HtmlWindow>::Retain(window_);
  return S_OK;
}

const std::u16string& HtmlDocument::Get_Body_Text() {
  // The flag is set once, so a frameset page, or a page with no body, keeps an empty text for
  // good. The text never changes afterwards, so stored offsets stay meaningful.
  if (!text_computed_) {
    text_computed_ = true;
    if (body_ && body_->tag == "BODY") body_text_ = Render_Text(*body_);
  }
  return body_text_;
}

const std::vector<int32_t>& HtmlDocument::Get_Word_Boundaries() {
  // Only text ranges move by words; indexing a page reads its text alone.
  if (!boundaries_computed_) {
    boundaries_computed_ = true;
    // The boundaries begin with 0 and end with the text length.
    boundaries_ = Word_Boundaries(Get_Body_Text());
  }
  return boundaries_;
}

void HtmlDocument::Set_Selection(int32_t start, int32_t end) {
  const int32_t length = static_cast<int32_t>(Get_Body_Text().size());
  // The start is clamped to the range 0 to length, and the end to the range start to length. With
  // length 10, (7, 3) becomes (7, 7), and (-2, 20) becomes (0, 10).
  selection_start_ = std::clamp(start, 0, length);
  selection_end_ = std::clamp(end, selection_start_, length);
}

// --- Windows ---

HtmlWindow::HtmlWindow(WebBrowser* browser, HtmlWindow* parent, std::u16string name)
    : browser_(browser), parent_(parent), name_(std::move(name)) {}

HtmlWindow::~HtmlWindow() {
  Release_Document();
}

void HtmlWindow::Release_Document() {
  if (!document_) return;
  // Someone may still hold the document: it no longer shows in a window, and its frames no
  // longer belong to a page of this browser.
  document_->window_ = nullptr;
  // Detach clears the browser pointer throughout the frame subtree, so navigating a detached frame
  // returns E_FAIL.
  for (auto& frame : document_->frames_) {
    frame->parent_ = nullptr;
    frame->Detach();
  }
  document_ = nullptr;
}

HRESULT HtmlWindow::get_document(Ref<HtmlDocument>& out) const {
  if (!document_) return E_FAIL;
  out = document_;
  return S_OK;
}

HRESULT HtmlWindow::get_top(Ref<HtmlWindow>& out) {
  HtmlWindow* top = this;
  while (top->parent_) top = top->parent_;
  out = Ref<HtmlWindow>::Retain(top);
  return S_OK;
}

HRESULT HtmlWindow::get_parent(Ref<HtmlWindow>& out) {
  // A top-level window reports itself as its parent.
  out = Ref<HtmlWindow>::Retain(parent_ ? parent_ : this);
  return S_OK;
}

HRESULT HtmlWindow::get_name(std::u16string& out) const {
  return out = name_, S_OK;
}

HRESULT HtmlWindow::navigate(std::u16string_view url) {
  if (!browser_) return E_FAIL;
  // A relative address is relative to the document on show.
  std::u16string base;
  if (document_) document_->get_URL(base);
  // With no document, or an empty document URL, the address is passed on unchanged.
  return browser_->Navigate_Window(*this, base.empty() ? std::u16string(url) : Resolve_Url(base, url));
}

void HtmlWindow::Set_Document(Ref<HtmlDocument> document) {
  // The old document's back-pointer and frames are cleared before the new document takes its
  // place.
  Release_Document();
  document_ = std::move(document);
  if (document_) document_->window_ = this;
}

int HtmlWindow::Get_Depth() const {
  int depth = 0;
  // This counts ancestors, so a top-level window has depth 0.
  for (const HtmlWindow* w = parent_; w; w = w->parent_) ++depth;
  return depth;
}

void HtmlWindow::Detach() {
  browser_ = nullptr;
  if (document_)
    for (auto& frame : document_->frames_) frame->Detach();
}

// --- Text ranges ---

TxtRange::TxtRange(Ref<HtmlDocument> document, int32_t start, int32_t end)
    : document_(std::move(document)), start_(start), end_(end) {}

HRESULT TxtRange::get_text(std::u16string& out) const {
  // This relies on the range invariant 0 <= start_ <= end_ <= text length.
  out = document_->Get_Body_Text().substr(start_, end_ - start_);
  return S_OK;
}

HRESULT TxtRange::duplicate(Ref<TxtRange>& out) const {
  out = Make<TxtRange>(document_, start_, end_);
  return S_OK;
}

HRESULT TxtRange::collapse(bool to_start) {
  if (to_start) {
    end_ = start_;
  } else {
    start_ = end_;
  }
  return S_OK;
}

// Moves point by count units and sets moved to the number of units actually crossed, signed. It
// returns false for an unknown unit. A count of 0 moves nothing. For characters, the sum is taken
// in 64 bits so that large counts cannot overflow. With length 10, point 8 and count 5, the target
// is clamped to 10 and moved is 2.
bool TxtRange::Move(int32_t& point, std::u16string_view unit, int32_t count, int32_t& moved) const {
  const int32_t length = static_cast<int32_t>(document_->Get_Body_Text().size());
  moved = 0;
  if (unit == u"character") {
    const int64_t target = std::clamp<int64_t>(static_cast<int64_t>(point) + count, 0, length);
    moved = static_cast<int32_t>(target - point);
    point = static_cast<int32_t>(target);
    return true;
  }
  if (unit == u"textedit") {
    // The whole text is one unit, so moved is at most 1 in either direction.
    if (count > 0 && point < length) {
      point = length;
      moved = 1;
    } else if (count < 0 && point > 0) {
      point = 0;
      moved = -1;
    }
    return true;
  }
  if (unit == u"word") {
    const std::vector<int32_t>& bounds = document_->Get_Word_Boundaries();
    const int64_t size = static_cast<int64_t>(bounds.size());
    if (count > 0) {
      // The first boundary after the point is one unit away.
      const int64_t first = std::upper_bound(bounds.begin(), bounds.end(), point) - bounds.begin();
      if (first == size) return true;
      const int64_t target = std::min<int64_t>(first + count - 1, size - 1);
      moved = static_cast<int32_t>(target - first + 1);
      point = bounds[target];
    } else if (count < 0) {
      // This finds the index of the last boundary strictly before the point. With bounds
      // {0,4,9,12}, point 9 and count -1, last is 1 and the point becomes 4. With count -5, the
      // target clamps to 0, so moved is -2. At point 0 nothing moves.
      const int64_t last = (std::lower_bound(bounds.begin(), bounds.end(), point) - bounds.begin()) - 1;
      if (last < 0) return true;
      const int64_t target = std::max<int64_t>(last + count + 1, 0);
      moved = -static_cast<int32_t>(last - target + 1);
      point = bounds[target];
    }
    return true;
  }
  return false;
}

HRESULT TxtRange::moveStart(std::u16string_view unit, int32_t count, int32_t& moved) {
  if (!Move(start_, unit, count, moved)) return E_INVALIDARG;
  // The end is pushed along so the range never has end before start.
  end_ = std::max(end_, start_);
  return S_OK;
}

HRESULT TxtRange::moveEnd(std::u16string_view unit, int32_t count, int32_t& moved) {
  if (!Move(end_, unit, count, moved)) return E_INVALIDARG;
  // The start is pulled back so the range never has end before start.
  start_ = std::min(start_, end_);
  return S_OK;
}

namespace {

// Splits "StartToEnd" and the like into (this range's start?, the other range's start?).
bool Parse_How(std::u16string_view how, bool& own_start, bool& other_start) {
  if (how == u"StartToStart") return own_start = true, other_start = true, true;
  if (how == u"StartToEnd") return own_start = true, other_start = false, true;
  if (how == u"EndToStart") return own_start = false, other_start = true, true;
  if (how == u"EndToEnd") return own_start = false, other_start = false, true;
  return false;
}

char16_t Fold(char16_t c) {
  // Upper-case ASCII and the Latin-1 capitals from 0xC0 to 0xDE, excluding 0xD7, move up by 32 to
  // their lower-case forms. Every other character must match exactly.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

HRESULT TxtRange::compareEndPoints(std::u16string_view how, const TxtRange* other, int32_t& result) const {
  bool own_start = false, other_start = false;
  // The other range must belong to the same document object, and how must be one of the four
  // forms. Otherwise the call returns E_INVALIDARG.
  if (!other || other->document_.Get() != document_.Get() || !Parse_How(how, own_start, other_start))
    return E_INVALIDARG;
  const int32_t a = own_start ? start_ : end_;
  const int32_t b = other_start ? other->start_ : other->end_;
  result = a < b ? -1 : (a > b ? 1 : 0);
  return S_OK;
}

HRESULT TxtRange::setEndPoint(std::u16string_view how, const TxtRange* other) {
  bool own_start = false, other_start = false;
  if (!other || other->document_.Get() != document_.Get() || !Parse_How(how, own_start, other_start))
    return E_INVALIDARG;
  const int32_t point = other_start ? other->start_ : other->end_;
  if (own_start) {
    start_ = point;
    // Moving one end past the other drags the other end along.
    end_ = std::max(end_, start_);
  } else {
    end_ = point;
    start_ = std::min(start_, end_);
  }
  return S_OK;
}

HRESULT TxtRange::findText(std::u16string_view text, int32_t count, int32_t flags, bool& found) {
  found = false;
  // An empty search never matches and leaves the range unchanged.
  if (text.empty()) return S_OK;
  const std::u16string& body = document_->Get_Body_Text();
  // Only the range is searched. On a match the range shrinks to the hit. Without a match it stays
  // as it was.
  const std::u16string_view range = std::u16string_view(body).substr(start_, end_ - start_);
  const bool match_case = (flags & kFindMatchCase) != 0;
  const bool whole_word = (flags & kFindWholeWord) != 0;
  auto equal = [match_case](char16_t a, char16_t b) { return match_case ? a == b : Fold(a) == Fold(b); };
  // A whole-word match has no word character just before or just after it.
  auto acceptable = [&](size_t at) {
    if (!whole_word) return true;
    const size_t begin = start_ + at, end = begin + text.size();
    // Neighbours are read from the whole body, so characters outside the range still block a
    // match. The check only applies at an edge where the search text itself has a word character.
    const bool joins_before = begin > 0 && Is_Word_Character_At(text, 0) && Is_Word_Character_At(body, begin - 1);
    const bool joins_after = Is_Word_Character_At(text, text.size() - 1) && Is_Word_Character_At(body, end);
    return !joins_before && !joins_after;
  };
  // Only the sign of count matters. Zero or a positive count takes the first acceptable hit, going
  // forward.
  if (count >= 0) {
    auto from = range.begin();
    while (true) {
      auto hit = std::search(from, range.end(), text.begin(), text.end(), equal);
      if (hit == range.end()) return S_OK;
      const size_t at = static_cast<size_t>(hit - range.begin());
      if (acceptable(at)) {
        start_ += static_cast<int32_t>(at);
        end_ = start_ + static_cast<int32_t>(text.size());
        found = true;
        return S_OK;
      }
      // Restarting one past a rejected hit lets overlapping occurrences be tried.
      from = hit + 1;
    }
  }
  // Backwards: the last acceptable occurrence.
  size_t limit = range.size();
  while (limit >= text.size()) {
    const auto end = range.begin() + static_cast<ptrdiff_t>(limit);
    const auto hit = std::find_end(range.begin(), end, text.begin(), text.end(), equal);
    if (hit == end) return S_OK;
    const size_t at = static_cast<size_t>(hit - range.begin());
    if (acceptable(at)) {
      start_ += static_cast<int32_t>(at);
      end_ = start_ + static_cast<int32_t>(text.size());
      found = true;
      return S_OK;
    }
    // The next candidate must end before the rejected one ends. In range "aaa" with text "aa", a
    // rejected hit at 1 sets the limit to 2, which finds the hit at 0. The loop stops once the
    // limit is shorter than the text.
    limit = at + text.size() - 1;
  }
  return S_OK;
}

HRESULT TxtRange::select() {
  // Set_Selection clamps the offsets, so the stored selection stays within the text.
  document_->Set_Selection(start_, end_);
  return S_OK;
}

}  // namespace browser
