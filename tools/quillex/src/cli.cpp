#include "quillex/cli.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/codepage.h"
#include "base/strings.h"
#include "wordlight/dictionaries.h"
#include "wordlight/preferences.h"
#include "wordlight/user_files.h"
#include "wordlight/word_list.h"
#include "wordlight/word_table.h"

namespace quillex {
namespace {

constexpr int kUsageError = 2;

constexpr const char* kHelp =
    "Usage: quillex COMMAND [OPTIONS] ...\n"
    "\n"
    "Commands:\n"
    "  index [--by word|count] [--reverse] FILE...\n"
    "      Reads each FILE as the body text of one document (UTF-8, or Windows-1252 when it\n"
    "      is not valid UTF-8) and prints every word of the index with its number of\n"
    "      occurrences, one 'word<TAB>count' line each. Several files are the frames 1..N\n"
    "      of one page; a single file is the top-level document.\n"
    "        --by word    sort alphabetically, words beginning with a digit last (default)\n"
    "        --by count   sort by count, highest first; equal counts alphabetically\n"
    "        --reverse    reverse the order\n"
    "        --dictionary NAME  list only the words of that user dictionary\n"
    "        --relevancy  print the relevancy summary of the page after the list\n"
    "      Ignored words are never listed.\n"
    "  dict list                  the user dictionaries, one 'name<TAB>words' line each\n"
    "  dict show NAME             the words of a dictionary (NAME may be 'Ignored words')\n"
    "  dict new NAME [WORD...]    adds a user dictionary\n"
    "  dict add NAME WORD...      adds words to a dictionary\n"
    "  dict remove NAME WORD...   removes words from a dictionary\n"
    "  dict delete NAME           deletes a user dictionary\n"
    "  dict ignore WORD...        adds words to the ignored words\n"
    "      Words are stored in lower case. The files live in $QUILLEX_HOME, else in\n"
    "      $XDG_DATA_HOME/quillex (~/.local/share/quillex).\n"
    "  prefs show                 the preferences, one 'field<TAB>value' line each\n"
    "  prefs set FIELD VALUE      changes one preference and saves\n"
    "      Colours are 0x00BBGGRR, fonts 'FACE,HEIGHT,WEIGHT', booleans true or false.\n"
    "  --help\n"
    "      Shows this text.\n";

class UsageError {
 public:
  explicit UsageError(std::string message) : message(std::move(message)) {}
  std::string message;
};

struct IndexOptions {
  wordlight::SortSettings sort;
  std::vector<std::string> files;
  std::optional<std::string> dictionary;
  bool relevancy = false;
};

IndexOptions Parse_Index_Options(const std::vector<std::string>& args) {
  IndexOptions options;
  bool only_files = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--reverse") {
      options.sort.order = 1;
    } else if (arg == "--relevancy") {
      options.relevancy = true;
    } else if (arg == "--dictionary" || arg.starts_with("--dictionary=")) {
      if (arg == "--dictionary") {
        if (++i == args.size()) throw UsageError("option --dictionary needs a dictionary name");
        options.dictionary = args[i];
      } else {
        options.dictionary = arg.substr(13);
      }
    } else if (arg == "--by" || arg.starts_with("--by=")) {
      std::string column;
      if (arg == "--by") {
        if (++i == args.size()) throw UsageError("option --by needs 'word' or 'count'");
        column = args[i];
      } else {
        column = arg.substr(5);
      }
      if (column == "word") {
        options.sort.column = 0;
      } else if (column == "count") {
        options.sort.column = 1;
      } else {
        throw UsageError("option --by takes 'word' or 'count', not '" + column + "'");
      }
    } else {
      throw UsageError("unknown option '" + arg + "' for index");
    }
  }
  if (options.files.empty()) throw UsageError("index needs at least one FILE");
  return options;
}

// The file's text as single-byte text: UTF-8 converted, anything else taken as it is.
std::string Read_Text_File(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw UsageError("cannot read '" + path + "': Is a directory");
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) {
    const int error = errno;
    throw UsageError("cannot read '" + path + "': " + (error ? std::strerror(error) : "read failed"));
  }
  return base::Is_Valid_Utf8(bytes) ? base::Utf8_To_Ansi(bytes) : bytes;
}

