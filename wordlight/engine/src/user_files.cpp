/*
 * Wraps a Win32 named mutex for locking across processes. Resolves the user's folder and files
 * through a DirFileManager that is built afresh for each call from the stored instance. Turns a
 * save failure into an exclamation box that names the folder and, when disk space is short, also
 * asks for free space.
 */
#include "wordlight/user_files.h"

#include "sitekeep/dir_file_manager.h"
#include "system/sync.h"
#include "win/winuser.h"

namespace wordlight {

// If CreateMutexA fails, mutex_ stays null, so Acquire returns false and the other members do
// nothing.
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

// ReleaseMutex fails for a thread that does not own the mutex, so this only has an effect after a
// successful Acquire on the same thread.
void NamedMutexLock::Release() {
  if (mutex_) ReleaseMutex(mutex_);
}

std::string DirFilePaths::Get_User_Directory() const {
  return sitekeep::DirFileManager(instance_).Get_User_Directory();
}
std::string DirFilePaths::Get_User_Preferences_File() const {
  return sitekeep::DirFileManager(instance_).Get_User_Preferences_File();
}
std::string DirFilePaths::Get_User_Dictionaries_File() const {
  return sitekeep::DirFileManager(instance_).Get_User_Dictionaries_File();
}
std::string DirFilePaths::Get_User_UI_State_File() const {
  return sitekeep::DirFileManager(instance_).Get_User_UI_State_File();
}
uint32_t DirFilePaths::Get_Meg_Free_Disk_Space(const std::string& path) const {
  return sitekeep::DirFileManager::Get_Meg_Free_Disk_Space(path.c_str());
}

void WindowMessageSink::Show_Exclamation(const std::string& text) {
  MessageBox(owner_, text.c_str(), kMessageCaption, MB_OK | MB_ICONEXCLAMATION);
}

std::string Save_Failure_Text(const std::string& text, const UserPaths& paths) {
  const std::string folder = paths.Get_User_Directory();
  std::string shown = text + "\nLocation: " + folder;
  // A free-space figure of 1 MB or less for the user folder adds the request for free space. For
  // example, 0 MB gives the longer text and 2 MB gives the shorter one.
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
