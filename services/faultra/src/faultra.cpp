/*
 * Turns a caller's message and an optional service exception into one text, disposes of the
 * exception, and hands the text with the fixed caption to a replaceable message-box sink. Both
 * Handle_DAO_Error overloads go through Show, which builds the text before calling Delete, because
 * the description must be read while the exception still exists. The sink is process-wide state
 * behind a mutex, and Set_Message_Box_Sink swaps it and returns the previous one.
 */
#include "faultra/faultra.h"

#include "win/winuser.h"

#include <mutex>
#include <utility>

namespace faultra {
namespace {

std::mutex& Sink_Mutex() {
  static std::mutex mutex;
  return mutex;
}

// A function-local static, so it is built on first use; until replaced, it shows a stop-icon box
// with an OK button through MessageBoxA.
MessageBoxSink& Sink() {
  static MessageBoxSink sink = [](const std::string& text, const std::string& caption) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
  };
  return sink;
}

void Show(const char* message, vaultry::VaultryException* exception) {
  const std::string text = Make_Error_Text(message, exception);
  if (exception) exception->Delete();
  // The sink is copied under the lock and called after the lock is released. A sink that calls
  // Set_Message_Box_Sink therefore does not block on the non-recursive mutex.
  MessageBoxSink sink;
  {
    std::lock_guard lock(Sink_Mutex());
    sink = Sink();
  }
  if (sink) sink(text, kErrorCaption);
}

}  // namespace

std::string Make_Error_Text(const char* message, const vaultry::VaultryException* exception) {
  // A null message counts as empty. For example, message "Failed to save!" with description "Disk
  // full." gives "Failed to save!\n\nDisk full.", and a null message gives just "Disk full.".
  std::string text = message ? message : "";
  if (exception) {
    const std::string description = exception->Get_Description();
    // The memory variants of the callers' messages already tell it.
    if (!description.empty() && !dynamic_cast<const vaultry::MemoryException*>(exception)) {
      if (!text.empty()) text += "\n\n";
      text += description;
    }
  }
  return text;
}

void Handle_DAO_Error(const char* message, vaultry::DBException* exception) {
  Show(message, exception);
}

void Handle_DAO_Error(const char* message, vaultry::MemoryException* exception) {
  Show(message, exception);
}

MessageBoxSink Set_Message_Box_Sink(MessageBoxSink sink) {
  std::lock_guard lock(Sink_Mutex());
  // std::exchange stores the new sink and returns the old one. Passing an empty sink makes Show
  // display nothing.
  return std::exchange(Sink(), std::move(sink));
}

}  // namespace faultra