// The user's files: $QUILLEX_HOME, else the XDG data folder.
class HomePaths : public wordlight::UserPaths {
 public:
  HomePaths() {
    if (const char* home = std::getenv("QUILLEX_HOME"); home && *home) {
      folder_ = home;
    } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
      folder_ = std::string(data) + "/quillex";
    } else {
      const char* user = std::getenv("HOME");
      folder_ = std::string(user && *user ? user : ".") + "/.local/share/quillex";
    }
  }
  std::string Get_User_Directory() const override { return folder_; }
  std::string Get_User_Preferences_File() const override { return folder_ + "/preferences.bin"; }
  std::string Get_User_Dictionaries_File() const override { return folder_ + "/dictionaries.bin"; }
  std::string Get_User_UI_State_File() const override { return folder_ + "/ui_state.bin"; }
  uint32_t Get_Meg_Free_Disk_Space(const std::string& path) const override {
    struct statvfs status;
    if (::statvfs(path.c_str(), &status) != 0) return 0;
    return static_cast<uint32_t>(std::min<unsigned long long>(
        static_cast<unsigned long long>(status.f_bavail) * status.f_frsize / (1024 * 1024), UINT32_MAX));
  }

 private:
  std::string folder_;
};

// The user's files and the locks that guard them, shared with the add-on in every process.
struct UserFiles {
  HomePaths paths;
  wordlight::NamedMutexLock dict_lock{wordlight::kDictFileMutexName};
  wordlight::NamedMutexLock prefs_lock{wordlight::kPreferencesFileMutexName};
};

bool File_Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Reads the dictionaries; a missing file is an empty set, a file that cannot be read an error.
void Load_Dictionaries(wordlight::DictionarySet& set, UserFiles& files) {
  const std::string path = files.paths.Get_User_Dictionaries_File();
  if (!File_Exists(path)) return;
  if (!set.Load_Dictionaries(path, files.dict_lock))
    throw UsageError("cannot read the dictionaries file '" + path + "' (damaged, of another version, or locked)");
}

void Save_Dictionaries(const wordlight::DictionarySet& set, UserFiles& files) {
  const std::string path = files.paths.Get_User_Dictionaries_File();
  std::error_code ignored;
  std::filesystem::create_directories(files.paths.Get_User_Directory(), ignored);
  if (!set.Save_Dictionaries(path, files.dict_lock))
    throw UsageError("could not save the dictionaries to '" + path + "'");
}

// The rows of the word list, kept in memory for printing.
class PrintedList : public wordlight::IndexViewList {
 public:
  void Delete_All_Rows() override { rows_.clear(); }
  void Delete_Row(int row) override { rows_.erase(rows_.begin() + row); }
  int Insert_Row_At_Top(const std::string&) override {
    rows_.push_front(nullptr);
    return 0;
  }
  void Set_Row_Text(int, int, const std::string&) override {}
  void Set_Row_Handle(int row, const wordlight::WordEntry* handle) override { rows_[static_cast<size_t>(row)] = handle; }
  void Sort_Rows(const std::function<int(const wordlight::WordEntry*, const wordlight::WordEntry*)>& compare) override {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const wordlight::WordEntry* a, const wordlight::WordEntry* b) { return compare(a, b) < 0; });
  }
  void Set_Redraw(bool) override {}
  void Set_Tooltip_Text(const std::string&) override {}
  const std::deque<const wordlight::WordEntry*>& Rows() const { return rows_; }

 private:
  std::deque<const wordlight::WordEntry*> rows_;
};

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

class TablesWindow : public wordlight::IndexWindow {
 public:
  explicit TablesWindow(const wordlight::WordTable& words) : words_(words) {}
  wordlight::PageAccess* Get_Browser() override { return &browser_; }
  const wordlight::WordTable* Get_Word_Table() override { return &words_; }
  const wordlight::HeadingWords* Get_Heading_Words() override { return &headings_; }

 private:
  NoStatusBar browser_;
  const wordlight::WordTable& words_;
  wordlight::HeadingWords headings_;
};

