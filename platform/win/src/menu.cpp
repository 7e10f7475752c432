// Menu objects: creating and destroying menus, their items by command or by position, item
// states, the system menu and menu templates.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/codepage.h"
#include "menu_internal.h"

namespace win::detail {
namespace {

// A menu's items in display order; popup marks one made by CreatePopupMenu rather than CreateMenu.
struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// Every menu of the process, keyed by the number its HMENU carries; one mutex guards the map, the
// window copies and the counter, and it is not recursive, so nothing called under it may lock it
// again.
struct Store {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Menu> menus;
  std::map<HWND, HMENU> system_menus;  // windows' own copies of the system menu
  // Handles are handed out by counting up from here and are not reused, so a destroyed menu's
  // handle stays unknown to Find_Menu.
  uintptr_t next = 0x10000;
};

Store& Menus() {
  // Never destroyed: other threads may still use menus while the process exits.
  static Store* store = new Store;
  return *store;
}

using Guard = std::lock_guard<std::mutex>;

// The caller holds Menus().mutex; the pointer stays valid only while it does and while the map is
// not changed.
Menu* Find_Menu(HMENU menu) {
  auto it = Menus().menus.find(reinterpret_cast<uintptr_t>(menu));
  return it == Menus().menus.end() ? nullptr : &it->second;
}

// A fresh empty menu; its handle is the counter's value before the increment.
HMENU New_Menu(bool popup) {
  Guard lock(Menus().mutex);
  uintptr_t handle = Menus().next++;
  Menus().menus.emplace(handle, Menu{popup, {}});
  return reinterpret_cast<HMENU>(handle);
}

// Where an item lives: its menu and index.
struct Place {
  Menu* menu = nullptr;
  size_t index = 0;
};

// By position in `menu`, or by command in `menu` and, depth first, its submenus.
Place Locate(Menu* menu, UINT item, bool by_position, int depth = 0) {
  // An unknown or destroyed menu yields an empty Place, which every caller tests through its menu
  // pointer.
  if (!menu) return {};
  // By position only the given menu is looked at, never its submenus: index 2 of a three-item menu
  // is found, index 3 is not.
  if (by_position) return item < menu->items.size() ? Place{menu, item} : Place{};
  // Recursion stops here, so a menu reached again through its own submenus ends the search instead
  // of overflowing the stack.
  if (depth > 32) return {};  // submenus that hold each other
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& it = menu->items[i];
    // A submenu is searched before its own item's id is compared, so a matching command deeper
    // down wins over the item that opens that submenu.
    if (it.submenu) {
      Place inner = Locate(Find_Menu(it.submenu), item, false, depth + 1);
      if (inner.menu) return inner;
    }
    // Separators never match a command, even when their id equals the one sought.
    if (it.id == item && !it.Is_Separator()) return Place{menu, i};
  }
  return {};
}

// Reads MF_BYPOSITION from the flags of the public calls; without it the lookup is by command.
Place Locate(HMENU menu, UINT item, UINT flags) {
  return Locate(Find_Menu(menu), item, flags & MF_BYPOSITION);
}

// Caller holds the mutex; the menu and, recursively, the submenus its items open are removed from
// the store.
void Destroy_Locked(HMENU menu, int depth = 0) {
  auto it = Menus().menus.find(reinterpret_cast<uintptr_t>(menu));
  if (it == Menus().menus.end()) return;
  // The items are moved out before the erase so the recursion below does not use the erased entry;
  // a menu that opens itself is already gone when reached again, so cycles end.
  std::vector<MenuItem> items = std::move(it->second.items);
  Menus().menus.erase(it);
  // Past this depth the remaining submenus are left in the store.
  if (depth > 32) return;
  for (auto& item : items) {
    if (item.submenu) Destroy_Locked(item.submenu, depth + 1);
  }
}

// An item as AppendMenu, InsertMenu and ModifyMenu describe it.
MenuItem Item_From_Flags(UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
  MenuItem item;
  // Only type and state bits are kept from the flags; MF_POPUP decides below whether the third
  // argument is a submenu handle or a command id.
  item.type = flags & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(id_or_submenu);
  } else {
    item.id = static_cast<UINT>(id_or_submenu);
  }
  // Bitmap and owner-drawn items carry a value, not text; they are kept as empty text.
  if (text && !(flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))) item.text = text;
  return item;
}

