/*
 * Turns a quillex command line into work on the word index, the browser pages or the user files,
 * and into an exit status. Argument parsers throw UsageError, which Run_Command prints to err and
 * maps to status 2; usage errors are raised before the command writes output. index builds one
 * WordTable from text files and pages, while contexts, select and position each open one page in a
 * PageWindow and query Pagewright. Run and Run_As_Program differ only in the Ending given to
 * index.
 */
#include "quillex/cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "base/codepage.h"
#include "browser/page_loader.h"
#include "browser/url.h"
#include "browser/web_browser.h"
#include "input_file.h"
#include "kb_commands.h"
#include "pagewright/pagewright.h"
#include "sitekeep/dir_file_manager.h"
#include "usage_error.h"
#include "user_commands.h"
#include "wordlight/browser_page.h"
#include "wordlight/document_index.h"
#include "wordlight/word_table.h"

namespace quillex {
namespace {

constexpr int kUsageError = 2;

constexpr const char* kHelp =
    "Usage: quillex COMMAND [OPTIONS] ...\n"
    "\n"
    "A PAGE is an HTML file (a path ending in .htm or .html, or a file: URL). It is opened\n"
    "in the browser stand-in with its frames and inline frames; frame 0 is the top-level\n"
    "document and 1..N its leaf frames in document order. Output is Windows-1252 text.\n"
    "\n"
    "Commands:\n"
    "  index [--by word|count] [--reverse] FILE...\n"
    "      Prints every word of the index with its number of occurrences, one\n"
    "      'word<TAB>count' line each. A PAGE is indexed as the browser loads it, frames\n"
    "      included. Any other FILE is read as the body text of one document (UTF-8, or\n"
    "      Windows-1252 when it is not valid UTF-8); several such files are the frames 1..N\n"
    "      of one page, a single one is the top-level document.\n"
    "        --by word    sort alphabetically, words beginning with a digit last (default)\n"
    "        --by count   sort by count, highest first; equal counts alphabetically\n"
    "        --reverse    reverse the order\n"
    "        --dictionary NAME  list only the words of that user dictionary\n"
    "        --relevancy  print the relevancy summary of the page after the list\n"
    "      Ignored words are never listed.\n"
    "  contexts PAGE WORD [--before N] [--after N]\n"
    "      Prints every context of the word in the page, one\n"
    "      'variant<TAB>frame<TAB>occurrence<TAB>text' line each: N words before and after\n"
    "      each occurrence (default 5), line breaks shown as spaces.\n"
    "  select PAGE FRAME START LENGTH\n"
    "      Selects LENGTH words from word START (counted from 0) of the frame's body text\n"
    "      and prints the selected text.\n"
    "  position PAGE WORD FRAME OCCURRENCE [--before N] [--after N]\n"
    "      Prints the word start count and word length of that occurrence's context\n"
    "      ('start<TAB>length'); WORD is matched whole and with its case.\n";

constexpr const char* kHelpEnd =
    "  --help\n"
    "      Shows this text.\n";

// The user-file and knowledge-base help texts sit between the page commands and the closing --help
// entry.
void Print_Help(std::ostream& out) { out << kHelp << kUserFilesHelp << kKbHelp << kHelpEnd; }

struct IndexOptions {
  wordlight::SortSettings sort;
  std::vector<std::string> files;
  std::optional<std::string> dictionary;
  bool relevancy = false;
};

// args[0] is the command, so scanning starts at 1. After "--" every argument is a file, and a lone
// "-" is one too. E.g. {"index","--by=count","a.txt"} gives column 1 and files {"a.txt"}.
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
        // The next argument is taken as the value even when it begins with "-".
        if (++i == args.size()) throw UsageError("option --dictionary needs a dictionary name");
        options.dictionary = args[i];
      } else {
        // 13 is the length of "--dictionary=", so "--dictionary=fr" gives "fr".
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

// ORs every byte together, so any byte with the high bit set gives 0x80 or more; empty text counts
// as ASCII.
bool Is_Ascii(std::string_view text) {
  unsigned char bits = 0;
  for (char c : text) bits |= static_cast<unsigned char>(c);
  return bits < 0x80;
}

// The file's text as single-byte text: UTF-8 converted, anything else taken as it is (ASCII,
// the common case, is both and is not copied).
std::string Read_Text_File(const std::string& path) {
  std::string bytes = Read_Input_File(path);
  // UTF-8 "café" is converted to one byte per letter; a lone 0xE9 byte is not valid UTF-8 and is
  // kept as it is.
  if (Is_Ascii(bytes) || !base::Is_Valid_Utf8(bytes)) return bytes;
  return base::Utf8_To_Ansi(bytes);
}

// Compared in lower case, so "X.HTML" and "FILE:..." count as pages too.
bool Is_Page(const std::string& arg) {
  const std::string lower = base::Ascii_Lower(arg);
  return lower.ends_with(".htm") || lower.ends_with(".html") || lower.starts_with("file:");
}

// The browser window a command works in: the page on show, its word index and the forwarding of
// the browser's events to it, as the add-on has them with its bar shown.
class PageWindow {
 public:
  // Members are built in declaration order, each from the one before, so that order must stay.
  // Check_Readable throws before any navigation, so an unreadable page ends the command with a
  // usage error instead of an error page being indexed.
  explicit PageWindow(const std::string& page)
      : browser_(browser::Make<browser::WebBrowser>()),
        access_(browser_.Get()),
        index_(access_),
        forwarder_(browser_.Get(), index_) {
    Check_Readable(page);
    index_.Set_Enabled(true);
    const std::u16string url = browser::To_Url(base::Utf8_To_Utf16(page));
    // Navigate takes a BSTR, allocated here from the URL and freed once the call returns.
    BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    browser_->Navigate(address);
    SysFreeString(address);
  }

  pagewright::IWebBrowser2* Browser() const { return browser_.Get(); }
  const wordlight::WordTable& Words() const { return index_.Get_Word_Table(); }
  const wordlight::HeadingWords& Headings() const { return index_.Get_Heading_Words(); }

 private:
  // The browser shows an error page for what it cannot read; the command says so instead.
  static void Check_Readable(const std::string& page) {
    const std::u16string url = browser::To_Url(base::Utf8_To_Utf16(page));
    const std::optional<std::string> path = browser::File_Path_From_Url(url);
    if (!path) throw UsageError("cannot read '" + page + "': only local files are read");
    std::string error;
    // The error_code form of is_directory does not throw; a failed check counts as not a directory
    // and leaves the reason to Can_Read_Page_File.
    std::error_code ignored;
    if (std::filesystem::is_directory(*path, ignored)) throw UsageError("cannot read '" + page + "': Is a directory");
    if (!browser::Can_Read_Page_File(*path, error)) throw UsageError("cannot read '" + page + "': " + error);
  }

  browser::Ref<browser::WebBrowser> browser_;
  wordlight::BrowserPageAccess access_;
  wordlight::DocumentIndex index_;
  wordlight::BrowserEventForwarder forwarder_;
};

void Print_Listing(const wordlight::WordTable& table, const wordlight::HeadingWords& headings,
                   const IndexOptions& options, std::ostream& out) {
  out << List_Words(table, headings, options.sort, options.dictionary, options.relevancy);
}

// Adds every occurrence counted in one table to another.
void Merge_Into(wordlight::WordTable& table, const wordlight::WordTable& other) {
  for (const auto& entry : other.Get_Entries())
    for (const auto& variant : entry->Get_Variants())
      for (const wordlight::FrameCount& count : variant->record.frames)
        for (int32_t i = 0; i < count.count; ++i) table.Add_Word(variant->text, count.frame);
}

// How a command that only reads and prints ends once its output is written.
enum class Ending { kReturn, kExit };

// std::_Exit runs no destructors and flushes no streams, so out is flushed by hand first or
// buffered output would be lost.
int Done(std::ostream& out, Ending ending) {
  if (ending == Ending::kExit) {
    // Nothing is left to save: the tables are left to the system, which takes them back at once.
    out.flush();
    std::_Exit(0);
  }
  return 0;
}

// All text files are read before any page opens, so an unreadable file fails before any output. A
// single text is frame 0, and several are frames 1..N in order, e.g. a.txt and b.txt give frames 1
// and 2. A lone page with no texts is listed straight from its own window with its headings;
// otherwise page words are merged and the listing has no heading words.
int Run_Index(const std::vector<std::string>& args, std::ostream& out, Ending ending) {
  const IndexOptions options = Parse_Index_Options(args);
  std::vector<std::string> texts;
  std::vector<std::string> pages;
  for (const std::string& path : options.files) {
    if (Is_Page(path)) {
      pages.push_back(path);
    } else {
      texts.push_back(Read_Text_File(path));
    }
  }

  wordlight::WordTable table;
  const bool frames = texts.size() > 1;
  for (size_t i = 0; i < texts.size(); ++i)
    table.Scan_Body_Text(texts[i], {}, frames ? static_cast<int32_t>(i + 1) : 0, nullptr);
  for (const std::string& page : pages) {
    // Each page gets its own window, destroyed at the end of the iteration once its words are
    // merged.
    PageWindow window(page);
    if (texts.empty() && pages.size() == 1) {
      Print_Listing(window.Words(), window.Headings(), options, out);
      return Done(out, ending);
    }
    Merge_Into(table, window.Words());
  }
  Print_Listing(table, wordlight::HeadingWords(), options, out);
  return Done(out, ending);
}

int32_t Parse_Number(const std::string& text, const char* what, int32_t low, int32_t high) {
  int32_t value = 0;
  // from_chars accepts no leading space or '+', and the end check rejects trailing text: "12x"
  // fails, as does "-1" when low is 0, and a value past int32 sets an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  return value;
}

constexpr int32_t kMaxContextWords = 1000;

struct ContextOptions {
  std::vector<std::string> operands;
  int32_t before = 5;
  int32_t after = 5;
};

// Operands and the --before/--after options of the page commands.
ContextOptions Parse_Context_Options(const std::vector<std::string>& args, size_t operands, bool with_words) {
  ContextOptions options;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool before = arg == "--before", after = arg == "--after";
    if (with_words && (before || after)) {
      if (++i == args.size()) throw UsageError("option " + arg + " needs a number");
      (before ? options.before : options.after) = Parse_Number(args[i], arg.c_str(), 0, kMaxContextWords);
    } else if (arg.size() > 1 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9')) {
      throw UsageError("unknown option '" + arg + "' for " + args[0]);
    } else {
      options.operands.push_back(arg);
    }
  }
  if (options.operands.size() != operands)
    throw UsageError(args[0] + " needs " + std::to_string(operands) + " arguments (try 'quillex --help')");
  return options;
}

// Skips to the first letter or digit and turns line breaks into spaces, as the context list shows it.
std::string Clean_Context(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && !std::isalnum(static_cast<unsigned char>(text[start]))) ++start;
  std::string cleaned = text.substr(start);
  for (char& c : cleaned)
    if (c == '\r' || c == '\n') c = ' ';
  return cleaned;
}

