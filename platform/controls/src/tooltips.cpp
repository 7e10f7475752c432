// Tooltips: a popup showing a tool's text after the pointer rests over the tool.
//
// The pointer is followed through mouse messages relayed by the tool's window (TTM_RELAYEVENT,
// or by the tooltip itself for TTF_SUBCLASS tools). Resting on a tool starts the initial delay;
// moving from a shown tip to another tool waits the reshow delay; a shown tip goes away after
// the auto-pop delay, on a button press, or when the pointer leaves the tool, and shows again
// only once the pointer has left the tool.

#include <algorithm>
#include <string>
#include <vector>

#include "classes.h"
#include "classic.h"
#include "control.h"
#include "controls/tooltips.h"

namespace controls {

namespace {

// Timer ids on the tooltip window. The show timer is set by Start with the initial or reshow
// delay; when it fires it calls Show, unless popped_ is set. The pop timer is set by Show with the
// auto-pop delay; when it fires it hides the tip and sets popped_.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kPadding = 2;      // between the border and the text
constexpr int kBelowPointer = 20;  // the tip's top below the pointer
// Window property names that Add puts on a TTF_SUBCLASS tool's window: the first holds the
// window's previous procedure, the second the tooltip that receives the relayed messages.
// Relaying_Proc reads both on every message.
constexpr const char* kSubclassProc = "Quillex.Tooltip.Proc";
constexpr const char* kSubclassTip = "Quillex.Tooltip.Owner";

// Relays the mouse messages of a TTF_SUBCLASS tool's window to its tooltip.
LRESULT CALLBACK Relaying_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC own = reinterpret_cast<WNDPROC>(GetProp(hwnd, kSubclassProc));
  HWND tip = static_cast<HWND>(GetProp(hwnd, kSubclassTip));
  // Only client mouse messages and WM_NCMOUSEMOVE are forwarded; other non-client button messages
  // reach the window untouched. The MSG carries no time or point, because Relay reads only its
  // window, message and lParam.
  if (tip && ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCMOUSEMOVE)) {
    MSG msg{hwnd, message, wparam, lparam, 0, {}};
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  // At WM_NCDESTROY the previous procedure and the properties are put back before that procedure
  // runs, so the window's own procedure handles its last message and no property outlives it.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    RemoveProp(hwnd, kSubclassProc);
    RemoveProp(hwnd, kSubclassTip);
  }
  // Without a saved procedure the message goes to DefWindowProc.
  return own ? CallWindowProc(own, hwnd, message, wparam, lparam) : DefWindowProc(hwnd, message, wparam, lparam);
}

// One registered tool, identified by the pair of owner window and id, which Find compares. rect is
// in the owner's client coordinates and is used only for tools without TTF_IDISHWND. text holds a
// copy of the given string; callback means the text is asked of the owner each time the tip shows.
struct Tool {
  UINT flags;
  HWND hwnd;
  UINT_PTR id;
  RECT rect;
  HINSTANCE instance;
  std::string text;
  bool callback;
  LPARAM lparam;
};

// Tooltip window state. Relay follows the pointer and calls Start, the show timer calls Show, and
// Hide undoes Show. current_ and shown_ are indices into tools_, so every change to tools_ must
// keep them pointing at the same tools.
class Tooltip : public Control {
 public:
  Tooltip(HWND hwnd, const CREATESTRUCT&) : Control(hwnd) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  Tool* Find(const TOOLINFO* info);
  Tool* Tool_At(HWND hwnd, POINT client);
  bool Add(const TOOLINFO* info);
  void Remove(const TOOLINFO* info);
  void Relay(const MSG* msg);
  void Start(Tool* tool, UINT delay);
  void Show();
  void Hide();
  std::string Text_Of(Tool& tool);
  SIZE Measure(const std::string& text, UINT format) const;
  UINT Text_Format() const;
  void Paint(HDC dc);
  void Fill_Info(const Tool& tool, TOOLINFO* info) const;

