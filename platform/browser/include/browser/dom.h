#pragma once
// The browser's document object model, as far as the add-on and the page-access library use
// it: documents, their windows and frames, elements, locations, selections and text ranges.
// Each object is a component object answering QueryInterface for the browser's interface it
// stands for (kIid). Calls follow the model's own names and report failure through their
// HRESULT; every object handed out carries a reference held by the Ref it is returned in.
// Strings are the browser's UTF-16.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"
#include "browser/html.h"
#include "browser/object.h"

namespace browser {

class HtmlDocument;
class HtmlWindow;
class TxtRange;
class WebBrowser;

// A page address split as the browser reports it (IHTMLLocation).
class Location : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLLocation;
  explicit Location(std::u16string_view url);
  HRESULT get_href(std::u16string& out) const;
  HRESULT get_protocol(std::u16string& out) const;  // with its colon: "file:"
  HRESULT get_host(std::u16string& out) const;      // host name, and ":port" when the address gives one
  HRESULT get_port(std::u16string& out) const;      // decimal, or empty
  HRESULT get_pathname(std::u16string& out) const;  // "/dir/page.htm"
  HRESULT get_search(std::u16string& out) const;    // "?query", or empty

 private:
  std::u16string href_, protocol_, host_, port_, pathname_, search_;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }
};

class ElementCollection;

// An element of a page (IHTMLElement). META and BODY elements are the subclasses below.
class Element : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLElement;
  static Ref<Element> Create(Ref<HtmlDocument> document, const Node& node);

  HRESULT get_tagName(std::u16string& out) const;
  HRESULT get_innerText(std::u16string& out) const;
  HRESULT getAttribute(std::string_view name, std::u16string& out) const;
  // Every element under this one, in document order.
  HRESULT get_all(Ref<ElementCollection>& out) const;

  const Node& Get_Node() const { return node_; }

 protected:
  Element(Ref<HtmlDocument> document, const Node& node);
  ~Element() override;
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }

  Ref<HtmlDocument> document_;
  const Node& node_;
};

// IHTMLMetaElement.
class MetaElement : public Element {
 public:
  static constexpr const IID& kIid = IID_IHTMLMetaElement;
  HRESULT get_content(std::u16string& out) const;

 private:
  friend class Element;
  using Element::Element;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Element::Interface(iid); }
};

// IHTMLBodyElement.
class BodyElement : public Element {
 public:
  static constexpr const IID& kIid = IID_IHTMLBodyElement;
  // A range over the whole body text.
  HRESULT createTextRange(Ref<TxtRange>& out) const;

 private:
  friend class Element;
  using Element::Element;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Element::Interface(iid); }
};

// IHTMLElementCollection.
class ElementCollection : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLElementCollection;
  ElementCollection(Ref<HtmlDocument> document, std::vector<const Node*> nodes);
  HRESULT get_length(int32_t& out) const;
  HRESULT item(int32_t index, Ref<Element>& out) const;
  // The elements with that tag name, compared without regard to case.
  HRESULT tags(std::string_view tag, Ref<ElementCollection>& out) const;

 private:
  Ref<HtmlDocument> document_;
  std::vector<const Node*> nodes_;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }
};

// The frames of a document (IHTMLFramesCollection2): its FRAME and IFRAME windows in
// document order. The collection is live: it reads the document's frames on each call, so
// obtaining it costs nothing however many frames the page has.
class FramesCollection : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLFramesCollection2;
  explicit FramesCollection(Ref<HtmlDocument> document);
  HRESULT get_length(int32_t& out) const;
  // The window of the frame at a position given as an integer variant (VT_UI4, VT_I4, ...),
  // as a VT_DISPATCH variant holding a reference; E_INVALIDARG for anything else.
  HRESULT item(const VARIANT* index, VARIANT* result) const;

 private:
  Ref<HtmlDocument> document_;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }
};

// IHTMLSelectionObject.
class SelectionObject : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLSelectionObject;
  explicit SelectionObject(Ref<HtmlDocument> document);
  // A text range over the selection (collapsed at the start of the body when nothing is
  // selected), as a dispatch object.
  HRESULT createRange(Ref<Object>& out) const;
  HRESULT get_type(std::u16string& out) const;  // "Text" or "None"
  HRESULT empty();

 private:
  Ref<HtmlDocument> document_;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }
};

