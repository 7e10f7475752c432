// The non-client area: frame insets from the style, the caption and its close box, default
// non-client painting and hit testing.

#include <algorithm>

#include "gdi/wingdi.h"
#include "internal.h"
#include "win/resources.h"
#include "menu_internal.h"

namespace win::detail {

namespace {

// The icon drawn at the left of a caption with a system menu: the class's small icon, else its
// icon. Classes without one show no icon, and their system menu opens with Alt+Space only.
HICON Caption_Icon(const Window* w) {
  // A caption needs both bits of WS_CAPTION, so WS_DLGFRAME or WS_BORDER alone never yields an
  // icon. Tool windows get none even when they have a system menu, which keeps the hit test's
  // HTSYSMENU zone in step with what is painted.
  if ((w->style & WS_CAPTION) != WS_CAPTION || !(w->style & WS_SYSMENU) || (w->ex_style & WS_EX_TOOLWINDOW)) {
    return nullptr;
  }
  return w->cls->small_icon ? w->cls->small_icon : w->cls->icon;
}

}  // namespace

// Gives how far the client area lies inside the window rectangle on each side. Only one frame
// thickness is used, with thick frame taking precedence over dialog frame and dialog frame over a
// thin border. Caption and menu add to the top only; edges add to every side.
RECT Frame_Insets(DWORD style, DWORD ex_style, bool has_menu, bool with_scroll_bars) {
  int border = 0;
  if (style & WS_THICKFRAME) {
    border = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) {
    border = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_BORDER) {
    border = GetSystemMetrics(SM_CXBORDER);
  }
  RECT in{border, border, border, border};
  // For example, with a frame of 4 and a caption of 18, the top is 22 and the other sides are 4.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    in.top += GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  if (has_menu) in.top += GetSystemMetrics(SM_CYMENU);
  int edge = 0;
  if (ex_style & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (ex_style & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  // A client edge and a static edge together add both widths to each side.
  in.left += edge, in.top += edge, in.right += edge, in.bottom += edge;
  // Hit testing and AdjustWindowRectEx both pass false here, so neither counts scroll bars in
  // these insets.
  if (with_scroll_bars) {
    if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return in;
}


RECT Close_Box(DWORD style, DWORD ex_style, int window_width) {
  // The edges are masked out so that the border is the frame thickness alone. The box then sits 2
  // pixels in from the frame's right and top, in window coordinates.
  int border = Frame_Insets(style, ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, false).left;
  bool tool = ex_style & WS_EX_TOOLWINDOW;
  // Worked example with assumed metrics: SM_CYSIZE 18 and SM_CXSIZE 18 give a box 14 high and 16
  // wide. For a window 200 wide with a border of 4, right is 194 and top is 6, which gives
  // {178,6,194,20}.
  int height = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYSIZE) - 4;
  int width = tool ? height : GetSystemMetrics(SM_CXSIZE) - 2;
  int right = window_width - border - 2, top = border + 2;
  return RECT{right - width, top, right, top + height};
}


namespace {

HFONT Caption_Font() {
  // Shared by every caption and kept for the life of the process.
  static HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

void Draw_Close_Box(HDC dc, const RECT& box) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
  RECT edge = box;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The arm length leaves a 3-pixel margin on each side. For a 16x14 box, half is (14-6)/2 = 4.
  int half = (std::min(Width(box), Height(box)) - 6) / 2;
  int cx = (box.left + box.right) / 2 - 1, cy = (box.top + box.bottom) / 2 - 1;
  // Each diagonal is drawn twice, one pixel apart horizontally, so the cross is 2 pixels thick.
  // LineTo stops short of its end point, hence the +1.
  for (int d = 0; d < 2; ++d) {
    MoveToEx(dc, cx - half + d, cy - half, nullptr);
    LineTo(dc, cx + half + 1 + d, cy + half + 1);
    MoveToEx(dc, cx + half + d, cy - half, nullptr);
    LineTo(dc, cx - half - 1 + d, cy + half + 1);
  }
  SelectObject(dc, old);
}

}  // namespace

LRESULT Default_Nc_Paint(HWND hwnd) {
  DWORD style, ex;
  bool active, menu;
  std::string text;
  RECT r;
  HICON icon;
  {
    // Everything needed is copied under the lock and the drawing happens after it is released.
    // GetWindowDC goes through Make_DC, which takes the same lock itself.
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    icon = Caption_Icon(w);
    style = w->style;
    ex = w->ex_style;
    HWND top = Root(w)->handle;
    // Activity is judged on the root window, so a child's caption looks active whenever its
    // top-level window is the active one.
    active = With_Input([&](Input& in) { return in.active == top; });
    menu = !w->parent && w->menu;
    text = w->text;
    // r is in window coordinates and shrinks inward as each layer (frame, caption, menu, edges) is
    // drawn.
    r = RECT{0, 0, Width(w->rect), Height(w->rect)};
  }
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return 0;
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    int border = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
    // BF_ADJUST moves r inside the raised edge. The loop then paints the remaining frame rings one
    // pixel at a time, so a border of 4 gets two face-coloured rings.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < border; ++i) {
      FrameRect(dc, &r, face);
      InflateRect(&r, -1, -1);
    }
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int height = GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    // The bar stops one pixel short of the caption height; that last row is filled with the face
    // colour as a separator.
    RECT bar{r.left, r.top, r.right, r.top + height - 1};
    FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{r.left, bar.bottom, r.right, bar.bottom + 1};
    FillRect(dc, &line, face);
    // r has been inset by the same amount on the left and right, so Width(r) + 2 * r.left is the
    // full window width that Close_Box expects.
    if (style & WS_SYSMENU) Draw_Close_Box(dc, Close_Box(style, ex, Width(r) + 2 * r.left));
    RECT label = bar;
    label.left += 4;
    if (icon) {
      // The system menu's icon; a press on it opens the system menu (HTSYSMENU).
      int size = GetSystemMetrics(SM_CXSMICON);
      DrawIconEx(dc, bar.left + 2, bar.top + (Height(bar) - size) / 2, icon, size, size, 0, nullptr, DI_NORMAL);
      label.left += size;
    }
    // Room is kept for the close box so that the text is cut off with an ellipsis before it.
    if (style & WS_SYSMENU) label.right -= GetSystemMetrics(SM_CXSIZE) + 2;
    HGDIOBJ old_font = SelectObject(dc, Caption_Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &label,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old_font);
    r.top += height;
  }
  if (menu) {
    RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)};
    Paint_Menu_Bar(hwnd, dc, bar);
    r.top = bar.bottom;
  }
  // The edges are drawn inside what the caption and menu left, in the same order that Frame_Insets
  // stacks them.
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (style & (WS_VSCROLL | WS_HSCROLL)) Draw_Scroll_Bars(hwnd, dc);
  ReleaseDC(hwnd, dc);
  return 0;
}

