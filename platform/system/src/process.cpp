/*
 * Emulates Win32 process creation on top of posix_spawn. Spawn builds argv and envp, starts the
 * child and wraps its pid in one ProcessObject that is registered under two handles. ProcessObject
 * waits on a pidfd with poll and reaps with waitpid under its mutex, so the exit status is
 * collected once and then cached. Terminate records the exit code to report before it sends
 * SIGKILL. Split_Command_Line turns a single command-line string into argument words using
 * backslash-and-quote rules.
 */
#include "system/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "kernel_object.h"
#include "system/sync.h"

extern char** environ;

namespace {

// Maps a posix_spawn errno to the closest Win32 code; any errno not listed is reported as out of
// memory.
DWORD Error_Of_Spawn(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    default:
      return ERROR_NOT_ENOUGH_MEMORY;
  }
}

class ProcessObject : public sys::KernelObject {
 public:
  // The pidfd becomes readable when the process ends. If pidfd_open fails, it holds -1: timed
  // waits then fail, but INFINITE still works through a blocking waitpid.
  explicit ProcessObject(pid_t pid) : pid_(pid), pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

  ~ProcessObject() override {
    if (pidfd_ >= 0) close(pidfd_);
    // The pid stays reserved for this child until it is reaped, so the detached waitpid cannot
    // collect another process.
    if (!Reap(false)) {
      pid_t pid = pid_;
      std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // no zombie is left behind
    }
  }

  DWORD Wait(DWORD milliseconds) override {
    // Checking for an ended process first lets a zero timeout report completion. Poll's timeout is
    // an int, so the wait is capped at 0x7FFFFFFF ms. Whether poll returns ready or times out,
    // Reap makes the final decision.
    if (Reap(false)) return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) return Reap(true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    if (pidfd_ < 0) return WAIT_FAILED;
    pollfd ready{pidfd_, POLLIN, 0};
    int result;
    do {
      result = poll(&ready, 1, static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF)));
    } while (result < 0 && errno == EINTR);
    if (result < 0) return WAIT_FAILED;
    return Reap(false) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }

  DWORD Exit_Code() { return Reap(false) ? exit_code_ : STILL_ACTIVE; }

  // Returns false once the process has been reaped. The code is stored before the kill, so Reap
  // reports it instead of the SIGKILL status.
  bool Terminate(UINT exit_code) {
    std::lock_guard lock(mutex_);
    if (reaped_) return false;
    forced_exit_code_ = exit_code;
    forced_ = true;
    return kill(pid_, SIGKILL) == 0;
  }

  pid_t Pid() const { return pid_; }

 private:
  // Collects the exit status once the process has ended; true when it has.
  bool Reap(bool block) {
    std::lock_guard lock(mutex_);
    if (reaped_) return true;
    int status = 0;
    pid_t result;
    do {
      result = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child still runs and -1 means an error; neither counts as ended.
    if (result != pid_) return false;
    reaped_ = true;
    if (forced_) {
      exit_code_ = forced_exit_code_;
    } else if (WIFEXITED(status)) {
      exit_code_ = static_cast<DWORD>(WEXITSTATUS(status));
    } else {
      // A child killed by a signal reports 128 plus the signal number; for example, SIGTERM (15)
      // gives 143.
      exit_code_ = 128 + static_cast<DWORD>(WTERMSIG(status));
    }
    return true;
  }

  pid_t pid_;
  int pidfd_;
  std::mutex mutex_;
  bool reaped_ = false;
  bool forced_ = false;
  DWORD exit_code_ = STILL_ACTIVE;
  DWORD forced_exit_code_ = 0;
};

// The block is a series of zero-terminated strings ended by an empty one; for example,
// "A=1\0B=2\0\0" gives {"A=1", "B=2"}.
std::vector<std::string> Environment_Block(const char* block) {
  std::vector<std::string> entries;
  while (*block) {
    entries.emplace_back(block);
    block += entries.back().size() + 1;
  }
  return entries;
}

