/*
 * Gives the word index and the word contexts their page access over a browser window, with each
 * call passed on to Pagewright. Documents Pagewright returns are wrapped as BrowserPageDocument
 * objects that hold a reference to the HTML document, and each Get_Text call hands out a
 * BrowserDocumentText over that same reference, which reads the title, META contents, body text
 * and drop-down texts from the document model at the time it is asked. BrowserEventForwarder
 * connects to the browser when it is built and passes only navigate-complete and document-complete
 * events to the index, with URLs converted to the system code page. Context calls clamp negative
 * word counts to zero before they reach Pagewright.
 */
#include "wordlight/browser_page.h"

#include "base/codepage.h"
#include "base/strings.h"

namespace wordlight {

using browser::Element;
using browser::ElementCollection;
using browser::Query;
using browser::Ref;
using pagewright::IHTMLDocument2;
using pagewright::Pagewright;

namespace {

// The four texts of one document, read from the document model on each call.
class BrowserDocumentText : public DocumentText {
 public:
  explicit BrowserDocumentText(Ref<IHTMLDocument2> document) : document_(std::move(document)) {}

  std::u16string Get_Title() override {
    std::u16string title;
    // A failed read yields an empty title rather than whatever the call left in the string.
    if (FAILED(document_->get_title(title))) return {};
    return title;
  }

  std::vector<std::u16string> Get_Meta_Contents() override {
    std::vector<std::u16string> contents;
    Ref<ElementCollection> all, metas;
    int32_t length = 0;
    // If any step of the chain fails, the list comes back empty; the short-circuit keeps later
    // calls from running on a collection that was never filled.
    if (FAILED(document_->get_all(all)) || FAILED(all->tags("meta", metas)) || FAILED(metas->get_length(length)))
      return contents;
    for (int32_t i = 0; i < length; ++i) {
      Ref<Element> element;
      // An item that cannot be read, or one that does not answer as a META element, is skipped and
      // the rest are still read.
      if (FAILED(metas->item(i, element))) continue;
      Ref<browser::MetaElement> meta = Query<browser::MetaElement>(element.Get());
      std::u16string content;
      if (meta && SUCCEEDED(meta->get_content(content))) contents.push_back(std::move(content));
    }
    return contents;
  }

  bool Get_Body_Text(std::string& text) override {
    // A frameset page has no BODY, so this returns false and leaves the caller's text as it was.
    if (!Body()) return false;
    // The document's own text, converted where it lies: reading it through the body element
    // would copy the whole text first.
    text = base::Utf16_To_Ansi(document_->Get_Body_Text());
    return true;
  }

  std::vector<std::u16string> Get_Drop_Down_Texts() override {
    std::vector<std::u16string> texts;
    Ref<Element> body = Body();
    Ref<ElementCollection> all, selects;
    int32_t length = 0;
    // The lists are searched under the BODY element only, so a frameset page yields no drop-down
    // texts.
    if (!body || FAILED(body->get_all(all)) || FAILED(all->tags("select", selects)) ||
        FAILED(selects->get_length(length)))
      return texts;
    for (int32_t i = 0; i < length; ++i) {
      Ref<Element> element;
      std::u16string text;
      if (SUCCEEDED(selects->item(i, element)) && SUCCEEDED(element->get_innerText(text)))
        texts.push_back(std::move(text));
    }
    return texts;
  }

 private:
  // The BODY element; a frameset page has none.
  Ref<Element> Body() {
    Ref<Element> body;
    std::u16string tag;
    // Only an element whose tag name is exactly "BODY" counts; any other tag, or a missing
    // element, gives null.
    if (FAILED(document_->get_body(body)) || !body || FAILED(body->get_tagName(tag)) || tag != u"BODY") return nullptr;
    return body;
  }

  Ref<IHTMLDocument2> document_;
};

class BrowserPageDocument : public PageDocument {
 public:
  explicit BrowserPageDocument(Ref<IHTMLDocument2> document) : document_(std::move(document)) {}
  bool Is_Doc_Ready() override { return Pagewright::Is_Doc_Ready(document_.Get()); }
  // Every DocumentText from this document shares its reference and reads the texts fresh, so they
  // reflect the page at the time of reading.
  std::unique_ptr<DocumentText> Get_Text() override { return std::make_unique<BrowserDocumentText>(document_); }

