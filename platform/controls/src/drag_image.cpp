// Drag images, drawn over a locked window with what they cover saved and restored.

#include <algorithm>

#include "controls/image_list.h"
#include "gdi/wingdi.h"

namespace {

// The state of the single drag in progress, shared by every ImageList_* drag call;
// ImageList_EndDrag resets it to these defaults.
struct Drag {
  HIMAGELIST image = nullptr;  // our copy: one image
  int width = 0, height = 0;
  POINT hotspot{};
  HWND lock = nullptr;  // the locked window; null while not entered
  bool entered = false;
  bool shown = false;
  POINT at{};                // where the image's top left is drawn, in the lock's coordinates
  HBITMAP saved = nullptr;   // what the image covers while it is shown
};

Drag g_drag;

HWND Lock_Target(HWND lock) { return lock ? lock : GetDesktopWindow(); }

// DCX_LOCKWINDOWUPDATE lets drawing go into a window locked by LockWindowUpdate, and DCX_WINDOW
// makes `at` relative to the whole window rather than its client area.
HDC Lock_DC() {
  return GetDCEx(Lock_Target(g_drag.lock), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
}

// Copies image `index` of `list` into a list of its own: the colours drawn on black, and the
// mask as ILD_MASK draws it (white where transparent).
HIMAGELIST Copy_Image(HIMAGELIST list, int index, int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP colours = CreateCompatibleBitmap(screen, width, height);
  HBITMAP mask = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  RECT all{0, 0, width, height};
  HGDIOBJ old = SelectObject(dc, colours);
  // Black behind the transparent drawing leaves the transparent pixels black in the colour bitmap,
  // and the mask then hides them.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
  SelectObject(dc, mask);
  ImageList_Draw(list, index, dc, 0, 0, ILD_MASK);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The bitmaps are deleted after ImageList_Add, which keeps its own copy of them.
  HIMAGELIST copy = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 0);
  ImageList_Add(copy, colours, mask);
  DeleteObject(colours);
  DeleteObject(mask);
  return copy;
}

void Hide() {
  if (!g_drag.shown) return;
  g_drag.shown = false;
  HDC dc = Lock_DC();
  HDC source = CreateCompatibleDC(dc);
  // Puts back the pixels that Show saved from under the image, at the same position.
  HGDIOBJ old = SelectObject(source, g_drag.saved);
  BitBlt(dc, g_drag.at.x, g_drag.at.y, g_drag.width, g_drag.height, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  ReleaseDC(Lock_Target(g_drag.lock), dc);
}

void Show() {
  if (g_drag.shown || !g_drag.entered) return;
  g_drag.shown = true;
  HDC dc = Lock_DC();
  // Created at the first Show of a drag and reused until ImageList_EndDrag deletes it; it has the
  // image's size, so it holds exactly the covered pixels.
  if (!g_drag.saved) g_drag.saved = CreateCompatibleBitmap(dc, g_drag.width, g_drag.height);
  HDC copy = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(copy, g_drag.saved);
  // The covered pixels are saved before the image is drawn over them.
  BitBlt(copy, 0, 0, g_drag.width, g_drag.height, dc, g_drag.at.x, g_drag.at.y, SRCCOPY);
  SelectObject(copy, old);
  DeleteDC(copy);
  ImageList_Draw(g_drag.image, 0, dc, g_drag.at.x, g_drag.at.y, ILD_TRANSPARENT);
  ReleaseDC(Lock_Target(g_drag.lock), dc);
}

}  // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dx_hotspot, int dy_hotspot) {
  int width = 0, height = 0;
  if (index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &width, &height)) {
    return FALSE;
  }
  // A drag already in progress is ended first, which releases its image, its lock and its saved
  // bitmap.
  ImageList_EndDrag();
  g_drag.image = Copy_Image(list, index, width, height);
  g_drag.width = width;
  g_drag.height = height;
  g_drag.hotspot = POINT{dx_hotspot, dy_hotspot};
  return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
  if (!g_drag.image || g_drag.entered) return FALSE;
  g_drag.lock = lock;
  g_drag.entered = true;
  // The image's top left is the point less the hotspot; example: x 100, y 50 with hotspot (8, 8)
  // draws at (92, 42).
  g_drag.at = POINT{x - g_drag.hotspot.x, y - g_drag.hotspot.y};
  // A null lock locks the desktop window.
  LockWindowUpdate(Lock_Target(lock));
  Show();
  return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
  if (!g_drag.entered) return FALSE;
  const bool was_shown = g_drag.shown;
  Hide();
  g_drag.at = POINT{x - g_drag.hotspot.x, y - g_drag.hotspot.y};
  // An image hidden through ImageList_DragShowNolock stays hidden, though its position is still
  // updated.
  if (was_shown) Show();
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
  if (!g_drag.entered) return FALSE;
  if (show) {
    Show();
  } else {
    Hide();
  }
  return TRUE;
}

BOOL ImageList_DragLeave(HWND lock) {
  // Only the window given to ImageList_DragEnter ends the lock.
  if (!g_drag.entered || lock != g_drag.lock) return FALSE;
  Hide();
  g_drag.entered = false;
  LockWindowUpdate(nullptr);
  return TRUE;
}

void ImageList_EndDrag() {
  if (g_drag.entered) ImageList_DragLeave(g_drag.lock);
  if (g_drag.image) ImageList_Destroy(g_drag.image);
  if (g_drag.saved) DeleteObject(g_drag.saved);
  g_drag = Drag{};
}
