#include "system/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/strings.h"
#include "system/process.h"
#include "system/sync.h"

namespace {

constexpr INT_PTR kSuccess = 42;

HINSTANCE Result(INT_PTR value) {
  return reinterpret_cast<HINSTANCE>(value);
}

// "scheme:..." with a scheme of two or more letters (one letter would be a drive).
bool Has_Scheme(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

bool Record(const char* record_file, const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += (line.empty() ? "" : "\t") + argument;
  line += "\n";
  int fd = open(record_file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return written;
}

INT_PTR Start(const std::vector<std::string>& arguments, const std::string& directory) {
  if (const char* record_file = std::getenv("QUILLEX_SHELL_RECORD"); record_file && *record_file) {
    return Record(record_file, arguments) ? kSuccess : SE_ERR_ACCESSDENIED;
  }
  PROCESS_INFORMATION information{};
  // Opened things never read this process's input (a text-mode browser could wait on it forever).
  if (!sys::Create_Process(arguments, directory, &information, true)) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND  ? SE_ERR_NOASSOC
           : error == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED
                                          : SE_ERR_OOM;
  }
  // The opened program runs on by itself; closing the handles leaves it to be collected.
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
  return kSuccess;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  if (operation && *operation && base::Compare_No_Case(operation, "open") != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return Result(SE_ERR_NOASSOC);
  }
  std::string target = file ? file : "";
  if (target.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Result(SE_ERR_FNF);
  }
  std::string folder = directory ? directory : "";
  INT_PTR result;
  if (Has_Scheme(target)) {
    result = Start({"xdg-open", target}, folder);
  } else {
    std::string path = target.front() != '/' && !folder.empty() ? folder + "/" + target : target;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return Result(SE_ERR_FNF);
    }
    if (S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0) {
      std::vector<std::string> arguments = sys::Split_Command_Line(parameters ? parameters : "");
      char absolute[PATH_MAX];  // the program starts in its own working folder
      arguments.insert(arguments.begin(), realpath(path.c_str(), absolute) ? std::string(absolute) : path);
      result = Start(arguments, folder);
    } else {
      result = Start({"xdg-open", path}, folder);
    }
  }
  SetLastError(result > 32 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return Result(result);
}
