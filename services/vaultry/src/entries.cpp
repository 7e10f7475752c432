/*
 * Reads, pages, stores, moves and deletes knowledge-base entries together with their keyword rows.
 * Select turns retrieval criteria into SQL fragments and bindings, which the counting, paging and
 * deleting queries paste together. Lists of given IDs reach SQL as a JSON array, so json_each
 * keeps their order. Each entry row stores its saving moment as seconds and as a YYYYMMDD day, and
 * each keyword row repeats those seconds, so a keyword query can filter by date and order newest
 * first from the keywords table alone. Writes collect the words of their texts for
 * Add_To_Vocabulary once the rows are in.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>

#include "base/strings.h"
#include "service.h"
#include "text_keys.h"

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


// The host key a CT_URL node's text stands for.
std::string Host_Key_Of_Label(std::string_view label) {
  // A label equal to kLocalMachine in any case stands for entries without host, stored with an
  // empty host_key. Any other text goes through Key, the same way Insert_Entry makes host_key.
  return base::Lower_1252(label) == base::Lower_1252(kLocalMachine) ? std::string() : Key(label);
}

// An impossible date, such as 30 February, gives the largest int64, so a range that starts there
// matches nothing.
int64_t Start_Of_Day(int year, int month, int day) {
  const COleDateTime date(year, month, day, 0, 0, 0);
  return date.GetStatus() == COleDateTime::valid ? date.Get_Seconds() : std::numeric_limits<int64_t>::max();
}

// ---- criteria as SQL --------------------------------------------------------------------------



// ID and the order newest first. A keyword criterion drives from the keywords table, whose index
// keeps the order, anything else from the entries table and its indexes.
struct Selection {
  // The table part, driving either from keywords k or from entries e.
  std::string from;
  std::string where;
  // The column holding the entry ID, k.entry_id or e.id, which the outer queries select or count.
  std::string id;
  std::string order;
  // Values in the order of the plain ? placeholders in where: the keyword keys, then the
  // conditions on e, then the date range.
  std::vector<Binding> bindings;
};

// Date parts are gathered first and turned into one condition at the end, because a year, month
// and day together form a single range of seconds. Conditions on columns of e go to on_entries,
// and conditions that hold on either table go to on_any; their bindings are kept in step so the
// final where and bindings line up.
Selection Select(const EntryRetrievalCriteria& criteria) {
  std::vector<std::string> on_entries, on_any;
  std::vector<Binding> entry_bindings, any_bindings;
  std::vector<std::string> keyword_keys;
  int year = 0, month = 0, day = 0;
  bool contradiction = false;
  auto set_date_part = [&](int& part, ULONG value) {
    // A second, different value for the same part contradicts the first, so years 2023 and 2024
    // together match nothing. The value is clamped before it is stored as an int, and 0 leaves the
    // part unset.
    if (part != 0 && part != static_cast<int>(value)) contradiction = true;
    part = static_cast<int>(std::min<ULONG>(value, 100000));
  };
  for (int i = 0; i < criteria.Get_Size(); ++i) {
    const Criterium criterium = criteria[i];
    switch (criterium.Get_Type()) {
      case CT_NONE:
        break;
      case CT_CATEGORY:
        // Only that category, not its subcategories.
        on_entries.push_back("e.category_id = ?");
        entry_bindings.emplace_back(static_cast<int64_t>(criterium.Get_ID()));
        break;
      case CT_URL:
        on_entries.push_back("e.host_key = ?");
        entry_bindings.emplace_back(Host_Key_Of_Label(criterium.Get_Text()));
        break;
      case CT_KEYWORD:
        // A keyword adds no condition on e; any keyword makes the query drive from the keywords
        // table instead.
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
        // CT_SEARCH_RESULT and any unknown type refuse the whole request.
        throw Refusal{"Search results cannot be used as retrieval criteria."};
    }
  }

  Selection selection;
  const bool by_keyword = !keyword_keys.empty();
  // When driving from keywords, the saving seconds are read from k, so a date range needs no join
  // with entries.
  const std::string seconds = by_keyword ? "k.saved_seconds" : "e.saved_seconds";
  selection.id = by_keyword ? "k.entry_id" : "e.id";
  selection.order = by_keyword ? "k.saved_seconds DESC, k.entry_id DESC" : "e.saved_seconds DESC, e.id DESC";

  // A contradiction, a day outside 1 to 31 or a month outside 1 to 12 adds the condition 0, which
  // keeps the SQL valid but matches no row.
  if (contradiction || (day != 0 && (day < 1 || day > 31)) || (month != 0 && (month < 1 || month > 12))) {
    on_any.push_back("0");
  } else if (year != 0) {
    // A day, month or year is a range of the saving moment, which its index serves.
    int64_t from, to;
    if (month != 0 && day != 0) {
      from = Start_Of_Day(year, month, day);
      // An impossible day leaves both ends at the largest int64, which is an empty range.
      to = from == std::numeric_limits<int64_t>::max() ? from : from + kSecondsPerDay;
    } else if (month != 0) {
      from = Start_Of_Day(year, month, 1);
      // December's range ends on 1 January of the next year: year 2024, month 12 runs from
      // 2024-12-01 up to 2025-01-01.
      to = month == 12 ? Start_Of_Day(year + 1, 1, 1) : Start_Of_Day(year, month + 1, 1);
    } else {
      from = Start_Of_Day(year, 1, 1);
      to = Start_Of_Day(year + 1, 1, 1);
    }
    on_any.push_back(seconds + " >= ? AND " + seconds + " < ?");
    any_bindings.emplace_back(from);
    any_bindings.emplace_back(to);
    // A year with a day but no month is the year's range plus the day of the month from saved_day,
    // stored as YYYYMMDD: 20240315 % 100 is 15.
    if (month == 0 && day != 0) {
      on_entries.push_back("e.saved_day % 100 = ?");
      entry_bindings.emplace_back(static_cast<int64_t>(day));
    }
  } else {
    // Without a year, month and day come from saved_day alone: 20240315 / 100 % 100 is 3. These
    // conditions read e, so a keyword query has to join entries for them.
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
    // Entries are joined only when some condition reads e; the date range and the order both read
    // k.
    selection.from = on_entries.empty() ? " FROM keywords k" : " FROM keywords k JOIN entries e ON e.id = k.entry_id";
    // The first keyword drives through rows with first_of_key = 1, so each entry appears once.
    // Each further keyword only requires some row of the entry with its key.
    selection.where = " WHERE k.word_key = ? AND k.first_of_key = 1";
    selection.bindings.emplace_back(keyword_keys[0]);
    for (size_t i = 1; i < keyword_keys.size(); ++i) {
      selection.where += " AND k.entry_id IN (SELECT entry_id FROM keywords WHERE word_key = ?)";
      selection.bindings.emplace_back(keyword_keys[i]);
    }
  } else {
    selection.from = " FROM entries e";
    // WHERE 1 lets every condition be appended with AND.
    selection.where = " WHERE 1";
  }
  for (const std::string& condition : on_entries) selection.where += " AND " + condition;
  for (const std::string& condition : on_any) selection.where += " AND " + condition;
  // Appended in the text order of their placeholders: keyword keys (already in), then entry
  // conditions, then the date range.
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
  // Position order gives back the keywords in the order Store_Keywords received them.
  Query query(db, "SELECT word FROM keywords WHERE entry_id = ?1 ORDER BY position");
  query.Bind(1, static_cast<int64_t>(id));
  while (query.Step()) keywords.Add_Word(From_Db(query.Text(0)).c_str());
  return keywords;
}

// Null when no row has the ID. The keyword query runs while the entry query is still open on the
// same connection.
std::unique_ptr<Entry> Load(Connection& db, ULONG id) {
  Query query(db, kLoadEntry);
  query.Bind(1, static_cast<int64_t>(id));
  if (!query.Step()) return nullptr;
  const EntryInfo::Keywords keywords = Load_Keywords(db, id);
  // Columns follow kLoadEntry: 3 host, 4 to 7 protocol, port, path and parameters, 8 to 10 frame,
  // start word and word length, 11 title, 12 body.
  const Entry::Location location(From_Db(query.Text(4)).c_str(), From_Db(query.Text(5)).c_str(),
                                 From_Db(query.Text(6)).c_str(), From_Db(query.Text(7)).c_str(),
                                 static_cast<UINT>(query.Int(8)), static_cast<UINT>(query.Int(9)),
                                 static_cast<UINT>(query.Int(10)));
  std::unique_ptr<Entry> entry(Entry::Create(id, static_cast<ULONG>(query.Int(0)),
                                             Date_Of_Row(query.Real(1), query.Int(2)),
                                             EntryInfo::Host(From_Db(query.Text(3)).c_str()), location, keywords,
                                             From_Db(query.Text(11)).c_str(), From_Db(query.Text(12))));
  // A null from Entry::Create is reported as a lack of memory.
  if (!entry) throw std::bad_alloc();
  return entry;
}

// seconds is the entry's saving moment, or nullopt for an undated entry, whose keyword rows then
// fall outside every date range.
void Store_Keywords(Connection& db, ULONG id, const EntryInfo::Keywords& keywords, std::optional<int64_t> seconds) {
  std::unordered_set<std::string> seen;
  for (int i = 0; i < keywords.Get_Size(); ++i) {
    const std::string_view word = keywords.Get_Word(i);
    std::string key = Key(word);
    // Only the first word of each key within this entry gets first_of_key 1, and a repeated key
    // gets 0, so queries over first_of_key = 1 see the entry once per key.
    const bool first = seen.insert(key).second;
    Query query(db,
                "INSERT INTO keywords(entry_id, position, word, word_key, first_of_key, saved_seconds) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // position keeps index i, the order that Load_Keywords restores.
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

// Appends the page of IDs to the list (IDs that vanished are simply missing).
void Load_Page(Connection& db, const std::vector<ULONG>& ids, EntryList& list) {
  for (ULONG id : ids) {
    std::unique_ptr<Entry> entry = Load(db, id);
    // The list takes ownership of each released entry.
    if (entry) list.Add(entry.release());
  }
}

// Inserts the entry's row and keywords, and adds its words to terms; the caller adds the new
// rows to the text indexes and the words to the vocabulary once the transaction's rows are in.
ULONG Insert_Entry(Connection& db, const Entry& entry, std::unordered_set<std::string>& terms) {
  const COleDateTime& date = entry.Get_Date();
  const bool dated = date.GetStatus() == COleDateTime::valid;
  const std::string host = entry.Get_Host().Get_Name();
  const Entry::Location& location = entry.Get_Location();
  // Checked before the insert, so a missing category stores nothing of this entry.
  if (!Category_Exists(db, entry.Get_Category()))
    throw Refusal{"The category of the entry does not exist in the knowledge base."};
  ULONG id;
  {
    Query query(db,
                "INSERT INTO entries(category_id, saved, saved_status, saved_seconds, saved_day, host, host_key, "
                "protocol, port, path, parameters, frame, start_word, word_length, title, body, size_bytes, "
                "keywords, url, pairs) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                "?16, ?17, ?18, ?19, ?20)");
    query.Bind(1, static_cast<int64_t>(entry.Get_Category()));
    // The OLE date and its status are stored as given, and Date_Of_Row reads the two back
    // together.
    query.Bind(2, static_cast<double>(date)).Bind(3, static_cast<int64_t>(date.GetStatus()));
    // Only a valid date gets seconds and a day. Undated entries keep NULL there and are left out
    // of date criteria, the date view, and Get_Stats' oldest and newest dates.
    if (dated) {
      query.Bind(4, date.Get_Seconds());
      // saved_day as YYYYMMDD: 15 March 2024 becomes 2024 * 10000 + 3 * 100 + 15 = 20240315.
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
    const std::string keywords = entry.Get_Keywords().Make_String(), url = entry.Get_URL();
    const std::string title_db = To_Db(entry.Get_Title()), text_db = To_Db(entry.Get_Text());
    const std::string keywords_db = To_Db(keywords);
    query.Bind(15, std::string_view(title_db)).Bind(16, std::string_view(text_db));
    // size_bytes is the byte length of the text as given, before To_Db.
    query.Bind(17, static_cast<int64_t>(entry.Get_Text().size()));
    query.Bind(18, std::string_view(keywords_db)).Bind(19, std::string_view(To_Db(url)));
    query.Bind_Blob(20, Pairs_Of({keywords_db, title_db, text_db}));
    query.Step();
    // Terms come from the unconverted texts, the address included; Update_Entry_Data leaves the
    // address out because it does not change the address.
    for (std::string_view text : {std::string_view(keywords), std::string_view(entry.Get_Title()),
                                  std::string_view(entry.Get_Text()), std::string_view(url)})
      Add_Terms(text, terms);
    // Read before Store_Keywords inserts keyword rows, each of which would replace the
    // connection's last insert rowid.
    id = static_cast<ULONG>(sqlite3_last_insert_rowid(db.Handle()));
  }
  Store_Keywords(db, id, entry.Get_Keywords(), dated ? std::optional<int64_t>(date.Get_Seconds()) : std::nullopt);
  return id;
}

// The IDs as a JSON array, which json_each turns into rows in their order.
std::string Json_Ids(const SearchResults& results) {
  // IDs 7, 3, 9 give [7,3,9], and json_each numbers the elements 0, 1, 2 in j.key, which the
  // readers order by. No IDs give [], which matches no row, and a repeated ID yields a row each
  // time.
  std::string json = "[";
  for (int i = 0; i < results.Get_Size(); ++i) {
    if (i > 0) json += ',';
    json += std::to_string(results.Get_At(i));
  }
  return json + ']';
}

}  // namespace

// ---- DBEntryManager ---------------------------------------------------------------------------

bool DBEntryManager::Get_Entries(const EntryRetrievalCriteria& criteria, const PageRequest& request, EntryList& list) {
  return Guard([&] {
    Connection& db = Current_Connection();
    const Selection selection = Select(criteria);
    // A negative index or count acts as 0. Select runs before Read, so a refused criterion throws
    // before any query.
    const int64_t offset = std::max(0, request.first_entry_index);
    const int64_t count = std::max(0, request.entry_count);
    return Read(db, [&] {
      int64_t total = 0;
      {
        // The total counts every match, not just the page.
        Query query(db, "SELECT count(*)" + selection.from + selection.where);
        Bind_All(query, selection.bindings);
        if (query.Step()) total = query.Int(0);
      }
      std::vector<ULONG> ids;
      // No page query when nothing is asked for or the offset lies past the matches.
      if (count > 0 && offset < total) {
        Query query(db, "SELECT " + selection.id + selection.from + selection.where + " ORDER BY " + selection.order +
                            " LIMIT ? OFFSET ?");
        Bind_All(query, selection.bindings);
        // LIMIT and OFFSET take the placeholder numbers after the selection's bindings: with 3
        // bindings they are 4 and 5.
        const int next = static_cast<int>(selection.bindings.size()) + 1;
        query.Bind(next, count).Bind(next + 1, offset);
        while (query.Step()) ids.push_back(static_cast<ULONG>(query.Int(0)));
      }
      Load_Page(db, ids, list);
      // The index is set as requested, negative values included, though such a page was read from
      // 0.
      list.Set_First_Entry_Index(request.first_entry_index);
      // Clamped so that a count beyond LONG's range does not wrap.
      list.Set_Total_Results(static_cast<LONG>(std::min<int64_t>(total, std::numeric_limits<LONG>::max())));
      return true;
    });
  });
}

bool DBEntryManager::Get_Entries(const SearchResults& results, const PageRequest& request, EntryList& list) {
  return Guard([&] {
    Connection& db = Current_Connection();
    const std::string ids_json = Json_Ids(results);
    const int64_t offset = std::max(0, request.first_entry_index);
    const int64_t count = std::max(0, request.entry_count);
    return Read(db, [&] {
      int64_t total = 0;
      {
        // The total counts only the given IDs that still have an entry, and a repeated ID counts
        // each time.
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

bool DBEntryManager::Get_Rows(const SearchResults& results, std::vector<Row>& rows) {
  return Guard([&] {
    Connection& db = Current_Connection();
    const std::string ids_json = Json_Ids(results);
    return Read(db, [&] {
      // Filled separately and moved in at the end, so rows keeps its old content when a step
      // throws, and is replaced rather than appended to.
      std::vector<Row> read;
      Query query(db,
                  "SELECT e.id, e.saved, e.saved_status, e.title, e.url FROM json_each(?1) j JOIN entries e "
                  "ON e.id = j.value ORDER BY j.key");
      query.Bind(1, std::string_view(ids_json));
      while (query.Step())
        read.push_back({static_cast<ULONG>(query.Int(0)), Date_Of_Row(query.Real(1), query.Int(2)),
                        From_Db(query.Text(3)), From_Db(query.Text(4))});
      rows = std::move(read);
      return true;
    });
  });
}

Entry* DBEntryManager::Load_Entry(ULONG ID) {
  return Guard([&] {
    Connection& db = Current_Connection();
    // Released to the caller, who owns it; null when the ID is missing.
    return Read(db, [&] { return Load(db, ID).release(); });
  });
}

bool DBEntryManager::Get_Entry_Info(ULONG ID, EntryInfo& info) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      Query query(db, "SELECT category_id, saved, saved_status, host FROM entries WHERE id = ?1");
      query.Bind(1, static_cast<int64_t>(ID));
      if (!query.Step()) return false;
      // info is assigned only when the row exists.
      info = EntryInfo(ID, static_cast<ULONG>(query.Int(0)), Date_Of_Row(query.Real(1), query.Int(2)),
                       EntryInfo::Host(From_Db(query.Text(3)).c_str()), Load_Keywords(db, ID));
      return true;
    });
  });
}

bool DBEntryManager::Update_Entry_Data(const Entry& entry) {
  return Guard([&] {
    Connection& db = Current_Connection();
    const ULONG id = entry.Get_ID();
    return Write(db, [&] {
      // The stored seconds are read first: a missing row gives false before anything is written,
      // and the keyword rows rebuilt below carry the same saving moment.
      std::optional<int64_t> seconds;
      {
        Query query(db, "SELECT saved_seconds FROM entries WHERE id = ?1");
        query.Bind(1, static_cast<int64_t>(id));
        if (!query.Step()) return false;
        if (!query.Is_Null(0)) seconds = query.Int(0);
      }
      {
        // Only title, text, size, keywords and pairs change; category, date, host and address stay
        // as stored.
        Query query(db,
                    "UPDATE entries SET title = ?1, body = ?2, size_bytes = ?3, keywords = ?4, pairs = ?5 WHERE id = ?6");
        const std::string keywords = entry.Get_Keywords().Make_String();
        const std::string title_db = To_Db(entry.Get_Title()), text_db = To_Db(entry.Get_Text());
        const std::string keywords_db = To_Db(keywords);
        query.Bind(1, std::string_view(title_db)).Bind(2, std::string_view(text_db));
        query.Bind(3, static_cast<int64_t>(entry.Get_Text().size())).Bind(4, std::string_view(keywords_db));
        query.Bind_Blob(5, Pairs_Of({keywords_db, title_db, text_db})).Bind(6, static_cast<int64_t>(id));
        query.Step();
        std::unordered_set<std::string> terms;
        for (std::string_view text : {std::string_view(keywords), std::string_view(entry.Get_Title()),
                                      std::string_view(entry.Get_Text())})
          Add_Terms(text, terms);
        Add_To_Vocabulary(db, terms);
      }
      {
        // All of the entry's keyword rows are replaced, so positions and first_of_key are worked
        // out afresh from the new list.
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
      // False when no row had the ID.
      return sqlite3_changes(db.Handle()) > 0;
    });
  });
}

bool DBEntryManager::Delete_Entries(const EntryRetrievalCriteria& criteria) {
  return Guard([&] {
    bool any = false;
    // Criteria made only of CT_NONE would select every entry, so they are turned down with false
    // instead of emptying the knowledge base.
    for (int i = 0; i < criteria.Get_Size(); ++i) any = any || criteria[i].Get_Type() != CT_NONE;
    if (!any) return false;
    Connection& db = Current_Connection();
    const Selection selection = Select(criteria);
    return Write(db, [&] {
      // Deletes through the selection's IDs; gives true even when nothing matched.
      Query query(db,
                  "DELETE FROM entries WHERE id IN (SELECT " + selection.id + selection.from + selection.where + ")");
      Bind_All(query, selection.bindings);
      query.Step();
      return true;
    });
  });
}

bool DBEntryManager::Move_Entry(ULONG ID, ULONG category) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      // The category is checked first, so a missing category throws even when the entry is missing
      // too.
      if (!Category_Exists(db, category)) throw Refusal{"The category to move the entry to does not exist."};
      Query query(db, "UPDATE entries SET category_id = ?1 WHERE id = ?2");
      query.Bind(1, static_cast<int64_t>(category)).Bind(2, static_cast<int64_t>(ID));
      query.Step();
      return sqlite3_changes(db.Handle()) > 0;
    });
  });
}

ULONG DBEntryManager::Save_Entry(const Entry& entry) {
  // A batch of one, whose only ID is the result.
  const std::vector<ULONG> ids = Save_Entries({&entry});
  return ids.front();
}

std::vector<ULONG> DBEntryManager::Save_Entries(const std::vector<const Entry*>& entries) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      // IDs only grow (AUTOINCREMENT) and the transaction holds the file: the new entries are
      // the ones above the largest ID there is now.
      int64_t last_id = 0;
      {
        Query query(db, "SELECT IFNULL(max(id), 0) FROM entries");
        if (query.Step()) last_id = query.Int(0);
      }
      std::vector<ULONG> ids;
      ids.reserve(entries.size());
      std::unordered_set<std::string> terms;
      // The terms of all entries gather in one set, so the vocabulary is updated once for the
      // whole batch.
      for (const Entry* entry : entries) ids.push_back(Insert_Entry(db, *entry, terms));
      // Hands every entry above last_id to the text indexes, and those are exactly this batch's
      // rows.
      Index_Entries_After(db, last_id);
      Add_To_Vocabulary(db, terms);
      return ids;
    });
  });
}

bool DBEntryManager::Get_Stats(Stats& stats) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      // Built separately and copied at the end, so stats stays untouched if a query throws.
      Stats result;
      {
        Query query(db, "SELECT count(*) FROM categories");
        if (query.Step()) result.categories = static_cast<LONG>(query.Int(0));
      }
      {
        // With no entries, IFNULL turns the NULL max, min and avg into 0.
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
      // Stays null unless a dated entry is found below, because undated entries are left out of
      // oldest and newest.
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
      stats = result;
      return true;
    });
  });
}

}  // namespace vaultry
