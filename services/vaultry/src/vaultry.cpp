/*
 * Implements the knowledge base service over an SQLite file, with text stored as UTF-8 and
 * converted from and to Windows-1252 at the boundary. Start or Start_With_File must come first:
 * they set a shared path and start count, and Current_Connection refuses until then. Each thread
 * keeps its own connection and reopens it when the shared generation changes. Every public method
 * wraps its work in Guard, which turns failures into DBException or MemoryException. The work then
 * runs through Read or Write, which retry the whole transaction while the file is busy. Select
 * turns retrieval criteria into SQL shared by paging and deletion.
 */
#include "vaultry/vaultry.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/codepage.h"
#include "base/strings.h"
#include "sitekeep/dir_file_manager.h"
#include "vaultry/store.h"
#include "vaultry/text_match.h"

namespace vaultry {

using ledgerform::CRITERIUM_TYPE;
using ledgerform::CT_CATEGORY;
using ledgerform::CT_DATE_DAY;
using ledgerform::CT_DATE_MONTH;
using ledgerform::CT_DATE_YEAR;
using ledgerform::CT_KEYWORD;
using ledgerform::CT_NONE;
using ledgerform::CT_SEARCH_RESULT;
using ledgerform::CT_URL;

namespace {

// The label of entries whose host key is empty. Host_Key_Of_Label maps it back to the empty key in
// any case, and Build_View shows it for empty hosts.
constexpr const char* kLocalMachine = "Local Machine";
// Attempts before a busy error is rethrown. With Back_Off in between, the eleven waits sum to
// about 3.4 seconds.
constexpr int kWriteAttempts = 12;
// Up to this many text-index hits are ordered by looking up their rows; more by the date index.
constexpr size_t kJoinLimit = 1000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// A refusal of the service itself (unknown category, a move into its own subtree).
struct Refusal {
  // Thrown inside an operation; Guard turns it into a DBException with code 0.
  std::string message;
};

// ---- the service's state: the file, and one connection per thread -------------------------

struct ServiceState {
  // Guards every field below. Each thread takes it only long enough to copy path and generation.
  std::mutex mutex;
  // Start calls minus Stop calls, so Stop must be called as often as Start before the service
  // really stops.
  int starts = 0;
  std::string path;
  // Bumped when the path changes or the last Stop runs. A thread whose cached value differs
  // reopens its connection.
  uint64_t generation = 0;
};

// A function-local static, so it is constructed on first use, whichever thread gets there first.
ServiceState& State() {
  static ServiceState state;
  return state;
}

struct ThreadConnection {
  // The generation this thread's connection was opened for.
  uint64_t generation = 0;
  // The process that opened the connection, so that a child after fork can tell the connection is
  // not its own.
  pid_t process = 0;
  std::unique_ptr<Connection> connection;
};

// Thread-local, so no lock is needed around the connection itself. Each thread opens its own
// connection on its first call.
thread_local ThreadConnection t_connection;

Connection& Current_Connection() {
  std::string path;
  uint64_t generation;
  {
    ServiceState& state = State();
    std::lock_guard lock(state.mutex);
    // Checked before the cached connection is touched, so every call after the last Stop fails
    // even where a connection is still cached.
    if (state.starts == 0) throw Refusal{"The knowledge base service is not started."};
    path = state.path;
    generation = state.generation;
  }
  // A connection must not cross a fork: the child leaves the parent's alone and opens its own.
  if (t_connection.connection && t_connection.process != getpid()) static_cast<void>(t_connection.connection.release());
  // A restart with another path, or a Stop followed by Start, changes the generation and so
  // replaces this thread's connection.
  if (!t_connection.connection || t_connection.generation != generation) {
    t_connection.connection.reset();
    t_connection.process = getpid();
    t_connection.connection = std::make_unique<Connection>(path, true);
    t_connection.generation = generation;
  }
  return *t_connection.connection;
}

void Start_Path(const std::string& path) {
  ServiceState& state = State();
  std::lock_guard lock(state.mutex);
  // Example: Start("a") twice leaves starts at 2 and bumps the generation once. A later Start("b")
  // bumps it again and moves every thread to b, and starts becomes 3.
  if (state.starts++ == 0 || state.path != path) {
    state.path = path;
    ++state.generation;
  }
}

// Runs an operation, turning every failure into the exceptions callers expect.
template <class Work>
auto Guard(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const SqliteError& error) {
    // The low byte of an extended SQLite result code is its primary code, so every out-of-memory
    // variant maps to MemoryException.
    if ((error.code & 0xFF) == SQLITE_NOMEM) throw MemoryException::Make();
    // Thrown by pointer; the catcher releases it through Delete below.
    throw new DBException("The knowledge base reported an error: " + error.message + ".", error.code);
  } catch (const Refusal& refusal) {
    throw new DBException(refusal.message, 0);
  } catch (const std::bad_alloc&) {
    // Make falls back to a shared instance, so even a failed allocation here still yields an
    // exception.
    throw MemoryException::Make();
  }
}

// The wait grows with the square of the attempt and is capped at half a second: 10, 40, 90, 160,
// 250, 360, 490 ms, then 500 ms for each later attempt.
void Back_Off(int attempt) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * attempt * attempt, 500)));
}

// Runs work in a transaction, committed at the end, retried whole while another connection
// holds the file.
template <class Work>
auto In_Transaction(Connection& db, Transaction::Kind kind, Work work) -> decltype(work()) {
  // Only busy errors are retried, and then the whole of work runs again in a new Transaction. Any
  // other error, or a busy error on the twelfth attempt, propagates at once. The Transaction is
  // destroyed before Back_Off, so no transaction is held while waiting.
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction transaction(db, kind);
      auto result = work();
      transaction.Commit();
      return result;
    } catch (const SqliteError& error) {
      if (!Is_Busy(error) || attempt >= kWriteAttempts) throw;
    }
    Back_Off(attempt);
  }
}

template <class Work>
auto Write(Connection& db, Work work) {
  return In_Transaction(db, Transaction::kWrite, std::move(work));
}
template <class Work>
auto Read(Connection& db, Work work) {
  return In_Transaction(db, Transaction::kRead, std::move(work));
}

// ---- text and dates -------------------------------------------------------------------------

