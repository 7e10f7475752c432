/*
 * Checks the window manager through windows of the recording class, whose procedure logs every
 * message into Recorder and lets a test answer some of them via Set_Handler before DefWindowProc.
 * Each test creates windows, then compares the logged (window, message) order or the fields of
 * selected messages with what creation, destruction, moving, showing, enabling and subclassing
 * should send. The Cleanup member clears the log and handler when the fixture is built and
 * destroys leftover top-level windows afterwards, so each test starts from an empty log. Tests
 * that look only at one step call Recorder::Get().Clear() first, so earlier messages do not count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "testing/recorder.h"
#include "win/foreign.h"

using test::Recorder;

namespace {

class WindowTest : public ::testing::Test {
 protected:
  test::Cleanup cleanup_;
  // The default class reserves 16 extra window bytes, which the window data checks below rely on.
  const char* cls_ = test::Recording_Class();
};

TEST_F(WindowTest, CreateAndDestroyMessagesComeInOrderWithChildrenDestroyedFirst) {
  HWND parent = CreateWindowEx(0, cls_, "Parent", WS_OVERLAPPED, 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child =
      CreateWindowEx(0, cls_, "", WS_CHILD, 0, 0, 50, 50, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  HWND grandchild = CreateWindowEx(0, cls_, "", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent && child && grandchild);
  // WM_DESTROY and WM_NCDESTROY are asked for but none has been sent yet, so only creation
  // messages are expected, each window's complete before the next window's.
  auto lifecycle = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_DESTROY, WM_NCDESTROY};
  using P = std::pair<HWND, UINT>;
  EXPECT_EQ(Recorder::Get().Only(lifecycle), (std::vector<P>{{parent, WM_NCCREATE},
                                                             {parent, WM_NCCALCSIZE},
                                                             {parent, WM_CREATE},
                                                             {parent, WM_SIZE},
                                                             {parent, WM_MOVE},
                                                             {child, WM_NCCREATE},
                                                             {child, WM_NCCALCSIZE},
                                                             {child, WM_CREATE},
                                                             {child, WM_SIZE},
                                                             {child, WM_MOVE},
                                                             {grandchild, WM_NCCREATE},
                                                             {grandchild, WM_NCCALCSIZE},
                                                             {grandchild, WM_CREATE},
                                                             {grandchild, WM_SIZE},
                                                             {grandchild, WM_MOVE}}));
  // Only two notices arrive: the parent's for the child and the child's for the grandchild; the
  // first belongs to the parent.
  auto notify = Recorder::Get().Of(WM_PARENTNOTIFY);
  ASSERT_EQ(notify.size(), 2u);
  EXPECT_EQ(notify[0].hwnd, parent);
  // The low word is the event and the high word the child's id, 7, passed through the HMENU
  // argument.
  EXPECT_EQ(notify[0].wparam, MAKEWPARAM(WM_CREATE, 7));
  EXPECT_EQ(notify[0].lparam, reinterpret_cast<LPARAM>(child));

  Recorder::Get().Clear();
  ASSERT_TRUE(DestroyWindow(parent));
  // WM_DESTROY reaches the parent while its children still exist; WM_NCDESTROY the children first.
  EXPECT_EQ(Recorder::Get().Only({WM_DESTROY, WM_NCDESTROY}), (std::vector<P>{{parent, WM_DESTROY},
                                                                              {child, WM_DESTROY},
                                                                              {grandchild, WM_DESTROY},
                                                                              {grandchild, WM_NCDESTROY},
                                                                              {child, WM_NCDESTROY},
                                                                              {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(WindowTest, CreationFailsWhenCreateRefusesAndHandlesAreNeverReused) {
  Recorder::Get().Set_Handler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Returning -1 from WM_CREATE makes CreateWindowEx fail, but the window has already been made,
    // so it still receives WM_NCDESTROY and its handle is recorded there.
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  });
  EXPECT_EQ(CreateWindowEx(0, cls_, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  auto destroyed = Recorder::Get().Of(WM_NCDESTROY);
  ASSERT_EQ(destroyed.size(), 1u);
  HWND dead = destroyed[0].hwnd;
  // The handler is removed before the next window so that its WM_CREATE goes to DefWindowProc and
  // creation succeeds.
  Recorder::Get().Set_Handler(nullptr);
  HWND next = CreateWindowEx(0, cls_, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(next, dead);
  EXPECT_EQ(win::Process_Of_Window(next), win::Current_Process_Id());
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // A child style with no parent window is refused.
  EXPECT_EQ(CreateWindowEx(0, cls_, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, NonClientLayoutFollowsTheSystemMetrics) {
  HWND frame =
      CreateWindowEx(0, cls_, "Frame", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
  RECT window, client;
  GetWindowRect(frame, &window);
  GetClientRect(frame, &client);
  int frame_width = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(frame_width, GetSystemMetrics(SM_CYFRAME));
  EXPECT_EQ(window, (RECT{100, 50, 400, 250}));
  // With a frame of 4 and a caption of 19, for example, the client area is 300 - 8 = 292 wide and
  // 200 - 8 - 19 = 173 high.
  EXPECT_EQ(client.right, 300 - 2 * frame_width);
  EXPECT_EQ(client.bottom, 200 - 2 * frame_width - GetSystemMetrics(SM_CYCAPTION));
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  EXPECT_EQ(origin, (POINT{100 + frame_width, 50 + frame_width + GetSystemMetrics(SM_CYCAPTION)}));
  // AdjustWindowRectEx is the inverse of the layout.
  RECT adjusted = client;
  OffsetRect(&adjusted, origin.x, origin.y);
  // Starting from the client rectangle in screen coordinates, adding the frame and caption back
  // must reproduce the window rectangle exactly.
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adjusted, window);

  HWND edged = CreateWindowEx(WS_EX_CLIENTEDGE, cls_, "", WS_CHILD | WS_BORDER, 0, 0, 100, 100, frame, nullptr, nullptr,
                              nullptr);
  GetClientRect(edged, &client);
  // A border and a client edge each inset all four sides.
  int inset = GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXEDGE);
  EXPECT_EQ(client, (RECT{0, 0, 100 - 2 * inset, 100 - 2 * inset}));

  // Hit testing of the frame's parts.
  auto hit = [&](int x, int y) { return SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  EXPECT_EQ(hit(origin.x + 5, origin.y + 5), HTCLIENT);
  EXPECT_EQ(hit(150, 50 + frame_width + 3), HTCAPTION);
  EXPECT_EQ(hit(400 - frame_width - 3, 50 + frame_width + 3), HTCLOSE);
  // (100, 50) is the window's first pixel, (399, 150) its last column since right is exclusive,
  // and (99, 150) lies just outside it.
  EXPECT_EQ(hit(100, 50), HTTOPLEFT);
  EXPECT_EQ(hit(399, 150), HTRIGHT);
  EXPECT_EQ(hit(99, 150), HTNOWHERE);

  // A tool window's close box: 11 x 11, two pixels inside the frame's top right corner, so that
  // a button drawn 14 pixels to its left at (frame + edge) from the top sits beside it.
  HWND tool = CreateWindowEx(WS_EX_TOOLWINDOW, cls_, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 200,
                             150, nullptr, nullptr, nullptr, nullptr);
  int top = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYEDGE);
  auto tool_hit = [&](int x, int y) { return SendMessage(tool, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  // With width 200 the close box spans x 183 to 193 and 11 rows from `top`; x 194 is already
  // caption, and x 169, 14 pixels left of the box, is caption too.
  EXPECT_EQ(tool_hit(200 - 17, top), HTCLOSE);
  EXPECT_EQ(tool_hit(200 - 17 + 10, top + 10), HTCLOSE);
  EXPECT_EQ(tool_hit(200 - 17 + 11, top), HTCAPTION);
  EXPECT_EQ(tool_hit(200 - 31, top), HTCAPTION);
  GetClientRect(tool, &client);
  // A tool window uses the small caption height.
  EXPECT_EQ(client.bottom, 150 - 2 * frame_width - GetSystemMetrics(SM_CYSMCAPTION));
}

TEST_F(WindowTest, SetWindowPosFlagsAndSizeMessages) {
  HWND parent = CreateWindowEx(0, cls_, "", WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, cls_, "", WS_CHILD, 10, 10, 50, 40, parent, nullptr, nullptr, nullptr);
  Recorder::Get().Clear();

  // SWP_SHOWWINDOW makes the child visible although it was created without WS_VISIBLE.
  SetWindowPos(child, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r, (RECT{20, 30, 70, 70}));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(Recorder::Get().Of(WM_SIZE).empty());  // moved, not sized
  auto moves = Recorder::Get().Of(WM_MOVE);
  ASSERT_EQ(moves.size(), 1u);
  // WM_MOVE carries the new position relative to the parent.
  EXPECT_EQ(moves[0].lparam, MAKELPARAM(20, 30));

  Recorder::Get().Clear();
  SetWindowPos(child, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
  auto sizes = Recorder::Get().Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].lparam, MAKELPARAM(80, 60));
  EXPECT_TRUE(Recorder::Get().Of(WM_MOVE).empty());

  Recorder::Get().Clear();
  // ShowWindow returns whether the window was visible before the call.
  EXPECT_TRUE(ShowWindow(child, SW_HIDE));  // was visible
  EXPECT_FALSE(IsWindowVisible(child));
  auto shows = Recorder::Get().Of(WM_SHOWWINDOW);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].wparam, static_cast<WPARAM>(FALSE));
  EXPECT_FALSE(ShowWindow(child, SW_HIDE));  // already hidden: nothing sent
  EXPECT_EQ(Recorder::Get().Of(WM_SHOWWINDOW).size(), 1u);
  ShowWindow(parent, SW_HIDE);
  ShowWindow(child, SW_SHOW);
  // The child keeps its own visible style, but IsWindowVisible also requires every parent to be
  // visible.
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden

  // Top-level windows: SetWindowPos activates unless told not to.
  HWND other = CreateWindowEx(0, cls_, "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Creating a visible top-level window makes it the active one.
  EXPECT_EQ(GetActiveWindow(), other);
  SetWindowPos(parent, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_EQ(GetActiveWindow(), other);
  SetWindowPos(parent, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetActiveWindow(), parent);
  // Bringing `parent` to the top puts it first in the top-level window list.
  EXPECT_EQ(win::Top_Level_Windows().front(), parent);
}

TEST_F(WindowTest, EnableWindowSendsEnableAndTakesTheFocus) {
  HWND top = CreateWindowEx(0, cls_, "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, cls_, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  SetFocus(child);
  Recorder::Get().Clear();
  // EnableWindow returns whether the window was disabled before, and disabling the focused child
  // leaves no window with the focus.
  EXPECT_FALSE(EnableWindow(child, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_EQ(GetFocus(), nullptr);
  auto enables = Recorder::Get().Of(WM_ENABLE);
  ASSERT_EQ(enables.size(), 1u);
  EXPECT_EQ(enables[0].wparam, static_cast<WPARAM>(FALSE));
  // TRUE here because the child was disabled; the next call changes nothing, so WM_ENABLE stays at
  // two.
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_TRUE(IsWindowEnabled(child));
  EXPECT_FALSE(EnableWindow(child, TRUE));  // no change, no message
  EXPECT_EQ(Recorder::Get().Of(WM_ENABLE).size(), 2u);
}

TEST_F(WindowTest, RelationsTextAndWindowData) {
  HWND owner = CreateWindowEx(0, cls_, "Owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND popup = CreateWindowEx(0, cls_, "Popup", WS_POPUP, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
  HWND a = CreateWindowEx(0, cls_, "A", WS_CHILD, 0, 0, 10, 10, owner, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND b = CreateWindowEx(0, cls_, "B", WS_CHILD, 0, 0, 10, 10, owner, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  EXPECT_EQ(GetParent(a), owner);
  EXPECT_EQ(GetParent(popup), owner);  // a popup's parent is its owner
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetAncestor(a, GA_PARENT), owner);
  EXPECT_EQ(GetAncestor(owner, GA_PARENT), GetDesktopWindow());
  // GetWindow walks children in creation order, so `a` comes first and `b` after it.
  EXPECT_EQ(GetWindow(owner, GW_CHILD), a);  // children in creation order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetDlgItem(owner, 2), b);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_TRUE(IsChild(owner, b));
  // The popup is owned, not a child, so IsChild is false even though GetParent returns the owner.
  EXPECT_FALSE(IsChild(owner, popup));
  EXPECT_EQ(FindWindow(cls_, "Popup"), popup);

  char text[16];
  EXPECT_EQ(GetWindowText(owner, text, sizeof text), 5);
  EXPECT_STREQ(text, "Owner");
  SetWindowText(owner, "A much longer title");
  EXPECT_EQ(GetWindowTextLength(owner), 19);
  // A 6-byte buffer takes 5 characters and the terminator, cutting the 19-character title.
  EXPECT_EQ(GetWindowText(owner, text, 6), 5);
  EXPECT_STREQ(text, "A muc");

  SetWindowLongPtr(a, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtr(a, GWLP_USERDATA), 1234);
  // Offset 8 reads the second pointer-sized slot of the class's 16 window bytes; offset 16 starts
  // past them and reads 0.
  SetWindowLongPtr(a, 8, 99);
  EXPECT_EQ(GetWindowLongPtr(a, 8), 99);
  EXPECT_EQ(GetWindowLongPtr(a, 16), 0);  // past the class's window bytes
  EXPECT_EQ(GetWindowLongPtr(a, GWL_STYLE) & WS_CHILD, static_cast<LONG_PTR>(WS_CHILD));

  // Moving a child to another parent keeps its relative position.
  SetWindowPos(a, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // SetParent returns the previous parent, and GetDlgItem searches only direct children, so the
  // owner no longer finds id 1.
  EXPECT_EQ(SetParent(a, popup), owner);
  EXPECT_EQ(GetParent(a), popup);
  EXPECT_EQ(GetDlgItem(owner, 1), nullptr);
  POINT p{0, 0};
  MapWindowPoints(a, popup, &p, 1);
  // Mapping the child's client origin into the popup's coordinates gives back the position 5, 6
  // set before the move.
  EXPECT_EQ(p, (POINT{5, 6}));
  EXPECT_EQ(SetParent(popup, a), nullptr);  // a window cannot become its own descendant's child
}

// Replacement window procedure that adds 100 to the result of WM_USER + 1 and passes every message
// to the procedure it replaced. `previous` is static and shared, so only one window can be
// subclassed through it at a time.
struct Subclass {
  static inline WNDPROC previous = nullptr;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER + 1) return 100 + CallWindowProc(previous, hwnd, message, wparam, lparam);
    return CallWindowProc(previous, hwnd, message, wparam, lparam);
  }
};

TEST_F(WindowTest, SubclassingReplacesAndChainsTheProcedure) {
  HWND hwnd = CreateWindowEx(0, cls_, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  Recorder::Get().Set_Handler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) return 5;
    return std::nullopt;
  });
  Subclass::previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass::Proc)));
  // SetWindowLongPtr returns the old procedure, which is the class's recording procedure.
  EXPECT_EQ(Subclass::previous, &Recorder::Proc);
  // The recorder's handler answers 5 and the subclass adds 100, giving 105; once the old procedure
  // is put back, only the 5 remains.
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 105);
  SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass::previous));
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 5);
}

TEST_F(WindowTest, RegisteredMessagesDependOnTheNameOnly) {
  UINT help = RegisterWindowMessage("QuillexShowHelpCommand");
  UINT kb = RegisterWindowMessage("QuillexShowKBCommand");
  EXPECT_GE(help, 0xC000u);
  EXPECT_LE(help, 0xFFFFu);
  EXPECT_NE(help, kb);
  // Names are compared without case, so the lower-case spelling returns the same number.
  EXPECT_EQ(RegisterWindowMessage("quillexshowhelpcommand"), help);
  // The number is a pure function of the name, so another process computes the same one.
  uint32_t hash = 2166136261u;
  // This is 32-bit FNV-1a over the name in upper case, which is why case does not matter.
  for (char c : std::string("QUILLEXSHOWHELPCOMMAND")) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // hash % 0x4000 is at most 0x3FFF, so the result lies in 0xC000 to 0xFFFF, the range checked
  // above.
  EXPECT_EQ(help, 0xC000 + hash % 0x4000);
  // An empty name registers nothing and returns 0.
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(WindowTest, ClassesRegisterOnceAndCarryTheirData) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &Recorder::Proc;
  wc.lpszClassName = "TestClassData";
  wc.style = CS_DBLCLKS;
  wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  // RegisterClass returns the class atom; a second registration of the same name fails with 0.
  ATOM atom = RegisterClass(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClass(&wc), 0);  // already there
  // The atom passed through MAKEINTRESOURCE names the class just as its string does.
  HWND hwnd = CreateWindowEx(0, MAKEINTRESOURCE(atom), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  char name[32];
  GetClassName(hwnd, name, sizeof name);
  EXPECT_STREQ(name, "TestClassData");
  EXPECT_EQ(GetClassLongPtr(hwnd, GCL_STYLE), CS_DBLCLKS);
  // The class keeps the cursor handle it was given, and Cursor_Id recovers the stock number
  // IDC_IBEAM stands for.
  EXPECT_EQ(win::Cursor_Id(reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCLP_HCURSOR))), 32513);
  // Unregistering fails while a window of the class exists and succeeds once it is destroyed.
  EXPECT_FALSE(UnregisterClass("TestClassData", nullptr));  // in use
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClass("TestClassData", nullptr));
}

}  // namespace

namespace {

TEST_F(WindowTest, MessageOnlyWindowsTakeMessagesButNeverShow) {
  // HWND_MESSAGE as parent makes a message-only window; WS_VISIBLE is asked for but has no effect.
  HWND hidden = CreateWindowEx(0, cls_, "Notifier", WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
  EXPECT_EQ(FindWindow(cls_, "Notifier"), nullptr);  // not among the top-level windows
  // PostMessage only queues the message, so the queue must be run before the recorder can have
  // logged it.
  PostMessage(hidden, WM_USER + 9, 0, 0);
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Of(WM_USER + 9).size(), 1u);
  DestroyWindow(hidden);
  EXPECT_FALSE(IsWindow(hidden));
}

}  // namespace
