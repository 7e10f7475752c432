/*
 * Tests a Win32-style menu and accelerator API, covering menus built by calls, by compiled
 * templates and by resources, copying items, system menus, menu bars on windows, and turning keys
 * into commands. The Template helper writes the binary template bytes that LoadMenuIndirect and
 * win::Load_Menu_Template parse, and File_Help_Template is the shared sample menu. Window tests
 * create windows of the recording class and read the delivered messages back from the Recorder
 * singleton. AcceleratorTest clears the recorder in SetUp, and its Press helper then counts only
 * the WM_COMMAND entries recorded during that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/recorder.h"
#include "win/winuser.h"

using test::Recorder;

namespace {

// A compiled menu template: header, then items (flags, command unless a popup, UTF-16 text).
class Template {
 public:
  // Writes the two-word header: the first word is the version (the damaged-template test sets it
  // to 1 to be refused) and the second is the offset the loader reads, so 0 puts items right after
  // the header.
  Template() { Word(0), Word(0); }
  // Writes flags, id and text in that order; callers mark the last item of each level with MF_END,
  // which is how the loader knows where a popup's children stop.
  Template& Item(const char* text, WORD id, WORD flags = 0) {
    Word(flags);
    Word(id);
    Text(text);
    return *this;
  }
  // A popup writes no id word, so the items that follow until the matching MF_END become its
  // children.
  Template& Popup(const char* text, WORD flags = 0) {
    Word(flags | MF_POPUP);
    Text(text);
    return *this;
  }
  // Gives a separator as an ordinary item with id 0 and empty text, which is the form the loader
  // turns into MF_SEPARATOR.
  Template& Separator(WORD flags = 0) { return Item("", 0, flags | MF_SEPARATOR); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  // Little-endian: Word(0x0110) pushes 0x10 then 0x01.
  void Word(WORD w) {
    bytes_.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(w >> 8));
  }
  void Text(const char* text) {
    // Each byte is zero-extended to one UTF-16 unit, so only single-byte text is written as meant;
    // the extra Word(0) is the terminator.
    for (const char* p = text; *p; ++p) Word(static_cast<unsigned char>(*p));
    Word(0);
  }
  std::vector<uint8_t> bytes_;
};

// "&File" (New, Open grayed, separator, "&Recent" submenu with two files, Exit) and "&Help".
Template File_Help_Template() {
  Template t;
  // MF_END on "two.txt" closes "&Recent" and MF_END on "E&xit" closes "&File", so File ends up
  // with 5 items: New, Open, separator, Recent and Exit.
  t.Popup("&File")
      .Item("&New\tCtrl+N", 100)
      .Item("&Open...", 101, MF_GRAYED)
      .Separator()
      .Popup("&Recent")
      .Item("one.txt", 110)
      .Item("two.txt", 111, MF_END)
      .Item("E&xit", 102, MF_END);
  // MF_END on "&Help" ends the top level and MF_END on "&About" ends Help's single-item list.
  t.Popup("&Help", MF_END).Item("&About", 103, MF_END);
  return t;
}

MENUITEMINFO Info(UINT mask) {
  MENUITEMINFO info{};
  // cbSize must be filled in before any item-info call, which is why every MENUITEMINFO in these
  // tests comes from this helper.
  info.cbSize = sizeof info;
  info.fMask = mask;
  return info;
}

std::string Text_Of(HMENU menu, UINT item, UINT flags) {
  char buffer[64];
  // n is the number of characters copied, without the terminator, so the std::string holds exactly
  // the item text.
  int n = GetMenuString(menu, item, buffer, sizeof buffer, flags);
  return std::string(buffer, static_cast<size_t>(n));
}

TEST(MenuTest, ItemsAreFoundByPositionAndByCommandInSubmenus) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(sub, MF_STRING, 20, "Inner"));
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, 10, "&First"));
  ASSERT_TRUE(AppendMenu(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub"));
  ASSERT_TRUE(InsertMenu(menu, 0, MF_BYPOSITION, 5, "Zeroth"));
  // Command 20 lives only in sub, so the by-command search goes down into the submenu and inserts
  // before "Inner", which gives sub 2 items.
  ASSERT_TRUE(InsertMenu(menu, 20, MF_BYCOMMAND, 19, "Before inner"));  // lands in the submenu

  // The menu now holds Zeroth, &First, separator and &Sub, so the separator is at position 2 and
  // the popup at position 3.
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_EQ(GetMenuItemID(menu, 0), 5u);
  EXPECT_EQ(GetMenuItemID(menu, 2), 0u);                      // separator
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));  // submenu
  EXPECT_EQ(GetMenuItemID(menu, 9), static_cast<UINT>(-1));
  EXPECT_EQ(GetSubMenu(menu, 3), sub);
  EXPECT_EQ(GetSubMenu(menu, 1), nullptr);
  EXPECT_EQ(Text_Of(menu, 20, MF_BYCOMMAND), "Inner");
  EXPECT_EQ(Text_Of(menu, 19, MF_BYCOMMAND), "Before inner");
  EXPECT_EQ(Text_Of(menu, 3, MF_BYPOSITION), "&Sub");
  // A null buffer asks only for the length: "&First" is 6 characters.
  EXPECT_EQ(GetMenuString(menu, 10, nullptr, 0, MF_BYCOMMAND), 6);
  char small[4];
  // A 4-byte buffer takes 3 characters plus the terminator.
  EXPECT_EQ(GetMenuString(menu, 10, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "&Fi");
  // For a popup the high byte of the state holds its item count (2 here) and the low byte holds
  // the flags.
  EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION), MF_POPUP | (2u << 8));
  EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));

  // The item also changes its command from 10 to 11, so the next ModifyMenu on 10 finds nothing
  // and fails.
  ASSERT_TRUE(ModifyMenu(menu, 10, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 11, "Changed"));
  EXPECT_EQ(Text_Of(menu, 11, MF_BYCOMMAND), "Changed");
  EXPECT_EQ(GetMenuState(menu, 11, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_FALSE(ModifyMenu(menu, 10, MF_BYCOMMAND, 12, "Gone"));

  // RemoveMenu leaves the submenu to the caller, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));
  ASSERT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub"));
  ASSERT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(sub), -1);
  // A destroyed handle can't be attached as a submenu.
  EXPECT_FALSE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "stale"));
  EXPECT_TRUE(DeleteMenu(menu, 11, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(menu, 11, MF_BYCOMMAND));
  // Only Zeroth and the separator are left.
  EXPECT_EQ(GetMenuItemCount(menu), 2);

  ASSERT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_FALSE(AppendMenu(menu, MF_STRING, 1, "x"));
  EXPECT_NE(CreateMenu(), menu);  // handles are not reused
}

TEST(MenuTest, CheckEnableAndRadioWorkByCommandAndByPosition) {
  HMENU menu = CreatePopupMenu();
  // Ids 1 to 4 sit at positions 0 to 3, and the popup is appended at position 4.
  for (UINT id = 1; id <= 4; ++id) AppendMenu(menu, MF_STRING, id, "item");
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 50, "deep");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");

  // CheckMenuItem returns the state from before the call, so the second line gets MF_CHECKED back:
  // position 1 is id 2, which was checked just before.
  EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 50, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);  // in the submenu
  EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 77, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

  EXPECT_EQ(EnableMenuItem(menu, 3, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  // Position 2 is id 3, grayed by the line before.
  EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYPOSITION | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 4, MF_BYPOSITION | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));  // the submenu
  EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION) & 0xFF, MF_POPUP | MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 77, MF_BYCOMMAND), -1);

  // By command the range 1..4 covers positions 0 to 3, and id 3 (position 2) becomes the only
  // checked item, drawn as a radio check.
  ASSERT_TRUE(CheckMenuRadioItem(menu, 1, 4, 3, MF_BYCOMMAND));
  MENUITEMINFO info = Info(MIIM_FTYPE | MIIM_STATE);
  std::vector<UINT> checked;
  for (UINT pos = 0; pos < 4; ++pos) {
    GetMenuItemInfo(menu, pos, TRUE, &info);
    if (info.fState & MFS_CHECKED) checked.push_back(pos);
  }
  EXPECT_EQ(checked, (std::vector<UINT>{2}));
  GetMenuItemInfo(menu, 2, TRUE, &info);
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  // By position 0..1 clears and checks only those two items, so position 2 keeps the check it got
  // before.
  ASSERT_TRUE(CheckMenuRadioItem(menu, 0, 1, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_CHECKED);  // outside the range: kept
  // Id 99 lies outside the range 1..4, so the call fails.
  EXPECT_FALSE(CheckMenuRadioItem(menu, 1, 4, 99, MF_BYCOMMAND));
  DestroyMenu(menu);
}

// The bar builds its context menus as a copy of one popup with the items of others appended.
void Append_Copy(HMENU to, HMENU from) {
  // Appends at the current end of to, so items keep their order and a second call follows the
  // first.
  for (int i = 0; i < GetMenuItemCount(from); ++i) {
    char text[128];
    // info is built fresh on each pass so that cch again holds the full buffer size before
    // GetMenuItemInfo reads the text.
    MENUITEMINFO info = Info(MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING | MIIM_DATA);
    info.dwTypeData = text;
    info.cch = sizeof text;
    // MIIM_SUBMENU copies the submenu handle, not its items, so the copy and the source share the
    // same popup.
    ASSERT_TRUE(GetMenuItemInfo(from, static_cast<UINT>(i), TRUE, &info));
    ASSERT_TRUE(InsertMenuItem(to, static_cast<UINT>(GetMenuItemCount(to)), TRUE, &info));
  }
}

TEST(MenuTest, ItemInfoCopiesPopupsWithTheirSubmenusAndSeparators) {
  HMENU bar = LoadMenuIndirect(File_Help_Template().Bytes().data());
  ASSERT_TRUE(bar);
  HMENU file = GetSubMenu(bar, 0), help = GetSubMenu(bar, 1);
  HMENU copy = CreatePopupMenu();
  Append_Copy(copy, file);
  Append_Copy(copy, help);
  // File's 5 items plus Help's 1.
  ASSERT_EQ(GetMenuItemCount(copy), 6);
  EXPECT_EQ(Text_Of(copy, 0, MF_BYPOSITION), "&New\tCtrl+N");
  EXPECT_EQ(GetMenuState(copy, 1, MF_BYPOSITION), MF_GRAYED);
  EXPECT_EQ(GetMenuState(copy, 2, MF_BYPOSITION), MF_SEPARATOR);
  // Position 3 is "&Recent", and it is the same handle as in the source.
  EXPECT_EQ(GetSubMenu(copy, 3), GetSubMenu(file, 3));
  // Id 111 is found through the shared Recent submenu.
  EXPECT_EQ(Text_Of(copy, 111, MF_BYCOMMAND), "two.txt");
  EXPECT_EQ(GetMenuItemID(copy, 5), 103u);

  // Item data and text through SetMenuItemInfo; a short buffer gets what fits.
  MENUITEMINFO set = Info(MIIM_DATA | MIIM_STRING);
  set.dwItemData = 0xABCD;
  set.dwTypeData = const_cast<LPSTR>("Renamed");
  // FALSE means item 100 ("&New") is looked up by command.
  ASSERT_TRUE(SetMenuItemInfo(copy, 100, FALSE, &set));
  char text[4];
  MENUITEMINFO get = Info(MIIM_DATA | MIIM_STRING);
  get.dwTypeData = text;
  get.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfo(copy, 100, FALSE, &get));
  EXPECT_EQ(get.dwItemData, 0xABCDu);
  // With cch 4 only "Ren" plus the terminator fit.
  EXPECT_STREQ(text, "Ren");
  get.dwTypeData = nullptr;
  // A null dwTypeData asks only for the length, and it comes back in cch: "Renamed" is 7.
  ASSERT_TRUE(GetMenuItemInfo(copy, 100, FALSE, &get));
  EXPECT_EQ(get.cch, 7u);
  EXPECT_FALSE(GetMenuItemInfo(copy, 999, FALSE, &get));

  // The copy shares the submenu: destroying the bar leaves the copy's item leading nowhere.
  DestroyMenu(bar);
  // The bar's destruction took its submenus along, so position 3 now holds a dead handle, while
  // the count is still 6.
  EXPECT_FALSE(IsMenu(GetSubMenu(copy, 3)));
  EXPECT_EQ(GetMenuItemCount(copy), 6);
  DestroyMenu(copy);
}

TEST(MenuTest, TemplatesGiveTheMenuTheyDescribe) {
  HMENU bar = LoadMenuIndirect(File_Help_Template().Bytes().data());
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(Text_Of(bar, 0, MF_BYPOSITION), "&File");
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 5);
  // "&Open..." (101) kept the MF_GRAYED given in the template.
  EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 3)), 2);
  EXPECT_EQ(GetMenuItemID(file, 4), 102u);
  // A by-command search from the bar reaches "&About" two levels down.
  EXPECT_EQ(Text_Of(bar, 103, MF_BYCOMMAND), "&About");
  DestroyMenu(bar);

  // Text beyond Windows-1252 becomes '?'; an item with id 0 and no text is a separator.
  Template odd;
  // The first item has id 0 and empty text and no MF_END; the second ends the level.
  std::vector<uint8_t> bytes = odd.Item("", 0).Item("x", 7, MF_END).Bytes();
  // Unlike LoadMenuIndirect, this loader is given the byte count, so it can check the template
  // against its length.
  HMENU menu = win::Load_Menu_Template(bytes.data(), bytes.size());
  ASSERT_TRUE(menu);
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), MF_SEPARATOR);
  DestroyMenu(menu);
}

TEST(MenuTest, ResourcesGiveMenusAndAcceleratorTables) {
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(128));
  ASSERT_TRUE(bar);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(Text_Of(file, 32774, MF_BYCOMMAND), "&Connect...\tCtrl+O");
  EXPECT_EQ(GetMenuState(file, 57607, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(bar, 59392, MF_BYCOMMAND), MF_CHECKED);
  DestroyMenu(bar);
  // A resource id that isn't present gives no menu.
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(129)), nullptr);

  HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(128));
  ASSERT_TRUE(table);
  ACCEL entries[4];
  // The buffer has room for 4, but the table holds 3 entries and 3 are copied.
  ASSERT_EQ(CopyAcceleratorTable(table, entries, 4), 3);
  EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(entries[0].key, 'O');
  EXPECT_EQ(entries[0].cmd, 32774);
  EXPECT_EQ(entries[2].fVirt, FVIRTKEY);
  EXPECT_EQ(entries[2].key, VK_F1);
  DestroyAcceleratorTable(table);
  // A resource id that isn't present gives no table.
  EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(7)), nullptr);
}

TEST(MenuTest, DamagedTemplatesAreRefused) {
  std::vector<uint8_t> whole = File_Help_Template().Bytes();
  // Every cut short of the whole template is refused, and nothing is left allocated (ASan).
  for (size_t size = 0; size < whole.size(); ++size) {
    // Streaming the size into the failure message shows which cut length was accepted.
    EXPECT_EQ(win::Load_Menu_Template(whole.data(), size), nullptr) << size;
  }
  HMENU menu = win::Load_Menu_Template(whole.data(), whole.size());
  EXPECT_TRUE(menu);
  DestroyMenu(menu);

  std::vector<uint8_t> extended = whole;
  extended[0] = 1;  // another template version
  EXPECT_EQ(win::Load_Menu_Template(extended.data(), extended.size()), nullptr);
  std::vector<uint8_t> offset = whole;
  offset[2] = 0xFF;  // items past the end
  EXPECT_EQ(win::Load_Menu_Template(offset.data(), offset.size()), nullptr);

  // Popups nested deeper than any real menu are refused instead of recursing without end.
  Template deep;
  // Each popup has MF_END and holds the next one, so the leaf sits 100 levels deep.
  for (int i = 0; i < 100; ++i) deep.Popup("p", MF_END);
  deep.Item("leaf", 1, MF_END);
  EXPECT_EQ(win::Load_Menu_Template(deep.Bytes().data(), deep.Bytes().size()), nullptr);
  // A null pointer is refused even with a nonzero size.
  EXPECT_EQ(win::Load_Menu_Template(nullptr, 10), nullptr);
}

TEST(MenuTest, SystemMenuHasTheWindowCommandsAndItemsCanBeRemoved) {
  test::Cleanup cleanup;
  HWND hwnd = CreateWindowEx(WS_EX_TOOLWINDOW, test::Recording_Class(), "Context",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  ASSERT_TRUE(sys);
  // Repeated calls without revert give back the same per-window copy, so changes to it last.
  EXPECT_EQ(GetSystemMenu(hwnd, FALSE), sys);
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(sys); ++i) ids.push_back(GetMenuItemID(sys, i));
  // The 0 is the separator between SC_MAXIMIZE and SC_CLOSE.
  EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}));
  EXPECT_EQ(Text_Of(sys, SC_CLOSE, MF_BYCOMMAND), "&Close\tAlt+F4");
  // What the context window does on creation.
  for (UINT command : {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE}) EXPECT_TRUE(DeleteMenu(sys, command, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(sys), 4);
  // Reverting drops the window's copy; the next one is whole again.
  EXPECT_EQ(GetSystemMenu(hwnd, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(hwnd, FALSE);
  EXPECT_EQ(GetMenuItemCount(fresh), 7);
  DestroyWindow(hwnd);
  // The window's system-menu copy is destroyed with the window.
  EXPECT_FALSE(IsMenu(fresh));
}

TEST(MenuTest, AMenuBarTakesItsHeightFromTheClientAreaAndDiesWithItsWindow) {
  test::Cleanup cleanup;
  HWND hwnd = CreateWindowEx(0, test::Recording_Class(), "Frame", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  RECT before, after;
  GetClientRect(hwnd, &before);
  HMENU bar = LoadMenuIndirect(File_Help_Template().Bytes().data());
  ASSERT_TRUE(SetMenu(hwnd, bar));
  EXPECT_EQ(GetMenu(hwnd), bar);
  GetClientRect(hwnd, &after);
  // The bar takes exactly one SM_CYMENU from the client height, and the window size stays the
  // same.
  EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
  RECT window = after;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  OffsetRect(&window, origin.x, origin.y);
  // Passing TRUE for the menu adds the bar back, so the window rectangle from CreateWindowEx comes
  // back: 100,50 with size 300x200 gives 100,50,400,250.
  AdjustWindowRectEx(&window, WS_OVERLAPPEDWINDOW, TRUE, 0);
  EXPECT_EQ(window, (RECT{100, 50, 400, 250}));
  // Half a bar height above the client origin falls inside the bar.
  int bar_y = origin.y - GetSystemMetrics(SM_CYMENU) / 2;
  EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(origin.x + 10, bar_y)), HTMENU);

  HWND child = CreateWindowEx(0, test::Recording_Class(), "", WS_CHILD, 0, 0, 10, 10, hwnd, nullptr, nullptr, nullptr);
  // Child windows can't take a menu.
  EXPECT_FALSE(SetMenu(child, CreateMenu()));
  EXPECT_EQ(GetMenu(child), nullptr);

  // A class naming a menu resource gives its windows that menu.
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "MenuTestWithClassMenu";
  // The same resource 128 that LoadMenu read above, whose bar has 2 items.
  wc.lpszMenuName = MAKEINTRESOURCE(128);
  RegisterClass(&wc);
  HWND classed = CreateWindowEx(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(GetMenuItemCount(GetMenu(classed)), 2);

  ASSERT_TRUE(SetMenu(hwnd, nullptr));
  GetClientRect(hwnd, &after);
  EXPECT_EQ(after, before);
  // SetMenu(nullptr) only detaches, so the client area returns to its first size.
  EXPECT_TRUE(IsMenu(bar));  // taken off, not destroyed
  SetMenu(hwnd, bar);
  DestroyWindow(hwnd);
  // Once the bar is attached again, it is destroyed with its window.
  EXPECT_FALSE(IsMenu(bar));
}

// ---------------------------------------------------------------------------------------------
// Accelerators

class AcceleratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = CreateWindowEx(0, test::Recording_Class(), "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    // The template menu is attached so that accelerator commands are checked against its item
    // states; "&Open..." (101) is grayed.
    SetMenu(hwnd_, LoadMenuIndirect(File_Help_Template().Bytes().data()));
    SetFocus(hwnd_);
    // Clears whatever creation and focus recorded, so tests see only their own messages.
    Recorder::Get().Clear();
  }
  void TearDown() override { DestroyAcceleratorTable(table_); }
  // Types a key with modifiers held, lets the table translate what the queue gives, and returns
  // the commands that came of it.
  std::vector<test::Entry> Press(std::initializer_list<int> keys) {
    size_t before = Recorder::Get().Of(WM_COMMAND).size();
    // Keys go down in the given order and come up in reverse, so modifiers are still held when the
    // last key goes down.
    for (int k : keys) win::Inject_Key(k, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) win::Inject_Key(*it, false);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message the table turns into a command is used up, and only the rest is translated and
      // dispatched.
      if (!TranslateAccelerator(hwnd_, table_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    auto commands = Recorder::Get().Of(WM_COMMAND);
    // Slicing from the count taken before returns only the commands from this call.
    return std::vector<test::Entry>(commands.begin() + static_cast<ptrdiff_t>(before), commands.end());
  }

  test::Cleanup cleanup_;
  HWND hwnd_ = nullptr;
  HACCEL table_ = nullptr;
};

TEST_F(AcceleratorTest, KeysWithTheirModifiersBecomeCommands) {
  const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'N', 100},
                           {FVIRTKEY | FCONTROL | FSHIFT, 'N', 200},
                           {FVIRTKEY, VK_F5, 300},
                           {FVIRTKEY | FALT, 'X', 102},
                           {0, '?', 400}};
  // The count must match the array length, 5 here.
  table_ = CreateAcceleratorTable(entries, 5);
  ASSERT_TRUE(table_);
  // A null buffer asks only for the table's entry count.
  EXPECT_EQ(CopyAcceleratorTable(table_, nullptr, 0), 5);

  struct Case {
    std::initializer_list<int> keys;
    UINT command;  // 0: none
  };
  // Modifiers must match exactly: Shift+F5 finds no entry, because the F5 entry lacks FSHIFT, and
  // 'N' alone matches neither Ctrl entry.
  const Case cases[] = {
      {{VK_CONTROL, 'N'}, 100}, {{VK_CONTROL, VK_SHIFT, 'N'}, 200}, {{'N'}, 0},           {{VK_F5}, 300},
      {{VK_SHIFT, VK_F5}, 0},   {{VK_MENU, 'X'}, 102},              {{VK_SHIFT, VK_OEM_2}, 400},
  };
  for (const auto& c : cases) {
    auto commands = Press(c.keys);
    if (!c.command) {
      EXPECT_TRUE(commands.empty()) << *c.keys.begin();
      continue;
    }
    ASSERT_EQ(commands.size(), 1u) << c.command;
    // A high word of 1 marks a command that came from an accelerator rather than from a menu.
    EXPECT_EQ(commands[0].wparam, MAKEWPARAM(c.command, 1));
    EXPECT_EQ(commands[0].lparam, 0);
  }
}

TEST_F(AcceleratorTest, ADisabledMenuCommandIsNotSentAfterTheMenuIsUpdated) {
  const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 101}, {FVIRTKEY | FCONTROL, 'N', 100}};
  table_ = CreateAcceleratorTable(entries, 2);
  // A command whose menu item is grayed is not sent.
  EXPECT_TRUE(Press({VK_CONTROL, 'O'}).empty());  // "&Open..." is grayed
  // Drops whatever the first press recorded, so Only() below sees just the second press.
  Recorder::Get().Clear();
  // The owner may enable it when asked to update the menu, as it would before opening it.
  Recorder::Get().Set_Handler([](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(w), 101, MF_BYCOMMAND | MF_ENABLED);
    return std::nullopt;
  });
  Press({VK_CONTROL, 'O'});
  // The menu is updated (WM_INITMENU, then WM_INITMENUPOPUP) before the item's state is checked,
  // so the enable done by the handler lets the command through.
  EXPECT_EQ(Recorder::Get().Only({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
            (std::vector<std::pair<HWND, UINT>>{{hwnd_, WM_INITMENU}, {hwnd_, WM_INITMENUPOPUP}, {hwnd_, WM_COMMAND}}));
  EXPECT_EQ(Recorder::Get().Of(WM_COMMAND)[0].wparam, MAKEWPARAM(101, 1));
}

TEST_F(AcceleratorTest, ResourceTablesAreReadWithTheirLengthChecked) {
  // Ctrl+S -> 7, then the last entry: Alt+F4 -> SC_CLOSE, which the system menu carries.
  const uint8_t bytes[] = {FVIRTKEY | FCONTROL, 0, 'S', 0, 7, 0, 0, 0, FVIRTKEY | FALT | 0x80, 0, VK_F4, 0, 0x60, 0xF0, 0, 0};
  // Every cut shorter than the whole table is refused.
  for (size_t size = 0; size < sizeof bytes; ++size) EXPECT_EQ(win::Load_Accelerator_Resource(bytes, size), nullptr);
  table_ = win::Load_Accelerator_Resource(bytes, sizeof bytes);
  ASSERT_TRUE(table_);
  ACCEL read[2];
  ASSERT_EQ(CopyAcceleratorTable(table_, read, 2), 2);
  EXPECT_EQ(read[1].fVirt, FVIRTKEY | FALT);
  EXPECT_EQ(read[1].cmd, SC_CLOSE);
  // Ctrl+S gives exactly one WM_COMMAND.
  ASSERT_EQ(Press({VK_CONTROL, 'S'}).size(), 1u);
  // An accelerator whose command is a system-menu command arrives as WM_SYSCOMMAND, and SC_CLOSE's
  // default handling destroys the window.
  Press({VK_MENU, VK_F4});
  auto sys = Recorder::Get().Of(WM_SYSCOMMAND);
  ASSERT_FALSE(sys.empty());
  EXPECT_EQ(sys[0].wparam, SC_CLOSE);
  EXPECT_FALSE(IsWindow(hwnd_));
  // A handle that was never made by the table functions is refused.
  EXPECT_FALSE(DestroyAcceleratorTable(reinterpret_cast<HACCEL>(0x1234)));
}

}  // namespace
