/*
 * Implements a browser control that loads local pages into a tree of windows and fires
 * DWebBrowserEvents2 to connected sinks. It also provides a sink base that checks and unpacks
 * those events. Navigation runs as a deque of steps. A load step fires BeforeNavigate2, loads and
 * parses the page, and makes a child window for each FRAME or IFRAME. It then queues their loads
 * ahead of a completion step that fires DocumentComplete. In stepwise mode Navigate runs one step
 * and Complete_Next advances; otherwise every queued step runs before Navigate returns.
 */
#include "browser/web_browser.h"

#include <algorithm>
#include <utility>

#include "browser/page_loader.h"
#include "browser/url.h"
#include "win/winuser.h"

namespace browser {
namespace {

LRESULT Browser_Window_Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(window, message, wparam, lparam);
}

HWND Create_Browser_Window() {
  // The class is registered at most once per process. A failed registration is remembered, so each
  // later call returns null and the browser has no window, which get_HWND reports as E_FAIL.
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = Browser_Window_Proc;
    window_class.lpszClassName = kBrowserWindowClass;
    return RegisterClass(&window_class) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowEx(0, kBrowserWindowClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

std::u16string_view View(BSTR text) {
  // A null BSTR becomes an empty view. The length comes from SysStringLen, so embedded nulls are
  // kept.
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// A variant argument passed by reference, as the events pass all but the object and the flag.
VARIANT Reference_To(VARIANT* value) {
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_VARIANT | VT_BYREF;
  reference.pvarVal = value;
  return reference;
}

}  // namespace

// The top window has no parent and an empty name. The event source is given the container and the
// event interface id it serves.
WebBrowser::WebBrowser()
    : window_(Create_Browser_Window()),
      top_(Make<HtmlWindow>(this, nullptr, u"")),
      container_(*this),
      events_(&container_, DIID_DWebBrowserEvents2) {}

WebBrowser::~WebBrowser() {
  // Pending steps hold references to windows, so they are dropped before the top window is
  // detached and the native window destroyed.
  steps_.clear();
  top_->Detach();
  if (window_) DestroyWindow(window_);
}

void* WebBrowser::Interface(REFIID iid) {
  // kIid yields this object. The connection-point container is a nested object, and every other id
  // falls to Object.
  if (iid == kIid) return this;
  if (iid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(&container_);
  return Object::Interface(iid);
}

HRESULT WebBrowser::get_Document(IDispatch** out) const {
  if (!out) return E_POINTER;
  *out = top_->Get_Document();
  if (!*out) return E_FAIL;
  (*out)->AddRef();
  return S_OK;
}

HRESULT WebBrowser::get_HWND(HWND* out) const {
  if (!out) return E_POINTER;
  *out = window_;
  return window_ ? S_OK : E_FAIL;
}

HRESULT WebBrowser::Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (!url) return E_INVALIDARG;
  // Only the URL is used; flags, target frame, post data and headers are ignored.
  return Navigate_Window(*top_, View(url));
}

HRESULT WebBrowser::Navigate_Window(HtmlWindow& window, std::u16string_view url) {
  if (window.Is_Top()) {
    // A new top-level navigation abandons whatever was still loading.
    steps_.clear();
    documents_loaded_ = 0;
  } else {
    // Loads still queued for this frame or its subframes are abandoned.
    std::erase_if(steps_, [&](const Step& step) {
      // Walking parents from each queued step's window catches steps for this frame and for any
      // frame nested below it.
      for (const HtmlWindow* w = step.window.Get(); w; w = w->Get_Parent())
        if (w == &window) return true;
      return false;
    });
  }
  // The load goes to the front, so it runs before anything still queued, such as a parent's
  // completion step.
  steps_.push_front({false, Ref<HtmlWindow>::Retain(&window), std::u16string(url)});
  // In stepwise mode only this load runs. The frame loads and the completion step it queues wait
  // for Complete_Next.
  if (stepwise_) {
    Run_Step();
  } else {
    Complete_All();
  }
  return S_OK;
}

// Runs steps until one fires DocumentComplete and then returns true. Load steps, and completion
// steps whose window has no document, return false and are passed over. An emptied queue gives
// false.
bool WebBrowser::Complete_Next() {
  while (!steps_.empty())
    if (Run_Step()) return true;
  return false;
}

void WebBrowser::Complete_All() {
  while (!steps_.empty()) Run_Step();
}

bool WebBrowser::Run_Step() {
  // The step is taken off before it runs. Load pushes new steps at the front, and a sink called
  // during Fire may navigate and clear the queue.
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
  // The document is marked complete before sinks hear of it, so they see the final state.
  Fire(DISPID_DOCUMENTCOMPLETE, *step.window, url, nullptr);
  return true;
}

void WebBrowser::Load(HtmlWindow& window, const std::u16string& address) {
  const std::u16string url = To_Url(address);
  bool cancel = false;
  // BeforeNavigate2 reports the URL after To_Url. If a sink cancels, no document is made and no
  // completion step is queued, so DocumentComplete never follows for this window.
  Fire(DISPID_BEFORENAVIGATE2, window, url, &cancel);
  if (cancel) return;
  // Beyond kMaxFrameDepth, or once kMaxDocumentsPerNavigation documents have loaded, about:blank
  // is loaded instead. This bounds pages that frame themselves. The counter counts blank loads too
  // and is reset only by a top-level navigation.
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
  // Pushing the completion step first, then the frames in reverse at the front, leaves the queue
  // as A-load, B-load, parent-done. A's load then pushes its own frames and A-done ahead of
  // B-load. Each frame's subtree therefore completes before the next frame starts, and the parent
  // completes last.
  steps_.push_front({true, Ref<HtmlWindow>::Retain(&window), {}});
  for (auto it = frame_loads.rbegin(); it != frame_loads.rend(); ++it) steps_.push_front(std::move(*it));
}

void WebBrowser::Fire(DISPID dispid, HtmlWindow& window, const std::u16string& url, bool* cancel) {
  // A sink may let go of the browser while it handles the event.
  const Ref<WebBrowser> keep = Ref<WebBrowser>::Retain(this);
  // Events for the top window name the browser as their object; events for a frame name the
  // frame's window.
  IDispatch* object = window.Is_Top() ? static_cast<IDispatch*>(this) : &window;
  VARIANT url_value;
  VariantInit(&url_value);
  url_value.vt = VT_BSTR;
  url_value.bstrVal = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  VARIANT flags = com::Variant_I4(0);
  VARIANT target_frame = com::Variant_Bstr("");
  VARIANT post_data;
  VariantInit(&post_data);
  VARIANT headers = com::Variant_Bstr("");
  VARIANT_BOOL cancel_flag = VARIANT_FALSE;

  com::DispatchArguments arguments;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_DISPATCH;
  value.pdispVal = object;
  object->AddRef();
  arguments.Add(&value);
  value = Reference_To(&url_value);
  arguments.Add(&value);
  // Only BeforeNavigate2 carries seven arguments: object, URL, flags, target frame, post data,
  // headers and cancel. The other events carry object and URL, the counts BrowserEventSink::Invoke
  // insists on.
  if (dispid == DISPID_BEFORENAVIGATE2) {
    for (VARIANT* referenced : {&flags, &target_frame, &post_data, &headers}) {
      value = Reference_To(referenced);
      arguments.Add(&value);
    }
    VariantInit(&value);
    value.vt = VT_BOOL | VT_BYREF;
    value.pboolVal = &cancel_flag;
    arguments.Add(&value);
  }
  events_.Fire(dispid, arguments.Parameters());
  // cancel is read after every sink has run, so any sink that leaves it non-false cancels the
  // load.
  if (cancel) *cancel = cancel_flag != VARIANT_FALSE;
  // These variants belong to this call and are cleared here; sinks only saw them by reference.
  for (VARIANT* owned : {&url_value, &flags, &target_frame, &post_data, &headers}) VariantClear(owned);
}

HRESULT WebBrowser::put_StatusText(BSTR text) {
  // The text is copied, and a null BSTR stores empty text. Each call is counted, even one that
  // repeats the current text.
  status_text_ = View(text);
  ++status_text_calls_;
  return S_OK;
}

HRESULT WebBrowser::get_StatusText(BSTR* out) const {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(status_text_.data(), static_cast<UINT>(status_text_.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT WebBrowser::ShowBrowserBar(VARIANT* clsid, VARIANT* show, VARIANT*) {
  GUID parsed;
  // The CLSID must be a BSTR that parses as a GUID. show may be absent or empty, both meaning
  // shown, or a VT_BOOL; any other type is rejected. The request keeps the CLSID text as given.
  if (!clsid || clsid->vt != VT_BSTR || !com::Guid_From_String(com::Ansi_From_Bstr(clsid->bstrVal), &parsed))
    return E_INVALIDARG;
  bool shown = true;
  if (show && show->vt == VT_BOOL) {
    shown = show->boolVal != VARIANT_FALSE;
  } else if (show && show->vt != VT_EMPTY) {
    return E_INVALIDARG;
  }
  bar_requests_.push_back({std::u16string(View(clsid->bstrVal)), shown});
  return S_OK;
}

HRESULT WebBrowser::Quit() {
  // Pending loads are dropped before OnQuit fires with no arguments. keep holds the browser alive
  // if a sink releases it during the event.
  steps_.clear();
  const Ref<WebBrowser> keep = Ref<WebBrowser>::Retain(this);
  DISPPARAMS none{};
  events_.Fire(DISPID_ONQUIT, &none);
  return S_OK;
}

HRESULT WebBrowser::EventsContainer::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowser::EventsContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // Only the DWebBrowserEvents2 point exists. The caller receives its own reference to it.
  if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *point = &browser_.events_;
  browser_.events_.AddRef();
  return S_OK;
}

// --- Event sinks ---

namespace {

// The argument at its place in call order when it has the type, else null.
VARIANT* Typed_Argument(DISPPARAMS* parameters, UINT index, VARTYPE type) {
  VARIANT* argument = com::Argument(parameters, index);
  return argument && argument->vt == type ? argument : nullptr;
}

}  // namespace

BrowserEventSink::~BrowserEventSink() {
  Disconnect();
}

HRESULT BrowserEventSink::Connect(IUnknown* browser) {
  // Any earlier connection is dropped first, so a sink is tied to at most one connection point.
  Disconnect();
  void* found = nullptr;
  if (!browser || FAILED(browser->QueryInterface(IID_IConnectionPointContainer, &found)) || !found)
    return E_NOINTERFACE;
  // Adopt takes over the reference QueryInterface added, so the container is released when Connect
  // returns.
  auto container = Ref<IConnectionPointContainer>::Adopt(static_cast<IConnectionPointContainer*>(found));
  IConnectionPoint* point = nullptr;
  HRESULT result = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  if (FAILED(result)) return result;
  // If Advise fails, the point is released and point_ stays null, so a later Disconnect does
  // nothing.
  result = point->Advise(static_cast<IDispatch*>(this), &cookie_);
  if (FAILED(result)) {
    point->Release();
    return result;
  }
  point_ = point;
  return S_OK;
}

void BrowserEventSink::Disconnect() {
  if (!point_) return;
  // Unadvise uses the cookie Advise gave. Exchanging point_ to null before Release keeps a
  // Disconnect re-entered during Release from releasing twice.
  point_->Unadvise(cookie_);
  std::exchange(point_, nullptr)->Release();
  cookie_ = 0;
}

HRESULT BrowserEventSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID_DWebBrowserEvents2) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT BrowserEventSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT BrowserEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT BrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  if (ids)
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT BrowserEventSink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                 UINT*) {
  // Counts are exact: 7 for BeforeNavigate2, 2 for NavigateComplete2 and DocumentComplete, 0 for
  // OnQuit. Null parameters count as zero, and unknown ids never reach On_Event.
  UINT expected = 0;
  switch (member) {
    case DISPID_BEFORENAVIGATE2:
      expected = 7;
      break;
    case DISPID_NAVIGATECOMPLETE2:
    case DISPID_DOCUMENTCOMPLETE:
      expected = 2;
      break;
    case DISPID_ONQUIT:
      break;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  if ((parameters ? parameters->cArgs : 0) != expected) return DISP_E_BADPARAMCOUNT;
  BrowserEvent event{member, nullptr, {}, nullptr};
  if (expected > 0) {
    const VARIANT* object = Typed_Argument(parameters, 0, VT_DISPATCH);
    // In call order, argument 0 is the object and argument 1 is a by-reference variant holding a
    // BSTR. event.url views that string, so it is valid only during this call.
    const VARIANT* url = Typed_Argument(parameters, 1, VT_VARIANT | VT_BYREF);
    if (!object || !url || !url->pvarVal || url->pvarVal->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    event.object = object->pdispVal;
    event.url = View(url->pvarVal->bstrVal);
  }
  if (member == DISPID_BEFORENAVIGATE2) {
    // cancel is the seventh argument, a pointer to a VARIANT_BOOL. A handler writing through
    // event.cancel decides the cancel flag the firing browser reads.
    const VARIANT* cancel = Typed_Argument(parameters, 6, VT_BOOL | VT_BYREF);
    if (!cancel || !cancel->pboolVal) return DISP_E_TYPEMISMATCH;
    event.cancel = cancel->pboolVal;
  }
  On_Event(event);
  return S_OK;
}

}  // namespace browser