std::string To_Db(std::string_view text) {
  return base::Ansi_To_Utf8(text);
}
std::string From_Db(std::string_view text) {
  return base::Utf8_To_Ansi(text);
}
// Folding in Windows-1252 before converting makes keys compare without regard to case, including
// accented letters.
std::string Key(std::string_view text) {
  return To_Db(base::Lower_1252(text));
}

// The host key a CT_URL node's text stands for.
std::string Host_Key_Of_Label(std::string_view label) {
  // Any casing of "Local Machine" selects the entries with an empty host key, which is how
  // Build_View labels them.
  return base::Lower_1252(label) == base::Lower_1252(kLocalMachine) ? std::string() : Key(label);
}

int64_t Start_Of_Day(int year, int month, int day) {
  const COleDateTime date(year, month, day, 0, 0, 0);
  // An impossible date, such as day 31 of month 2, gives the largest value. A range that starts
  // there selects nothing.
  return date.GetStatus() == COleDateTime::valid ? date.Get_Seconds() : std::numeric_limits<int64_t>::max();
}

int64_t Floor_Day(int64_t seconds) {
  // Rounds toward minus infinity: -1 gives day -1 and 86399 gives day 0, where plain division
  // would put -1 in day 0.
  return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

COleDateTime Date_Of_Row(double saved, int64_t status) {
  COleDateTime date(saved);
  // A stored status outside 0 to 2 is clamped into that range before it is cast.
  date.SetStatus(static_cast<COleDateTime::DateTimeStatus>(std::clamp<int64_t>(status, 0, 2)));
  return date;
}

// ---- criteria as SQL --------------------------------------------------------------------------

using Binding = std::variant<int64_t, std::string>;

void Bind_All(Query& query, const std::vector<Binding>& bindings, int first = 1) {
  // Placeholders are numbered in the order they appear, so bindings must follow the order of the
  // "?" marks in the SQL, starting at first.
  for (size_t i = 0; i < bindings.size(); ++i) {
    const int index = first + static_cast<int>(i);
    if (const auto* number = std::get_if<int64_t>(&bindings[i])) {
      query.Bind(index, *number);
    } else {
      query.Bind(index, std::string_view(std::get<std::string>(bindings[i])));
    }
  }
}

// The entries that all criteria select: a FROM and WHERE clause, the expression of the entry's
// ID and the order newest first. A keyword criterion drives from the keywords table, whose index
// keeps the order, anything else from the entries table and its indexes.
struct Selection {
  std::string from;
  std::string where;
  std::string id;
  std::string order;
  // Keyword keys first, then conditions on entries, then date ranges, matching the order of "?" in
  // from and where.
  std::vector<Binding> bindings;
};

Selection Select(const EntryRetrievalCriteria& criteria) {
  std::vector<std::string> on_entries, on_any;
  std::vector<Binding> entry_bindings, any_bindings;
  std::vector<std::string> keyword_keys;
  int year = 0, month = 0, day = 0;
  bool contradiction = false;
  // Two different values for the same part make the selection empty. The cap at 100000 keeps the
  // cast to int from overflowing.
  auto set_date_part = [&](int& part, ULONG value) {
    if (part != 0 && part != static_cast<int>(value)) contradiction = true;
    part = static_cast<int>(std::min<ULONG>(value, 100000));
  };
  for (int i = 0; i < criteria.Get_Size(); ++i) {
    const Criterium criterium = criteria[i];
    switch (criterium.Get_Type()) {
      case CT_NONE:
        break;
      case CT_CATEGORY:
        on_entries.push_back("e.category_id = ?");
        // Equality only: entries of subcategories are not selected.
        entry_bindings.emplace_back(static_cast<int64_t>(criterium.Get_ID()));
        break;
      case CT_URL:
        on_entries.push_back("e.host_key = ?");
        entry_bindings.emplace_back(Host_Key_Of_Label(criterium.Get_Text()));
        break;
      case CT_KEYWORD:
        keyword_keys.push_back(Key(criterium.Get_Text()));
        break;
      case CT_DATE_DAY:
        set_date_part(day, criterium.Get_ID());
        break;
      case CT_DATE_MONTH:
        set_date_part(month, criterium.Get_ID());
        break;
      case CT_DATE_YEAR:
        set_date_part(year, criterium.Get_ID());
        break;
      default:
        // CT_SEARCH_RESULT and any unknown type are refused.
        throw Refusal{"Search results cannot be used as retrieval criteria."};
    }
  }

  Selection selection;
  const bool by_keyword = !keyword_keys.empty();
  // With a keyword, the date range uses the keywords table's copy of the saving moment, so the
  // keyword index serves both conditions.
  const std::string seconds = by_keyword ? "k.saved_seconds" : "e.saved_seconds";
  selection.id = by_keyword ? "k.entry_id" : "e.id";
  selection.order = by_keyword ? "k.saved_seconds DESC, k.entry_id DESC" : "e.saved_seconds DESC, e.id DESC";

  // A contradiction or an out-of-range day or month becomes the condition 0, which selects
  // nothing.
  if (contradiction || (day != 0 && (day < 1 || day > 31)) || (month != 0 && (month < 1 || month > 12))) {
    on_any.push_back("0");
  } else if (year != 0) {
    // A day, month or year is a range of the saving moment, which its index serves.
    int64_t from, to;
    // With a year, the date becomes a half-open range. Month 2 spans from the first of month 2 to
    // the first of month 3. Month 12 ends at the first of January of the next year, and a year
    // alone spans January 1 to the next January 1.
    if (month != 0 && day != 0) {
      from = Start_Of_Day(year, month, day);
      to = from == std::numeric_limits<int64_t>::max() ? from : from + kSecondsPerDay;
    } else if (month != 0) {
      from = Start_Of_Day(year, month, 1);
      to = month == 12 ? Start_Of_Day(year + 1, 1, 1) : Start_Of_Day(year, month + 1, 1);
    } else {
      from = Start_Of_Day(year, 1, 1);
      to = Start_Of_Day(year + 1, 1, 1);
    }
    on_any.push_back(seconds + " >= ? AND " + seconds + " < ?");
    any_bindings.emplace_back(from);
    any_bindings.emplace_back(to);
    // A year with a day but no month covers the whole year, and the day is filtered from
    // saved_day, which holds year * 10000 + month * 100 + day.
    if (month == 0 && day != 0) {
      on_entries.push_back("e.saved_day % 100 = ?");
      entry_bindings.emplace_back(static_cast<int64_t>(day));
    }
  } else {
    // Without a year there is no range: month and day are taken from saved_day. For year * 10000 +
    // 3 * 100 + 15, / 100 % 100 gives 3 and % 100 gives 15.
    if (month != 0) {
      on_entries.push_back("e.saved_day / 100 % 100 = ?");
      entry_bindings.emplace_back(static_cast<int64_t>(month));
    }
    if (day != 0) {
      on_entries.push_back("e.saved_day % 100 = ?");
      entry_bindings.emplace_back(static_cast<int64_t>(day));
    }
  }

  if (by_keyword) {
    // The entries table is joined only when a condition names e; date ranges here use k and need
    // no join.
    selection.from = on_entries.empty() ? " FROM keywords k" : " FROM keywords k JOIN entries e ON e.id = k.entry_id";
    // first_of_key = 1 counts an entry once even when it repeats the first key. Each further key
    // is required through its own IN subquery.
    selection.where = " WHERE k.word_key = ? AND k.first_of_key = 1";
    selection.bindings.emplace_back(keyword_keys[0]);
    for (size_t i = 1; i < keyword_keys.size(); ++i) {
      selection.where += " AND k.entry_id IN (SELECT entry_id FROM keywords WHERE word_key = ?)";
      selection.bindings.emplace_back(keyword_keys[i]);
    }
  } else {
    selection.from = " FROM entries e";
    selection.where = " WHERE 1";
  }
  for (const std::string& condition : on_entries) selection.where += " AND " + condition;
  for (const std::string& condition : on_any) selection.where += " AND " + condition;
  selection.bindings.insert(selection.bindings.end(), entry_bindings.begin(), entry_bindings.end());
  selection.bindings.insert(selection.bindings.end(), any_bindings.begin(), any_bindings.end());
  return selection;
}

// ---- entries --------------------------------------------------------------------------------

constexpr const char* kLoadEntry =
    "SELECT category_id, saved, saved_status, host, protocol, port, path, parameters, frame, start_word, "
    "word_length, title, body FROM entries WHERE id = ?1";

EntryInfo::Keywords Load_Keywords(Connection& db, ULONG id) {
  EntryInfo::Keywords keywords;
  // position keeps the order in which Store_Keywords wrote the words.
  Query query(db, "SELECT word FROM keywords WHERE entry_id = ?1 ORDER BY position");
  query.Bind(1, static_cast<int64_t>(id));
  while (query.Step()) keywords.Add_Word(From_Db(query.Text(0)).c_str());
  return keywords;
}

std::unique_ptr<Entry> Load(Connection& db, ULONG id) {
  Query query(db, kLoadEntry);
  query.Bind(1, static_cast<int64_t>(id));
  // A missing entry gives null, not an error.
  if (!query.Step()) return nullptr;
  const EntryInfo::Keywords keywords = Load_Keywords(db, id);
  const Entry::Location location(From_Db(query.Text(4)).c_str(), From_Db(query.Text(5)).c_str(),
                                 From_Db(query.Text(6)).c_str(), From_Db(query.Text(7)).c_str(),
                                 static_cast<UINT>(query.Int(8)), static_cast<UINT>(query.Int(9)),
                                 static_cast<UINT>(query.Int(10)));
  std::unique_ptr<Entry> entry(Entry::Create(id, static_cast<ULONG>(query.Int(0)),
                                             Date_Of_Row(query.Real(1), query.Int(2)),
                                             EntryInfo::Host(From_Db(query.Text(3)).c_str()), location, keywords,
                                             From_Db(query.Text(11)).c_str(), From_Db(query.Text(12))));
  // Guard turns this into a MemoryException.
  if (!entry) throw std::bad_alloc();
  return entry;
}

// Writes one row per keyword. Only the first word of each key within the entry gets first_of_key
// 1: for "Web, web" the second row gets 0. seconds copies the saving moment for keyword-driven
// date ranges, or is null when undated.
void Store_Keywords(Connection& db, ULONG id, const EntryInfo::Keywords& keywords, std::optional<int64_t> seconds) {
  std::unordered_set<std::string> seen;
  for (int i = 0; i < keywords.Get_Size(); ++i) {
    const std::string_view word = keywords.Get_Word(i);
    std::string key = Key(word);
    const bool first = seen.insert(key).second;
    Query query(db,
                "INSERT INTO keywords(entry_id, position, word, word_key, first_of_key, saved_seconds) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    query.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(i)).Bind(3, std::string_view(To_Db(word)));
    query.Bind(4, std::string_view(key)).Bind(5, static_cast<int64_t>(first));
    if (seconds) {
      query.Bind(6, *seconds);
    } else {
      query.Bind_Null(6);
    }
    query.Step();
  }
}

bool Category_Exists(Connection& db, ULONG id) {
  Query query(db, "SELECT 1 FROM categories WHERE id = ?1");
  query.Bind(1, static_cast<int64_t>(id));
  return query.Step();
}

// Appends the page of IDs to the list (IDs that vanished are simply missing).
void Load_Page(Connection& db, const std::vector<ULONG>& ids, EntryList& list) {
  for (ULONG id : ids) {
    std::unique_ptr<Entry> entry = Load(db, id);
    if (entry) list.Add(entry.release());
  }
}

ULONG Insert_Entry(Connection& db, const Entry& entry) {
  const COleDateTime& date = entry.Get_Date();
  const bool dated = date.GetStatus() == COleDateTime::valid;
  const std::string host = entry.Get_Host().Get_Name();
  const Entry::Location& location = entry.Get_Location();
  // Checked before inserting, so a refused entry leaves no row behind.
  if (!Category_Exists(db, entry.Get_Category()))
    throw Refusal{"The category of the entry does not exist in the knowledge base."};
  ULONG id;
  {
    Query query(db,
                "INSERT INTO entries(category_id, saved, saved_status, saved_seconds, saved_day, host, host_key, "
                "protocol, port, path, parameters, frame, start_word, word_length, title, body, size_bytes, "
                "keywords, url) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
                "?17, ?18, ?19)");
    query.Bind(1, static_cast<int64_t>(entry.Get_Category()));
    query.Bind(2, static_cast<double>(date)).Bind(3, static_cast<int64_t>(date.GetStatus()));
    if (dated) {
      query.Bind(4, date.Get_Seconds());
      // saved_day is the YYYYMMDD number that Select takes apart for month and day criteria
      // without a year.
      query.Bind(5, static_cast<int64_t>(date.GetYear() * 10000 + date.GetMonth() * 100 + date.GetDay()));
    } else {
      query.Bind_Null(4).Bind_Null(5);
    }
    query.Bind(6, std::string_view(To_Db(host))).Bind(7, std::string_view(Key(host)));
    query.Bind(8, std::string_view(To_Db(location.Get_Protocol())));
    query.Bind(9, std::string_view(To_Db(location.Get_Port())));
    query.Bind(10, std::string_view(To_Db(location.Get_Relative_Path())));
    query.Bind(11, std::string_view(To_Db(location.Get_CGI_Parameters())));
    query.Bind(12, static_cast<int64_t>(location.Get_Frame()));
    query.Bind(13, static_cast<int64_t>(location.Get_Start_Word()));
    query.Bind(14, static_cast<int64_t>(location.Get_Word_Length()));
    query.Bind(15, std::string_view(To_Db(entry.Get_Title())));
    query.Bind(16, std::string_view(To_Db(entry.Get_Text())));
    // The size is that of the Windows-1252 text, measured before conversion.
    query.Bind(17, static_cast<int64_t>(entry.Get_Text().size()));
    query.Bind(18, std::string_view(To_Db(entry.Get_Keywords().Make_String())));
    query.Bind(19, std::string_view(To_Db(entry.Get_URL())));
    query.Step();
    // The rowid of this connection's last insert, so another thread's inserts cannot interfere.
    id = static_cast<ULONG>(sqlite3_last_insert_rowid(db.Handle()));
  }
  // Keywords are written after the entry because they need its new ID.
  Store_Keywords(db, id, entry.Get_Keywords(), dated ? std::optional<int64_t>(date.Get_Seconds()) : std::nullopt);
  return id;
}

// ---- categories -----------------------------------------------------------------------------

struct CategoryRow {
  ULONG id;
  std::string name;
  // The lowercase name, so siblings sort without regard to case.
  std::string key;
};

// Loads every category once and groups them by parent, with top level as 0. The tree is then built
// depth-first from a stack. The children of each node are added sorted by lowercase name and then
// by ID.
void Fill_Category_Tree(Connection& db, Tree<Criterium>& tree) {
  std::unordered_map<ULONG, std::vector<CategoryRow>> children;
  {
    Query query(db, "SELECT id, IFNULL(parent_id, 0), name FROM categories");
    while (query.Step()) {
      std::string name = From_Db(query.Text(2));
      std::string key = base::Lower_1252(name);
      children[static_cast<ULONG>(query.Int(1))].push_back(
          {static_cast<ULONG>(query.Int(0)), std::move(name), std::move(key)});
    }
  }
  tree.Remove_All_Children();
  std::vector<std::pair<Tree<Criterium>*, ULONG>> pending{{&tree, 0}};
  while (!pending.empty()) {
    auto [node, id] = pending.back();
    pending.pop_back();
    auto found = children.find(id);
    // A category with no children.
    if (found == children.end()) continue;
    std::vector<CategoryRow>& rows = found->second;
    std::sort(rows.begin(), rows.end(),
              [](const CategoryRow& a, const CategoryRow& b) { return std::tie(a.key, a.id) < std::tie(b.key, b.id); });
    for (const CategoryRow& row : rows) {
      // A category that is its own ancestor cannot be reached from the top level.
      if (row.id == id) continue;
      pending.emplace_back(node->Add_Child(Criterium(row.id, CT_CATEGORY, row.name.c_str())), row.id);
    }
    // Erasing the group means a parent's children are added at most once.
    children.erase(found);
  }
}

// The category ?1 and all of its descendants. UNION drops rows already seen, so a loop in parent
// links still ends.
constexpr const char* kSubtree =
    "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION SELECT c.id FROM categories c JOIN subtree s ON c.parent_id = "
    "s.id) ";

// ---- views ----------------------------------------------------------------------------------

void Build_Date_View(Connection& db, Tree<Criterium>& tree) {
  // Adds year, month and day nodes newest first. A year or month node is reused while consecutive
  // days share it, which holds because the days come in descending order.
  Tree<Criterium>* year_node = nullptr;
  Tree<Criterium>* month_node = nullptr;
  int last_year = 0, last_month = 0;
  int64_t below = std::numeric_limits<int64_t>::max();
  // One index probe per day that has entries, newest first.
  for (;;) {
    Query query(db, "SELECT max(saved_seconds) FROM entries WHERE saved_seconds < ?1");
    query.Bind(1, below);
    if (!query.Step() || query.Is_Null(0)) break;
    // Example: entries at 10:00 and 15:00 of one day. The probe finds 15:00, below becomes that
    // day's start, and the next probe skips both entries.
    const int64_t day_start = Floor_Day(query.Int(0)) * kSecondsPerDay;
    below = day_start;
    const COleDateTime day = COleDateTime::From_Seconds(day_start);
    // below has already moved, so an invalid day is skipped rather than probed again.
    if (day.GetStatus() != COleDateTime::valid) continue;
    const int y = day.GetYear(), m = day.GetMonth(), d = day.GetDay();
    if (!year_node || y != last_year) {
      year_node = tree.Add_Child(Criterium(static_cast<ULONG>(y), CT_DATE_YEAR, std::to_string(y).c_str()));
      month_node = nullptr;
      last_year = y;
    }
    if (!month_node || m != last_month) {
      month_node = year_node->Add_Child(Criterium(static_cast<ULONG>(m), CT_DATE_MONTH, kMonthNames[m - 1]));
      last_month = m;
    }
    month_node->Add_Child(Criterium(static_cast<ULONG>(d), CT_DATE_DAY, std::to_string(d).c_str()));
  }
}

// One label per distinct key, found by stepping through the key's index: select is
// "SELECT key, label FROM ... WHERE ... key" and the comparison with the last key follows.
std::vector<std::string> Distinct_Labels(Connection& db, const std::string& select) {
  std::vector<std::string> labels;
  std::string key;
  for (bool first = true;; first = false) {
    Query query(db, select + (first ? " >= ?1" : " > ?1") + " ORDER BY 1 LIMIT 1");
    query.Bind(1, std::string_view(key));
    if (!query.Step()) break;
    key = std::string(query.Text(0));
    labels.push_back(From_Db(query.Text(1)));
  }
  return labels;
}

void Add_Sorted(Tree<Criterium>& tree, std::vector<std::string> labels, CRITERIUM_TYPE type) {
  std::vector<std::pair<std::string, std::string>> keyed;
  // Sorted by lowercase label and then the label itself, so labels differing only in case come in
  // a fixed order.
  for (std::string& label : labels) keyed.emplace_back(base::Lower_1252(label), std::move(label));
  std::sort(keyed.begin(), keyed.end());
  for (const auto& [key, label] : keyed) tree.Add_Child(Criterium(0, type, label.c_str()));
}

}  // namespace

// ---- exceptions -----------------------------------------------------------------------------

VaultryException::~VaultryException() = default;

void VaultryException::Delete() {
  // The shared MemoryException has auto_delete_ false and is never deleted.
  if (auto_delete_) delete this;
}

DBException::DBException(std::string description, int code) : description_(std::move(description)), code_(code) {}

MemoryException* MemoryException::Make() {
  static MemoryException shared;
  // Reset on every call, so the shared instance is never deleted through Delete.
  shared.auto_delete_ = false;
  MemoryException* exception = new (std::nothrow) MemoryException();
  return exception ? exception : &shared;
}

// ---- the service ----------------------------------------------------------------------------

void Vaultry::Start(HINSTANCE instance) {
  Start_Path(sitekeep::DirFileManager(instance).Get_User_KB_File());
}

void Vaultry::Start_With_File(const std::string& path) {
  Start_Path(path);
}

void Vaultry::Stop() {
  {
    ServiceState& state = State();
    std::lock_guard lock(state.mutex);
    // An unbalanced Stop is ignored.
    if (state.starts == 0) return;
    if (--state.starts == 0) {
      state.path.clear();
      ++state.generation;
    }
  }
  if (t_connection.connection && t_connection.process != getpid()) static_cast<void>(t_connection.connection.release());
  // Only the calling thread's connection is dropped here. Other threads fail on their next call
  // until the service starts again, and then they reopen.
  t_connection.connection.reset();
}

// VACUUM cannot run inside a transaction, so the busy retry is repeated here instead of using
// Write. The checkpoint then truncates the write-ahead log. The returned true only gives the
// lambda a type.
void Vaultry::Compact_Database() {
  Guard([] {
    Connection& db = Current_Connection();
    for (int attempt = 1;; ++attempt) {
      try {
        db.Exec("VACUUM");
        db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return true;
      } catch (const SqliteError& error) {
        if (!Is_Busy(error) || attempt >= kWriteAttempts) throw;
      }
      Back_Off(attempt);
    }
  });
}

// ---- DBEntryManager ---------------------------------------------------------------------------

bool DBEntryManager::Get_Entries(const EntryRetrievalCriteria& criteria, const PageRequest& request, EntryList& list) {
  return Guard([&] {
    Connection& db = Current_Connection();
    const Selection selection = Select(criteria);
    // Negative paging values count as zero.
    const int64_t offset = std::max(0, request.first_entry_index);
    const int64_t count = std::max(0, request.entry_count);
    return Read(db, [&] {
      int64_t total = 0;
      {
        Query query(db, "SELECT count(*)" + selection.from + selection.where);
        Bind_All(query, selection.bindings);
        if (query.Step()) total = query.Int(0);
      }
      std::vector<ULONG> ids;
      // An empty page, or an offset past the total, skips the ID query but still reports the
      // total.
      if (count > 0 && offset < total) {
        Query query(db, "SELECT " + selection.id + selection.from + selection.where + " ORDER BY " + selection.order +
                            " LIMIT ? OFFSET ?");
        Bind_All(query, selection.bindings);
        // LIMIT and OFFSET follow the selection's placeholders.
        const int next = static_cast<int>(selection.bindings.size()) + 1;
        query.Bind(next, count).Bind(next + 1, offset);
        while (query.Step()) ids.push_back(static_cast<ULONG>(query.Int(0)));
      }
      Load_Page(db, ids, list);
      // The requested index is stored as given, not clamped.
      list.Set_First_Entry_Index(request.first_entry_index);
      // Totals beyond LONG are clamped to its largest value.
      list.Set_Total_Results(static_cast<LONG>(std::min<int64_t>(total, std::numeric_limits<LONG>::max())));
      return true;
    });
  });
}

// Pages through a fixed list of IDs in their given order. json_each numbers the array elements
// from 0 in j.key, so ORDER BY j.key keeps that order. The join drops IDs whose entries are gone,
// and a repeated ID appears each time: [7,3,7] gives 7, 3, 7.
bool DBEntryManager::Get_Entries(const SearchResults& results, const PageRequest& request, EntryList& list) {
  return Guard([&] {
    Connection& db = Current_Connection();
    std::string ids_json = "[";
    for (int i = 0; i < results.Get_Size(); ++i) {
      if (i > 0) ids_json += ',';
      ids_json += std::to_string(results.Get_At(i));
    }
    ids_json += ']';
    const int64_t offset = std::max(0, request.first_entry_index);
    const int64_t count = std::max(0, request.entry_count);
    return Read(db, [&] {
      int64_t total = 0;
      {
        Query query(db, "SELECT count(*) FROM json_each(?1) j JOIN entries e ON e.id = j.value");
        query.Bind(1, std::string_view(ids_json));
        if (query.Step()) total = query.Int(0);
      }
      std::vector<ULONG> ids;
      if (count > 0 && offset < total) {
        Query query(
            db, "SELECT e.id FROM json_each(?1) j JOIN entries e ON e.id = j.value ORDER BY j.key LIMIT ?2 OFFSET ?3");
        query.Bind(1, std::string_view(ids_json)).Bind(2, count).Bind(3, offset);
        while (query.Step()) ids.push_back(static_cast<ULONG>(query.Int(0)));
      }
      Load_Page(db, ids, list);
      list.Set_First_Entry_Index(request.first_entry_index);
      list.Set_Total_Results(static_cast<LONG>(total));
      return true;
    });
  });
}

bool DBEntryManager::Find_Entries(const char* text, const CSearchOptions& options, SearchResults& results) {
  return Guard([&] {
    const std::string needle = text ? text : "";
    // A null or empty text finds nothing and adds no results.
    if (needle.empty()) return true;
    Connection& db = Current_Connection();

    std::string dates;
    std::vector<Binding> bindings;
    if (options.Start_Date().GetStatus() == COleDateTime::valid) {
      // Any date bound also excludes undated entries, because comparing with NULL is never true.
      dates += " AND e.saved_seconds >= ?";
      bindings.emplace_back(options.Start_Date().Get_Seconds());
    }
    if (options.End_Date().GetStatus() == COleDateTime::valid) {
      dates += " AND e.saved_seconds < ?";
      // The end date includes its whole day. An end at 13:00 on day D becomes the start of day D +
      // 1.
      bindings.emplace_back((Floor_Day(options.End_Date().Get_Seconds()) + 1) * kSecondsPerDay);
    }

    // The trigram index finds every text that holds the needle's trigrams in a row, folding
    // case as this service does: that is the rule itself for a case-blind search of three
    // characters or more. For a needle of letters and digits only, the word index finds the
    // texts that hold it as a whole word, which is the rule of a case-blind whole-word search.
    // Whatever an index cannot decide (case, whole words of other needles, needles of one or
    // two characters) is checked here.
    const std::string needle_db = To_Db(needle);
    // Counts the bytes that are not UTF-8 continuation bytes, which is the number of characters:
    // "é" is two bytes and one character.
    const size_t characters = static_cast<size_t>(std::count_if(
        needle_db.begin(), needle_db.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    const bool one_word = std::all_of(needle.begin(), needle.end(), base::Is_Alnum_1252);
    const bool use_words = db.Has_Word_Index() && options.Match_Whole_Word() && one_word;
    const bool use_index = !use_words && db.Has_Text_Index() && characters >= 3;
    // Only then does an index hit need no check of its text. Example: a case-blind "ab" that is
    // not a whole word uses neither index and scans every entry.
    const bool exact = !options.Match_Case() && (use_words || (use_index && !options.Match_Whole_Word()));
    const char* index_table = use_words ? "entries_words" : "entries_text";
    // Candidates come unordered (the text index's order walks the entries table front to back)
    // and the matches are ordered here: sorting would otherwise carry every candidate's texts.
    std::string sql =
        exact ? "SELECT e.id, e.saved_seconds" : "SELECT e.id, e.saved_seconds, e.keywords, e.title, e.body, e.url";
    if (use_index || use_words) {
      std::string phrase = "\"";
      // The needle becomes one quoted phrase with each double quote doubled, so its characters are
      // not read as query syntax.
      for (char c : needle_db) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
      phrase += '"';
      // Searching every column needs no column filter, which would cost the index a third more.
      const std::string columns = options.Search_URLs() ? "" : "{keywords title body} : ";
      // Put first because MATCH comes before the date conditions in the SQL.
      bindings.insert(bindings.begin(), Binding(columns + phrase));
      sql +=
          std::string(" FROM ") + index_table + " t JOIN entries e ON e.id = t.rowid WHERE " + index_table + " MATCH ?";
    } else {
      sql += " FROM entries e WHERE 1";
    }
    sql += dates;

    return Read(db, [&] {
      // Many hits of the index alone: mark them and walk the date index for the order, rather
      // than looking up every hit's row.
      if (exact && (use_index || use_words)) {
        std::vector<int64_t> hits;
        {
          Query query(db, std::string("SELECT rowid FROM ") + index_table + " WHERE " + index_table + " MATCH ?1");
          query.Bind(1, std::string_view(std::get<std::string>(bindings[0])));
          while (query.Step()) hits.push_back(query.Int(0));
        }
        if (hits.size() > kJoinLimit) {
          // One flag per rowid up to the largest hit. The date walk then keeps only flagged IDs,
          // so the results come newest first.
          std::vector<bool> hit(static_cast<size_t>(*std::max_element(hits.begin(), hits.end())) + 1);
          for (int64_t id : hits) hit[static_cast<size_t>(id)] = true;
          Query query(db, "SELECT e.id FROM entries e WHERE 1" + dates + " ORDER BY e.saved_seconds DESC, e.id DESC");
          // The date walk binds only the date values, skipping the MATCH phrase.
          Bind_All(query, std::vector<Binding>(bindings.begin() + 1, bindings.end()));
          while (query.Step()) {
            const int64_t id = query.Int(0);
            if (id >= 0 && static_cast<size_t>(id) < hit.size() && hit[static_cast<size_t>(id)])
              results.Add(static_cast<ULONG>(id));
          }
          // With kJoinLimit hits or fewer, hits is discarded and the joined query below runs
          // instead.
          return true;
        }
      }
      Query query(db, sql);
      Bind_All(query, bindings);
      std::string decoded;
      // Undated entries get the smallest moment, so the descending sort puts them last.
      std::vector<std::pair<int64_t, int64_t>> matches;  // (saving moment, ID); undated entries last
      // The stored UTF-8 is searched as it is where that gives the same answer: a case-sensitive
      // needle occurs in a text exactly where its UTF-8 occurs in the text's UTF-8, and an ASCII
      // needle folds alike in both (no other byte folds to an ASCII letter). Whole words look at
      // the neighbouring characters, so they decode texts that are not plain ASCII.
      const bool ascii_needle = needle_db.size() == needle.size();
      const bool raw = !options.Match_Whole_Word() && (options.Match_Case() || ascii_needle);
      while (query.Step()) {
        // Exact rows need no check, and the column loop does not run for them.
        bool found = exact;
        for (int column = 2; !found && column <= (options.Search_URLs() ? 5 : 4); ++column) {
          std::string_view text = query.Text(column);
          // A case-sensitive raw search compares UTF-8 bytes directly with memmem.
          if (raw && options.Match_Case()) {
            found = !text.empty() && memmem(text.data(), text.size(), needle_db.data(), needle_db.size()) != nullptr;
            continue;
          }
          // Pure ASCII reads the same in UTF-8 and Windows-1252: only other texts are converted.
          if (!raw &&
              std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            decoded = From_Db(text);
            text = decoded;
          }
          found = Text_Contains(text, needle, options.Match_Case(), options.Match_Whole_Word());
        }
        if (found)
          matches.emplace_back(query.Is_Null(1) ? std::numeric_limits<int64_t>::min() : query.Int(1), query.Int(0));
      }
      // Sorted by moment and then ID, both descending, so ties put the larger ID first.
      std::sort(matches.begin(), matches.end(), std::greater<>());
      for (const auto& [moment, id] : matches) results.Add(static_cast<ULONG>(id));
      return true;
    });
  });
}

// The caller owns the returned Entry. The result is null when the ID is missing.
Entry* DBEntryManager::Load_Entry(ULONG ID) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] { return Load(db, ID).release(); });
  });
}