 private:
  Ref<IHTMLDocument2> document_;
};

}  // namespace

std::unique_ptr<PageDocument> Wrap_Document(IHTMLDocument2* document) {
  if (!document) return nullptr;
  // Adopt takes over the reference Pagewright handed out, so it is released exactly once, when the
  // wrapper is destroyed.
  return std::make_unique<BrowserPageDocument>(Ref<IHTMLDocument2>::Adopt(document));
}

std::unique_ptr<PageDocument> BrowserPageAccess::Get_Main_Document() {
  return Wrap_Document(Pagewright::Get_Main_Document(browser_));
}

int32_t BrowserPageAccess::Get_Frame_Count() {
  return Pagewright::Get_Frame_Count(browser_);
}

std::unique_ptr<PageDocument> BrowserPageAccess::Get_Document_For_Frame(int32_t n) {
  return Wrap_Document(Pagewright::Get_Document_For_Frame(browser_, n));
}

std::vector<std::unique_ptr<PageDocument>> BrowserPageAccess::Get_Frame_Documents(int32_t count) {
  std::vector<std::unique_ptr<PageDocument>> documents;
  // At most count documents are wrapped; for example, with a count of 2 and three frames, only the
  // first two are kept and the third reference goes with the returned vector. If there are fewer
  // frames, fewer documents come back.
  for (Ref<IHTMLDocument2>& document : Pagewright::Get_Frame_Documents(browser_)) {
    if (static_cast<int32_t>(documents.size()) == count) break;
    documents.push_back(std::make_unique<BrowserPageDocument>(std::move(document)));
  }
  return documents;
}

std::unique_ptr<PageDocument> BrowserPageAccess::Get_Document_From_URL(const std::string& url, int32_t& frame) {
  // found starts at -1 and is copied to frame whether or not a document is returned.
  int found = -1;
  std::unique_ptr<PageDocument> document =
      Wrap_Document(Pagewright::Get_Document_From_URL(browser_, url.c_str(), found));
  frame = found;
  return document;
}

int32_t BrowserPageAccess::Get_Document_Frame(const std::string& url) {
  return Pagewright::Get_Document_Frame(browser_, url.c_str());
}

bool BrowserPageAccess::Is_Main_Document(EventObject object) {
  // Event objects are the model's dispatch objects; they are only compared here.
  return Pagewright::Is_Main_Document(browser_, static_cast<pagewright::IDispatch*>(const_cast<void*>(object)));
}

void BrowserPageAccess::Put_Status_Text(const std::string& text) {
  Pagewright::Put_Status_Text(browser_, text.c_str());
}

BrowserEventForwarder::BrowserEventForwarder(pagewright::IWebBrowser2* browser, DocumentIndex& index) : index_(index) {
  // Connecting in the constructor means events reach the index from the moment the forwarder
  // exists.
  Connect(browser);
}

void BrowserEventForwarder::On_Event(const browser::BrowserEvent& event) {
  // The event's object is passed on only as an identity, to be compared with documents later.
  const EventObject object = static_cast<const void*>(event.object);
  // Every other dispatch id is ignored.
  if (event.dispid == browser::DISPID_NAVIGATECOMPLETE2) {
    index_.On_Navigate_Complete(object, base::Utf16_To_Ansi(event.url));
  } else if (event.dispid == browser::DISPID_DOCUMENTCOMPLETE) {
    index_.On_Document_Complete(object, base::Utf16_To_Ansi(event.url));
  }
}

// ---- BrowserContextAccess ----

namespace {
// Word counts before and after a word are never negative.
unsigned Word_Count(int32_t count) { return count > 0 ? static_cast<unsigned>(count) : 0u; }
}  // namespace

void BrowserContextAccess::Get_All_Contexts(const std::string& variant, int32_t frame, int32_t before,
                                            int32_t after, std::vector<std::string>& slots) {
  // A negative count such as before = -3 becomes 0; this call takes int, so the clamped value is
  // cast back.
  pagewright::Pagewright::Get_All_Contexts(browser_, variant.c_str(), frame, static_cast<int>(Word_Count(before)),
                                           static_cast<int>(Word_Count(after)), slots);
}

void BrowserContextAccess::Show_Context(const std::string& variant, int32_t frame, int32_t occurrence,
                                        int32_t before, int32_t after) {
  pagewright::Pagewright::Show_Context(browser_, variant.c_str(), frame, occurrence, Word_Count(before),
                                       Word_Count(after));
}

void BrowserContextAccess::Get_Context_Position(const std::string& variant, int32_t frame, int32_t occurrence,
                                                int32_t before, int32_t after, int32_t& start, int32_t& length) {
  // Pagewright writes into int locals, which are then copied into the int32_t outputs.
  int word_start = 0, word_length = 0;
  pagewright::Pagewright::Get_Context_Position(browser_, variant.c_str(), frame, occurrence, Word_Count(before),
                                               Word_Count(after), word_start, word_length);
  start = word_start;
  length = word_length;
}

}  // namespace wordlight