int Run_Contexts(const std::vector<std::string>& args, std::ostream& out) {
  const ContextOptions options = Parse_Context_Options(args, 2, true);
  PageWindow window(options.operands[0]);
  const std::string word =
      base::Is_Valid_Utf8(options.operands[1]) ? base::Utf8_To_Ansi(options.operands[1]) : options.operands[1];
  // The lookup uses the folded form, so every case variant is listed; an unknown word prints
  // nothing and still returns 0.
  const wordlight::WordEntry* entry = window.Words().Find(wordlight::Fold_Word(word));
  if (!entry) return 0;
  std::string listing;
  for (const auto& variant : entry->Get_Variants()) {
    for (const wordlight::FrameCount& count : variant->record.frames) {
      // One slot per occurrence in this frame, so i is the occurrence number within the frame.
      pagewright::CStringArray slots(count.count);
      pagewright::Pagewright::Get_All_Contexts(window.Browser(), variant->text.c_str(), count.frame, options.before,
                                               options.after, slots);
      for (int32_t i = 0; i < count.count; ++i)
        listing += variant->text + '\t' + std::to_string(count.frame) + '\t' + std::to_string(i) + '\t' +
                   Clean_Context(slots[i]) + '\n';
    }
  }
  // Written only after every context is gathered.
  out << listing;
  return 0;
}

