#pragma once
// Shared state of the window system, in four owned parts, each behind its own lock:
// - the tree (St()): windows, their data and z-order, classes, registered messages; its lock is
//   recursive because window-data calls are made from one another under it;
// - input (In()): focus, activation, capture, the cursor, key states and the last click;
// - the screen (Scr()): its size, the desktop, the locked window, device contexts made;
// - the queue table (Queues()), and each thread's queue with its own lock.
// Lock order: the tree, then the queue table, then a queue. The input and screen locks are
// leaves: nothing else is taken while one of them is held. Window procedures, handlers and the presenter are never called with
// any of them held.
//
// Surfaces: a top-level window's surface is drawn and read only on that window's owner thread
// (device contexts over it are made there; the presenter reads it in Surface_Damaged), so its
// pixels need no lock. The tree lock guards the surface object itself.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/surface.h"
#include "win/foreign.h"
#include "win/headless.h"
#include "win/presenter.h"
#include "win/winuser.h"

namespace win::detail {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menu_id = nullptr;  // a number resource, or menu_name.c_str()
  std::string menu_name;
};

struct Queue;

struct Sent {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  std::shared_ptr<Queue> reply_to;
  LRESULT result = 0;
  bool done = false;  // guarded by reply_to->mutex
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  DWORD due;
  TIMERPROC proc;
};

struct ModalLoop {
  HWND window;
  bool ended = false;
  INT_PTR result = 0;
};

struct Queue {
  Queue();
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  DWORD thread_id = 0;
  // An eventfd written on every change a waiting thread must look at; the owner thread polls it.
  int wake_fd = -1;
  std::mutex mutex;
  // Everything below up to the thread-only part is guarded by mutex.
  uint64_t generation = 0;  // bumped on every change a waiting thread must look at
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<Sent>> incoming;
  bool quit = false;
  int quit_code = 0;
  bool alive = true;
  std::vector<Timer> timers;
  UINT_PTR next_timer_id = 0x7000;
  std::vector<ModalLoop*> modal_loops;
  // Notifications for the presenter made by other threads, run by the owner thread.
  std::vector<std::function<void(Presenter&)>> presenter_calls;
  // Thread-only.
  DWORD message_time = 0;
  POINT message_pos{};
  int send_depth = 0;
};

// The range, page and position of a standard scroll bar.
struct ScrollBar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::string text;
  HWND parent = nullptr;  // nullptr for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  RECT rect{};                 // window rectangle in the parent's client coordinates (screen for top-level)
  RECT client{};               // client rectangle in the same coordinates
  HINSTANCE instance = nullptr;
  UINT_PTR id = 0;
  HMENU menu = nullptr;
  LONG_PTR user_data = 0;
  std::vector<uint8_t> extra;
  std::shared_ptr<Queue> queue;
  bool message_only = false;
  bool destroying = false;
  bool presented = false;  // the presenter was told of it (a top-level window, not message-only)
  RECT update{};  // client coordinates
  bool erase = false;
  bool frame = false;
  bool internal_paint = false;
  uint64_t begin_paint_count = 0;
  RECT normal_rect{};
  std::unique_ptr<gdi::Surface> surface;  // top-level windows only
  RECT damage{};                          // drawn since the presenter last heard (window coordinates)
  std::map<std::string, HANDLE> props;
  ScrollBar scroll_bars[2];  // SB_HORZ, SB_VERT
};

// A device context the window system made: over a top-level window's surface (top), or over
// the desktop (top nullptr); clip is what it can reach, in surface coordinates.
struct WindowDC {
  HWND top;
  RECT clip;
};

// The window tree and classes (the state lock).
struct State {
  std::recursive_mutex mutex;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<HWND> top_levels;  // z-order, top first
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM next_atom = 0xC100;
  uint32_t next_serial = 0x100;
  ForeignWindows* foreign = nullptr;
  std::map<std::string, UINT> registered_messages;
  std::map<UINT, std::string> registered_numbers;
};

