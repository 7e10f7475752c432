#include "vaultry/store.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <tuple>
#include <vector>

#include "base/codepage.h"
#include "base/strings.h"
#include "text_keys.h"

namespace vaultry {
namespace {

constexpr int kBusyTimeoutMs = 2000;

// Version 1: categories, entries, their keywords, and the trigram index over the searched texts.
// Dates are kept as the day count (to give back exactly what was saved) and as seconds from
// 30 December 1899 of the local wall clock (to order and to select by day, month and year).
constexpr const char* kVersion1Tables = R"sql(
CREATE TABLE categories(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent_id INTEGER REFERENCES categories(id) ON DELETE CASCADE,
  name TEXT NOT NULL);
CREATE INDEX categories_by_parent ON categories(parent_id);
CREATE TABLE entries(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
  saved REAL NOT NULL,
  saved_status INTEGER NOT NULL,
  saved_seconds INTEGER,
  saved_day INTEGER,
  host TEXT NOT NULL,
  host_key TEXT NOT NULL,
  protocol TEXT NOT NULL,
  port TEXT NOT NULL,
  path TEXT NOT NULL,
  parameters TEXT NOT NULL,
  frame INTEGER NOT NULL,
  start_word INTEGER NOT NULL,
  word_length INTEGER NOT NULL,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  size_bytes INTEGER NOT NULL,
  keywords TEXT NOT NULL,
  url TEXT NOT NULL);
CREATE INDEX entries_by_date ON entries(saved_seconds);
CREATE INDEX entries_by_category ON entries(category_id, saved_seconds);
CREATE INDEX entries_by_host ON entries(host_key, saved_seconds);
CREATE INDEX entries_by_size ON entries(size_bytes);
CREATE TABLE keywords(
  entry_id INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  word TEXT NOT NULL,
  word_key TEXT NOT NULL,
  first_of_key INTEGER NOT NULL,
  saved_seconds INTEGER,
  PRIMARY KEY(entry_id, position)) WITHOUT ROWID;
CREATE INDEX keywords_by_key ON keywords(word_key, first_of_key, saved_seconds, entry_id);
)sql";

// Version 2: the text indexes keep no copy of the texts (the entries table has them) and are
// written once per transaction, for all its new entries together: written entry by entry they
// flushed their pending words after every statement. Deleting entries leaves their words in the
// indexes until the knowledge base is compacted; searches report only entries that exist, and
// IDs are never given twice, so a stale word finds nothing. Changed texts are replaced at once.
// Beside them: the letter pairs of each entry, read in date order through their own index,
// and the vocabulary of every word saved (see text_keys.h).
constexpr const char* kVersion2Drop = R"sql(
DROP TRIGGER IF EXISTS entries_text_insert;
DROP TRIGGER IF EXISTS entries_text_delete;
DROP TRIGGER IF EXISTS entries_text_update;
DROP TABLE IF EXISTS entries_text;
DROP TABLE IF EXISTS entries_words;
ALTER TABLE entries ADD COLUMN pairs BLOB;
CREATE INDEX entries_by_date_pairs ON entries(saved_seconds, id, pairs, url);
CREATE TABLE terms(id INTEGER PRIMARY KEY, term TEXT NOT NULL UNIQUE, key TEXT NOT NULL);
CREATE INDEX terms_by_key ON terms(key);
)sql";

constexpr const char* kVersion2TextIndex = R"sql(
CREATE VIRTUAL TABLE entries_text USING fts5(keywords, title, body, url, content='', tokenize='trigram');
CREATE VIRTUAL TABLE entries_words USING fts5(keywords, title, body, url, content='',
  tokenize="unicode61 remove_diacritics 0 separators '²³¹¼½¾ˆ'");
