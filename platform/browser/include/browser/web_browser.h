#pragma once
// The web-browser object of one browser window (IWebBrowser2): its current document, its
// window handle, navigation with the DWebBrowserEvents2 events, the status text and the
// explorer-bar requests. Events reach listeners through BrowserEventSink, the seam where the
// COM connection point and IDispatch::Invoke attach.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/windef.h"
#include "browser/dom.h"

namespace browser {

using DISPID = int32_t;
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_ONQUIT = 253;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;

// One event of the browser. The object is the browser itself for the top-level document and
// the frame's window for a frame; cancel is set only for BeforeNavigate2.
struct BrowserEvent {
  DISPID dispid;
  Object* object;
  std::u16string url;
  bool* cancel = nullptr;
};

class BrowserEventSink {
 public:
  virtual ~BrowserEventSink() = default;
  virtual void Invoke(const BrowserEvent& event) = 0;
};

struct BrowserBarRequest {
  std::u16string clsid;
  bool show;
};

// Pages nested deeper than this in frames, and documents past this count in one navigation,
// are shown as empty pages, so that a page framing itself ends.
constexpr int kMaxFrameDepth = 8;
constexpr int kMaxDocumentsPerNavigation = 512;

class WebBrowser : public Object {
 public:
  // The window handle is the browser window's; the browser only hands it out.
  explicit WebBrowser(HWND window = nullptr);

  // The current top-level document, as a dispatch object; fails before the first navigation.
  HRESULT get_Document(Ref<Object>& out) const;
  HRESULT get_HWND(HWND& out) const;
  // Loads the page at a local path or URL, frames included, firing the events: BeforeNavigate2,
  // then NavigateComplete2 of the top-level document, each frame's BeforeNavigate2,
  // NavigateComplete2 and DocumentComplete as it loads, and the top-level DocumentComplete
  // last. A BeforeNavigate2 listener that sets cancel stops that document's load.
  HRESULT Navigate(const char16_t* url);
  // A null text clears the status bar.
  HRESULT put_StatusText(const char16_t* text);
  HRESULT get_StatusText(std::u16string& out) const;
  // Shows or hides the explorer bar of the class ID (registry form); recorded for the host.
  HRESULT ShowBrowserBar(std::u16string_view clsid, bool show);
  HRESULT Quit();

  // The connection point for DWebBrowserEvents2: returns a cookie for Unadvise.
  uint32_t Advise(BrowserEventSink* sink);
  void Unadvise(uint32_t cookie);

  // Stepwise loading: Navigate reads the top-level document and stops there, with every
  // document in "loading"; each Complete_Next loads until one more document completes.
  void Set_Stepwise(bool on) { stepwise_ = on; }
  // False when nothing was left to load.
  bool Complete_Next();
  void Complete_All();
  bool Is_Loading() const { return !steps_.empty(); }

  HtmlWindow* Get_Top_Window() const { return top_.Get(); }
  const std::vector<BrowserBarRequest>& Get_Bar_Requests() const { return bar_requests_; }
  int Get_Status_Text_Calls() const { return status_text_calls_; }

  // A window of this browser navigates (the top-level window or a frame).
  HRESULT Navigate_Window(HtmlWindow& window, std::u16string_view url);

 private:
  struct Step {
    bool complete;  // false: load the window's page; true: its document has completed
    Ref<HtmlWindow> window;
    std::u16string url;
  };

  ~WebBrowser() override;
  void Fire(DISPID dispid, HtmlWindow& window, const std::u16string& url, bool* cancel);
  // Runs the next step; true when it completed a document.
  bool Run_Step();
  void Load(HtmlWindow& window, const std::u16string& url);

  HWND window_;
  Ref<HtmlWindow> top_;
  std::deque<Step> steps_;
  std::vector<std::pair<uint32_t, BrowserEventSink*>> sinks_;
  uint32_t next_cookie_ = 1;
  bool stepwise_ = false;
  int documents_loaded_ = 0;
  std::u16string status_text_;
  int status_text_calls_ = 0;
  std::vector<BrowserBarRequest> bar_requests_;
};

}  // namespace browser
