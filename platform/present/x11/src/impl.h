#pragma once
// The X11 presenter's state. Xlib's headers come after the window system's: they define macros
// (None, True, Bool, Status) that must not reach other code.

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "present/x11.h"
#include "win/headless.h"
#include "win/winuser.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace present {

// One shown (or once shown) top-level window.
struct Top {
  HWND hwnd = nullptr;
  DWORD thread = 0;      // the owner thread, which gets the window's input
  ::Window window = 0;   // 0 until first shown
  Pixmap backing = 0;    // what the window shows; also the window's background, so that the
                         // server repaints exposed parts itself
  XIC ic = nullptr;      // the input method's context (dead keys, compose)
  int width = 0, height = 0;
  RECT rect{};           // screen rectangle as the display has it
  std::deque<RECT> requested;  // our own moves not yet confirmed by ConfigureNotify
  bool popup = false;    // override-redirect
  bool mapped = false;
  XImage* image = nullptr;  // shared-memory image of the window's size
  XShmSegmentInfo shm{};
};

struct Window_Facts {
  RECT rect{};
  DWORD style = 0;
  HWND owner = nullptr;
  DWORD thread = 0;
  std::string title;                // Windows-1252
  std::vector<unsigned long> icon;  // _NET_WM_ICON's data: width, height, ARGB rows; per size
};

// A cursor's pictures as X core cursors take them: 1 bit a pixel, rows of whole bytes, least
// significant bit first; `source` set where the pixel is light, `mask` where it shows.
struct Cursor_Bits {
  int width = 0, height = 0;
  POINT hotspot{};
  std::vector<unsigned char> source, mask;
};

// Input read from the display, handed to the owner thread of its window.
struct Input {
  enum Kind { kMotion, kButton, kWheel, kKey, kChar, kClose, kConfigure, kFocusIn, kFocusOut } kind;
  HWND hwnd = nullptr;
  POINT window_point{};  // relative to the X window
  POINT root_point{};
  int button = 0;        // 1 left, 2 middle, 3 right; wheel: +1 up, -1 down
  bool down = false;
  int virtual_key = 0;
  char ch = 0;
  RECT rect{};           // kConfigure: the window's new screen rectangle
};

// A caption or frame drag done here when no window manager takes it.
struct Drag {
  HWND hwnd;
  LRESULT hit;
  POINT start;  // root coordinates of the press
  RECT start_rect;
};

struct X11::Impl {
  std::mutex mutex;  // guards everything below and every Xlib call
  Display* display = nullptr;
  int screen = 0;
  ::Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  bool shm = false;  // images through shared memory
  ::Window utility = 0;  // never mapped: owns the clipboard selection, receives its answers
  XIM im = nullptr;
  Time last_time = CurrentTime;
  DWORD reader = 0;  // the thread reading events, which needs no waking  // of the last input event (selection ownership needs one)

  std::map<HWND, Top> tops;
  std::map<::Window, HWND> by_window;
  struct Inbox {
    int wake_fd = -1;
    std::deque<Input> inputs;
  };
  std::map<DWORD, Inbox> inboxes;  // per thread that waits or owns windows
  std::map<HCURSOR, Cursor> cursors;  // the window system's cursors as X cursors
  Cursor current_cursor = 0;
  HWND pointer_top = nullptr;      // the window the pointer is over
  int pressed_keys[256] = {};      // virtual key pressed per X keycode (0: none or a bare character)
  bool caps_on = false;            // Caps Lock as the window system was told
  std::optional<Drag> drag;
  std::string clipboard_text;      // Windows-1252, offered while we own the selection
  bool owns_clipboard = false;

  struct Atoms {
    Atom wm_protocols, wm_delete_window, net_wm_name, utf8_string, net_wm_icon, motif_wm_hints,
        net_wm_window_type, net_wm_window_type_normal, net_wm_window_type_dialog,
        net_wm_window_type_popup_menu, net_wm_pid, net_wm_moveresize, net_supported, clipboard,
        targets, text, incr, quillex_selection;
  } atoms{};

  ~Impl();

  // All below: mutex held.
  Top* Find(HWND hwnd);
  Top* Find_Window(::Window window);
  Inbox& Inbox_Of(DWORD thread);
  void Wake(Inbox& inbox);
  // Reads what the display sent and hands it to the inboxes; wakes the threads concerned.
  void Read_Events(DWORD reader);
  void Translate(XEvent& event);
  void Translate_Key(XEvent& event, Top& top);
  void Push(const Top& top, const Input& input);
  void Wake_For_Queued();  // see Locked
  void Create_Window(Top& top, const Window_Facts& facts);
  void Set_Title(Top& top, const std::string& title);
  void Resize_Backing(Top& top, int width, int height);
  void Free_Image(Top& top);
  bool Ensure_Image(Top& top);
  void Put(Top& top, const gdi::Surface& surface, const RECT& rect);
  bool Wm_Supports(Atom atom);
  void Start_Wm_Move_Resize(Top& top, POINT root_point, LRESULT hit);
  void Answer_Selection_Request(const XSelectionRequestEvent& request);
};

// Holds the presenter's lock. Any Xlib call may read events into Xlib's own queue, where the
// descriptor the message loops poll no longer shows them: on release, such events wake the
// loops, whose next Descriptor_Ready reads them.
class Locked {
 public:
  explicit Locked(X11::Impl& impl) : impl_(impl), lock_(impl.mutex) {}
  ~Locked() { impl_.Wake_For_Queued(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  X11::Impl& impl_;
  std::lock_guard<std::mutex> lock_;
};

// An icon's pictures for _NET_WM_ICON, appended to `data`; false for a handle that is no icon.
bool Append_Icon(HICON icon, std::vector<unsigned long>* data);
// A cursor's pictures; false for a stock cursor (shown by number) or a handle that is no cursor.
bool Cursor_Pictures(HCURSOR cursor, Cursor_Bits* bits);

// Keys: the virtual key of a key symbol that types no text or whose meaning is the same on every
// layout (function, editing and modifier keys, space, return, tab, keypad), 0 for others.
int Virtual_Key_Of_Symbol(KeySym symbol);

// Connections that send no pixels through shared memory may make X errors that Xlib would turn
// into an exit: they are counted here instead.
int Take_X_Errors();

}  // namespace present