CREATE VIRTUAL TABLE terms_text USING fts5(term, content='', tokenize='trigram');
CREATE TRIGGER entries_text_update AFTER UPDATE OF keywords, title, body, url ON entries BEGIN
  INSERT INTO entries_text(entries_text, rowid, keywords, title, body, url)
    VALUES ('delete', old.id, old.keywords, old.title, old.body, old.url);
  INSERT INTO entries_text(rowid, keywords, title, body, url) VALUES (new.id, new.keywords, new.title, new.body, new.url);
  INSERT INTO entries_words(entries_words, rowid, keywords, title, body, url)
    VALUES ('delete', old.id, old.keywords, old.title, old.body, old.url);
  INSERT INTO entries_words(rowid, keywords, title, body, url) VALUES (new.id, new.keywords, new.title, new.body, new.url);
END;
)sql";

int User_Version(Connection& connection) {
  Query query(connection, "PRAGMA user_version");
  return query.Step() ? static_cast<int>(query.Int(0)) : 0;
}

bool Table_Exists(Connection& connection, const char* name) {
  Query query(connection, "SELECT 1 FROM sqlite_master WHERE name = ?1");
  query.Bind(1, std::string_view(name));
  return query.Step();
}

// Runs an integrity pragma; false with the first problem it names.
bool Check_Structure(Connection& connection, const char* pragma, std::string* problem) {
  Query query(connection, pragma);
  if (!query.Step()) return true;
  const std::string_view first = query.Text(0);
  if (first == "ok") return true;
  *problem = std::string(first);
  return false;
}

// Set when SQLite tells this thread that it brought a file back from an unclean shutdown.
thread_local bool t_recovered = false;

void Log_Notice(void*, int code, const char*) {
  if (code == SQLITE_NOTICE_RECOVER_WAL || code == SQLITE_NOTICE_RECOVER_ROLLBACK) t_recovered = true;
}

// SQLite takes its log function only before its first use: installed when the library loads.
const bool kLogInstalled = sqlite3_config(SQLITE_CONFIG_LOG, Log_Notice, nullptr) == SQLITE_OK;

// A new file is made whole under a temporary name and linked into place, so that no process
// ever meets a knowledge base half made, and an empty file is never one. Names of creators
// that died are removed by the next creator.
void Remove_Stale_Creations(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string prefix = target.filename().string() + ".new-";
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(target.parent_path().empty() ? "." : target.parent_path(), error)) {
    const std::string name = item.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const pid_t creator = static_cast<pid_t>(std::strtol(name.c_str() + prefix.size(), nullptr, 10));
    if (creator > 0 && (kill(creator, 0) == 0 || errno != ESRCH)) continue;
    std::filesystem::remove(item.path(), error);
  }
}

void Create_File(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  Remove_Stale_Creations(path);
  const std::string temporary = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  // The knowledge base is private: SQLite gives its -wal and -shm files the database's own
  // permissions, so this mode covers all three.
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw SqliteError{SQLITE_CANTOPEN, "cannot create " + path + ": " + std::strerror(errno)};
  close(fd);
  try {
    Connection fresh(temporary, Connection::kFresh);
  } catch (...) {
    unlink(temporary.c_str());
    throw;
  }
  const bool linked = link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST;
  const int link_error = errno;
  unlink(temporary.c_str());
  if (!linked) throw SqliteError{SQLITE_CANTOPEN, "cannot create " + path + ": " + std::strerror(link_error)};
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int folder_fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
}

}  // namespace

bool Is_Busy(const SqliteError& error) {
  const int primary = error.code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool Check_Database(Connection& connection, std::string* problem) {
  if (!Check_Structure(connection, "PRAGMA integrity_check(1)", problem)) return false;
  for (const auto& [index, present, name] :
       {std::tuple{"entries_text", connection.Has_Text_Index(), "trigram"},
        std::tuple{"entries_words", connection.Has_Word_Index(), "word"},
        std::tuple{"terms_text", connection.Has_Text_Index(), "vocabulary"}}) {
    if (!present) continue;
    try {
      connection.Exec((std::string("INSERT INTO ") + index + "(" + index + ") VALUES ('integrity-check')").c_str());
    } catch (const SqliteError& error) {
      if ((error.code & 0xFF) != SQLITE_CORRUPT) throw;
      *problem = std::string("the ") + name + " text index is damaged: " + error.message;
      return false;
    }
  }
  return true;
}

Connection::Connection(const std::string& path, bool create) : path_(path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode) && info.st_size == 0)
      throw SqliteError{SQLITE_NOTADB, "the file " + path + " is empty, not a knowledge base"};
  } else if (errno == ENOENT && create) {
    Create_File(path);
  }
  Open();
}

