/*
 * Tests of the headless presenter that drive ordinary window-system calls and check what they
 * produce. Every test window uses one class whose procedure appends each message to the static
 * Log, collects WM_CHAR codes into a string, and captures the mouse on a left press and releases
 * it on a left release. SetUp empties the log before each test and registers the class only the
 * first time. Tests then script answers, input and time through `screen_` and read back messages,
 * pixels and PNG files.
 */
#include "present/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gdi/png.h"
#include "gdi/wingdi.h"

namespace {

struct Log {
  static inline std::vector<MSG> messages;
  static inline std::string typed;
  // Window procedure of the test class. It stamps each logged message with GetMessageTime so that
  // timer tests can measure when each WM_TIMER arrived. It passes every message on to
  // DefWindowProc.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    messages.push_back(MSG{hwnd, message, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {}});
    if (message == WM_CHAR) typed += static_cast<char>(wparam);
    if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
    if (message == WM_LBUTTONUP) ReleaseCapture();
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  // Returns copies of the logged messages with the given code, in the order they arrived.
  static std::vector<MSG> Of(UINT message) {
    std::vector<MSG> out;
    for (auto& m : messages) {
      if (m.message == message) out.push_back(m);
    }
    return out;
  }
};

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::messages.clear();
    Log::typed.clear();
    WNDCLASS wc{};
    // The class outlives each test, so it is registered only when the lookup fails.
    if (!GetClassInfo(nullptr, "TestHeadless", &wc)) {
      wc.lpfnWndProc = &Log::Proc;
      wc.lpszClassName = "TestHeadless";
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      RegisterClass(&wc);
    }
  }
  HWND Make(int x, int y, int w, int h) {
    return CreateWindowEx(0, "TestHeadless", "", WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  present::Headless screen_;
};

// The first box takes the one scripted IDNO and is marked scripted. Later boxes get their default
// button: IDOK for MB_OK, and IDNO for MB_YESNO with MB_DEFBUTTON2. A null caption is recorded as
// "Error".
TEST_F(HeadlessTest, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
  screen_.Answer_Message_Box(IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Delete the entry?", "Cellarist", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Done.", "Cellarist", MB_OK | MB_ICONINFORMATION), IDOK);  // default button
  EXPECT_EQ(MessageBox(nullptr, "Really?", nullptr, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION), IDNO);
  const auto& boxes = screen_.Message_Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Delete the entry?");
  EXPECT_EQ(boxes[0].caption, "Cellarist");
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(boxes[0].scripted);
  EXPECT_FALSE(boxes[1].scripted);
  EXPECT_EQ(boxes[2].caption, "Error");
}

TEST_F(HeadlessTest, ModalLoopsRunTheScriptOrAreCancelled) {
  HWND dialog = Make(0, 0, 50, 50);
  // Only the first modal loop is ended by the script. The second has nothing scripted, returns
  // IDCANCEL and is counted as cancelled.
  screen_.Answer_Modal([](HWND modal) { win::End_Modal_Loop(modal, IDOK); });
  EXPECT_EQ(win::Run_Modal_Loop(dialog), IDOK);
  EXPECT_EQ(win::Run_Modal_Loop(dialog), IDCANCEL);
  EXPECT_EQ(screen_.Cancelled_Modal_Loops(), 1);
}

TEST_F(HeadlessTest, AdvancingTheClockFiresEachTimerAtItsTime) {
  HWND hwnd = Make(0, 0, 50, 50);
  DWORD start = GetTickCount();
  SetTimer(hwnd, 1, 100, nullptr);
  SetTimer(hwnd, 2, 250, nullptr);
  // Timer 1 (100 ms) fires five times and timer 2 (250 ms) twice in 520 ms. At 500 both are due,
  // and timer 1's tick is expected first. The clock then stands exactly 520 past the start.
  screen_.Advance_Clock(520);
  std::vector<std::pair<WPARAM, DWORD>> ticks;
  for (auto& m : Log::Of(WM_TIMER)) ticks.emplace_back(m.wParam, m.time - start);
  EXPECT_EQ(ticks, (std::vector<std::pair<WPARAM, DWORD>>{
                       {1, 100}, {1, 200}, {2, 250}, {1, 300}, {1, 400}, {1, 500}, {2, 500}}));
  EXPECT_EQ(GetTickCount() - start, 520u);
}

