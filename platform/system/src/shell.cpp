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

// The scheme of "scheme:...", in lower case, when it has two or more characters (one letter
// would be a drive); empty otherwise.
std::string Scheme_Of(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return std::string();
  for (size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return std::string();
  }
  return base::Ascii_Lower(text.substr(0, colon));
}

int Hex_Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a "file:" address ("file:///p", "file://localhost/p", "file:/p"), with
// %XX escapes decoded; empty for another host or a bad escape.
std::string File_Url_Path(const std::string& url) {
  std::string rest = url.substr(5);
  if (rest.starts_with("//")) {
    const size_t slash = rest.find('/', 2);
    const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!host.empty() && base::Ascii_Lower(host) != "localhost") return std::string();
    rest = slash == std::string::npos ? std::string("/") : rest.substr(slash);
  }
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '?' || rest[i] == '#') break;
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    const int high = i + 2 < rest.size() ? Hex_Digit(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? Hex_Digit(rest[i + 2]) : -1;
    const int value = high < 0 || low < 0 ? 0 : high * 16 + low;
    if (value == 0) return std::string();  // a bad escape, or a NUL that would cut the path
    path.push_back(static_cast<char>(value));
    i += 2;
  }
  return path;
}

// A local document or folder may be opened: not a program, not a desktop launcher.
INT_PTR Check_Document(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return SE_ERR_FNF;
  if (S_ISDIR(info.st_mode)) return 0;
  const bool executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  if (!S_ISREG(info.st_mode) || executable || base::Ascii_Lower(path).ends_with(".desktop")) return SE_ERR_ACCESSDENIED;
  return 0;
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

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
  if (operation && *operation && base::Compare_No_Case(operation, "open") != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return Result(SE_ERR_NOASSOC);
  }
  const std::string target = file ? file : "";
  const std::string folder = directory ? directory : "";
  const std::string scheme = Scheme_Of(target);
  INT_PTR refused = 0;
  std::string opened = target;
  if (target.empty()) {
    refused = SE_ERR_FNF;
  } else if (scheme == "file") {
    refused = Check_Document(File_Url_Path(target));
  } else if (scheme.empty()) {
    opened = target.front() != '/' && !folder.empty() ? folder + "/" + target : target;
    refused = Check_Document(opened);
  } else if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto") {
    refused = SE_ERR_NOASSOC;
  }
  if (refused) {
    SetLastError(refused == SE_ERR_FNF ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return Result(refused);
  }
  const INT_PTR result = Start({"xdg-open", opened}, folder);
  SetLastError(result > 32 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return Result(result);
}

namespace sys {

bool Start_Program(const std::string& program, const std::string& parameters, const std::string& directory) {
  std::vector<std::string> arguments = Split_Command_Line(parameters);
  char absolute[PATH_MAX];  // the program starts in its own working folder
  arguments.insert(arguments.begin(), realpath(program.c_str(), absolute) ? std::string(absolute) : program);
  const bool started = Start(arguments, directory) > 32;
  SetLastError(started ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return started;
}

}  // namespace sys
