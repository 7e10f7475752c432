// Messages to and from windows of other processes. Only numbers cross a process boundary: a
// message whose parameters point into the sender's memory crosses only where the window system
// carries what they point to (WM_SETTEXT and WM_GETTEXT as text, WM_COPYDATA as bytes), and is
// refused otherwise, on both sides: the sender's call fails, and a receiver never hands an
// address from another process to a window procedure.

#include <algorithm>
#include <cstring>

#include "internal.h"

namespace win::detail {
namespace {

struct CrossingRange {
  UINT first;
  UINT last;
  Crossing crossing;
};

// Messages not listed carry numbers only (the system's private messages among them).
constexpr CrossingRange kCrossings[] = {
    {WM_CREATE, WM_CREATE, Crossing::kRefused},  // CREATESTRUCT
    {WM_SETTEXT, WM_SETTEXT, Crossing::kTextIn},
    {WM_GETTEXT, WM_GETTEXT, Crossing::kTextOut},
    {WM_SETTINGCHANGE, WM_SETTINGCHANGE, Crossing::kRefused},      // the section's name
    {WM_GETMINMAXINFO, WM_GETMINMAXINFO, Crossing::kRefused},      // MINMAXINFO
    {WM_DRAWITEM, WM_DELETEITEM, Crossing::kRefused},              // owner-draw records
    {WM_COMPAREITEM, WM_COMPAREITEM, Crossing::kRefused},          // COMPAREITEMSTRUCT
    {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, Crossing::kRefused},  // WINDOWPOS
    {WM_COPYDATA, WM_COPYDATA, Crossing::kCopyData},
    {WM_NOTIFY, WM_NOTIFY, Crossing::kRefused},                  // NMHDR and what follows it
    {WM_HELP, WM_HELP, Crossing::kRefused},                      // HELPINFO
    {WM_STYLECHANGING, WM_STYLECHANGED, Crossing::kRefused},     // STYLESTRUCT
    {WM_NCCREATE, WM_NCCALCSIZE, Crossing::kRefused},            // CREATESTRUCT, NCCALCSIZE_PARAMS
    {WM_GETDLGCODE, WM_GETDLGCODE, Crossing::kRefused},          // MSG
    // The common controls' messages (list view, tree view, header, tab and the rest) carry
    // item records, rectangles and text buffers.
    {0x1000, 0x1FFF, Crossing::kRefused},
};

// A local reply buffer for WM_GETTEXT from another process is never larger than this.
constexpr size_t kMaxForeignText = 1 << 20;

}  // namespace

Crossing Crossing_Of(UINT message) {
  for (const auto& range : kCrossings) {
    if (message >= range.first && message <= range.last) return range.crossing;
  }
  return Crossing::kNumbers;
}

bool Send_Foreign(ForeignWindows* foreign, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms,
                  LRESULT* result) {
  if (!foreign) return false;
  switch (Crossing_Of(message)) {
    case Crossing::kNumbers:
      return foreign->Send(hwnd, message, wparam, lparam, timeout_ms, result);
    case Crossing::kCopyData: {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      return data && foreign->Copy_Data(hwnd, reinterpret_cast<HWND>(wparam), *data, timeout_ms, result);
    }
    case Crossing::kTextIn: {
      std::string text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
      return foreign->Send_Text(hwnd, message, wparam, &text, timeout_ms, result);
    }
    case Crossing::kTextOut: {
      auto* buffer = reinterpret_cast<LPSTR>(lparam);
      if (!buffer || wparam == 0) {
        *result = 0;
        return true;
      }
      std::string text;
      if (!foreign->Send_Text(hwnd, message, wparam, &text, timeout_ms, result)) return false;
      size_t n = std::min(text.size(), static_cast<size_t>(wparam) - 1);
      memcpy(buffer, text.data(), n);
      buffer[n] = 0;
      *result = static_cast<LRESULT>(n);
      return true;
    }
    case Crossing::kRefused:
      return false;
  }
  return false;
}

}  // namespace win::detail

namespace win {

bool Deliver_Text_Message(HWND window, UINT message, WPARAM wparam, std::string* text, DWORD timeout_ms,
                          LRESULT* result) {
  using detail::Crossing;
  Crossing crossing = detail::Crossing_Of(message);
  if (crossing == Crossing::kTextIn) {
    return detail::Deliver_Local(window, message, wparam, reinterpret_cast<LPARAM>(text->c_str()), timeout_ms, result);
  }
  if (crossing != Crossing::kTextOut || wparam == 0) return false;
  std::string buffer(std::min<size_t>(wparam, detail::kMaxForeignText), '\0');
  LRESULT length = 0;
  bool ok = detail::Deliver_Local(window, message, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), timeout_ms,
                                  &length);
  buffer.resize(strnlen(buffer.data(), buffer.size()));
  *text = std::move(buffer);
  if (result) *result = length;
  return ok;
}

}  // namespace win
