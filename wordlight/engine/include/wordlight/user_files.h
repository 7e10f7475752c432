#pragma once
// What the add-on needs to keep its per-user files: where they are, the cross-process locks
// that guard the shared ones, and where a failed save is reported. The storage-locations
// service, the named mutexes and the message box stand behind these small interfaces.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/windef.h"

namespace wordlight {

// The names of the cross-process locks and how long a read or write waits for one.
inline constexpr const char* kDictFileMutexName = "WordlightDictFileSynchro";
inline constexpr const char* kPreferencesFileMutexName = "WordlightPreferencesFileSynchro";
inline constexpr uint32_t kFileLockWaitMs = 10000;

// A cross-process lock around every read and write of one file.
class FileLock {
 public:
  virtual ~FileLock() = default;
  // True when the lock is owned within the wait; a lock left by an owner that died counts
  // as owned.
  virtual bool Acquire(uint32_t timeout_ms) = 0;
  virtual void Release() = 0;
};

// Owns a FileLock for one scope when the wait succeeds.
class FileLockHolder {
 public:
  FileLockHolder(FileLock& lock, uint32_t timeout_ms) : lock_(lock), owned_(lock.Acquire(timeout_ms)) {}
  ~FileLockHolder() {
    if (owned_) lock_.Release();
  }
  FileLockHolder(const FileLockHolder&) = delete;
  FileLockHolder& operator=(const FileLockHolder&) = delete;
  bool Owned() const { return owned_; }

 private:
  FileLock& lock_;
  bool owned_;
};

// A lock shared by the threads of one process only: for tests, and for a process that is the
// only user of its files.
class ProcessFileLock : public FileLock {
 public:
  bool Acquire(uint32_t timeout_ms) override { return mutex_.try_lock_for(std::chrono::milliseconds(timeout_ms)); }
  void Release() override { mutex_.unlock(); }

 private:
  std::timed_mutex mutex_;
};

// The lock of a named system mutex, shared by every process that opens the same name. The
// mutex is created (or opened, when another process made it) without being owned, and kept
// for the object's lifetime.
class NamedMutexLock : public FileLock {
 public:
  explicit NamedMutexLock(const char* name);
  ~NamedMutexLock() override;
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;
  bool Acquire(uint32_t timeout_ms) override;
  void Release() override;

 private:
  HANDLE mutex_;
};

// Where the current user's files live.
class UserPaths {
 public:
  virtual ~UserPaths() = default;
  virtual std::string Get_User_Directory() const = 0;
  virtual std::string Get_User_Preferences_File() const = 0;
  virtual std::string Get_User_Dictionaries_File() const = 0;
  virtual std::string Get_User_UI_State_File() const = 0;
  // Free space, in whole megabytes, of the disk that holds the path.
  virtual uint32_t Get_Meg_Free_Disk_Space(const std::string& path) const = 0;
};

// The paths of the storage-locations service, for the module of the given instance.
class DirFilePaths : public UserPaths {
 public:
  explicit DirFilePaths(HINSTANCE instance = nullptr) : instance_(instance) {}
  std::string Get_User_Directory() const override;
  std::string Get_User_Preferences_File() const override;
  std::string Get_User_Dictionaries_File() const override;
  std::string Get_User_UI_State_File() const override;
  uint32_t Get_Meg_Free_Disk_Space(const std::string& path) const override;

 private:
  HINSTANCE instance_;
};

// Shows a message box with the exclamation icon and an OK button.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show_Exclamation(const std::string& text) = 0;
};

// Shows the box through the window system, owned by a window (or none).
class WindowMessageSink : public MessageSink {
 public:
  explicit WindowMessageSink(HWND owner = nullptr) : owner_(owner) {}
  void Show_Exclamation(const std::string& text) override;

 private:
  HWND owner_;
};

// The caption of the add-on's message boxes.
inline constexpr const char* kMessageCaption = "Quillex";

// The text shown when a file could not be saved: the given text, the user's folder, and a
// hint that depends on the free space there.
std::string Save_Failure_Text(const std::string& text, const UserPaths& paths);

// Shows Save_Failure_Text as an exclamation message box.
void Report_Save_Failure(const std::string& text, const UserPaths& paths, MessageSink& messages);

}  // namespace wordlight
