/*
 * Implements the "kb" command. Run_Kb takes any leading --kb options off the arguments, looks the
 * subcommand up in a table and starts the knowledge-base service for the whole run, on FILE or on
 * the user's own storage. The handler writes into a string buffer, which is copied to out only
 * when it returns. Each handler parses its words with Options, turns category paths into IDs
 * against the tree read from DBCategoryManager, and works through DBEntryManager or DBViewBuilder.
 * A UsageError leaves Run_Kb to its caller, while database and memory exceptions are reported on
 * err with status 1. Export writes parents before their children and entries by ID, and import
 * relies on that order when it rebuilds them.
 */
#include "kb_commands.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "base/codepage.h"
#include "base/files.h"
#include "base/strings.h"
#include "input_file.h"
#include "kb_input.h"
#include "ledgerform/criteria.h"
#include "ledgerform/entry.h"
#include "sitekeep/dir_file_manager.h"
#include "usage_error.h"
#include "vaultry/vaultry.h"

namespace quillex {

// Usage text for kb. The option names it lists must match the sets each handler passes to Options,
// or documented options are refused as unknown.
const char* const kKbHelp =
    "  kb [--kb FILE] SUBCOMMAND ...\n"
    "      Works on the knowledge base: the user's own (under $QUILLEX_HOME, else the XDG data\n"
    "      folder), or FILE. Entries print as 'ID<TAB>dd/mm/yyyy HH:MM:SS<TAB>title<TAB>URL'.\n"
    "      Bad input prints one line on standard error, exits with 2 and changes nothing.\n"
    "    kb add --title TEXT (--text TEXT | --text-file FILE) --category PATH [--keywords TEXT]\n"
    "           [--url URL] [--frame N --start N --length N] [--date dd/mm/yyyy[ HH:MM[:SS]]]\n"
    "        saves an entry (keywords as \"kword1, kword2; multi kwords\") and prints its ID\n"
    "    kb mkcat PATH                      creates the missing categories of PATH, prints its ID\n"
    "    kb list [--category PATH] [--date yyyy[/mm[/dd]]] [--host HOST] [--keyword WORD]\n"
    "            [--page N] [--page-size N]\n"
    "        one page of the entries the (ANDed) selections match, newest first\n"
    "    kb search TEXT [--match-case] [--whole-word] [--urls] [--from dd/mm/yyyy] [--to dd/mm/yyyy]\n"
    "    kb show ID | kb delete ID | kb move ID PATH\n"
    "    kb categories                      the category tree, indented, with IDs\n"
    "    kb view category|date|url|keyword  the tree of that view\n"
    "    kb stats\n"
    "    kb check                           runs the integrity checks of the file and its text\n"
    "                                       indexes; one line, exit status 1 when damaged\n"
    "    kb export --format json [--output FILE]   every category and entry, as JSON\n"
    "    kb import [FILE]                   adds the entries of an export (standard input without\n"
    "                                       FILE); categories already there under the same path are used\n"
    "      A category PATH is names joined by '/' (\"Research/Cells\") or '#' and an ID.\n";

namespace {

using ledgerform::Criterium;
using ledgerform::Entry;
using ledgerform::EntryInfo;
using ledgerform::EntryList;
using ledgerform::EntryRetrievalCriteria;
using ledgerform::PageRequest;
using ledgerform::SearchResults;
using ledgerform::Tree;
using vaultry::DBCategoryManager;
using vaultry::DBEntryManager;
using vaultry::DBViewBuilder;

// Status for a damaged database found by check, and for any database or memory failure that Run_Kb
// catches.
constexpr int kDatabaseFailure = 1;
// Indexed by month - 1, so month 3 gives "March"; List uses it as the text of a CT_DATE_MONTH
// criterium.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Options of one subcommand: "--name value" pairs, flags and positional words.
class Options {
 public:
  // Scans args from first on. A name in with_value takes "--name=value" or the next argument. A
  // name in flags must stand bare. Every other argument, including "-" and a lone "--", is a
  // positional word. args[first - 1] names the subcommand in errors, so first must be at least 1.
  Options(const std::vector<std::string>& args, size_t first, const std::set<std::string>& with_value,
          const std::set<std::string>& flags) {
    for (size_t i = first; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // The size test keeps a lone "--" out of option parsing, so it becomes a word.
      if (arg.starts_with("--") && arg.size() > 2) {
        std::string name = arg.substr(2), value;
        // Only the first '=' splits, so "--url=a?b=c" gives the name "url" and the value "a?b=c".
        const size_t equals = name.find('=');
        const bool inline_value = equals != std::string::npos;
        if (inline_value) {
          value = name.substr(equals + 1);
          name.resize(equals);
        }
        if (with_value.contains(name)) {
          if (!inline_value) {
            // The next argument is taken even when it starts with "--", so "--title --text" sets
            // the title to "--text".
            if (++i == args.size()) throw UsageError("option --" + name + " needs a value");
            value = args[i];
          }
          // A second value is refused whether each one was given inline or separately. A repeated
          // flag is accepted, since flags_ is a set.
          if (values_.contains(name)) throw UsageError("option --" + name + " is given twice");
          values_[name] = value;
        } else if (flags.contains(name) && !inline_value) {
          flags_.insert(name);
        } else {
          throw UsageError("unknown option '" + arg + "' for kb " + args[first - 1]);
        }
      } else {
        words_.push_back(arg);
      }
    }
  }
  std::optional<std::string> Get(const std::string& name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  // Turns an absent option into "missing --NAME", which is how required options are enforced.
  std::string Need(const std::string& name) const {
    auto value = Get(name);
    if (!value) throw UsageError("missing --" + name);
    return *value;
  }
  bool Has(const std::string& name) const { return flags_.contains(name); }
  const std::vector<std::string>& Words() const { return words_; }
  // Requires the exact number of positional words and otherwise throws the given usage line.
  void Expect_Words(size_t count, const char* usage) const {
    if (words_.size() != count) throw UsageError(std::string("usage: quillex kb ") + usage);
  }

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
  std::vector<std::string> words_;
};

std::string Show(std::string_view text) {
  // Stored text goes through base::Ansi_To_Utf8 before it reaches the terminal.
  return base::Ansi_To_Utf8(text);
}

// One line of text: line breaks and tabs become blanks.
std::string Line(std::string_view text) {
  // Converts first and then blanks tabs and line breaks, so a title holding a tab cannot shift the
  // URL into another column of a tab-separated row.
  std::string line = Show(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return line;
}

// "-" means standard input here, both for --text-file and for import.
std::string Read_File(const std::string& path) { return Read_Input_File(path, true); }

ULONG Parse_Id(const std::string& text) {
  // The range starts at 1, so an ID of 0 is refused.
  return static_cast<ULONG>(kb::Parse_Number(text, 1, 0xFFFFFFFF, "an entry ID"));
}

// ---- categories by path ---------------------------------------------------------------------

Tree<Criterium> All_Categories() {
  // The tree is read again on each call. Its root carries no category and its children are the
  // top-level categories.
  Tree<Criterium> tree;
  DBCategoryManager().Get_All_Categories(tree);
  return tree;
}

const Tree<Criterium>* Find_Child(const Tree<Criterium>& node, const std::string& name) {
  // Compares only direct children, by exact string. If two siblings share a name, the first one
  // wins.
  for (int i = 0; i < node.Get_Child_Count(); ++i)
    if (name == node.Get_Child(i)->Get_Value().Get_Text()) return node.Get_Child(i);
  return nullptr;
}

const Tree<Criterium>* Find_Id(const Tree<Criterium>& node, ULONG id) {
  // Does a depth-first search with an explicit stack and skips the root, whose value is not a
  // category. Returns null when no node has the ID.
  std::vector<const Tree<Criterium>*> pending{&node};
  while (!pending.empty()) {
    const Tree<Criterium>* next = pending.back();
    pending.pop_back();
    if (next != &node && next->Get_Value().Get_ID() == id) return next;
    for (int i = 0; i < next->Get_Child_Count(); ++i) pending.push_back(next->Get_Child(i));
  }
  return nullptr;
}

// "#12" is checked to exist and returned as 12. Any other text is converted from the terminal,
// split into names and walked from the root one level per name; the first missing name fails the
// whole path.
ULONG Resolve_Category(const std::string& path) {
  const Tree<Criterium> tree = All_Categories();
  if (path.starts_with("#")) {
    const auto id = static_cast<ULONG>(kb::Parse_Number(path.substr(1), 1, 0xFFFFFFFF, "a category ID"));
    if (!Find_Id(tree, id)) throw UsageError("unknown category '" + path + "'");
    return id;
  }
  const Tree<Criterium>* node = &tree;
  for (const std::string& name : kb::Split_Category_Path(kb::From_Terminal(path))) {
    node = Find_Child(*node, name);
    if (!node) throw UsageError("unknown category '" + path + "'");
  }
  return node->Get_Value().Get_ID();
}

// Climbs from the node to the root, adding each name in front, and stops at the parentless root.
// With Research (3) holding Cells (7), ID 7 gives "Research/Cells"; an ID not in the tree gives
// "".
std::string Path_Of(const Tree<Criterium>& tree, ULONG id) {
  const Tree<Criterium>* node = Find_Id(tree, id);
  std::string path;
  for (; node && node->Get_Parent(); node = node->Get_Parent())
    path = std::string(node->Get_Value().Get_Text()) + (path.empty() ? "" : "/") + path;
  return path;
}

// ---- printing entries -------------------------------------------------------------------------

void Print_Row(std::ostream& out, ULONG id, const COleDateTime& date, std::string_view title, std::string_view url) {
  // Writes ID, date, title and URL separated by tabs. Line keeps each row on one line.
  out << id << '\t' << date.Format("%d/%m/%Y %H:%M:%S") << '\t' << Line(title) << '\t' << Line(url) << '\n';
}

void Print_Row(std::ostream& out, const Entry& entry) {
  Print_Row(out, entry.Get_ID(), entry.Get_Date(), entry.Get_Title(), entry.Get_URL());
}

void Print_Page(std::ostream& out, const EntryList& page, int page_size) {
  for (int i = 0; i < page.Get_Size(); ++i) Print_Row(out, *page.Get_At(i));
  const long total = page.Get_Total_Results();
  const long first = page.Get_First_Entry_Index();
  // Rounds up, so 101 entries at 50 per page give 3 pages.
  const long pages = (total + page_size - 1) / page_size;
  // An empty page, including one past the end, still reports the overall total.
  if (page.Get_Size() == 0) {
    out << "# no entries (" << total << " in all)\n";
  } else {
    out << "# entries " << first + 1 << " to " << first + page.Get_Size() << " of " << total << " (page "
        << first / page_size + 1 << " of " << pages << ")\n";
  }
}

// ---- subcommands ------------------------------------------------------------------------------

int Add(const std::vector<std::string>& args, std::ostream& out) {
  // Index 2 skips "kb" and the subcommand, which are args[0] and args[1].
  const Options options(
      args, 2, {"title", "text", "text-file", "keywords", "category", "url", "frame", "start", "length", "date"}, {});
  options.Expect_Words(0, "add --title TEXT --text TEXT --category PATH ...");
  const std::string title = kb::From_Terminal(options.Need("title"));
  // With neither option given, Need("text") below reports "missing --text".
  if (options.Get("text") && options.Get("text-file")) throw UsageError("give --text or --text-file, not both");
  const std::string text = options.Get("text-file") ? kb::From_Terminal(Read_File(*options.Get("text-file")))
                                                    : kb::From_Terminal(options.Need("text"));
  // Without --url the address is parsed from "".
  const kb::Address address = kb::Parse_Address(kb::From_Terminal(options.Get("url").value_or("")));
  auto number = [&](const char* name) {
    // --frame, --start and --length default to 0 when absent.
    return static_cast<UINT>(kb::Parse_Number(options.Get(name).value_or("0"), 0, 0xFFFFFFFF, name));
  };
  const UINT frame = number("frame"), start = number("start"), length = number("length");
  // Every length check runs before the category is resolved and before anything is saved, so
  // rejected input writes nothing.
  kb::Check_Text(title, kb::kMaxTitleLength, "the title");
  kb::Check_Text(text, kb::kMaxEntryTextLength, "the text");
  for (const std::string* part : {&address.protocol, &address.host, &address.port, &address.path, &address.parameters})
    kb::Check_Text(*part, kb::kMaxFieldLength, "the address");
  // Without --date the entry gets the current time.
  const COleDateTime date = options.Get("date") ? kb::Parse_Date(*options.Get("date")) : COleDateTime::GetCurrentTime();
  EntryInfo::Keywords keywords;
  // Load_From_String splits the keyword text, and each resulting word is then length-checked on
  // its own.
  keywords.Load_From_String(kb::From_Terminal(options.Get("keywords").value_or("")).c_str());
  for (int k = 0; k < keywords.Get_Size(); ++k) kb::Check_Text(keywords.Get_Word(k), kb::kMaxFieldLength, "a keyword");
  const ULONG category = Resolve_Category(options.Need("category"));

  // ID 0 is passed in; the ID printed is the one Save_Entry returns.
  std::unique_ptr<Entry> entry(
      Entry::Create(0, category, date, EntryInfo::Host(address.host.c_str()),
                    Entry::Location(address.protocol.c_str(), address.port.c_str(), address.path.c_str(),
                                    address.parameters.c_str(), frame, start, length),
                    keywords, title.c_str(), text));
  // A null entry from Create is reported by Run_Kb as lack of memory.
  if (!entry) throw std::bad_alloc();
  out << DBEntryManager().Save_Entry(*entry) << '\n';
  return 0;
}

// Walks the existing prefix of the path, then creates each remaining name under the previous one.
// With A existing as 4, "A/B/C" creates B under 4 and C under B, and prints C's ID. A path that
// already exists creates nothing and prints its ID.
int Make_Category(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {}, {});
  options.Expect_Words(1, "mkcat PATH");
  const std::vector<std::string> names = kb::Split_Category_Path(kb::From_Terminal(options.Words()[0]));
  const Tree<Criterium> tree = All_Categories();
  const Tree<Criterium>* node = &tree;
  ULONG parent = 0;
  size_t made = 0;
  for (; made < names.size(); ++made) {
    const Tree<Criterium>* child = Find_Child(*node, names[made]);
    if (!child) break;
    node = child;
    parent = child->Get_Value().Get_ID();
  }
  for (; made < names.size(); ++made) parent = DBCategoryManager().Create_Category(names[made].c_str(), parent);
  out << parent << '\n';
  return 0;
}

int List(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {"category", "date", "host", "keyword", "page", "page-size"}, {});
  options.Expect_Words(0, "list [--category PATH] [--date yyyy[/mm[/dd]]] [--host HOST] [--keyword WORD] ...");
  // Pages range from 1 to 1000000000 and page sizes from 1 to 100000; the defaults are page 1 of
  // 50 entries.
  const int page = static_cast<int>(kb::Parse_Number(options.Get("page").value_or("1"), 1, 1000000000, "--page"));
  const int size =
      static_cast<int>(kb::Parse_Number(options.Get("page-size").value_or("50"), 1, 100000, "--page-size"));
  // The product is taken in 64 bits so that first_entry_index fits an int. Page 30000 at size
  // 100000 gives 2999900000 and is refused.
  if (static_cast<int64_t>(page - 1) * size > 0x7FFFFFFF) throw UsageError("--page is too large");
  EntryRetrievalCriteria criteria;
  if (auto date = options.Get("date")) {
    // Splits the date on '/' as a category path would be split.
    const std::vector<std::string> parts = kb::Split_Category_Path(*date);
    if (parts.size() > 3) throw UsageError("bad --date '" + *date + "' (use yyyy, yyyy/mm or yyyy/mm/dd)");
    const int year = static_cast<int>(kb::Parse_Number(parts[0], 100, 9999, "the year"));
    // Day, month and year become separate criteria. The day and year keep the digits as typed, and
    // the month gets its name.
    if (parts.size() > 2) {
      const int day = static_cast<int>(kb::Parse_Number(parts[2], 1, 31, "the day"));
      criteria.Add(Criterium(day, ledgerform::CT_DATE_DAY, parts[2].c_str()));
    }
    if (parts.size() > 1) {
      const int month = static_cast<int>(kb::Parse_Number(parts[1], 1, 12, "the month"));
      criteria.Add(Criterium(month, ledgerform::CT_DATE_MONTH, kMonthNames[month - 1]));
    }
    criteria.Add(Criterium(year, ledgerform::CT_DATE_YEAR, parts[0].c_str()));
  }
  // A host is matched as a CT_URL criterium by its text, with ID 0.
  if (auto host = options.Get("host")) criteria.Add(Criterium(0, ledgerform::CT_URL, kb::From_Terminal(*host).c_str()));
  if (auto keyword = options.Get("keyword"))
    criteria.Add(Criterium(0, ledgerform::CT_KEYWORD, kb::From_Terminal(*keyword).c_str()));
  if (auto category = options.Get("category"))
    criteria.Add(Criterium(Resolve_Category(*category), ledgerform::CT_CATEGORY, ""));

