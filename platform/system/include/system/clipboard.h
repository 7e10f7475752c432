#pragma once
// The clipboard, held in this process's memory. Its text is exchanged with other programs
// through the installed Clipboard_Exchange (the window system installs one that asks its
// presenter, win/presenter.h): CloseClipboard after a change of CF_TEXT offers the text, and
// GetClipboardData or IsClipboardFormatAvailable for CF_TEXT first take the text another
// program offers, if any. One thread at a time opens it; data are handed over in blocks from
// GlobalAlloc, which then belong to the clipboard.

#include <cstddef>
#include <string>

#include "base/windef.h"

constexpr UINT CF_TEXT = 1;  // single-byte text ended by a zero
constexpr UINT CF_UNICODETEXT = 13;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
size_t GlobalSize(HGLOBAL memory);
// Null on success, the block itself on failure.
HGLOBAL GlobalFree(HGLOBAL memory);

// FALSE while another thread has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block over (freeing the block it held for the format); null on
// failure, when the clipboard is not open (ERROR_CLIPBOARD_NOT_OPEN).
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The clipboard's own block for the format (not to be freed), null when none.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace sys {

// Text is Windows-1252. Calls come from the thread using the clipboard, without its lock held.
class Clipboard_Exchange {
 public:
  virtual ~Clipboard_Exchange() = default;
  // The process's CF_TEXT changed (empty: it has none now).
  virtual void Text_Set(const std::string& text) = 0;
  // The text another program offers; false when there is none, or the process's own is on offer.
  virtual bool Text_Get(std::string* text) = 0;
};
// nullptr removes it; the exchange must outlive its installation.
void Set_Clipboard_Exchange(Clipboard_Exchange* exchange);

}  // namespace sys
