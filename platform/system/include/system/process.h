#pragma once
// Processes: started from an argument vector (never through a shell), waited on with
// WaitForSingleObject and a timeout, with their exit codes.

#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // waits like the process
  DWORD dwProcessId;
  DWORD dwThreadId;
};

constexpr DWORD STILL_ACTIVE = 259;

// Starts application (null: the first word of command_line, looked up in PATH) with the words
// of command_line as its argument vector, split as the system splits command lines (see
// sys::Split_Command_Line). environment, when given, is a block of "NAME=value" texts each
// ended by a zero, the block ended by another zero. Both handles must be closed.
BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_security,
                    LPSECURITY_ATTRIBUTES thread_security, BOOL inherit_handles, DWORD flags, LPVOID environment,
                    LPCSTR directory, STARTUPINFOA* startup, PROCESS_INFORMATION* information);
// STILL_ACTIVE while the process runs; a process ended by a signal reports 128 + the signal.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
BOOL TerminateProcess(HANDLE process, UINT exit_code);

namespace sys {
// Splits a command line into words: white space separates words, double quotes group, and
// backslashes are literal except before a quote (2n backslashes and a quote: n backslashes and
// a grouping quote; 2n+1: n backslashes and a literal quote).
std::vector<std::string> Split_Command_Line(std::string_view command_line);
// Starts a program from an argument vector (argv[0] looked up in PATH when it has no slash);
// directory may be empty. Fills information as CreateProcessA does. input_from_null gives the
// program an empty standard input instead of this process's.
bool Create_Process(const std::vector<std::string>& arguments, const std::string& directory,
                    PROCESS_INFORMATION* information, bool input_from_null = false);
}  // namespace sys
