#pragma once
// How a read or a save of a shared per-user file ended, told apart so that a message can say
// what the user has to do about it: wait for another process, repair or replace the file, or
// look at the folder's permissions.

#include <string>
#include <utility>

namespace wordlight {

enum class FileStatus {
  kOk,
  kLocked,        // another process held the file's lock for the whole wait
  kUnreadable,    // the system refused the read (reason says why)
  kDamaged,       // the bytes are not a whole file of this kind
  kOtherVersion,  // the right kind of file, written by another version
  kNotSaved,      // the new file could not be written (reason says why)
};

struct FileResult {
  FileResult() = default;
  FileResult(FileStatus status, std::string reason = {}) : status(status), reason(std::move(reason)) {}

  FileStatus status = FileStatus::kOk;
  std::string reason;  // the system's words for kUnreadable and kNotSaved

  explicit operator bool() const { return status == FileStatus::kOk; }
  // What happened to the file, to follow its name in a message: "is damaged", "is locked by
  // another process", "cannot be read: Permission denied", ...
  std::string Describe() const;
};

}  // namespace wordlight
