// Header controls: column titles that the user resizes by their dividers and clicks.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "classes.h"
#include "classic.h"
#include "control.h"
#include "controls/header.h"

namespace controls {

namespace {

// Pixels either side of a divider that start a resize. With a grip of 4, a divider at x = 50
// answers x = 46 through 53.
constexpr int kDividerGrip = 4;  // pixels either side of a divider that start a resize
constexpr int kMargin = 6;       // between an item's edge, its text and its bitmap
// Width of the sort arrow's triangle. Sort_Arrow uses half of it (4) as its half-width, so the
// triangle is 8 pixels wide and about 5 tall.
constexpr int kArrowSize = 8;

// One column's stored state. Each field is filled only from the HDITEM members that the mask
// names. The defaults are a left-aligned string with no bitmap, and an image of -1, which
// Paint_Item treats as no image from the list.
struct Item {
  int width = 0;
  std::string text;
  int format = HDF_LEFT | HDF_STRING;
  LPARAM data = 0;
  HBITMAP bitmap = nullptr;
  int image = -1;
};

// Items are kept in display order, so an item's index is also its order, as Get reports. A divider
// drag (tracking_) and a pressed button (pressed_) each hold the mouse capture and end through
// Mouse_Up, Escape, Delete or WM_CAPTURECHANGED.
class Header : public Control {
 public:
  Header(HWND hwnd, const CREATESTRUCT&) : Control(hwnd) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // WPARAM is unsigned, so an index of -1 wraps to a huge value and fails this test like any other
  // index past the end.
  bool Valid(WPARAM index) const { return index < items_.size(); }
  // Sums the widths of the items before `index`, so the cost is linear. Left_Of(items_.size()) is
  // the total width: widths 50 and 80 give 130.
  int Left_Of(size_t index) const;
  RECT Item_Rect(size_t index) const;
  // The item under a client point, with HHT_ flags; a point within the grip of a divider
  // answers the item to its left with HHT_ONDIVIDER.
  int Hit_Test(POINT p, UINT* flags) const;

  LRESULT Insert(WPARAM index, const HDITEM* record);
  LRESULT Delete(WPARAM index);
  LRESULT Get(WPARAM index, HDITEM* record) const;
  // Applies the members of `record` the mask names, asking the parent first; false if refused.
  bool Set(WPARAM index, const HDITEM& record);
  LRESULT Layout(HDLAYOUT* layout);
  int Height() const;

  LRESULT Notify(UINT code, int item, HDITEM* record = nullptr, int button = 0);
  void Mouse_Down(LPARAM lparam, bool double_click);
  void Mouse_Move(LPARAM lparam);
  void Mouse_Up(LPARAM lparam);
  void End_Track(bool apply);

  void Paint(HDC dc);
  void Paint_Item(HDC dc, size_t index);

