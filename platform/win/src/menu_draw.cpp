// Menu layout and drawing in the classic look: popups with a raised frame, highlighted
// selection, check marks, radio bullets, submenu arrows, embossed grayed text and etched
// separators; menu bar items on the menu colour.

#include <algorithm>

#include "gdi/wingdi.h"
#include "menu_internal.h"

namespace win::detail {
namespace {

constexpr int kFrame = 3;          // raised edge and one pixel of face around a popup
constexpr int kSeparatorHeight = 9;
constexpr int kArrowColumn = 16;   // right of the text: the submenu arrow
constexpr int kShortcutGap = 12;   // between an item's text and its shortcut text
constexpr int kBarPadding = 7;     // each side of a menu bar item's text

HFONT Menu_Font() {
  // Shared by every menu and kept for the life of the process.
  static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

int Check_Column() {
  return GetSystemMetrics(SM_CXMENUCHECK) + 4;
}

// Splits "text\tshortcut".
std::pair<std::string, std::string> Split_Shortcut(const std::string& text) {
  size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, ""};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

// Measures with the menu font on a memory DC.
class Measure {
 public:
  Measure() : dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, Menu_Font())) {}
  ~Measure() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  int Width(const std::string& text) {
    RECT r{0, 0, 0, 0};
    DrawText(dc_, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
  }
  int Line_Height() {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    return tm.tmHeight;
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Draw_Label(HDC dc, const std::string& text, RECT r, UINT align, COLORREF colour) {
  SetTextColor(dc, colour);
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, align | DT_SINGLELINE | DT_VCENTER);
}

// A check mark seven pixels wide, three high at each column: down for three columns, then up.
void Draw_Check(HDC dc, int cx, int cy, COLORREF colour) {
  static constexpr int kDrop[7] = {0, 1, 2, 1, 0, -1, -2};
  for (int i = 0; i < 7; ++i) {
    int y = cy - 1 + kDrop[i];
    Fill(dc, RECT{cx - 3 + i, y, cx - 2 + i, y + 3}, colour);
  }
}

void Draw_Bullet(HDC dc, int cx, int cy, COLORREF colour) {
  // A disc six pixels across: rows of 2, 4, 6, 6, 4, 2.
  static constexpr int kHalf[6] = {1, 2, 3, 3, 2, 1};
  for (int row = 0; row < 6; ++row) Fill(dc, RECT{cx - kHalf[row], cy - 3 + row, cx + kHalf[row], cy - 2 + row}, colour);
}

void Draw_Arrow(HDC dc, int cx, int cy, COLORREF colour) {
  // A right-pointing triangle four pixels wide and seven high.
  for (int col = 0; col < 4; ++col) Fill(dc, RECT{cx - 2 + col, cy - 3 + col, cx - 1 + col, cy + 4 - col}, colour);
}

}  // namespace

int Item_At(const std::vector<RECT>& rects, POINT p) {
  for (size_t i = 0; i < rects.size(); ++i) {
    if (PtInRect(&rects[i], p)) return static_cast<int>(i);
  }
  return -1;
}

PopupLayout Layout_Popup(const std::vector<MenuItem>& items) {
  Measure measure;
  int item_height = std::max(measure.Line_Height() + 4, GetSystemMetrics(SM_CYMENUCHECK) + 4);
  // Columns: a break item starts a new column; each column is as wide as its widest item.
  PopupLayout layout;
  int x = kFrame, y = kFrame, bottom = kFrame;
  size_t column_start = 0;
  int column_width = 0;
  auto close_column = [&](size_t end) {
    for (size_t i = column_start; i < end; ++i) {
      layout.items[i].left = x;
      layout.items[i].right = x + column_width;
    }
    x += column_width;
    column_width = 0;
    column_start = end;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    if (i > 0 && (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
      close_column(i);
      y = kFrame;
    }
    int height = it.Is_Separator() ? kSeparatorHeight : item_height;
    int width = 0;
    if (!it.Is_Separator()) {
      auto [label, shortcut] = Split_Shortcut(it.text);
      width = Check_Column() + measure.Width(label) + kArrowColumn;
      if (!shortcut.empty()) width += kShortcutGap + measure.Width(shortcut);
    }
    column_width = std::max(column_width, width);
    layout.items.push_back(RECT{0, y, 0, y + height});
    y += height;
    bottom = std::max(bottom, y);
  }
  close_column(items.size());
  layout.size = SIZE{std::max(x + kFrame, 2 * kFrame + 40), bottom + kFrame};
  return layout;
}

std::vector<RECT> Layout_Bar(const std::vector<MenuItem>& items, int width) {
  Measure measure;
  int height = GetSystemMetrics(SM_CYMENU);
  std::vector<RECT> rects;
  int x = 0;
  for (const auto& it : items) {
    int w = it.Is_Separator() ? 0 : measure.Width(Split_Shortcut(it.text).first) + 2 * kBarPadding;
    // A single row: items past the window's right edge are cut off.
    rects.push_back(RECT{x, 0, std::min(x + w, std::max(x, width)), height});
    x += w;
  }
  return rects;
}

void Draw_Popup(HDC dc, const std::vector<MenuItem>& items, const PopupLayout& layout, int selected) {
  RECT all{0, 0, layout.size.cx, layout.size.cy};
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  HGDIOBJ old_font = SelectObject(dc, Menu_Font());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items.size() && i < layout.items.size(); ++i) {
    const MenuItem& it = items[i];
    RECT r = layout.items[i];
    if (it.Is_Separator()) {
      int mid = (r.top + r.bottom) / 2;
      Fill(dc, RECT{r.left + 1, mid - 1, r.right - 1, mid}, GetSysColor(COLOR_3DSHADOW));
      Fill(dc, RECT{r.left + 1, mid, r.right - 1, mid + 1}, GetSysColor(COLOR_3DHILIGHT));
      continue;
    }
    bool hot = static_cast<int>(i) == selected;
    bool grayed = it.state & MF_GRAYED;
    if (hot) Fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    COLORREF ink = hot ? GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT)
                       : GetSysColor(grayed ? COLOR_3DSHADOW : COLOR_MENUTEXT);
    const auto parts = Split_Shortcut(it.text);
    const std::string& label = parts.first;
    const std::string& shortcut = parts.second;
    RECT text{r.left + Check_Column(), r.top, r.right - kArrowColumn, r.bottom};
    // Grayed text is embossed: a highlight copy one pixel down and right, under the shadow.
    auto draw = [&](COLORREF colour, int offset) {
      RECT t = text;
      OffsetRect(&t, offset, offset);
      Draw_Label(dc, label, t, DT_LEFT, colour);
      if (!shortcut.empty()) Draw_Label(dc, shortcut, t, DT_RIGHT, colour);
      int cy = (r.top + r.bottom) / 2 + offset;
      int check_x = r.left + Check_Column() / 2 + offset;
      if (it.state & MFS_CHECKED) {
        if (it.type & MFT_RADIOCHECK) {
          Draw_Bullet(dc, check_x, cy, colour);
        } else {
          Draw_Check(dc, check_x, cy, colour);
        }
      }
      if (it.submenu) Draw_Arrow(dc, r.right - kArrowColumn / 2 + offset, cy, colour);
    };
    if (grayed && !hot) draw(GetSysColor(COLOR_3DHILIGHT), 1);
    draw(ink, 0);
  }
  SelectObject(dc, old_font);
}

void Draw_Bar(HDC dc, const RECT& bar, const std::vector<MenuItem>& items, int selected, BarLook look) {
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ old_font = SelectObject(dc, Menu_Font());
  SetBkMode(dc, TRANSPARENT);
  std::vector<RECT> rects = Layout_Bar(items, bar.right - bar.left);
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    if (it.Is_Separator()) continue;
    RECT r = rects[i];
    OffsetRect(&r, bar.left, bar.top);
    r.right = std::min(r.right, bar.right);
    if (static_cast<int>(i) == selected && look != BarLook::kPlain) {
      RECT edge = r;
      DrawEdge(dc, &edge, look == BarLook::kSunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    RECT text = r;
    if (static_cast<int>(i) == selected && look == BarLook::kSunken) OffsetRect(&text, 1, 1);
    std::string label = Split_Shortcut(it.text).first;
    if (it.state & MF_GRAYED) {
      RECT shifted = text;
      OffsetRect(&shifted, 1, 1);
      Draw_Label(dc, label, shifted, DT_CENTER, GetSysColor(COLOR_3DHILIGHT));
      Draw_Label(dc, label, text, DT_CENTER, GetSysColor(COLOR_3DSHADOW));
    } else {
      Draw_Label(dc, label, text, DT_CENTER, GetSysColor(COLOR_MENUTEXT));
    }
  }
  SelectObject(dc, old_font);
}

}  // namespace win::detail
