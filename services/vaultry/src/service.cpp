/*
 * Records which knowledge base file the service runs on, and gives each thread its own connection
 * to it, reopened when the file changes. Start_Path and Stop count starts under a mutex and raise
 * a generation number whenever the path is set or cleared. Current_Connection compares the
 * thread's stored generation with that number and replaces a stale connection. The file also holds
 * shared helpers (text conversion, day arithmetic, binding, exceptions) and the compaction and
 * check operations, which run through Guard.
 */
#include "service.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include "base/codepage.h"
#include "base/strings.h"
#include "sitekeep/dir_file_manager.h"

namespace vaultry {
namespace {

// ---- the service's state: the file, and one connection per thread -------------------------

struct ServiceState {
  // Only this mutex guards the three fields below; they are read as one snapshot.
  std::mutex mutex;
  // Start calls not yet matched by Stop; zero makes Current_Connection refuse.
  int starts = 0;
  std::string path;
  // Raised whenever the path is set or cleared, so every thread's connection opened under an older
  // value is replaced on its next use.
  uint64_t generation = 0;
};

ServiceState& State() {
  static ServiceState state;
  return state;
}

struct ThreadConnection {
  uint64_t generation = 0;
  pid_t process = 0;
  std::unique_ptr<Connection> connection;
};

// The generation and process recorded here decide whether the connection can be reused.
thread_local ThreadConnection t_connection;

}  // namespace

Connection& Current_Connection() {
  std::string path;
  uint64_t generation;
  {
    ServiceState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.starts == 0) throw Refusal{"The knowledge base service is not started."};
    path = state.path;
    generation = state.generation;
  }
  // A connection must not cross a fork: the child leaves the parent's alone and opens its own.
  if (t_connection.connection && t_connection.process != getpid()) static_cast<void>(t_connection.connection.release());
  // Opening with create true makes the file when it is missing.
  if (!t_connection.connection || t_connection.generation != generation) {
    t_connection.connection.reset();
    t_connection.process = getpid();
    t_connection.connection = std::make_unique<Connection>(path, true);
    t_connection.generation = generation;
  }
  return *t_connection.connection;
}

namespace {

void Start_Path(const std::string& path) {
  ServiceState& state = State();
  std::lock_guard lock(state.mutex);
  // The first start, or a start on another file, sets the path; a repeated start on the same path
  // only adds to the count.
  if (state.starts++ == 0 || state.path != path) {
    state.path = path;
    ++state.generation;
  }
}
}  // namespace

void Back_Off(int attempt) {
  // The wait grows with the square of the attempt, capped at half a second: attempt 3 waits 90 ms,
  // attempt 8 would be 640 ms and waits 500.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * attempt * attempt, 500)));
}

std::string To_Db(std::string_view text) {
  return base::Ansi_To_Utf8(text);
}
std::string From_Db(std::string_view text) {
  return base::Utf8_To_Ansi(text);
}
std::string Key(std::string_view text) {
  return To_Db(base::Lower_1252(text));
}

int64_t Floor_Day(int64_t seconds) {
  // Rounds toward minus infinity: -1 gives day -1, since (1 + 86399) / 86400 is 1; -86400 also
  // gives -1, and 86399 gives 0.
  return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

COleDateTime Date_Of_Row(double saved, int64_t status) {
  COleDateTime date(saved);
  // The stored status is clamped into 0 to 2 before it becomes the date's status.
  date.SetStatus(static_cast<COleDateTime::DateTimeStatus>(std::clamp<int64_t>(status, 0, 2)));
  return date;
}
void Bind_All(Query& query, const std::vector<Binding>& bindings, int first) {
  for (size_t i = 0; i < bindings.size(); ++i) {
    // Placeholders are numbered from first; a search passes 2 when ?1 already holds the entry ID.
    const int index = first + static_cast<int>(i);
    if (const auto* number = std::get_if<int64_t>(&bindings[i])) {
      query.Bind(index, *number);
    } else {
      query.Bind(index, std::string_view(std::get<std::string>(bindings[i])));
    }
  }
}

// The entries that all criteria select: a FROM and WHERE clause, the expression of the entry's

bool Category_Exists(Connection& db, ULONG id) {
  Query query(db, "SELECT 1 FROM categories WHERE id = ?1");
  query.Bind(1, static_cast<int64_t>(id));
  return query.Step();
}

// ---- exceptions -----------------------------------------------------------------------------

VaultryException::~VaultryException() = default;

void VaultryException::Delete() {
  if (auto_delete_) delete this;
}

DBException::DBException(std::string description, int code) : description_(std::move(description)), code_(code) {}

MemoryException* MemoryException::Make() {
  static MemoryException shared;
  // The shared object is kept from deletion so that it can be thrown when no new one can be made.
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
    if (state.starts == 0) return;
    if (--state.starts == 0) {
      state.path.clear();
      ++state.generation;
    }
  }
  // Only this thread's connection is closed here; other threads replace theirs once the generation
  // has changed.
  if (t_connection.connection && t_connection.process != getpid()) static_cast<void>(t_connection.connection.release());
  t_connection.connection.reset();
}

void Vaultry::Compact_Database() {
  Guard([] {
    Connection& db = Current_Connection();
    // Runs outside Write because VACUUM cannot run inside a transaction; a busy file retries the
    // whole sequence, up to kWriteAttempts times.
    for (int attempt = 1;; ++attempt) {
      try {
        Write(db, [&] {
          Rebuild_Text_Indexes(db);
          return true;
        });
        db.Exec("VACUUM");
        // Copies the log into the file and empties the -wal file.
        db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return true;
      } catch (const SqliteError& error) {
        if (!Is_Busy(error) || attempt >= kWriteAttempts) throw;
      }
      Back_Off(attempt);
    }
  });
}

bool Vaultry::Check_Database(std::string& problem) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] { return vaultry::Check_Database(db, &problem); });
  });
}

}  // namespace vaultry
