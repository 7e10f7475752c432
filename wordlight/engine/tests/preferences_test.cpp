/*
 * Tests the fixed-size preferences and UI state files and the code that applies preferences.
 * Serialize_Preferences and Parse_Preferences convert a Preferences record to and from a
 * little-endian byte layout that is checked here offset by offset, and Load and Save wrap them in
 * a lock. Parsing keeps each field that is whole before a cut, rejects a wrong key or version
 * without touching the record, and replaces out-of-range values. Apply_Preferences and
 * On_Preferences_File_Changed drive a RecordingWindow that logs each call, and the save failure
 * text is checked both as a string and through a headless message box.
 */
#include "wordlight/preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "present/headless.h"
#include "test_files.h"
#include "win/headless.h"
#include "win/winuser.h"

namespace wordlight {
namespace {

// Reads four bytes at offset as a little-endian value, high byte first in the loop: bytes 01 02 00
// 00 give 0x0201 = 513.
uint32_t U32_At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

// Writes value as four little-endian bytes, the inverse of U32_At; the string must already reach
// offset + 4.
void Put_U32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Every field different from its default.
Preferences Custom_Preferences() {
  // Starts from the defaults and changes every field, so round-trip and truncation checks can tell
  // which record each field came from.
  Preferences p;
  p.Show_Bar_Automatically(false);
  p.List_Background(0x00112233);
  p.List_Text_Colour(0x00445566);
  p.Context_Background(0x00778899);
  p.Context_Text_Colour(0x00AABBCC);
  FontDescription list = Make_Font(-13, 700, "Courier New");
  // These raw font fields sit at offsets 20, 23 and 27 inside the font record, as the round trip
  // test checks.
  list.lfItalic = 1;
  list.lfCharSet = 238;
  list.lfPitchAndFamily = 0x31;
  p.List_Font(list);
  p.Context_Font(Make_Font(20, 300, "Times New Roman"));
  p.Single_Click_On_Word(true);
  p.Single_Click_On_Context(true);
  p.Words_Before(2);
  p.Words_After(9);
  p.Initial_Sort_Column(1);
  p.Initial_Sort_Order(1);
  return p;
}

TEST(PreferencesFile, DefaultRecordGivesTheDocumentedBytes) {
  // Layout checked below: a 24-byte header with the show-bar flag at 20; four colours at 24 to 39;
  // two 60-byte font records at 40 and 100; single-click flags at 160 and 164; words before and
  // after at 168 and 172; then sort column and sort order at 176 and 180.
  const std::string bytes = Serialize_Preferences(Preferences());
  ASSERT_EQ(bytes.size(), kPreferencesFileSize);
  EXPECT_EQ(bytes.substr(0, 24), Bytes({0x50, 0x52, 0x45, 0x46, 0x53, 0x5F, 0x46, 0x49, 0x4C, 0x45, 0, 0, 1, 0, 0, 0,
                                        0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(U32_At(bytes, 24), 0x00FFFFFFu);  // list background white
  EXPECT_EQ(U32_At(bytes, 28), 0x00800000u);  // list text navy
  // The default context background is the system info-tip colour, read through GetSysColor.
  EXPECT_EQ(U32_At(bytes, 32), GetSysColor(COLOR_INFOBK));
  EXPECT_EQ(U32_At(bytes, 36), 0u);
  // List font: height -8, weight 400, "MS Sans Serif" zero-padded to 32 bytes.
  EXPECT_EQ(U32_At(bytes, 40), static_cast<uint32_t>(-8));
  EXPECT_EQ(U32_At(bytes, 56), 400u);
  EXPECT_EQ(bytes.substr(60, 8), std::string(8, '\0'));
  EXPECT_EQ(bytes.substr(68, 32), std::string("MS Sans Serif") + std::string(19, '\0'));
  // Context font: height -12, weight 0, "Arial".
  EXPECT_EQ(U32_At(bytes, 100), static_cast<uint32_t>(-12));
  EXPECT_EQ(U32_At(bytes, 116), 0u);
  EXPECT_EQ(bytes.substr(128, 32), std::string("Arial") + std::string(27, '\0'));
  EXPECT_EQ(U32_At(bytes, 160), 0u);
  EXPECT_EQ(U32_At(bytes, 164), 0u);
  EXPECT_EQ(U32_At(bytes, 168), 5u);
  EXPECT_EQ(U32_At(bytes, 172), 5u);
  EXPECT_EQ(U32_At(bytes, 176), 0u);
  EXPECT_EQ(U32_At(bytes, 180), 0u);
}

TEST(PreferencesFile, EveryFieldSurvivesARoundTrip) {
  const Preferences custom = Custom_Preferences();
  const std::string bytes = Serialize_Preferences(custom);
  // Show bar set to false is written as 0 at offset 20.
  EXPECT_EQ(U32_At(bytes, 20), 0u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[40 + 20]), 1);     // italic
  EXPECT_EQ(static_cast<uint8_t>(bytes[40 + 23]), 238);   // character set
  EXPECT_EQ(static_cast<uint8_t>(bytes[40 + 27]), 0x31);  // pitch and family
  Preferences read;
  ASSERT_TRUE(Parse_Preferences(bytes, read));
  EXPECT_EQ(read, custom);
}

TEST(PreferencesFile, OutOfRangeContextSizesReadAsFiveAndOnlyOneIsTrue) {
  std::string bytes = Serialize_Preferences(Preferences());
  // Words before 0 and words after 11 lie outside 1 to 10 and read as 5. The flags are true only
  // for the value 1, so 2 and 0xFFFFFFFF read as false.
  Put_U32(bytes, 168, 0);
  Put_U32(bytes, 172, 11);
  Put_U32(bytes, 20, 2);   // show bar automatically
  Put_U32(bytes, 160, 1);  // single click on word
  Put_U32(bytes, 164, 0xFFFFFFFF);
  // Reading into custom values shows that an out-of-range field becomes 5, not the value the
  // record held before.
  Preferences read = Custom_Preferences();
  ASSERT_TRUE(Parse_Preferences(bytes, read));
  EXPECT_EQ(read.Words_Before(), 5);
  EXPECT_EQ(read.Words_After(), 5);
  EXPECT_FALSE(read.Show_Bar_Automatically());
  EXPECT_TRUE(read.Single_Click_On_Word());
  EXPECT_FALSE(read.Single_Click_On_Context());

  // The ends of the range, 1 and 10, are kept as they are.
  Put_U32(bytes, 168, 1);
  Put_U32(bytes, 172, 10);
  ASSERT_TRUE(Parse_Preferences(bytes, read));
  EXPECT_EQ(read.Words_Before(), 1);
  EXPECT_EQ(read.Words_After(), 10);
}

TEST(PreferencesFile, WrongKeyOrVersionIsRejectedWhole) {
  const std::string good = Serialize_Preferences(Custom_Preferences());
  struct Case {
    size_t offset;
    std::string bytes;
  } cases[] = {{0, "PREFS_FILX"}, {10, Bytes({'!'})}, {12, Bytes({2})}, {16, Bytes({1})}, {12, Bytes({0})}};
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    Preferences read;
    EXPECT_FALSE(Parse_Preferences(bytes, read)) << c.offset;
    // A rejected file leaves the record at its defaults; no field of the good file is taken.
    EXPECT_EQ(read, Preferences()) << c.offset;
  }
}

// A file cut at any length keeps the fields that were whole and leaves the rest as they were.
TEST(PreferencesFile, TruncatedFileKeepsTheWholeFieldsReadBeforeTheCut) {
  const Preferences custom = Custom_Preferences();
  const std::string bytes = Serialize_Preferences(custom);
  for (size_t length = 0; length < bytes.size(); ++length) {
    Preferences read;
    ASSERT_FALSE(Parse_Preferences(bytes.substr(0, length), read)) << length;
    // A field counts as whole once the cut reaches its end: 24 for the header and show-bar flag,
    // 40 for the last colour, 100 and 160 for the fonts, 176 for words after, and 180 for the sort
    // column.
    auto whole = [&](size_t end) { return length >= end; };
    const Preferences defaults;
    EXPECT_EQ(read.Show_Bar_Automatically(), (whole(24) ? custom : defaults).Show_Bar_Automatically()) << length;
    EXPECT_EQ(read.Context_Text_Colour(), (whole(40) ? custom : defaults).Context_Text_Colour()) << length;
    EXPECT_TRUE(Same_Font(read.List_Font(), (whole(100) ? custom : defaults).List_Font())) << length;
    EXPECT_TRUE(Same_Font(read.Context_Font(), (whole(160) ? custom : defaults).Context_Font())) << length;
    EXPECT_EQ(read.Words_After(), (whole(176) ? custom : defaults).Words_After()) << length;
    EXPECT_EQ(read.Initial_Sort_Column(), (whole(180) ? custom : defaults).Initial_Sort_Column()) << length;
    // The sort order ends at the file's last byte, so no cut shorter than the file includes it,
    // and it always keeps its default.
    EXPECT_EQ(read.Initial_Sort_Order(), defaults.Initial_Sort_Order()) << length;
  }
}

TEST(PreferencesFile, InitialSortSettingsTakeAnyNonZeroAsOne) {
  Preferences p;
  EXPECT_EQ(p.Initial_Sort_Settings().column, 0);
  EXPECT_EQ(p.Initial_Sort_Settings().order, 0);
  // Any non-zero value, here 7 and -1, maps to 1, so these settings are only ever 0 or 1.
  p.Initial_Sort_Column(7);
  p.Initial_Sort_Order(-1);
  EXPECT_EQ(p.Initial_Sort_Settings().column, 1);
  EXPECT_EQ(p.Initial_Sort_Settings().order, 1);
}

TEST(UiStateFile, BytesRoundTripAndDamage) {
  UiState state;
  state.context_window_torn_off = true;
  state.context_window_rect = {100, 100, 400, 300};
  const std::string bytes = Serialize_Ui_State(state);
  ASSERT_EQ(bytes.size(), kUiStateFileSize);
  // Layout: a 15-byte key, eight version bytes starting with 1, the torn-off flag at 23, then the
  // rectangle as four 32-bit values (left, top, right, bottom) at 27, 31, 35 and 39.
  EXPECT_EQ(bytes.substr(0, 31), std::string("UI_STATE_FILE\0\0", 15) + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                                                                100, 0, 0, 0}));
  EXPECT_EQ(U32_At(bytes, 35), 400u);
  EXPECT_EQ(U32_At(bytes, 39), 300u);