bool DBEntryManager::Get_Entry_Info(ULONG ID, EntryInfo& info) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      Query query(db, "SELECT category_id, saved, saved_status, host FROM entries WHERE id = ?1");
      query.Bind(1, static_cast<int64_t>(ID));
      // info is left untouched when the entry is missing.
      if (!query.Step()) return false;
      info = EntryInfo(ID, static_cast<ULONG>(query.Int(0)), Date_Of_Row(query.Real(1), query.Int(2)),
                       EntryInfo::Host(From_Db(query.Text(3)).c_str()), Load_Keywords(db, ID));
      return true;
    });
  });
}

// Replaces title, body, size and keywords; category, date and location are not changed. The stored
// saving moment is read first so that the rewritten keyword rows carry it too.
bool DBEntryManager::Update_Entry_Data(const Entry& entry) {
  return Guard([&] {
    Connection& db = Current_Connection();
    const ULONG id = entry.Get_ID();
    return Write(db, [&] {
      std::optional<int64_t> seconds;
      {
        Query query(db, "SELECT saved_seconds FROM entries WHERE id = ?1");
        query.Bind(1, static_cast<int64_t>(id));
        // A missing entry gives false, and nothing is written.
        if (!query.Step()) return false;
        if (!query.Is_Null(0)) seconds = query.Int(0);
      }
      {
        Query query(db, "UPDATE entries SET title = ?1, body = ?2, size_bytes = ?3, keywords = ?4 WHERE id = ?5");
        query.Bind(1, std::string_view(To_Db(entry.Get_Title()))).Bind(2, std::string_view(To_Db(entry.Get_Text())));
        query.Bind(3, static_cast<int64_t>(entry.Get_Text().size()));
        query.Bind(4, std::string_view(To_Db(entry.Get_Keywords().Make_String()))).Bind(5, static_cast<int64_t>(id));
        query.Step();
      }
      {
        // Keywords are replaced wholesale, so their positions restart at 0.
        Query query(db, "DELETE FROM keywords WHERE entry_id = ?1");
        query.Bind(1, static_cast<int64_t>(id));
        query.Step();
      }
      Store_Keywords(db, id, entry.Get_Keywords(), seconds);
      return true;
    });
  });
}

