#pragma once
// The process's table of kernel object handles. Handles are small numbers, so a stale or
// made-up handle is recognised instead of being followed.

#include <memory>

#include "base/windef.h"

namespace sys {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED.
  virtual DWORD Wait(DWORD milliseconds) = 0;
};

HANDLE Add_Handle(std::shared_ptr<KernelObject> object);
// Null (and ERROR_INVALID_HANDLE) for a handle that is not open.
std::shared_ptr<KernelObject> Object_Of(HANDLE handle);
// The object of the wanted kind, or null with ERROR_INVALID_HANDLE.
template <class Kind>
std::shared_ptr<Kind> Object_Of_Kind(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<Kind>(Object_Of(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}
bool Remove_Handle(HANDLE handle);

// Starting time of a process in clock ticks since boot, 0 when the process does not exist:
// with the process id it names one process even after its id is reused.
uint64_t Process_Start_Time(int pid);
bool Is_Process_Alive(int pid, uint64_t start_time);

}  // namespace sys