  PageRequest request;
  request.first_entry_index = (page - 1) * size;
  request.entry_count = size;
  EntryList list;
  DBEntryManager().Get_Entries(criteria, request, list);
  Print_Page(out, list, size);
  return 0;
}

int Search(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {"from", "to"}, {"match-case", "whole-word", "urls"});
  options.Expect_Words(1, "search TEXT [--match-case] [--whole-word] [--urls] [--from dd/mm/yyyy] [--to dd/mm/yyyy]");
  const std::string text = kb::From_Terminal(options.Words()[0]);
  // The emptiness check comes after conversion from the terminal encoding.
  if (text.empty()) throw UsageError("the search text is empty");
  ledgerform::CSearchOptions search;
  search.Match_Case(options.Has("match-case"));
  search.Match_Whole_Word(options.Has("whole-word"));
  search.Search_URLs(options.Has("urls"));
  if (auto from = options.Get("from")) search.Start_Date(kb::Parse_Date(*from));
  if (auto to = options.Get("to")) search.End_Date(kb::Parse_Date(*to));
  // The dates are compared only when both are given; one bound alone is always accepted.
  if (options.Get("from") && options.Get("to") && search.Start_Date() > search.End_Date())
    throw UsageError("the --from date is after the --to date");

  SearchResults results;
  DBEntryManager().Find_Entries(text.c_str(), search, results);
  std::vector<DBEntryManager::Row> rows;
  // Get_Rows turns the search results into printable rows, while the count line uses the result
  // size.
  DBEntryManager().Get_Rows(results, rows);
  for (const DBEntryManager::Row& row : rows) Print_Row(out, row.ID, row.date, row.title, row.URL);
  out << "# " << results.Get_Size() << (results.Get_Size() == 1 ? " match\n" : " matches\n");
  return 0;
}

std::unique_ptr<Entry> Existing_Entry(const std::string& id_text) {
  const ULONG id = Parse_Id(id_text);
  // A null load means the entry does not exist, and that is reported as a UsageError.
  std::unique_ptr<Entry> entry(DBEntryManager().Load_Entry(id));
  if (!entry) throw UsageError("there is no entry " + std::to_string(id));
  return entry;
}

int Show_Entry(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {}, {});
  options.Expect_Words(1, "show ID");
  const std::unique_ptr<Entry> entry = Existing_Entry(options.Words()[0]);
  const Entry::Location& location = entry->Get_Location();
  // The category line is empty if the entry's category is not in the tree. The body goes through
  // Show, not Line, so its line breaks stay.
  out << "ID: " << entry->Get_ID() << '\n'
      << "Category: " << Line(Path_Of(All_Categories(), entry->Get_Category())) << '\n'
      << "Date: " << entry->Get_Date().Format("%A, %B %d, %Y %H:%M:%S") << '\n'
      << "Title: " << Line(entry->Get_Title()) << '\n'
      << "URL: " << Line(entry->Get_URL()) << '\n'
      << "Keywords: " << Line(entry->Get_Keywords().Make_String()) << '\n'
      << "Position: frame " << location.Get_Frame() << ", start word " << location.Get_Start_Word() << ", "
      << location.Get_Word_Length() << " words\n"
      << "Size: " << entry->Get_Size_Bytes() << " bytes\n\n"
      << Show(entry->Get_Text()) << '\n';
  return 0;
}