bool DBEntryManager::Delete_Entry(ULONG ID) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      Query query(db, "DELETE FROM entries WHERE id = ?1");
      query.Bind(1, static_cast<int64_t>(ID));
      query.Step();
      // sqlite3_changes counts the rows the DELETE removed on this connection, so false means no
      // such entry.
      return sqlite3_changes(db.Handle()) > 0;
    });
  });
}

bool DBEntryManager::Delete_Entries(const EntryRetrievalCriteria& criteria) {
  return Guard([&] {
    bool any = false;
    for (int i = 0; i < criteria.Get_Size(); ++i) any = any || criteria[i].Get_Type() != CT_NONE;
    // Criteria that are all CT_NONE, or none at all, delete nothing and return false, rather than
    // selecting every entry.
    if (!any) return false;
    Connection& db = Current_Connection();
    const Selection selection = Select(criteria);
    return Write(db, [&] {
      Query query(db,
                  "DELETE FROM entries WHERE id IN (SELECT " + selection.id + selection.from + selection.where + ")");
      Bind_All(query, selection.bindings);
      query.Step();
      // True even when no entry matched.
      return true;
    });
  });
}

bool DBEntryManager::Move_Entry(ULONG ID, ULONG category) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      // A missing category is refused, while a missing entry only gives false.
      if (!Category_Exists(db, category)) throw Refusal{"The category to move the entry to does not exist."};
      Query query(db, "UPDATE entries SET category_id = ?1 WHERE id = ?2");
      query.Bind(1, static_cast<int64_t>(category)).Bind(2, static_cast<int64_t>(ID));
      query.Step();
      return sqlite3_changes(db.Handle()) > 0;
    });
  });
}