  // Tools in the order added; Tool_At returns the first match in this order. push_back can move
  // the elements, so Tool pointers are held only within one message, and current_ and shown_ are
  // indices.
  std::vector<Tool> tools_;
  bool active_ = true;
  // Delays in milliseconds. The defaults equal what TTDT_AUTOMATIC derives from a base of 500:
  // initial 500, auto-pop 500 × 10 = 5000, reshow 500 / 5 = 100.
  UINT initial_ = 500, autopop_ = 5000, reshow_ = 100;
  // Negative means single-line tips. Zero or more turns on word-wrapping at that width, and
  // Measure uses at least 1 pixel.
  int max_width_ = -1;
  // The tool under the pointer (an index into tools_, -1 for none), the one shown, and whether
  // the pointer must leave the tool before its tip shows again.
  int current_ = -1;
  int shown_ = -1;
  // Set by a button press over a tool or by the auto-pop timer. It is cleared only when Relay sees
  // the pointer move to a different tool or off every tool, and it is checked when the show timer
  // fires.
  bool popped_ = false;
  // Screen position of the last relayed mouse message; Show places the tip relative to it.
  POINT pointer_{};  // screen
  // Fetched by Show and painted by Paint, so a shown tip keeps its text until it is shown again.
  std::string text_;  // the text shown
};

// Linear search for the tool with the same owner window and id; a null info finds nothing. The
// returned pointer stays valid until tools_ changes.
Tool* Tooltip::Find(const TOOLINFO* info) {
  if (!info) return nullptr;
  for (Tool& t : tools_) {
    if (t.hwnd == info->hwnd && t.id == info->uId) return &t;
  }
  return nullptr;
}

// Finds the tool under a point given in hwnd's client coordinates. A TTF_IDISHWND tool matches
// when the message came from its own window, or when that window is a visible descendant of hwnd
// whose screen rectangle holds the point. Any other tool matches when hwnd is its owner and its
// rectangle holds the point.
Tool* Tooltip::Tool_At(HWND hwnd, POINT client) {
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  for (Tool& t : tools_) {
    if (t.flags & TTF_IDISHWND) {
      HWND window = reinterpret_cast<HWND>(t.id);
      if (window == hwnd) return &t;
      // A disabled control's mouse messages go to its parent, which relays them: the tool is
      // still found by its window's rectangle.
      RECT r;
      if (IsChild(hwnd, window) && IsWindowVisible(window) && GetWindowRect(window, &r) && PtInRect(&r, screen))
        return &t;
    } else if (t.hwnd == hwnd && PtInRect(&t.rect, client)) {
      return &t;
    }
  }
  return nullptr;
}

bool Tooltip::Add(const TOOLINFO* info) {
  // A null info, or a cbSize smaller than the structure less one LPARAM, is refused with FALSE.
  if (!info || info->cbSize < sizeof(TOOLINFO) - sizeof(LPARAM)) return false;
  // A second tool with the same window and id is refused, and the existing one is left unchanged.
  if (Find(info)) return false;
  Tool tool{info->uFlags, info->hwnd, info->uId, info->rect, info->hinst, {}, false, info->lParam};
  // LPSTR_TEXTCALLBACK makes a callback tool. A null pointer or a resource id leaves the text
  // empty, and Show never shows a tip with empty text.
  if (info->lpszText == LPSTR_TEXTCALLBACK)
    tool.callback = true;
  else if (info->lpszText && !IS_INTRESOURCE(info->lpszText))
    tool.text = info->lpszText;
  tools_.push_back(tool);
  // For TTF_SUBCLASS, the watched window is the tool's own window for TTF_IDISHWND tools and the
  // owner otherwise. Its current procedure and this tooltip are saved as properties and
  // Relaying_Proc is installed, so its mouse messages reach Relay without the owner sending
  // TTM_RELAYEVENT.
  if ((info->uFlags & TTF_SUBCLASS) && !GetProp(info->hwnd, kSubclassTip)) {
    HWND watched = (info->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(info->uId) : info->hwnd;
    SetProp(watched, kSubclassProc, reinterpret_cast<HANDLE>(GetWindowLongPtr(watched, GWLP_WNDPROC)));
    SetProp(watched, kSubclassTip, Window());
    SetWindowLongPtr(watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Relaying_Proc));
  }
  return true;
}

// Removes the tool named by info; an unknown tool is ignored.
void Tooltip::Remove(const TOOLINFO* info) {
  Tool* tool = Find(info);
  if (!tool) return;
  const int index = static_cast<int>(tool - tools_.data());
  // Hide also kills the show timer, so a tip pending for the removed tool never appears. TTN_POP
  // goes out while the tool is still listed.
  if (index == shown_ || index == current_) Hide();
  if (current_ == index) current_ = -1;
  tools_.erase(tools_.begin() + index);
  // Indices past the erased one shift down: with shown_ at 3, removing tool 1 leaves shown_ at 2,
  // on the same tool.
  if (current_ > index) --current_;
  if (shown_ > index) --shown_;
}

