/*
 * Keeps one clipboard for the process, holding movable memory blocks by format, and trades its
 * CF_TEXT with other programs through an optional Clipboard_Exchange. GlobalAlloc gives out blocks
 * whose handle is the block's own address, and records each one in a set so that GlobalLock,
 * GlobalUnlock, GlobalSize and GlobalFree accept only handles it issued. A thread opens the
 * clipboard before it empties, sets or reads it, and a block passed to SetClipboardData belongs to
 * the clipboard from then on. CloseClipboard offers changed text to the exchange, and each read of
 * CF_TEXT first takes any text the exchange offers.
 */
#include "system/clipboard.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <atomic>
#include <string>
#include <thread>

namespace {

// The header in front of the caller's bytes: data is aligned to max_align_t so any type fits at
// GlobalLock's address, and locks counts GlobalLock calls not yet undone.
struct GlobalBlock {
  size_t size;
  int locks;
  alignas(std::max_align_t) char data[1];
};

// Guards blocks, which holds every block from GlobalAlloc until GlobalFree.
std::mutex blocks_mutex;
std::set<GlobalBlock*> blocks;

// A handle that GlobalAlloc never issued, or that was freed already, gives null here instead of
// being followed.
GlobalBlock* Block_Of(HGLOBAL memory) {
  auto* block = static_cast<GlobalBlock*>(memory);
  std::lock_guard lock(blocks_mutex);
  return blocks.count(block) ? block : nullptr;
}

// The clipboard owns every block in data and frees it when it is replaced, emptied or destroyed;
// open and opener record which thread holds it open.
struct Clipboard {
  std::mutex mutex;
  bool open = false;
  std::thread::id opener;
  std::map<UINT, HGLOBAL> data;
  bool text_changed = false;  // CF_TEXT set or emptied since the clipboard was opened
  ~Clipboard() {
    for (auto& [format, memory] : data) GlobalFree(memory);
  }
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

// The CF_TEXT block's text, up to its first zero; empty when there is none.
std::string Text_Of(Clipboard& clipboard) {
  // Called with clipboard.mutex held; strnlen keeps the read inside the block, so "ab\0cd" in a
  // 5-byte block gives "ab".
  auto found = clipboard.data.find(CF_TEXT);
  if (found == clipboard.data.end()) return "";
  auto* block = static_cast<GlobalBlock*>(found->second);
  return std::string(block->data, strnlen(block->data, block->size));
}

HGLOBAL Text_Block(const std::string& text) {
  // The block holds the text and its terminating zero, so its size is text.size() + 1.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (block) std::memcpy(static_cast<GlobalBlock*>(block)->data, text.c_str(), text.size() + 1);
  return block;
}

// Atomic so the exchange can be installed from one thread while others read it.
std::atomic<sys::Clipboard_Exchange*> g_exchange{nullptr};

// Text another program offers replaces the process's own CF_TEXT; the exchange answers false
// while the process's own text is the one on offer.
void Take_Offered_Text(Clipboard& clipboard) {
  sys::Clipboard_Exchange* exchange = g_exchange.load();
  std::string text;
  if (!exchange || !exchange->Text_Get(&text)) return;
  // The block is built before the lock is taken, so the exchange call and the allocation run
  // unlocked.
  HGLOBAL block = Text_Block(text);
  if (!block) return;
  std::lock_guard lock(clipboard.mutex);
  HGLOBAL& slot = clipboard.data[CF_TEXT];
  if (slot) GlobalFree(slot);
  slot = block;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  // Sizes over 2^40 bytes are refused before the header is added, so the sum cannot overflow.
  if (bytes > (size_t{1} << 40)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A zero-byte request still allocates one data byte so each block has its own address; size
  // stays 0.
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
  // TRUE while locks remain: after two locks the first unlock gives TRUE and the second FALSE;
  // unlocking an unlocked block gives FALSE and leaves the count alone.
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
    // Erasing under the lock means a second free of the same handle finds nothing and fails with
    // ERROR_INVALID_HANDLE.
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
  // The thread that already has it open may open it again; there is no count, so one
  // CloseClipboard closes it.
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
  std::string text;
  bool changed;
  {
    std::lock_guard lock(clipboard.mutex);
    if (!Opened_By_Caller(clipboard)) return FALSE;
    clipboard.open = false;
    changed = clipboard.text_changed;
    clipboard.text_changed = false;
    // The text is copied under the lock so the exchange gets a snapshot after the lock is dropped.
    if (changed) text = Text_Of(clipboard);
  }
  // Other programs are offered the text once the change is complete.
  sys::Clipboard_Exchange* exchange = g_exchange.load();
  if (changed && exchange) exchange->Text_Set(text);
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& clipboard = The_Clipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!Opened_By_Caller(clipboard)) return FALSE;
  for (auto& [format, memory] : clipboard.data) GlobalFree(memory);
  clipboard.data.clear();
  // Marked changed even with no CF_TEXT present, so closing offers empty text to other programs.
  clipboard.text_changed = true;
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
  // Setting the handle already in the slot keeps it; a different handle there is freed.
  if (slot && slot != memory) GlobalFree(slot);
  slot = memory;
  if (format == CF_TEXT) clipboard.text_changed = true;
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& clipboard = The_Clipboard();
  {
    std::lock_guard lock(clipboard.mutex);
    if (!Opened_By_Caller(clipboard)) return nullptr;
  }
  // The exchange is asked with the lock released, and the opener is checked again once the lock is
  // retaken.
  if (format == CF_TEXT) Take_Offered_Text(clipboard);
  std::lock_guard lock(clipboard.mutex);
  if (!Opened_By_Caller(clipboard)) return nullptr;
  auto found = clipboard.data.find(format);
  return found == clipboard.data.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = The_Clipboard();
  // Unlike GetClipboardData, this needs no open clipboard.
  if (format == CF_TEXT) Take_Offered_Text(clipboard);
  std::lock_guard lock(clipboard.mutex);
  return clipboard.data.count(format) ? TRUE : FALSE;
}

void sys::Set_Clipboard_Exchange(Clipboard_Exchange* exchange) {
  g_exchange = exchange;
}
