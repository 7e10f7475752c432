// Several processes on one knowledge base, and a process killed in the middle of saving.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>

#include "kb_fixture.h"

namespace vaultry::testing {
namespace {

// Joins the rows of SQLite's integrity_check, which is "ok" for a sound file, then runs the
// full-text table's integrity-check command. Any error from that command is appended, so the test
// needs exactly "ok".
std::string Integrity(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return "cannot open";
  std::string result;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW)
    result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  // The text index must agree with the entries too.
  if (sqlite3_exec(db, "INSERT INTO entries_text(entries_text) VALUES ('integrity-check')", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    result += " text index: " + std::string(sqlite3_errmsg(db));
  sqlite3_close(db);
  return result;
}

// Forks a child that runs work on the knowledge base and leaves with its result as status.
pid_t Spawn(const std::string& path, const std::function<int()>& work) {
  // The child opens the file itself with Start_With_File rather than relying on the parent's
  // started service.
  const pid_t child = fork();
  if (child == 0) {
    Vaultry::Start_With_File(path);
    int status = 1;
    try {
      status = work();
    } catch (DBException* e) {
      std::fprintf(stderr, "child: %s\n", e->Get_Description().c_str());
      // Exit status 3 marks a database exception and 4 a memory exception, so the parent can tell
      // them apart from a kill.
      status = 3;
    } catch (MemoryException*) {
      status = 4;
    }
    // _exit leaves without running exit handlers or static destructors copied from the parent.
    _exit(status);
  }
  return child;
}

int Wait(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports 128 plus the signal number, as a shell does; SIGKILL gives
  // 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(KnowledgeBase, AProcessKilledWhileSavingLosesNothingCommitted) {
  const ULONG category = Category("Saved");
  int pipe_ends[2];
  // The pipe carries the ID of each entry whose save has returned.
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t saver = Spawn(path_, [&] {
    close(pipe_ends[0]);
    // The loop never ends by itself: only the kill, or a failed write (status 5), stops it.
    for (int i = 0;; ++i) {
      auto entry =
          Make_Entry({category, COleDateTime(2024, 1, 1, 0, 0, 0), "h", "k", "t", std::string(2000, 'a' + i % 26)});
      const ULONG id = DBEntryManager().Save_Entry(*entry);
      // An ID is written only after Save_Entry returns, so every ID the parent reads belongs to a
      // committed save.
      if (write(pipe_ends[1], &id, sizeof id) != sizeof id) return 5;
    }
  });
  // Closing the parent's write end lets read report end of file once the child is gone.
  close(pipe_ends[1]);
  std::set<ULONG> committed;
  ULONG id;
  while (committed.size() < 150 && read(pipe_ends[0], &id, sizeof id) == sizeof id) committed.insert(id);
  kill(saver, SIGKILL);
  Wait(saver);
  while (read(pipe_ends[0], &id, sizeof id) == sizeof id) committed.insert(id);
  close(pipe_ends[0]);

  ASSERT_GE(committed.size(), 150u);
  EXPECT_EQ(Integrity(path_), "ok");
  for (ULONG saved : committed) {
    std::unique_ptr<Entry> entry(No_Throw([&] { return DBEntryManager().Load_Entry(saved); }));
    ASSERT_NE(entry, nullptr) << saved;
    // Every committed entry must load whole, with its 2000 bytes.
    EXPECT_EQ(entry->Get_Size_Bytes(), 2000);
  }
}

TEST_F(KnowledgeBase, ProcessesSavingAndDeletingAtOnceLoseNothing) {
  const ULONG left = Category("Left"), right = Category("Right"), doomed = Category("Doomed");
  std::vector<ULONG> old;
  // These 120 entries exist before the fork, so the second child deletes each of them and saves
  // one replacement in right.
  for (int i = 0; i < 120; ++i) old.push_back(Save({doomed, COleDateTime(2023, 1, 1, 0, 0, 0)}));
  constexpr int kSaves = 120;
  auto saver = [&](ULONG category) {
    return [category] {
      for (int i = 0; i < kSaves; ++i) {
        auto entry = Make_Entry({category, COleDateTime(2024, 1, 1, 0, 0, 0), "h", "k", "t", "x"});
        DBEntryManager().Save_Entry(*entry);
      }
      return 0;
    };
  };
  const pid_t first = Spawn(path_, saver(left));
  const pid_t second = Spawn(path_, [&] {
    for (ULONG id : old) {
      // A delete that finds nothing fails the child with status 6.
      if (!DBEntryManager().Delete_Entry(id)) return 6;
      auto entry = Make_Entry({right, COleDateTime(2024, 1, 1, 0, 0, 0), "h", "k", "t", "x"});
      DBEntryManager().Save_Entry(*entry);
    }
    return 0;
  });
  // This process reads all the while.
  for (int i = 0; i < 30; ++i) Page({}, 0, 20);
  EXPECT_EQ(Wait(first), 0);
  EXPECT_EQ(Wait(second), 0);
  LONG total = 0;
  Page({Criterium(left, CT_CATEGORY, "")}, 0, 1, &total);
  // Expected totals: 120 in left, 120 in right (one per deleted entry) and 0 left in doomed.
  EXPECT_EQ(total, kSaves);
  Page({Criterium(right, CT_CATEGORY, "")}, 0, 1, &total);
  EXPECT_EQ(total, 120);
  Page({Criterium(doomed, CT_CATEGORY, "")}, 0, 1, &total);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(Integrity(path_), "ok");
}

}  // namespace
}  // namespace vaultry::testing