int Delete(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {}, {});
  options.Expect_Words(1, "delete ID");
  const ULONG id = Parse_Id(options.Words()[0]);
  // Delete_Entry returning false is reported as a missing entry.
  if (!DBEntryManager().Delete_Entry(id)) throw UsageError("there is no entry " + std::to_string(id));
  out << "deleted " << id << '\n';
  return 0;
}

int Move(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {}, {});
  options.Expect_Words(2, "move ID PATH");
  const ULONG id = Parse_Id(options.Words()[0]);
  // The path is resolved before the move, so an unknown category is reported even when the ID is
  // also wrong.
  const ULONG category = Resolve_Category(options.Words()[1]);
  if (!DBEntryManager().Move_Entry(id, category)) throw UsageError("there is no entry " + std::to_string(id));
  out << "moved " << id << '\n';
  return 0;
}

// Skips the node itself and prints its children, two spaces per depth, each followed by its own
// subtree.
void Print_Tree(std::ostream& out, const Tree<Criterium>& node, int depth, bool with_ids) {
  for (int i = 0; i < node.Get_Child_Count(); ++i) {
    const Criterium& value = node.Get_Child(i)->Get_Value();
    out << std::string(2 * depth, ' ') << Line(value.Get_Text());
    if (with_ids) out << " (#" << value.Get_ID() << ")";
    out << '\n';
    Print_Tree(out, *node.Get_Child(i), depth + 1, with_ids);
  }
}

