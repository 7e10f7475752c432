/*
 * Runs Xvfb as a child through posix_spawnp, with its output going to a log in a fresh temporary
 * folder and a pipe's write end placed on descriptor 3. Start then reads the display number from
 * the pipe until a newline arrives or 30 seconds pass. If Start fails after spawning, pid_ stays
 * set, so the destructor still terminates, reaps and cleans up.
 */
#include "present/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace present {

bool Xvfb::Start(std::string* error, const std::vector<std::string>& extra) {
  // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array.
  char folder[] = "/tmp/quillex-xvfb-XXXXXX";
  if (!mkdtemp(folder)) {
    *error = "cannot make a temporary folder for Xvfb";
    return false;
  }
  folder_ = folder;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *error = "cannot make a pipe for Xvfb";
    return false;
  }
  // The server writes its display number on descriptor 3.
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string log = folder_ + "/xvfb.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // This runs after the open action, so descriptor 2 becomes a copy of the log just opened on 1.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets read return 0 if the server exits without writing.
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    pid_ = -1;
    *error = "cannot run Xvfb (is the xvfb package installed?)";
    return false;
  }
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Reads until the last byte is a newline; for example, "5\n" gives ":5".
  while (number.empty() || number.back() != '\n') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{ends[0], POLLIN, 0};
    // Recomputing the time left on each pass keeps the total wait at 30 seconds across partial
    // reads.
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[16];
    ssize_t n = read(ends[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(ends[0]);
  if (number.empty() || number.back() != '\n') {
    *error = "Xvfb did not start (see its log, " + log + ")";
    return false;
  }
  number.pop_back();
  display_ = ":" + number;
  return true;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace present