// Returns the stored text. For a callback tool it instead sends TTN_GETDISPINFO to the owner
// window and takes the text the owner fills in.
std::string Tooltip::Text_Of(Tool& tool) {
  if (!tool.callback) return tool.text;
  NMTTDISPINFO info{};
  info.lParam = tool.lparam;
  info.uFlags = tool.flags;
  // The request names the tool by its number (the window for TTF_IDISHWND tools).
  info.hdr.hwndFrom = Window();
  info.hdr.idFrom = tool.id;
  info.hdr.code = TTN_GETDISPINFO;
  SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
  // The owner's handler may destroy the tooltip; then the text is empty.
  if (!Alive()) return {};
  // A returned pointer wins unless it is the callback marker or a resource id. Otherwise the
  // szText buffer is used, with its last byte forced to a terminator. Because the structure starts
  // zeroed, an owner that fills in nothing yields an empty string.
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(info.lpszText)) return info.lpszText;
  info.szText[sizeof info.szText - 1] = '\0';
  return info.szText;
}

// Measure and Paint both use this format, so the measured and the drawn text break the same way.
// TTS_NOPREFIX keeps '&' as a literal character.
UINT Tooltip::Text_Format() const {
  UINT format = DT_LEFT | DT_EXPANDTABS;
  format |= max_width_ >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
  if (Style() & TTS_NOPREFIX) format |= DT_NOPREFIX;
  return format;
}

