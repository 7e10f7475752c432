#include "wordlight/user_files.h"

#include "system/sync.h"
#include "win/winuser.h"

namespace wordlight {

NamedMutexLock::NamedMutexLock(const char* name) : mutex_(CreateMutexA(nullptr, FALSE, name)) {}

NamedMutexLock::~NamedMutexLock() {
  if (mutex_) CloseHandle(mutex_);
}

bool NamedMutexLock::Acquire(uint32_t timeout_ms) {
  if (!mutex_) return false;
  // A mutex left by an owner that died is owned now all the same.
  const DWORD result = WaitForSingleObject(mutex_, timeout_ms);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void NamedMutexLock::Release() {
  if (mutex_) ReleaseMutex(mutex_);
}

void WindowMessageSink::Show_Exclamation(const std::string& text) {
  MessageBox(owner_, text.c_str(), kMessageCaption, MB_OK | MB_ICONEXCLAMATION);
}

std::string Save_Failure_Text(const std::string& text, const UserPaths& paths) {
  const std::string folder = paths.Get_User_Directory();
  std::string shown = text + "\nLocation: " + folder;
  if (paths.Get_Meg_Free_Disk_Space(folder) > 1)
    shown += "\nPlease make sure that you have write permissions to this location.";
  else
    shown +=
        "\nPlease make sure that you have write permissions to this location and that there is at least 1 "
        "Mbyte of free space!";
  return shown;
}

void Report_Save_Failure(const std::string& text, const UserPaths& paths, MessageSink& messages) {
  messages.Show_Exclamation(Save_Failure_Text(text, paths));
}

}  // namespace wordlight
