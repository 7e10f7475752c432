/*
 * Implements the "dict" and "prefs" command groups and the word listing, working on the same
 * dictionaries and preferences files as the add-on. Each command builds a UserFiles and passes its
 * named-mutex locks into every load and modify call, so other processes using these files are kept
 * out meanwhile. Changes go through Modify_Dictionaries_File or Modify_Preferences_File, which
 * edit the contents read from disk. Argument counts and preference values are checked before
 * either file is touched. List_Words drives the add-on's own WordList against an in-memory row
 * list and a window stub with no page, then prints the rows top first.
 */
#include "user_commands.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ranges>

#include "base/files.h"
#include "base/strings.h"
#include "usage_error.h"
#include "wordlight/dictionaries.h"
#include "wordlight/preferences.h"
#include "wordlight/user_files.h"
#include "wordlight/word_list.h"

namespace quillex {

// The commands listed here match the branches in Run_Dict and Run_Prefs; the field names come from
// Preference_Fields.
const char* const kUserFilesHelp =
    "  dict list                  the user dictionaries, one 'name<TAB>words' line each\n"
    "  dict show NAME             the words of a dictionary (NAME may be 'Ignored words')\n"
    "  dict new NAME [WORD...]    adds a user dictionary\n"
    "  dict add NAME WORD...      adds words to a dictionary\n"
    "  dict remove NAME WORD...   removes words from a dictionary\n"
    "  dict delete NAME           deletes a user dictionary\n"
    "  dict ignore WORD...        adds words to the ignored words\n"
    "      Words are stored in lower case. The dictionaries file is the bar's own (under\n"
    "      $QUILLEX_HOME, else $XDG_DATA_HOME/quillex).\n"
    "  prefs show                 the preferences, one 'field<TAB>value' line each\n"
    "  prefs set FIELD VALUE      changes one preference and saves\n"
    "      Colours are 0x00BBGGRR, fonts 'FACE,HEIGHT,WEIGHT', booleans true or false. The\n"
    "      preferences file is the bar's own (under $QUILLEX_HOME, else\n"
    "      $XDG_CONFIG_HOME/quillex).\n";

namespace {

// The user's files and the locks that guard them, shared with the add-on in every process.
struct UserFiles {
  wordlight::DirFilePaths paths;
  // These lock objects are what Load_Dictionaries, Modify_Dictionaries and Run_Prefs hand to the
  // file calls. A UserFiles lives only as long as the command that made it.
  wordlight::NamedMutexLock dict_lock{wordlight::kDictFileMutexName};
  wordlight::NamedMutexLock prefs_lock{wordlight::kPreferencesFileMutexName};
};

// Errors such as a denied permission are swallowed and read as "absent", so Load_Dictionaries and
// `prefs show` then go on as if there were no file.
bool File_Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Runs before each modify, so the first save works even when the folder does not exist yet.
void Create_Folder_Of(const std::string& path) {
  base::Make_Private_Folders(std::filesystem::path(path).parent_path().string());
}

// Reads the dictionaries; a missing file is an empty set, a file that cannot be read an error.
void Load_Dictionaries(wordlight::DictionarySet& set, UserFiles& files) {
  const std::string path = files.paths.Get_User_Dictionaries_File();
  // A missing file leaves the set exactly as the caller passed it.
  if (!File_Exists(path)) return;
  if (const wordlight::FileResult result = set.Load_Dictionaries(path, files.dict_lock); !result)
    throw UsageError("the dictionaries file '" + path + "' " + result.Describe());
}

// Applies the change to the dictionaries file as it is on disk, under the lock throughout.
void Modify_Dictionaries(UserFiles& files, const std::function<void(wordlight::DictionarySet&)>& change) {
  const std::string path = files.paths.Get_User_Dictionaries_File();
  Create_Folder_Of(path);
  wordlight::DictionarySet set;
  const wordlight::FileResult result = set.Modify_Dictionaries_File(path, files.dict_lock, [&](auto& on_disk) {
    change(on_disk);
    return true;
  });
  if (!result) throw UsageError("the dictionaries file '" + path + "' " + result.Describe());
}

// The rows of the word list, kept in memory for printing. Rows are inserted at the top, so the
// vector holds them bottom first: inserting is an append.
class PrintedList : public wordlight::IndexViewList {
 public:
  void Delete_All_Rows() override { rows_.clear(); }
  // At turns a view row (0 is the top) into a vector index: with 3 rows, row 0 is index 2 and row
  // 2 is index 0.
  void Delete_Row(int row) override { rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(At(row))); }
  // The new top row starts with a null handle, which Set_Row_Handle fills later. The return value
  // 0 is the new row's view position.
  int Insert_Row_At_Top(const std::string&) override {
    rows_.push_back(nullptr);
    return 0;
  }
  // Text is not kept; printing reads each key and total from the row's handle.
  void Set_Row_Text(int, int, const std::string&) override {}
  void Set_Row_Handle(int row, const wordlight::WordEntry* handle) override { rows_[At(row)] = handle; }
  // Reversing to top-first before stable_sort keeps equal rows in top-down order, and reversing
  // again restores the bottom-first storage. If the top-first rows are [a1, b, a2] and a1 equals
  // a2, a1 stays above a2.
  void Sort_Rows(const std::function<int(const wordlight::WordEntry*, const wordlight::WordEntry*)>& compare) override {
    // Stable from the top row down, as the view sorts.
    std::reverse(rows_.begin(), rows_.end());
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const wordlight::WordEntry* a, const wordlight::WordEntry* b) { return compare(a, b) < 0; });
    std::reverse(rows_.begin(), rows_.end());
  }
  // No window exists to redraw or show a tooltip, so these calls do nothing.
  void Set_Redraw(bool) override {}
  void Set_Tooltip_Text(const std::string&) override {}
  // Top row first.
  auto Rows() const { return std::ranges::reverse_view(rows_); }

 private:
  size_t At(int row) const { return rows_.size() - 1 - static_cast<size_t>(row); }

  std::vector<const wordlight::WordEntry*> rows_;
};

