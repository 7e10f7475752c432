#pragma once
// The web-browser object of one browser window (IWebBrowser2): its current document, its
// window, navigation, the status text and the explorer-bar requests. It is a connection-point
// container: sinks advised on its DWebBrowserEvents2 connection point receive the events
// through IDispatch::Invoke, with the arguments last first as the browser passes them.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"
#include "browser/dom.h"
#include "com/connection_points.h"

namespace browser {

// The dispatch identifiers of DWebBrowserEvents2 and their arguments in call order:
//   BeforeNavigate2 (object, url, flags, target frame name, post data, headers, cancel):
//     the object VT_DISPATCH, the url and the next four VT_VARIANT|VT_BYREF (to VT_BSTR,
//     VT_I4, VT_BSTR, VT_EMPTY and VT_BSTR), cancel VT_BOOL|VT_BYREF;
//   NavigateComplete2 and DocumentComplete (object, url) typed as the first two above;
//   OnQuit without arguments.
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_ONQUIT = 253;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;

// One event as a sink reads it. The object is the browser itself for the top-level document
// and the frame's window for a frame (null for OnQuit); cancel is set only for BeforeNavigate2.
struct BrowserEvent {
  DISPID dispid;
  IDispatch* object;
  std::u16string url;
  VARIANT_BOOL* cancel = nullptr;
};

// A DWebBrowserEvents2 sink that checks and reads each event's arguments and hands the event
// to On_Event (events with other identifiers or malformed arguments are refused). It is owned
// by whoever creates it: its reference count never deletes it, and it disconnects when it goes.
class BrowserEventSink : public IDispatch {
 public:
  BrowserEventSink() = default;
  virtual ~BrowserEventSink();
  BrowserEventSink(const BrowserEventSink&) = delete;
  BrowserEventSink& operator=(const BrowserEventSink&) = delete;

  // Advises the browser's DWebBrowserEvents2 connection point (after disconnecting from any
  // other); fails when the object offers none.
  HRESULT Connect(IUnknown* browser);
  void Disconnect();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                 EXCEPINFO* exception, UINT* argument_error) override;

 protected:
  virtual void On_Event(const BrowserEvent& event) = 0;

 private:
  std::atomic<ULONG> references_{0};
  IConnectionPoint* point_ = nullptr;  // holds a reference while connected
  DWORD cookie_ = 0;
};

// An explorer bar shown or hidden through ShowBrowserBar, kept for the window that will host it.
struct BrowserBarRequest {
  std::u16string clsid;  // the registry form
  bool show;
};

// Pages nested deeper than this in frames, and documents past this count in one navigation,
// are shown as empty pages, so that a page framing itself ends.
constexpr int kMaxFrameDepth = 8;
constexpr int kMaxDocumentsPerNavigation = 512;

// The class of the browser's window.
inline constexpr char kBrowserWindowClass[] = "Quillex Browser";

// Also answers QueryInterface for IConnectionPointContainer, whose FindConnectionPoint gives
// the DWebBrowserEvents2 connection point.
class WebBrowser : public Object {
 public:
  static constexpr const IID& kIid = IID_IWebBrowser2;

  // Creates the browser's window: a hidden top-level window of kBrowserWindowClass, owned by
  // the calling thread, which is the browser's thread. It shows nothing of its own yet.
  WebBrowser();

  // The current top-level document; fails before the first navigation.
  HRESULT get_Document(IDispatch** out) const;
  HRESULT get_HWND(HWND* out) const;
  // Loads the page at a local path or URL, frames included, firing the events: BeforeNavigate2,
  // then NavigateComplete2 of the top-level document, each frame's BeforeNavigate2,
  // NavigateComplete2 and DocumentComplete as it loads, and the top-level DocumentComplete
  // last. A BeforeNavigate2 sink that sets cancel stops that document's load. Flags, target
  // frame, post data and headers are accepted and not used.
  HRESULT Navigate(BSTR url, VARIANT* flags = nullptr, VARIANT* target_frame = nullptr, VARIANT* post_data = nullptr,
                   VARIANT* headers = nullptr);
  // A null text clears the status bar.
  HRESULT put_StatusText(BSTR text);
  HRESULT get_StatusText(BSTR* out) const;
  // Shows or hides the explorer bar whose class identifier is the VT_BSTR registry form;
  // show is VT_BOOL (absent: show); the size is not used. Recorded for the window's host.
  HRESULT ShowBrowserBar(VARIANT* clsid, VARIANT* show, VARIANT* size = nullptr);
  HRESULT Quit();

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

  // The browser's IConnectionPointContainer, part of the browser: one identity, one count.
  class EventsContainer : public IConnectionPointContainer {
   public:
    explicit EventsContainer(WebBrowser& browser) : browser_(browser) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return browser_.QueryInterface(iid, object); }
    ULONG AddRef() override { return browser_.AddRef(); }
    ULONG Release() override { return browser_.Release(); }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    // DWebBrowserEvents2 only.
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

   private:
    WebBrowser& browser_;
  };

  ~WebBrowser() override;
  void* Interface(REFIID iid) override;
  void Fire(DISPID dispid, HtmlWindow& window, const std::u16string& url, bool* cancel);
  // Runs the next step; true when it completed a document.
  bool Run_Step();
  void Load(HtmlWindow& window, const std::u16string& url);

  HWND window_;
  Ref<HtmlWindow> top_;
  std::deque<Step> steps_;
  EventsContainer container_;
  com::ConnectionPoint events_;
  bool stepwise_ = false;
  int documents_loaded_ = 0;
  std::u16string status_text_;
  int status_text_calls_ = 0;
  std::vector<BrowserBarRequest> bar_requests_;
};

}  // namespace browser