int Run_Index(const std::vector<std::string>& args, std::ostream& out) {
  const IndexOptions options = Parse_Index_Options(args);
  std::vector<std::string> texts;
  for (const std::string& path : options.files) texts.push_back(Read_Text_File(path));

  wordlight::WordTable table;
  const bool frames = texts.size() > 1;
  for (size_t i = 0; i < texts.size(); ++i)
    table.Scan_Body_Text(texts[i], {}, frames ? static_cast<int32_t>(i + 1) : 0, nullptr);

  // The same listing pass as the bar's word list, with the user's dictionaries.
  UserFiles files;
  TablesWindow window(table);
  PrintedList rows;
  wordlight::WordList list(rows, window, {});
  Load_Dictionaries(list.Get_Dictionaries(), files);
  list.Get_Sort_Settings() = options.sort;
  if (options.dictionary) {
    const wordlight::Dictionary* chosen = list.Get_Dictionaries().Find(*options.dictionary);
    if (!chosen) throw UsageError("no dictionary named '" + *options.dictionary + "'");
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
  if (options.relevancy) listing += list.Build_Relevancy_Tooltip() + "\n";
  out << listing;
  return 0;
}

std::vector<std::string> Words_From(const std::vector<std::string>& args, size_t first) {
  return std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(std::min(first, args.size())), args.end());
}

void Need_Arguments(const std::vector<std::string>& args, size_t count, const char* usage) {
  if (args.size() < count) throw UsageError(std::string("usage: quillex ") + usage);
}

int Run_Dict(const std::vector<std::string>& args, std::ostream& out) {
  Need_Arguments(args, 2, "dict list|show|new|add|remove|delete|ignore ...");
  const std::string& command = args[1];
  UserFiles files;
  wordlight::DictionarySet set;
  Load_Dictionaries(set, files);

  // The dictionary a command names: a user dictionary, or the ignored words by their name.
  auto named = [&](const std::string& name) -> wordlight::Dictionary& {
    if (wordlight::Dictionary* found = set.Find(name)) return *found;
    if (base::Compare_No_Case(name, set.Get_Ignored().Get_Name()) == 0) return set.Get_Ignored();
    throw UsageError("no dictionary named '" + name + "'");
  };

  if (command == "list") {
    Need_Arguments(args, 2, "dict list");
    std::string listing;
    for (size_t i = 0; i < set.Count(); ++i)
      listing += set.Get(i).Get_Name() + "\t" + std::to_string(set.Get(i).Word_Count()) + "\n";
    out << listing;
    return 0;
  }
  if (command == "show") {
    Need_Arguments(args, 3, "dict show NAME");
    std::string listing;
    for (const std::string& word : named(args[2]).Get_Words()) listing += word + "\n";
    out << listing;
    return 0;
  }
  if (command == "new") {
    Need_Arguments(args, 3, "dict new NAME [WORD...]");
    if (args[2].empty()) throw UsageError("a dictionary needs a name");
    if (!set.New_Dictionary(args[2], Words_From(args, 3))) throw UsageError(wordlight::kDuplicateDictionaryMessage);
  } else if (command == "add" || command == "remove") {
    Need_Arguments(args, 4, command == "add" ? "dict add NAME WORD..." : "dict remove NAME WORD...");
    wordlight::Dictionary& dictionary = named(args[2]);
    for (const std::string& word : Words_From(args, 3)) {
      if (command == "add")
        wordlight::DictionarySet::Add_Word_To(dictionary, word);
      else
        dictionary.Remove_Word(base::Ascii_Lower(word));
    }
  } else if (command == "delete") {
    Need_Arguments(args, 3, "dict delete NAME");
    wordlight::Dictionary* doomed = set.Find(args[2]);
    if (!doomed) throw UsageError("no user dictionary named '" + args[2] + "'");
    set.Remove_Dictionary(*doomed);
  } else if (command == "ignore") {
    Need_Arguments(args, 3, "dict ignore WORD...");
    for (const std::string& word : Words_From(args, 2)) set.Ignore_Word(word);
  } else {
    throw UsageError("unknown dict command '" + command + "'");
  }
  Save_Dictionaries(set, files);
  return 0;
}

// The preference fields by their command-line names.
struct PreferenceField {
  const char* name;
  std::function<std::string(const wordlight::Preferences&)> show;
  std::function<bool(wordlight::Preferences&, const std::string&)> set;  // false for a bad value
};

std::optional<int64_t> Parse_Number(const std::string& text) {
  int64_t value = 0;
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

std::string Show_Colour(COLORREF colour) { return base::Format("0x%08X", colour); }
std::string Show_Bool(bool on) { return on ? "true" : "false"; }
std::string Show_Font(const wordlight::FontDescription& font) {
  return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)) + "," +
         std::to_string(font.lfHeight) + "," + std::to_string(font.lfWeight);
}

