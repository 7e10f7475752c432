/*
 * Lets a test drive an X display and a program under test. Client opens its own connection, finds
 * viewable windows directly under the root, reads their pixels and properties, and fakes pointer
 * and key input through XTest, syncing after each event. Clipboard reading and offering both go
 * through a 1x1 window that Client creates and never maps; Offer_Clipboard must come before
 * Serve_Clipboard_Until, which answers from the stored text. Tiny_Window_Manager runs a second
 * connection and a thread that maps and configures windows and records move/resize messages under
 * a mutex. Program spawns the binary with its own DISPLAY and output file, and kills and reaps it
 * on destruction.
 */
#include "x_client.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The process environment, which Program copies for the child with its DISPLAY entries replaced.
extern char** environ;

namespace xtest {

// The condition is tested before the deadline, so it runs at least once even when `seconds` is 0.
bool Eventually(const std::function<bool()>& condition, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {

// Windows of the program may go while being looked at: the request then just fails.
int Ignore_Errors(Display*, XErrorEvent*) {
  // Returning 0 lets Xlib go on, and the failing call reports through its return value:
  // XGetWindowAttributes gives 0, which Is_Alive and the window searches rely on. Xlib keeps one
  // handler per process, so this also covers the window manager's connection.
  return 0;
}

}  // namespace

Client::Client(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str())) {
  XSetErrorHandler(&Ignore_Errors);
  // own_ stays 0 when the display could not be opened. The window is the requestor of
  // Clipboard_Text and the owner in Offer_Clipboard.
  own_ = display_ ? XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0) : 0;
  if (display_) XSelectInput(display_, own_, PropertyChangeMask);
}

Client::~Client() {
  // Closing the connection also makes the server destroy own_.
  if (display_) XCloseDisplay(display_);
}

namespace {

// XQueryTree lists children in stacking order, bottom first; on failure the result is empty.
std::vector<::Window> Children_Of_Root(Display* d) {
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  std::vector<::Window> out;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

}  // namespace

::Window Client::Find_Window(const std::string& title) const {
  // Returns the first match from the bottom of the stack, or 0 when none. Unmapped windows are
  // skipped, and the title must match byte for byte. A window that disappears after the tree query
  // only makes XGetWindowAttributes fail.
  for (::Window w : Children_Of_Root(display_)) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable && Utf8_Property(w, "_NET_WM_NAME") == title) {
      return w;
    }
  }
  return 0;
}

std::vector<::Window> Client::Popups() const {
  std::vector<::Window> out;
  for (::Window w : Children_Of_Root(display_)) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable && a.override_redirect) out.push_back(w);
  }
  return out;
}

// A window that no longer exists fails with BadWindow, which is swallowed, so the call returns 0.
bool Client::Is_Alive(::Window window) const {
  XWindowAttributes a;
  return XGetWindowAttributes(display_, window, &a) != 0;
}

POINT Client::Origin(::Window window) const {
  int x = 0, y = 0;
  ::Window child;
  // If the translation fails, x and y keep their zero start.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return POINT{x, y};
}

gdi::Surface Client::Capture(::Window window) const {
  XWindowAttributes a;
  // An empty Surface means the window is gone.
  if (!XGetWindowAttributes(display_, window, &a)) return gdi::Surface();
  // XGetImage fails (null) for a window that is not viewable. That error is swallowed too, and the
  // next line returns an empty Surface.
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return gdi::Surface();
  gdi::Surface out(a.width, a.height);
  for (int y = 0; y < a.height; ++y) {
    // Only the low 24 bits are kept. For example, a pixel value of 0xFF336699 becomes 0x336699.
    for (int x = 0; x < a.width; ++x) out.Set_Pixel(x, y, static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return out;
}

std::string Client::Utf8_Property(::Window window, const char* name) const {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  // The length is in 32-bit units, so up to 256 KiB is read and anything longer is cut off. Any
  // type is accepted, but only 8-bit data is kept. A 16- or 32-bit property, or a missing one,
  // gives "".
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1 << 16, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    // For format 8, count is the number of bytes.
    if (format == 8) out.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return out;
}

bool Client::Has_Property(::Window window, const char* name) const {
  // Starting at 0 (None) means a failed request reads as absent. Asking for one unit is enough to
  // learn the type. A property of any type, even an empty one, counts as present.
  Atom type = 0;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1, False, AnyPropertyType, &type,
                     &format, &count, &after, &data);
  if (data) XFree(data);
  return type != 0;
}

std::vector<unsigned long> Client::Cardinal_Property(::Window window, const char* name) const {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  // Only CARDINAL data is asked for. A property of another type comes back without data, which
  // leaves the result empty. Up to 4 MiB is read.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands 32-bit items as longs.
    if (format == 32) out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    XFree(data);
  }
  return out;
}

