#pragma once
// Watchet, the file watch: posts a message to a window whenever another window or process
// changes a file. It watches the file's folder, so a save that replaces the file by renaming a
// new one over it is seen like a write in place.

#include <functional>
#include <memory>
#include <string>

#include "base/windef.h"

namespace watchet {

struct WatchDescription {
  std::string path;  // the watched file
  HWND window = nullptr;
  UINT message = 0;
};

// How a message reaches a window: the window system's PostMessage unless a watch is given
// another.
using PostMessageFunction = std::function<BOOL(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;

// One watch on one file. Destroying it ends the watch.
class FileWatch {
 public:
  FileWatch();  // posts with PostMessage
  explicit FileWatch(PostMessageFunction post);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // From now on every change of the file, by anyone but this watch's owner, posts the message
  // (wparam and lparam 0) to the window, once per burst of changes. Ends any earlier watch.
  // False when the file's folder cannot be watched.
  bool Start_Watch(const WatchDescription& description);
  // The file as it is now was written by this watch's owner: that change is not reported.
  void I_Modified_It();
  void End_Watch();
  bool Is_Watching() const;

 private:
  class Watcher;
  PostMessageFunction post_;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace watchet
