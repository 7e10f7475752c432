#include "system/clipboard.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

struct GlobalBlock {
  size_t size;
  int locks;
  alignas(std::max_align_t) char data[1];
};

std::mutex blocks_mutex;
std::set<GlobalBlock*> blocks;

GlobalBlock* Block_Of(HGLOBAL memory) {
  auto* block = static_cast<GlobalBlock*>(memory);
  std::lock_guard lock(blocks_mutex);
  return blocks.count(block) ? block : nullptr;
}

struct Clipboard {
  std::mutex mutex;
  bool open = false;
  std::thread::id opener;
  std::map<UINT, HGLOBAL> data;
};

Clipboard& The_Clipboard() {
  static Clipboard clipboard;
  return clipboard;
}

// True when the calling thread has the clipboard open; sets the error otherwise.
bool Opened_By_Caller(Clipboard& clipboard) {
  if (clipboard.open && clipboard.opener == std::this_thread::get_id()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  if (bytes > (size_t{1} << 40)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* block = static_cast<GlobalBlock*>(std::malloc(offsetof(GlobalBlock, data) + (bytes ? bytes : 1)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block->size = bytes;
  block->locks = 0;
  if (flags & GMEM_ZEROINIT) std::memset(block->data, 0, bytes);
  std::lock_guard lock(blocks_mutex);
  blocks.insert(block);
  return block;
}

LPVOID GlobalLock(HGLOBAL memory) {
  GlobalBlock* block = Block_Of(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  GlobalBlock* block = Block_Of(memory);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL memory) {
  GlobalBlock* block = Block_Of(memory);
  return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  auto* block = static_cast<GlobalBlock*>(memory);
  {
    std::lock_guard lock(blocks_mutex);
    if (!blocks.erase(block)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return memory;
    }
  }
  std::free(block);
  return nullptr;
}

BOOL OpenClipboard(HWND) {
  Clipboard& clipboard = The_Clipboard();
  std::lock_guard lock(clipboard.mutex);
  if (clipboard.open && clipboard.opener != std::this_thread::get_id()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.open = true;
  clipboard.opener = std::this_thread::get_id();
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& clipboard = The_Clipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!Opened_By_Caller(clipboard)) return FALSE;
  clipboard.open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& clipboard = The_Clipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!Opened_By_Caller(clipboard)) return FALSE;
  for (auto& [format, memory] : clipboard.data) GlobalFree(memory);
  clipboard.data.clear();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  Clipboard& clipboard = The_Clipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!Opened_By_Caller(clipboard)) return nullptr;
  if (!Block_Of(memory)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGLOBAL& slot = clipboard.data[format];
  if (slot && slot != memory) GlobalFree(slot);
  slot = memory;
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& clipboard = The_Clipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!Opened_By_Caller(clipboard)) return nullptr;
  auto found = clipboard.data.find(format);
  return found == clipboard.data.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = The_Clipboard();
  std::lock_guard lock(clipboard.mutex);
  return clipboard.data.count(format) ? TRUE : FALSE;
}