// Adds item at the end when position is -1, at a clamped index by position, or before the item
// with that command, which may sit in a submenu.
bool Insert(HMENU menu, UINT position, UINT flags, const MenuItem& item) {
  Guard lock(Menus().mutex);
  Menu* m = Find_Menu(menu);
  if (!m) return false;
  // A popup item must open a menu that exists.
  if ((flags & MF_POPUP) && !Find_Menu(item.submenu)) return false;
  Place at{m, m->items.size()};
  if (position != static_cast<UINT>(-1)) {
    if (flags & MF_BYPOSITION) {
      // A position past the end appends: position 9 in a menu of 4 items inserts at index 4.
      at.index = std::min<size_t>(position, m->items.size());
    } else {
      // By command the new item goes into whichever menu holds the match, just before it; no match
      // fails the call.
      at = Locate(m, position, false);
      if (!at.menu) return false;
    }
  }
  at.menu->items.insert(at.menu->items.begin() + static_cast<ptrdiff_t>(at.index), item);
  return true;
}

// Shared by DeleteMenu and RemoveMenu; the submenu handle is read before the erase, which would
// drop the item holding it.
bool Remove(HMENU menu, UINT position, UINT flags, bool destroy_submenu) {
  Guard lock(Menus().mutex);
  Place at = Locate(menu, position, flags);
  if (!at.menu) return false;
  HMENU submenu = at.menu->items[at.index].submenu;
  at.menu->items.erase(at.menu->items.begin() + static_cast<ptrdiff_t>(at.index));
  if (destroy_submenu && submenu) Destroy_Locked(submenu);
  return true;
}

UINT State_Flags(const MenuItem& item) {
  UINT flags = item.type & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  flags |= item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (item.submenu) {
    Menu* sub = Find_Menu(item.submenu);
    // A popup's state also carries its submenu's item count in bits 8 to 15, capped at 255: a
    // submenu of 3 items gives MF_POPUP | 0x0300 plus its state bits.
    flags |= MF_POPUP | (static_cast<UINT>(sub ? std::min<size_t>(sub->items.size(), 0xFF) : 0) << 8);
  }
  return flags;
}