  UiState read;
  ASSERT_TRUE(Parse_Ui_State(bytes, read));
  EXPECT_EQ(read, state);

  std::string two = bytes;
  // Only the value 1 means torn off, so 2 reads as false.
  Put_U32(two, 23, 2);
  ASSERT_TRUE(Parse_Ui_State(two, read));
  EXPECT_FALSE(read.context_window_torn_off);

  for (size_t length = 0; length < bytes.size(); ++length) {
    UiState cut;
    ASSERT_FALSE(Parse_Ui_State(bytes.substr(0, length), cut));
    // The torn-off flag ends at 27 and left ends at 31; bottom ends at the last byte of the file,
    // so no cut keeps it.
    EXPECT_EQ(cut.context_window_torn_off, length >= 27) << length;
    EXPECT_EQ(cut.context_window_rect.left, length >= 31 ? 100 : 0) << length;
    EXPECT_EQ(cut.context_window_rect.bottom, 0) << length;
  }
  std::string version = bytes;
  // Setting offset 19 to 1 changes a version byte that is zero in a good file, and the rejected
  // record stays at its defaults.
  Put_U32(version, 19, 1);
  UiState rejected;
  EXPECT_FALSE(Parse_Ui_State(version, rejected));
  EXPECT_EQ(rejected, UiState());
}

TEST(PreferencesStorage, SavesAndLoadsUnderTheLock) {
  ScratchFolder folder;
  RecordingLock lock;
  const std::string path = folder.File("preferences.bin");
  Preferences read;
  // Loading with no file fails, and the lock is not left held.
  EXPECT_FALSE(Load_Preferences(read, path, lock)) << "no file yet";
  EXPECT_EQ(lock.held, 0);

  ASSERT_TRUE(Save_Preferences(Custom_Preferences(), path, lock));
  EXPECT_EQ(lock.held, 0);
  EXPECT_EQ(lock.last_timeout, 10000u);
  EXPECT_EQ(Read_File(path).size(), kPreferencesFileSize);
  EXPECT_THAT(folder.Listing(), ::testing::ElementsAre("preferences.bin")) << "no temporary file is left";
  ASSERT_TRUE(Load_Preferences(read, path, lock));
  EXPECT_EQ(read, Custom_Preferences());

  // Without the lock nothing is read or written.
  lock.refuse = true;
  Preferences untouched;
  EXPECT_FALSE(Load_Preferences(untouched, path, lock));
  EXPECT_EQ(untouched, Preferences());
  // Without the lock the save writes nothing, so the file still holds the custom record.
  EXPECT_FALSE(Save_Preferences(Preferences(), path, lock));
  EXPECT_EQ(Read_File(path), Serialize_Preferences(Custom_Preferences()));
}

TEST(PreferencesStorage, SaveIntoAMissingFolderFailsAndUiStateNeedsNoLock) {
  ScratchFolder folder;
  RecordingLock lock;
  EXPECT_FALSE(Save_Preferences(Preferences(), folder.File("missing/preferences.bin"), lock));
  EXPECT_EQ(lock.held, 0);

  // UiState is built as the torn-off flag then the rectangle; its load and save take no lock.
  UiState state{true, {100, 100, 400, 300}};
  ASSERT_TRUE(Save_Ui_State(state, folder.File("ui_state.bin")));
  UiState read;
  ASSERT_TRUE(Load_Ui_State(read, folder.File("ui_state.bin")));
  EXPECT_EQ(read, state);
  EXPECT_FALSE(Load_Ui_State(read, folder.File("none.bin")));
  EXPECT_FALSE(Save_Ui_State(state, folder.File("missing/ui_state.bin")));
}

class RecordingWindow : public PreferencesWindow {
 public:
  void Refresh_Contexts() override { calls.push_back("refresh contexts"); }
  void Set_Context_Look(const FontDescription& font, COLORREF background, COLORREF text) override {
    calls.push_back("context look " + std::string(font.lfFaceName) + " " + std::to_string(background) + " " +
                    std::to_string(text));
  }
  void Set_List_Look(const FontDescription& font, COLORREF background, COLORREF text) override {
    calls.push_back("list look " + std::string(font.lfFaceName) + " " + std::to_string(background) + " " +
                    std::to_string(text));
  }
  bool Save_Preferences(const Preferences& record) override {
    saved = record;
    calls.push_back("save");
    return save_succeeds;
  }
  void Announce_Own_Save() override { calls.push_back("announce"); }
  void Report_Save_Failure(const std::string& text) override { calls.push_back("report " + text); }
  std::vector<std::string> calls;
  bool save_succeeds = true;
  Preferences saved;
};

TEST(ApplyPreferences, ContextsReloadOnlyWhenTheContextSizeChanges) {
  {
    RecordingWindow window;
    Preferences current, next;
    next.List_Background(0x123);
    next.Context_Text_Colour(0x456);
    // False means no save. Only colours changed, so the contexts are not refreshed: the context
    // look comes first, then the list look, with 0x123 printed as 291 and the default 0x800000 as
    // 8388608.
    Apply_Preferences(window, current, next, false);
    EXPECT_EQ(current, next);
    EXPECT_THAT(window.calls, ::testing::ElementsAre("context look Arial " + std::to_string(GetSysColor(COLOR_INFOBK)) +
                                                         " " + std::to_string(0x456),
                                                     "list look MS Sans Serif 291 8388608"));
  }
  {
    RecordingWindow window;
    Preferences current, next;
    next.Words_After(3);
    Apply_Preferences(window, current, next, false);
    ASSERT_FALSE(window.calls.empty());
    // A change to the number of words after refreshes the contexts before anything else.
    EXPECT_EQ(window.calls.front(), "refresh contexts");
  }
}

TEST(ApplyPreferences, SavingAnnouncesTheOwnChangeOrReportsTheFailure) {
  RecordingWindow window;
  Preferences current, next = Custom_Preferences();
  Apply_Preferences(window, current, next, true);
  EXPECT_EQ(window.saved, next);
  // With saving on, the order is refresh, the two look updates, save, then announce as the last
  // call after a save that succeeds.
  EXPECT_THAT(window.calls, ::testing::ElementsAre("refresh contexts", ::testing::_, ::testing::_, "save", "announce"));

  RecordingWindow failing;
  failing.save_succeeds = false;
  Preferences other;
  Apply_Preferences(failing, other, next, true);
  EXPECT_EQ(other, next) << "the new preferences stay in effect";
  // The failure text is passed on as given, ending in a newline.
  EXPECT_EQ(failing.calls.back(), "report Could not save your new preferences to disk!\n");
}

TEST(ApplyPreferences, WatchMessageAppliesTheFileOnlyWhenItLoads) {
  ScratchFolder folder;
  RecordingLock lock;
  const std::string path = folder.File("preferences.bin");
  RecordingWindow window;
  Preferences current;
  // With no file, the watch handler returns false and calls nothing on the window.
  EXPECT_FALSE(On_Preferences_File_Changed(window, current, path, lock));
  EXPECT_TRUE(window.calls.empty());

  ASSERT_TRUE(Save_Preferences(Custom_Preferences(), path, lock));
  EXPECT_TRUE(On_Preferences_File_Changed(window, current, path, lock));
  EXPECT_EQ(current, Custom_Preferences());
  // Applying a file that changed on disk never saves it back.
  EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "save"), 0);
}

