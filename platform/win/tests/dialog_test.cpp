/*
 * Tests the dialog manager against the IDD_FIND and IDD_AT templates in this module's resources.
 * Small Button, Edit and Static procedures are registered under those class names, so they run the
 * dialog's controls. The controls and Find_Proc append (control id, message, wParam) to g_events,
 * and each test reads that log to see what the manager sent and in what order. Modeless dialogs
 * are driven by injecting keys and pumping messages through IsDialogMessage. The modal test uses
 * the headless presenter's Answer_Modal callback to act from inside DialogBoxParam's loop.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "gdi/wingdi.h"
#include "present/headless.h"
#include "system/module.h"
#include "win/dialog.h"

namespace {

// Ids shared with the dialog templates; IDC_OFF is the disabled button that Tab skips and that
// does nothing when it is made the default.
constexpr int IDD_FIND = 100, IDC_NAME = 101, IDC_CASE = 102, IDC_UP = 103, IDC_DOWN = 104, IDC_OFF = 105, IDD_AT = 110;
constexpr UINT BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_SETSTYLE = 0xF4, BM_CLICK = 0xF5, EM_SETSEL = 0xB1;

// What the controls and the dialog procedure were told: (control id or 0 for the dialog, message, wParam).
using Event = std::tuple<int, UINT, WPARAM>;
// Cleared in SetUp and again once Modeless has finished creating the dialog, so each test sees
// only the events it causes.
std::vector<Event> g_events;
// When set, Find_Proc ends the dialog on any WM_COMMAND and returns the command id as the result;
// only the modal test sets it.
bool g_end_on_command = false;

void Note(HWND hwnd, UINT message, WPARAM wparam) {
  // For the dialog window itself this gives 0, which the tests expect for its WM_SETFONT record.
  g_events.emplace_back(GetDlgCtrlID(hwnd), message, wparam);
}

// Simple stand-ins for the standard controls, answering what the dialog manager asks.
LRESULT CALLBACK Button_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The low four style bits pick the control type, and each type answers WM_GETDLGCODE differently
  // so the manager treats it as that kind of button.
  const DWORD type = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)) & 0xF;
  switch (message) {
    case WM_GETDLGCODE:
      if (type == 0) return 0x2000 | 0x20;
      if (type == 1) return 0x2000 | 0x10;
      if (type == 9) return 0x2000 | 0x40;
      if (type == 7) return 0x0100;
      return 0x2000;
    case BM_CLICK:
      Note(hwnd, message, wparam);
      // Types 3 and 9 keep their check state in GWLP_USERDATA: type 3 flips it on each click and
      // type 9 only sets it.
      if (type == 3) SetWindowLongPtr(hwnd, GWLP_USERDATA, !GetWindowLongPtr(hwnd, GWLP_USERDATA));
      if (type == 9) SetWindowLongPtr(hwnd, GWLP_USERDATA, 1);
      // The click is reported to the parent as WM_COMMAND with notification code 0, which
      // Find_Proc records and, in the modal test, ends the dialog with.
      SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    case BM_GETCHECK:
      return GetWindowLongPtr(hwnd, GWLP_USERDATA);
    case BM_SETCHECK:
      SetWindowLongPtr(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wparam));
      return 0;
    case BM_SETSTYLE:
      Note(hwnd, message, wparam);
      // Only the low 16 style bits are replaced, so the WS_ bits survive a type change; the Enter
      // test reads IDOK back as type 0 after the default moved away from it.
      SetWindowLongPtr(hwnd, GWL_STYLE, (GetWindowLongPtr(hwnd, GWL_STYLE) & ~0xFFFF) | (wparam & 0xFFFF));
      return 0;
    default:
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK Edit_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETDLGCODE:
      return 0x80 | 0x08 | 0x01;  // characters, select-all on focus, arrows
    case EM_SETSEL:
    case WM_CHAR:
      // EM_SETSEL records show where the manager gave an edit the focus with its text selected.
      Note(hwnd, message, wparam);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK Static_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return message == WM_GETDLGCODE ? 0x0100 : DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK Owner_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Id -1 marks the owner's WM_ENABLE records, keeping them apart from the dialog's 0 and from
  // control ids.
  if (message == WM_ENABLE) g_events.emplace_back(-1, message, wparam);
  return DefWindowProc(hwnd, message, wparam, lparam);
}

INT_PTR CALLBACK Find_Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETFONT:
      Note(dialog, message, 0);
      return FALSE;
    case WM_INITDIALOG:
      // wParam is the control the manager proposes for the focus; its id is recorded so tests can
      // check that it is the first tab stop.
      g_events.emplace_back(0, message, GetDlgCtrlID(reinterpret_cast<HWND>(wparam)));
      return lparam != 7;  // 7: the procedure places the focus itself (it leaves it alone)
    case WM_COMMAND:
      g_events.emplace_back(0, message, wparam);
      if (g_end_on_command) EndDialog(dialog, LOWORD(wparam));
      // TRUE marks WM_COMMAND as handled.
      return TRUE;
    default:
      return FALSE;
  }
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  // Returns early if the class already exists, so SetUp running for every test keeps the first
  // registration.
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register("Button", &Button_Proc);
    Register("Edit", &Edit_Proc);
    Register("Static", &Static_Proc);
    Register("DialogTestOwner", &Owner_Proc);
    // The owner that dialogs centre on and that the modal loop disables; its procedure logs
    // WM_ENABLE.
    owner_ = CreateWindowEx(0, "DialogTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                            nullptr, nullptr, nullptr);
    g_events.clear();
    g_end_on_command = false;
  }

  HWND Modeless(LPARAM param = 0) {
    HWND dialog = CreateDialogParam(instance_, MAKEINTRESOURCE(IDD_FIND), owner_, &Find_Proc, param);
    ShowWindow(dialog, SW_SHOW);
    // Handles the messages queued by creating and showing the dialog before the log is cleared, so
    // a test's g_events begin with its own input.
    Pump(dialog);
    g_events.clear();
    return dialog;
  }
  // The modeless dialog's loop: messages through IsDialogMessage.
  static void Pump(HWND dialog) {
    MSG msg;
    // Runs only what is already queued and returns when the queue is empty. IsDialogMessage sees
    // each message first, so Tab, arrows, Enter, Esc and mnemonics become dialog navigation
    // instead of plain key messages.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  // Presses the modifiers, taps the key, then releases the modifiers; e.g. {VK_SHIFT} with VK_TAB
  // gives Shift down, Tab down, Tab up, Shift up.
  static void Keys(std::initializer_list<int> held, int key) {
    for (int k : held) win::Inject_Key(k, true);
    win::Inject_Key(key, true);
    win::Inject_Key(key, false);
    for (int k : held) win::Inject_Key(k, false);
  }
  static void Key(HWND dialog, int key, std::initializer_list<int> held = {}) {
    Keys(held, key);
    Pump(dialog);
  }

  // Lets the modal test act inside DialogBoxParam's loop, and counts the loops it had to cancel.
  present::Headless screen_;
  HINSTANCE instance_ = GetModuleHandleA(nullptr);
  HWND owner_ = nullptr;
};

TEST_F(DialogTest, TemplatesBecomeWindowsInDialogUnits) {
  HWND dialog = CreateDialogParam(instance_, MAKEINTRESOURCE(IDD_FIND), owner_, &Find_Proc, 42);
  ASSERT_NE(dialog, nullptr);
  char name[16];
  GetClassName(dialog, name, sizeof name);
  // #32770 is the dialog window class.
  EXPECT_STREQ(name, "#32770");
  // The procedure hears of the font, then WM_INITDIALOG with the first tab stop; the edit gets the
  // focus with its text selected.
  EXPECT_EQ(g_events, (std::vector<Event>{{0, WM_SETFONT, 0}, {0, WM_INITDIALOG, IDC_NAME}, {IDC_NAME, EM_SETSEL, 0}}));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));

  const LONG units = GetDialogBaseUnits();
  // The low word is the horizontal base unit and the high word the vertical one.
  const int cx = LOWORD(static_cast<uintptr_t>(units)), cy = HIWORD(static_cast<uintptr_t>(units));
  EXPECT_GE(cx, 5);
  EXPECT_LE(cx, 8);
  EXPECT_GE(cy, 12);
  EXPECT_LE(cy, 16);
  // Dialog units convert as x·cx/4 and y·cy/8; e.g. with cx=8 and cy=16, left 145 maps to 290 and
  // top 22 maps to 44.
  RECT mapped{145, 22, 195, 36};
  ASSERT_TRUE(MapDialogRect(dialog, &mapped));
  EXPECT_EQ(mapped, (RECT{MulDiv(145, cx, 4), MulDiv(22, cy, 8), MulDiv(195, cx, 4), MulDiv(36, cy, 8)}));
  RECT cancel;
  GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  // Cancel's window rectangle must equal the mapped rectangle offset by the dialog's client origin
  // in screen coordinates.
  EXPECT_EQ(cancel, (RECT{origin.x + mapped.left, origin.y + mapped.top, origin.x + mapped.right, origin.y + mapped.bottom}));
  RECT client;
  GetClientRect(dialog, &client);
  // The client area is 200 dialog units wide.
  EXPECT_EQ(client.right, MulDiv(200, cx, 4));

  // DS_CENTER: centred on the owner.
  RECT box, owner;
  GetWindowRect(dialog, &box);
  GetWindowRect(owner_, &owner);
  // Sums are compared instead of halves, so one pixel of rounding from an odd width is allowed.
  EXPECT_LE(std::abs((box.left + box.right) - (owner.left + owner.right)), 1);
  EXPECT_LE(std::abs((box.top + box.bottom) - (owner.top + owner.bottom)), 1);
  EXPECT_FALSE(IsWindowVisible(dialog));  // no WS_VISIBLE in the template
  DestroyWindow(dialog);

  // Without DS_CENTER the position is from the owner's client area; WS_VISIBLE shows it.
  HWND at = CreateDialogParam(instance_, MAKEINTRESOURCE(IDD_AT), owner_, nullptr, 0);
  ASSERT_NE(at, nullptr);
  RECT at_rect;
  GetWindowRect(at, &at_rect);
  POINT owner_client{0, 0};
  ClientToScreen(owner_, &owner_client);
  // IDD_AT's position (10,20) in dialog units is measured from the owner's client origin.
  EXPECT_EQ(at_rect.left, owner_client.x + MulDiv(10, cx, 4));
  EXPECT_EQ(at_rect.top, owner_client.y + MulDiv(20, cy, 8));
  EXPECT_TRUE(IsWindowVisible(at));
  // Resource 999 does not exist, so creation returns null.
  EXPECT_EQ(CreateDialogParam(instance_, MAKEINTRESOURCE(999), owner_, nullptr, 0), nullptr);
}

TEST_F(DialogTest, TabAndArrowsMoveThroughTabStopsAndGroups) {
  HWND dialog = Modeless();
  auto focus_id = [] { return GetDlgCtrlID(GetFocus()); };
  // Tab: the disabled button is skipped and the order wraps; Shift+Tab goes back.
  const int forward[] = {IDC_CASE, IDC_UP, IDC_DOWN, IDOK, IDCANCEL, IDC_NAME};
  for (int expected : forward) {
    Key(dialog, VK_TAB);
    EXPECT_EQ(focus_id(), expected);
  }
  Key(dialog, VK_TAB, {VK_SHIFT});
  EXPECT_EQ(focus_id(), IDCANCEL);

  // Arrows stay inside the radio group and choose the button they reach.
  SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_UP)), TRUE);
  g_events.clear();
  // Down from IDC_UP goes to IDC_DOWN and then wraps back to IDC_UP at the end of the group; Left
  // goes backwards and wraps the same way.
  Key(dialog, VK_DOWN);
  EXPECT_EQ(focus_id(), IDC_DOWN);
  Key(dialog, VK_DOWN);
  EXPECT_EQ(focus_id(), IDC_UP);
  Key(dialog, VK_LEFT);
  EXPECT_EQ(focus_id(), IDC_DOWN);
  // A radio button reached by an arrow key is also checked.
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DOWN), 1u);
  // The edit wants arrows: they reach it.
  SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_NAME)), TRUE);
  Key(dialog, VK_DOWN);
  EXPECT_EQ(focus_id(), IDC_NAME);
}

TEST_F(DialogTest, EnterPressesTheFocusedOrDefaultButtonAndEscCancels) {
  HWND dialog = Modeless();
  Key(dialog, VK_RETURN);  // from the edit: the default button
  Key(dialog, VK_ESCAPE);
  SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
  Key(dialog, VK_RETURN);  // a focused push button is the one pressed
  SendMessage(dialog, DM_SETDEFID, IDC_CASE, 0);
  SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_NAME)), TRUE);
  // DM_GETDEFID reports the id in the low word and DC_HASDEFID in the high word.
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDC_CASE, DC_HASDEFID));
  Key(dialog, VK_RETURN);
  SendMessage(dialog, DM_SETDEFID, IDC_OFF, 0);
  Key(dialog, VK_RETURN);  // a disabled default button does nothing
  std::vector<WPARAM> commands;
  // Only the dialog's own WM_COMMAND records (id 0) count, not the notes the buttons made.
  for (auto& [id, message, wparam] : g_events)
    if (message == WM_COMMAND && id == 0) commands.push_back(wparam);
  // Enter from the edit gave IDOK, Esc gave IDCANCEL, Enter on the focused Cancel gave IDCANCEL
  // again, Enter after DM_SETDEFID gave IDC_CASE, and the disabled IDC_OFF gave nothing.
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDOK, IDCANCEL, IDCANCEL, IDC_CASE}));
  // Focus on Cancel drew it as the default button and the old default as a plain one.
  EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dialog, IDOK), GWL_STYLE) & 0xF, 0);
}

TEST_F(DialogTest, MnemonicsPressButtonsAndMoveFromLabels) {
  HWND dialog = Modeless();
  Key(dialog, 'C', {VK_MENU});  // Alt+C: "Match &case"
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_CASE);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CASE), 1u);
  Key(dialog, 'D');  // the focused check box takes no characters: a plain key is a mnemonic
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_DOWN);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DOWN), 1u);
  Key(dialog, 'N', {VK_MENU});  // the label "Fi&nd what:" gives the focus to the edit after it
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME);
  g_events.clear();
  Key(dialog, 'U');  // the edit takes characters
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME);
  // The character arrives lower case because Shift is not held.
  EXPECT_EQ(g_events, (std::vector<Event>{{IDC_NAME, WM_CHAR, 'u'}}));
  Key(dialog, 'F', {VK_MENU});  // "&Find Next" is pressed
  EXPECT_EQ(g_events.back(), (Event{0, WM_COMMAND, IDOK}));
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerUntilEnded) {
  g_end_on_command = true;
  bool owner_was_enabled = true;
  // Runs while the modal loop waits for input; by then the owner must be disabled and the dialog
  // shown and active.
  screen_.Answer_Modal([&](HWND dialog) {
    owner_was_enabled = IsWindowEnabled(owner_);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetActiveWindow(), dialog);
    Keys({}, VK_RETURN);  // played through the modal loop, so through the dialog's keyboard
  });
  // Enter presses the default IDOK, and its WM_COMMAND makes Find_Proc call EndDialog with IDOK,
  // which DialogBoxParam returns.
  EXPECT_EQ(DialogBoxParam(instance_, MAKEINTRESOURCE(IDD_FIND), owner_, &Find_Proc, 0), IDOK);
  EXPECT_FALSE(owner_was_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetActiveWindow(), owner_);
  std::vector<Event> enables;
  for (const Event& e : g_events)
    if (std::get<1>(e) == WM_ENABLE) enables.push_back(e);
  // The owner is disabled once on entry and enabled once on exit.
  EXPECT_EQ(enables, (std::vector<Event>{{-1, WM_ENABLE, FALSE}, {-1, WM_ENABLE, TRUE}}));
  EXPECT_EQ(FindWindow("#32770", "Find"), nullptr);  // destroyed

  // Ended before it was shown: the result comes back at once.
  auto ends_at_once = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) EndDialog(dialog, 77);
    return FALSE;
  };
  // EndDialog during WM_INITDIALOG makes the call return 77 at once, with no Answer_Modal step
  // needed.
  EXPECT_EQ(DialogBoxParam(instance_, MAKEINTRESOURCE(IDD_FIND), owner_, ends_at_once, 0), 77);
  // A missing template gives -1.
  EXPECT_EQ(DialogBoxParam(instance_, MAKEINTRESOURCE(999), owner_, ends_at_once, 0), -1);
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 0);
}

TEST_F(DialogTest, ItemHelpersReadAndWriteControls) {
  HWND dialog = Modeless();
  struct Case {
    const char* text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
  };
  // Each row holds the text, signedness, expected value and translated flag. 4294967296 is one
  // past the UINT range and 2147483648 one past INT_MAX when signed, so both fail; the spaces
  // around -17 are accepted, while trailing letters and empty text fail.
  const Case cases[] = {{"42", FALSE, 42, TRUE},       {" -17 ", TRUE, static_cast<UINT>(-17), TRUE},
                        {"-17", FALSE, 0, FALSE},      {"4294967295", FALSE, 4294967295u, TRUE},
                        {"4294967296", FALSE, 0, FALSE}, {"2147483648", TRUE, 0, FALSE},
                        {"12abc", FALSE, 0, FALSE},    {"", FALSE, 0, FALSE}};
  for (const Case& c : cases) {
    SetDlgItemText(dialog, IDC_NAME, c.text);
    // Starts at -1 so the check proves GetDlgItemInt wrote the flag in every case.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &translated, c.is_signed), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-5), TRUE);
  char text[16];
  // Returns the character count without the terminator.
  EXPECT_EQ(GetDlgItemText(dialog, IDC_NAME, text, sizeof text), 2u);
  EXPECT_STREQ(text, "-5");
  // An unknown item id gives 0, and so does a message sent to one.
  EXPECT_EQ(GetDlgItemText(dialog, 999, text, sizeof text), 0u);

  CheckDlgButton(dialog, IDC_CASE, 1);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CASE), 1u);
  CheckRadioButton(dialog, IDC_UP, IDC_DOWN, IDC_DOWN);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_UP), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DOWN), 1u);
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_DOWN, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendDlgItemMessage(dialog, 999, BM_GETCHECK, 0, 0), 0);

  // The dialog's colours: button face unless the procedure answers with its own brush.
  HDC dc = GetDC(dialog);
  // Find_Proc does not answer WM_CTLCOLORSTATIC, so the default returns the 3D face brush and sets
  // the DC background to match.
  EXPECT_EQ(SendMessage(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE)));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_3DFACE));
  ReleaseDC(dialog, dc);
}

TEST_F(DialogTest, DamagedTemplatesAreRefused) {
  HRSRC found = FindResource(instance_, MAKEINTRESOURCE(IDD_FIND), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  // Read-only bytes of the IDD_FIND template as linked into the module.
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance_, found)));
  const size_t size = SizeofResource(instance_, found);
  win::Dialog_Template t;
  ASSERT_TRUE(win::Read_Dialog_Template(bytes, size, &t));
  EXPECT_EQ(t.items.size(), 9u);
  EXPECT_EQ(t.title, "Find");
  EXPECT_EQ(t.face, "MS Sans Serif");
  EXPECT_EQ(t.items[0].title.text, "Fi&nd what:");
  EXPECT_TRUE(t.items[1].window_class.is_number);
  EXPECT_EQ(t.items[1].window_class.number, 0x81);
  // Every truncation, including zero bytes, must be rejected.
  for (size_t cut = 0; cut < size; ++cut) EXPECT_FALSE(win::Read_Dialog_Template(bytes, cut, &t)) << cut;
  std::vector<BYTE> many(bytes, bytes + size);
  many[16] = 0xFF;  // more items than the bytes could hold
  EXPECT_FALSE(win::Read_Dialog_Template(many.data(), many.size(), &t));
  std::vector<BYTE> plain(bytes, bytes + size);
  plain[2] = 0;  // not the extended form
  EXPECT_FALSE(win::Read_Dialog_Template(plain.data(), plain.size(), &t));
}

}  // namespace
