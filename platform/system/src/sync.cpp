/*
 * Maps Windows-style waiting, named mutexes, semaphores, shared-memory sections, critical sections
 * and process identity onto POSIX calls. Open_Object puts each named object in a NamedSegment,
 * wraps it in a KernelObject subclass and registers it under a handle. Later calls find it again
 * through sys::Object_Of or sys::Object_Of_Kind. The lock or counter lives inside the segment, so
 * every process that opens the same name shares it. Mapped views are kept in a process-wide
 * multimap that holds the section object until UnmapViewOfFile.
 */
#include "system/sync.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "kernel_object.h"
#include "named_segment.h"

namespace {

using sys::KernelObject;
using sys::NamedSegment;
using sys::SegmentKind;

// Builds an absolute monotonic deadline and carries whole seconds out of the nanosecond sum.
// Example: now at 5 s + 900000000 ns with 1500 ms gives 1400000000 ns, so seconds become 5 + 1 + 1
// = 7 and nanoseconds 400000000.
timespec Deadline_After(DWORD milliseconds) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long nanoseconds = now.tv_nsec + static_cast<long long>(milliseconds % 1000) * 1000000;
  now.tv_sec += static_cast<time_t>(milliseconds / 1000 + nanoseconds / 1000000000);
  now.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  return now;
}

class MutexObject : public KernelObject {
 public:
  explicit MutexObject(std::unique_ptr<NamedSegment> segment) : segment_(std::move(segment)) {}

  // Initialises the mutex in place. Process-shared lets other processes that map the segment use
  // it. Robust makes a dead owner show up as EOWNERDEAD rather than a lock held forever. Recursive
  // lets the owning thread lock it again. With owned set, the calling thread takes it at once.
  static void Set_Up(void* data, bool owned) {
    auto* mutex = static_cast<pthread_mutex_t*>(data);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (owned) pthread_mutex_lock(mutex);
  }

  // INFINITE blocks, 0 only tries, and any other value waits until a monotonic deadline. On
  // EOWNERDEAD the lock has been acquired from a dead owner; marking it consistent keeps it
  // usable, and the caller gets WAIT_ABANDONED while holding it. EBUSY comes from the try and
  // ETIMEDOUT from the timed lock; both become WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds) override {
    int result;
    if (milliseconds == INFINITE) {
      result = pthread_mutex_lock(Mutex());
    } else if (milliseconds == 0) {
      result = pthread_mutex_trylock(Mutex());
    } else {
      timespec deadline = Deadline_After(milliseconds);
      result = pthread_mutex_clocklock(Mutex(), CLOCK_MONOTONIC, &deadline);
    }
    switch (result) {
      case 0:
        return WAIT_OBJECT_0;
      case EOWNERDEAD:
        pthread_mutex_consistent(Mutex());
        return WAIT_ABANDONED;
      case EBUSY:
      case ETIMEDOUT:
        return WAIT_TIMEOUT;
      default:
        return WAIT_FAILED;
    }
  }

  bool Release() { return pthread_mutex_unlock(Mutex()) == 0; }

 private:
  pthread_mutex_t* Mutex() const { return static_cast<pthread_mutex_t*>(segment_->Data()); }
  std::unique_ptr<NamedSegment> segment_;
};

// The maximum sits beside the counter in shared memory, so a process that only opens the name
// still enforces the creator's limit.
struct SemaphoreData {
  sem_t semaphore;
  LONG maximum;
};

class SemaphoreObject : public KernelObject {
 public:
  explicit SemaphoreObject(std::unique_ptr<NamedSegment> segment) : segment_(std::move(segment)) {}

  // Uses the same timeout choices as the mutex. A signal interruption repeats the call, with the
  // deadline counted again from now.
  DWORD Wait(DWORD milliseconds) override {
    for (;;) {
      int result;
      if (milliseconds == INFINITE) {
        result = sem_wait(&Data()->semaphore);
      } else if (milliseconds == 0) {
        result = sem_trywait(&Data()->semaphore);
      } else {
        timespec deadline = Deadline_After(milliseconds);
        result = sem_clockwait(&Data()->semaphore, CLOCK_MONOTONIC, &deadline);
      }
      if (result == 0) return WAIT_OBJECT_0;
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == ETIMEDOUT ? WAIT_TIMEOUT : WAIT_FAILED;
    }
  }

  // Writes the current count to previous even when the release is refused. It posts only for a
  // positive count that fits under the maximum. Example: with maximum 5 and value 3, a count of 2
  // posts twice and a count of 3 is refused. The read, the check and the posts all run inside
  // segment_->With_Guard.
  bool Release(LONG count, LONG* previous) {
    bool released = false;
    segment_->With_Guard([&] {
      int value = 0;
      sem_getvalue(&Data()->semaphore, &value);
      if (previous) *previous = value;
      if (count <= 0 || count > Data()->maximum - value) return;
      for (LONG i = 0; i < count; ++i) sem_post(&Data()->semaphore);
      released = true;
    });
    return released;
  }

 private:
  SemaphoreData* Data() const { return static_cast<SemaphoreData*>(segment_->Data()); }
  std::unique_ptr<NamedSegment> segment_;
};

