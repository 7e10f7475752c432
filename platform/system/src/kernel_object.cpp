/*
 * Keeps one mutex-guarded table mapping handles to shared kernel objects, and names a process by
 * its id together with its start time read from /proc. Handles are issued counting up by 4 from 4,
 * so null is never a valid handle and each value is given out once as the counter grows.
 */
#include "kernel_object.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "base/files.h"

namespace sys {
namespace {

std::mutex table_mutex;
std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> table;
uintptr_t next_handle = 4;

}  // namespace

HANDLE Add_Handle(std::shared_ptr<KernelObject> object) {
  std::lock_guard lock(table_mutex);
  uintptr_t handle = next_handle;
  next_handle += 4;
  table.emplace(handle, std::move(object));
  return reinterpret_cast<HANDLE>(handle);
}

// A copy of the shared pointer is returned, so the object lives while the caller uses it even if
// another thread closes the handle.
std::shared_ptr<KernelObject> Object_Of(HANDLE handle) {
  std::lock_guard lock(table_mutex);
  auto found = table.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second;
}

bool Remove_Handle(HANDLE handle) {
  // Declared before the lock so the object, possibly its last reference, is destroyed after the
  // lock is released.
  std::shared_ptr<KernelObject> object;  // released outside the lock
  std::lock_guard lock(table_mutex);
  auto found = table.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.end()) return false;
  object = std::move(found->second);
  table.erase(found);
  return true;
}

uint64_t Process_Start_Time(int pid) {
  if (pid <= 0) return 0;
  std::optional<std::string> stat = base::Read_Whole_File("/proc/" + std::to_string(pid) + "/stat", false);
  if (!stat) return 0;
  // The command name in parentheses may hold spaces; the fields after it are plain numbers.
  size_t close = stat->rfind(')');
  if (close == std::string::npos) return 0;
  size_t position = close + 1;
  // position starts at the space before field 3; each find moves one field on, so after 19 steps
  // it is the space before field 22, the start time.
  for (int field = 3; field < 22; ++field) {
    position = stat->find(' ', position + 1);
    if (position == std::string::npos) return 0;
  }
  // close + 2 is the state character, field 3.
  if ((*stat)[close + 2] == 'Z') return 0;  // a zombie has died already
  return std::strtoull(stat->c_str() + position + 1, nullptr, 10);
}

bool Is_Process_Alive(int pid, uint64_t start_time) {
  // A start time of 0 never counts as alive, so an unknown process cannot match a missing one,
  // which also reads as 0.
  return start_time != 0 && Process_Start_Time(pid) == start_time;
}

}  // namespace sys
