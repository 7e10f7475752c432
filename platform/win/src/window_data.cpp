// Window data: window longs and extra bytes, properties, registered messages and window text.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "internal.h"

using namespace win::detail;

// ---------------------------------------------------------------------------------------------
// Window data

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // A child reports its parent and a top-level window its owner.
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      // A child reports its control id and a top-level window its menu handle.
      return static_cast<LONG_PTR>(w->parent ? w->id : reinterpret_cast<UINT_PTR>(w->menu));
    case GWL_STYLE:
      // Styles pass through int32_t, so a style with the top bit set comes back negative.
      return static_cast<LONG_PTR>(static_cast<int32_t>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<int32_t>(w->ex_style));
    case GWLP_USERDATA:
      return w->user_data;
    default:
      // Other indexes read the extra bytes, and the whole LONG_PTR must fit. With an 8-byte
      // LONG_PTR and 8 extra bytes, only index 0 is readable.
      if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
      LONG_PTR value;
      memcpy(&value, w->extra.data() + index, sizeof value);
      return value;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    STYLESTRUCT ss;
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      ss.styleOld = index == GWL_STYLE ? w->style : w->ex_style;
    }
    ss.styleNew = static_cast<DWORD>(value);
    // The WM_STYLECHANGING handler may edit ss.styleNew, and its edited value is the one stored.
    SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      (index == GWL_STYLE ? w->style : w->ex_style) = ss.styleNew;
    }
    SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    // The old style is returned, widened through int32_t like GetWindowLongPtr.
    return static_cast<LONG_PTR>(static_cast<int32_t>(ss.styleOld));
  }
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT:
      // Only a top-level window takes a new owner. For a child, the call changes nothing but still
      // returns the current parent.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWLP_ID:
      if (w->parent) {
        w->id = static_cast<UINT_PTR>(value);
      } else {
        w->menu = reinterpret_cast<HMENU>(value);
      }
      break;
    case GWLP_USERDATA:
      w->user_data = value;
      break;
    default:
      if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
      memcpy(w->extra.data() + index, &value, sizeof value);
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  if (index >= 0) {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    // Non-negative indexes read a 4-byte LONG directly, so 4 extra bytes allow index 0 here even
    // though GetWindowLongPtr returns 0 for it.
    if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
    LONG value;
    memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
  }
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index >= 0) {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
    LONG old;
    memcpy(&old, w->extra.data() + index, sizeof old);
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  if (!name) return FALSE;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // Setting a name that already exists replaces its data.
  w->props[name] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(name);
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(name);
  if (it == w->props.end()) return nullptr;
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) return 0;
  std::string key(name);
  // The name is upper-cased, so registration ignores case: "Foo" and "FOO" get one number.
  for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  Lock lock(St().mutex);
  auto& names = St().registered_messages;
  if (auto it = names.find(key); it != names.end()) return it->second;
  // FNV-1a of the upper-case name: the same in every process without shared state.
  uint32_t hash = 2166136261u;
  for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
  // Numbers fall in 0xC000 to 0xFFFF.
  UINT number = 0xC000 + hash % 0x4000;
  // Two names meeting on one number within a process take the next free one.
  while (St().registered_numbers.count(number)) number = 0xC000 + (number - 0xC000 + 1) % 0x4000;
  names[key] = number;
  St().registered_numbers[number] = key;
  return number;
}

// ---------------------------------------------------------------------------------------------
// Text

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  // Null text is sent as an empty string. A nonzero reply from the handler means success.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int max_count) {
  if (!buffer || max_count <= 0) return 0;
  // The buffer is emptied first, so an unknown window leaves an empty string.
  buffer[0] = 0;
  bool own_thread;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    own_thread = w->queue == Current_Queue();
    if (!own_thread) {
      // Another thread's window: its stored text, without waiting for that thread.
      int n = std::min<int>(static_cast<int>(w->text.size()), max_count - 1);
      memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return n;
    }
  }
  // On the window's own thread, the window procedure supplies the text.
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    // Another thread's window gives its stored length without a message, and its own thread asks
    // WM_GETTEXTLENGTH.
    if (w->queue != Current_Queue()) return static_cast<int>(w->text.size());
  }
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

