// The X11 presenter: the connection, top-level windows and their pixels.

#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "base/codepage.h"
#include "impl.h"
#include "win/resources.h"

#include <X11/Xatom.h>

namespace present {
namespace {

// Counts X protocol errors since the last Take_X_Errors call. It is atomic because the handler
// runs on whichever thread is reading from the connection.
std::atomic<int> g_x_errors{0};

// Installed as the Xlib error handler in place of the default one, which would end the process.
// Errors are only counted, so a refused request such as a shared-memory attach leaves the program
// running, and callers learn of it through Take_X_Errors.
int Count_X_Error(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}

// The presenter whose threads' descriptors are to be closed when the threads end.
std::mutex g_instance_mutex;
// Set by Open and cleared by ~X11, both under g_instance_mutex, so a thread's farewell sees either
// a live presenter or none.
X11::Impl* g_instance = nullptr;

// Runs at thread exit. It closes the exiting thread's wake eventfd and drops its inbox. It locks
// g_instance_mutex before the presenter's mutex; ~X11 holds g_instance_mutex while destroying the
// Impl, so the Impl cannot vanish between the two locks.
struct Thread_Farewell {
  // Set only by Wait_Descriptors, so a thread that never asked for descriptors takes no lock when
  // it ends.
  bool armed = false;
  ~Thread_Farewell() {
    if (!armed) return;
    std::lock_guard instance_lock(g_instance_mutex);
    if (!g_instance) return;
    std::lock_guard lock(g_instance->mutex);
    // The key is the one Inbox_Of used when the thread first called Wait_Descriptors.
    auto found = g_instance->inboxes.find(win::Current_Thread_Id());
    if (found == g_instance->inboxes.end()) return;
    close(found->second.wake_fd);
    g_instance->inboxes.erase(found);
  }
};
// Thread-local, so each thread has its own farewell and its destructor runs once, when that thread
// ends.
thread_local Thread_Farewell t_farewell;

// The Motif hints flag that marks the decorations field as meaningful. Create_Window sends it with
// every other field zero, which asks for no decorations.
constexpr long kMwmHintsDecorations = 1L << 1;

}  // namespace

// Returns the errors counted so far and resets the count to zero. Ensure_Image calls it once to
// discard older errors and again after XSync to learn whether the attach failed.
int Take_X_Errors() {
  return g_x_errors.exchange(0);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

std::unique_ptr<X11> X11::Open(const char* display_name, std::string* error) {
  // Static, so XInitThreads runs once per process, ahead of this file's other Xlib calls. Later
  // Open calls reuse the stored result.
  static bool threads = XInitThreads() != 0;
  if (!threads) {
    *error = "Xlib cannot be used from several threads";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // An empty name is treated like a null one, so Xlib falls back to the DISPLAY variable.
  impl->display = XOpenDisplay(display_name && *display_name ? display_name : nullptr);
  if (!impl->display) {
    // The message names the display that was tried; with DISPLAY unset it shows empty quotes.
    const char* name = display_name && *display_name ? display_name : getenv("DISPLAY");
    *error = std::string("cannot open display \"") + (name ? name : "") + "\"";
    return nullptr;
  }
  XSetErrorHandler(&Count_X_Error);
  Display* d = impl->display;
  impl->screen = DefaultScreen(d);
  impl->root = RootWindow(d, impl->screen);
  impl->visual = DefaultVisual(d, impl->screen);
  impl->depth = DefaultDepth(d, impl->screen);
  // Surfaces are 0x00RRGGBB words; a 24-bit true-colour visual takes them as they are.
  if (impl->depth < 24 || impl->visual->red_mask != 0xFF0000 || impl->visual->green_mask != 0x00FF00 ||
      impl->visual->blue_mask != 0x0000FF) {
    *error = "the display shows fewer than 24-bit true colours";
    return nullptr;
  }
  int opcode, event, error_base;
  // Shared memory is used only when the server has MIT-SHM and its images are little-endian,
  // because Put copies surface words byte for byte into the shared image without swapping.
  impl->shm = XQueryExtension(d, "MIT-SHM", &opcode, &event, &error_base) && ImageByteOrder(d) == LSBFirst;
  // The order must match the fields of Impl::Atoms, because XInternAtoms writes its results into
  // that struct as if it were an array.
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_NAME",
                         "UTF8_STRING",
                         "_NET_WM_ICON",
                         "_MOTIF_WM_HINTS",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                         "_NET_WM_PID",
                         "_NET_WM_MOVERESIZE",
                         "_NET_SUPPORTED",
                         "CLIPBOARD",
                         "TARGETS",
                         "TEXT",
                         "INCR",
                         "QUILLEX_SELECTION"};
  // This catches a count mismatch between names and fields, but not a difference in their order.
  static_assert(sizeof(names) / sizeof(names[0]) == sizeof(Impl::Atoms) / sizeof(Atom));
  XInternAtoms(d, const_cast<char**>(names), static_cast<int>(sizeof(names) / sizeof(names[0])), False,
               reinterpret_cast<Atom*>(&impl->atoms));
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  // A hidden 1×1 input-only window that owns the CLIPBOARD selection and receives transfers. It
  // selects property changes, so the INCR pieces in Clipboard_Text_Get arrive as PropertyNotify
  // events.
  impl->utility = XCreateWindow(d, impl->root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                                &attributes);
  // Dead keys and compose sequences come from the input method, which needs the user's
  // character type locale (or a UTF-8 one).
  auto plain = [](const char* locale) { return !locale || !strcmp(locale, "C") || !strcmp(locale, "POSIX"); };
  // A locale the program already set is kept. With "C" or "POSIX" the environment's locale is
  // tried next, and C.UTF-8 is used when that is also plain or Xlib cannot handle it.
  if (plain(setlocale(LC_CTYPE, nullptr))) {
    if (plain(setlocale(LC_CTYPE, "")) || !XSupportsLocale()) setlocale(LC_CTYPE, "C.UTF-8");
  }
  // When either call fails, im stays null and Create_Window makes no input contexts.
  if (XSupportsLocale() && XSetLocaleModifiers("")) impl->im = XOpenIM(d, nullptr, nullptr, nullptr);
  win::Set_Screen_Size(DisplayWidth(d, impl->screen), DisplayHeight(d, impl->screen));
  {
    std::lock_guard instance_lock(g_instance_mutex);
    // The instance is published only after every check has passed; a failed Open returns earlier
    // and leaves g_instance as it was.
    g_instance = impl.get();
  }
  return std::unique_ptr<X11>(new X11(std::move(impl)));
}

X11::X11(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// g_instance is cleared and the Impl destroyed under one hold of g_instance_mutex, so no
// Thread_Farewell can reach an Impl that is being destroyed.
X11::~X11() {
  std::lock_guard instance_lock(g_instance_mutex);
  g_instance = nullptr;
  impl_.reset();
}

// display is null only when XOpenDisplay failed and Open dropped the Impl. Otherwise each window's
// resources are freed, then cursors, wake descriptors and the input method, and the display is
// closed last because every other release uses it.
X11::Impl::~Impl() {
  if (!display) return;
  for (auto& [hwnd, top] : tops) {
    Free_Image(top);
    if (top.ic) XDestroyIC(top.ic);
    if (top.window) XDestroyWindow(display, top.window);
    if (top.backing) XFreePixmap(display, top.backing);
  }
  for (auto& [id, cursor] : cursors) XFreeCursor(display, cursor);
  // Threads still running lose their wake descriptors here; their farewells later find g_instance
  // null and do nothing.
  for (auto& [thread, inbox] : inboxes) close(inbox.wake_fd);
  if (im) XCloseIM(im);
  XCloseDisplay(display);
}

// No lock is taken because display and screen do not change after Open.
int X11::Screen_Width() const {
  return DisplayWidth(impl_->display, impl_->screen);
}
int X11::Screen_Height() const {
  return DisplayHeight(impl_->display, impl_->screen);
}
bool X11::Uses_Shared_Memory() const {
  // Locked, because Ensure_Image may turn shm off at any time.
  Locked lock(*impl_);
  return impl_->shm;
}

// ---------------------------------------------------------------------------------------------
// State helpers (mutex held)

Top* X11::Impl::Find(HWND hwnd) {
  auto found = tops.find(hwnd);
  return found == tops.end() ? nullptr : &found->second;
}

// Returns null when the X window is unknown or its HWND no longer has a Top.
Top* X11::Impl::Find_Window(::Window window) {
  auto found = by_window.find(window);
  return found == by_window.end() ? nullptr : Find(found->second);
}

// Creates the inbox on first use. A negative wake_fd means no eventfd exists yet, so a failed
// eventfd call is retried on the next call. The descriptor is non-blocking, so Wake never stalls.
X11::Impl::Inbox& X11::Impl::Inbox_Of(DWORD thread) {
  Inbox& inbox = inboxes[thread];
  if (inbox.wake_fd < 0) inbox.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return inbox;
}

// Adds one to the eventfd counter, which makes the descriptor readable to the thread polling it.
// EAGAIN occurs only when the counter is full, so a wake is already pending then.
void X11::Impl::Wake(Inbox& inbox) {
  uint64_t one = 1;
  if (write(inbox.wake_fd, &one, sizeof one) < 0 && errno != EAGAIN) return;
}

// Events Xlib has already read into its queue leave the connection descriptor unreadable, so
// threads polling it would sleep through them. Every inbox is woken while the queue is not empty.
void X11::Impl::Wake_For_Queued() {
  if (XQLength(display) == 0) return;
  for (auto& [thread, inbox] : inboxes) Wake(inbox);
}

// ---------------------------------------------------------------------------------------------
// Windows

void X11::Impl::Create_Window(Top& top, const Window_Facts& facts) {
  DWORD style = facts.style;
  // A popup has WS_POPUP without both caption bits. For example, WS_POPUP|WS_BORDER counts as a
  // popup, while WS_POPUP|WS_CAPTION does not.
  top.popup = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
  // An empty or inverted rect becomes 1 pixel, because X refuses windows of zero size.
  top.width = std::max(1, static_cast<int>(top.rect.right - top.rect.left));
  top.height = std::max(1, static_cast<int>(top.rect.bottom - top.rect.top));
  XSetWindowAttributes a{};
  // Override-redirect keeps the window manager from framing or moving popups, so menus appear
  // exactly where they were placed.
  a.override_redirect = top.popup ? True : False;
  a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                 EnterWindowMask | StructureNotifyMask | FocusChangeMask;
  // On resize the server keeps the old contents anchored at the top left.
  a.bit_gravity = NorthWestGravity;
  a.colormap = DefaultColormap(display, screen);
  a.border_pixel = 0;
  top.window = XCreateWindow(display, root, top.rect.left, top.rect.top, static_cast<unsigned>(top.width),
                             static_cast<unsigned>(top.height), 0, depth, InputOutput, visual,
                             CWOverrideRedirect | CWEventMask | CWBitGravity | CWColormap | CWBorderPixel, &a);
  // Registered so that events for this X window can be traced back to its HWND through
  // Find_Window.
  by_window[top.window] = top.hwnd;
  // Makes the first backing pixmap at the window's size and sets it as the window background.
  Resize_Backing(top, top.width, top.height);
  if (im) {
    top.ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, top.window,
                       XNFocusWindow, top.window, nullptr);
    long filter = 0;
    // XGetICValues returns null on success. The events the input method needs to filter are then
    // added to the window's event mask.
    if (top.ic && !XGetICValues(top.ic, XNFilterEvents, &filter, nullptr)) {
      XSelectInput(display, top.window, a.event_mask | filter);
    }
  }
  // The window manager's close action then arrives as a client message instead of closing the
  // connection.
  XSetWMProtocols(display, top.window, &atoms.wm_delete_window, 1);
  // The window system draws frame and caption itself: the window manager is asked for none.
  long motif[5] = {kMwmHintsDecorations, 0, 0, 0, 0};
  XChangeProperty(display, top.window, atoms.motif_wm_hints, atoms.motif_wm_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  // An owner that is known but has no X window yet still makes this a dialog, but no transient
  // hint is set.
  Top* owner_top = facts.owner ? Find(facts.owner) : nullptr;
  if (owner_top && owner_top->window) XSetTransientForHint(display, top.window, owner_top->window);
  Atom type = top.popup                    ? atoms.net_wm_window_type_popup_menu
              : owner_top                  ? atoms.net_wm_window_type_dialog
                                           : atoms.net_wm_window_type_normal;
  XChangeProperty(display, top.window, atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  // Format-32 property data is passed to Xlib as longs, even on 64-bit machines.
  long pid = getpid();
  XChangeProperty(display, top.window, atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  // Where the window system put the window is where it goes; a window that cannot be resized
  // by its frame keeps its size.
  XSizeHints* size = XAllocSizeHints();
  // USPosition marks the position as chosen by the user, which window managers honour.
  size->flags = PPosition | USPosition | PSize;
  size->x = top.rect.left, size->y = top.rect.top;
  size->width = top.width, size->height = top.height;
  // Without WS_THICKFRAME, equal minimum and maximum sizes fix the window at its current size.
  if (!(style & WS_THICKFRAME)) {
    size->flags |= PMinSize | PMaxSize;
    size->min_width = size->max_width = top.width;
    size->min_height = size->max_height = top.height;
  }
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint;
  hints->input = True;
  hints->initial_state = NormalState;
  XClassHint* cls = XAllocClassHint();
  // The copy keeps res_name's storage alive until XSetWMProperties has read it.
  std::string name = program_invocation_short_name;
  cls->res_name = name.data();
  cls->res_class = const_cast<char*>("Quillex");
  XSetWMProperties(display, top.window, nullptr, nullptr, nullptr, 0, size, hints, cls);
  XFree(size);
  XFree(hints);
  XFree(cls);
  // icon is filled only by Icons_Of on showing a non-popup. It holds one width, height, pixels
  // block for each icon that converted.
  if (!facts.icon.empty()) {
    XChangeProperty(display, top.window, atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(facts.icon.data()), static_cast<int>(facts.icon.size()));
  }
  Set_Title(top, facts.title);
  // Cursor_Changed only updates windows that already exist, so a new window takes the current
  // cursor here.
  if (current_cursor) XDefineCursor(display, top.window, current_cursor);
}

// Does nothing before the X window exists; Create_Window sets the title when it makes the window.
// Both name properties get the same UTF-8 bytes.
void X11::Impl::Set_Title(Top& top, const std::string& title) {
  if (!top.window) return;
  std::string utf8 = base::Ansi_To_Utf8(title);
  for (Atom property : {atoms.net_wm_name, static_cast<Atom>(XA_WM_NAME)}) {
    XChangeProperty(display, top.window, property, atoms.utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  }
}

// The new pixmap is filled with a fixed colour, and the part it shares with the old one is copied
// over. For example, going from 200×100 to 300×80 copies 200×80. As the window background, it lets
// the server repaint exposed areas without the program.
void X11::Impl::Resize_Backing(Top& top, int width, int height) {
  Pixmap old = top.backing;
  top.backing = XCreatePixmap(display, top.window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              static_cast<unsigned>(depth));
  GC gc = DefaultGC(display, screen);
  XSetForeground(display, gc, 0xC0C0C0);
  XFillRectangle(display, top.backing, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (old) {
    // Until the window repaints at its new size it keeps what it showed.
    XCopyArea(display, old, top.backing, gc, 0, 0, static_cast<unsigned>(std::min(width, top.width)),
              static_cast<unsigned>(std::min(height, top.height)), 0, 0);
    XFreePixmap(display, old);
  }
  XSetWindowBackgroundPixmap(display, top.window, top.backing);
  top.width = width;
  top.height = height;
  // The shared image still has the old size; Ensure_Image makes a new one on the next Put.
  Free_Image(top);
}

// The server detaches first, then the XImage goes, then this process unmaps the segment.
void X11::Impl::Free_Image(Top& top) {
  if (!top.image) return;
  XShmDetach(display, &top.shm);
  XDestroyImage(top.image);  // not the shared memory, which shmdt releases
  shmdt(top.shm.shmaddr);
  top.image = nullptr;
}

// A shared-memory image of the window's size; false (and no more shared memory for this
// connection) when the server cannot attach it, as happens across machines.
bool X11::Impl::Ensure_Image(Top& top) {
  // Once shm is false it stays false for the connection, and Put uses plain XPutImage.
  if (!shm) return false;
  if (top.image) return true;
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &top.shm,
                                  static_cast<unsigned>(top.width), static_cast<unsigned>(top.height));
  if (!image) {
    shm = false;
    return false;
  }
  // The segment size is the image's row stride times its height, readable and writable only by the
  // owner.
  top.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
  if (top.shm.shmid < 0) {
    XDestroyImage(image);
    shm = false;
    return false;
  }
  top.shm.shmaddr = image->data = static_cast<char*>(shmat(top.shm.shmid, nullptr, 0));
  top.shm.readOnly = False;
  // Discards older errors so that the count read after XSync covers only the attach.
  Take_X_Errors();
  bool attached = top.shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &top.shm);
  // XSync makes the server handle the attach and report any error before the count is checked.
  if (attached) XSync(display, False);
  // Marked for removal at once: the segment goes when both sides detach, even after a crash.
  shmctl(top.shm.shmid, IPC_RMID, nullptr);
  if (!attached || Take_X_Errors() > 0) {
    if (top.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(top.shm.shmaddr);
    // The pointer is cleared so that XDestroyImage does not try to free the shared memory.
    image->data = nullptr;
    XDestroyImage(image);
    shm = false;
    return false;
  }
  top.image = image;
  return true;
}

// Sends a rectangle of the surface (window coordinates, inside both) to the backing pixmap and
// from there to the window.
void X11::Impl::Put(Top& top, const gdi::Surface& surface, const RECT& r) {
  // The rect must already lie inside both the surface and the window; callers clip it.
  int w = r.right - r.left, h = r.bottom - r.top;
  GC gc = DefaultGC(display, screen);
  if (Ensure_Image(top)) {
    for (int y = r.top; y < r.bottom; ++y) {
      // Rows go in at the image's own stride. The x offset is r.left*4 bytes because each pixel is
      // a 32-bit word.
      std::memcpy(top.image->data + static_cast<size_t>(y) * top.image->bytes_per_line + r.left * 4,
                  &surface.pixels[static_cast<size_t>(y) * surface.width + r.left], static_cast<size_t>(w) * 4);
    }
    XShmPutImage(display, top.backing, gc, top.image, r.left, r.top, r.left, r.top, static_cast<unsigned>(w),
                 static_cast<unsigned>(h), False);
  } else {
    // Fallback: the rect is copied into a tight buffer of w×h words, wrapped in a temporary 32-bit
    // image with a stride of w*4 bytes. For example, w=10 gives 40 bytes per row.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      std::memcpy(&pixels[static_cast<size_t>(y) * w], &surface.pixels[static_cast<size_t>(r.top + y) * surface.width + r.left],
                  static_cast<size_t>(w) * 4);
    }
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, w * 4);
    image->byte_order = LSBFirst;  // the words as this machine holds them; Xlib swaps if need be
    XPutImage(display, top.backing, gc, image, 0, 0, r.left, r.top, static_cast<unsigned>(w), static_cast<unsigned>(h));
    // The buffer belongs to the vector, so it is detached before XDestroyImage.
    image->data = nullptr;
    XDestroyImage(image);
  }
  // With exposures off, the server just repaints that part of the window from the backing pixmap.
  XClearArea(display, top.window, r.left, r.top, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
  // The shared image may be written again as soon as this returns: the server must be done.
  XSync(display, False);
}

// ---------------------------------------------------------------------------------------------
// The port's notifications

namespace {

// What the presenter needs to know of a window, asked before its lock is taken: the window
// system may call window procedures to answer.
bool Facts_Of(HWND hwnd, Window_Facts* facts) {
  // Fails only when GetWindowRect does. The title is cut to fit the 1024-byte buffer, and a
  // negative count gives an empty title.
  if (!GetWindowRect(hwnd, &facts->rect)) return false;
  facts->style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  facts->owner = GetWindow(hwnd, GW_OWNER);
  facts->thread = GetWindowThreadProcessId(hwnd, nullptr);
  char buffer[1024];
  int n = GetWindowText(hwnd, buffer, sizeof buffer);
  facts->title.assign(buffer, static_cast<size_t>(std::max(0, n)));
  return true;
}

// The icons the window manager shows for a window: its class's large and small icons, or the
// program's stock icon.
void Icons_Of(HWND hwnd, Window_Facts* facts) {
  auto big = reinterpret_cast<HICON>(GetClassLongPtr(hwnd, GCLP_HICON));
  auto small = reinterpret_cast<HICON>(GetClassLongPtr(hwnd, GCLP_HICONSM));
  // The stock icon is used only when the class has neither icon.
  if (!big && !small) big = LoadIcon(nullptr, IDI_APPLICATION);
  for (HICON icon : {big, small}) {
    // An icon that does not convert is skipped; each one that converts adds its own block.
    if (icon) Append_Icon(icon, &facts->icon);
  }
}

}  // namespace

// Only records the window. Its X window is made when it is first shown. The facts are gathered
// before the lock because the window system may call window procedures to answer.
void X11::Window_Created(HWND top_level) {
  Window_Facts facts;
  if (!Facts_Of(top_level, &facts)) return;
  Locked lock(*impl_);
  Top& top = impl_->tops[top_level];
  top.hwnd = top_level;
  top.thread = facts.thread;
  top.rect = facts.rect;
}

void X11::Window_Shown(HWND top_level, bool shown) {
  Window_Facts facts;
  bool known = Facts_Of(top_level, &facts);
  // The same popup rule as Create_Window: popups get no icons.
  bool popup = (facts.style & WS_POPUP) && (facts.style & WS_CAPTION) != WS_CAPTION;
  if (shown && known && !popup) Icons_Of(top_level, &facts);
  gdi::Surface* surface = win::Window_Surface(top_level);
  Locked lock(*impl_);
  Top* top = impl_->Find(top_level);
  if (!top) {
    // A window first seen when it is shown is registered here, unless its facts could not be read.
    if (!shown || !known) return;
    top = &impl_->tops[top_level];
    top->hwnd = top_level;
    top->thread = facts.thread;
  }
  Display* d = impl_->display;
  if (shown) {
    if (known) top->rect = facts.rect;
    if (!top->window) impl_->Create_Window(*top, facts);
    // The surface is drawn only when it covers the whole window; otherwise the background fill
    // shows.
    if (surface && surface->width >= top->width && surface->height >= top->height) {
      impl_->Put(*top, *surface, RECT{0, 0, top->width, top->height});
    }
    XMapRaised(d, top->window);
    top->mapped = true;
  } else if (top->window && top->mapped) {
    // Popups are simply unmapped. Managed windows are withdrawn so that the window manager also
    // drops them.
    if (top->popup) {
      XUnmapWindow(d, top->window);
    } else {
      XWithdrawWindow(d, top->window, impl_->screen);
    }
    top->mapped = false;
  }
  XFlush(d);
}

void X11::Window_Moved(HWND top_level, const RECT& r) {
  Locked lock(*impl_);
  Top* top = impl_->Find(top_level);
  if (!top) return;
  // The rect is stored even when it has not changed, but an unchanged rect sends no X request.
  bool same = top->rect.left == r.left && top->rect.top == r.top && top->rect.right == r.right &&
              top->rect.bottom == r.bottom;
  top->rect = r;
  if (!top->window || same) return;
  int width = std::max(1, static_cast<int>(r.right - r.left));
  int height = std::max(1, static_cast<int>(r.bottom - r.top));
  // A pure move keeps the backing pixmap and the shared image.
  if (width != top->width || height != top->height) impl_->Resize_Backing(*top, width, height);
  if (!top->popup) {
    top->requested.push_back(r);
    // At most 32 requested rects are kept; the oldest is dropped first.
    if (top->requested.size() > 32) top->requested.pop_front();
  }
  XMoveResizeWindow(impl_->display, top->window, r.left, r.top, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(impl_->display);
}

// Releases the window's resources and clears pointer_top and the drag when they name this window.
// The Top is erased last, because top points into the map.
void X11::Window_Destroyed(HWND top_level) {
  Locked lock(*impl_);
  Top* top = impl_->Find(top_level);
  if (!top) return;
  Display* d = impl_->display;
  impl_->Free_Image(*top);
  if (top->ic) XDestroyIC(top->ic);
  if (top->window) {
    impl_->by_window.erase(top->window);
    XDestroyWindow(d, top->window);
  }
  if (top->backing) XFreePixmap(d, top->backing);
  if (impl_->pointer_top == top_level) impl_->pointer_top = nullptr;
  if (impl_->drag && impl_->drag->hwnd == top_level) impl_->drag.reset();
  impl_->tops.erase(top_level);
  XFlush(d);
}

void X11::Window_Text_Changed(HWND top_level) {
  Window_Facts facts;
  if (!Facts_Of(top_level, &facts)) return;
  Locked lock(*impl_);
  if (Top* top = impl_->Find(top_level)) {
    impl_->Set_Title(*top, facts.title);
    XFlush(impl_->display);
  }
}

void X11::Surface_Damaged(HWND top_level, const RECT& rect) {
  // Read here, on the window's owner thread, as the window system's surface rule asks.
  gdi::Surface* surface = win::Window_Surface(top_level);
  if (!surface) return;
  Locked lock(*impl_);
  Top* top = impl_->Find(top_level);
  if (!top || !top->window) return;
  // Clips to the surface and the window. For example, rect {-5,0,500,300} with a 400×300 surface
  // and a 420×280 window gives {0,0,400,280}.
  RECT r{std::max<LONG>(0, rect.left), std::max<LONG>(0, rect.top),
         std::min<LONG>({rect.right, surface->width, top->width}),
         std::min<LONG>({rect.bottom, surface->height, top->height})};
  if (r.right <= r.left || r.bottom <= r.top) return;
  impl_->Put(*top, *surface, r);
}

namespace {

// The X font cursor that stands for a stock cursor.
unsigned Font_Cursor(int id) {
  switch (id) {
    case 32513: return 152;  // IDC_IBEAM: XC_xterm
    case 32514: return 150;  // IDC_WAIT: XC_watch
    case 32515: return 34;   // IDC_CROSS: XC_crosshair
    case 32516: return 22;   // IDC_UPARROW: XC_center_ptr
    case 32642: return 14;   // IDC_SIZENWSE: XC_bottom_right_corner
    case 32643: return 12;   // IDC_SIZENESW: XC_bottom_left_corner
    case 32644: return 108;  // IDC_SIZEWE: XC_sb_h_double_arrow
    case 32645: return 116;  // IDC_SIZENS: XC_sb_v_double_arrow
    case 32646: return 52;   // IDC_SIZEALL: XC_fleur
    case 32648: return 0;    // IDC_NO: XC_X_cursor
    case 32649: return 60;   // IDC_HAND: XC_hand2
    case 32650: return 150;  // IDC_APPSTARTING: XC_watch
    default: return 68;      // IDC_ARROW and our own cursors: XC_left_ptr
  }
}

}  // namespace

// A null cursor means the arrow. The bitmaps are read before the lock, and each HCURSOR's X cursor
// is made once and kept in cursors, where 0 means none yet. Bitmaps are preferred, and a font
// cursor stands in when they cannot be read.
void X11::Cursor_Changed(HCURSOR cursor) {
  if (!cursor) cursor = LoadCursor(nullptr, IDC_ARROW);
  int id = win::Cursor_Id(cursor);
  Cursor_Bits bits;
  bool pictures = Cursor_Pictures(cursor, &bits);
  Locked lock(*impl_);
  Impl& x = *impl_;
  Cursor& x_cursor = x.cursors[cursor];
  if (!x_cursor && pictures) {
    auto pixmap = [&](std::vector<unsigned char>& data) {
      return XCreateBitmapFromData(x.display, x.root, reinterpret_cast<char*>(data.data()),
                                   static_cast<unsigned>(bits.width), static_cast<unsigned>(bits.height));
    };
    Pixmap source = pixmap(bits.source), mask = pixmap(bits.mask);
    // Source bits show white and other mask bits black, matching the light and dark pixels chosen
    // by Cursor_Pictures.
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    x_cursor = XCreatePixmapCursor(x.display, source, mask, &white, &black, static_cast<unsigned>(bits.hotspot.x),
                                   static_cast<unsigned>(bits.hotspot.y));
    XFreePixmap(x.display, source);
    XFreePixmap(x.display, mask);
  }
  if (!x_cursor) x_cursor = XCreateFontCursor(x.display, Font_Cursor(id));
  // When the cursor is unchanged, no window is redefined and nothing is flushed.
  if (x_cursor == x.current_cursor) return;
  x.current_cursor = x_cursor;
  for (auto& [hwnd, top] : x.tops) {
    if (top.window) XDefineCursor(x.display, top.window, x_cursor);
  }
  XFlush(x.display);
}

void X11::Capture_Changed(HWND capture) {
  // The pointer is grabbed on the X window of the capture's root. Owner events stay on, so the
  // program's own windows still get their events normally. Any other case, including no capture or
  // an unknown or unmapped top, ungrabs.
  HWND root = capture ? GetAncestor(capture, GA_ROOT) : nullptr;
  Locked lock(*impl_);
  Display* d = impl_->display;
  Top* top = root ? impl_->Find(root) : nullptr;
  if (top && top->window && top->mapped) {
    // Presses outside the program's windows then come to the capturing window, as a menu needs
    // to close when the user clicks elsewhere.
    XGrabPointer(d, top->window, True,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  } else {
    XUngrabPointer(d, CurrentTime);
  }
  XFlush(d);
}

// Arms the thread's farewell and returns the connection and the thread's wake descriptor for the
// caller to poll. The first call creates the thread's inbox.
std::vector<int> X11::Wait_Descriptors() {
  t_farewell.armed = true;
  Locked lock(*impl_);
  return {ConnectionNumber(impl_->display), impl_->Inbox_Of(win::Current_Thread_Id()).wake_fd};
}

}  // namespace present
