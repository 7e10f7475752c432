#pragma once
// Icons, cursors and bitmaps, made from a module's resources (system/resource.h) or from pixels.
//
// An icon or cursor is a pair of bitmaps as the platform keeps it: a monochrome AND mask (1 where
// the picture is transparent) and a colour image that is XORed over the screen (black where
// transparent), with a hot spot for cursors. Stock cursors (IDC_*) have no pictures: presenters
// show them by number (win::Cursor_Id). Stock icons (IDI_*) are the window system's own drawings.
//
// Loaded icons and cursors (LoadIcon, LoadCursor, LoadImage with LR_SHARED) are shared: one per
// module and name, living as long as the process, and DestroyIcon leaves them alone. Others belong
// to the caller, who destroys them. Every call is safe on any thread.

#include "base/windef.h"
#include "win/winuser.h"

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// Stock icons, given to LoadIcon with no instance.
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR const IDI_HAND = MAKEINTRESOURCE(32513);
inline LPCSTR const IDI_QUESTION = MAKEINTRESOURCE(32514);
inline LPCSTR const IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline LPCSTR const IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline LPCSTR const IDI_ERROR = IDI_HAND;
inline LPCSTR const IDI_WARNING = IDI_EXCLAMATION;
inline LPCSTR const IDI_INFORMATION = IDI_ASTERISK;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

// Bitmap resources (packed device-independent bitmaps) as colour bitmaps the caller deletes.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
inline HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  return LoadBitmap(instance, name);
}
// The icon of an RT_GROUP_ICON resource (the image nearest the system icon size), or with no
// instance a stock icon. Shared.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
inline HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  return LoadIcon(instance, name);
}
// LoadCursor is declared with the input calls in win/winuser.h: stock cursors with no instance,
// else the cursor of an RT_GROUP_CURSOR resource. Shared.

// IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR from a resource; with LR_LOADFROMFILE a bitmap from a
// PNG or .bmp file (icons and cursors come from resources only). cx, cy choose the size (0: the picture's own, or the
// system size with LR_DEFAULTSIZE); an icon of another size is scaled. LR_LOADTRANSPARENT makes
// bitmap pixels of the top-left pixel's colour the window colour, LR_LOADMAP3DCOLORS maps the
// greys to the 3-D colours, LR_MONOCHROME gives black and white, LR_SHARED shares icons and cursors.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  return LoadImage(instance, name, type, cx, cy, flags);
}

// An icon or cursor from its bitmaps (copied; the caller keeps its own). The mask may be colour
// (black and white); without a colour bitmap, a double-height monochrome mask holds both halves.
HICON CreateIconIndirect(const ICONINFO* info);
// Copies of the icon's bitmaps, which the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
// An icon or cursor from an RT_ICON/RT_CURSOR resource's bytes (checked against `size`).
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int cx, int cy, UINT flags);
// The image number an RT_GROUP_ICON/RT_GROUP_CURSOR directory names for the size, 0 when none.
int LookupIconIdFromDirectoryEx(const BYTE* directory, DWORD size, BOOL icon, int cx, int cy, UINT flags);

BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker_free, UINT flags);

namespace win {
// The size of an icon or cursor (stock cursors: the system cursor size); false for other handles.
bool Icon_Size(HICON icon, SIZE* size);
}  // namespace win