template <class Set>
auto Colour_Setter(Set set) {
  return [set](wordlight::Preferences& p, const std::string& text) {
    const std::optional<int64_t> value = Parse_Number(text);
    if (!value || *value < 0 || *value > 0x00FFFFFF) return false;
    (p.*set)(static_cast<COLORREF>(*value));
    return true;
  };
}

template <class Set>
auto Bool_Setter(Set set) {
  return [set](wordlight::Preferences& p, const std::string& text) {
    if (text != "true" && text != "false") return false;
    (p.*set)(text == "true");
    return true;
  };
}

template <class Set>
auto Range_Setter(Set set, int64_t low, int64_t high) {
  return [set, low, high](wordlight::Preferences& p, const std::string& text) {
    const std::optional<int64_t> value = Parse_Number(text);
    if (!value || *value < low || *value > high) return false;
    (p.*set)(static_cast<int32_t>(*value));
    return true;
  };
}

template <class Set>
auto Font_Setter(Set set) {
  return [set](wordlight::Preferences& p, const std::string& text) {
    const size_t second = text.rfind(',');
    const size_t first = second == std::string::npos || second == 0 ? std::string::npos : text.rfind(',', second - 1);
    if (first == std::string::npos || first == 0 || first >= 32) return false;
    const std::optional<int64_t> height = Parse_Number(text.substr(first + 1, second - first - 1));
    const std::optional<int64_t> weight = Parse_Number(text.substr(second + 1));
    if (!height || !weight || *height < -1000 || *height > 1000 || *weight < 0 || *weight > 1000) return false;
    (p.*set)(wordlight::Make_Font(static_cast<LONG>(*height), static_cast<LONG>(*weight), text.substr(0, first)));
    return true;
  };
}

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
       Range_Setter(SetNumber(&P::Words_Before), 1, 10)},
      {"words_after", [](const P& p) { return std::to_string(p.Words_After()); },
       Range_Setter(SetNumber(&P::Words_After), 1, 10)},
      {"initial_sort_column", [](const P& p) { return std::to_string(p.Initial_Sort_Column()); },
       Range_Setter(SetNumber(&P::Initial_Sort_Column), 0, 1)},
      {"initial_sort_order", [](const P& p) { return std::to_string(p.Initial_Sort_Order()); },
       Range_Setter(SetNumber(&P::Initial_Sort_Order), 0, 1)},
  };
}

int Run_Prefs(const std::vector<std::string>& args, std::ostream& out) {
  Need_Arguments(args, 2, "prefs show | prefs set FIELD VALUE");
  UserFiles files;
  const std::string path = files.paths.Get_User_Preferences_File();
  wordlight::Preferences record;
  if (File_Exists(path) && !wordlight::Load_Preferences(record, path, files.prefs_lock))
    throw UsageError("cannot read the preferences file '" + path + "' (damaged, of another version, or locked)");
  const std::vector<PreferenceField> fields = Preference_Fields();

  if (args[1] == "show") {
    if (args.size() != 2) throw UsageError("usage: quillex prefs show");
    std::string listing;
    for (const PreferenceField& field : fields) listing += std::string(field.name) + "\t" + field.show(record) + "\n";
    out << listing;
    return 0;
  }
  if (args[1] != "set") throw UsageError("unknown prefs command '" + args[1] + "'");
  if (args.size() != 4) throw UsageError("usage: quillex prefs set FIELD VALUE");
  const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return args[2] == f.name; });
  if (field == fields.end()) throw UsageError("unknown preference '" + args[2] + "'");
  if (!field->set(record, args[3])) throw UsageError("bad value '" + args[3] + "' for " + args[2]);
  std::error_code ignored;
  std::filesystem::create_directories(files.paths.Get_User_Directory(), ignored);
  if (!wordlight::Save_Preferences(record, path, files.prefs_lock))
    throw UsageError("could not save the preferences to '" + path + "'");
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command given (try 'quillex --help')");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      out << kHelp;
      return 0;
    }
    if (args[0] == "index") {
      if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        out << kHelp;
        return 0;
      }
      return Run_Index(args, out);
    }
    if (args[0] == "dict") return Run_Dict(args, out);
    if (args[0] == "prefs") return Run_Prefs(args, out);
    throw UsageError("unknown command '" + args[0] + "' (try 'quillex --help')");
  } catch (const UsageError& e) {
    err << "quillex: " << e.message << '\n';
    return kUsageError;
  }
}

}  // namespace quillex