ULONG DBEntryManager::Save_Entry(const Entry& entry) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] { return Insert_Entry(db, entry); });
  });
}

std::vector<ULONG> DBEntryManager::Save_Entries(const std::vector<const Entry*>& entries) {
  return Guard([&] {
    Connection& db = Current_Connection();
    // All entries are written in one Write, and the first refused category ends the call with a
    // DBException. On a busy retry ids is rebuilt from scratch.
    return Write(db, [&] {
      std::vector<ULONG> ids;
      ids.reserve(entries.size());
      for (const Entry* entry : entries) ids.push_back(Insert_Entry(db, *entry));
      return ids;
    });
  });
}

bool DBEntryManager::Get_Stats(Stats& stats) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      Stats result;
      {
        Query query(db, "SELECT count(*) FROM categories");
        if (query.Step()) result.categories = static_cast<LONG>(query.Int(0));
      }
      {
        Query query(db,
                    "SELECT count(*), IFNULL(max(size_bytes), 0), IFNULL(min(size_bytes), 0), "
                    "IFNULL(avg(size_bytes), 0) FROM entries");
        if (query.Step()) {
          result.entries = static_cast<LONG>(query.Int(0));
          result.largest_size = static_cast<LONG>(query.Int(1));
          result.smallest_size = static_cast<LONG>(query.Int(2));
          result.average_size = static_cast<float>(query.Real(3));
        }
      }
      // The dates stay null when no entry is dated, because undated rows are excluded below.
      result.oldest_date.SetStatus(COleDateTime::null);
      result.newest_date.SetStatus(COleDateTime::null);
      for (const auto& [sql, date] : {std::pair<const char*, COleDateTime*>{
                                          "SELECT saved, saved_status FROM entries WHERE saved_seconds IS NOT NULL "
                                          "ORDER BY saved_seconds LIMIT 1",
                                          &result.oldest_date},
                                      {"SELECT saved, saved_status FROM entries WHERE saved_seconds IS NOT NULL "
                                       "ORDER BY saved_seconds DESC LIMIT 1",
                                       &result.newest_date}}) {
        Query query(db, sql);
        if (query.Step()) *date = Date_Of_Row(query.Real(0), query.Int(1));
      }
      // stats is assigned only after every query succeeded.
      stats = result;
      return true;
    });
  });
}