int Categories(const std::vector<std::string>& args, std::ostream& out) {
  Options(args, 2, {}, {}).Expect_Words(0, "categories");
  Print_Tree(out, All_Categories(), 0, true);
  return 0;
}

int View(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {}, {});
  options.Expect_Words(1, "view category|date|url|keyword");
  // The date view is built from CT_DATE_YEAR, and only the category view prints IDs.
  static const std::map<std::string, ledgerform::CRITERIUM_TYPE> kinds = {{"category", ledgerform::CT_CATEGORY},
                                                                          {"date", ledgerform::CT_DATE_YEAR},
                                                                          {"url", ledgerform::CT_URL},
                                                                          {"keyword", ledgerform::CT_KEYWORD}};
  const auto kind = kinds.find(options.Words()[0]);
  if (kind == kinds.end())
    throw UsageError("unknown view '" + options.Words()[0] + "' (category, date, url or keyword)");
  EntryRetrievalCriteria criteria;
  // A single criterium with ID 0 and empty text only chooses the kind of view DBViewBuilder
  // builds.
  criteria.Add(Criterium(0, kind->second, ""));
  Tree<Criterium> tree;
  DBViewBuilder().Build_View(criteria, tree);
  Print_Tree(out, tree, 0, kind->second == ledgerform::CT_CATEGORY);
  return 0;
}