  std::vector<Item> items_;
  HIMAGELIST images_ = nullptr;
  // Tracking a divider: the item being resized and its width as the pointer sets it.
  int tracking_ = -1;
  int track_width_ = 0;
  // A pressed button item (HDS_BUTTONS), shown pressed while the pointer is over it.
  int pressed_ = -1;
  bool pressed_inside_ = false;
};

int Header::Left_Of(size_t index) const {
  int left = 0;
  for (size_t i = 0; i < index; ++i) left += items_[i].width;
  return left;
}

// The rectangle always spans the full client height. A zero-width item gives an empty rectangle,
// which Paint_Item skips.
RECT Header::Item_Rect(size_t index) const {
  RECT client;
  GetClientRect(Window(), &client);
  const int left = Left_Of(index);
  return RECT{left, 0, left + items_[index].width, client.bottom};
}

int Header::Hit_Test(POINT p, UINT* flags) const {
  RECT client;
  GetClientRect(Window(), &client);
  *flags = 0;
  if (p.y < 0) *flags |= HHT_ABOVE;
  if (p.y >= client.bottom) *flags |= HHT_BELOW;
  if (p.x < 0) *flags |= HHT_TOLEFT;
  if (p.x >= client.right) *flags |= HHT_TORIGHT;
  // A point outside the client area gets only its position flags and -1, before any divider or
  // item is tested.
  if (*flags) return -1;
  // Dividers first, from the right, so that a zero-width item's divider can still be reached.
  for (size_t i = items_.size(); i-- > 0;) {
    // The right edge of item i is also the divider that resizes it. With widths 50 and 80 and x =
    // 52, item 1's grip (126 to 133) misses and item 0's grip (46 to 53) hits, so the answer is
    // item 0 on its divider.
    const int right = Left_Of(i) + items_[i].width;
    if (p.x >= right - kDividerGrip && p.x < right + kDividerGrip) {
      *flags = items_[i].width == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
      return static_cast<int>(i);
    }
  }
  // Only points off every grip reach this scan. A point past the last item's right edge falls
  // through to HHT_NOWHERE.
  int left = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (p.x >= left && p.x < left + items_[i].width) {
      *flags = HHT_ONHEADER;
      return static_cast<int>(i);
    }
    left += items_[i].width;
  }
  *flags = HHT_NOWHERE;
  return -1;
}

LRESULT Header::Insert(WPARAM index, const HDITEM* record) {
  // A null record is refused with -1, and nothing is inserted.
  if (!record) return -1;
  Item item;
  // Negative widths are stored as 0. Text is copied only when the mask names it and the pointer is
  // not null.
  if (record->mask & HDI_WIDTH) item.width = std::max(0, record->cxy);
  if ((record->mask & HDI_TEXT) && record->pszText) item.text = record->pszText;
  if (record->mask & HDI_FORMAT) item.format = record->fmt;
  if (record->mask & HDI_LPARAM) item.data = record->lParam;
  if (record->mask & HDI_BITMAP) item.bitmap = record->hbm;
  if (record->mask & HDI_IMAGE) item.image = record->iImage;
  // Any index past the end appends. The return value is the index the item actually took.
  const size_t at = std::min<size_t>(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  InvalidateRect(Window(), nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT Header::Delete(WPARAM index) {
  if (!Valid(index)) return FALSE;
  // The resize is cancelled without applying its width before indices shift under it. Any pressed
  // button is forgotten for the same reason.
  if (tracking_ >= 0) End_Track(false);
  pressed_ = -1;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  InvalidateRect(Window(), nullptr, TRUE);
  return TRUE;
}

LRESULT Header::Get(WPARAM index, HDITEM* record) const {
  if (!record || !Valid(index)) return FALSE;
  const Item& item = items_[index];
  if (record->mask & HDI_WIDTH) record->cxy = item.width;
  if (record->mask & HDI_TEXT) {
    // A text request without a usable buffer fails the whole call. Members earlier in the mask,
    // such as the width, have already been written by then.
    if (!record->pszText || record->cchTextMax <= 0) return FALSE;
    Copy_Text(item.text, static_cast<WPARAM>(record->cchTextMax), reinterpret_cast<LPARAM>(record->pszText));
  }
  if (record->mask & HDI_FORMAT) record->fmt = item.format;
  if (record->mask & HDI_LPARAM) record->lParam = item.data;
  if (record->mask & HDI_BITMAP) record->hbm = item.bitmap;
  if (record->mask & HDI_IMAGE) record->iImage = item.image;
  // Items cannot be reordered, so an item's order is its index.
  if (record->mask & HDI_ORDER) record->iOrder = static_cast<int>(index);
  return TRUE;
}

bool Header::Set(WPARAM index, const HDITEM& record) {
  if (!Valid(index)) return false;
  // The parent's HDN_ITEMCHANGING handler receives a copy. The values then applied are read from
  // `record`.
  HDITEM asked = record;
  if (Notify(HDN_ITEMCHANGING, static_cast<int>(index), &asked)) return false;
  // The parent's handler may destroy the window or delete items, so both are checked again before
  // `items_[index]` is touched.
  if (!Alive() || !Valid(index)) return false;
  Item& item = items_[index];
  if (record.mask & HDI_WIDTH) item.width = std::max(0, record.cxy);
  if (record.mask & HDI_TEXT) item.text = record.pszText ? record.pszText : "";
  if (record.mask & HDI_FORMAT) item.format = record.fmt;
  if (record.mask & HDI_LPARAM) item.data = record.lParam;
  if (record.mask & HDI_BITMAP) item.bitmap = record.hbm;
  if (record.mask & HDI_IMAGE) item.image = record.iImage;
  InvalidateRect(Window(), nullptr, TRUE);
  HDITEM changed = record;
  Notify(HDN_ITEMCHANGED, static_cast<int>(index), &changed);
  return true;
}

int Header::Height() const {
  HDC dc = GetDC(Window());
  HGDIOBJ old = SelectObject(dc, Font());
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(Window(), dc);
  // The row height is the font's cell height plus 6 pixels of padding.
  return metrics.tmHeight + 6;
}

LRESULT Header::Layout(HDLAYOUT* layout) {
  // Fails unless the caller supplies both the area and the position to fill.
  if (!layout || !layout->prc || !layout->pwpos) return FALSE;
  RECT& area = *layout->prc;
  // HDS_HIDDEN gives the header no height, so it takes no room.
  const int height = (Style() & HDS_HIDDEN) ? 0 : Height();
  *layout->pwpos = WINDOWPOS{Window(), nullptr, area.left, area.top, area.right - area.left, height, 0};
  // The header claims the top strip of the area, and the area shrinks below it. With area.top = 0
  // and a height of 22, the header is placed at 0 with height 22 and area.top becomes 22.
  area.top += height;
  return TRUE;
}

LRESULT Header::Notify(UINT code, int item, HDITEM* record, int button) {
  NMHEADER note{};
  note.iItem = item;
  note.iButton = button;
  note.pitem = record;
  // Returns the parent's answer. A nonzero answer to HDN_BEGINTRACK, HDN_ITEMCHANGING or HDN_TRACK
  // refuses the action in the callers.
  return Notify_Parent(Window(), code, &note.hdr);
}

void Header::Mouse_Down(LPARAM lparam, bool double_click) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  UINT flags = 0;
  const int item = Hit_Test(p, &flags);
  if (item < 0) return;
  // A divider hit wins over a button press, because Hit_Test checks dividers first.
  if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
    if (double_click) {
      Notify(HDN_DIVIDERDBLCLICK, item);
      return;
    }
    HDITEM record{};
    record.mask = HDI_WIDTH;
    record.cxy = items_[static_cast<size_t>(item)].width;
    // A nonzero answer from the parent vetoes the resize. The parent may also change `cxy`, and
    // the drag starts from that value. Alive() guards against a handler that destroyed the window.
    if (Notify(HDN_BEGINTRACK, item, &record) || !Alive()) return;
    tracking_ = item;
    track_width_ = record.cxy;
    // The capture keeps WM_MOUSEMOVE and WM_LBUTTONUP coming while the pointer leaves the control.
    SetCapture(Window());
    return;
  }
  // Without HDS_BUTTONS, a click on an item's body does nothing.
  if (!(Style() & HDS_BUTTONS)) return;
  if (double_click) {
    Notify(HDN_ITEMDBLCLICK, item);
    return;
  }
  pressed_ = item;
  pressed_inside_ = true;
  SetCapture(Window());
  InvalidateRect(Window(), nullptr, FALSE);
}

void Header::Mouse_Move(LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  if (tracking_ >= 0) {
    HDITEM record{};
    record.mask = HDI_WIDTH;
    // The new width is the pointer's x minus the item's left edge, never below 0. With the item's
    // left at 50 and x = 42, the width is 0.
    record.cxy = std::max(0, static_cast<int>(p.x) - Left_Of(static_cast<size_t>(tracking_)));
    // A parent that answers HDN_TRACK with nonzero ends the resize where it stands.
    if (Notify(HDN_TRACK, tracking_, &record)) {
      End_Track(true);
      return;
    }
    // The parent's handler may have destroyed the window or ended the track, for example by taking
    // the capture, so the state is checked again.
    if (!Alive() || tracking_ < 0) return;
    // The width accepted is the one the parent left in `record`.
    track_width_ = record.cxy;
    // With HDS_FULLDRAG the width is applied live through Set, which also sends HDN_ITEMCHANGING
    // and HDN_ITEMCHANGED. Otherwise the width is applied only when the track ends.
    if (Style() & HDS_FULLDRAG) Set(static_cast<WPARAM>(tracking_), record);
    return;
  }
  if (pressed_ >= 0) {
    UINT flags = 0;
    // The item counts as under the pointer only over its body. Its divider grip does not count.
    const bool inside = Hit_Test(p, &flags) == pressed_ && (flags & HHT_ONHEADER);
    if (inside != pressed_inside_) {
      pressed_inside_ = inside;
      InvalidateRect(Window(), nullptr, FALSE);
    }
  }
}

void Header::End_Track(bool apply) {
  const int item = tracking_;
  // tracking_ is cleared before ReleaseCapture. The WM_CAPTURECHANGED that the release sends then
  // finds no track and does not end it a second time.
  tracking_ = -1;
  if (GetCapture() == Window()) ReleaseCapture();
  HDITEM record{};
  record.mask = HDI_WIDTH;
  record.cxy = track_width_;
  // HDN_ENDTRACK is sent for cancelled resizes too. With `apply` false, the stored width stays as
  // it was.
  Notify(HDN_ENDTRACK, item, &record);
  // Set is skipped when the width already matches. Under HDS_FULLDRAG it usually does, so the
  // change notifications are not repeated.
  if (apply && Alive() && Valid(static_cast<WPARAM>(item)) && items_[static_cast<size_t>(item)].width != record.cxy) {
    Set(static_cast<WPARAM>(item), record);
  }
}

void Header::Mouse_Up(LPARAM lparam) {
  if (tracking_ >= 0) {
    // The release position is sent as a last HDN_TRACK. That move may itself end the track, hence
    // the second check.
    Mouse_Move(lparam);
    if (tracking_ >= 0) End_Track(true);
    return;
  }
  if (pressed_ < 0) return;
  const int item = pressed_;
  const bool inside = pressed_inside_;
  // The press is cleared before the capture is released, so the WM_CAPTURECHANGED this causes
  // finds nothing left to cancel.
  pressed_ = -1;
  if (GetCapture() == Window()) ReleaseCapture();
  InvalidateRect(Window(), nullptr, FALSE);
  // HDN_ITEMCLICK is sent only if the pointer was released over the item that was pressed.
  if (inside) Notify(HDN_ITEMCLICK, item);
}

// The triangle of a sort arrow, pointing up or down, centred in `box`.
void Sort_Arrow(HDC dc, const RECT& box, bool up) {
  // For a box from 0 to 20 the centre is 10. The up triangle has its base at cy + 2 and its tip at
  // cy - 3.
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const int half = kArrowSize / 2;
  POINT points[3];
  if (up) {
    points[0] = {cx - half, cy + half / 2};
    points[1] = {cx + half, cy + half / 2};
    points[2] = {cx, cy - half / 2 - 1};
  } else {
    points[0] = {cx - half, cy - half / 2};
    points[1] = {cx + half, cy - half / 2};
    points[2] = {cx, cy + half / 2 + 1};
  }
  // The triangle is filled with the shadow brush. The null pen leaves it without an outline.
  HGDIOBJ old_brush = SelectObject(dc, classic::Colours().shadow_brush);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, points, 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

void Header::Paint_Item(HDC dc, size_t index) {
  const Item& item = items_[index];
  const RECT whole = Item_Rect(index);
  if (whole.right <= whole.left) return;
  classic::Button_Look look;
  // An item looks pressed only while the pointer is still over it.
  look.pressed = static_cast<int>(index) == pressed_ && pressed_inside_;
  RECT content = classic::Push_Button(dc, whole, look);
  content.left += kMargin;
  content.right -= kMargin;
  // Nothing more is drawn when the margins leave no room inside the button face.
  if (content.right <= content.left) return;
  // The picture beside the text: a bitmap, an image from the list, or a sort arrow.
  int picture_width = 0, picture_height = 0;
  BITMAP bm{};
  // GetObject returning 0 for a handle counts as no bitmap. A usable bitmap wins over an
  // image-list image.
  const bool has_bitmap = (item.format & HDF_BITMAP) && item.bitmap && GetObject(item.bitmap, sizeof bm, &bm);
  // The image index must lie inside the current list. An index of -1, or any index past the count,
  // draws nothing.
  const bool has_image = !has_bitmap && (item.format & HDF_IMAGE) && images_ && item.image >= 0 &&
                         item.image < ImageList_GetImageCount(images_);
  const bool has_arrow = (item.format & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
  if (has_bitmap) {
    picture_width = bm.bmWidth;
    picture_height = bm.bmHeight;
  } else if (has_image) {
    ImageList_GetIconSize(images_, &picture_width, &picture_height);
  }
  const bool on_right = item.format & HDF_BITMAP_ON_RIGHT;
  RECT text_box = content;
  RECT picture = content;
  // A left picture takes its width from the content's left edge, and the text begins a margin
  // after it. A right picture only shrinks the text box here; its left edge is set once the text
  // is measured.
  if (picture_width > 0) {
    if (on_right) {
      text_box.right = std::max(text_box.left, text_box.right - picture_width - kMargin);
    } else {
      picture.right = std::min(content.right, content.left + picture_width);
      text_box.left = picture.right + kMargin;
    }
  }
  RECT arrow_box = content;
  if (has_arrow) {
    // The arrow takes about 10 pixels at the right edge, and the text stops a margin before it.
    // With content from 6 to 94, the arrow box starts at 84 and the text ends at 78.
    arrow_box.left = std::max(content.left, content.right - kArrowSize - 2);
    text_box.right = std::max(text_box.left, arrow_box.left - kMargin);
  }
  // Text is drawn when HDF_STRING is set, or when neither picture flag is, so a plain item always
  // shows its text.
  if ((item.format & HDF_STRING) || !(item.format & (HDF_BITMAP | HDF_IMAGE))) {
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if ((item.format & HDF_JUSTIFYMASK) == HDF_RIGHT) format |= DT_RIGHT;
    if ((item.format & HDF_JUSTIFYMASK) == HDF_CENTER) format |= DT_CENTER;
    if (on_right && picture_width > 0) {
      // The picture follows the text: measure it so the picture sits just after.
      RECT measured = text_box;
      DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
      // The picture is placed a margin after the measured end of the text, but never past the text
      // box's right edge.
      picture.left = std::min<LONG>(text_box.right, text_box.left + (measured.right - measured.left)) + kMargin;
    }
    classic::Label(dc, item.text, text_box, format, false);
  } else if (on_right) {
    // A right-hand picture with no text starts at the content's left edge.
    picture.left = content.left;
  }
  if (picture_width > 0) {
    const int y = (content.top + content.bottom - picture_height) / 2;
    // Width of the picture that fits before the content's right edge. A bitmap is clipped to it,
    // while an image-list image is drawn only when it fits whole.
    const int shown = std::min<int>(picture_width, std::max<LONG>(0, content.right - picture.left));
    if (has_bitmap) {
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, item.bitmap);
      BitBlt(dc, picture.left, y, shown, picture_height, source, 0, 0, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
    } else if (shown == picture_width) {
      ImageList_Draw(images_, item.image, dc, picture.left, y, ILD_TRANSPARENT);
    }
  }
  if (has_arrow) Sort_Arrow(dc, arrow_box, item.format & HDF_SORTUP);
}

void Header::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  const classic::Palette& colours = classic::Colours();
  HGDIOBJ old_font = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colours.text);
  for (size_t i = 0; i < items_.size(); ++i) Paint_Item(dc, i);
  // The part past the last item is an empty button face.
  RECT rest = client;
  // The blank face starts at the end of the last item, clamped to the client's right edge.
  rest.left = std::min<LONG>(client.right, Left_Of(items_.size()));
  if (rest.right > rest.left) classic::Push_Button(dc, rest, classic::Button_Look{});
  SelectObject(dc, old_font);
}

LRESULT Header::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    case HDM_GETITEMCOUNT:
      return static_cast<LRESULT>(items_.size());
    case HDM_INSERTITEM:
      return Insert(wparam, reinterpret_cast<const HDITEM*>(lparam));
    case HDM_DELETEITEM:
      return Delete(wparam);
    case HDM_GETITEM:
      return Get(wparam, reinterpret_cast<HDITEM*>(lparam));
    case HDM_SETITEM:
      // A null item pointer answers FALSE.
      return lparam && Set(wparam, *reinterpret_cast<const HDITEM*>(lparam));
    case HDM_LAYOUT:
      return Layout(reinterpret_cast<HDLAYOUT*>(lparam));
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lparam);
      if (!info) return -1;
      // The hit-test info receives both the item and the flags, and the item is also the return
      // value.
      info->iItem = Hit_Test(info->pt, &info->flags);
      return info->iItem;
    }
    case HDM_GETITEMRECT:
      if (!lparam || !Valid(wparam)) return FALSE;
      *reinterpret_cast<RECT*>(lparam) = Item_Rect(wparam);
      return TRUE;
    case HDM_SETIMAGELIST: {
      HIMAGELIST previous = images_;
      // Only the handle is kept. The previous list is returned to the caller, and neither list is
      // destroyed here.
      images_ = reinterpret_cast<HIMAGELIST>(lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(images_);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;  // painting covers the whole client area
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      UINT flags = 0;
      // The sizing cursor shows only in the client area over a divider grip. Everywhere else,
      // DefWindowProc chooses the cursor.
      if (LOWORD(lparam) == HTCLIENT && Hit_Test(p, &flags) >= 0 && (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Mouse_Down(lparam, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      Mouse_Move(lparam);
      return 0;
    case WM_LBUTTONUP:
      Mouse_Up(lparam);
      return 0;
    case WM_KEYDOWN:
      // Escape cancels a resize, keeping the width the item had.
      if (wparam == VK_ESCAPE && tracking_ >= 0) End_Track(false);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away mid-gesture: the resize stops as it stands and no click follows.
      if (reinterpret_cast<HWND>(lparam) != hwnd) {
        if (tracking_ >= 0) End_Track(false);
        if (pressed_ >= 0) {
          pressed_ = -1;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_SETFONT:
      // WM_SETFONT is answered here without reaching DefWindowProc.
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK Header_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Every message goes through Procedure<Header>.
  return Procedure<Header>(hwnd, message, wparam, lparam);
}

}  // namespace controls