// One document of a page (IHTMLDocument2).
class HtmlDocument : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLDocument2;
  HtmlDocument(std::u16string url, std::unique_ptr<Node> root);

  HRESULT get_URL(std::u16string& out) const;
  HRESULT get_title(std::u16string& out) const;
  HRESULT get_readyState(std::u16string& out) const;  // "loading", then "complete"
  HRESULT get_frames(Ref<FramesCollection>& out);
  // The BODY element, or the FRAMESET of a frameset page (which gives no text range).
  HRESULT get_body(Ref<Element>& out);
  HRESULT get_all(Ref<ElementCollection>& out);
  HRESULT get_location(Ref<Location>& out) const;
  HRESULT get_selection(Ref<SelectionObject>& out);
  HRESULT get_parentWindow(Ref<HtmlWindow>& out) const;

  // What the model itself uses.
  const Node& Get_Root() const { return *root_; }
  const Node* Get_Body_Node() const { return body_; }
  bool Is_Complete() const { return complete_; }
  void Set_Complete(bool complete) { complete_ = complete; }
  // The rendered text of the body and its word-unit boundaries, each computed once, when first
  // asked for.
  const std::u16string& Get_Body_Text();
  const std::vector<int32_t>& Get_Word_Boundaries();
  // The visible selection, as offsets into the body text; start == end when there is none.
  void Set_Selection(int32_t start, int32_t end);
  int32_t Get_Selection_Start() const { return selection_start_; }
  int32_t Get_Selection_End() const { return selection_end_; }
  const std::vector<Ref<HtmlWindow>>& Get_Frame_Windows() const { return frames_; }
  void Add_Frame_Window(Ref<HtmlWindow> window) { frames_.push_back(std::move(window)); }
  HtmlWindow* Get_Window() const { return window_; }

 private:
  friend class HtmlWindow;
  ~HtmlDocument() override;

  std::u16string url_;
  std::unique_ptr<Node> root_;
  const Node* body_ = nullptr;
  bool complete_ = false;
  bool text_computed_ = false;
  bool boundaries_computed_ = false;
  std::u16string body_text_;
  std::vector<int32_t> boundaries_;
  int32_t selection_start_ = 0;
  int32_t selection_end_ = 0;
  std::vector<Ref<HtmlWindow>> frames_;
  HtmlWindow* window_ = nullptr;  // the window showing this document; not owned

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }
};

// A window: the browser's top-level window or one frame (IHTMLWindow2).
class HtmlWindow : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLWindow2;
  HtmlWindow(WebBrowser* browser, HtmlWindow* parent, std::u16string name);

  HRESULT get_document(Ref<HtmlDocument>& out) const;
  HRESULT get_top(Ref<HtmlWindow>& out);
  HRESULT get_parent(Ref<HtmlWindow>& out);
  HRESULT get_name(std::u16string& out) const;
  // Loads another page into this window (a frame navigating on its own).
  HRESULT navigate(std::u16string_view url);

  // What the model itself uses.
  void Set_Document(Ref<HtmlDocument> document);
  HtmlDocument* Get_Document() const { return document_.Get(); }
  HtmlWindow* Get_Parent() const { return parent_; }
  bool Is_Top() const { return parent_ == nullptr; }
  // Nesting level: 0 for the top-level window.
  int Get_Depth() const;
  void Detach();

 private:
  friend class HtmlDocument;
  ~HtmlWindow() override;
  void Release_Document();

  WebBrowser* browser_;  // not owned; null once the browser is gone
  HtmlWindow* parent_;   // not owned; null for the top-level window or once the parent is gone
  std::u16string name_;
  Ref<HtmlDocument> document_;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }
};

// A text range over a document's body text (IHTMLTxtRange). Units are "character", "word" and
// "textedit"; end points are offsets into the body text and always start <= end.
class TxtRange : public Object {
 public:
  static constexpr const IID& kIid = IID_IHTMLTxtRange;
  TxtRange(Ref<HtmlDocument> document, int32_t start, int32_t end);

  HRESULT get_text(std::u16string& out) const;
  HRESULT duplicate(Ref<TxtRange>& out) const;
  HRESULT collapse(bool to_start);
  // Moves one end point by count units; moved receives how many units it really moved.
  HRESULT moveStart(std::u16string_view unit, int32_t count, int32_t& moved);
  HRESULT moveEnd(std::u16string_view unit, int32_t count, int32_t& moved);
  // how is "StartToStart", "StartToEnd", "EndToStart" or "EndToEnd": this range's first-named
  // end point against the other range's second-named one; result -1, 0 or 1.
  HRESULT compareEndPoints(std::u16string_view how, const TxtRange* other, int32_t& result) const;
  // Moves this range's first-named end point to the other range's second-named one.
  HRESULT setEndPoint(std::u16string_view how, const TxtRange* other);
  // Searches the range for the text; flags 2 whole word, 4 match case. Success makes the range
  // cover the occurrence. A negative count searches backwards.
  HRESULT findText(std::u16string_view text, int32_t count, int32_t flags, bool& found);
  // Makes the range the document's visible selection.
  HRESULT select();

  int32_t Get_Start() const { return start_; }
  int32_t Get_End() const { return end_; }

 private:
  bool Move(int32_t& point, std::u16string_view unit, int32_t count, int32_t& moved) const;

  Ref<HtmlDocument> document_;
  int32_t start_;
  int32_t end_;

 protected:
  void* Interface(REFIID iid) override { return iid == kIid ? this : Object::Interface(iid); }
};

constexpr int32_t kFindWholeWord = 2;
constexpr int32_t kFindMatchCase = 4;

}  // namespace browser