TEST(SaveFailure, TextNamesTheFolderAndAsksForSpaceOnlyWhenItIsShort) {
  FakePaths paths;
  RecordingMessages messages;
  // With FakePaths as built, the text asks only for write permission; once free_megabytes is 1, it
  // also asks for 1 Mbyte of free space.
  Report_Save_Failure("Could not save the dictionaries to disk!", paths, messages);
  paths.free_megabytes = 1;
  Report_Save_Failure("Could not save your new preferences to disk!\n", paths, messages);
  ASSERT_EQ(messages.shown.size(), 2u);
  // The message is the caller's text, a newline, the Location line and the permission request; a
  // caller text that already ends in a newline, like the second one, leaves an empty line.
  EXPECT_EQ(messages.shown[0],
            "Could not save the dictionaries to disk!\nLocation: /home/user/.quillex\nPlease make sure that you have "
            "write permissions to this location.");
  EXPECT_EQ(messages.shown[1],
            "Could not save your new preferences to disk!\n\nLocation: /home/user/.quillex\nPlease make sure that "
            "you have write permissions to this location and that there is at least 1 Mbyte of free space!");
}

TEST(SaveFailure, WindowSinkShowsAnExclamationBoxWithOk) {
  // The headless screen collects message boxes, so the sink's output can be read back here.
  present::Headless screen;
  FakePaths paths;
  WindowMessageSink sink;
  Report_Save_Failure("Could not save the dictionaries to disk!", paths, sink);
  const auto& boxes = screen.Message_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Quillex");
  EXPECT_EQ(boxes[0].text, Save_Failure_Text("Could not save the dictionaries to disk!", paths));
  // The box carries the same text that Save_Failure_Text builds, with an OK button and the
  // exclamation icon.
  EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace
}  // namespace wordlight
