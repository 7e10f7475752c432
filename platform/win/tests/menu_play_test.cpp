// Menus played as a user would: clicks and keys through the headless presenter.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gdi/wingdi.h"
#include "present/headless.h"
#include "testing/recorder.h"
#include "win/resources.h"
#include "win/winuser.h"

using test::Recorder;

namespace {

using P = std::pair<HWND, UINT>;

// Integer midpoint, rounded toward zero; e.g. left 10 and right 15 give 12.
POINT Center(const RECT& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The menu windows on show, top first.
std::vector<HWND> Menu_Windows() {
  std::vector<HWND> out;
  for (HWND top : win::Top_Level_Windows()) {
    char name[16];
    // Only visible windows of the menu class count, in Top_Level_Windows' order, so a cascaded
    // submenu comes before its parent.
    if (IsWindowVisible(top) && GetClassName(top, name, sizeof name) && strcmp(name, kMenuClassName) == 0) {
      out.push_back(top);
    }
  }
  return out;
}

class MenuPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Get().Clear();
    bar_ = CreateMenu();
    file_ = CreatePopupMenu();
    recent_ = CreatePopupMenu();
    // The tab separates the item text from its accelerator column.
    AppendMenu(file_, MF_STRING, 100, "&New\tCtrl+N");
    AppendMenu(file_, MF_STRING | MF_GRAYED, 101, "&Open...");
    AppendMenu(file_, MF_SEPARATOR, 0, nullptr);
    AppendMenu(recent_, MF_STRING, 110, "one.txt");
    AppendMenu(recent_, MF_STRING, 111, "two.txt");
    // Positions in file_: 0 New, 1 Open (grayed), 2 separator, 3 Recent (submenu), 4 Exit; the
    // tests address items by these positions.
    AppendMenu(file_, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), "&Recent");
    AppendMenu(file_, MF_STRING, 102, "E&xit");
    AppendMenu(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), "&File");
    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, 103, "&About");
    // bar_ positions: 0 File, 1 Help. Passing bar_ to CreateWindowEx gives the frame its menu bar.
    AppendMenu(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    hwnd_ = CreateWindowEx(0, test::Recording_Class(), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                           nullptr, bar_, nullptr, nullptr);
    // Lets creation and painting finish before the log is cleared.
    screen_.Run_Until_Idle();
    Recorder::Get().Clear();
  }

  POINT Item(HMENU menu, UINT position) {
    RECT r{};
    // Gives the item's centre on the screen; calls made inside In_Menu run while the popup is
    // open, and the bar is on show all the time.
    EXPECT_TRUE(GetMenuItemRect(hwnd_, menu, position, &r)) << position;
    return Center(r);
  }
  // What the user does while the menu is tracked, at the point where it waits for input.
  void In_Menu(std::function<void()> steps) {
    // Stores the steps; they run once the menu loop, started by the click or key that follows
    // In_Menu in each test, waits for input, and that click or key returns only after the loop has
    // ended.
    screen_.Answer_Modal([steps = std::move(steps)](HWND) { steps(); });
  }
  std::vector<test::Entry> Commands() {
    // Drains the queue first so a posted WM_COMMAND has arrived.
    screen_.Run_Until_Idle();
    return Recorder::Get().Of(WM_COMMAND);
  }

  present::Headless screen_;  // destroys the windows left at the end
  HMENU bar_, file_, recent_;
  HWND hwnd_;
};