// ---- DBCategoryManager ------------------------------------------------------------------------

ULONG DBCategoryManager::Create_Category(const char* name, ULONG parent) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      // Parent 0 means top level and is stored as NULL. Any other parent must exist.
      if (parent != 0 && !Category_Exists(db, parent)) throw Refusal{"The parent category does not exist."};
      Query query(db, "INSERT INTO categories(parent_id, name) VALUES (?1, ?2)");
      if (parent == 0) {
        query.Bind_Null(1);
      } else {
        query.Bind(1, static_cast<int64_t>(parent));
      }
      query.Bind(2, std::string_view(To_Db(name ? name : "")));
      query.Step();
      return static_cast<ULONG>(sqlite3_last_insert_rowid(db.Handle()));
    });
  });
}

bool DBCategoryManager::Rename_Category(ULONG ID, const char* name) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      Query query(db, "UPDATE categories SET name = ?1 WHERE id = ?2");
      query.Bind(1, std::string_view(To_Db(name ? name : ""))).Bind(2, static_cast<int64_t>(ID));
      query.Step();
      // False when no category has the ID.
      return sqlite3_changes(db.Handle()) > 0;
    });
  });
}

bool DBCategoryManager::Move_Category(ULONG ID, ULONG new_parent) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      if (!Category_Exists(db, ID)) return false;
      if (new_parent != 0) {
        if (!Category_Exists(db, new_parent)) throw Refusal{"The new parent category does not exist."};
        // The new parent must not lie in the moved category's subtree, which includes the category
        // itself. Moving A under its grandchild C is refused, since subtree(A) holds A, its child
        // B and C.
        Query query(db, std::string(kSubtree) + "SELECT 1 FROM subtree WHERE id = ?2");
        query.Bind(1, static_cast<int64_t>(ID)).Bind(2, static_cast<int64_t>(new_parent));
        if (query.Step()) throw Refusal{"A category cannot be moved under itself or one of its subcategories."};
      }
      Query query(db, "UPDATE categories SET parent_id = ?1 WHERE id = ?2");
      if (new_parent == 0) {
        query.Bind_Null(1);
      } else {
        query.Bind(1, static_cast<int64_t>(new_parent));
      }
      query.Bind(2, static_cast<int64_t>(ID));
      query.Step();
      return true;
    });
  });
}

