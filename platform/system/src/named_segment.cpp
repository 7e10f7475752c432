#include "named_segment.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "durable_file.h"
#include "kernel_object.h"
#include "system/runtime_folder.h"

namespace sys {
namespace {

constexpr int kMaxHolders = 128;

struct Holder {
  int32_t pid;
  uint32_t handles;
  uint64_t start_time;
};

struct Header {
  uint32_t ready;    // set once the creator has set the segment up
  uint32_t removed;  // set under the guard when the last holder removed the name
  uint32_t kind;
  uint64_t data_size;
  pthread_mutex_t guard;
  Holder holders[kMaxHolders];
};

constexpr size_t kDataOffset = (sizeof(Header) + 63) & ~size_t{63};

Header* Header_Of(void* base) {
  return static_cast<Header*>(base);
}

std::string Shm_Name(const char* name) {
  std::string result = "/quillex-" + std::to_string(getuid()) + "-";
  for (const char* p = name; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '.') {
      result.push_back(static_cast<char>(c));
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      result += escape;
    }
  }
  if (result.size() > 240) {  // names are limited; keep a readable start and a hash of the rest
    result = result.substr(0, 200) + "#" + std::to_string(std::hash<std::string>()(result));
  }
  return result;
}

// Looked up again after a fork, as the child is another process.
uint64_t Own_Start_Time() {
  static thread_local int known_pid = 0;
  static thread_local uint64_t start_time = 0;
  if (known_pid != getpid()) {
    known_pid = getpid();
    start_time = Process_Start_Time(known_pid);
  }
  return start_time;
}

void Lock_Guard_Mutex(Header* header) {
  if (pthread_mutex_lock(&header->guard) == EOWNERDEAD) pthread_mutex_consistent(&header->guard);
}

void Set_Up_Header(Header* header, SegmentKind kind, size_t data_size) {
  header->kind = static_cast<uint32_t>(kind);
  header->data_size = data_size;
  header->removed = 0;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&header->guard, &attributes);
  pthread_mutexattr_destroy(&attributes);
  for (Holder& holder : header->holders) holder = Holder{0, 0, 0};
}

// Forgets holders that died; true when a live one remains.
bool Prune_Holders(Header* header) {
  bool live = false;
  for (Holder& holder : header->holders) {
    if (holder.pid == 0) continue;
    if (Is_Process_Alive(holder.pid, holder.start_time)) {
      live = true;
    } else {
      holder = Holder{0, 0, 0};
    }
  }
  return live;
}

void Add_Holder(Header* header) {
  Holder* free_slot = nullptr;
  for (Holder& holder : header->holders) {
    if (holder.pid == getpid() && holder.start_time == Own_Start_Time()) {
      ++holder.handles;
      return;
    }
    if (holder.pid == 0 && !free_slot) free_slot = &holder;
  }
  if (free_slot) *free_slot = Holder{getpid(), 1, Own_Start_Time()};
}

void Drop_Holder(Header* header) {
  for (Holder& holder : header->holders) {
    if (holder.pid == getpid() && holder.start_time == Own_Start_Time()) {
      if (--holder.handles == 0) holder = Holder{0, 0, 0};
      return;
    }
  }
}

void* Map(int fd, size_t length) {
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return base == MAP_FAILED ? nullptr : base;
}

}  // namespace

std::unique_ptr<NamedSegment> NamedSegment::Open(SegmentKind kind, const char* name, size_t data_size, bool create,
                                                 const std::function<void(void*)>& set_up, bool* existed) {
  *existed = false;
  std::unique_ptr<NamedSegment> segment(new NamedSegment());
  if (!name || !*name) {
    segment->length_ = kDataOffset + data_size;
    void* base = mmap(nullptr, segment->length_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    segment->base_ = base;
    Set_Up_Header(Header_Of(base), kind, data_size);
    set_up(segment->Data());
    Header_Of(base)->ready = 1;
    return segment;
  }
  segment->shm_name_ = Shm_Name(name);
  const char* shm_name = segment->shm_name_.c_str();
  // Opening and setting up are serialised by a lock on a file of the name, which the kernel
  // releases when its holder dies. So a segment that is not ready while the lock is held here
  // was left by a creator that died setting it up, and one being set up by a live process, even
  // a stopped one, is waited for rather than replaced.
  const std::string folder = Runtime_Folder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  File_Lock set_up_lock(folder + "/" + (segment->shm_name_.c_str() + 1) + ".lock");
  if (!set_up_lock.Held()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = create ? shm_open(shm_name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {  // this process creates it
      segment->length_ = kDataOffset + data_size;
      void* base = ftruncate(fd, static_cast<off_t>(segment->length_)) == 0 ? Map(fd, segment->length_) : nullptr;
      close(fd);
      if (!base) {
        shm_unlink(shm_name);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      segment->base_ = base;
      Header* header = Header_Of(base);
      Set_Up_Header(header, kind, data_size);
      set_up(segment->Data());
      Add_Holder(header);
      header->ready = 1;
      return segment;
    }
    if (create && errno != EEXIST) break;
    fd = shm_open(shm_name, O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == ENOENT && create) continue;  // removed meanwhile: try creating again
      SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
      return nullptr;
    }
    struct stat info {};
    const bool sized = fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) >= kDataOffset;
    void* head = sized ? Map(fd, kDataOffset) : nullptr;
    if (!head || !Header_Of(head)->ready ||
        static_cast<size_t>(info.st_size) < kDataOffset + Header_Of(head)->data_size) {
      // Its creator died while setting it up: nobody can use it, so it goes.
      if (head) munmap(head, kDataOffset);
      close(fd);
      shm_unlink(shm_name);
      if (create) continue;
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    Header* header = Header_Of(head);
    if (header->kind != static_cast<uint32_t>(kind)) {
      munmap(head, kDataOffset);
      close(fd);
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    segment->length_ = kDataOffset + header->data_size;
    munmap(head, kDataOffset);
    void* base = Map(fd, segment->length_);
    close(fd);
    if (!base) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    header = Header_Of(base);
    Lock_Guard_Mutex(header);
    if (header->removed) {  // its last holder just removed the name
      pthread_mutex_unlock(&header->guard);
      munmap(base, segment->length_);
      continue;
    }
    bool live = Prune_Holders(header);
    if (!live && !create) {  // left behind by processes that died: it does not exist
      pthread_mutex_unlock(&header->guard);
      munmap(base, segment->length_);
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (!live) set_up(static_cast<char*>(base) + kDataOffset);
    Add_Holder(header);
    pthread_mutex_unlock(&header->guard);
    segment->base_ = base;
    *existed = live;
    return segment;
  }
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

NamedSegment::~NamedSegment() {
  if (!base_) return;
  if (!shm_name_.empty()) {
    Header* header = Header_Of(base_);
    Lock_Guard_Mutex(header);
    Drop_Holder(header);
    if (!Prune_Holders(header)) {
      header->removed = 1;
      shm_unlink(shm_name_.c_str());
    }
    pthread_mutex_unlock(&header->guard);
  }
  munmap(base_, length_);
}

void* NamedSegment::Data() const {
  return static_cast<char*>(base_) + kDataOffset;
}

size_t NamedSegment::Data_Size() const {
  return length_ - kDataOffset;
}

void NamedSegment::With_Guard(const std::function<void()>& action) {
  Header* header = Header_Of(base_);
  Lock_Guard_Mutex(header);
  action();
  pthread_mutex_unlock(&header->guard);
}

}  // namespace sys
