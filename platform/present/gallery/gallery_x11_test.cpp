// The gallery program on a real X server (Xvfb started by the fixture), played through XTest:
// what the display shows is the window's own surface, and pointer, keys, clipboard, popups,
// caption drags and the close request all reach the window system.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "gdi/png.h"
#include "present/xvfb.h"
#include "x_client.h"

#include <X11/keysym.h>

namespace {

// The gallery's frame: 40,40 on the screen, its client area 4 pixels in from the sides and 23
// from the top (frame, caption and menu bar).
constexpr int kClientLeft = 4, kClientTop = 42;

// Starts Xvfb, an X client for driving and inspecting it, an optional window manager and the
// gallery program. It then waits until the program's window is found by its title. origin_ is that
// window's top-left on the screen.
class GalleryOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xvfb_.Start(&error)) << error;
    client_ = std::make_unique<xtest::Client>(xvfb_.Display_Name());
    ASSERT_NE(client_->display(), nullptr);
    // Derived fixtures set this in their constructor, which runs before SetUp.
    if (with_window_manager_) {
      window_manager_ = std::make_unique<xtest::Tiny_Window_Manager>(xvfb_.Display_Name());
      ASSERT_TRUE(window_manager_->Running());
    }
    program_ = std::make_unique<xtest::Program>(QUILLEX_GALLERY, std::vector<std::string>{}, xvfb_.Display_Name(),
                                                xvfb_.Folder());
    ASSERT_TRUE(program_->Started());
    // Eventually polls until the lambda holds. window_ is assigned inside it. On failure the
    // program's error output is shown.
    ASSERT_TRUE(xtest::Eventually([&] { return (window_ = client_->Find_Window("Quillex gallery")) != 0; }))
        << program_->Error_Output();
    origin_ = client_->Origin(window_);
  }

  void TearDown() override {
    // Torn down in the reverse order of SetUp.
    program_.reset();
    window_manager_.reset();
    client_.reset();
  }

  // Turns a client point into a screen point. With origin 40,40, At(20, 20) is 40 + 4 + 20, 40 +
  // 42 + 20 = 64, 102.
  POINT At(int client_x, int client_y) const {
    return POINT{origin_.x + kClientLeft + client_x, origin_.y + kClientTop + client_y};
  }

  // The window as `gallery --snapshot` draws it without a display.
  gdi::Surface Snapshot() {
    std::string path = xvfb_.Folder() + "/snapshot.png";
    // An empty display name runs this second gallery without a display.
    xtest::Program snapshot(QUILLEX_GALLERY, {"--snapshot", path}, "", xvfb_.Folder());
    int status = -1;
    EXPECT_TRUE(snapshot.Wait_Exit(&status));
    EXPECT_EQ(status, 0) << snapshot.Error_Output();
    gdi::Surface surface;
    EXPECT_TRUE(gdi::Load_Png(path, &surface));
    return surface;
  }

  bool Shows(const gdi::Surface& expected) const {
    gdi::Surface shown = client_->Capture(window_);
    // Exact comparison: same size and every pixel equal.
    return shown.width == expected.width && shown.height == expected.height && shown.pixels == expected.pixels;
  }

  bool with_window_manager_ = false;
  present::Xvfb xvfb_;
  std::unique_ptr<xtest::Client> client_;
  std::unique_ptr<xtest::Tiny_Window_Manager> window_manager_;
  std::unique_ptr<xtest::Program> program_;
  ::Window window_ = 0;
  POINT origin_{};
};

TEST_F(GalleryOnX, TheDisplayShowsTheWindowsOwnSurfaceWithItsTitleAndIcon) {
  // Create_Gallery's default position.
  EXPECT_EQ(origin_.x, 40);
  EXPECT_EQ(origin_.y, 40);
  gdi::Surface expected = Snapshot();
  // The frame width Create_Gallery gives.
  ASSERT_EQ(expected.width, 340);
  EXPECT_TRUE(xtest::Eventually([&] { return Shows(expected); })) << "the window differs from its snapshot";
  // The property holds width, height, then width × height ARGB values.
  std::vector<unsigned long> icon = client_->Cardinal_Property(window_, "_NET_WM_ICON");
  ASSERT_GE(icon.size(), 2u);
  EXPECT_EQ(icon[0], 32u);  // the program's stock icon
  // Checks that all width × height pixels are present before counting them.
  ASSERT_GE(icon.size(), 2 + icon[0] * icon[1]);
  auto opaque = std::count_if(icon.begin() + 2, icon.begin() + 2 + icon[0] * icon[1],
                              [](unsigned long argb) { return ((argb >> 24) & 0xFF) == 0xFF; });
  // Over 100 fully opaque pixels shows the icon is not blank.
  EXPECT_GT(opaque, 100);
  EXPECT_TRUE(client_->Has_Property(window_, "_MOTIF_WM_HINTS"));  // our own frame, no decorations
}