TEST_F(MenuPlayTest, ClickingTheBarOpensAMenuAndClickingAnItemSendsItsCommand) {
  In_Menu([&] {
    auto shown = Menu_Windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(win::Top_Level_Windows().front(), shown[0]);  // above the frame
    EXPECT_TRUE(GetWindowLongPtr(shown[0], GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetActiveWindow(), hwnd_);  // a menu never takes activation
    screen_.Click(Item(file_, 0));
  });
  // Opens File; the steps above run inside the loop this starts and click New, which ends it.
  screen_.Click(Item(bar_, 0));

  EXPECT_TRUE(Menu_Windows().empty());
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 0);
  auto sequence = {WM_ENTERMENULOOP, WM_INITMENU,   WM_INITMENUPOPUP, WM_MENUSELECT,
                   WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND};
  // Called only to drain the queue before the log is read.
  Commands();
  // The loop starts, the bar gets WM_INITMENU, File is selected, its popup is prepared, New is
  // selected, the popup is taken down, a final select marks the close, the loop ends, and only
  // then does the command arrive.
  EXPECT_EQ(Recorder::Get().Only(sequence), (std::vector<P>{{hwnd_, WM_ENTERMENULOOP},
                                                            {hwnd_, WM_INITMENU},
                                                            {hwnd_, WM_MENUSELECT},
                                                            {hwnd_, WM_INITMENUPOPUP},
                                                            {hwnd_, WM_MENUSELECT},
                                                            {hwnd_, WM_UNINITMENUPOPUP},
                                                            {hwnd_, WM_MENUSELECT},
                                                            {hwnd_, WM_EXITMENULOOP},
                                                            {hwnd_, WM_COMMAND}}));
  auto select = Recorder::Get().Of(WM_MENUSELECT);
  EXPECT_EQ(select[0].wparam, MAKEWPARAM(0, MF_POPUP | MF_HILITE | MF_MOUSESELECT));  // "&File", by index
  EXPECT_EQ(select[0].lparam, reinterpret_cast<LPARAM>(bar_));
  EXPECT_EQ(select[1].wparam, MAKEWPARAM(100, MF_HILITE | MF_MOUSESELECT));  // "&New", by command
  EXPECT_EQ(select[1].lparam, reinterpret_cast<LPARAM>(file_));
  EXPECT_EQ(select[2].wparam, MAKEWPARAM(0, 0xFFFF));  // closing: the status bar clears its prompt
  EXPECT_EQ(select[2].lparam, 0);
  auto init = Recorder::Get().Of(WM_INITMENUPOPUP);
  EXPECT_EQ(init[0].wparam, reinterpret_cast<WPARAM>(file_));
  // The low word is the popup's index on the bar; the high word is FALSE because this is not the
  // system menu.
  EXPECT_EQ(init[0].lparam, MAKELPARAM(0, FALSE));
  EXPECT_EQ(Recorder::Get().Of(WM_INITMENU)[0].wparam, reinterpret_cast<WPARAM>(bar_));
  EXPECT_EQ(Recorder::Get().Of(WM_COMMAND)[0].wparam, MAKEWPARAM(100, 0));
  // lParam 0 marks a menu command, not a control notification.
  EXPECT_EQ(Recorder::Get().Of(WM_COMMAND)[0].lparam, 0);
}

TEST_F(MenuPlayTest, GrayedItemsSeparatorsAndSubmenuItemsChooseNothingAndAClickOutsideCloses) {
  In_Menu([&] {
    screen_.Click(Item(file_, 1));  // grayed
    screen_.Click(Item(file_, 2));  // separator
    screen_.Click(Item(file_, 3));  // opens "&Recent"
    EXPECT_EQ(Menu_Windows().size(), 2u);
    screen_.Click(POINT{5, 700});
  });
  screen_.Press(Item(bar_, 0));
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(Menu_Windows().empty());
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 0);
}

TEST_F(MenuPlayTest, HoveringCascadesSubmenusBesideTheirItemAndMovingAwayClosesThem) {
  RECT recent_window{}, file_window{};
  In_Menu([&] {
    // Hovering over the submenu item opens it without a click.
    screen_.Move_Mouse(Item(file_, 3));
    auto windows = Menu_Windows();
    ASSERT_EQ(windows.size(), 2u);
    // Menu_Windows lists the top window first, so the submenu opened last is windows[0].
    GetWindowRect(windows[0], &recent_window);
    GetWindowRect(windows[1], &file_window);
    RECT item;
    GetMenuItemRect(hwnd_, file_, 3, &item);
    // The submenu starts at most 4 pixels left of the parent's right edge, and its top is 3 pixels
    // above the item's top.
    EXPECT_GE(recent_window.left, file_window.right - 4);
    EXPECT_EQ(recent_window.top, item.top - 3);
    screen_.Move_Mouse(Item(file_, 0));
    // Hovering a plain item closes the open submenu.
    EXPECT_EQ(Menu_Windows().size(), 1u);
    screen_.Move_Mouse(Item(file_, 3));
    // Position 1 in recent_ is two.txt, command 111.
    screen_.Click(Item(recent_, 1));
  });
  screen_.Press(Item(bar_, 0));
  auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam, MAKEWPARAM(111, 0));
}