std::string Selected_Text(pagewright::IWebBrowser2* browser, int32_t frame) {
  browser::Ref<browser::HtmlDocument> document =
      browser::Ref<browser::HtmlDocument>::Adopt(pagewright::Pagewright::Get_Document_For_Frame(browser, frame));
  if (!document) return {};
  const std::u16string& body = document->Get_Body_Text();
  return base::Utf16_To_Ansi(std::u16string_view(body).substr(
      document->Get_Selection_Start(), document->Get_Selection_End() - document->Get_Selection_Start()));
}

int Run_Select(const std::vector<std::string>& args, std::ostream& out) {
  const ContextOptions options = Parse_Context_Options(args, 4, false);
  // The numbers are checked before the page opens, so a bad one fails without loading anything.
  const int32_t frame = Parse_Number(options.operands[1], "FRAME", 0, INT32_MAX);
  const int32_t start = Parse_Number(options.operands[2], "START", 0, INT32_MAX);
  const int32_t length = Parse_Number(options.operands[3], "LENGTH", 0, INT32_MAX);
  PageWindow window(options.operands[0]);
  if (!pagewright::Pagewright::Select(window.Browser(), pagewright::CIELocation(frame, start, length)))
    throw UsageError("frame " + std::to_string(frame) + " of '" + options.operands[0] + "' has no text to select");
  out << Selected_Text(window.Browser(), frame) << '\n';
  return 0;
}

