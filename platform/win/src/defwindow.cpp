// The default window procedure.

#include <algorithm>
#include <cstring>

#include "internal.h"
#include "menu_internal.h"

using namespace win::detail;
using win::Presenter;

// ---------------------------------------------------------------------------------------------
// The default window procedure

namespace {
// Per thread, the window whose close box last received a left-button press. It is cleared on any
// release, so pressing over the close box and releasing elsewhere does not close the window.
thread_local HWND t_close_pressed = nullptr;
}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Menu handling gets the message first. If Menu_Default_Proc handles it, its result is returned
  // unchanged.
  if (LRESULT result; Menu_Default_Proc(hwnd, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
      // Only a string title is stored; an integer-resource name leaves the text as it is. TRUE
      // lets creation go on.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        Lock lock(St().mutex);
        if (Window* w = Find(hwnd)) w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // When wparam is nonzero, lparam holds NCCALCSIZE_PARAMS, and rgrc[0] is turned in place
      // from the window rectangle into the client rectangle. A menu bar is counted only for a
      // top-level window that has a menu.
      RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
      if (!r) return 0;
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      RECT in = Frame_Insets(w->style, w->ex_style, !w->parent && w->menu, true);
      r->left += in.left, r->top += in.top, r->right -= in.right, r->bottom -= in.bottom;
      // Clamps the result so that a window smaller than its frame gets an empty client area rather
      // than a negative one. For example, left 10 and right 8 become right 10.
      r->right = std::max(r->left, r->right);
      r->bottom = std::max(r->top, r->bottom);
      return 0;
    }
    case WM_SETTEXT: {
      bool caption;
      {
        Lock lock(St().mutex);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        w->text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
      }
      // The lock has been released, so invalidating the frame and telling the presenter run
      // without the state lock held.
      if (caption) Invalidate_Frame(hwnd);
      Tell_If_Top_Level(hwnd, [hwnd](Presenter& p) { p.Window_Text_Changed(hwnd); });
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lparam);
      if (!buffer || wparam == 0) return 0;
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      // wparam is the buffer size including the terminator. For example, text "Hello" with wparam
      // 3 yields "He" and returns 2.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wparam) - 1);
      memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Pairing BeginPaint with EndPaint, with nothing drawn, completes the paint cycle for a
      // window that draws nothing itself.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      return Default_Nc_Paint(hwnd);
    case WM_ERASEBKGND:
      return Default_Erase(hwnd, reinterpret_cast<HDC>(wparam));
    case WM_NCACTIVATE:
      Invalidate_Frame(hwnd);
      return TRUE;
    case WM_ACTIVATE:
      // On activation of a window that is not minimized (HIWORD zero), focus moves to it unless
      // focus is already on it or on one of its descendants.
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) {
        HWND focus = GetFocus();
        if (!focus || !(focus == hwnd || IsChild(hwnd, focus))) SetFocus(hwnd);
      }
      return 0;
    case WM_NCHITTEST:
      return Default_Nc_Hit_Test(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    case WM_SETCURSOR: {
      HWND parent = GetParent(hwnd);
      // A child window lets its parent decide first; a nonzero reply from the parent ends the
      // handling here.
      if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) &&
          SendMessage(parent, WM_SETCURSOR, wparam, lparam)) {
        return TRUE;
      }
      // The hit-test code is read as signed, so negative codes compare correctly.
      auto hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
      if (hit == HTCLIENT) {
        // The client area uses the class cursor. Without one, nothing is set and FALSE is
        // returned. Every other area gets the arrow.
        auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCLP_HCURSOR));
        if (cursor) {
          SetCursor(cursor);
          return TRUE;
        }
        return FALSE;
      }
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_MOUSEACTIVATE: {
      HWND parent = GetParent(hwnd);
      if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) {
        // A child uses its parent's answer when that answer is nonzero; otherwise the window is
        // activated.
        LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wparam, lparam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      LPARAM size, origin;
      WPARAM kind;
      {
        Lock lock(St().mutex);
        Window* w = Find(hwnd);
        if (!w || !pos) return 0;
        // Sizes, origin and the minimized or maximized state are captured under the lock. WM_SIZE
        // and WM_MOVE are then sent after it is released.
        size = Client_Size_Param(w);
        origin = Client_Origin_Param(w);
        kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
      }
      if (!(pos->flags & SWP_NOSIZE)) SendMessage(hwnd, WM_SIZE, kind, size);
      if (!(pos->flags & SWP_NOMOVE)) SendMessage(hwnd, WM_MOVE, 0, origin);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wparam are masked off before the command is compared.
      switch (wparam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wparam == static_cast<WPARAM>(HTVSCROLL) || wparam == static_cast<WPARAM>(HTHSCROLL)) {
        // A press on a scroll bar starts a scroll gesture and skips close-box tracking.
        Start_Scroll_Gesture(hwnd, static_cast<int>(wparam), POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        return 0;
      }
      // The close box acts when the button is released over it.
      t_close_pressed = wparam == static_cast<WPARAM>(HTCLOSE) ? hwnd : nullptr;
      return 0;
    case WM_NCLBUTTONUP: {
      // Closes only when the release is over the close box of the same window that received the
      // press.
      bool close = wparam == static_cast<WPARAM>(HTCLOSE) && t_close_pressed == hwnd;
      t_close_pressed = nullptr;
      if (close) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lparam);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return 0;
    case WM_MOUSEWHEEL: {
      HWND parent = GetParent(hwnd);
      // The wheel passes from a child up to its parent; a window without a parent, or without
      // WS_CHILD, drops it.
      if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) return SendMessage(parent, message, wparam, lparam);
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_SETREDRAW:
      // Turning redraw back on invalidates the whole window, frame and children included; turning
      // it off does nothing here.
      if (wparam) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      return 0;
    default:
      return 0;
  }
}