TEST_F(HeadlessTest, TypedTextAndDragsArriveAsMessages) {
  HWND hwnd = Make(10, 10, 100, 100);
  SetFocus(hwnd);
  screen_.Type_Text("Hi, there! \xE9");
  EXPECT_EQ(Log::typed, "Hi, there! \xE9");
  // The window has no frame, so its client area starts at screen (10,10). The drag's end x of 300
  // is therefore reported as 290, even though the window spans only to 110, because the press
  // captured the mouse.
  screen_.Drag(POINT{20, 20}, POINT{300, 40}, 2);
  auto moves = Log::Of(WM_MOUSEMOVE);
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 290);  // captured: outside the window still reported
  EXPECT_EQ(Log::Of(WM_LBUTTONUP).size(), 1u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HeadlessTest, ScreenShowsTopWindowsOverLowerOnesAndSavesAsPng) {
  HWND lower = Make(0, 0, 60, 60);
  HWND upper = Make(40, 40, 60, 60);
  // Lets the windows paint their COLOR_WINDOW background before pixels are read.
  screen_.Run_Until_Idle();
  HDC dc = GetDC(upper);
  RECT r{0, 0, 60, 60};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &r, red);
  DeleteObject(red);
  ReleaseDC(upper, dc);
  EXPECT_EQ(present::Headless::Screen_Pixel(POINT{50, 50}), RGB(255, 0, 0));
  // Point (10,10) lies only in `lower`, which shows its white background. Point (500,500) lies in
  // no window and shows the desktop colour.
  EXPECT_EQ(present::Headless::Screen_Pixel(POINT{10, 10}), RGB(255, 255, 255));
  EXPECT_EQ(present::Headless::Screen_Pixel(POINT{500, 500}), GetSysColor(COLOR_BACKGROUND));
  // Reads what the screen shows at that point of `lower`, which is `upper`'s red.
  EXPECT_EQ(present::Headless::Client_Pixel(lower, POINT{50, 50}), RGB(255, 0, 0));  // covered
  gdi::Surface screen = present::Headless::Capture_Screen();
  EXPECT_EQ(screen.Get_Pixel(45, 45), 0xFF0000u);
  SetActiveWindow(lower);  // comes to the top
  EXPECT_EQ(present::Headless::Screen_Pixel(POINT{50, 50}), RGB(255, 255, 255));

  std::string path = (std::filesystem::path(testing::TempDir()) / "headless_upper.png").string();
  ASSERT_TRUE(present::Headless::Save_Png(upper, path));
  gdi::Surface read;
  ASSERT_TRUE(gdi::Load_Png(path, &read));
  EXPECT_EQ(read.width, 60);
  EXPECT_EQ(read.Get_Pixel(30, 30), 0xFF0000u);
  std::filesystem::remove(path);
  // Fails when the folder does not exist.
  EXPECT_FALSE(present::Headless::Save_Png(upper, "/no/such/folder/x.png"));
}

}  // namespace

namespace {

TEST_F(HeadlessTest, TheCloseBoxClosesOnReleaseOverIt) {
  HWND framed = CreateWindowEx(0, "TestHeadless", "Framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150,
                               nullptr, nullptr, nullptr, nullptr);
  int frame = GetSystemMetrics(SM_CXFRAME);
  // The point sits just inside the frame near the right end of the caption, where the hit test
  // reports HTCLOSE.
  POINT box{100 + 200 - frame - 6, 100 + frame + 5};
  EXPECT_EQ(SendMessage(framed, WM_NCHITTEST, 0, MAKELPARAM(box.x, box.y)), HTCLOSE);
  screen_.Press(box);
  // The close box acts only when the press and the release both happen over it.
  screen_.Release(POINT{150, 150});  // released elsewhere: nothing happens
  EXPECT_TRUE(IsWindow(framed));
  screen_.Click(box);
  EXPECT_FALSE(IsWindow(framed));
}

}  // namespace