// Focus, activation, capture, the cursor and the keyboard.
struct Input {
  std::mutex mutex;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  uint8_t keys[256] = {};         // as the keyboard is now: bit 0x80 down, bit 0x01 toggled
  uint8_t synced_keys[256] = {};  // as of the last input message retrieved (GetKeyState)
  POINT cursor_pos{};
  UINT last_click_message = 0;
  HWND last_click_window = nullptr;
  DWORD last_click_time = 0;
  POINT last_click_point{};
  HWND leave_tracked = nullptr;  // told WM_MOUSELEAVE when the mouse leaves its client area
};

// The screen: its size, the desktop's surface, what LockWindowUpdate holds, device contexts.
struct Screen {
  std::mutex mutex;
  int width = 1024;
  int height = 768;
  gdi::Surface desktop{1024, 768, 0x008080};
  HWND locked = nullptr;
  gdi::Surface locked_screen;  // the screen frozen while the desktop is locked
  std::map<HDC, WindowDC> dcs;
};

// The queues of the threads that have one, by thread id.
struct QueueTable {
  std::mutex mutex;
  std::map<DWORD, std::weak_ptr<Queue>> by_thread;
};

using Lock = std::unique_lock<std::recursive_mutex>;

State& St();
Input& In();
Screen& Scr();
QueueTable& Queues();
// Runs f with a part's lock held and returns what it returns.
template <class F>
auto With_Input(F f) {
  std::lock_guard<std::mutex> lock(In().mutex);
  return f(In());
}
template <class F>
auto With_Screen(F f) {
  std::lock_guard<std::mutex> lock(Scr().mutex);
  return f(Scr());
}
POINT Cursor_Pos();
BOOL Screen_Rect(RECT* rect);  // (0, 0) to the screen's size
HWND Desktop_Handle();
Window* Find(HWND hwnd);  // state lock held
bool Is_Child_Window(const Window* w);
Window* Root(Window* w);  // the top-level window of w
bool Is_Visible_Chain(const Window* w);
bool Is_Descendant(HWND ancestor, HWND hwnd);  // hwnd == ancestor counts

// Geometry (state lock held).
POINT Client_Origin_Screen(const Window* w);  // of the parent's client area when w is top-level: (0,0)
RECT Window_Rect_Screen(const Window* w);
RECT Client_Rect_Screen(const Window* w);
RECT Frame_Insets(DWORD style, DWORD ex_style, bool has_menu, bool with_scroll_bars);
// The caption's close box in window coordinates: 2 pixels inside the frame at the top right.
RECT Close_Box(DWORD style, DWORD ex_style, int window_width);

// The tree (state lock held).
std::shared_ptr<WindowClass> Find_Class(LPCSTR name);
std::vector<HWND>& Sibling_List(Window* w);
void Unlink(Window* w);
void Link(Window* w, HWND after);  // at the top, the bottom, or below `after`
// Positions (state lock held, but for Apply_Client, which sends WM_NCCALCSIZE).
void Resize_Surface(Window* w);
void Apply_Client(HWND hwnd);
LPARAM Client_Size_Param(Window* w);
LPARAM Client_Origin_Param(Window* w);
// The presenter hears of top-level windows it was told of (Present_Window), no lock held.
void Tell_If_Top_Level(HWND hwnd, std::function<void(Presenter&)> call);
void Present_Window(HWND hwnd);

// Queues.
std::shared_ptr<Queue> Current_Queue();
void Signal(Queue& q);  // q.mutex held: wakes the owner thread to look again
void Wake(Queue& q);
void Wake_All_Queues();
bool Push_Posted(Queue& q, const MSG& msg);
// `posted`: the message was retrieved from the queue (In_Posted_Message tells the procedure).
LRESULT Call_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool posted = false);
// Removes a window and its descendants without a message (their thread has ended). State lock held.
void Remove_Silently(HWND hwnd);
void Remove_Timers(Window* w);

