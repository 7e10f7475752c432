#pragma once
// What the parts of the service share: the current thread's connection, running an operation
// in a retried transaction with its failures turned into the service's exceptions, and the
// conversions between the service's Windows-1252 text and the file's UTF-8.

#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "vaultry/store.h"
#include "vaultry/vaultry.h"

namespace vaultry {

constexpr const char* kLocalMachine = "Local Machine";
constexpr int kWriteAttempts = 12;
constexpr int64_t kSecondsPerDay = 86400;

// A refusal of the service itself (unknown category, a move into its own subtree).
struct Refusal {
  std::string message;
};

// The calling thread's connection to the file the service was started on; opened on first use.
Connection& Current_Connection();

// Runs an operation, turning every failure into the exceptions callers expect.
template <class Work>
auto Guard(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const SqliteError& error) {
    if ((error.code & 0xFF) == SQLITE_NOMEM) throw MemoryException::Make();
    throw new DBException("The knowledge base reported an error: " + error.message + ".", error.code);
  } catch (const Refusal& refusal) {
    throw new DBException(refusal.message, 0);
  } catch (const std::bad_alloc&) {
    throw MemoryException::Make();
  }
}

void Back_Off(int attempt);

// Runs work in a transaction, committed at the end, retried whole while another connection
// holds the file.
template <class Work>
auto In_Transaction(Connection& db, Transaction::Kind kind, Work work) -> decltype(work()) {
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

std::string To_Db(std::string_view text);
std::string From_Db(std::string_view text);
// The folded form under which hosts and keywords are compared, as stored.
std::string Key(std::string_view text);
int64_t Floor_Day(int64_t seconds);
COleDateTime Date_Of_Row(double saved, int64_t status);

using Binding = std::variant<int64_t, std::string>;
void Bind_All(Query& query, const std::vector<Binding>& bindings, int first = 1);

bool Category_Exists(Connection& db, ULONG id);

}  // namespace vaultry