TEST_F(GalleryOnX, ClicksAndTypedKeysReachTheWindowAndCtrlCCopiesForOtherPrograms) {
  POINT tile = At(20, 20);
  uint32_t before = 0;
  ASSERT_TRUE(xtest::Eventually([&] {
    gdi::Surface s = client_->Capture(window_);
    // Window-relative pixel. 0xC82828 is 200,40,40, the first tile's colour at index 0, so
    // painting has finished.
    return s.width > 0 && (before = s.Get_Pixel(tile.x - origin_.x, tile.y - origin_.y)) == 0xC82828;
  }));
  client_->Click(tile.x, tile.y);
  EXPECT_TRUE(xtest::Eventually([&] {
    // 250,200,200: the same tile at colour index 1 after the click.
    return client_->Capture(window_).Get_Pixel(tile.x - origin_.x, tile.y - origin_.y) == 0xFAC8C8;
  }));

  POINT middle = At(200, 140);
  // Keeps the pointer over the client area while keys are sent.
  client_->Move(middle.x, middle.y);
  client_->Type("Hi, there!");
  client_->Tap(XK_BackSpace);
  client_->Tap_With(XK_Control_L, XK_c);
  // Ctrl+C published the typed text, which the client reads back as the clipboard selection.
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Clipboard_Text() == "Hi, there"; }));
}

TEST_F(GalleryOnX, DeadKeysComposeThroughTheInputMethod) {
  // Binds the dead acute keysym to an unused keycode. 0 means none was free.
  unsigned dead_acute = client_->Map_Spare_Key(XK_dead_acute);
  ASSERT_NE(dead_acute, 0u);
  POINT middle = At(200, 140);
  client_->Move(middle.x, middle.y);
  client_->Tap_Code(dead_acute);
  client_->Type("e");
  client_->Tap_Code(dead_acute);
  client_->Type("E!");
  client_->Tap_With(XK_Control_L, XK_c);
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Clipboard_Text() == "\xC3\xA9\xC3\x89!"; }));
}

TEST_F(GalleryOnX, TheNameDialogAndTheMessageBoxAreWindowsThatTakeKeys) {
  POINT middle = At(200, 140);
  client_->Move(middle.x, middle.y);
  client_->Tap(XK_F2);
  ::Window dialog = 0;
  // The caption comes from the name dialog's resource template.
  ASSERT_TRUE(xtest::Eventually([&] { return (dialog = client_->Find_Window("Your name")) != 0; }));
  client_->Type("Ann");
  client_->Tap(XK_Return);
  EXPECT_TRUE(xtest::Eventually([&] { return !client_->Is_Alive(dialog); }));

  client_->Tap(XK_F2);
  ASSERT_TRUE(xtest::Eventually([&] { return (dialog = client_->Find_Window("Your name")) != 0; }));
  client_->Type("x");
  // Esc leaves the dialog without adding "x".
  client_->Tap(XK_Escape);
  EXPECT_TRUE(xtest::Eventually([&] { return !client_->Is_Alive(dialog); }));

  client_->Tap(XK_F3);
  ::Window box = 0;
  ASSERT_TRUE(xtest::Eventually([&] { return (box = client_->Find_Window("Gallery question")) != 0; }));
  client_->Tap(XK_Return);  // the default button, Yes
  EXPECT_TRUE(xtest::Eventually([&] { return !client_->Is_Alive(box); }));

  client_->Tap_With(XK_Control_L, XK_c);
  // "Ann" from the first dialog, nothing from the second and "yes" from the box.
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Clipboard_Text() == "Annyes"; }));
}