Connection::Connection(const std::string& path, Fresh) : path_(path) {
  Open();
}

void Connection::Open() {
  t_recovered = false;
  const int result = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (result != SQLITE_OK) {
    SqliteError error{result, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result)};
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw error;
  }
  try {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    Exec("PRAGMA foreign_keys = ON");
    Exec("PRAGMA synchronous = FULL");
    // Reads map the file instead of copying each page through a system call, and keep more
    // pages at hand than the default 2 MB.
    Exec("PRAGMA mmap_size = 1073741824");
    Exec("PRAGMA cache_size = -32768");
    // Changing the journal mode needs a moment alone with the file: retry while others work.
    for (int attempt = 0;; ++attempt) {
      try {
        Exec("PRAGMA journal_mode = WAL");
        break;
      } catch (const SqliteError& error) {
        if (!Is_Busy(error) || attempt == 20) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
      }
    }
    // A file that was left by a crash gets a quick look at its structure before it is used.
    if (t_recovered) {
      t_recovered = false;
      std::string problem;
      if (!Check_Structure(*this, "PRAGMA quick_check(1)", &problem))
        throw SqliteError{SQLITE_CORRUPT, "the knowledge base is damaged (" + problem + ")"};
    }
    Migrate();
  } catch (...) {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

Connection::~Connection() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close_v2(db_);
}

void Connection::Fail(int code) const {
  throw SqliteError{code, sqlite3_errmsg(db_)};
}

void Connection::Exec(const char* sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    SqliteError error{result, message ? message : sqlite3_errstr(result)};
    sqlite3_free(message);
    throw error;
  }
}

sqlite3_stmt* Connection::Prepare(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement, nullptr);
  if (result != SQLITE_OK) Fail(result);
  statements_.emplace(sql, statement);
  return statement;
}

void Connection::Migrate() {
  if (User_Version(*this) == kSchemaVersion) {
    has_text_index_ = Table_Exists(*this, "entries_text");
    has_word_index_ = Table_Exists(*this, "entries_words");
    return;
  }
  for (int attempt = 0;; ++attempt) {
    try {
      Transaction transaction(*this, Transaction::kWrite);
      const int version = User_Version(*this);
      if (version > kSchemaVersion)
        throw SqliteError{SQLITE_CANTOPEN, "the knowledge base was written by a newer version of Quillex"};
      if (version < 1) Exec(kVersion1Tables);
      if (version < 2) Migrate_To_Version_2();
      // Later versions add their steps here, each guarded by "if (version < N)".
      Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
      transaction.Commit();
      break;
    } catch (const SqliteError& error) {
      if (!Is_Busy(error) || attempt == 10) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
    }
  }
  has_text_index_ = Table_Exists(*this, "entries_text");
  has_word_index_ = Table_Exists(*this, "entries_words");
}

void Connection::Migrate_To_Version_2() {
  Exec(kVersion2Drop);
  // Two text indexes over the searched texts: trigrams find any piece of text; words (letters
  // and digits of Windows-1252, the superscript digits, fractions and the circumflex accent
  // counting as separators) find whole words. The trigram tokenizer needs SQLite 3.34 with
  // FTS5; without it searches scan.
  try {
    Exec("SAVEPOINT text_index");
    Exec(kVersion2TextIndex);
    Exec("RELEASE text_index");
  } catch (const SqliteError& error) {
    if (error.message.find("no such") == std::string::npos) throw;
    Exec("ROLLBACK TO text_index");
    Exec("RELEASE text_index");
  }
  has_text_index_ = Table_Exists(*this, "entries_text");
  has_word_index_ = Table_Exists(*this, "entries_words");
  std::unordered_set<std::string> terms;
  std::vector<std::pair<int64_t, std::string>> pairs;
  {
    Query rows(*this, "SELECT id, keywords, title, body, url FROM entries");
    while (rows.Step()) {
      pairs.emplace_back(rows.Int(0), Pairs_Of({rows.Text(1), rows.Text(2), rows.Text(3)}));
      for (int column = 1; column <= 4; ++column) Add_Terms(base::Utf8_To_Ansi(rows.Text(column)), terms);
    }
  }
  for (const auto& [id, bits] : pairs) {
    Query update(*this, "UPDATE entries SET pairs = ?1 WHERE id = ?2");
    update.Bind_Blob(1, bits).Bind(2, id);
    update.Step();
  }
  Add_To_Vocabulary(*this, terms);
  Index_Entries_After(*this, 0);
}

