#include "vaultry/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

// Two text indexes over the searched texts: trigrams find any piece of text; words (letters
// and digits of Windows-1252, the superscript digits, fractions and the circumflex accent
// counting as separators) find whole words.
constexpr const char* kVersion1TextIndex = R"sql(
CREATE VIRTUAL TABLE entries_text USING fts5(keywords, title, body, url,
  content='entries', content_rowid='id', tokenize='trigram');
CREATE VIRTUAL TABLE entries_words USING fts5(keywords, title, body, url,
  content='entries', content_rowid='id',
  tokenize="unicode61 remove_diacritics 0 separators '²³¹¼½¾ˆ'");
CREATE TRIGGER entries_text_insert AFTER INSERT ON entries BEGIN
  INSERT INTO entries_text(rowid, keywords, title, body, url) VALUES (new.id, new.keywords, new.title, new.body, new.url);
  INSERT INTO entries_words(rowid, keywords, title, body, url) VALUES (new.id, new.keywords, new.title, new.body, new.url);
END;
CREATE TRIGGER entries_text_delete AFTER DELETE ON entries BEGIN
  INSERT INTO entries_text(entries_text, rowid, keywords, title, body, url)
    VALUES ('delete', old.id, old.keywords, old.title, old.body, old.url);
  INSERT INTO entries_words(entries_words, rowid, keywords, title, body, url)
    VALUES ('delete', old.id, old.keywords, old.title, old.body, old.url);
END;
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

}  // namespace

bool Is_Busy(const SqliteError& error) {
  const int primary = error.code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Connection::Connection(const std::string& path, bool create) : path_(path) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const bool is_new = create && ::access(path.c_str(), F_OK) != 0;
  const int result = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  // The knowledge base is private. SQLite creates the file at open, still empty, and gives its
  // -wal and -shm files the database's own permissions, so setting them here covers all three.
  if (result == SQLITE_OK && is_new) ::chmod(path.c_str(), 0600);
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
      if (version < 1) {
        Exec(kVersion1Tables);
        // The trigram tokenizer needs SQLite 3.34 with FTS5; without it searches scan.
        try {
          Exec("SAVEPOINT text_index");
          Exec(kVersion1TextIndex);
          Exec("RELEASE text_index");
        } catch (const SqliteError& error) {
          if (error.message.find("no such") == std::string::npos) throw;
          Exec("ROLLBACK TO text_index");
          Exec("RELEASE text_index");
        }
      }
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
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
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
