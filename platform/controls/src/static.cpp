// Statics: text, images, frames, etched lines and owner-drawn areas.

#include "classes.h"
#include "classic.h"
#include "control.h"
#include "controls/static.h"

namespace controls {

namespace {

// The SS_TYPEMASK type picks one way of drawing. Text comes from the window text, and bitmap and
// icon handles come from STM_SETIMAGE or STM_SETICON. Paint reads the style on each call, so style
// changes need only a repaint.
class Static : public Control {
 public:
  Static(HWND hwnd, const CREATESTRUCT&) : Control(hwnd) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // The masked values are one enumeration, not separate flags, so they are compared rather than
  // tested with &.
  DWORD Type() const { return Style() & SS_TYPEMASK; }
  bool Is_Text() const {
    const DWORD t = Type();
    return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP;
  }
  void Paint(HDC dc);
  void Paint_Text(HDC dc, const RECT& client);
  void Paint_Bitmap(HDC dc, const RECT& client);
  LRESULT Set_Image(WPARAM type, HGDIOBJ image);

  HGDIOBJ bitmap_ = nullptr;
  HICON icon_ = nullptr;
};

// SS_LEFT and unknown text types wrap; SS_SIMPLE is one line; SS_LEFTNOWORDWRAP does neither.
// SS_CENTERIMAGE is applied after the type, so it overrides wrapping with one vertically centred
// line.
void Static::Paint_Text(HDC dc, const RECT& client) {
  const DWORD style = Style();
  UINT format = DT_EXPANDTABS;
  switch (Type()) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  classic::Label(dc, Window_Text(Window()), client, format, !IsWindowEnabled(Window()));
}

// Draws nothing without a bitmap or when GetObject fails. Centring can go negative: a 40 px bitmap
// in a 100 px client starts at 30, while a 140 px one starts at -20.
void Static::Paint_Bitmap(HDC dc, const RECT& client) {
  if (!bitmap_) return;
  BITMAP info{};
  if (!GetObject(bitmap_, sizeof info, &info)) return;
  int x = client.left, y = client.top;
  if (Style() & SS_CENTERIMAGE) {
    x += (client.right - client.left - info.bmWidth) / 2;
    y += (client.bottom - client.top - info.bmHeight) / 2;
  }
  DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap_), 0, x, y, info.bmWidth, info.bmHeight,
            DST_BITMAP | (IsWindowEnabled(Window()) ? DSS_NORMAL : DSS_DISABLED));
}

// Owner-drawn statics come first, then the fixed-colour types; only the rest fill with the
// parent's brush and get a sunken border and content.
void Static::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  HWND hwnd = Window();
  const DWORD type = Type();
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(Id());
    item.itemAction = ODA_DRAWENTIRE;
    // Only the disabled state is reported; the parent paints the whole client rectangle into this
    // DC.
    if (!IsWindowEnabled(hwnd)) item.itemState |= ODS_DISABLED;
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    SendMessage(Parent(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    return;
  }
  // Rectangles, frames and etched lines draw in fixed colours without asking the parent.
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_BLACKFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &client, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &client, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT); return;
    default: break;
  }
  HBRUSH background = Parent_Brush(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  // BF_ADJUST shrinks client by the border, so the text or image sits inside it.
  if (Style() & SS_SUNKEN) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (Is_Text()) {
    // The control's font is selected for the text only, and the previous one is restored.
    HGDIOBJ old_font = SelectObject(dc, Font());
    Paint_Text(dc, client);
    SelectObject(dc, old_font);
  } else if (type == SS_BITMAP) {
    Paint_Bitmap(dc, client);
  } else if (type == SS_ICON && icon_) {
    SIZE size{};
    win::Icon_Size(icon_, &size);
    int x = client.left, y = client.top;
    if (Style() & SS_CENTERIMAGE) {
      x += (client.right - client.left - size.cx) / 2;
      y += (client.bottom - client.top - size.cy) / 2;
    }
    DrawIconEx(dc, x, y, icon_, 0, 0, 0, nullptr, DI_NORMAL);
  }
}

// Returns the handle of that kind that it replaces. A null image clears without resizing, and the
// resize keeps the position. Cursors share the icon slot, and other types change nothing and
// return 0.
LRESULT Static::Set_Image(WPARAM type, HGDIOBJ image) {
  HWND hwnd = Window();
  if (type == IMAGE_BITMAP) {
    HGDIOBJ previous = bitmap_;
    bitmap_ = image;
    // A bitmap static takes the bitmap's size, unless it centres the bitmap in itself.
    BITMAP info{};
    if (image && !(Style() & SS_CENTERIMAGE) && GetObject(image, sizeof info, &info))
      SetWindowPos(hwnd, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    HICON previous = icon_;
    icon_ = reinterpret_cast<HICON>(image);
    // An icon static takes the icon's size, as a bitmap static takes the bitmap's.
    SIZE size{};
    if (icon_ && !(Style() & SS_CENTERIMAGE) && win::Icon_Size(icon_, &size))
      SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
  }
  return 0;
}

LRESULT Static::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    // DLGC_STATIC tells the dialog manager this control takes no input focus.
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY a static is not there for the mouse: clicks reach what is under it.
      return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Paint fills the background itself.
    case WM_ERASEBKGND: return 1;
    // DefWindowProc stores the text first, so the repaint shows the new text.
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProc(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      // STN_ENABLE and STN_DISABLE are sent only with SS_NOTIFY, as are the click notifications
      // below.
      if (Style() & SS_NOTIFY) Command_Parent(hwnd, wparam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_STYLECHANGED:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      if (Style() & SS_NOTIFY) Command_Parent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style() & SS_NOTIFY) Command_Parent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE: return Set_Image(wparam, reinterpret_cast<HGDIOBJ>(lparam));
    case STM_GETIMAGE:
      if (wparam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(bitmap_);
      // Icons and cursors share one slot, so either type returns it.
      return (wparam == IMAGE_ICON || wparam == IMAGE_CURSOR) ? reinterpret_cast<LRESULT>(icon_) : 0;
    // The icon handle comes in wparam, and the replaced icon is returned.
    case STM_SETICON: return Set_Image(IMAGE_ICON, reinterpret_cast<HGDIOBJ>(wparam));
    case STM_GETICON: return reinterpret_cast<LRESULT>(icon_);
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK Static_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure<Static>(hwnd, message, wparam, lparam);
}

}  // namespace controls
