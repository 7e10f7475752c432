#include <string.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_set>

#include "base/strings.h"
#include "service.h"
#include "text_keys.h"
#include "vaultry/text_match.h"

namespace vaultry {
namespace {

// Up to this many text-index hits are ordered by looking up their rows; more by the date index.
constexpr size_t kJoinLimit = 1000;
// A needle inside more words of the vocabulary than this is found through the other indexes:
// each word costs a query of the word index.
constexpr size_t kMostWords = 128;

// One search: the needle in Windows-1252 and as stored, the options, and the date range as SQL
// over the entries table "e".
struct Request {
  std::string needle;
  std::string needle_db;
  bool match_case;
  bool whole_word;
  bool urls;
  std::string dates;
  std::vector<Binding> date_bindings;
};

bool Is_Ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

size_t Characters(std::string_view utf8) {
  return static_cast<size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The text as one phrase of a text-index query.
std::string Phrase(std::string_view utf8) {
  std::string phrase = "\"";
  for (char c : utf8) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
  return phrase + '"';
}

// Adds the hits newest first (undated entries last); IDs of deleted entries are left out. A few
// hits are looked up one by one; many are marked and met on a walk of the date index.
void Add_Hits(Connection& db, const Request& request, std::vector<int64_t> hits, SearchResults& results) {
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  if (hits.size() <= kJoinLimit) {
    std::vector<std::pair<int64_t, int64_t>> matches;  // (saving moment, ID)
    for (int64_t id : hits) {
      Query query(db, "SELECT e.saved_seconds FROM entries e WHERE e.id = ?" + request.dates);
      query.Bind(1, id);
      Bind_All(query, request.date_bindings, 2);
      if (query.Step())
        matches.emplace_back(query.Is_Null(0) ? std::numeric_limits<int64_t>::min() : query.Int(0), id);
    }
    std::sort(matches.begin(), matches.end(), std::greater<>());
    for (const auto& [moment, id] : matches) results.Add(static_cast<ULONG>(id));
    return;
  }
  std::vector<bool> hit(static_cast<size_t>(std::max<int64_t>(hits.back(), 0)) + 1);
  for (int64_t id : hits)
    if (id >= 0) hit[static_cast<size_t>(id)] = true;
  Query query(db, "SELECT e.id FROM entries e WHERE 1" + request.dates + " ORDER BY e.saved_seconds DESC, e.id DESC");
  Bind_All(query, request.date_bindings);
  while (query.Step()) {
    const int64_t id = query.Int(0);
    if (id >= 0 && static_cast<size_t>(id) < hit.size() && hit[static_cast<size_t>(id)])
      results.Add(static_cast<ULONG>(id));
  }
}

// A case-blind search for one or two ASCII letters or digits: the letter pairs of each entry
// say exactly which texts hold them, read in date order from the index that carries them.
void Find_By_Pairs(Connection& db, const Request& request, SearchResults& results) {
  Query query(db, std::string("SELECT e.id, e.pairs") + (request.urls ? ", e.url" : "") + 
                      " FROM entries e INDEXED BY entries_by_date_pairs WHERE 1" + request.dates +
                      " ORDER BY e.saved_seconds DESC, e.id DESC");
  Bind_All(query, request.date_bindings);
  while (query.Step()) {
    if (Pairs_Hold(query.Text(1), request.needle) ||
        (request.urls && Text_Contains(query.Text(2), request.needle, false, false)))
      results.Add(static_cast<ULONG>(query.Int(0)));
  }
}

// Whether a word of the vocabulary (UTF-8) holds the needle by the search's rule of case.
bool Word_Holds(std::string_view term, const Request& request, std::string& decoded) {
  if (request.match_case)
    return memmem(term.data(), term.size(), request.needle_db.data(), request.needle_db.size()) != nullptr;
  // An ASCII needle folds alike in UTF-8 and Windows-1252; another needle needs a word that is not
  // plain ASCII, read as Windows-1252.
  if (request.needle_db.size() == request.needle.size()) return Text_Contains(term, request.needle, false, false);
  if (Is_Ascii(term)) return false;
  decoded = From_Db(term);
  return Text_Contains(decoded, request.needle, false, false);
}

// A needle of letters and digits lies inside one word of every text that holds it, so the texts
// holding it are those with a word of the vocabulary that holds it: the word index finds them.
// The word index does not tell case apart, so a case-sensitive search is decided this way only
// when no word found has a case form that lacks the needle. False when this way cannot decide.
bool Find_By_Vocabulary(Connection& db, const Request& request, SearchResults& results) {
  // The words that may hold the needle: those the trigram index of the vocabulary finds for a
  // needle of three characters or more, else all of them.
  std::string sql = "SELECT term, key FROM terms";
  if (db.Has_Text_Index() && Characters(request.needle_db) >= 3)
    sql = "SELECT t.term, t.key FROM terms_text JOIN terms t ON t.id = terms_text.rowid WHERE terms_text MATCH ?1";
  std::unordered_set<std::string> keys;  // the folded forms of the words holding the needle
  std::string decoded;
  {
    Query query(db, sql);
    if (sql.find('?') != std::string::npos) query.Bind(1, std::string_view(Phrase(request.needle_db)));
    while (query.Step()) {
      if (!Word_Holds(query.Text(0), request, decoded)) continue;
      keys.emplace(query.Text(1));
      if (keys.size() > kMostWords) return false;
    }
  }
  if (request.match_case) {
    for (const std::string& key : keys) {
      Query query(db, "SELECT term FROM terms WHERE key = ?1");
      query.Bind(1, std::string_view(key));
      while (query.Step())
        if (!Word_Holds(query.Text(0), request, decoded)) return false;
    }
  }
  const std::string columns = request.urls ? "" : "{keywords title body} : ";
  std::vector<int64_t> hits;
  for (const std::string& key : keys) {
    Query query(db, "SELECT rowid FROM entries_words WHERE entries_words MATCH ?1");
    query.Bind(1, std::string_view(columns + "\"" + key + "\""));
    while (query.Step()) hits.push_back(query.Int(0));
  }
  Add_Hits(db, request, std::move(hits), results);
  return true;
}

// The other searches: an index narrows where it can (or decides, for a case-blind search through
// the trigram index, or a case-blind whole word through the word index), and the stored texts of
// the candidates are checked here.
void Find_By_Checking(Connection& db, const Request& request, SearchResults& results) {
  const std::string& needle = request.needle;
  const std::string& needle_db = request.needle_db;
  const size_t characters = Characters(needle_db);
  const bool one_word = std::all_of(needle.begin(), needle.end(), base::Is_Alnum_1252);
  const bool use_words = db.Has_Word_Index() && request.whole_word && one_word;
  const bool use_index = !use_words && db.Has_Text_Index() && characters >= 3;
  const bool exact = !request.match_case && (use_words || (use_index && !request.whole_word));
  const char* index_table = use_words ? "entries_words" : "entries_text";
  std::vector<Binding> bindings = request.date_bindings;
  // Candidates come unordered (the text index's order walks the entries table front to back)
  // and the matches are ordered here: sorting would otherwise carry every candidate's texts.
  std::string sql = "SELECT e.id, e.saved_seconds, e.keywords, e.title, e.body, e.url";
  std::string match;
  if (use_index || use_words) {
    const std::string phrase = Phrase(needle_db);
    // Searching every column needs no column filter, which would cost the index a third more.
    match = (request.urls ? "" : "{keywords title body} : ") + phrase;
    bindings.insert(bindings.begin(), Binding(match));
    sql += std::string(" FROM ") + index_table + " t JOIN entries e ON e.id = t.rowid WHERE " + index_table + " MATCH ?";
  } else {
    sql += " FROM entries e WHERE 1";
  }
  sql += request.dates;

  // An index's answer that is the rule itself needs no look at the texts.
  if (exact) {
    std::vector<int64_t> hits;
    Query query(db, std::string("SELECT rowid FROM ") + index_table + " WHERE " + index_table + " MATCH ?1");
    query.Bind(1, std::string_view(match));
    while (query.Step()) hits.push_back(query.Int(0));
    Add_Hits(db, request, std::move(hits), results);
    return;
  }
  Query query(db, sql);
  Bind_All(query, bindings);
  std::string decoded;
  std::vector<std::pair<int64_t, int64_t>> matches;  // (saving moment, ID); undated entries last
  // The stored UTF-8 is searched as it is where that gives the same answer: a case-sensitive
  // needle occurs in a text exactly where its UTF-8 occurs in the text's UTF-8, and an ASCII
  // needle folds alike in both (no other byte folds to an ASCII letter). Whole words look at
  // the neighbouring characters, so they decode texts that are not plain ASCII.
  const bool raw = !request.whole_word && (request.match_case || Is_Ascii(needle));
  while (query.Step()) {
    bool found = false;
    for (int column = 2; !found && column <= (request.urls ? 5 : 4); ++column) {
      std::string_view text = query.Text(column);
      if (raw && request.match_case) {
        found = !text.empty() && memmem(text.data(), text.size(), needle_db.data(), needle_db.size()) != nullptr;
        continue;
      }
      // Pure ASCII reads the same in UTF-8 and Windows-1252: only other texts are converted.
      if (!raw && !Is_Ascii(text)) {
        decoded = From_Db(text);
        text = decoded;
      }
      found = Text_Contains(text, needle, request.match_case, request.whole_word);
    }
    if (found)
      matches.emplace_back(query.Is_Null(1) ? std::numeric_limits<int64_t>::min() : query.Int(1), query.Int(0));
  }
  std::sort(matches.begin(), matches.end(), std::greater<>());
  for (const auto& [moment, id] : matches) results.Add(static_cast<ULONG>(id));
}

}  // namespace

bool DBEntryManager::Find_Entries(const char* text, const CSearchOptions& options, SearchResults& results) {
  return Guard([&] {
    Request request{text ? text : "", "", options.Match_Case(), options.Match_Whole_Word(), options.Search_URLs(),
                    "", {}};
    if (request.needle.empty()) return true;
    request.needle_db = To_Db(request.needle);
    if (options.Start_Date().GetStatus() == COleDateTime::valid) {
      request.dates += " AND e.saved_seconds >= ?";
      request.date_bindings.emplace_back(options.Start_Date().Get_Seconds());
    }
    if (options.End_Date().GetStatus() == COleDateTime::valid) {
      request.dates += " AND e.saved_seconds < ?";
      request.date_bindings.emplace_back((Floor_Day(options.End_Date().Get_Seconds()) + 1) * kSecondsPerDay);
    }
    Connection& db = Current_Connection();
    const bool one_word = std::all_of(request.needle.begin(), request.needle.end(), base::Is_Alnum_1252);
    return Read(db, [&] {
      if (!request.match_case && !request.whole_word && Has_Pair_Form(request.needle)) {
        Find_By_Pairs(db, request, results);
      } else if (request.whole_word || !one_word || !db.Has_Word_Index() ||
                 !Find_By_Vocabulary(db, request, results)) {
        Find_By_Checking(db, request, results);
      }
      return true;
    });
  });
}

}  // namespace vaultry