void Client::Move(int x, int y) const {
  // Screen -1 means the screen the pointer is on. XSync only makes sure the server has handled the
  // event; the program reacts later, so tests check with Eventually.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
}

void Client::Button(unsigned button, bool down) const {
  XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
  XSync(display_, False);
}

// The move comes first so that the press lands at (x, y).
void Client::Click(int x, int y, unsigned button) const {
  Move(x, y);
  Button(button, true);
  Button(button, false);
}

void Client::Key(unsigned long symbol, bool down) const {
  // A symbol with no key in the current map needs Map_Spare_Key and Tap_Code instead.
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False, CurrentTime);
  XSync(display_, False);
}

void Client::Tap(unsigned long symbol) const {
  Key(symbol, true);
  Key(symbol, false);
}

// The modifier is held down across both the press and the release of `symbol`.
void Client::Tap_With(unsigned long modifier, unsigned long symbol) const {
  Key(modifier, true);
  Tap(symbol);
  Key(modifier, false);
}

void Client::Type(const std::string& text) const {
  for (char c : text) {
    // Each byte is used directly as a key symbol. Latin-1 key symbols equal their character codes;
    // for example, 'A' is 0x41, XK_A.
    KeySym symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
    KeyCode code = XKeysymToKeycode(display_, symbol);
    // Shift is added when the key's first level shows another symbol. For 'A', the key's level 0
    // is XK_a (0x61), which is not 0x41, so Shift is held. For '1', level 0 is XK_1, so no Shift
    // is used.
    bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
    if (shift) {
      Tap_With(XK_Shift_L, symbol);
    } else {
      Tap(symbol);
    }
  }
}

unsigned Client::Map_Spare_Key(unsigned long symbol) const {
  int low, high;
  XDisplayKeycodes(display_, &low, &high);
  // Scans down from the highest key code for one with no symbol and gives it `symbol` alone. Each
  // call takes a different code, since the previous one now has a symbol. Returns 0 when every
  // code is taken.
  for (int code = high; code >= low; --code) {
    if (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0) != NoSymbol) continue;
    KeySym symbols[1] = {symbol};
    XChangeKeyboardMapping(display_, code, 1, symbols, 1);
    // Syncing makes the new mapping take effect before Tap_Code sends the code.
    XSync(display_, False);
    return static_cast<unsigned>(code);
  }
  return 0;
}

void Client::Tap_Code(unsigned code) const {
  // The raw code is used without any symbol lookup, so the code from Map_Spare_Key works here.
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

// Sends the ICCCM WM_DELETE_WINDOW request. With no event mask, it goes to the client that created
// the window, and that program decides whether to close.
void Client::Close(::Window window) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &e);
  XSync(display_, False);
}

// Asks the CLIPBOARD owner to convert the selection to UTF8_STRING into XTEST_CLIPBOARD on own_. A
// property of None in the answer means there was no owner or the owner refused.
std::string Client::Clipboard_Text() const {
  Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom property = XInternAtom(display_, "XTEST_CLIPBOARD", False);
  XConvertSelection(display_, clipboard, utf8, property, own_, CurrentTime);
  XFlush(display_);
  XEvent e;
  bool answered = Eventually([&] { return XCheckTypedWindowEvent(display_, own_, SelectionNotify, &e) != 0; }, 10);
  // If this Client owns the clipboard but is not inside Serve_Clipboard_Until, nobody answers, so
  // this returns "" after 10 seconds.
  if (!answered || e.xselection.property == 0) return "";
  return Utf8_Property(own_, "XTEST_CLIPBOARD");
}

void Client::Offer_Clipboard(const std::string& utf8) {
  // The text is stored before ownership is taken, and Serve_Clipboard_Until reads it by reference.
  offered_ = utf8;
  XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), own_, CurrentTime);
  XSync(display_, False);
}

bool Client::Owns_Clipboard() const {
  // Becomes false once another client takes the selection.
  return XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False)) == own_;
}