// Under 1024 prints whole bytes, under 1048576 prints Kbytes and otherwise Mbytes, each to two
// places. 1536 gives "1.50 Kbytes" and 3145728 gives "3.00 Mbytes".
std::string Size_Text(float bytes) {
  if (bytes < 1024) return base::Format("%d bytes", static_cast<int>(bytes));
  bytes /= 1024;
  if (bytes < 1024) return base::Format("%.2f Kbytes", bytes);
  return base::Format("%.2f Mbytes", bytes / 1024);
}

int Stats(const std::vector<std::string>& args, std::ostream& out) {
  Options(args, 2, {}, {}).Expect_Words(0, "stats");
  DBEntryManager::Stats stats;
  DBEntryManager().Get_Stats(stats);
  out << "Total number of categories: " << stats.categories << '\n'
      << "Total number of entries: " << stats.entries << '\n'
      << "Largest entry size: " << Size_Text(static_cast<float>(stats.largest_size)) << '\n'
      << "Smallest entry size: " << Size_Text(static_cast<float>(stats.smallest_size)) << '\n'
      << "Average entry size: " << Size_Text(stats.average_size) << '\n'
      << "Oldest entry date: " << stats.oldest_date.Format("%A, %B %d, %Y") << '\n'
      << "Newest entry date: " << stats.newest_date.Format("%A, %B %d, %Y") << '\n';
  return 0;
}

