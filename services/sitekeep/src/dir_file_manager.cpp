/*
 * Works out where a user's data and configuration folders and the installation folder are, from
 * environment variables, then the home directory, then the loaded library's location. Every getter
 * recomputes its path on each call, so changes to the environment take effect right away.
 * Init_Storage_For_Current_User needs the folders before the initial files, and the files before
 * the database is prepared. The free-space query walks up to the nearest existing folder before
 * asking the file system.
 */
#include "sitekeep/dir_file_manager.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include "base/files.h"
#include "vaultry/store.h"

namespace sitekeep {
namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one both come back as "" and are treated alike.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// When HOME is empty, the password-database entry of the real user ID is used; the result is ""
// when both fail.
std::string Home() {
  std::string home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* user = getpwuid(getuid())) home = user->pw_dir;
  }
  return home;
}

// $QUILLEX_HOME, else the XDG folder (an absolute $variable, else HOME + fallback) + "/quillex".
std::string User_Folder(const char* xdg_variable, const char* fallback) {
  // QUILLEX_HOME is returned as is, with no "/quillex" added, so data and config then share one
  // folder. With XDG_DATA_HOME unset and HOME=/home/a, the result is
  // "/home/a/.local/share/quillex".
  const std::string home = Environment("QUILLEX_HOME");
  if (!home.empty()) return home;
  std::string base = Environment(xdg_variable);
  if (base.empty() || base[0] != '/') base = Home() + fallback;
  return base + "/quillex";
}

bool Make_Folder(const std::string& folder) {
  // The access check also rejects a folder that already exists but that the user cannot write to
  // or enter.
  return base::Make_Private_Folders(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// Copies the installation's first file when the user has none yet.
bool Provide_Initial_File(const fs::path& initial, const fs::path& user_file) {
  std::error_code error;
  // The user's file is never overwritten. A missing installation file is not an error: the
  // knowledge-base file is then left for Prepare_Database to create.
  if (fs::exists(user_file, error) || !fs::is_regular_file(initial, error)) return true;
  const std::optional<std::string> bytes = base::Read_Whole_File(initial.string());
  // A failed read fails the whole step, and a copied file gets mode 0600.
  return bytes && base::Write_File_Atomically(user_file.string(), *bytes, 0600);
}

// Its address gives dladdr a symbol inside this library, so the lookup names this shared object
// rather than the main program.
void Anchor() {}

}  // namespace

DirFileManager::DirFileManager(HINSTANCE instance) : instance_(instance) {}

bool DirFileManager::Init_Storage_For_Current_User() const {
  // Short-circuit order: the config folder is not tried when the data folder fails.
  if (!Make_Folder(Get_User_Directory()) || !Make_Folder(Get_User_Config_Directory())) return false;
  const fs::path base = Get_Base_Directory();
  if (!Provide_Initial_File(base / "init.DUriv", Get_User_KB_File())) return false;
  if (!Provide_Initial_File(base / "init.Dictionaries", Get_User_Dictionaries_File())) return false;
  // The error description is discarded; callers only get true or false.
  return vaultry::Prepare_Database(Get_User_KB_File(), nullptr);
}

std::vector<std::string> DirFileManager::Get_Folders_Open_To_Others() const {
  std::vector<std::string> open;
  // With QUILLEX_HOME set, both folders are the same path, and the find keeps it from being listed
  // twice.
  for (const std::string& folder : {Get_User_Directory(), Get_User_Config_Directory()})
    if (base::Is_Open_To_Others(folder) && std::find(open.begin(), open.end(), folder) == open.end())
      open.push_back(folder);
  return open;
}

std::string DirFileManager::Get_User_Directory() const {
  return User_Folder("XDG_DATA_HOME", "/.local/share");
}

std::string DirFileManager::Get_User_Config_Directory() const {
  return User_Folder("XDG_CONFIG_HOME", "/.config");
}

std::string DirFileManager::Get_User_KB_File() const {
  return Get_User_Directory() + "/knowledge.DUriv";
}

std::string DirFileManager::Get_User_Preferences_File() const {
  return Get_User_Config_Directory() + "/wordlight.preferences";
}

std::string DirFileManager::Get_User_Dictionaries_File() const {
  return Get_User_Directory() + "/user.Dictionaries";
}

std::string DirFileManager::Get_User_UI_State_File() const {
  return Get_User_Config_Directory() + "/wordlight.uistate";
}

std::string DirFileManager::Get_Base_Directory() const {
  std::string folder = Environment("QUILLEX_INSTALL_DIR");
  if (!folder.empty()) return folder;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Anchor), &info) != 0 && info.dli_fname) {
    std::error_code error;
    // dli_fname may be relative, so it is made canonical before its parent folder is taken.
    const fs::path module = fs::canonical(info.dli_fname, error);
    if (!error) return module.parent_path().string();
  }
  std::error_code error;
  // Falls back to the running program's folder, and to "." when even that cannot be read.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : program.parent_path().string();
}

std::string DirFileManager::Get_KB_Explorer() {
  return Get_Base_Directory() + "/cellarist";
}

std::string DirFileManager::Get_Browser_Help() const {
  return Get_Base_Directory() + "/help/wordlight.html";
}

DWORD DirFileManager::Get_Meg_Free_Disk_Space(const char* path) {
  if (!path || !*path) return 0;
  fs::path existing = path;
  std::error_code error;
  // For "/tmp/x/a/b.DUriv" where only "/tmp/x" exists, the loop stops at "/tmp/x". The root is its
  // own parent, which ends the loop. A relative path with no existing part walks up to an empty
  // path, and the result is 0.
  while (!existing.empty() && !fs::exists(existing, error)) {
    if (existing == existing.parent_path()) break;
    existing = existing.parent_path();
  }
  struct statvfs disk {};
  if (existing.empty() || statvfs(existing.c_str(), &disk) != 0) return 0;
  const unsigned long long megabytes =
      static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize / (1024ull * 1024ull);
  // Clamps to the largest DWORD instead of letting the value wrap.
  return static_cast<DWORD>(std::min<unsigned long long>(megabytes, std::numeric_limits<DWORD>::max()));
}

void Show_Splash(UINT /*bitmap_id*/, HINSTANCE /*instance*/) {}

void Hide_Splash(UINT /*delay_ms*/) {}

}  // namespace sitekeep