// A page access with no page: document getters return null, the frame count is 0, frame lookups
// give -1, and status text is discarded.
class NoStatusBar : public wordlight::PageAccess {
 public:
  std::unique_ptr<wordlight::PageDocument> Get_Main_Document() override { return nullptr; }
  int32_t Get_Frame_Count() override { return 0; }
  std::unique_ptr<wordlight::PageDocument> Get_Document_For_Frame(int32_t) override { return nullptr; }
  std::unique_ptr<wordlight::PageDocument> Get_Document_From_URL(const std::string&, int32_t& frame) override {
    frame = -1;
    return nullptr;
  }
  int32_t Get_Document_Frame(const std::string&) override { return -1; }
  bool Is_Main_Document(wordlight::EventObject) override { return false; }
  void Put_Status_Text(const std::string&) override {}
};

// Keeps references to the tables, which must outlive the window. In List_Words they are the
// caller's arguments, which do.
class TablesWindow : public wordlight::IndexWindow {
 public:
  TablesWindow(const wordlight::WordTable& words, const wordlight::HeadingWords& headings)
      : words_(words), headings_(headings) {}
  wordlight::PageAccess* Get_Browser() override { return &browser_; }
  const wordlight::WordTable* Get_Word_Table() override { return &words_; }
  const wordlight::HeadingWords* Get_Heading_Words() override { return &headings_; }

 private:
  NoStatusBar browser_;
  const wordlight::WordTable& words_;
  const wordlight::HeadingWords& headings_;
};

}  // namespace

// Dictionaries are loaded before a dictionary is chosen, because Use_Dictionary needs one from the
// loaded set; an unknown name throws before any output. Output is one "key<TAB>total" line per
// row, top first, plus the relevancy text when asked for.
std::string List_Words(const wordlight::WordTable& words, const wordlight::HeadingWords& headings,
                       const wordlight::SortSettings& sort, const std::optional<std::string>& dictionary,
                       bool relevancy) {
  // The same listing pass as the bar's word list, with the user's dictionaries.
  UserFiles files;
  TablesWindow window(words, headings);
  PrintedList rows;
  wordlight::WordList list(rows, window, {});
  Load_Dictionaries(list.Get_Dictionaries(), files);
  // Set before either fill call, so whichever one runs sees the caller's sort settings.
  list.Get_Sort_Settings() = sort;
  if (dictionary) {
    const wordlight::Dictionary* chosen = list.Get_Dictionaries().Find(*dictionary);
    if (!chosen) throw UsageError("no dictionary named '" + *dictionary + "'");
    list.Use_Dictionary(*chosen);
  } else {
    list.Fill_Word_List();
  }

  std::string listing;
  for (const wordlight::WordEntry* row : rows.Rows()) {
    listing += row->Get_Key();
    listing += '\t';
    listing += std::to_string(row->Get_Total());
    listing += '\n';
  }
  if (relevancy) listing += list.Build_Relevancy_Tooltip() + "\n";
  return listing;
}