TEST_F(MenuPlayTest, TheKeyboardOpensMenusWithMnemonicsAndWalksThemWithArrows) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // after Alt+F has opened "&File" with "&New" selected
    UINT command;           // 0: the menu closes without one
  };
  // Keys start on New: Down twice passes the grayed Open, which is still selectable, and skips the
  // separator to Recent; Up twice wraps from New to Exit and then to Recent; Left on the bar wraps
  // from File to Help.
  const Case cases[] = {
      {"enter", {VK_RETURN}, 100},
      {"down skips the separator into the submenu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 111},
      {"left closes the submenu only", {VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 102},
      {"mnemonic in the popup", {'X'}, 102},
      {"right moves along the bar", {VK_RIGHT, VK_RETURN}, 103},
      {"left wraps around the bar", {VK_LEFT, VK_RETURN}, 103},
      {"grayed items are not chosen", {VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE}, 0},
      {"escape twice", {VK_ESCAPE, VK_ESCAPE}, 0},
      {"alt leaves", {VK_MENU}, 0},
  };
  for (const auto& c : cases) {
    Recorder::Get().Clear();
    In_Menu([&] {
      // The press of F opens the menu, so the releases of F and Alt are played from inside the
      // loop.
      screen_.Key_Up('F');
      screen_.Key_Up(VK_MENU);
      EXPECT_EQ(Menu_Windows().size(), 1u) << c.name;
      for (int key : c.keys) screen_.Press_Key(key);
    });
    screen_.Key_Down(VK_MENU);
    screen_.Press_Key('F');
    screen_.Key_Up(VK_MENU);
    auto commands = Commands();
    if (c.command) {
      ASSERT_EQ(commands.size(), 1u) << c.name;
      EXPECT_EQ(commands[0].wparam, MAKEWPARAM(c.command, 0)) << c.name;
    } else {
      EXPECT_TRUE(commands.empty()) << c.name;
    }
    EXPECT_TRUE(Menu_Windows().empty()) << c.name;
    // Exactly one menu loop runs per case, whether or not a command came.
    EXPECT_EQ(Recorder::Get().Of(WM_EXITMENULOOP).size(), 1u) << c.name;
  }
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 0);
}

TEST_F(MenuPlayTest, AltOrF10AloneSelectsTheBarAndDownOpensTheSelectedMenu) {
  for (bool f10 : {false, true}) {
    Recorder::Get().Clear();
    In_Menu([&] {
      // With F10 the loop starts on the key-down, so its release is played inside the loop.
      if (f10) screen_.Key_Up(VK_F10);
      EXPECT_TRUE(Menu_Windows().empty());  // selected, not open
      // Right moves the selection from File to Help and Down opens it, so Enter chooses About,
      // 103.
      screen_.Press_Key(VK_RIGHT);
      screen_.Press_Key(VK_DOWN);
      EXPECT_EQ(Menu_Windows().size(), 1u);
      screen_.Press_Key(VK_RETURN);
    });
    if (f10) {
      screen_.Key_Down(VK_F10);
    } else {
      screen_.Press_Key(VK_MENU);
    }
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wparam, MAKEWPARAM(103, 0));
  }
  // Alt with another key between is no menu key.
  Recorder::Get().Clear();
  screen_.Key_Down(VK_MENU);
  screen_.Press_Key(VK_SHIFT);
  screen_.Key_Up(VK_MENU);
  // A Shift press between Alt's down and up means no loop is entered.
  EXPECT_TRUE(Recorder::Get().Of(WM_ENTERMENULOOP).empty());
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 0);
}

