// Window classes: registration, lookup and class data.

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "internal.h"

namespace win::detail {

// Matches an integer-resource name against the class atom and any other name by case-insensitive
// comparison, returning the first match in registration order. It takes no lock itself: the
// callers shown hold St().mutex around it. The class comes back as a shared pointer, the same one
// that windows hold in their cls field.
std::shared_ptr<WindowClass> Find_Class(LPCSTR name) {
  for (auto& c : St().classes) {
    if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                             : strcasecmp(c->name.c_str(), name) == 0) {
      return c;
    }
  }
  return nullptr;
}


}  // namespace win::detail

using namespace win::detail;

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  // Rejects a missing struct, a missing name, an atom in place of a name, and an empty name, so
  // every registered class has a non-empty string name.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) return 0;
  Lock lock(St().mutex);
  // Duplicates are found case-insensitively: registering "EDIT" after "Edit" returns 0. The lookup
  // and the insert happen under one lock, so two threads cannot both register the same name.
  if (Find_Class(wc->lpszClassName)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  // Atoms come from one shared counter that only increases, so an unregistered class's atom is not
  // handed out again.
  c->atom = St().next_atom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // Negative extra-byte counts are clamped to 0.
  c->class_extra = std::max(0, wc->cbClsExtra);
  c->window_extra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->small_icon = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A string menu name is copied into the class, and menu_id points into that copy. An integer
  // resource id is kept as the pointer value itself.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menu_name = wc->lpszMenuName;
    c->menu_id = c->menu_name.c_str();
  } else {
    c->menu_id = wc->lpszMenuName;
  }
  St().classes.push_back(c);
  return c->atom;
}

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) return 0;
  // WNDCLASS has no small icon, so hIconSm is null. Going through RegisterClassEx applies the same
  // checks and atom numbering.
  WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra,    wc->hInstance,
                wc->hIcon,          wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassEx(&ex);
}

// The instance is ignored; the class is found by name or atom alone.
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE) {
  Lock lock(St().mutex);
  auto c = Find_Class(class_name);
  if (!c) return FALSE;
  // Refuses, returning FALSE, while any window still refers to the class.
  for (auto& [handle, w] : St().windows) {
    if (w->cls == c) return FALSE;  // still in use
  }
  auto& classes = St().classes;
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

// The class name and a string menu name are returned as pointers into the class's own strings, not
// as copies.
BOOL GetClassInfoEx(HINSTANCE, LPCSTR class_name, WNDCLASSEX* wc) {
  if (!wc) return FALSE;
  Lock lock(St().mutex);
  auto c = Find_Class(class_name);
  if (!c) return FALSE;
  *wc =
      WNDCLASSEX{sizeof(WNDCLASSEX), c->style,      c->proc,    c->class_extra,  c->window_extra, c->instance, c->icon,
                 c->cursor,          c->background, c->menu_id, c->name.c_str(), c->small_icon};
  return TRUE;
}

// Built on GetClassInfoEx; cbSize and the small icon are dropped.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc) {
  WNDCLASSEX ex;
  if (!wc || !GetClassInfoEx(instance, class_name, &ex)) return FALSE;
  *wc = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                 ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int max_count) {
  if (!buffer || max_count <= 0) return 0;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  // Copies at most max_count - 1 characters and always terminates the buffer. For example,
  // "Button" with max_count 4 gives "But" and returns 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), max_count - 1);
  memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return n;
}

// An unknown window and an unknown index both return 0, as does a field whose value is 0.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  auto& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
      return reinterpret_cast<ULONG_PTR>(c.small_icon);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCLP_MENUNAME:
      return reinterpret_cast<ULONG_PTR>(c.menu_id);
    case GCL_STYLE:
      return c.style;
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c.window_extra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c.class_extra);
    case GCW_ATOM:
      return c.atom;
    default:
      return 0;
  }
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  // The old value is read before the switch changes the field, so it can be returned.
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  auto& c = *w->cls;
  // Only these six fields can be written. Any other index returns 0 and changes nothing. Writes go
  // to the shared class, so every window of that class sees them.
  switch (index) {
    case GCLP_HBRBACKGROUND:
      c.background = reinterpret_cast<HBRUSH>(value);
      break;
    case GCLP_HCURSOR:
      c.cursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      c.icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HICONSM:
      c.small_icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_WNDPROC:
      c.proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GCL_STYLE:
      c.style = static_cast<UINT>(value);
      break;
    default:
      return 0;
  }
  return old;
}

