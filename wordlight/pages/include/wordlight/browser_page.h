#pragma once
// The word index's page access over a real browser window: PageAccess calls Pagewright with
// the window's browser, documents are the browser's HTML documents, and their texts come from
// the document model (title, META contents, the body's rendered text, drop-down texts).
// BrowserEventForwarder passes the browser's navigation events to a DocumentIndex.

#include <cstdint>
#include <memory>
#include <string>

#include "browser/web_browser.h"
#include "pagewright/pagewright.h"
#include "wordlight/context_access.h"
#include "wordlight/document_index.h"
#include "wordlight/page_access.h"

namespace wordlight {

class BrowserPageAccess : public PageAccess {
 public:
  // The browser must outlive this object.
  explicit BrowserPageAccess(pagewright::IWebBrowser2* browser) : browser_(browser) {}

  std::unique_ptr<PageDocument> Get_Main_Document() override;
  int32_t Get_Frame_Count() override;
  std::unique_ptr<PageDocument> Get_Document_For_Frame(int32_t n) override;
  std::vector<std::unique_ptr<PageDocument>> Get_Frame_Documents(int32_t count) override;
  std::unique_ptr<PageDocument> Get_Document_From_URL(const std::string& url, int32_t& frame) override;
  int32_t Get_Document_Frame(const std::string& url) override;
  bool Is_Main_Document(EventObject object) override;
  void Put_Status_Text(const std::string& text) override;

  pagewright::IWebBrowser2* Get_Browser() const { return browser_; }

 private:
  pagewright::IWebBrowser2* browser_;
};

// The word contexts' page access over a real browser window, through Pagewright.
class BrowserContextAccess : public ContextAccess {
 public:
  // The browser must outlive this object.
  explicit BrowserContextAccess(pagewright::IWebBrowser2* browser) : browser_(browser) {}

  void Get_All_Contexts(const std::string& variant, int32_t frame, int32_t before, int32_t after,
                        std::vector<std::string>& slots) override;
  void Show_Context(const std::string& variant, int32_t frame, int32_t occurrence, int32_t before,
                    int32_t after) override;
  void Get_Context_Position(const std::string& variant, int32_t frame, int32_t occurrence, int32_t before,
                            int32_t after, int32_t& start, int32_t& length) override;

 private:
  pagewright::IWebBrowser2* browser_;
};

// Takes over the reference of a document Pagewright returned; null stays null.
std::unique_ptr<PageDocument> Wrap_Document(pagewright::IHTMLDocument2* document);

// Advises a browser's DWebBrowserEvents2 connection point while it lives and hands
// NavigateComplete2 and DocumentComplete to the index, with the event's object and its URL in
// the system's code page.
class BrowserEventForwarder : public browser::BrowserEventSink {
 public:
  BrowserEventForwarder(pagewright::IWebBrowser2* browser, DocumentIndex& index);

 protected:
  void On_Event(const browser::BrowserEvent& event) override;

 private:
  DocumentIndex& index_;
};

}  // namespace wordlight