TEST_F(MenuPlayTest, TrackPopupMenuReturnsTheCommandClickedWithoutPostingIt) {
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 7, "&Copy");
  AppendMenu(popup, MF_STRING | MF_CHECKED, 8, "&Wrap");
  // Right-clicks Wrap at position 1, command 8.
  In_Menu([&] { screen_.Click(Item(popup, 1), win::Mouse_Button::kRight); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 150, 150, 0, hwnd_, nullptr), 8);
  EXPECT_TRUE(Commands().empty());
  // wParam TRUE in WM_ENTERMENULOOP marks a loop run for TrackPopupMenu instead of the bar.
  EXPECT_EQ(Recorder::Get().Of(WM_ENTERMENULOOP)[0].wparam, static_cast<WPARAM>(TRUE));

  // Without TPM_RIGHTBUTTON the right button does not choose; without TPM_RETURNCMD the command
  // is posted; TPM_NONOTIFY keeps the owner from hearing of the menu.
  Recorder::Get().Clear();
  In_Menu([&] {
    screen_.Click(Item(popup, 0), win::Mouse_Button::kRight);
    EXPECT_EQ(Menu_Windows().size(), 1u);
    // The right click is ignored and the menu stays open; the left click on Copy chooses it.
    screen_.Click(Item(popup, 0));
  });
  // Without TPM_RETURNCMD the call returns TRUE and the command is posted.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_NONOTIFY, 150, 150, 0, hwnd_, nullptr), TRUE);
  auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam, MAKEWPARAM(7, 0));
  EXPECT_TRUE(Recorder::Get().Of(WM_INITMENUPOPUP).empty());
  EXPECT_TRUE(Recorder::Get().Of(WM_MENUSELECT).empty());

  // Nobody answers: the presenter cancels, and the call returns no command.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, hwnd_, nullptr), 0);
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 1);
  // An invalid menu handle makes the call fail.
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x77), 0, 0, 0, 0, hwnd_, nullptr));
  DestroyMenu(popup);
}

TEST_F(MenuPlayTest, PopupsAreAlignedOnTheirPointAndKeptOnTheScreen) {
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 1, "Something to show");
  AppendMenu(popup, MF_STRING, 2, "More");
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    UINT flags;
    POINT at;
    // Expected corner: which of the menu's corners (or centre) lies on `at`.
    int x_anchor;  // 0 left, 1 centre, 2 right
    int y_anchor;  // 0 top, 1 centre, 2 bottom
  };
  const Case cases[] = {
      {TPM_LEFTALIGN | TPM_TOPALIGN, {300, 300}, 0, 0},
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, {300, 300}, 1, 1},
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {300, 300}, 2, 2},
      {TPM_LEFTALIGN | TPM_TOPALIGN, {sw - 5, sh - 5}, 2, 2},  // flipped to stay on the screen
  };
  for (const auto& c : cases) {
    RECT r{};
    In_Menu([&] {
      auto windows = Menu_Windows();
      ASSERT_EQ(windows.size(), 1u);
      GetWindowRect(windows[0], &r);
      screen_.Press_Key(VK_ESCAPE);
    });
    // Escape closes the menu without a command, so TPM_RETURNCMD gives 0.
    EXPECT_EQ(TrackPopupMenu(popup, c.flags | TPM_RETURNCMD, c.at.x, c.at.y, 0, hwnd_, nullptr), 0);
    // Reads the rectangle's point for the chosen anchor; e.g. anchor 1 with left 300 and right 400
    // gives 350.
    int x = c.x_anchor == 0 ? r.left : c.x_anchor == 1 ? (r.left + r.right) / 2 : r.right;
    int y = c.y_anchor == 0 ? r.top : c.y_anchor == 1 ? (r.top + r.bottom) / 2 : r.bottom;
    EXPECT_NEAR(x, c.at.x, 1) << c.flags;
    EXPECT_NEAR(y, c.at.y, 1) << c.flags;
    // Every case must lie fully on the screen.
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= sw && r.bottom <= sh);
  }
  DestroyMenu(popup);
}

TEST_F(MenuPlayTest, AltSpaceOpensTheSystemMenuAndItsCommandsAreSystemCommands) {
  In_Menu([&] {
    // Alt and Space were pressed to open the system menu, and their releases run inside its loop.
    screen_.Key_Up(VK_SPACE);
    screen_.Key_Up(VK_MENU);
    HMENU sys = GetSystemMenu(hwnd_, FALSE);
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND), MF_GRAYED);  // the window is not minimized
    EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND), MF_ENABLED);
    screen_.Press_Key('X');  // "Ma&ximize"
  });
  screen_.Key_Down(VK_MENU);
  screen_.Key_Down(VK_SPACE);
  screen_.Run_Until_Idle();
  auto init = Recorder::Get().Of(WM_INITMENUPOPUP);
  ASSERT_EQ(init.size(), 1u);
  // High word TRUE marks the system menu.
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(init[0].lparam)), TRUE);
  auto sys = Recorder::Get().Of(WM_SYSCOMMAND);
  ASSERT_FALSE(sys.empty());
  // Only the last system command is checked; others may come before it in the log.
  EXPECT_EQ(sys.back().wparam, SC_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(hwnd_));
  // System menu items arrive as WM_SYSCOMMAND, not as WM_COMMAND.
  EXPECT_TRUE(Recorder::Get().Of(WM_COMMAND).empty());
}