int Run_Position(const std::vector<std::string>& args, std::ostream& out) {
  // Parse_Number keeps before and after within 0..kMaxContextWords, so the casts to unsigned keep
  // their values.
  const ContextOptions options = Parse_Context_Options(args, 4, true);
  const int32_t frame = Parse_Number(options.operands[2], "FRAME", 0, INT32_MAX);
  const int32_t occurrence = Parse_Number(options.operands[3], "OCCURRENCE", 0, INT32_MAX);
  PageWindow window(options.operands[0]);
  const std::string word =
      base::Is_Valid_Utf8(options.operands[1]) ? base::Utf8_To_Ansi(options.operands[1]) : options.operands[1];
  int start = 0, length = 0;
  pagewright::Pagewright::Get_Context_Position(window.Browser(), word.c_str(), frame, occurrence,
                                               static_cast<unsigned>(options.before),
                                               static_cast<unsigned>(options.after), start, length);
  out << start << '\t' << length << '\n';
  return 0;
}

// The user's own folders are private; one that others may read keeps its mode (the user may
// want it so) but is pointed out each time a command uses it.
void Warn_About_Open_Folders(std::ostream& err) {
  for (const std::string& folder : sitekeep::DirFileManager(nullptr).Get_Folders_Open_To_Others())
    err << "quillex: warning: other users can read '" << folder << "' (chmod 700 it to keep your files private)\n";
}

// Expects a command in args[0], which Run_Command checks first; kb given its own --kb does not use
// the user's folders.
bool Uses_User_Folders(const std::vector<std::string>& args) {
  if (args[0] == "kb") return std::find(args.begin(), args.end(), "--kb") == args.end();
  return args[0] == "index" || args[0] == "dict" || args[0] == "prefs";
}

int Run_Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Ending ending) {
  try {
    if (args.empty()) throw UsageError("no command given (try 'quillex --help')");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      Print_Help(out);
      return 0;
    }
    if (Uses_User_Folders(args)) Warn_About_Open_Folders(err);
    if (args[0] == "kb") {
      // Only exactly "kb --help" shows the help here; other kb lines go to Run_Kb.
      if (args.size() == 2 && args[1] == "--help") {
        Print_Help(out);
        return 0;
      }
      return Run_Kb(args, out, err);
    }
    const bool known = args[0] == "index" || args[0] == "contexts" || args[0] == "select" || args[0] == "position";
    // --help anywhere in a known command's arguments shows the help instead of running it.
    if (known && std::find(args.begin(), args.end(), "--help") != args.end()) {
      Print_Help(out);
      return 0;
    }
    if (args[0] == "index") return Run_Index(args, out, ending);
    if (args[0] == "contexts") return Run_Contexts(args, out);
    if (args[0] == "select") return Run_Select(args, out);
    if (args[0] == "position") return Run_Position(args, out);
    if (args[0] == "dict") return Run_Dict(args, out);
    if (args[0] == "prefs") return Run_Prefs(args, out);
    throw UsageError("unknown command '" + args[0] + "' (try 'quillex --help')");
  } catch (const UsageError& e) {
    err << "quillex: " << e.message << '\n';
    return kUsageError;
  }
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run_Command(args, out, err, Ending::kReturn);
}

// Only index treats kExit differently: after its listing it ends the process instead of returning.
int Run_As_Program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run_Command(args, out, err, Ending::kExit);
}

}  // namespace quillex
