#pragma once
// Drag images: one image carried over the screen by the pointer during a drag. It is drawn
// straight onto a window locked with LockWindowUpdate (or onto the desktop), with what it
// covers saved and put back at each move, so the windows below need not repaint.
//
// One drag at a time per process, on the thread that began it. The image is a copy: the list
// it came from may be destroyed once ImageList_BeginDrag returns. Every call answers FALSE
// when it does not apply (no drag begun, no image shown, a bad list or index).

#include "gdi/imagelist.h"
#include "win/winuser.h"

// Takes image `index` of `list` as the drag image; (dx, dy) is the point of the image that
// follows the pointer. Ends a drag still going.
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dx_hotspot, int dy_hotspot);
// Locks `lock` (the desktop when null) and shows the image at (x, y), in coordinates of the
// locked window's rectangle (screen coordinates for the desktop).
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
// Hides or shows the image without taking or releasing the lock.
BOOL ImageList_DragShowNolock(BOOL show);
// Hides the image and unlocks the window.
BOOL ImageList_DragLeave(HWND lock);
// Hides the image, unlocks and forgets it.
void ImageList_EndDrag();
