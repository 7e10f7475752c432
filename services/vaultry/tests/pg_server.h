#pragma once
// A PostgreSQL server of a test's own: initdb in a temporary folder, then the server on a Unix
// socket in that folder and no TCP port, stopped and removed when the object goes. PostgreSQL
// refuses to run as root, so a root process runs it as the package's "postgres" user. A server
// that does not start throws: the test fails, it is never skipped.

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace vaultry::testing {

class PgServer {
 public:
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";
  static constexpr int kPort = 5432;

  PgServer() {
    char folder[] = "/tmp/quillex-pg-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("cannot make a folder for the server");
    folder_ = folder;
    if (getuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (!user) throw std::runtime_error("running as root needs the postgres user of the PostgreSQL package");
      runner_ = {"/usr/sbin/runuser", "-u", "postgres", "--"};
      if (chown(folder, user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("cannot hand the folder over");
    }
    const std::string data = folder_ + "/data";
    Must(Run({std::string(kBin) + "initdb", "-D", data, "-U", "postgres", "--auth=trust", "-E", "UTF8",
              "--locale=C", "--no-sync"}),
         "initdb");
    {
      // Only the socket in the folder: no TCP port, nothing another test or user could reach.
      std::ofstream conf(data + "/postgresql.conf", std::ios::app);
      conf << "listen_addresses = ''\nunix_socket_directories = '" << folder_ << "'\nport = " << kPort
           << "\nfsync = off\nmax_connections = 40\n";
      if (!conf) throw std::runtime_error("cannot write the server's settings");
    }
    Must(Run({std::string(kBin) + "pg_ctl", "-D", data, "-l", folder_ + "/server.log", "-w", "-t", "60", "start"}),
         "pg_ctl start");
    started_ = true;
  }
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;
  ~PgServer() {
    if (started_) Run({std::string(kBin) + "pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The connection string of a database on this server.
  std::string Location(const std::string& database = "postgres") const {
    return "postgresql:///" + database + "?host=" + folder_ + "&port=" + std::to_string(kPort) + "&user=postgres";
  }
  const std::string& Folder() const { return folder_; }

  // Runs a program of the server's as the server's user, without a shell; its exit status.
  int Run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), runner_.begin(), runner_.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The programs' chatter goes to a log in the folder, not into the test's output.
    const std::string log = folder_ + "/tools.log";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void Must(int status, const char* what) const {
    if (status == 0) return;
    std::ifstream log(folder_ + "/tools.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    throw std::runtime_error(std::string(what) + " failed (" + std::to_string(status) + "): " + text);
  }

  std::string folder_;
  std::vector<std::string> runner_;
  bool started_ = false;
};

}  // namespace vaultry::testing
