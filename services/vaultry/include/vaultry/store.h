#pragma once
// The knowledge-base file itself, below the service: opening a connection with the settings
// every user of the file shares, and bringing the file's schema up to date.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vaultry {

// A failure of SQLite: its result code and message.
struct SqliteError {
  int code;
  std::string message;
};

// The schema version this program writes; older files are migrated when opened.
constexpr int kSchemaVersion = 2;

class Statement;

// One connection, for one thread. WAL journal, busy timeout, foreign keys, full sync;
// statements are prepared once and kept until the connection closes.
class Connection {
 public:
  // Opens (creating when create is set and there is no file) and migrates the file; throws
  // SqliteError. An empty file is refused: it is no knowledge base. A file left by a crash
  // gets SQLite's quick check first.
  Connection(const std::string& path, bool create);
  // Opens an empty file just made to become a knowledge base.
  enum Fresh { kFresh };
  Connection(const std::string& path, Fresh);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  void Exec(const char* sql);
  // The statement for this text, prepared on first use; reset when its Query ends.
  sqlite3_stmt* Prepare(const std::string& sql);
  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }
  // Whether the file has its trigram text index and its whole-word index.
  bool Has_Text_Index() const { return has_text_index_; }
  bool Has_Word_Index() const { return has_word_index_; }
  [[noreturn]] void Fail(int code) const;

 private:
  void Open();
  void Migrate();
  void Migrate_To_Version_2();

  sqlite3* db_ = nullptr;
  std::string path_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  bool has_text_index_ = false;
  bool has_word_index_ = false;
};

// A use of a prepared statement: binds, steps and reads; resets and clears it when it ends.
class Query {
 public:
  Query(Connection& connection, const std::string& sql);
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  Query& Bind(int index, int64_t value);
  Query& Bind(int index, double value);
  Query& Bind(int index, std::string_view text);
  Query& Bind_Blob(int index, std::string_view bytes);
  Query& Bind_Null(int index);
  // True while a row is there.
  bool Step();
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }
  bool Is_Null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string_view Text(int column) const;

 private:
  Connection& connection_;
  sqlite3_stmt* statement_;
};

// A transaction that rolls back unless committed. Writers begin IMMEDIATE so that two
// writers never deadlock upgrading read locks.
class Transaction {
 public:
  enum Kind { kRead, kWrite };
  Transaction(Connection& connection, Kind kind);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void Commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

bool Is_Busy(const SqliteError& error);

// Runs SQLite's full integrity check and those of the text indexes; false with the first
// problem found.
bool Check_Database(Connection& connection, std::string* problem);

// Adds Windows-1252 words to the vocabulary (words already there are left alone).
void Add_To_Vocabulary(Connection& connection, const std::unordered_set<std::string>& terms);
// Adds the entries whose IDs are above last_id, the new ones of a write transaction, to the
// text indexes in one statement.
void Index_Entries_After(Connection& connection, int64_t last_id);
// Empties the text indexes and indexes every entry again, leaving out the words of deleted ones.
void Rebuild_Text_Indexes(Connection& connection);

// Creates the file when missing and brings its schema up to date. False with a description
// in error when that fails (folder not writable, disk full, a file that is no knowledge base).
bool Prepare_Database(const std::string& path, std::string* error);

}  // namespace vaultry