// Copies at most size - 1 bytes and always terminates; with size 5 and "Hello world" it writes
// "Hell" and returns 4, and with no buffer or size 0 it writes nothing and returns 0.
size_t Copy_Text(const std::string& text, LPSTR buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min(text.size(), size - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

struct SystemItem {
  const char* text;
  WPARAM command;
};
// The entries GetSystemMenu builds a window's copy from; the entry with command 0 becomes a
// separator.
constexpr SystemItem kSystemItems[] = {{"&Restore", SC_RESTORE},   {"&Move", SC_MOVE},         {"&Size", SC_SIZE},
                                       {"Mi&nimize", SC_MINIMIZE}, {"Ma&ximize", SC_MAXIMIZE}, {"", 0},
                                       {"&Close\tAlt+F4", SC_CLOSE}};

// ---------------------------------------------------------------------------------------------
// Menu templates: a header (version 0, offset to the items), then items, each a WORD of flags,
// a WORD command for items that open no submenu, and zero-terminated UTF-16 text. A submenu's
// items follow its item; MF_END marks the last item of a level.

class TemplateReader {
 public:
  TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Reads a little-endian WORD; the check is written as size_ - pos_ so it cannot overflow, pos_
  // never passing size_.
  bool Word(WORD* out) {
    if (size_ - pos_ < 2) return false;
    *out = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  // Fails without moving when fewer than n bytes remain.
  bool Skip(size_t n) {
    if (size_ - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  // Reads UTF-16 units up to a zero and converts them to the ANSI code page; running out of data
  // before the zero fails the read.
  bool Text(std::string* out) {
    std::u16string text;
    for (;;) {
      WORD ch;
      if (!Word(&ch)) return false;
      if (ch == 0) break;
      text.push_back(static_cast<char16_t>(ch));
    }
    *out = base::Utf16_To_Ansi(text);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Deeper nesting than any real menu has is refused, so a crafted template cannot exhaust the
// stack.
constexpr int kMaxTemplateDepth = 16;

// Reads one level's items into menu up to its MF_END item; it calls the public menu functions,
// which take the store's lock, so it runs with that lock not held.
bool Read_Level(TemplateReader& in, HMENU menu, int depth) {
  if (depth > kMaxTemplateDepth) return false;
  for (;;) {
    WORD flags, id = 0;
    std::string text;
    if (!in.Word(&flags)) return false;
    bool popup = flags & MF_POPUP;
    // Items that open a submenu carry no command word.
    if (!popup && !in.Word(&id)) return false;
    if (!in.Text(&text)) return false;
    // Only these bits of the template's flags reach the item; MF_POPUP and MF_END are handled
    // apart.
    UINT item_flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
    if (popup) {
      // The submenu's items follow its item at once; if they fail to read or the append fails, the
      // submenu is destroyed and the whole load fails.
      HMENU sub = CreatePopupMenu();
      if (!Read_Level(in, sub, depth + 1) ||
          !AppendMenu(menu, item_flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
        DestroyMenu(sub);
        return false;
      }
    } else if ((flags & MF_SEPARATOR) || (id == 0 && text.empty())) {
      // An item with the separator flag, or with command 0 and no text, becomes a separator.
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, item_flags, id, text.c_str());
    }
    // MF_END on a popup item ends this level after its submenu has been read.
    if (flags & MF_END) return true;
  }
}

}  // namespace

// A copy of the items, taken under the lock; an unknown menu gives an empty list.
std::vector<MenuItem> Menu_Items(HMENU menu) {
  Guard lock(Menus().mutex);
  Menu* m = Find_Menu(menu);
  return m ? m->items : std::vector<MenuItem>{};
}

// A linear scan of every window's copy of the system menu.
bool Is_System_Menu(HMENU menu) {
  Guard lock(Menus().mutex);
  for (auto& [hwnd, system] : Menus().system_menus) {
    if (system == menu) return true;
  }
  return false;
}

// Destroys a window's menu bar, if any, and its own copy of the system menu, and forgets the copy.
void Forget_Window_Menus(HWND hwnd, HMENU bar) {
  Guard lock(Menus().mutex);
  if (bar) Destroy_Locked(bar);
  auto it = Menus().system_menus.find(hwnd);
  if (it == Menus().system_menus.end()) return;
  Destroy_Locked(it->second);
  Menus().system_menus.erase(it);
}

// The character after the first single '&', lowercased: "Save &As" gives 'a', "A&&&B" skips the
// "&&" and gives 'b', and a trailing '&' or text with none gives 0.
char Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    ++i;  // "&&" is a plain '&'
  }
  return 0;
}

}  // namespace win::detail

using namespace win::detail;

HMENU CreateMenu() {
  return New_Menu(false);
}

HMENU CreatePopupMenu() {
  return New_Menu(true);
}

// Also destroys every submenu the menu's items open, through Destroy_Locked.
BOOL DestroyMenu(HMENU menu) {
  Guard lock(Menus().mutex);
  if (!Find_Menu(menu)) return FALSE;
  Destroy_Locked(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  Guard lock(Menus().mutex);
  return Find_Menu(menu) != nullptr;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  HRSRC found = FindResource(instance, name, RT_MENU);
  if (!found) return nullptr;
  // The resource's own size bounds the template reader.
  return win::Load_Menu_Template(LockResource(LoadResource(instance, found)), SizeofResource(instance, found));
}

HMENU LoadMenuIndirect(const void* menu_template) {
  // The platform's call has no size: the caller vouches for the template (LoadMenu passes the
  // resource's size to the bounded reader instead).
  return win::Load_Menu_Template(menu_template, SIZE_MAX / 2);
}

// Position -1 makes Insert append at the end.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
  return Insert(menu, static_cast<UINT>(-1), flags, Item_From_Flags(flags, id_or_submenu, text));
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
  return Insert(menu, position, flags, Item_From_Flags(flags, id_or_submenu, text));
}

// The new item is built before the lock is taken; Item_From_Flags touches no store.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
  MenuItem item = Item_From_Flags(flags, id_or_submenu, text);
  Guard lock(Menus().mutex);
  Place at = Locate(menu, position, flags);
  if (!at.menu || ((flags & MF_POPUP) && !Find_Menu(item.submenu))) return FALSE;
  MenuItem& old = at.menu->items[at.index];
  // The item's data value survives the change; everything else is replaced.
  item.data = old.data;
  // A submenu replaced by ModifyMenu is destroyed, as the platform does.
  if (old.submenu && old.submenu != item.submenu) Destroy_Locked(old.submenu);
  // A submenu kept by the new item is not destroyed, since the handles match.
  old = item;
  return TRUE;
}

// Also destroys the submenu the item opened.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  return Remove(menu, position, flags, true);
}

// Leaves the submenu the item opened alive for its holder.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  return Remove(menu, position, flags, false);
}

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info) {
  if (!info) return FALSE;
  MenuItem it;
  // Bitmap and owner-drawn types are dropped, as the store keeps only text.
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) it.type = info->fType & ~MFT_BITMAP & ~MFT_OWNERDRAW;
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) it.submenu = info->hSubMenu;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  // Text comes from MIIM_STRING, or from MIIM_TYPE when the type is a text one.
  bool has_text = (info->fMask & MIIM_STRING) ||
                  ((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)));
  if (has_text && info->dwTypeData) it.text = info->dwTypeData;
  // MF_POPUP makes Insert check that the submenu exists before adding the item.
  UINT flags = (by_position ? MF_BYPOSITION : MF_BYCOMMAND) | (it.submenu ? MF_POPUP : 0);
  return Insert(menu, item, flags, it);
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFO info) {
  if (!info) return FALSE;
  Guard lock(Menus().mutex);
  Place at = Locate(Find_Menu(menu), item, by_position);
  if (!at.menu) return FALSE;
  const MenuItem& it = at.menu->items[at.index];
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = it.type;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.submenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  // The store has no bitmaps, so these always come back null.
  if (info->fMask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = nullptr;
  bool wants_text = (info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !it.Is_Separator());
  if (wants_text) {
    // With a buffer, cch becomes the count copied; without one, the text's length, so a caller can
    // size a buffer first.
    if (info->dwTypeData && info->cch > 0) {
      info->cch = static_cast<UINT>(Copy_Text(it.text, info->dwTypeData, info->cch));
    } else {
      info->cch = static_cast<UINT>(it.text.size());
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info) {
  if (!info) return FALSE;
  Guard lock(Menus().mutex);
  Place at = Locate(Find_Menu(menu), item, by_position);
  if (!at.menu) return FALSE;
  // A null submenu is let through and clears the item's submenu.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !Find_Menu(info->hSubMenu)) return FALSE;
  MenuItem& it = at.menu->items[at.index];
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) it.type = info->fType & ~MFT_BITMAP & ~MFT_OWNERDRAW;
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) it.submenu = info->hSubMenu;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP)))) {
    it.text = info->dwTypeData ? info->dwTypeData : "";
  }
  // A separator never keeps text, whatever the mask set.
  if (it.Is_Separator()) it.text.clear();
  return TRUE;
}