TEST_F(MenuPlayTest, APressOnTheCaptionIconOpensTheSystemMenu) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &Recorder::Proc;
  wc.lpszClassName = "MenuPlayWithIcon";
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, wc.lpszClassName, "Iconic", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  screen_.Run_Until_Idle();
  // SM_CXFRAME plus 4 pixels falls inside the left end of the caption, where the icon sits.
  int inside = GetSystemMetrics(SM_CXFRAME) + 4;
  POINT icon{50 + inside, 50 + inside};
  EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
  EXPECT_EQ(SendMessage(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(100 + inside, 100 + inside)), HTCAPTION);  // no icon
  RECT menu_rect{};
  In_Menu([&] {
    auto windows = Menu_Windows();
    ASSERT_EQ(windows.size(), 1u);
    GetWindowRect(windows[0], &menu_rect);
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    // Choosing the last item destroys hwnd, which is checked below.
    screen_.Click(Item(sys, static_cast<UINT>(GetMenuItemCount(sys) - 1)));  // "&Close"
  });
  screen_.Click(icon);
  EXPECT_EQ(menu_rect.top, 50 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));  // under the caption
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 0);
}

TEST_F(MenuPlayTest, MenusAreDrawnInTheClassicLook) {
  // Exit, at position 4, gets a check so the check mark can be sampled.
  CheckMenuItem(file_, 102, MF_BYCOMMAND | MF_CHECKED);
  COLORREF selected = 0, plain = 0, bar_edge = 0, arrow = 0, check = 0;
  bool embossed = false;
  In_Menu([&] {
    screen_.Move_Mouse(Item(file_, 0));
    RECT item;
    GetMenuItemRect(hwnd_, file_, 0, &item);
    // Sampled while New is hovered, so a pixel just inside its top-left corner should be the
    // highlight.
    selected = screen_.Screen_Pixel(POINT{item.left + 2, item.top + 1});
    GetMenuItemRect(hwnd_, file_, 4, &item);
    plain = screen_.Screen_Pixel(POINT{item.right - 2, item.top + 1});
    // The check mark's centre lies half of the check width plus 4 from the item's left; e.g. a
    // width of 13 gives 8 pixels.
    check = screen_.Screen_Pixel(POINT{item.left + (GetSystemMetrics(SM_CXMENUCHECK) + 4) / 2, Center(item).y});
    GetMenuItemRect(hwnd_, file_, 3, &item);
    // 8 pixels in from the right of Recent falls on its submenu arrow.
    arrow = screen_.Screen_Pixel(POINT{item.right - 8, Center(item).y});
    GetMenuItemRect(hwnd_, file_, 1, &item);
    // Scans the grayed Open item for any pixel in the highlight colour, the light half of embossed
    // text; the outer loop stops once one is found.
    for (int y = item.top; y < item.bottom && !embossed; ++y) {
      for (int x = item.left; x < item.right; ++x) {
        if (screen_.Screen_Pixel(POINT{x, y}) == GetSysColor(COLOR_3DHILIGHT)) embossed = true;
      }
    }
    GetMenuItemRect(hwnd_, bar_, 0, &item);
    bar_edge = screen_.Screen_Pixel(POINT{item.left, item.top});
    // The first Escape closes File and the second leaves the bar.
    screen_.Press_Key(VK_ESCAPE);
    screen_.Press_Key(VK_ESCAPE);
  });
  screen_.Press(Item(bar_, 0));
  EXPECT_EQ(selected, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(plain, GetSysColor(COLOR_MENU));
  EXPECT_EQ(check, GetSysColor(COLOR_MENUTEXT));
  EXPECT_EQ(arrow, GetSysColor(COLOR_MENUTEXT));
  EXPECT_TRUE(embossed);
  EXPECT_EQ(bar_edge, GetSysColor(COLOR_3DSHADOW));  // the open bar item is sunken
  // Closed again, the bar item is flat on the menu colour.
  RECT item;
  GetMenuItemRect(hwnd_, bar_, 0, &item);
  EXPECT_EQ(screen_.Screen_Pixel(POINT{item.left, item.top}), GetSysColor(COLOR_MENU));
}

}  // namespace
