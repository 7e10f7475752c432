#pragma once
// The user's preferences and the bar's remembered UI state, one record of each per process,
// and their per-user files: the 184-byte preferences file, shared by every process under a
// cross-process lock, and the 43-byte UI-state file, written when the add-on unloads.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/windef.h"
#include "gdi/wingdi.h"
#include "wordlight/file_result.h"
#include "wordlight/user_files.h"
#include "wordlight/word_table.h"

namespace wordlight {

// A font description: the platform's LOGFONTA, the 60 bytes of the file's font fields.
using FontDescription = LOGFONTA;
bool Same_Font(const FontDescription& a, const FontDescription& b);

// A font description with the given height, weight and face; every other field 0.
FontDescription Make_Font(LONG height, LONG weight, std::string_view face);

class Preferences {
 public:
  Preferences();

  bool Show_Bar_Automatically() const { return show_bar_automatically_; }
  void Show_Bar_Automatically(bool on) { show_bar_automatically_ = on; }
  COLORREF List_Background() const { return list_background_; }
  void List_Background(COLORREF colour) { list_background_ = colour; }
  COLORREF List_Text_Colour() const { return list_text_; }
  void List_Text_Colour(COLORREF colour) { list_text_ = colour; }
  COLORREF Context_Background() const { return context_background_; }
  void Context_Background(COLORREF colour) { context_background_ = colour; }
  COLORREF Context_Text_Colour() const { return context_text_; }
  void Context_Text_Colour(COLORREF colour) { context_text_ = colour; }
  const FontDescription& List_Font() const { return list_font_; }
  void List_Font(const FontDescription& font) { list_font_ = font; }
  const FontDescription& Context_Font() const { return context_font_; }
  void Context_Font(const FontDescription& font) { context_font_ = font; }
  bool Single_Click_On_Word() const { return single_click_word_; }
  void Single_Click_On_Word(bool on) { single_click_word_ = on; }
  bool Single_Click_On_Context() const { return single_click_context_; }
  void Single_Click_On_Context(bool on) { single_click_context_ = on; }
  int32_t Words_Before() const { return words_before_; }
  void Words_Before(int32_t count) { words_before_ = count; }
  int32_t Words_After() const { return words_after_; }
  void Words_After(int32_t count) { words_after_ = count; }
  int32_t Initial_Sort_Column() const { return sort_column_; }
  void Initial_Sort_Column(int32_t column) { sort_column_ = column; }
  int32_t Initial_Sort_Order() const { return sort_order_; }
  void Initial_Sort_Order(int32_t order) { sort_order_ = order; }

  // The sort settings a new index view starts with.
  SortSettings Initial_Sort_Settings() const;

  bool operator==(const Preferences& other) const;

 private:
  bool show_bar_automatically_ = true;
  COLORREF list_background_ = RGB(255, 255, 255);
  COLORREF list_text_ = RGB(0, 0, 128);
  COLORREF context_background_;  // the system's tooltip background colour
  COLORREF context_text_ = RGB(0, 0, 0);
  FontDescription list_font_{};
  FontDescription context_font_{};
  bool single_click_word_ = false;
  bool single_click_context_ = false;
  int32_t words_before_ = 5;
  int32_t words_after_ = 5;
  int32_t sort_column_ = 0;
  int32_t sort_order_ = 0;
};

struct UiState {
  bool context_window_torn_off = false;
  RECT context_window_rect = {0, 0, 0, 0};  // screen coordinates
  bool operator==(const UiState&) const = default;
};

inline constexpr size_t kPreferencesFileSize = 184;
inline constexpr size_t kUiStateFileSize = 43;

// The values a preference may take. The file reader and every writer (the preferences dialog,
// `quillex prefs set`) check them with these same functions.
inline constexpr int32_t kMinContextWords = 1;
inline constexpr int32_t kMaxContextWords = 10;
inline constexpr LONG kMaxFontHeight = 1000;  // either sign: negative heights are the em size
inline constexpr LONG kMaxFontWeight = 1000;
// 0x00BBGGRR: the top byte is 0.
bool Is_Valid_Colour(COLORREF colour);
// Height within +-kMaxFontHeight, weight 0..kMaxFontWeight, a face name ended within its field.
bool Is_Valid_Font(const FontDescription& font);
bool Is_Valid_Context_Words(int32_t count);
// Sort column and order are 0 or 1.
bool Is_Valid_Sort_Value(int32_t value);

// The file's bytes for a record, and the record read from a file's bytes. Reading stops at the
// first field that is missing or at a wrong key or version, keeps the fields read before it,
// and fails; bytes after the last field are damage too. A value the checks above refuse reads
// as that field's default (words before and after outside 1..10 read as 5), as the bar would
// never use it.
std::string Serialize_Preferences(const Preferences& record);
FileResult Parse_Preferences(std::string_view bytes, Preferences& record);
std::string Serialize_Ui_State(const UiState& record);
bool Parse_Ui_State(std::string_view bytes, UiState& record);

// Both preference-file operations hold the lock for the whole read or write; without it
// (within kFileLockWaitMs) they fail. Saves replace the file atomically.
FileResult Load_Preferences(Preferences& record, const std::string& path, FileLock& lock);
FileResult Save_Preferences(const Preferences& record, const std::string& path, FileLock& lock);
// The one way to change the shared file: holding the lock from the read through the save, reads
// the file into the record (a missing file leaves the record as it is), applies the change and
// saves, so that a change another window or process saved meanwhile is kept. A file that cannot
// be read whole is left as it is; a change that returns false saves nothing.
FileResult Modify_Preferences_File(Preferences& record, const std::string& path, FileLock& lock,
                                   const std::function<bool(Preferences&)>& change);
// The UI-state file has no lock: the last process to unload writes it.
bool Load_Ui_State(UiState& record, const std::string& path);
bool Save_Ui_State(const UiState& record, const std::string& path);

// What taking new preferences into use needs of one bar window.
class PreferencesWindow {
 public:
  virtual ~PreferencesWindow() = default;
  // The window's word contexts fetch their texts again.
  virtual void Refresh_Contexts() = 0;
  // The context pane takes its font and colours and repaints.
  virtual void Set_Context_Look(const FontDescription& font, COLORREF background, COLORREF text) = 0;
  // The word list takes its font and colours (the background also behind its text).
  virtual void Set_List_Look(const FontDescription& font, COLORREF background, COLORREF text) = 0;
  // Saves the record to the preferences file; true on success.
  virtual bool Save_Preferences(const Preferences& record) = 0;
  // The window's own save is announced to its preferences watch.
  virtual void Announce_Own_Save() = 0;
  // A save failed: shown with the location advice (Report_Save_Failure).
  virtual void Report_Save_Failure(const std::string& text) = 0;
};

inline constexpr const char* kPreferencesSaveFailure = "Could not save your new preferences to disk!\n";

// Takes a new record into use in one bar window: copies it over the process's record, reloads
// the word contexts when the context size changed, restyles the panes, and when save is true
// saves it and announces the save (or reports the failure).
void Apply_Preferences(PreferencesWindow& window, Preferences& current, const Preferences& next, bool save);

// The message a bar window's preferences watch posts to it (WM_USER + 12).
inline constexpr UINT kPreferencesFileChangedMessage = 0x0400 + 12;

// On that message: a default record loaded from the file is applied without saving when the
// load succeeds. True when it was applied.
bool On_Preferences_File_Changed(PreferencesWindow& window, Preferences& current, const std::string& path,
                                 FileLock& lock);

}  // namespace wordlight
