/*
 * Tests MessageBox under a headless presenter: scripted answers, default-button answers, keys
 * played into its modal loop, and the box's drawn layout. SetUp registers and creates a visible
 * owner window whose procedure records each WM_ENABLE wparam in g_enables, so a test can check the
 * owner was disabled and then re-enabled around the box. Answers are queued on screen_ before
 * MessageBox is called, because the call does not return until the box is answered. The last test
 * has no presenter and expects the default button at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/headless.h"
#include "win/dialog.h"

namespace {

// Owner's WM_ENABLE wparams in arrival order; cleared after the owner is created so only changes
// made by a box are compared.
std::vector<WPARAM> g_enables;

// Records enable changes, then leaves all handling to DefWindowProc so the owner otherwise behaves
// as a plain window.
LRESULT CALLBACK Owner_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ENABLE) g_enables.push_back(wparam);
  return DefWindowProc(hwnd, message, wparam, lparam);
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = &Owner_Proc;
    wc.lpszClassName = "MessageBoxTestOwner";
    RegisterClass(&wc);
    owner_ = CreateWindowEx(0, "MessageBoxTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400,
                            nullptr, nullptr, nullptr, nullptr);
    g_enables.clear();
  }
  // Keys played while the box waits, each once the one before is handled: the modal loop handles
  // them as the dialog's keyboard.
  void Play(const std::vector<int>& keys) {
    for (int key : keys) {
      // The box handle is ignored: the keys are injected as input, down then up, so the box sees
      // one whole keystroke per callback.
      screen_.Answer_Modal([key](HWND) {
        win::Inject_Key(key, true);
        win::Inject_Key(key, false);
      });
    }
  }

  present::Headless screen_;
  HWND owner_ = nullptr;
};

TEST_F(MessageBoxTest, AScriptedAnswerIsAClickOnItsButton) {
  // Queued before the call, since MessageBox blocks in its modal loop; IDNO arrives as a click on
  // the No button.
  screen_.Answer_Message_Box(IDNO);
  EXPECT_EQ(MessageBox(owner_, "Delete the entry?", "Cellarist", MB_YESNO | MB_ICONQUESTION), IDNO);
  // The owner was disabled while the box was up.
  EXPECT_EQ(g_enables, (std::vector<WPARAM>{FALSE, TRUE}));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  // Activation returns to the owner once the box closes.
  EXPECT_EQ(GetActiveWindow(), owner_);
  // Every box shown is logged with its arguments; scripted marks a box answered by
  // Answer_Message_Box rather than by its default button.
  const auto& boxes = screen_.Message_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, owner_);
  EXPECT_EQ(boxes[0].text, "Delete the entry?");
  EXPECT_EQ(boxes[0].caption, "Cellarist");
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(boxes[0].scripted);
  // Nothing is queued this time, so MB_OK's only button answers; the null caption is logged as
  // "Error".
  EXPECT_EQ(MessageBox(nullptr, "Really?", nullptr, MB_OK), IDOK);
  EXPECT_EQ(screen_.Message_Boxes()[1].caption, "Error");
  EXPECT_FALSE(screen_.Message_Boxes()[1].scripted);
}

TEST_F(MessageBoxTest, UnansweredBoxesGetTheirDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  };
  // MB_DEFBUTTONn picks the n-th button of the set, e.g. MB_ABORTRETRYIGNORE with MB_DEFBUTTON2
  // gives Retry.
  const Case cases[] = {{MB_OK, IDOK},
                        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                        {MB_YESNO | MB_DEFBUTTON2, IDNO},
                        {MB_RETRYCANCEL, IDRETRY},
                        {MB_YESNO | MB_DEFBUTTON3, IDYES}};  // past the last button: the first
  for (const Case& c : cases) {
    // The shown box and Default_Message_Box_Answer must agree; c.type in the failure message names
    // the case.
    EXPECT_EQ(MessageBox(owner_, "Text", "Caption", c.type), c.answer) << c.type;
    EXPECT_EQ(win::Default_Message_Box_Answer(c.type), c.answer) << c.type;
  }
}

TEST_F(MessageBoxTest, KeysAnswerAsOnTheKeyboard) {
  struct Case {
    UINT type;
    std::vector<int> keys;
    int answer;
  };
  // Esc answers Cancel where the box has one and otherwise leaves the default button to answer;
  // Tab and Right move focus to the next button before Return or Space presses it; 'N' picks No
  // and 'R' Retry.
  const Case cases[] = {
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_YESNO, {VK_ESCAPE}, IDYES},  // no way to decline: Esc is ignored, the default button answers
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_ESCAPE}, IDIGNORE},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
      {MB_YESNOCANCEL, {VK_RIGHT, VK_SPACE}, IDNO},
      {MB_YESNO, {'N'}, IDNO},
      {MB_ABORTRETRYIGNORE, {'R'}, IDRETRY},
  };
  for (const Case& c : cases) {
    Play(c.keys);
    // keys[0] in the failure message tells the cases apart.
    EXPECT_EQ(MessageBox(owner_, "Text", "Caption", c.type), c.answer) << c.type << " key " << c.keys[0];
  }
}

TEST_F(MessageBoxTest, TheBoxShowsItsIconTextAndButtons) {
  std::string long_text;
  // 60 six-character words, 360 characters, wide enough that the box must wrap the text.
  for (int i = 0; i < 60; ++i) long_text += "words ";
  // Runs inside the modal loop while the box is up, then Esc ends it; this box has Cancel, so the
  // answer is IDCANCEL.
  screen_.Answer_Modal([&](HWND box) {
    char text[32];
    // The Yes label keeps its accelerator ampersand; Cancel has none.
    GetWindowText(GetDlgItem(box, IDYES), text, sizeof text);
    EXPECT_STREQ(text, "&Yes");
    GetWindowText(GetDlgItem(box, IDCANCEL), text, sizeof text);
    EXPECT_STREQ(text, "Cancel");
    EXPECT_EQ(GetFocus(), GetDlgItem(box, IDNO));  // MB_DEFBUTTON2
    RECT r;
    GetWindowRect(box, &r);
    EXPECT_LE(r.right - r.left, GetSystemMetrics(SM_CXSCREEN) / 2 + 80);  // the text wraps
    EXPECT_GT(r.bottom - r.top, 100);
    // The stop icon's red disc at the top left of the client area.
    EXPECT_EQ(present::Headless::Client_Pixel(box, POINT{11 + 15, 11 + 4}), RGB(255, 0, 0));
    win::Inject_Key(VK_ESCAPE, true);
    win::Inject_Key(VK_ESCAPE, false);
  });
  EXPECT_EQ(MessageBox(owner_, long_text.c_str(), "Long", MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONSTOP),
            IDCANCEL);
  // Zero cancelled loops shows the box closed through its own Esc answer.
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 0);
}

TEST(MessageBoxWithoutPresenter, AnswersWithTheDefaultButtonAtOnce) {
  // With no presenter nothing can show or answer the box, so it returns the default button without
  // waiting: button 2 of MB_YESNO is IDNO.
  EXPECT_EQ(MessageBox(nullptr, "Delete?", "Cellarist", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Saved", nullptr, MB_OK | MB_ICONINFORMATION), IDOK);
}

}  // namespace