kb::Export Collect() {
  kb::Export data;
  const Tree<Criterium> tree = All_Categories();
  std::vector<std::pair<const Tree<Criterium>*, ULONG>> pending;
  // Children are pushed in reverse so they pop in tree order, which makes the category list
  // depth-first with every parent ahead of its children. Top-level categories get parent 0.
  for (int i = tree.Get_Child_Count() - 1; i >= 0; --i) pending.emplace_back(tree.Get_Child(i), 0);
  std::vector<ULONG> ids;
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    const ULONG id = node->Get_Value().Get_ID();
    data.categories.push_back({id, parent, node->Get_Value().Get_Text()});
    ids.push_back(id);
    for (int i = node->Get_Child_Count() - 1; i >= 0; --i) pending.emplace_back(node->Get_Child(i), id);
  }
  // Entries oldest first, so that an import gives them IDs in the same order.
  for (ULONG category : ids) {
    EntryRetrievalCriteria criteria;
    criteria.Add(Criterium(category, ledgerform::CT_CATEGORY, ""));
    PageRequest request;
    // The largest int count fetches every entry of the category in one page.
    request.entry_count = 0x7FFFFFFF;
    EntryList list;
    DBEntryManager().Get_Entries(criteria, request, list);
    for (int i = 0; i < list.Get_Size(); ++i) {
      const Entry& entry = *list.Get_At(i);
      const Entry::Location& location = entry.Get_Location();
      kb::EntryRecord record;
      record.id = entry.Get_ID();
      record.category = entry.Get_Category();
      // The raw DATE is kept together with its status, so an invalid or null date survives export
      // and import.
      record.date = static_cast<DATE>(entry.Get_Date());
      record.date_status = entry.Get_Date().GetStatus();
      record.host = entry.Get_Host().Get_Name();
      record.protocol = location.Get_Protocol();
      record.port = location.Get_Port();
      record.path = location.Get_Relative_Path();
      record.parameters = location.Get_CGI_Parameters();
      record.frame = location.Get_Frame();
      record.start_word = location.Get_Start_Word();
      record.word_length = location.Get_Word_Length();
      record.title = entry.Get_Title();
      record.text = entry.Get_Text();
      for (int k = 0; k < entry.Get_Keywords().Get_Size(); ++k)
        record.keywords.push_back(entry.Get_Keywords().Get_Word(k));
      data.entries.push_back(std::move(record));
    }
  }
  // Entries are gathered category by category, so they are sorted by ID afterwards.
  std::sort(data.entries.begin(), data.entries.end(),
            [](const kb::EntryRecord& a, const kb::EntryRecord& b) { return a.id < b.id; });
  return data;
}

