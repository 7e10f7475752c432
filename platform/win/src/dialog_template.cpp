// The reader of DLGTEMPLATEEX templates: every field and string is checked against what remains.

#include <cstring>

#include "base/codepage.h"
#include "win/dialog.h"

namespace win {

namespace {

// Reads little-endian values from a byte range; each read checks the bytes left first and moves
// the offset only on success, so the offset never passes size_ and size_ - at_ cannot wrap.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Word(WORD* out) {
    if (size_ - at_ < 2) return false;
    *out = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool Dword(DWORD* out) {
    WORD low, high;
    if (!Word(&low) || !Word(&high)) return false;
    *out = low | (static_cast<DWORD>(high) << 16);
    return true;
  }
  bool Short(short* out) {
    WORD w;
    if (!Word(&w)) return false;
    *out = static_cast<short>(w);
    return true;
  }
  bool Byte(BYTE* out) {
    if (size_ - at_ < 1) return false;
    *out = data_[at_++];
    return true;
  }
  // Zero-terminated UTF-16, as Windows-1252.
  bool Text(std::string* out) {
    std::u16string text;
    for (;;) {
      WORD c;
      // A text with no terminator before the end fails instead of reading past it.
      if (!Word(&c)) return false;
      if (c == 0) break;
      text.push_back(static_cast<char16_t>(c));
    }
    *out = base::Utf16_To_Ansi(text);
    return true;
  }
  // 0xFFFF and a number, or a text (an empty text is "none").
  bool Name(Dialog_Name* out) {
    // With fewer than two bytes left, or any first word but 0xFFFF, a text is read instead.
    if (size_ - at_ >= 2 && data_[at_] == 0xFF && data_[at_ + 1] == 0xFF) {
      at_ += 2;
      out->is_number = true;
      return Word(&out->number);
    }
    out->is_number = false;
    return Text(&out->text);
  }
  bool Align4() {
    // Alignment is counted from the start of the data, not from its address.
    const size_t aligned = (at_ + 3) & ~size_t{3};
    if (aligned > size_) return false;
    at_ = aligned;
    return true;
  }
  // Hands back a pointer into the data rather than a copy, so an item's creation data lasts only
  // as long as the template bytes.
  bool Skip(size_t count, const BYTE** start) {
    if (size_ - at_ < count) return false;
    *start = data_ + at_;
    at_ += count;
    return true;
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t at_ = 0;
};

bool Read_Item(Reader& r, Dialog_Item_Template* item) {
  if (!r.Align4() || !r.Dword(&item->help_id) || !r.Dword(&item->ex_style) || !r.Dword(&item->style) ||
      !r.Short(&item->x) || !r.Short(&item->y) || !r.Short(&item->cx) || !r.Short(&item->cy) || !r.Dword(&item->id) ||
      !r.Name(&item->window_class) || !r.Name(&item->title) || !r.Word(&item->creation_size))
    return false;
  // With a creation size of 0 no bytes are taken.
  return item->creation_size == 0 || r.Skip(item->creation_size, &item->creation_data);
}

}  // namespace

bool Read_Dialog_Template(const void* data, size_t size, Dialog_Template* out) {
  if (!data || !out) return false;
  Reader r(static_cast<const BYTE*>(data), size);
  Dialog_Template t;
  WORD version, signature, count;
  // Only the extended form, version 1 with signature 0xFFFF, is read; anything else fails.
  if (!r.Word(&version) || !r.Word(&signature) || version != 1 || signature != 0xFFFF) return false;
  if (!r.Dword(&t.help_id) || !r.Dword(&t.ex_style) || !r.Dword(&t.style) || !r.Word(&count) || !r.Short(&t.x) ||
      !r.Short(&t.y) || !r.Short(&t.cx) || !r.Short(&t.cy) || !r.Name(&t.menu) || !r.Name(&t.window_class) ||
      !r.Text(&t.title))
    return false;
  // The font block is present only with DS_SETFONT; its charset byte is read but not kept.
  if (t.style & DS_SETFONT) {
    BYTE italic, charset;
    if (!r.Word(&t.point_size) || !r.Word(&t.weight) || !r.Byte(&italic) || !r.Byte(&charset) || !r.Text(&t.face))
      return false;
    t.has_font = true;
    t.italic = italic != 0;
  }
  // Each item takes at least 24 bytes: a count beyond what remains fails before any allocation.
  if (count > size / 24) return false;
  t.items.resize(count);
  // A failing item returns before out is assigned, so out is left untouched on any failure.
  for (Dialog_Item_Template& item : t.items)
    if (!Read_Item(r, &item)) return false;
  *out = std::move(t);
  return true;
}

}  // namespace win