namespace {

// first is clamped to the argument count, so asking for words past the end gives an empty list
// rather than an iterator beyond end().
std::vector<std::string> Words_From(const std::vector<std::string>& args, size_t first) {
  return std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(std::min(first, args.size())), args.end());
}

// count includes args[0], the command group: "dict add N W" has 4 arguments.
void Need_Arguments(const std::vector<std::string>& args, size_t count, const char* usage) {
  if (args.size() < count) throw UsageError(std::string("usage: quillex ") + usage);
}

}  // namespace

namespace {

// The dictionary a command names: a user dictionary, or the ignored words by their name.
wordlight::Dictionary& Named(wordlight::DictionarySet& set, const std::string& name) {
  // Find is tried first, so a dictionary it returns wins over the ignored words, which are matched
  // by name without regard to case.
  if (wordlight::Dictionary* found = set.Find(name)) return *found;
  if (base::Compare_No_Case(name, set.Get_Ignored().Get_Name()) == 0) return set.Get_Ignored();
  throw UsageError("no dictionary named '" + name + "'");
}

// The change a dict command makes; its arguments were checked before.
void Apply_Dict_Command(wordlight::DictionarySet& set, const std::vector<std::string>& args) {
  // Run_Dict has already checked the command and the argument count, so args[2] exists for new,
  // add, remove and delete.
  const std::string& command = args[1];
  if (command == "new") {
    if (!set.New_Dictionary(args[2], Words_From(args, 3))) throw UsageError(wordlight::kDuplicateDictionaryMessage);
  } else if (command == "add" || command == "remove") {
    wordlight::Dictionary& dictionary = Named(set, args[2]);
    for (const std::string& word : Words_From(args, 3)) {
      // Adding goes through DictionarySet::Add_Word_To. Removing lower-cases the word here, so
      // "remove X Apple" removes "apple".
      if (command == "add")
        wordlight::DictionarySet::Add_Word_To(dictionary, word);
      else
        dictionary.Remove_Word(base::Ascii_Lower(word));
    }
  } else if (command == "delete") {
    // Find is used instead of Named, so the ignored words cannot be deleted and the message says
    // "user dictionary".
    wordlight::Dictionary* doomed = set.Find(args[2]);
    if (!doomed) throw UsageError("no user dictionary named '" + args[2] + "'");
    set.Remove_Dictionary(*doomed);
  } else if (command == "ignore") {
    // For ignore, the words start right after the command, at args[2].
    for (const std::string& word : Words_From(args, 2)) set.Ignore_Word(word);
  }
}

}  // namespace

// list and show only read, through Load_Dictionaries. The other commands check their arguments and
// then make one Modify_Dictionaries call, in which Apply_Dict_Command can still throw for an
// unknown or duplicate name.
int Run_Dict(const std::vector<std::string>& args, std::ostream& out) {
  Need_Arguments(args, 2, "dict list|show|new|add|remove|delete|ignore ...");
  const std::string& command = args[1];
  UserFiles files;

  if (command == "list" || command == "show") {
    // Only a minimum count is checked here, so extra arguments after "dict list" are not refused.
    Need_Arguments(args, command == "list" ? 2 : 3, command == "list" ? "dict list" : "dict show NAME");
    wordlight::DictionarySet set;
    Load_Dictionaries(set, files);
    std::string listing;
    if (command == "list") {
      // One line per dictionary, in the set's order: the name, a tab, then its word count.
      for (size_t i = 0; i < set.Count(); ++i)
        listing += set.Get(i).Get_Name() + "\t" + std::to_string(set.Get(i).Word_Count()) + "\n";
    } else {
      // Named also accepts the ignored words' own name, so show can print them.
      for (const std::string& word : Named(set, args[2]).Get_Words()) listing += word + "\n";
    }
    out << listing;
    return 0;
  }
  if (command == "new") {
    Need_Arguments(args, 3, "dict new NAME [WORD...]");
    // An empty name is refused here, before the dictionaries file is opened.
    if (args[2].empty()) throw UsageError("a dictionary needs a name");
  } else if (command == "add" || command == "remove") {
    Need_Arguments(args, 4, command == "add" ? "dict add NAME WORD..." : "dict remove NAME WORD...");
  } else if (command == "delete") {
    Need_Arguments(args, 3, "dict delete NAME");
  } else if (command == "ignore") {
    Need_Arguments(args, 3, "dict ignore WORD...");
  } else {
    throw UsageError("unknown dict command '" + command + "'");
  }
  Modify_Dictionaries(files, [&](wordlight::DictionarySet& set) { Apply_Dict_Command(set, args); });
  return 0;
}

