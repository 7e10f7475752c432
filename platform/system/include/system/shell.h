#pragma once
// Opening things through the desktop: a program is run with its parameters, and a URL, a
// "mailto:" address, a document or a folder is handed to xdg-open, always as an argument vector,
// never as a shell command. When QUILLEX_SHELL_RECORD names a file, nothing is opened: each
// argument vector that would have been started is appended to that file as one line, its words
// separated by tabs (how headless tests see what would have been opened).

#include "base/windef.h"

// Results of ShellExecuteA at or below 32 are errors.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// operation is null or "open"; parameters are split into words for a program and ignored
// otherwise; directory is the program's working folder. Returns a value above 32 on success.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show_command);