// On each poll, every queued SelectionRequest for own_ is answered, and only then is `until`
// checked. Only UTF8_STRING gets the text. Other targets are refused, because the reply's property
// stays 0 (None). Returns false if `until` has not held after 30 seconds.
bool Client::Serve_Clipboard_Until(const std::function<bool()>& until) const {
  Atom utf8_string = XInternAtom(display_, "UTF8_STRING", False);
  const std::string& utf8 = offered_;
  return Eventually([&] {
    XEvent e;
    while (XCheckTypedWindowEvent(display_, own_, SelectionRequest, &e)) {
      XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      if (r.target == utf8_string) {
        // The whole text is written in one request to the property the requestor named.
        XChangeProperty(display_, r.requestor, r.property, utf8_string, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        reply.xselection.property = r.property;
      }
      // With no event mask, the reply goes to the client that created the requestor window.
      XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
      XFlush(display_);
    }
    return until();
  });
}

Tiny_Window_Manager::Tiny_Window_Manager(const std::string& display_name)
    : display_(XOpenDisplay(display_name.c_str())) {
  if (!display_) return;
  ::Window root = DefaultRootWindow(display_);
  // Only one client at a time can select SubstructureRedirectMask on a root. Once it holds, map
  // and configure requests of other clients come here instead of taking effect.
  XSelectInput(display_, root, SubstructureRedirectMask | SubstructureNotifyMask);
  Atom moveresize = XInternAtom(display_, "_NET_WM_MOVERESIZE", False);
  // Lets programs that read _NET_SUPPORTED see that _NET_WM_MOVERESIZE is handled.
  XChangeProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&moveresize), 1);
  XSync(display_, False);
  // The thread starts only after setup is done. From then on, only Serve uses display_, until the
  // destructor's join.
  thread_ = std::thread([this] { Serve(); });
}

Tiny_Window_Manager::~Tiny_Window_Manager() {
  if (!display_) return;
  // Serve checks stop_ at least every 5 ms while idle, so the join returns soon. The display is
  // closed only after the join, so the thread never uses a closed connection.
  stop_ = true;
  thread_.join();
  XCloseDisplay(display_);
}

std::vector<Tiny_Window_Manager::Move_Resize> Tiny_Window_Manager::Requests() {
  // Returns a copy taken under the lock, so the caller can read it while the thread keeps
  // appending.
  std::lock_guard lock(mutex_);
  return requests_;
}

void Tiny_Window_Manager::Serve() {
  Atom moveresize = XInternAtom(display_, "_NET_WM_MOVERESIZE", False);
  while (!stop_) {
    // Polling with XPending instead of blocking in XNextEvent lets the loop notice stop_.
    if (!XPending(display_)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == MapRequest) {
      // Windows are mapped in place without reparenting, so they stay direct children of the root,
      // which Find_Window relies on.
      XMapWindow(display_, e.xmaprequest.window);
    } else if (e.type == ConfigureRequest) {
      const XConfigureRequestEvent& r = e.xconfigurerequest;
      // The XWindowChanges fields are in order x, y, width, height, border_width, sibling,
      // stack_mode. value_mask decides which of them apply.
      XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      XConfigureWindow(display_, r.window, static_cast<unsigned>(r.value_mask), &changes);
    } else if (e.type == ClientMessage && e.xclient.message_type == moveresize) {
      std::lock_guard lock(mutex_);
      // Under EWMH, l[0] to l[2] are the root x and y and the direction. The request is only
      // recorded, never carried out.
      requests_.push_back({e.xclient.window, e.xclient.data.l[0], e.xclient.data.l[1], e.xclient.data.l[2]});
    }
    XFlush(display_);
  }
}

Program::Program(const std::string& path, const std::vector<std::string>& args, const std::string& display,
                 const std::string& folder) {
  // argv[0] is the path itself. Pointers into `all` and env_strings are taken only once those
  // vectors are complete, since a later push_back could move the strings and leave the pointers
  // dangling.
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    // Every DISPLAY entry is dropped. With an empty `display`, the child gets none at all.
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_strings.push_back(*e);
  }
  if (!display.empty()) env_strings.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The counter gives each Program in the process its own file, for example program-1.err and then
  // program-2.err.
  static int serial = 0;
  error_file_ = folder + "/program-" + std::to_string(++serial) + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, error_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Standard output too: a program left behind by a test that died must not hold the test
  // runner's pipe open.
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  // The path is used as given, with no PATH search. File actions run in order: standard error
  // opens the file, truncating it, and standard output then duplicates it. A failed spawn leaves
  // pid_ at -1, so Started is false and nothing is killed or waited for later.
  if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

Program::~Program() {
  // pid_ is -1 after a failed spawn or after Wait_Exit has reaped the child. The waitpid reaps the
  // killed child so that no zombie is left.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status;
  waitpid(pid_, &status, 0);
}

bool Program::Wait_Exit(int* status, int seconds) {
  if (pid_ <= 0) return false;
  // With WNOHANG, waitpid returns 0 while the child runs and pid_ once it has exited and `status`
  // is filled. Clearing pid_ afterwards keeps the destructor from signalling a reaped pid.
  bool done = Eventually([&] { return waitpid(pid_, status, WNOHANG) == pid_; }, seconds);
  if (done) pid_ = -1;
  return done;
}

std::string Program::Error_Output() const {
  // Reads whatever the file holds at the time of the call; a missing file gives "".
  std::ifstream in(error_file_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace xtest
