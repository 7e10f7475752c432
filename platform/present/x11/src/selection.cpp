// The clipboard bridge: the process's CF_TEXT offered to other programs as the CLIPBOARD
// selection (UTF8_STRING, STRING, TEXT), and their selection fetched when the process holds none.

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "base/codepage.h"
#include "impl.h"

#include <X11/Xatom.h>

namespace present {
namespace {

constexpr size_t kMaxSelectionBytes = size_t{64} << 20;
constexpr auto kSelectionWait = std::chrono::seconds(2);

std::string Utf8_To_Latin1(const std::string& ansi) {
  std::string out;
  for (char c : ansi) {
    auto u = static_cast<unsigned char>(c);
    out += (u >= 0x80 && u < 0xA0) ? '?' : c;  // Windows-1252's extra letters are not Latin-1
  }
  return out;
}

}  // namespace

void X11::Impl::Answer_Selection_Request(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Old clients name no property: the target's name serves.
  Atom property = request.property ? request.property : request.target;
  reply.xselection.property = 0;
  if (request.selection == atoms.clipboard && owns_clipboard) {
    if (request.target == atoms.targets) {
      Atom targets[] = {atoms.targets, atoms.utf8_string, XA_STRING, atoms.text};
      XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(targets), 4);
      reply.xselection.property = property;
    } else if (request.target == atoms.utf8_string || request.target == atoms.text || request.target == XA_STRING) {
      bool utf8 = request.target != XA_STRING;
      std::string data = utf8 ? base::Ansi_To_Utf8(clipboard_text) : Utf8_To_Latin1(clipboard_text);
      // One request carries it, or it is refused (texts this large are not copied in practice).
      size_t limit = static_cast<size_t>(std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display))) * 4 - 64;
      if (data.size() < limit) {
        XChangeProperty(display, request.requestor, property, utf8 ? atoms.utf8_string : XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        reply.xselection.property = property;
      }
    }
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

void X11::Clipboard_Text_Set(const std::string& text) {
  Locked lock(*impl_);
  Impl& x = *impl_;
  x.clipboard_text = text;
  XSetSelectionOwner(x.display, x.atoms.clipboard, x.utility, x.last_time);
  x.owns_clipboard = XGetSelectionOwner(x.display, x.atoms.clipboard) == x.utility;
}

namespace {

// Waits for an event of `type` for `window`, reading the connection meanwhile; false at the
// deadline. Other events stay queued for the message loops.
bool Wait_For(Display* display, ::Window window, int type, XEvent* event,
              std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (XCheckTypedWindowEvent(display, window, type, event)) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
    XEventsQueued(display, QueuedAfterReading);
  }
}

// Reads and deletes the property; false when it is missing. `data` gets its bytes when they are
// 8-bit items (an INCR announcement is not).
bool Take_Property(Display* display, ::Window window, Atom property, Atom* type, std::string* data) {
  int format;
  unsigned long count, after;
  unsigned char* bytes = nullptr;
  if (XGetWindowProperty(display, window, property, 0, static_cast<long>(kMaxSelectionBytes / 4), True,
                         AnyPropertyType, type, &format, &count, &after, &bytes) != Success) {
    return false;
  }
  if (!bytes) return false;
  if (format == 8) data->assign(reinterpret_cast<const char*>(bytes), count);
  XFree(bytes);
  return true;
}

}  // namespace

bool X11::Clipboard_Text_Get(std::string* text) {
  Locked lock(*impl_);
  Impl& x = *impl_;
  Display* d = x.display;
  ::Window owner = XGetSelectionOwner(d, x.atoms.clipboard);
  if (owner == 0 || owner == x.utility) return false;  // nobody's, or ours: the process's own text
  XConvertSelection(d, x.atoms.clipboard, x.atoms.utf8_string, x.atoms.quillex_selection, x.utility, x.last_time);
  XFlush(d);
  auto deadline = std::chrono::steady_clock::now() + kSelectionWait;
  XEvent event;
  bool ok = Wait_For(d, x.utility, SelectionNotify, &event, deadline) && event.xselection.property != 0;
  std::string data;
  Atom type = 0;
  if (ok) ok = Take_Property(d, x.utility, x.atoms.quillex_selection, &type, &data);
  if (ok && type == x.atoms.incr) {
    // Large texts come in pieces: each new value of the property is the next piece, an empty
    // one ends them.
    data.clear();
    for (;;) {
      XEvent change;
      do {
        ok = Wait_For(d, x.utility, PropertyNotify, &change, deadline);
      } while (ok && !(change.xproperty.atom == x.atoms.quillex_selection && change.xproperty.state == PropertyNewValue));
      std::string piece;
      if (!ok || !Take_Property(d, x.utility, x.atoms.quillex_selection, &type, &piece)) {
        ok = false;
        break;
      }
      if (piece.empty()) break;
      if (data.size() + piece.size() > kMaxSelectionBytes) {
        ok = false;
        break;
      }
      data += piece;
    }
  } else if (ok && type != x.atoms.utf8_string) {
    ok = false;
  }
  if (!ok) return false;
  *text = base::Utf8_To_Ansi(data);
  return true;
}

}  // namespace present