bool Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory,
           const std::vector<std::string>* environment, bool input_from_null, PROCESS_INFORMATION* information) {
  std::vector<char*> argv;
  // argv points into the strings in arguments, so they must stay alive through the spawn.
  // posix_spawn does not write through these pointers, which is why the const_cast is used.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (environment) {
    for (const std::string& entry : *environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes directory before exec, so a relative program path is resolved from the new
  // directory.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  if (input_from_null) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // A name without a slash is searched for along PATH; a name with one is used as a path.
  bool search = program.find('/') == std::string::npos;
  int error = (search ? posix_spawnp : posix_spawn)(&pid, program.c_str(), &actions, nullptr, argv.data(),
                                                    environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(Error_Of_Spawn(error));
    return false;
  }
  // Both handles refer to one object, and both ids are the pid.
  auto process = std::make_shared<ProcessObject>(pid);
  if (information) {
    information->hProcess = sys::Add_Handle(process);
    information->hThread = sys::Add_Handle(process);
    information->dwProcessId = static_cast<DWORD>(pid);
    information->dwThreadId = static_cast<DWORD>(pid);
  }
  return true;
}

}  // namespace

namespace sys {

// Backslashes are special only before a quote. 2n backslashes and a quote give n backslashes and
// toggle quoting; 2n+1 give n backslashes and a literal quote. Quotes do not end a word: `"x y"z`
// gives `x yz`, and a\\\"b gives a\"b.
std::vector<std::string> Split_Command_Line(std::string_view command_line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command_line.size()) {
    while (i < command_line.size() && (command_line[i] == ' ' || command_line[i] == '\t')) ++i;
    if (i >= command_line.size()) break;
    std::string word;
    bool quoted = false;
    while (i < command_line.size() && (quoted || (command_line[i] != ' ' && command_line[i] != '\t'))) {
      size_t backslashes = 0;
      while (i < command_line.size() && command_line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < command_line.size() && command_line[i] == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          word.push_back('"');
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        word.append(backslashes, '\\');
        // This check keeps whitespace outside quotes, or the end of input, from being appended;
        // `""` still yields one empty word.
        if (i < command_line.size() && (quoted || (command_line[i] != ' ' && command_line[i] != '\t'))) {
          word.push_back(command_line[i++]);
        }
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool Create_Process(const std::vector<std::string>& arguments, const std::string& directory,
                    PROCESS_INFORMATION* information, bool input_from_null) {
  // arguments[0] is both the program and argv[0]. The child inherits this process's environment.
  if (arguments.empty() || arguments[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return Spawn(arguments[0], arguments, directory, nullptr, input_from_null, information);
}

}  // namespace sys

BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                    LPVOID environment, LPCSTR directory, STARTUPINFOA*, PROCESS_INFORMATION* information) {
  std::vector<std::string> arguments = sys::Split_Command_Line(command_line ? command_line : "");
  // An application name picks the program, but argv still comes from the command line. Only an
  // empty command line makes argv just the program.
  std::string program = application && *application ? application : arguments.empty() ? "" : arguments[0];
  if (program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (arguments.empty()) arguments.push_back(program);
  std::vector<std::string> entries;
  if (environment) entries = Environment_Block(static_cast<const char*>(environment));
  return Spawn(program, arguments, directory ? directory : "", environment ? &entries : nullptr, false, information)
             ? TRUE
             : FALSE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  // Object_Of_Kind returns null for a handle of another kind.
  auto object = sys::Object_Of_Kind<ProcessObject>(process);
  if (!object || !exit_code) return FALSE;
  *exit_code = object->Exit_Code();
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exit_code) {
  auto object = sys::Object_Of_Kind<ProcessObject>(process);
  if (!object) return FALSE;
  if (object->Terminate(exit_code)) return TRUE;
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