void Add_To_Vocabulary(Connection& connection, const std::unordered_set<std::string>& terms) {
  int64_t last_id = 0;
  {
    Query query(connection, "SELECT IFNULL(max(id), 0) FROM terms");
    if (query.Step()) last_id = query.Int(0);
  }
  for (const std::string& term : terms) {
    Query query(connection, "INSERT OR IGNORE INTO terms(term, key) VALUES (?1, ?2)");
    query.Bind(1, std::string_view(base::Ansi_To_Utf8(term)));
    query.Bind(2, std::string_view(base::Ansi_To_Utf8(base::Lower_1252(term))));
    query.Step();
  }
  if (!connection.Has_Text_Index()) return;
  Query query(connection, "INSERT INTO terms_text(rowid, term) SELECT id, term FROM terms WHERE id > ?1");
  query.Bind(1, last_id);
  query.Step();
}

void Index_Entries_After(Connection& connection, int64_t last_id) {
  for (const auto& [index, present] :
       {std::pair{"entries_text", connection.Has_Text_Index()}, std::pair{"entries_words", connection.Has_Word_Index()}}) {
    if (!present) continue;
    Query query(connection, std::string("INSERT INTO ") + index +
                                "(rowid, keywords, title, body, url) SELECT id, keywords, title, body, url "
                                "FROM entries WHERE id > ?1");
    query.Bind(1, last_id);
    query.Step();
  }
}

void Rebuild_Text_Indexes(Connection& connection) {
  if (connection.Has_Text_Index()) connection.Exec("INSERT INTO entries_text(entries_text) VALUES ('delete-all')");
  if (connection.Has_Word_Index()) connection.Exec("INSERT INTO entries_words(entries_words) VALUES ('delete-all')");
  Index_Entries_After(connection, 0);
}

Query::Query(Connection& connection, const std::string& sql)
    : connection_(connection), statement_(connection.Prepare(sql)) {}

Query::~Query() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

Query& Query::Bind(int index, int64_t value) {
  if (const int result = sqlite3_bind_int64(statement_, index, value); result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

Query& Query::Bind(int index, double value) {
  if (const int result = sqlite3_bind_double(statement_, index, value); result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

Query& Query::Bind(int index, std::string_view text) {
  const int result = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

Query& Query::Bind_Blob(int index, std::string_view bytes) {
  const int result = sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

Query& Query::Bind_Null(int index) {
  if (const int result = sqlite3_bind_null(statement_, index); result != SQLITE_OK) connection_.Fail(result);
  return *this;
}

bool Query::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  connection_.Fail(result);
}

std::string_view Query::Text(int column) const {
  // Read as a blob: the bytes of a UTF-8 file's text as they lie in the page, where asking for
  // text would copy each value only to add a terminating NUL.
  const auto* text = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  if (!text) {
    if (sqlite3_errcode(connection_.Handle()) == SQLITE_NOMEM) connection_.Fail(SQLITE_NOMEM);
    return {};
  }
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
}

Transaction::Transaction(Connection& connection, Kind kind) : connection_(connection) {
  connection_.Exec(kind == kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (open_) sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
  connection_.Exec("COMMIT");
  open_ = false;
}

bool Prepare_Database(const std::string& path, std::string* error) {
  try {
    Connection connection(path, true);
    return true;
  } catch (const SqliteError& failure) {
    if (error) *error = failure.message;
    return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = "not enough memory";
    return false;
  }
}

}  // namespace vaultry