bool DBCategoryManager::Delete_Category(ULONG ID) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      // The entries of the whole subtree are deleted before the categories themselves.
      if (!Category_Exists(db, ID)) return false;
      {
        Query query(db, std::string(kSubtree) + "DELETE FROM entries WHERE category_id IN subtree");
        query.Bind(1, static_cast<int64_t>(ID));
        query.Step();
      }
      Query query(db, std::string(kSubtree) + "DELETE FROM categories WHERE id IN subtree");
      query.Bind(1, static_cast<int64_t>(ID));
      query.Step();
      return true;
    });
  });
}

bool DBCategoryManager::Get_Category(ULONG ID, Criterium& category, ULONG& parent) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      Query query(db, "SELECT IFNULL(parent_id, 0), name FROM categories WHERE id = ?1");
      query.Bind(1, static_cast<int64_t>(ID));
      if (!query.Step()) return false;
      // Top-level categories report parent 0.
      parent = static_cast<ULONG>(query.Int(0));
      category = Criterium(ID, CT_CATEGORY, From_Db(query.Text(1)).c_str());
      return true;
    });
  });
}

bool DBCategoryManager::Get_All_Categories(Tree<Criterium>& tree) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      Fill_Category_Tree(db, tree);
      return true;
    });
  });
}

// ---- DBViewBuilder ----------------------------------------------------------------------------

