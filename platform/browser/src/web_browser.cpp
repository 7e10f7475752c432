#include "browser/web_browser.h"

#include <algorithm>

#include "browser/page_loader.h"
#include "browser/url.h"

namespace browser {

WebBrowser::WebBrowser(HWND window) : window_(window), top_(Make<HtmlWindow>(this, nullptr, u"")) {}

WebBrowser::~WebBrowser() {
  steps_.clear();
  top_->Detach();
}

HRESULT WebBrowser::get_Document(Ref<Object>& out) const {
  if (!top_->Get_Document()) return E_FAIL;
  out = Ref<HtmlDocument>::Retain(top_->Get_Document());
  return S_OK;
}

HRESULT WebBrowser::get_HWND(HWND& out) const {
  out = window_;
  return S_OK;
}

HRESULT WebBrowser::Navigate(const char16_t* url) {
  if (!url) return E_INVALIDARG;
  return Navigate_Window(*top_, url);
}

HRESULT WebBrowser::Navigate_Window(HtmlWindow& window, std::u16string_view url) {
  if (window.Is_Top()) {
    // A new top-level navigation abandons whatever was still loading.
    steps_.clear();
    documents_loaded_ = 0;
  } else {
    // Loads still queued for this frame or its subframes are abandoned.
    std::erase_if(steps_, [&](const Step& step) {
      for (const HtmlWindow* w = step.window.Get(); w; w = w->Get_Parent())
        if (w == &window) return true;
      return false;
    });
  }
  steps_.push_front({false, Ref<HtmlWindow>::Retain(&window), std::u16string(url)});
  if (stepwise_) {
    Run_Step();
  } else {
    Complete_All();
  }
  return S_OK;
}

bool WebBrowser::Complete_Next() {
  while (!steps_.empty())
    if (Run_Step()) return true;
  return false;
}

void WebBrowser::Complete_All() {
  while (!steps_.empty()) Run_Step();
}

bool WebBrowser::Run_Step() {
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (!step.complete) {
    Load(*step.window, step.url);
    return false;
  }
  HtmlDocument* document = step.window->Get_Document();
  if (!document) return false;
  document->Set_Complete(true);
  std::u16string url;
  document->get_URL(url);
  Fire(DISPID_DOCUMENTCOMPLETE, *step.window, url, nullptr);
  return true;
}

void WebBrowser::Load(HtmlWindow& window, const std::u16string& address) {
  const std::u16string url = To_Url(address);
  bool cancel = false;
  Fire(DISPID_BEFORENAVIGATE2, window, url, &cancel);
  if (cancel) return;
  const bool too_deep = window.Get_Depth() > kMaxFrameDepth || documents_loaded_ >= kMaxDocumentsPerNavigation;
  LoadedPage page = too_deep ? Load_Page(u"about:blank") : Load_Page(url);
  ++documents_loaded_;
  auto document = Make<HtmlDocument>(page.url, std::move(page.root));
  window.Set_Document(document);

  // Frames in document order, each loaded after the one before it, then this document completes.
  std::vector<Step> frame_loads;
  For_Each_Element(document->Get_Root(), [&](const Node& element) {
    if (element.tag != "FRAME" && element.tag != "IFRAME") return;
    const std::u16string* name = element.Attribute("name");
    auto frame = Make<HtmlWindow>(this, &window, name ? *name : u"");
    const std::u16string* source = element.Attribute("src");
    const std::u16string frame_url =
        source && !source->empty() ? Resolve_Url(page.url, *source) : std::u16string(u"about:blank");
    document->Add_Frame_Window(frame);
    frame_loads.push_back({false, frame, frame_url});
  });
  Fire(DISPID_NAVIGATECOMPLETE2, window, page.url, nullptr);
  steps_.push_front({true, Ref<HtmlWindow>::Retain(&window), {}});
  for (auto it = frame_loads.rbegin(); it != frame_loads.rend(); ++it) steps_.push_front(std::move(*it));
}

void WebBrowser::Fire(DISPID dispid, HtmlWindow& window, const std::u16string& url, bool* cancel) {
  Object* object = window.Is_Top() ? static_cast<Object*>(this) : static_cast<Object*>(&window);
  // Listeners may unadvise while an event is delivered.
  const auto sinks = sinks_;
  for (const auto& entry : sinks) {
    const uint32_t cookie = entry.first;
    if (std::none_of(sinks_.begin(), sinks_.end(), [cookie](const auto& other) { return other.first == cookie; }))
      continue;
    entry.second->Invoke(BrowserEvent{dispid, object, url, cancel});
  }
}

HRESULT WebBrowser::put_StatusText(const char16_t* text) {
  status_text_ = text ? text : u"";
  ++status_text_calls_;
  return S_OK;
}

HRESULT WebBrowser::get_StatusText(std::u16string& out) const {
  return out = status_text_, S_OK;
}

HRESULT WebBrowser::ShowBrowserBar(std::u16string_view clsid, bool show) {
  bar_requests_.push_back({std::u16string(clsid), show});
  return S_OK;
}

HRESULT WebBrowser::Quit() {
  steps_.clear();
  const auto sinks = sinks_;
  for (const auto& entry : sinks) entry.second->Invoke(BrowserEvent{DISPID_ONQUIT, this, {}, nullptr});
  return S_OK;
}

uint32_t WebBrowser::Advise(BrowserEventSink* sink) {
  sinks_.emplace_back(next_cookie_, sink);
  return next_cookie_++;
}

void WebBrowser::Unadvise(uint32_t cookie) {
  std::erase_if(sinks_, [&](const auto& entry) { return entry.first == cookie; });
}

}  // namespace browser
