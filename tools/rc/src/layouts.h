#pragma once
// The platform's binary layouts of compiled resources, written little-endian: dialog templates
// (DLGTEMPLATEEX with DLGITEMTEMPLATEEX items), menu templates, string-table blocks and
// accelerator tables.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rc {

using Bytes = std::vector<uint8_t>;

// A number (ordinal) or a text; the template form is 0xFFFF followed by the number, or the
// zero-terminated UTF-16 text.
struct Name_Or_Ordinal {
  bool is_ordinal = false;
  uint16_t ordinal = 0;
  std::string text;  // UTF-8
};

class Writer {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  // Zero-terminated UTF-16.
  void Text(const std::string& utf8);
  void Name(const Name_Or_Ordinal& name);
  void Align4() {
    while (bytes.size() % 4) U8(0);
  }
  Bytes bytes;
};

struct Dialog_Item {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  Name_Or_Ordinal window_class;  // predefined classes as ordinals 0x80..0x85
  Name_Or_Ordinal title;
};

struct Dialog {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  Name_Or_Ordinal menu;  // empty text: none
  Name_Or_Ordinal window_class;
  std::string title;
  bool has_font = false;
  uint16_t point_size = 8;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 1;
  std::string face;
  std::vector<Dialog_Item> items;
};

struct Menu_Item {
  uint16_t flags = 0;  // MF_* options; MF_POPUP and MF_END are set by the writer
  uint16_t id = 0;
  std::string text;
  std::vector<Menu_Item> children;  // a popup's items
  bool popup = false;
};

struct Accelerator {
  uint8_t flags = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
  uint16_t key = 0;
  uint16_t command = 0;
};

// The ordinal of a predefined control class ("Button" 0x80 ... "ComboBox" 0x85), 0 for others.
uint16_t Predefined_Class(const std::string& name);

Bytes Write_Dialog(const Dialog& dialog);
Bytes Write_Menu(const std::vector<Menu_Item>& items);
// One block of 16 strings: block number n holds ids (n - 1) * 16 ... (n - 1) * 16 + 15.
Bytes Write_String_Block(const std::map<uint16_t, std::string>& strings, uint16_t block);
Bytes Write_Accelerators(const std::vector<Accelerator>& table);

}  // namespace rc