// The clock: the monotonic one, or the test clock moved by Advance_Clock.
void Select_Clock(bool real);

// The presenter. Tell_Presenter runs `call` with the installed presenter on q's thread: at once
// when that is the calling thread (which then holds no lock), else at that thread's next look at
// its queue. Run_Presenter_Calls makes the calls queued for q (its thread, no lock held).
void Tell_Presenter(const std::shared_ptr<Queue>& q, std::function<void(Presenter&)> call);
void Run_Presenter_Calls(Queue& q);
// Tells the presenter what the calling thread drew on its top-level surfaces since it last
// did: once a paint round is over. No lock held.
void Flush_Damage(Queue& q);

// Messages between processes (foreign_messages.cpp): how a message crosses to another process.
enum class Crossing {
  kNumbers,   // its parameters are numbers
  kTextIn,    // lParam is text for the receiver (WM_SETTEXT)
  kTextOut,   // lParam is a buffer of wParam bytes the receiver fills with text (WM_GETTEXT)
  kCopyData,  // lParam is a COPYDATASTRUCT (WM_COPYDATA)
  kRefused,   // its parameters point to data that does not cross
};
Crossing Crossing_Of(UINT message);
// Sends to a window of another process through the transport, by the message's crossing.
bool Send_Foreign(ForeignWindows* foreign, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms,
                  LRESULT* result);
// Sends or posts to a window of this process from any thread, whatever the parameters.
bool Deliver_Local(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms, LRESULT* result);
bool Post_Local(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Scroll bars (scroll.cpp). Draws the window's standard scroll bars on its window DC; starts a
// gesture for a press at a screen point of one; and gives the calling thread's gesture the
// messages it takes before the window procedure (true: taken).
void Draw_Scroll_Bars(HWND hwnd, HDC window_dc);
void Start_Scroll_Gesture(HWND hwnd, int hit, POINT screen);
bool Scroll_Gesture_Message(const MSG& msg);

// The caret (caret.cpp): the blink timer's messages, painting over the caret, and its window's end.
bool Caret_Message(const MSG& msg);
void Caret_Before_Paint(HWND hwnd);
void Caret_After_Paint(HWND hwnd);
void Caret_Window_Destroyed(HWND hwnd);

// Painting.
// Adds to w's update rectangle (client coordinates, nullptr for all of it). With `children`, the
// children it covers repaint too; with `above`, the windows above w or its ancestors that overlap.
void Invalidate(Window* w, const RECT* client_rect, bool erase, bool frame, bool children, bool above = true);
void Invalidate_Frame(HWND hwnd);
bool Needs_Paint(const Window* w);
// Sends WM_PAINT; validates afterwards when the window procedure never called BeginPaint.
void Send_Paint(HWND hwnd);
bool Is_Locked(const Window* w);
gdi::Surface* Ensure_Surface(Window* top);
gdi::Surface Compose_Screen();           // desktop and top-level windows, state lock held
void Invalidate_Parent_Area(Window* w);  // the part of the parent (or nothing) that w covers
LRESULT Default_Nc_Paint(HWND hwnd);
LRESULT Default_Erase(HWND hwnd, HDC dc);
LRESULT Default_Nc_Hit_Test(HWND hwnd, POINT screen);

// Input.
void Forget_Window_Input(HWND hwnd);
void Sync_Key_State(const MSG& msg);
HWND Set_Active(HWND hwnd, bool by_click);

inline HWND To_Hwnd(uintptr_t v) {
  return reinterpret_cast<HWND>(v);
}
inline uintptr_t From_Hwnd(HWND h) {
  return reinterpret_cast<uintptr_t>(h);
}
inline int Width(const RECT& r) {
  return r.right - r.left;
}
inline int Height(const RECT& r) {
  return r.bottom - r.top;
}

}  // namespace win::detail