SIZE Tooltip::Measure(const std::string& text, UINT format) const {
  HDC dc = GetDC(Window());
  HGDIOBJ old = SelectObject(dc, Font());
  // DT_CALCRECT fits the rectangle to the text, within a wrapping width of max_width_ (at least 1)
  // or, for single lines, 32767. The result excludes padding and border, which Show adds.
  RECT r{0, 0, max_width_ >= 0 ? std::max(1, max_width_) : 32767, 0};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(Window(), dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Makes tool the current one (or none) and restarts the show timer. The current tool is recorded
// even while inactive, but the timer runs only when active. A delay of 0 becomes 1 ms.
void Tooltip::Start(Tool* tool, UINT delay) {
  current_ = tool ? static_cast<int>(tool - tools_.data()) : -1;
  KillTimer(Window(), kShowTimer);
  if (tool && active_) SetTimer(Window(), kShowTimer, std::max<UINT>(delay, 1), nullptr);
}

void Tooltip::Show() {
  KillTimer(Window(), kShowTimer);
  if (current_ < 0 || !active_) return;
  HWND hwnd = Window();
  Tool& tool = tools_[static_cast<size_t>(current_)];
  // Without TTS_ALWAYSTIP the tip shows only while the tool's top-level window is the active
  // window.
  if (!(Style() & TTS_ALWAYSTIP) && GetActiveWindow() != GetAncestor(tool.hwnd, GA_ROOT)) return;
  const int index = current_;
  // Text_Of may send a notification. During it the tooltip can be destroyed, or relayed messages
  // can change current_; either way this show is dropped.
  text_ = Text_Of(tool);
  if (!Alive() || current_ != index) return;
  if (text_.empty()) return;
  const SIZE size = Measure(text_, Text_Format());
  const int border = GetSystemMetrics(SM_CXBORDER);
  // Padding and border are added on both sides: text of 100 × 13 with a 1-pixel border gives 100 +
  // 2 × 3 = 106 by 19.
  const int width = size.cx + 2 * (kPadding + border), height = size.cy + 2 * (kPadding + border);
  // The tip starts 20 pixels below the pointer. It is kept on the screen horizontally, and placed
  // at x 0 if it is wider than the screen.
  int x = pointer_.x, y = pointer_.y + kBelowPointer;
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  x = std::max(0, std::min(x, screen_w - width));
  // A tip that would pass the bottom goes above the pointer. With pointer y 760, height 19 and a
  // 768-pixel screen, 780 + 19 > 768, so y = 760 − 19 − 2 = 739.
  if (y + height > screen_h) y = std::max(0, static_cast<int>(pointer_.y) - height - 2);
  // shown_ is set before TTN_SHOW, so the owner's handler sees the tip as shown and a Hide from it
  // takes effect.
  shown_ = index;
  SetWindowPos(hwnd, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR header{hwnd, tool.id, TTN_SHOW};
  SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
  // The auto-pop timer starts only after the notification, and only if the tooltip survived it.
  if (Alive()) SetTimer(hwnd, kPopTimer, std::max<UINT>(autopop_, 1), nullptr);
}

// Kills both timers even with nothing shown, so it also cancels a pending show. TTN_POP is sent
// only when a tip was visible.
void Tooltip::Hide() {
  HWND hwnd = Window();
  KillTimer(hwnd, kShowTimer);
  KillTimer(hwnd, kPopTimer);
  if (shown_ < 0) return;
  // The tool is copied and shown_ cleared before TTN_POP. The notification then does not depend on
  // tools_ during the owner's handler, and a nested Hide returns at once.
  const Tool tool = tools_[static_cast<size_t>(shown_)];
  shown_ = -1;
  ShowWindow(hwnd, SW_HIDE);
  NMHDR header{hwnd, tool.id, TTN_POP};
  SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
}

// Handles one relayed mouse message. It records the pointer and hides the tip on a press; on a
// move to another tool it hides the tip and restarts the show delay.
void Tooltip::Relay(const MSG* msg) {
  if (!msg || !IsWindow(msg->hwnd)) return;
  const bool non_client = msg->message >= WM_NCMOUSEMOVE && msg->message <= WM_NCMBUTTONDBLCLK;
  const bool move = msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE;
  if (!move && !(msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) && !non_client) return;
  // Client messages carry client coordinates, non-client ones screen coordinates; tools'
  // rectangles are in client coordinates (negative over the caption).
  POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  // Non-client coordinates are converted to the window's client coordinates, so one test in
  // Tool_At serves both kinds.
  if (non_client) ScreenToClient(msg->hwnd, &client);
  pointer_ = client;
  ClientToScreen(msg->hwnd, &pointer_);
  if (!move) {
    // A press hides the tip until the pointer leaves the tool.
    if (msg->message != WM_MOUSEWHEEL) {
      Hide();
      popped_ = current_ >= 0;
    }
    return;
  }
  Tool* tool = Tool_At(msg->hwnd, client);
  const int index = tool ? static_cast<int>(tool - tools_.data()) : -1;
  // Moving within the same tool, or staying off every tool, changes nothing: the delay is not
  // restarted and a popped tip stays hidden.
  if (index == current_) return;
  popped_ = false;
  // The reshow delay applies when a tip was visible at the move. With the default delays, going
  // from a shown tip on one tool to another waits 100 ms instead of 500.
  const bool was_shown = shown_ >= 0;
  Hide();
  Start(tool, was_shown ? reshow_ : initial_);
}

// Fills the client area with the info colour and frames it. text_ is drawn inset by the padding
// plus one pixel for the frame, in the same format used to measure it.
void Tooltip::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  const auto& colours = classic::Colours();
  FillRect(dc, &client, colours.info_brush);
  FrameRect(dc, &client, GetSysColorBrush(COLOR_INFOTEXT));
  HGDIOBJ old = SelectObject(dc, Font());
  SetTextColor(dc, colours.info_text);
  SetBkMode(dc, TRANSPARENT);
  RECT text = client;
  InflateRect(&text, -(kPadding + 1), -(kPadding + 1));
  DrawText(dc, text_.c_str(), static_cast<int>(text_.size()), &text, Text_Format());
  SelectObject(dc, old);
}

// Copies the stored fields back into the caller's structure. lpszText is set only for callback
// tools; for the others the caller's pointer is left as passed.
void Tooltip::Fill_Info(const Tool& tool, TOOLINFO* info) const {
  info->uFlags = tool.flags;
  info->hwnd = tool.hwnd;
  info->uId = tool.id;
  info->rect = tool.rect;
  info->hinst = tool.instance;
  info->lParam = tool.lparam;
  if (tool.callback) info->lpszText = LPSTR_TEXTCALLBACK;
}

LRESULT Tooltip::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Paint fills the whole client area, so background erasing is skipped.
    case WM_ERASEBKGND: return 1;
    // HTTRANSPARENT passes mouse messages over the tip to the window beneath it in the same
    // thread, so the tip does not take the pointer from its tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_TIMER:
      if (wparam == kShowTimer) {
        if (!popped_) Show();
      } else if (wparam == kPopTimer) {
        Hide();
        // The auto-popped tip stays hidden until the pointer moves to another tool.
        popped_ = true;
      }
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kShowTimer);
      KillTimer(hwnd, kPopTimer);
      return 0;
    case TTM_RELAYEVENT:
      Relay(reinterpret_cast<const MSG*>(lparam));
      return 0;
    case TTM_ACTIVATE:
      // Deactivating hides the tip and forgets the current tool. While inactive, Start sets no
      // timer and Show returns at once.
      active_ = wparam != 0;
      if (!active_) {
        Hide();
        current_ = -1;
      }
      return 0;
    case TTM_SETDELAYTIME: {
      // The low word is read as a signed 16-bit count of milliseconds. A negative value selects
      // defaults derived from the double-click time.
      const int time = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
      const UINT base = time < 0 ? GetDoubleClickTime() : static_cast<UINT>(time);
      switch (wparam) {
        // TTDT_AUTOMATIC derives all three delays: a base of 500 gives initial 500, auto-pop 5000
        // and reshow 100. Unknown codes change nothing.
        case TTDT_AUTOMATIC:
          initial_ = base;
          autopop_ = base * 10;
          reshow_ = base / 5;
          break;
        case TTDT_INITIAL: initial_ = base; break;
        case TTDT_AUTOPOP: autopop_ = time < 0 ? GetDoubleClickTime() * 10 : base; break;
        case TTDT_RESHOW: reshow_ = time < 0 ? GetDoubleClickTime() / 5 : base; break;
        default: break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wparam) {
        case TTDT_INITIAL: return initial_;
        case TTDT_AUTOPOP: return autopop_;
        case TTDT_RESHOW: return reshow_;
        // TTDT_AUTOMATIC and unknown codes return 0.
        default: return 0;
      }
    case TTM_ADDTOOL: return Add(reinterpret_cast<const TOOLINFO*>(lparam));
    case TTM_DELTOOL:
      Remove(reinterpret_cast<const TOOLINFO*>(lparam));
      return 0;
    case TTM_NEWTOOLRECT: {
      const auto* info = reinterpret_cast<const TOOLINFO*>(lparam);
      // Only the rectangle changes; a visible tip is not moved.
      if (Tool* tool = Find(info)) tool->rect = info->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      const auto* info = reinterpret_cast<const TOOLINFO*>(lparam);
      Tool* tool = Find(info);
      if (!tool) return 0;
      // The text is replaced under the same rules as in Add. A tip showing this tool is hidden and
      // shown again, so it refetches, remeasures and repositions; Show skips the popped_ check
      // that the show timer makes.
      tool->callback = info->lpszText == LPSTR_TEXTCALLBACK;
      tool->text = !tool->callback && info->lpszText && !IS_INTRESOURCE(info->lpszText) ? info->lpszText : "";
      if (shown_ == static_cast<int>(tool - tools_.data())) {
        Hide();
        current_ = static_cast<int>(tool - tools_.data());
        Show();
      }
      return 0;
    }
    case TTM_GETTOOLINFO: {
      auto* info = reinterpret_cast<TOOLINFO*>(lparam);
      const Tool* tool = Find(info);
      if (!tool) return FALSE;
      Fill_Info(*tool, info);
      return TRUE;
    }
    case TTM_SETTOOLINFO: {
      const auto* info = reinterpret_cast<const TOOLINFO*>(lparam);
      Tool* tool = Find(info);
      if (!tool) return 0;
      // Owner window and id are kept because Find matches on them, and the instance is kept too. A
      // visible tip is not refreshed.
      tool->flags = info->uFlags;
      tool->rect = info->rect;
      tool->lparam = info->lParam;
      tool->callback = info->lpszText == LPSTR_TEXTCALLBACK;
      tool->text = !tool->callback && info->lpszText && !IS_INTRESOURCE(info->lpszText) ? info->lpszText : "";
      return 0;
    }
    case TTM_GETTEXT: {
      auto* info = reinterpret_cast<TOOLINFO*>(lparam);
      Tool* tool = Find(info);
      // A null or callback buffer pointer returns without copying. A callback tool copies an empty
      // string.
      if (!tool || !info->lpszText || info->lpszText == LPSTR_TEXTCALLBACK) return 0;
      // The platform trusts the buffer to hold 80 characters.
      const std::string text = tool->callback ? std::string() : tool->text;
      Copy_Text(text, wparam ? wparam : 80, reinterpret_cast<LPARAM>(info->lpszText));
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
    case TTM_SETMAXTIPWIDTH: {
      const int previous = max_width_;
      // Returns the previous width. A negative width switches back to single-line tips.
      max_width_ = static_cast<int>(lparam);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH: return max_width_;
    case TTM_POP:
      Hide();
      return 0;
    case TTM_UPDATE:
      // Refreshes a visible tip by hiding it and showing the same tool again.
      if (shown_ >= 0) {
        current_ = shown_;
        Hide();
        Show();
      }
      return 0;
    case TTM_WINDOWFROMPOINT: {
      const auto* p = reinterpret_cast<const POINT*>(lparam);
      return p ? reinterpret_cast<LRESULT>(WindowFromPoint(*p)) : 0;
    }
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK Tooltip_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure<Tooltip>(hwnd, message, wparam, lparam);
}

}  // namespace controls