int Export(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {"format", "output"}, {});
  options.Expect_Words(0, "export --format json [--output FILE]");
  // --format is required, and json is its only accepted value.
  if (options.Need("format") != "json") throw UsageError("the only export format is json");
  const std::string json = kb::To_Json(Collect());
  const auto output = options.Get("output");
  // With no --output, or with "-", the JSON goes through the buffer to standard output.
  if (!output || *output == "-") {
    out << json;
    return 0;
  }
  if (!base::Write_File_Atomically(*output, json)) throw UsageError("cannot write '" + *output + "'");
  return 0;
}

int Import(const std::vector<std::string>& args, std::ostream& out) {
  const Options options(args, 2, {}, {});
  // Takes zero words or one word, so this usage check is done by hand instead of through
  // Expect_Words.
  if (options.Words().size() > 1) throw UsageError("usage: quillex kb import [FILE]");
  const kb::Export data = kb::Parse_Json(Read_File(options.Words().empty() ? "-" : options.Words()[0]));
  // A category already there under the same path is used as it is; the others are made.
  const Tree<Criterium> tree = All_Categories();
  // Maps export IDs to local nodes, with 0 as the root. Below a category this import created
  // nothing is searched, so all of its children are created too.
  std::map<int64_t, const Tree<Criterium>*> existing{{0, &tree}};  // null: made by this import
  std::map<int64_t, ULONG> category_ids{{0, 0}};
  size_t made = 0;
  for (const kb::CategoryRecord& category : data.categories) {
    // Looks up the parent's node, which relies on parents coming before children in the export, as
    // Collect writes them.
    const Tree<Criterium>* parent = existing[category.parent];
    const Tree<Criterium>* same = parent ? Find_Child(*parent, category.name) : nullptr;
    existing[category.id] = same;
    if (same) {
      // With Research exported as 5 and Cells as 9 under it, and a local Research of 2 that has no
      // Cells: 5 maps to 2, Cells is created under 2, and made becomes 1.
      category_ids[category.id] = same->Get_Value().Get_ID();
    } else {
      category_ids[category.id] =
          DBCategoryManager().Create_Category(category.name.c_str(), category_ids[category.parent]);
      ++made;
    }
  }
  // The entries go in one transaction: all of them or, on a failure, none.
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<const Entry*> pointers;
  for (const kb::EntryRecord& record : data.entries) {
    EntryInfo::Keywords keywords;
    for (const std::string& word : record.keywords) keywords.Add_Word(word.c_str());
    COleDateTime date(record.date);
    date.SetStatus(static_cast<COleDateTime::DateTimeStatus>(record.date_status));
    // Each entry is created with ID 0 and its category mapped to a local ID. The exported entry ID
    // is not used.
    entries.emplace_back(
        Entry::Create(0, category_ids[record.category], date, EntryInfo::Host(record.host.c_str()),
                      Entry::Location(record.protocol.c_str(), record.port.c_str(), record.path.c_str(),
                                      record.parameters.c_str(), record.frame, record.start_word, record.word_length),
                      keywords, record.title.c_str(), record.text));
    if (!entries.back()) throw std::bad_alloc();
    pointers.push_back(entries.back().get());
  }
  // Save_Entries receives the whole set at once. The unique_ptrs keep the entries alive for the
  // call.
  DBEntryManager().Save_Entries(pointers);
  out << "imported " << data.entries.size() << " entries and " << made << " new categories\n";
  return 0;
}

