// Drives an edit control with a sequence of messages taken from the input and checks, after
// each one, what must always hold: the text's length agrees with itself, the selection lies in
// the text and never splits a line break, lines are in order inside the text, the limit holds
// for everything but WM_SETTEXT, and painting works.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/commctrl.h"
#include "gdi/wingdi.h"
#include "system/clipboard.h"

namespace {

// Reads the fuzz input front to back as a cursor; past the end every read gives 0, so a short
// input still completes every case instead of reading beyond the buffer.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The byte is taken as signed, giving -128 to 127; for example 0xFF gives -1, so messages also
  // receive negative positions and counts.
  int Small() { return static_cast<int8_t>(Byte()); }
  std::string Text() {
    // The length is the next byte modulo 32, cut down to the bytes left; for example a byte of 40
    // with only 5 bytes left gives 5 characters. The inner min keeps the subtraction from
    // wrapping.
    const size_t n = std::min<size_t>(Byte() % 32, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr int kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_DELETE, VK_INSERT};
constexpr DWORD kStyles[] = {ES_AUTOHSCROLL, 0, ES_MULTILINE | ES_AUTOVSCROLL, ES_MULTILINE, ES_MULTILINE | ES_AUTOHSCROLL,
                             ES_NUMBER | ES_AUTOHSCROLL, ES_PASSWORD | ES_AUTOHSCROLL, ES_RIGHT | ES_MULTILINE};

// `ceiling`: the most characters the message may have left (the limit, or the length before it
// when that was longer already).
void Check_Invariants(HWND edit, size_t ceiling) {
  // The buffer has one extra place for the terminating NUL, and WM_GETTEXT must report exactly the
  // length that WM_GETTEXTLENGTH gave.
  const LRESULT length = SendMessage(edit, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  Check(SendMessage(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())) == length);
  text.resize(static_cast<size_t>(length));
  Check(text.size() <= ceiling);
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  Check(start <= end && end <= text.size());
  // Neither end of the selection may sit between a carriage return and its line feed; for "a\r\nb"
  // position 2 fails.
  for (DWORD p : {start, end}) Check(!(p > 0 && p < text.size() && text[p - 1] == '\r' && text[p] == '\n'));
  const LRESULT lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
  Check(lines >= 1);
  LRESULT previous = -1;
  // Line starts must rise strictly, lie within the text, and no line may run past the text's end.
  for (LRESULT i = 0; i < lines; ++i) {
    const LRESULT index = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
    Check(index > previous || (index == previous && i == 0));
    Check(index >= 0 && index <= length);
    Check(SendMessage(edit, EM_LINELENGTH, static_cast<WPARAM>(index), 0) <= length - index);
    previous = index;
  }
  // Asking for the start of the line after the last must give -1, unless the control has a single
  // line.
  Check(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(lines), 0) == -1 || lines == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The first byte picks the style; the next two give a width of 40 to 295 and a height of 12 to
  // 111.
  const DWORD style = kStyles[in.Byte() % std::size(kStyles)];
  HWND parent = CreateWindowEx(0, WC_STATIC, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, WC_EDIT, "", WS_CHILD | WS_VISIBLE | style, 5, 5, 40 + in.Byte(),
                             12 + in.Byte() % 100, parent, nullptr, nullptr, nullptr);
  Check(edit != nullptr);
  SetFocus(edit);
  // The harness tracks the limit itself: 0x7FFFFFFE for multi-line styles and 30000 otherwise,
  // then whatever EM_LIMITTEXT sets.
  size_t limit = (style & ES_MULTILINE) ? 0x7FFFFFFE : 30000;
  for (int step = 0; step < 256 && !in.Empty(); ++step) {
    // The length before the message matters because lowering the limit below text already present
    // must not count as a breach.
    const size_t before = static_cast<size_t>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0));
    // WM_SETTEXT and undo are not held to the limit, as on the platform.
    bool unlimited = false;
    switch (in.Byte() % 16) {
      case 0: SendMessage(edit, WM_CHAR, in.Byte(), 0); break;
      case 1: SendMessage(edit, WM_KEYDOWN, static_cast<WPARAM>(kKeys[in.Byte() % std::size(kKeys)]), 0); break;
      case 2: SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(in.Small()), in.Small()); break;
      case 3: {
        const std::string text = in.Text();
        SendMessage(edit, EM_REPLACESEL, in.Byte() & 1, reinterpret_cast<LPARAM>(text.c_str()));
        break;
      }
      case 4: {
        const std::string text = in.Text();
        SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        unlimited = true;
        break;
      }
      case 5: {
        const WPARAM wanted = in.Byte() % 40;
        SendMessage(edit, EM_LIMITTEXT, wanted, 0);
        // A wanted limit of 0 is recorded as 0x7FFFFFFE, so it means no practical limit.
        limit = wanted == 0 ? 0x7FFFFFFE : wanted;
        break;
      }
      case 6: {
        // Five consecutive message numbers from WM_CUT, chosen by the byte modulo 5.
        const UINT message = WM_CUT + in.Byte() % 5;  // cut, copy, paste, clear, undo
        SendMessage(edit, message, 0, 0);
        unlimited = message == WM_UNDO;
        break;
      }
      case 7: SendMessage(edit, EM_LINESCROLL, static_cast<WPARAM>(in.Small()), in.Small()); break;
      case 8: SendMessage(edit, EM_SETREADONLY, in.Byte() & 1, 0); break;
      case 9: MoveWindow(edit, 5, 5, in.Byte(), in.Byte() % 120, TRUE); break;
      case 10: {
        char buffer[16];
        // EM_GETLINE reads the buffer's first WORD as its capacity. A room of 0 to 15 fits the
        // 16-byte buffer, and the count copied must not exceed it.
        const WORD room = static_cast<WORD>(in.Byte() % sizeof buffer);
        std::memcpy(buffer, &room, sizeof room);
        Check(SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(in.Small()), reinterpret_cast<LPARAM>(buffer)) <= room);
        break;
      }
      case 11: {
        // Casting to WORD turns negative values into large coordinates, for example -1 into
        // 0xFFFF.
        const LPARAM point = MAKELPARAM(static_cast<WORD>(in.Small()), static_cast<WORD>(in.Small()));
        SendMessage(edit, in.Byte() & 1 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0, point);
        SendMessage(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(in.Small()), 3));
        SendMessage(edit, WM_LBUTTONUP, 0, point);
        break;
      }
      case 12: SendMessage(edit, EM_POSFROMCHAR, in.Byte(), 0); break;
      case 13: SendMessage(edit, EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(in.Small()), static_cast<WORD>(in.Small()))); break;
      case 14: SendMessage(edit, WM_VSCROLL, in.Byte() % 9, 0); break;
      default: UpdateWindow(parent); break;
    }
    // For example, with a limit of 10 and 25 characters before the message, up to 25 are allowed;
    // WM_SETTEXT and undo are not checked at all.
    Check_Invariants(edit, unlimited ? SIZE_MAX : std::max(limit, before));
  }
  // A final paint is done before DestroyWindow on the parent, which also destroys the edit child.
  UpdateWindow(parent);
  DestroyWindow(parent);
  // The clipboard keeps its last block for the process's life.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  return 0;
}