class SectionObject : public KernelObject {
 public:
  explicit SectionObject(std::unique_ptr<NamedSegment> segment) : segment_(std::move(segment)) {}
  // A section is memory, not something to wait on, so a wait on it always fails.
  DWORD Wait(DWORD) override { return WAIT_FAILED; }
  void* Data() const { return segment_->Data(); }

 private:
  std::unique_ptr<NamedSegment> segment_;
};

// Opens or creates a named object and hands out a handle, setting GetLastError as the
// creating functions do.
template <class Object>
HANDLE Open_Object(SegmentKind kind, LPCSTR name, size_t data_size, bool create,
                   const std::function<void(void*)>& set_up) {
  // On success the last error tells whether the name already existed; the peer process uses this
  // to detect that it is a second copy. On failure null comes back and the last error is whatever
  // NamedSegment::Open left.
  bool existed = false;
  std::unique_ptr<NamedSegment> segment = NamedSegment::Open(kind, name, data_size, create, set_up, &existed);
  if (!segment) return nullptr;
  HANDLE handle = sys::Add_Handle(std::make_shared<Object>(std::move(segment)));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Views of sections, each keeping its section alive.
std::mutex views_mutex;
// A multimap because every MapViewOfFile of one section returns the same address. Each map adds
// one entry and each unmap removes one.
std::multimap<const void*, std::shared_ptr<SectionObject>> views;

}  // namespace

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  std::shared_ptr<KernelObject> found = sys::Object_Of(object);
  return found ? found->Wait(milliseconds) : WAIT_FAILED;
}

BOOL CloseHandle(HANDLE object) {
  if (sys::Remove_Handle(object)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  return Open_Object<MutexObject>(SegmentKind::kMutex, name, sizeof(pthread_mutex_t), true,
                                  [&](void* data) { MutexObject::Set_Up(data, initial_owner); });
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Open_Object<MutexObject>(SegmentKind::kMutex, name, sizeof(pthread_mutex_t), false,
                                  [](void* data) { MutexObject::Set_Up(data, false); });
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = sys::Object_Of_Kind<MutexObject>(mutex);
  if (!object) return FALSE;
  if (object->Release()) return TRUE;
  SetLastError(ERROR_NOT_OWNER);
  return FALSE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initial_count, LONG maximum_count, LPCSTR name) {
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Open_Object<SemaphoreObject>(SegmentKind::kSemaphore, name, sizeof(SemaphoreData), true, [&](void* data) {
    auto* semaphore = static_cast<SemaphoreData*>(data);
    sem_init(&semaphore->semaphore, 1, static_cast<unsigned>(initial_count));
    semaphore->maximum = maximum_count;
  });
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Open_Object<SemaphoreObject>(SegmentKind::kSemaphore, name, sizeof(SemaphoreData), false, [](void*) {});
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LPLONG previous_count) {
  auto object = sys::Object_Of_Kind<SemaphoreObject>(semaphore);
  if (!object) return FALSE;
  if (object->Release(release_count, previous_count)) return TRUE;
  // Release refuses for two reasons, and the sign of the count tells which error to report.
  SetLastError(release_count <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
  return FALSE;
}

// Only memory not backed by a file is supported. The two halves are joined: high 1 and low 16 give
// 4294967312 bytes. A new section is zero-filled by set_up.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD, DWORD size_high, DWORD size_low, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  size_t size = (static_cast<size_t>(size_high) << 32) | size_low;
  if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Open_Object<SectionObject>(SegmentKind::kSection, name, size, true,
                                    [size](void* data) { std::memset(data, 0, size); });
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Open_Object<SectionObject>(SegmentKind::kSection, name, 0, false, [](void*) {});
}

// Access and length are ignored and only offset zero is accepted. The stored entry keeps the
// section alive after CloseHandle on the mapping.
LPVOID MapViewOfFile(HANDLE mapping, DWORD, DWORD offset_high, DWORD offset_low, size_t) {
  auto section = sys::Object_Of_Kind<SectionObject>(mapping);
  if (!section) return nullptr;
  if (offset_high || offset_low) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard lock(views_mutex);
  views.emplace(section->Data(), section);
  return section->Data();
}

// Removes one view entry for the address. An address with no entry fails with
// ERROR_INVALID_PARAMETER.
BOOL UnmapViewOfFile(LPCVOID view) {
  std::shared_ptr<SectionObject> section;  // released outside the lock
  std::lock_guard lock(views_mutex);
  auto found = views.find(view);
  if (found == views.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  section = std::move(found->second);
  views.erase(found);
  return TRUE;
}

// The lock pointer holds a heap recursive_mutex, so one thread may enter repeatedly. It must be
// initialised before any other call; DeleteCriticalSection frees it and clears the pointer.
void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->lock = new std::recursive_mutex();
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->lock)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex*>(section->lock)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete static_cast<std::recursive_mutex*>(section->lock);
  section->lock = nullptr;
}

DWORD GetCurrentProcessId() {
  return static_cast<DWORD>(getpid());
}

DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(gettid());
}