// Returns the item's MF_CHECKED bit before the change, or -1 when no item matches.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  Guard lock(Menus().mutex);
  Place at = Locate(menu, item, flags);
  if (!at.menu) return static_cast<DWORD>(-1);
  MenuItem& it = at.menu->items[at.index];
  DWORD old = it.state & MF_CHECKED;
  // Only the checked bit changes; other state bits stay.
  it.state = (it.state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

// Returns the grayed and disabled bits from before the change, or -1 when no item matches.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Guard lock(Menus().mutex);
  Place at = Locate(menu, item, flags);
  if (!at.menu) return -1;
  MenuItem& it = at.menu->items[at.index];
  UINT old = it.state & (MF_GRAYED | MF_DISABLED);
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Guard lock(Menus().mutex);
  Place at = Locate(menu, check, flags);
  if (!at.menu) return FALSE;
  Menu* holder = at.menu;
  bool by_position = flags & MF_BYPOSITION;
  // Only the menu holding the checked item is scanned; the range is by index or by command, as the
  // flags say.
  for (size_t i = 0; i < holder->items.size(); ++i) {
    MenuItem& it = holder->items[i];
    UINT key = by_position ? static_cast<UINT>(i) : it.id;
    // Separators and items that open submenus are never touched.
    if (key < first || key > last || it.Is_Separator() || it.submenu) continue;
    // The chosen item is checked and marked as a radio item; the others in range only lose the
    // check.
    if (i == at.index) {
      it.state |= MFS_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      it.state &= ~MFS_CHECKED;
    }
  }
  return TRUE;
}