int Check(const std::vector<std::string>& args, std::ostream& out) {
  Options(args, 2, {}, {}).Expect_Words(0, "check");
  std::string problem;
  // Check_Database fills problem when it fails, and Line keeps that on the single output line.
  if (vaultry::Vaultry::Check_Database(problem)) {
    out << "ok: the knowledge base and its text indexes passed their integrity checks\n";
    return 0;
  }
  out << "damaged: " << Line(problem) << '\n';
  return kDatabaseFailure;
}

// Starts the service on the chosen file for the life of a command.
class Service {
 public:
  // With a file, the service starts on it directly. Otherwise the user's storage is prepared first
  // and a failure names its directory. Copying is deleted so Stop runs once for each start.
  explicit Service(const std::optional<std::string>& file) {
    if (file) {
      vaultry::Vaultry::Start_With_File(*file);
      return;
    }
    const sitekeep::DirFileManager files(nullptr);
    if (!files.Init_Storage_For_Current_User())
      throw UsageError("cannot prepare the knowledge base in '" + files.Get_User_Directory() + "'");
    vaultry::Vaultry::Start(nullptr);
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service() { vaultry::Vaultry::Stop(); }
};

}  // namespace

int Run_Kb(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = given;
  std::optional<std::string> file;
  // --kb may repeat before the subcommand, and the last one wins. "kb --kb a.db list" leaves "kb
  // list" with file a.db, so handlers always find their subcommand at args[1].
  while (args.size() > 1 && (args[1] == "--kb" || args[1].starts_with("--kb="))) {
    if (args[1] == "--kb") {
      if (args.size() < 3) throw UsageError("option --kb needs a FILE");
      file = args[2];
      args.erase(args.begin() + 1, args.begin() + 3);
    } else {
      file = args[1].substr(5);
      args.erase(args.begin() + 1);
    }
    // Catches "--kb=" as well as an empty separate value.
    if (file->empty()) throw UsageError("option --kb needs a FILE");
  }
  if (args.size() < 2) throw UsageError("kb needs a subcommand (try 'quillex --help')");
  static const std::map<std::string, std::function<int(const std::vector<std::string>&, std::ostream&)>> commands = {
      {"add", Add},         {"mkcat", Make_Category}, {"list", List},     {"search", Search},
      {"show", Show_Entry}, {"delete", Delete},       {"move", Move},     {"categories", Categories},
      {"view", View},       {"stats", Stats},         {"export", Export}, {"import", Import},
      {"check", Check}};
  const auto command = commands.find(args[1]);
  if (command == commands.end()) throw UsageError("unknown kb subcommand '" + args[1] + "' (try 'quillex --help')");

  // Output is gathered first so that a failure prints nothing but its message.
  std::ostringstream buffer;
  // The service starts inside the try, so a database failure while starting is reported too. A
  // UsageError is not caught: it leaves with the buffer unprinted, and Service's destructor still
  // stops the service.
  try {
    const Service service(file);
    const int status = command->second(args, buffer);
    out << buffer.str();
    return status;
  } catch (vaultry::DBException* e) {
    err << "quillex: the knowledge base failed: " << Line(e->Get_Description()) << '\n';
    e->Delete();
  } catch (vaultry::MemoryException* e) {
    err << "quillex: not enough memory\n";
    e->Delete();
  } catch (const std::bad_alloc&) {
    err << "quillex: not enough memory\n";
  }
  // Reached after any caught failure; whatever the handler had buffered is dropped.
  return kDatabaseFailure;
}

}  // namespace quillex