TEST_F(GalleryOnX, AClickOnTheMenuBarOpensTheFileMenuAndItsItemOpensTheDialog) {
  // "&File" is the bar's first item, just under the caption; "&Name..." the first item of the
  // menu that drops below it.
  POINT file{origin_.x + kClientLeft + 14, origin_.y + kClientTop - 10};
  // The File item in the menu bar, 10 pixels above the client area.
  client_->Click(file.x, file.y);
  // The menu drops below the bar, so its first item sits 12 pixels below the client top.
  client_->Click(file.x + 16, origin_.y + kClientTop + 12);
  ::Window dialog = 0;
  ASSERT_TRUE(xtest::Eventually([&] { return (dialog = client_->Find_Window("Your name")) != 0; }));
  client_->Type("Bo");
  client_->Tap(XK_Return);
  EXPECT_TRUE(xtest::Eventually([&] { return !client_->Is_Alive(dialog); }));
  client_->Move(At(200, 140).x, At(200, 140).y);
  client_->Tap_With(XK_Control_L, XK_c);
  // Only the dialog's text has been typed.
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Clipboard_Text() == "Bo"; }));
}

TEST_F(GalleryOnX, WheelNotchesReachTheWindow) {
  POINT middle = At(200, 140);
  client_->Move(middle.x, middle.y);
  // X reports wheel notches as presses of buttons 4 and 5. The gallery types '+' for each notch
  // away from the user.
  client_->Click(middle.x, middle.y, 4);  // away from the user
  client_->Click(middle.x, middle.y, 4);
  client_->Click(middle.x, middle.y, 5);
  client_->Tap_With(XK_Control_L, XK_c);
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Clipboard_Text() == "++-"; }));
}

TEST_F(GalleryOnX, TextCopiedElsewherePastesInWindows1252AndCopiesBackAsUtf8) {
  POINT middle = At(200, 140);
  client_->Move(middle.x, middle.y);
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";  // the euro sign is in Windows-1252 too
  // The client owns the selection, so the gallery's Ctrl+V must ask it for the text.
  client_->Offer_Clipboard(text);
  client_->Tap_With(XK_Control_L, XK_v);
  client_->Tap_With(XK_Control_L, XK_c);
  // The gallery asks for our text, then copying it back takes the selection from us.
  ASSERT_TRUE(client_->Serve_Clipboard_Until([&] { return !client_->Owns_Clipboard(); }));
  // The text survives the round trip unchanged.
  EXPECT_EQ(client_->Clipboard_Text(), text);
}

TEST_F(GalleryOnX, PopupIsAnOverrideRedirectWindowThatEscOrAClickElsewhereCloses) {
  POINT at = At(200, 140);
  // Button 3 is the right button, which opens the popup at the pointer.
  client_->Click(at.x, at.y, 3);
  ASSERT_TRUE(xtest::Eventually([&] { return client_->Popups().size() == 1; }));
  POINT popup = client_->Origin(client_->Popups()[0]);
  EXPECT_EQ(popup.x, at.x);
  EXPECT_EQ(popup.y, at.y);
  client_->Tap(XK_Escape);
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Popups().empty(); }));

  client_->Click(at.x, at.y, 3);
  ASSERT_TRUE(xtest::Eventually([&] { return client_->Popups().size() == 1; }));
  // Outside the 340 × 240 frame at 40,40.
  client_->Click(1000, 900);  // on the bare root window: the popup's capture grabs it
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Popups().empty(); }));
}

TEST_F(GalleryOnX, AWindowOnAnotherThreadGetsItsOwnInput) {
  POINT middle = At(200, 140);
  client_->Move(middle.x, middle.y);
  client_->Tap_With(XK_Control_L, XK_n);
  ::Window second = 0;
  // Open_Window_Thread titles it "Quillex gallery 2" and places it at x = 40 + 360 × (2 − 1) =
  // 400.
  ASSERT_TRUE(xtest::Eventually([&] { return (second = client_->Find_Window("Quillex gallery 2")) != 0; }));
  POINT origin = client_->Origin(second);
  EXPECT_EQ(origin.x, 400);
  // Client x 120 lies in the second tile (110 to 200).
  POINT tile{origin.x + kClientLeft + 120, origin.y + kClientTop + 20};
  client_->Click(tile.x, tile.y);  // the second tile, which also makes that window the active one
  EXPECT_TRUE(xtest::Eventually([&] {
    // 200,250,200: the second tile at colour index 1.
    return client_->Capture(second).Get_Pixel(tile.x - origin.x, tile.y - origin.y) == 0xC8FAC8;
  }));
  client_->Type("two");
  client_->Tap_With(XK_Control_L, XK_c);
  EXPECT_TRUE(xtest::Eventually([&] { return client_->Clipboard_Text() == "two"; }));

  // Only the second window's thread ends. The first window must still answer below.
  client_->Close(second);
  EXPECT_TRUE(xtest::Eventually([&] { return !client_->Is_Alive(second); }));
  POINT first_tile = At(20, 20);
  client_->Click(first_tile.x, first_tile.y);
  EXPECT_TRUE(xtest::Eventually([&] {
    return client_->Capture(window_).Get_Pixel(first_tile.x - origin_.x, first_tile.y - origin_.y) == 0xFAC8C8;
  }));
}