bool DBViewBuilder::Build_View(const EntryRetrievalCriteria& criteria, Tree<Criterium>& tree) {
  return Guard([&] {
    // Only the type of the first criterion chooses the view; the remaining criteria are not read.
    if (criteria.Get_Size() == 0) throw Refusal{"No view was asked for."};
    const CRITERIUM_TYPE type = criteria[0].Get_Type();
    Connection& db = Current_Connection();
    return Read(db, [&] {
      // The tree is cleared before it is filled, so a refused kind leaves it empty.
      tree.Remove_All_Children();
      switch (type) {
        case CT_CATEGORY:
          Fill_Category_Tree(db, tree);
          break;
        case CT_DATE_YEAR:
        case CT_DATE_MONTH:
        case CT_DATE_DAY:
          Build_Date_View(db, tree);
          break;
        case CT_URL: {
          std::vector<std::string> labels = Distinct_Labels(db, "SELECT host_key, host FROM entries WHERE host_key");
          for (std::string& label : labels)
            if (label.empty()) label = kLocalMachine;
          Add_Sorted(tree, std::move(labels), CT_URL);
          break;
        }
        case CT_KEYWORD:
          Add_Sorted(tree,
                     Distinct_Labels(db, "SELECT word_key, word FROM keywords WHERE first_of_key = 1 AND word_key"),
                     CT_KEYWORD);
          break;
        default:
          throw Refusal{"There is no view of that kind."};
      }
      return true;
    });
  });
}

}  // namespace vaultry
