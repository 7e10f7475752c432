#pragma once
// Opening things through the desktop. ShellExecuteA opens documents only: an address with a
// document scheme (http, https, ftp, mailto, file), or a local document or folder, is handed to
// xdg-open as an argument vector, never as a shell command. It never starts a program, since
// what it opens may come from data (an entry's address, a page): an executable file, a desktop
// launcher ("*.desktop") and any other scheme are refused. Starting a program is
// sys::Start_Program, for paths the system itself chose. When QUILLEX_SHELL_RECORD names a file, nothing is opened: each
// argument vector that would have been started is appended to that file as one line, its words
// separated by tabs (how headless tests see what would have been opened).

#include <string>

#include "base/windef.h"

// Results of ShellExecuteA at or below 32 are errors.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// operation is null or "open"; parameters are ignored; directory is where a relative path is
// looked for. Returns a value above 32 on success; SE_ERR_ACCESSDENIED for a program,
// SE_ERR_NOASSOC for an address of another scheme.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show_command);

namespace sys {

// Starts the program (a path the system chose, never one taken from data) with the parameters
// split into words as a command line is, in the folder given (or this process's). True when
// it started; the program runs on by itself.
bool Start_Program(const std::string& program, const std::string& parameters, const std::string& directory);

}  // namespace sys