TEST_F(GalleryOnX, DraggingTheCaptionMovesTheWindow) {
  // 12 pixels into the caption.
  POINT caption{origin_.x + 120, origin_.y + 12};
  client_->Move(caption.x, caption.y);
  client_->Button(1, true);
  // Five steps of 12,8 add up to 60,40, which the check below expects.
  for (int step = 1; step <= 5; ++step) client_->Move(caption.x + step * 12, caption.y + step * 8);
  client_->Button(1, false);
  EXPECT_TRUE(xtest::Eventually([&] {
    POINT now = client_->Origin(window_);
    return now.x == origin_.x + 60 && now.y == origin_.y + 40;
  }));
}

TEST_F(GalleryOnX, TheCloseRequestEndsTheProgram) {
  // The program must exit with status 0, showing the close ends the message loop.
  client_->Close(window_);
  int status = -1;
  ASSERT_TRUE(program_->Wait_Exit(&status)) << "still running after the close request";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << program_->Error_Output();
}

class GalleryUnderAWindowManager : public GalleryOnX {
 protected:
  // Set before SetUp reads it.
  GalleryUnderAWindowManager() { with_window_manager_ = true; }
};

TEST_F(GalleryUnderAWindowManager, CaptionAndFrameDragsAreHandedToTheWindowManager) {
  struct Case {
    POINT window_point;
    long direction;  // _NET_WM_MOVERESIZE's: 8 moves, 4 sizes by the bottom-right corner
  };
  // Direction 7 sizes by the left edge. (338, 238) lies just inside the 340 × 240 frame's
  // bottom-right corner, and (1, 100) at its left edge.
  for (const Case& c : {Case{{120, 12}, 8}, Case{{338, 238}, 4}, Case{{1, 100}, 7}}) {
    POINT at{origin_.x + c.window_point.x, origin_.y + c.window_point.y};
    // A press must add a request beyond those already recorded.
    size_t before = window_manager_->Requests().size();
    client_->Move(at.x, at.y);
    client_->Button(1, true);
    ASSERT_TRUE(xtest::Eventually([&] { return window_manager_->Requests().size() > before; }))
        << "no request for the press at " << c.window_point.x << "," << c.window_point.y;
    client_->Button(1, false);
    auto request = window_manager_->Requests().back();
    EXPECT_EQ(request.window, window_);
    EXPECT_EQ(request.direction, c.direction);
    EXPECT_EQ(request.x, at.x);
    EXPECT_EQ(request.y, at.y);
  }
}

TEST_F(GalleryUnderAWindowManager, AMoveByTheWindowManagerMovesTheWindowInTheWindowSystem) {
  // Moved directly through X, as a window manager would.
  XMoveWindow(client_->display(), window_, 300, 200);
  XSync(client_->display(), False);
  origin_ = POINT{300, 200};
  // The popup opens where the window system puts the pointer's client point on the screen.
  POINT at = At(200, 140);
  ASSERT_TRUE(xtest::Eventually([&] {
    client_->Click(at.x, at.y, 3);
    auto popups = client_->Popups();  // read once: the popup may close between two reads
    if (popups.empty()) return false;
    POINT popup = client_->Origin(popups[0]);
    // Closing the popup on each try lets the next attempt open a fresh one.
    client_->Tap(XK_Escape);
    return popup.x == at.x && popup.y == at.y;
  }));
}

TEST(GalleryWithoutDisplay, SaysInOneLineThatSnapshotWorksAndFails) {
  // mkdtemp replaces the Xs and creates the folder.
  char folder[] = "/tmp/quillex-gallery-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  int status = -1;
  std::string output;
  {
    // With no display and no --snapshot, the program must fail with status 1.
    xtest::Program gallery(QUILLEX_GALLERY, {}, "", folder);
    ASSERT_TRUE(gallery.Wait_Exit(&status));
    output = gallery.Error_Output();
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(output.find("--snapshot"), std::string::npos) << output;
  // The only newline is the last character, so the message is one line.
  EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
  std::filesystem::remove_all(folder);
}

}  // namespace
