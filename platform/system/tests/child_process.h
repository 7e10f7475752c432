#pragma once
// Runs part of a test in a forked child process, with a pipe for the two to signal each other.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class ChildProcess {
 public:
  // body's result becomes the child's exit code.
  explicit ChildProcess(const std::function<int(ChildProcess&)>& body) {
    if (pipe(to_child_) != 0 || pipe(to_parent_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      in_child_ = true;
      _exit(body(*this));
    }
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      Exit_Code();
    }
    for (int fd : {to_child_[0], to_child_[1], to_parent_[0], to_parent_[1]}) close(fd);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Each side signals the other with one byte and waits for the other's byte.
  void Signal() {
    char byte = 1;
    (void)!write(in_child_ ? to_parent_[1] : to_child_[1], &byte, 1);
  }
  bool Wait_For_Signal() {
    char byte;
    return read(in_child_ ? to_child_[0] : to_parent_[0], &byte, 1) == 1;
  }
  void Kill() { kill(pid_, SIGKILL); }
  // The exit code, or -1 when the child was killed.
  int Exit_Code() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -2;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int to_child_[2] = {-1, -1};
  int to_parent_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool in_child_ = false;
  bool reaped_ = false;
};