namespace {

// The preference fields by their command-line names.
struct PreferenceField {
  // The name used by `prefs show` and `prefs set`.
  const char* name;
  std::function<std::string(const wordlight::Preferences&)> show;
  std::function<bool(wordlight::Preferences&, const std::string&)> set;  // false for a bad value
};

// A "0x" or "0X" prefix selects base 16: "0x00FF0000" gives 16711680. "0x" alone fails because
// nothing follows it, and trailing characters such as "12 " fail because end must reach last.
std::optional<int64_t> Parse_Number(const std::string& text) {
  int64_t value = 0;
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

// Eight uppercase hex digits in the 0x00BBGGRR form from the help: 255 shows as "0x000000FF".
std::string Show_Colour(COLORREF colour) { return base::Format("0x%08X", colour); }
std::string Show_Bool(bool on) { return on ? "true" : "false"; }
// strnlen stops at the end of the array, so a face name with no NUL still prints. The output looks
// like "Arial,-12,400".
std::string Show_Font(const wordlight::FontDescription& font) {
  return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)) + "," +
         std::to_string(font.lfHeight) + "," + std::to_string(font.lfWeight);
}

// The number must parse and fall within 0..0xFFFFFFFF before it is narrowed to COLORREF, then pass
// Is_Valid_Colour. Only then is the member setter called.
template <class Set>
auto Colour_Setter(Set set) {
  return [set](wordlight::Preferences& p, const std::string& text) {
    const std::optional<int64_t> value = Parse_Number(text);
    if (!value || *value < 0 || *value > 0xFFFFFFFF || !wordlight::Is_Valid_Colour(static_cast<COLORREF>(*value)))
      return false;
    (p.*set)(static_cast<COLORREF>(*value));
    return true;
  };
}

// Only the exact lower-case "true" and "false" are accepted.
template <class Set>
auto Bool_Setter(Set set) {
  return [set](wordlight::Preferences& p, const std::string& text) {
    if (text != "true" && text != "false") return false;
    (p.*set)(text == "true");
    return true;
  };
}

// The value is range-checked against int32_t before the cast, so the field's own validator never
// sees a wrapped number.
template <class Set>
auto Number_Setter(Set set, bool (*valid)(int32_t)) {
  return [set, valid](wordlight::Preferences& p, const std::string& text) {
    const std::optional<int64_t> value = Parse_Number(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX || !valid(static_cast<int32_t>(*value))) return false;
    (p.*set)(static_cast<int32_t>(*value));
    return true;
  };
}

// The two commas are found from the right, so the face itself may contain commas. With "Segoe
// UI,-12,400", second is 12 and first is 8, giving face "Segoe UI", height "-12" and weight "400".
// The face must be 1 to 31 characters; second == 0 is tested before second - 1 is taken.
template <class Set>
auto Font_Setter(Set set) {
  return [set](wordlight::Preferences& p, const std::string& text) {
    const size_t second = text.rfind(',');
    const size_t first = second == std::string::npos || second == 0 ? std::string::npos : text.rfind(',', second - 1);
    if (first == std::string::npos || first == 0 || first >= 32) return false;
    const std::optional<int64_t> height = Parse_Number(text.substr(first + 1, second - first - 1));
    const std::optional<int64_t> weight = Parse_Number(text.substr(second + 1));
    if (!height || !weight || *height < INT32_MIN || *height > INT32_MAX || *weight < INT32_MIN || *weight > INT32_MAX)
      return false;
    const wordlight::FontDescription font =
        wordlight::Make_Font(static_cast<LONG>(*height), static_cast<LONG>(*weight), text.substr(0, first));
    if (!wordlight::Is_Valid_Font(font)) return false;
    (p.*set)(font);
    return true;
  };
}

