// Damaged, empty and old knowledge-base files, and the integrity check.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kb_fixture.h"
#include "vaultry/store.h"

namespace vaultry::testing {
namespace {

// Fixes the time at noon so each saved entry differs only by its calendar day.
COleDateTime At(int y, int m, int d) {
  return COleDateTime(y, m, d, 12, 0, 0);
}

// Returns the first column of the first row that sql yields, or -1 if the file cannot be opened,
// the statement does not prepare, or it gives no row. The file is opened read-only, so it is never
// changed. sqlite3_close sits outside the if because sqlite3_open_v2 can hand back a handle even
// when opening fails.
int64_t Single_Number(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  int64_t number = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
      number = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return number;
}

// Runs Vaultry::Check_Database through No_Throw, which fills problem with the reason when the
// check does not pass.
bool Check(std::string& problem) {
  return No_Throw([&] { return Vaultry::Check_Database(problem); });
}

TEST_F(KnowledgeBase, ADamagedPageIsFoundByTheCheckAndAfterAnUncleanShutdown) {
  const ULONG a = Category("A");
  // i % 28 keeps the day in range: for example i = 30 saves on 2024-01-03, so 40 entries spread
  // over 28 days.
  for (int i = 0; i < 40; ++i) Save({a, At(2024, 1, 1 + i % 28), "h", "", "t", "text " + std::to_string(i)});
  std::string problem;
  EXPECT_TRUE(Check(problem)) << problem;
  // The store is stopped before raw bytes are written, so no open connection holds the file while
  // it changes.
  Vaultry::Stop();

  // The page of an index that neither making a category nor the first look at the file reads.
  const int64_t page_size = Single_Number(path_, "PRAGMA page_size");
  // The SQLite page numbers start at 1, so the index starts at byte (root - 1) * page_size. With
  // root 5 and 4096-byte pages, that is byte 16384. The assert rules out -1 from a failed lookup
  // and page 1, which holds the file header and schema.
  const int64_t root = Single_Number(path_, "SELECT rootpage FROM sqlite_master WHERE name = 'entries_by_size'");
  ASSERT_GT(root, 1);
  {
    // The stream lives only in this block, so the damage is flushed and the file closed before the
    // store opens it again.
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((root - 1) * page_size);
    file.write("\xFF\xFF\xFF\xFF", 4);
  }

  Vaultry::Start_With_File(path_);
  // This check shows that the store keeps working when the damage is in a page the operation does
  // not read.
  EXPECT_NE(Category("B"), 0u) << "a damaged page elsewhere does not stop the work";
  problem.clear();
  // The full check must now fail and give a reason that is not empty.
  EXPECT_FALSE(Check(problem));
  EXPECT_NE(problem, "");
  Vaultry::Stop();

  // A process that dies with its last change still in the log: the next opening looks first.
  const pid_t child = fork();
  if (child == 0) {
    Vaultry::Start_With_File(path_);
    try {
      DBCategoryManager().Create_Category("C", 0);
    } catch (DBException*) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The -wal file is still there, which proves the shutdown was unclean.
  ASSERT_TRUE(std::filesystem::exists(path_ + "-wal"));
  Vaultry::Start_With_File(path_);
  // After an unclean shutdown, the next opening checks the file first, so it finds the damaged
  // index page and refuses with a message that mentions "damaged".
  EXPECT_NE(Refusal_Of([] { DBCategoryManager().Create_Category("D", 0); }).find("damaged"), std::string::npos);
}

TEST_F(KnowledgeBase, AnEmptyFileIsNoKnowledgeBaseAndANewOneAppearsWhole) {
  Category("A");
  // No temporary ".new-" file may be left beside the knowledge base once it has been created.
  for (const auto& item : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(item.path().filename().string().find(".new-"), std::string::npos) << item.path();
  // The created file must not be readable by other users.
  EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);

  Vaultry::Stop();
  const std::string empty = (dir_ / "empty.DUriv").string();
  // The temporary stream closes at the end of the statement and leaves a file of zero length.
  std::ofstream{empty};
  Vaultry::Start_With_File(empty);
  EXPECT_NE(Refusal_Of([] { DBCategoryManager().Create_Category("x", 0); }).find("empty"), std::string::npos);
  Vaultry::Stop();
  // Trying to open the empty file must not write a schema into it.
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
  std::string error;
  EXPECT_FALSE(Prepare_Database(empty, &error));
  EXPECT_NE(error.find("empty"), std::string::npos);
  // Starts the store on the fixture's own file again, as it was when the test began.
  Vaultry::Start_With_File(path_);
}

// The first schema, as files written before the text indexes were batched hold it.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE categories(id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent_id INTEGER REFERENCES categories(id) ON DELETE CASCADE, name TEXT NOT NULL);
CREATE INDEX categories_by_parent ON categories(parent_id);
CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT,
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE, saved REAL NOT NULL,
  saved_status INTEGER NOT NULL, saved_seconds INTEGER, saved_day INTEGER, host TEXT NOT NULL,
  host_key TEXT NOT NULL, protocol TEXT NOT NULL, port TEXT NOT NULL, path TEXT NOT NULL,
  parameters TEXT NOT NULL, frame INTEGER NOT NULL, start_word INTEGER NOT NULL, word_length INTEGER NOT NULL,
  title TEXT NOT NULL, body TEXT NOT NULL, size_bytes INTEGER NOT NULL, keywords TEXT NOT NULL, url TEXT NOT NULL);
CREATE INDEX entries_by_date ON entries(saved_seconds);
CREATE INDEX entries_by_category ON entries(category_id, saved_seconds);
CREATE INDEX entries_by_host ON entries(host_key, saved_seconds);
CREATE INDEX entries_by_size ON entries(size_bytes);
CREATE TABLE keywords(entry_id INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE,
  position INTEGER NOT NULL, word TEXT NOT NULL, word_key TEXT NOT NULL, first_of_key INTEGER NOT NULL,
  saved_seconds INTEGER, PRIMARY KEY(entry_id, position)) WITHOUT ROWID;
CREATE INDEX keywords_by_key ON keywords(word_key, first_of_key, saved_seconds, entry_id);
CREATE VIRTUAL TABLE entries_text USING fts5(keywords, title, body, url,
  content='entries', content_rowid='id', tokenize='trigram');
CREATE VIRTUAL TABLE entries_words USING fts5(keywords, title, body, url,
  content='entries', content_rowid='id', tokenize="unicode61 remove_diacritics 0 separators '²³¹¼½¾ˆ'");
CREATE TRIGGER entries_text_insert AFTER INSERT ON entries BEGIN
  INSERT INTO entries_text(rowid, keywords, title, body, url) VALUES (new.id, new.keywords, new.title, new.body, new.url);
  INSERT INTO entries_words(rowid, keywords, title, body, url) VALUES (new.id, new.keywords, new.title, new.body, new.url);
END;
INSERT INTO categories(name) VALUES ('Old');
INSERT INTO entries(category_id, saved, saved_status, saved_seconds, saved_day, host, host_key, protocol, port, path,
  parameters, frame, start_word, word_length, title, body, size_bytes, keywords, url) VALUES
  (1, 45000.5, 0, 3888043200, 20230319, 'Example.org', 'example.org', 'http:', '', '/a', '', 0, 0, 0,
   'Kept title', 'Quantum cells, café', 21, 'bio', 'http://Example.org/a'),
  (1, 45001.5, 0, 3888129600, 20230320, '', '', 'file:', '', '/b', '', 0, 0, 0, 'Second', 'plain ka', 8, '',
   'file:///b');
PRAGMA user_version = 1;
)sql";

TEST_F(KnowledgeBase, AFileOfTheFirstSchemaIsBroughtUpToDate) {
  Vaultry::Stop();
  const std::string old = (dir_ / "old.DUriv").string();
  sqlite3* db = nullptr;
  // Raw SQLite builds the old file, and sqlite3_exec runs every statement of the script in turn.
  ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, kVersion1, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  Vaultry::Start_With_File(old);
  EXPECT_EQ(Find("cells"), (std::vector<ULONG>{1}));
  EXPECT_EQ(Find("caf\xE9"), (std::vector<ULONG>{1}));
  // The query in capitals still finds the lower-case "ka" in entry 2's body.
  EXPECT_EQ(Find("KA"), (std::vector<ULONG>{2}));
  CSearchOptions whole;
  whole.Match_Whole_Word(true);
  EXPECT_EQ(Find("quantum", whole), (std::vector<ULONG>{1}));
  const ULONG added = Save({1, At(2024, 5, 5), "h", "", "new", "quantum again"});
  // The new entry, saved in 2024, comes before entry 1, saved in 2023. Entry 2 does not contain
  // the word.
  EXPECT_EQ(Find("quantum"), (std::vector<ULONG>{added, 1}));
  std::string problem;
  EXPECT_TRUE(Check(problem)) << problem;
  Vaultry::Stop();
  // This is read only after Stop, so it shows that the raised user_version was written to the
  // file.
  EXPECT_EQ(Single_Number(old, "PRAGMA user_version"), kSchemaVersion);
  Vaultry::Start_With_File(path_);
}

}  // namespace
}  // namespace vaultry::testing
