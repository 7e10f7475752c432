// Keyboard accelerators: tables of keys and commands, and the translation of key messages into
// WM_COMMAND and WM_SYSCOMMAND.

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "menu_internal.h"

namespace win::detail {
namespace {

struct Tables {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::vector<ACCEL>> tables;
  uintptr_t next = 0x20000;
};

Tables& Accelerators() {
  static Tables* tables = new Tables;  // never destroyed, like the menus
  return *tables;
}

using Guard = std::lock_guard<std::mutex>;

constexpr BYTE kLastEntry = 0x80;
constexpr BYTE kFlagMask = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

struct Modifiers {
  bool shift, ctrl, alt;
};

bool Matches(const ACCEL& a, const MSG& msg, Modifiers held) {
  auto [shift, ctrl, alt] = held;
  if (a.fVirt & FVIRTKEY) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    return a.key == msg.wParam && shift == bool(a.fVirt & FSHIFT) && ctrl == bool(a.fVirt & FCONTROL) &&
           alt == bool(a.fVirt & FALT);
  }
  // A character entry: the character typed, with Alt held when the entry asks for it.
  if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
  return a.key == (msg.wParam & 0xFF) && alt == bool(a.fVirt & FALT);
}

// The top-level popup of `bar` that holds `command` (at any depth), or -1.
int Popup_Holding(HMENU bar, UINT command) {
  std::vector<MenuItem> items = Menu_Items(bar);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].submenu && GetMenuState(items[i].submenu, command, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Whether the window's menus let `command` run; the owner first updates them as for opening.
bool Command_Enabled(HWND hwnd, UINT command, bool* system) {
  HMENU bar = GetMenu(hwnd);
  *system = false;
  if (bar && GetMenuState(bar, command, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    int popup = Popup_Holding(bar, command);
    if (popup >= 0) {
      SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, popup)),
                  MAKELPARAM(static_cast<WORD>(popup), 0));
    }
    UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
    return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
  }
  if (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_SYSMENU) {
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    UINT state = GetMenuState(sys, command, MF_BYCOMMAND);
    if (state != static_cast<UINT>(-1)) {
      *system = true;
      return !(state & (MF_GRAYED | MF_DISABLED));
    }
  }
  return true;
}

HACCEL New_Table(std::vector<ACCEL> entries) {
  Guard lock(Accelerators().mutex);
  uintptr_t handle = Accelerators().next++;
  Accelerators().tables.emplace(handle, std::move(entries));
  return reinterpret_cast<HACCEL>(handle);
}

}  // namespace
}  // namespace win::detail

using namespace win::detail;

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  std::vector<ACCEL> table(entries, entries + count);
  for (auto& a : table) a.fVirt &= kFlagMask;
  return New_Table(std::move(table));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  Guard lock(Accelerators().mutex);
  return Accelerators().tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
  Guard lock(Accelerators().mutex);
  auto it = Accelerators().tables.find(reinterpret_cast<uintptr_t>(table));
  if (it == Accelerators().tables.end()) return 0;
  const auto& t = it->second;
  if (!entries) return static_cast<int>(t.size());
  int n = std::min(count, static_cast<int>(t.size()));
  std::copy_n(t.begin(), std::max(0, n), entries);
  return std::max(0, n);
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  HRSRC found = FindResource(instance, name, RT_ACCELERATOR);
  if (!found) return nullptr;
  return win::Load_Accelerator_Resource(LockResource(LoadResource(instance, found)), SizeofResource(instance, found));
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
  if (!hwnd || !msg) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR &&
      msg->message != WM_SYSCHAR) {
    return 0;
  }
  UINT command = 0;
  bool found = false;
  Modifiers held{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
  {
    Guard lock(Accelerators().mutex);
    auto it = Accelerators().tables.find(reinterpret_cast<uintptr_t>(table));
    if (it == Accelerators().tables.end()) return 0;
    for (const auto& a : it->second) {
      if (Matches(a, *msg, held)) {
        command = a.cmd;
        found = true;
        break;
      }
    }
  }
  if (!found) return 0;
  bool system;
  // The key is taken even when its command is disabled, so it does not type into the window.
  if (!Command_Enabled(hwnd, command, &system)) return 1;
  if (system) {
    SendMessage(hwnd, WM_SYSCOMMAND, command, 0);
  } else {
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 1), 0);
  }
  return 1;
}

namespace win {

HACCEL Load_Accelerator_Resource(const void* data, size_t size) {
  // 8-byte entries: flags, padding, key, command, padding; the last one's flags carry 0x80.
  if (!data) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::vector<ACCEL> entries;
  for (size_t pos = 0; size - pos >= 8; pos += 8) {
    const uint8_t* e = bytes + pos;
    entries.push_back(ACCEL{static_cast<BYTE>(e[0] & kFlagMask), static_cast<WORD>(e[2] | (e[3] << 8)),
                            static_cast<WORD>(e[4] | (e[5] << 8))});
    if (e[0] & kLastEntry) return New_Table(std::move(entries));
  }
  return nullptr;  // no last entry: the table is cut short
}

}  // namespace win