// Each accessor name is overloaded as getter and setter, so the casts to SetBool and the other
// aliases pick the setter. This order is the order of `prefs show` output.
std::vector<PreferenceField> Preference_Fields() {
  using P = wordlight::Preferences;
  using SetColour = void (P::*)(COLORREF);
  using SetBool = void (P::*)(bool);
  using SetNumber = void (P::*)(int32_t);
  using SetFont = void (P::*)(const wordlight::FontDescription&);
  return {
      {"show_bar_automatically", [](const P& p) { return Show_Bool(p.Show_Bar_Automatically()); },
       Bool_Setter(SetBool(&P::Show_Bar_Automatically))},
      {"list_background", [](const P& p) { return Show_Colour(p.List_Background()); },
       Colour_Setter(SetColour(&P::List_Background))},
      {"list_text_colour", [](const P& p) { return Show_Colour(p.List_Text_Colour()); },
       Colour_Setter(SetColour(&P::List_Text_Colour))},
      {"context_background", [](const P& p) { return Show_Colour(p.Context_Background()); },
       Colour_Setter(SetColour(&P::Context_Background))},
      {"context_text_colour", [](const P& p) { return Show_Colour(p.Context_Text_Colour()); },
       Colour_Setter(SetColour(&P::Context_Text_Colour))},
      {"list_font", [](const P& p) { return Show_Font(p.List_Font()); }, Font_Setter(SetFont(&P::List_Font))},
      {"context_font", [](const P& p) { return Show_Font(p.Context_Font()); },
       Font_Setter(SetFont(&P::Context_Font))},
      {"single_click_on_word", [](const P& p) { return Show_Bool(p.Single_Click_On_Word()); },
       Bool_Setter(SetBool(&P::Single_Click_On_Word))},
      {"single_click_on_context", [](const P& p) { return Show_Bool(p.Single_Click_On_Context()); },
       Bool_Setter(SetBool(&P::Single_Click_On_Context))},
      {"words_before", [](const P& p) { return std::to_string(p.Words_Before()); },
       Number_Setter(SetNumber(&P::Words_Before), wordlight::Is_Valid_Context_Words)},
      {"words_after", [](const P& p) { return std::to_string(p.Words_After()); },
       Number_Setter(SetNumber(&P::Words_After), wordlight::Is_Valid_Context_Words)},
      {"initial_sort_column", [](const P& p) { return std::to_string(p.Initial_Sort_Column()); },
       Number_Setter(SetNumber(&P::Initial_Sort_Column), wordlight::Is_Valid_Sort_Value)},
      {"initial_sort_order", [](const P& p) { return std::to_string(p.Initial_Sort_Order()); },
       Number_Setter(SetNumber(&P::Initial_Sort_Order), wordlight::Is_Valid_Sort_Value)},
  };
}

}  // namespace

// show prints defaults when no file exists. set finds the field, checks the value on a scratch
// record, creates the folder, then applies the same setter to the contents read under the lock.
int Run_Prefs(const std::vector<std::string>& args, std::ostream& out) {
  Need_Arguments(args, 2, "prefs show | prefs set FIELD VALUE");
  UserFiles files;
  const std::string path = files.paths.Get_User_Preferences_File();
  const std::vector<PreferenceField> fields = Preference_Fields();
  wordlight::Preferences record;
  // refuse always throws, so no call to it returns.
  auto refuse = [&](const wordlight::FileResult& result) {
    throw UsageError("the preferences file '" + path + "' " + result.Describe());
  };

  if (args[1] == "show") {
    // show takes exactly two arguments; anything after it is refused.
    if (args.size() != 2) throw UsageError("usage: quillex prefs show");
    if (File_Exists(path))
      if (const wordlight::FileResult result = wordlight::Load_Preferences(record, path, files.prefs_lock); !result)
        refuse(result);
    std::string listing;
    for (const PreferenceField& field : fields) listing += std::string(field.name) + "\t" + field.show(record) + "\n";
    out << listing;
    return 0;
  }
  if (args[1] != "set") throw UsageError("unknown prefs command '" + args[1] + "'");
  if (args.size() != 4) throw UsageError("usage: quillex prefs set FIELD VALUE");
  const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return args[2] == f.name; });
  if (field == fields.end()) throw UsageError("unknown preference '" + args[2] + "'");
  // The value is checked before the file is touched, and set again on what the file holds.
  wordlight::Preferences checked;
  // checked exists only to test the value, so a bad value is refused before the folder is made or
  // the file is opened.
  if (!field->set(checked, args[3])) throw UsageError("bad value '" + args[3] + "' for " + args[2]);
  Create_Folder_Of(path);
  const wordlight::FileResult result = wordlight::Modify_Preferences_File(
      record, path, files.prefs_lock, [&](wordlight::Preferences& on_disk) { return field->set(on_disk, args[3]); });
  if (!result) refuse(result);
  return 0;
}

}  // namespace quillex
