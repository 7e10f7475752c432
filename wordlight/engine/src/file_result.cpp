/*
 * Turns a file result into a phrase that follows a file's name, such as "is damaged", with the
 * kept reason added where there is one.
 */
#include "wordlight/file_result.h"

#include "wordlight/user_files.h"

namespace wordlight {

std::string FileResult::Describe() const {
  switch (status) {
    case FileStatus::kOk:
      return "is fine";
    case FileStatus::kLocked:
      // The wait is shown in whole seconds, rounded down: 2500 ms would read "2 s".
      return "is locked by another process (waited " + std::to_string(kFileLockWaitMs / 1000) + " s)";
    case FileStatus::kUnreadable:
      return "cannot be read: " + reason;
    case FileStatus::kDamaged:
      return "is damaged";
    case FileStatus::kOtherVersion:
      return "is of another version";
    case FileStatus::kNotSaved:
      return "could not be saved: " + reason;
  }
  return "is in an unknown state";
}

}  // namespace wordlight
