/*
 * Serializes parsed dialogs, menus, string tables and accelerators into their template bytes
 * through Writer, which appends little-endian integers and UTF-16 text to one growing buffer. Each
 * Write_ function fills a fresh Writer and returns its bytes; menus recurse through
 * Write_Menu_Level.
 */
#include "layouts.h"

#include <strings.h>

#include "base/codepage.h"

namespace rc {

namespace {

constexpr uint16_t MF_POPUP = 0x0010;
constexpr uint16_t MF_END = 0x0080;
constexpr uint32_t DS_SETFONT = 0x40;
constexpr uint32_t DS_SHELLFONT = 0x48;

// Depth first: a popup's children follow its text at once, and the last item of every level,
// nested ones included, gets MF_END so the reader knows where that level stops.
void Write_Menu_Level(Writer& out, const std::vector<Menu_Item>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Menu_Item& item = items[i];
    uint16_t flags = item.flags;
    if (item.popup) flags |= MF_POPUP;
    if (i + 1 == items.size()) flags |= MF_END;
    out.U16(flags);
    // Popups carry no id; their children come in its place.
    if (!item.popup) out.U16(item.id);
    out.Text(item.text);
    if (item.popup) Write_Menu_Level(out, item.children);
  }
}

}  // namespace

void Writer::Text(const std::string& utf8) {
  // Characters outside the basic plane come out as two UTF-16 units.
  for (char16_t c : base::Utf8_To_Utf16(utf8)) U16(c);
  U16(0);
}

void Writer::Name(const Name_Or_Ordinal& name) {
  if (name.is_ordinal) {
    // 0xFFFF marks an ordinal in place of text.
    U16(0xFFFF);
    U16(name.ordinal);
  } else {
    Text(name.text);
  }
}

uint16_t Predefined_Class(const std::string& name) {
  static const char* const kClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  // Compared without regard to case, so "edit" gives 0x81, its position in the list plus 0x80.
  for (uint16_t i = 0; i < 6; ++i)
    if (strcasecmp(name.c_str(), kClasses[i]) == 0) return static_cast<uint16_t>(0x80 + i);
  return 0;
}

Bytes Write_Dialog(const Dialog& d) {
  Writer out;
  out.U16(1);  // dlgVer
  out.U16(0xFFFF);  // signature of the extended template
  out.U32(d.help_id);
  out.U32(d.ex_style);
  out.U32(d.style);
  out.U16(static_cast<uint16_t>(d.items.size()));
  // Signed coordinates are written as their 16-bit two's complement.
  for (int16_t v : {d.x, d.y, d.cx, d.cy}) out.U16(static_cast<uint16_t>(v));
  out.Name(d.menu);
  out.Name(d.window_class);
  out.Text(d.title);
  // The reader looks at the same style bits to decide whether a font block is present, so the two
  // must agree.
  if ((d.style & DS_SETFONT) || (d.style & DS_SHELLFONT) == DS_SHELLFONT) {
    out.U16(d.point_size);
    out.U16(d.weight);
    out.U8(d.italic);
    out.U8(d.charset);
    out.Text(d.face);
  }
  for (const Dialog_Item& item : d.items) {
    // Every item starts on a 4-byte boundary counted from the template's start, so padding follows
    // odd-length text.
    out.Align4();
    out.U32(item.help_id);
    out.U32(item.ex_style);
    out.U32(item.style);
    for (int16_t v : {item.x, item.y, item.cx, item.cy}) out.U16(static_cast<uint16_t>(v));
    out.U32(item.id);
    out.Name(item.window_class);
    out.Name(item.title);
    out.U16(0);  // no creation data
  }
  return out.bytes;
}

Bytes Write_Menu(const std::vector<Menu_Item>& items) {
  Writer out;
  out.U16(0);  // version
  out.U16(0);  // offset of the items after the header
  Write_Menu_Level(out, items);
  return out.bytes;
}

Bytes Write_String_Block(const std::map<uint16_t, std::string>& strings, uint16_t block) {
  Writer out;
  // Block 2 starts at id 16 and holds ids 16 to 31.
  const uint32_t first = (static_cast<uint32_t>(block) - 1) * 16;
  for (uint32_t id = first; id < first + 16; ++id) {
    auto it = strings.find(static_cast<uint16_t>(id));
    // A missing id is written as length 0; strings carry a count and no terminator.
    std::u16string text = it == strings.end() ? std::u16string() : base::Utf8_To_Utf16(it->second);
    out.U16(static_cast<uint16_t>(text.size()));
    for (char16_t c : text) out.U16(c);
  }
  return out.bytes;
}

Bytes Write_Accelerators(const std::vector<Accelerator>& table) {
  Writer out;
  for (size_t i = 0; i < table.size(); ++i) {
    // 0x80 marks the last entry; each entry is 8 bytes: flags, key, command and a zero pad.
    out.U16(static_cast<uint16_t>(table[i].flags | (i + 1 == table.size() ? 0x80 : 0)));
    out.U16(table[i].key);
    out.U16(table[i].command);
    out.U16(0);
  }
  return out.bytes;
}

}  // namespace rc