LRESULT Default_Nc_Hit_Test(HWND hwnd, POINT screen) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return HTNOWHERE;
  RECT window = Window_Rect_Screen(w);
  if (!PtInRect(&window, screen)) return HTNOWHERE;
  RECT client = Client_Rect_Screen(w);
  if (PtInRect(&client, screen)) return HTCLIENT;
  // Without the edges, the outer ring is exactly the frame. Points on a client or static edge fall
  // through the later tests and end as HTBORDER.
  RECT in = Frame_Insets(w->style, w->ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, false);
  int border = in.left;
  RECT inner{window.left + border, window.top + border, window.right - border, window.bottom - border};
  if (!PtInRect(&inner, screen)) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // The top and bottom rows take precedence, so a point left of and above the inner rectangle is
    // HTTOPLEFT. Corner zones are only as deep as the frame.
    bool left = screen.x < inner.left, right = screen.x >= inner.right;
    bool top = screen.y < inner.top, bottom = screen.y >= inner.bottom;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int height = GetSystemMetrics((w->ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    // The caption band starts below the frame. The close box is tested first, then the icon zone
    // (2 pixels plus the small icon width from the inner left), and the rest is HTCAPTION.
    if (screen.y < inner.top + height) {
      RECT box = Close_Box(w->style, w->ex_style, Width(window));
      OffsetRect(&box, window.left, window.top);
      if ((w->style & WS_SYSMENU) && PtInRect(&box, screen)) return HTCLOSE;
      if (Caption_Icon(w) && screen.x < inner.left + 2 + GetSystemMetrics(SM_CXSMICON)) return HTSYSMENU;
      return HTCAPTION;
    }
  }
  // A point right of the client area and below its bottom matches neither scroll test and falls
  // through to the later checks.
  if ((w->style & WS_VSCROLL) && screen.x >= client.right && screen.y < client.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && screen.y >= client.bottom && screen.x < client.right) return HTHSCROLL;
  // The menu band is whatever lies above the client area once the caption and scroll zones have
  // been ruled out.
  if (!w->parent && w->menu && screen.y < client.top) return HTMENU;
  return HTBORDER;
}


}  // namespace win::detail

using namespace win::detail;

// Grows a client rectangle into a window rectangle. Scroll bars are never added, and it fails only
// on a null pointer.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  RECT in = Frame_Insets(style, ex_style, menu, false);
  rect->left -= in.left, rect->top -= in.top, rect->right += in.right, rect->bottom += in.bottom;
  return TRUE;
}

// Same as AdjustWindowRectEx with no extended style.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}
