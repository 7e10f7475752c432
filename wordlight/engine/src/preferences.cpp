/*
 * Stores Preferences and UiState as little-endian binary files, each made of a key, version 1.0
 * and fixed fields in a set order, and loads, saves and modifies the preferences file under its
 * lock. Parsing is strict on structure and lenient on values: a short file or trailing bytes count
 * as damage, while a value out of range leaves its field alone or falls back to a default.
 * Apply_Preferences passes a new record to the window and can save it, and a change of the file on
 * disk is applied without being written back.
 */
#include "wordlight/preferences.h"

#include <algorithm>
#include <cstring>

#include "base/files.h"
#include "binary_file.h"

namespace wordlight {
namespace {

// The explicit lengths keep the embedded NUL bytes part of each key.
constexpr std::string_view kPreferencesKey{"PREFS_FILE\0\0", 12};
constexpr std::string_view kUiStateKey{"UI_STATE_FILE\0\0", 15};
constexpr uint32_t kMajorVersion = 1;
constexpr uint32_t kMinorVersion = 0;
constexpr int32_t kDefaultContextWords = 5;

void Write_Header(ByteWriter& out, std::string_view key) {
  out.Write_Bytes(key);
  out.Write_U32(kMajorVersion);
  out.Write_U32(kMinorVersion);
}

bool Read_Header(ByteReader& in, std::string_view key) {
  std::string_view read_key;
  uint32_t major, minor;
  // Unlike Parse_Preferences, any mismatch here, version included, is just false.
  return in.Read_Bytes(key.size(), read_key) && read_key == key && in.Read_U32(major) && in.Read_U32(minor) &&
         major == kMajorVersion && minor == kMinorVersion;
}

// Booleans are written as 0 or 1; only 1 reads as true.
bool Read_Bool(ByteReader& in, bool& out) {
  uint32_t value;
  if (!in.Read_U32(value)) return false;
  out = value == 1;
  return true;
}

void Write_Font(ByteWriter& out, const FontDescription& font) {
  out.Write_I32(font.lfHeight);
  out.Write_I32(font.lfWidth);
  out.Write_I32(font.lfEscapement);
  out.Write_I32(font.lfOrientation);
  out.Write_I32(font.lfWeight);
  const BYTE bytes[] = {font.lfItalic,       font.lfUnderline,     font.lfStrikeOut, font.lfCharSet,
                        font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
  out.Write_Bytes(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  // The whole face-name array is written, bytes after its terminator included, so each font takes
  // the same number of bytes.
  out.Write_Bytes(std::string_view(font.lfFaceName, sizeof font.lfFaceName));
}

// The font is one field: it is read whole or not at all.
bool Read_Font(ByteReader& in, FontDescription& font) {
  // Checking once for a whole FontDescription's size before reading lets the field reads below
  // ignore their results.
  if (in.Remaining() < sizeof(FontDescription)) return false;
  FontDescription read{};
  in.Read_I32(read.lfHeight);
  in.Read_I32(read.lfWidth);
  in.Read_I32(read.lfEscapement);
  in.Read_I32(read.lfOrientation);
  in.Read_I32(read.lfWeight);
  std::string_view bytes;
  in.Read_Bytes(8, bytes);
  BYTE* fields[] = {&read.lfItalic,       &read.lfUnderline,     &read.lfStrikeOut, &read.lfCharSet,
                    &read.lfOutPrecision, &read.lfClipPrecision, &read.lfQuality,   &read.lfPitchAndFamily};
  for (size_t i = 0; i < 8; ++i) *fields[i] = static_cast<BYTE>(bytes[i]);
  in.Read_Bytes(sizeof read.lfFaceName, bytes);
  std::memcpy(read.lfFaceName, bytes.data(), sizeof read.lfFaceName);
  // The caller's font changes only here, after every part was read.
  font = read;
  return true;
}

// A value the checks refuse leaves the field at its default.
bool Read_Colour(ByteReader& in, Preferences& record, void (Preferences::*set)(COLORREF)) {
  uint32_t value;
  if (!in.Read_U32(value)) return false;
  if (Is_Valid_Colour(value)) (record.*set)(value);
  return true;
}

bool Read_Flag(ByteReader& in, Preferences& record, void (Preferences::*set)(bool)) {
  bool value;
  if (!Read_Bool(in, value)) return false;
  (record.*set)(value);
  return true;
}

bool Read_Sort_Value(ByteReader& in, Preferences& record, void (Preferences::*set)(int32_t)) {
  int32_t value;
  if (!in.Read_I32(value)) return false;
  if (Is_Valid_Sort_Value(value)) (record.*set)(value);
  return true;
}

bool Read_Context_Words(ByteReader& in, Preferences& record, void (Preferences::*set)(int32_t)) {
  int32_t value;
  if (!in.Read_I32(value)) return false;
  (record.*set)(Is_Valid_Context_Words(value) ? value : kDefaultContextWords);
  return true;
}

bool Read_Font_Field(ByteReader& in, Preferences& record, void (Preferences::*set)(const FontDescription&)) {
  FontDescription font;
  if (!Read_Font(in, font)) return false;
  if (Is_Valid_Font(font)) (record.*set)(font);
  return true;
}

}  // namespace

// Only the low 24 bits may be set: 0x00FF8040 passes, 0x01000000 is refused.
bool Is_Valid_Colour(COLORREF colour) { return colour <= 0x00FFFFFF; }

bool Is_Valid_Font(const FontDescription& font) {
  // Heights may be negative within the limit, and the face name must hold a NUL inside its array
  // so it reads as a terminated string.
  return font.lfHeight >= -kMaxFontHeight && font.lfHeight <= kMaxFontHeight && font.lfWeight >= 0 &&
         font.lfWeight <= kMaxFontWeight && std::memchr(font.lfFaceName, 0, sizeof font.lfFaceName) != nullptr;
}

bool Is_Valid_Context_Words(int32_t count) { return count >= kMinContextWords && count <= kMaxContextWords; }

bool Is_Valid_Sort_Value(int32_t value) { return value == 0 || value == 1; }

bool Same_Font(const FontDescription& a, const FontDescription& b) {
  // The comparison is bytewise, so bytes after the face name's terminator count too; Make_Font
  // zero-fills them.
  return std::memcmp(&a, &b, sizeof(FontDescription)) == 0;
}

FontDescription Make_Font(LONG height, LONG weight, std::string_view face) {
  FontDescription font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  // At most size - 1 bytes are copied, so the last byte stays NUL and a longer face name is cut
  // short.
  std::memcpy(font.lfFaceName, face.data(), std::min(face.size(), sizeof font.lfFaceName - 1));
  return font;
}

Preferences::Preferences()
    : context_background_(GetSysColor(COLOR_INFOBK)),
      list_font_(Make_Font(-8, 400, "MS Sans Serif")),
      context_font_(Make_Font(-12, 0, "Arial")) {}

bool Preferences::operator==(const Preferences& other) const {
  return show_bar_automatically_ == other.show_bar_automatically_ && list_background_ == other.list_background_ &&
         list_text_ == other.list_text_ && context_background_ == other.context_background_ &&
         context_text_ == other.context_text_ && Same_Font(list_font_, other.list_font_) &&
         Same_Font(context_font_, other.context_font_) && single_click_word_ == other.single_click_word_ &&
         single_click_context_ == other.single_click_context_ && words_before_ == other.words_before_ &&
         words_after_ == other.words_after_ && sort_column_ == other.sort_column_ && sort_order_ == other.sort_order_;
}

SortSettings Preferences::Initial_Sort_Settings() const {
  SortSettings settings;
  // Any nonzero stored value maps to 1, so each setting is always 0 or 1.
  settings.column = sort_column_ != 0 ? 1 : 0;
  settings.order = sort_order_ != 0 ? 1 : 0;
  return settings;
}

std::string Serialize_Preferences(const Preferences& record) {
  ByteWriter out;
  // The field order here must match the read order in Parse_Preferences exactly; nothing in the
  // bytes marks where a field starts.
  Write_Header(out, kPreferencesKey);
  out.Write_U32(record.Show_Bar_Automatically() ? 1 : 0);
  out.Write_U32(record.List_Background());
  out.Write_U32(record.List_Text_Colour());
  out.Write_U32(record.Context_Background());
  out.Write_U32(record.Context_Text_Colour());
  Write_Font(out, record.List_Font());
  Write_Font(out, record.Context_Font());
  out.Write_U32(record.Single_Click_On_Word() ? 1 : 0);
  out.Write_U32(record.Single_Click_On_Context() ? 1 : 0);
  out.Write_I32(record.Words_Before());
  out.Write_I32(record.Words_After());
  out.Write_I32(record.Initial_Sort_Column());
  out.Write_I32(record.Initial_Sort_Order());
  return out.Bytes();
}

FileResult Parse_Preferences(std::string_view bytes, Preferences& record) {
  ByteReader in(bytes);
  std::string_view key;
  uint32_t major, minor;
  if (!in.Read_Bytes(kPreferencesKey.size(), key) || key != kPreferencesKey || !in.Read_U32(major) ||
      !in.Read_U32(minor))
    return {FileStatus::kDamaged};
  // A readable key with another version gives kOtherVersion, not kDamaged.
  if (major != kMajorVersion || minor != kMinorVersion) return {FileStatus::kOtherVersion};
  using P = Preferences;
  // Reading stops at the first short field; fields read before it are already set in record.
  const bool whole =
      Read_Flag(in, record, &P::Show_Bar_Automatically) && Read_Colour(in, record, &P::List_Background) &&
      Read_Colour(in, record, &P::List_Text_Colour) && Read_Colour(in, record, &P::Context_Background) &&
      Read_Colour(in, record, &P::Context_Text_Colour) && Read_Font_Field(in, record, &P::List_Font) &&
      Read_Font_Field(in, record, &P::Context_Font) && Read_Flag(in, record, &P::Single_Click_On_Word) &&
      Read_Flag(in, record, &P::Single_Click_On_Context) && Read_Context_Words(in, record, &P::Words_Before) &&
      Read_Context_Words(in, record, &P::Words_After) && Read_Sort_Value(in, record, &P::Initial_Sort_Column) &&
      Read_Sort_Value(in, record, &P::Initial_Sort_Order);
  // Leftover bytes count as damage, just as missing ones do.
  if (!whole || in.Remaining() != 0) return {FileStatus::kDamaged};
  return {};
}

std::string Serialize_Ui_State(const UiState& record) {
  ByteWriter out;
  Write_Header(out, kUiStateKey);
  out.Write_U32(record.context_window_torn_off ? 1 : 0);
  out.Write_I32(record.context_window_rect.left);
  out.Write_I32(record.context_window_rect.top);
  out.Write_I32(record.context_window_rect.right);
  out.Write_I32(record.context_window_rect.bottom);
  return out.Bytes();
}

bool Parse_Ui_State(std::string_view bytes, UiState& record) {
  ByteReader in(bytes);
  RECT& rect = record.context_window_rect;
  // Fields are stored into record as they are read, so a failure part way leaves the earlier
  // fields changed.
  return Read_Header(in, kUiStateKey) && Read_Bool(in, record.context_window_torn_off) && in.Read_I32(rect.left) &&
         in.Read_I32(rect.top) && in.Read_I32(rect.right) && in.Read_I32(rect.bottom);
}

FileResult Load_Preferences(Preferences& record, const std::string& path, FileLock& lock) {
  FileLockHolder held(lock, kFileLockWaitMs);
  if (!held.Owned()) return {FileStatus::kLocked};
  std::string bytes;
  // With no missing flag, an absent file is a failure here.
  FileResult read = Read_Locked_File(path, nullptr, bytes);
  return read ? Parse_Preferences(bytes, record) : read;
}

FileResult Save_Preferences(const Preferences& record, const std::string& path, FileLock& lock) {
  FileLockHolder held(lock, kFileLockWaitMs);
  if (!held.Owned()) return {FileStatus::kLocked};
  return Write_Locked_File(path, Serialize_Preferences(record));
}

FileResult Modify_Preferences_File(Preferences& record, const std::string& path, FileLock& lock,
                                   const std::function<bool(Preferences&)>& change) {
  FileLockHolder held(lock, kFileLockWaitMs);
  if (!held.Owned()) return {FileStatus::kLocked};
  std::string bytes;
  bool missing = false;
  // An absent file is no error here: the change is applied to record as it was passed in, and the
  // result is written.
  if (FileResult read = Read_Locked_File(path, &missing, bytes); !read) return read;
  if (!missing)
    if (FileResult parsed = Parse_Preferences(bytes, record); !parsed) return parsed;
  // A change that returns false leaves the file as it was.
  if (!change(record)) return {};
  return Write_Locked_File(path, Serialize_Preferences(record));
}

bool Load_Ui_State(UiState& record, const std::string& path) {
  // The UI state file is read and written without the lock.
  const std::optional<std::string> bytes = base::Read_Whole_File(path);
  return bytes && Parse_Ui_State(*bytes, record);
}

bool Save_Ui_State(const UiState& record, const std::string& path) {
  return base::Write_File_Atomically(path, Serialize_Ui_State(record), 0600);
}

void Apply_Preferences(PreferencesWindow& window, Preferences& current, const Preferences& next, bool save) {
  // Compared before the copy below overwrites current.
  const bool context_size_changed =
      current.Words_Before() != next.Words_Before() || current.Words_After() != next.Words_After();
  current = next;
  // Contexts are rebuilt only when a word count changed; fonts and colours are passed to the
  // window on every call.
  if (context_size_changed) window.Refresh_Contexts();
  window.Set_Context_Look(current.Context_Font(), current.Context_Background(), current.Context_Text_Colour());
  window.Set_List_Look(current.List_Font(), current.List_Background(), current.List_Text_Colour());
  if (!save) return;
  if (window.Save_Preferences(current))
    window.Announce_Own_Save();
  else
    window.Report_Save_Failure(kPreferencesSaveFailure);
}

bool On_Preferences_File_Changed(PreferencesWindow& window, Preferences& current, const std::string& path,
                                 FileLock& lock) {
  // The record starts from defaults, so values the file refuses take their defaults, not the
  // current ones.
  Preferences loaded;
  // A failed load leaves current and the window untouched.
  if (!Load_Preferences(loaded, path, lock)) return false;
  // Applied without saving, so reading the changed file does not write it again.
  Apply_Preferences(window, current, loaded, false);
  return true;
}

}  // namespace wordlight