// Always by position; null when the position is out of range or the item opens no submenu.
HMENU GetSubMenu(HMENU menu, int position) {
  Guard lock(Menus().mutex);
  Menu* m = Find_Menu(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].submenu;
}

// -1 for an unknown menu, which tells it apart from an empty one.
int GetMenuItemCount(HMENU menu) {
  Guard lock(Menus().mutex);
  Menu* m = Find_Menu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Guard lock(Menus().mutex);
  Menu* m = Find_Menu(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  // Items that open a submenu report -1, not their stored id.
  return it.submenu ? static_cast<UINT>(-1) : it.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int max_count, UINT flags) {
  Guard lock(Menus().mutex);
  Place at = Locate(menu, item, flags);
  if (!at.menu) return 0;
  const std::string& text = at.menu->items[at.index].text;
  // With no buffer the text's length is returned and nothing is copied.
  if (!buffer) return static_cast<int>(text.size());
  // A negative max_count counts as 0, so nothing is written and 0 is returned.
  return static_cast<int>(Copy_Text(text, buffer, static_cast<size_t>(std::max(0, max_count))));
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Guard lock(Menus().mutex);
  Place at = Locate(menu, item, flags);
  return at.menu ? State_Flags(at.menu->items[at.index]) : static_cast<UINT>(-1);
}

// A window's first call makes its own copy of the system menu; later calls return that copy until
// revert destroys it.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  {
    Guard lock(Menus().mutex);
    auto& copies = Menus().system_menus;
    auto it = copies.find(hwnd);
    if (revert) {
      if (it != copies.end()) {
        Destroy_Locked(it->second);
        copies.erase(it);
      }
      return nullptr;
    }
    if (it != copies.end()) return it->second;
  }
  // The lock is released while the copy is built, because CreatePopupMenu and AppendMenu take the
  // store's mutex themselves.
  HMENU menu = CreatePopupMenu();
  for (const auto& item : kSystemItems) {
    AppendMenu(menu, item.command ? MF_STRING : MF_SEPARATOR, item.command, item.text);
  }
  Guard lock(Menus().mutex);
  Menus().system_menus[hwnd] = menu;
  return menu;
}

namespace win {

HMENU Load_Menu_Template(const void* data, size_t size) {
  if (!data) return nullptr;
  TemplateReader in(static_cast<const uint8_t*>(data), size);
  WORD version, offset;
  // The header must be version 0; the offset counts bytes skipped after the two header words
  // before the first item.
  if (!in.Word(&version) || !in.Word(&offset) || version != 0 || !in.Skip(offset)) return nullptr;
  HMENU menu = CreateMenu();
  // On a failed read the menu and any submenus already attached are destroyed together.
  if (!Read_Level(in, menu, 0)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

}  // namespace win
