/*
 * Gives the per-user file tests a private temporary folder, whole-file binary reads and writes,
 * and doubles for the lock, the user paths and the message sink. Each double records what the code
 * under test asks of it in public fields. A test sets those fields before a call and inspects them
 * after it.
 */
#pragma once
// Helpers for tests of the per-user files: a scratch folder, whole-file reads and writes, and
// lock and storage doubles.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wordlight/user_files.h"

namespace wordlight {

class ScratchFolder {
 public:
  // The name comes from the process id and the running test's name, so the folder must be built
  // inside a test. Anything an earlier run left under that name is removed first.
  ScratchFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("wordlight-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }
  // Names of everything in the folder.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    // Only file names are kept, and directory_iterator yields them in no set order.
    for (const auto& item : std::filesystem::directory_iterator(path_)) names.push_back(item.path().filename());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Write_File(const std::string& path, const std::string& bytes) {
  // Opening truncates the file, and binary mode writes every byte untranslated, zero bytes
  // included.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A lock that records its use and can be made to refuse.
class RecordingLock : public FileLock {
 public:
  bool Acquire(uint32_t timeout_ms) override {
    // This is recorded before the refusal check, so a refused call still shows the timeout it was
    // given.
    last_timeout = timeout_ms;
    if (refuse) return false;
    // A refused call does not count, so held is successful acquires minus releases, and 0 means
    // they balance.
    ++held;
    return true;
  }
  void Release() override { --held; }
  bool refuse = false;
  int held = 0;
  uint32_t last_timeout = 0;
};

class FakePaths : public UserPaths {
 public:
  std::string Get_User_Directory() const override { return folder; }
  std::string Get_User_Preferences_File() const override { return folder + "/preferences.bin"; }
  std::string Get_User_Dictionaries_File() const override { return folder + "/dictionaries.bin"; }
  std::string Get_User_UI_State_File() const override { return folder + "/ui_state.bin"; }
  // The path is ignored: every drive reports the same free_megabytes.
  uint32_t Get_Meg_Free_Disk_Space(const std::string&) const override { return free_megabytes; }
  std::string folder = "/home/user/.quillex";
  uint32_t free_megabytes = 100;
};

class RecordingMessages : public MessageSink {
 public:
  void Show_Exclamation(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  // Each value is cast to char, so 0 to 255 become raw bytes, and zeros stay inside the string.
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

}  // namespace wordlight
