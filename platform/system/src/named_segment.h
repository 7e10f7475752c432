#pragma once
// A block of shared memory holding one kernel object: a header with a robust guard mutex and
// the table of live processes that hold the object, then the object's own data. Named blocks
// live in POSIX shared memory under a per-user name; unnamed ones in anonymous shared memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/windef.h"

namespace sys {

enum class SegmentKind : uint32_t { kMutex = 1, kSemaphore = 2, kSection = 3 };

class NamedSegment {
 public:
  // Opens (create: or creates) the segment. set_up prepares the data of a segment that is new
  // or that no live process holds any more (without create, such a segment is not found).
  // Null with GetLastError set on failure; *existed tells whether a live process held it.
  static std::unique_ptr<NamedSegment> Open(SegmentKind kind, const char* name, size_t data_size, bool create,
                                            const std::function<void(void* data)>& set_up, bool* existed);
  ~NamedSegment();
  NamedSegment(const NamedSegment&) = delete;
  NamedSegment& operator=(const NamedSegment&) = delete;

  void* Data() const;
  size_t Data_Size() const;
  // Runs action while holding the segment's guard mutex.
  void With_Guard(const std::function<void()>& action);

 private:
  NamedSegment() = default;
  void* base_ = nullptr;
  size_t length_ = 0;
  std::string shm_name_;  // empty for an unnamed segment
};

}  // namespace sys
