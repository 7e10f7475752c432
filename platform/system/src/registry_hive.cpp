/*
 * Reads and writes a line-based text form of a tree of registry keys and values, and edits keys in
 * memory. Parse_Hive walks the lines: a bracketed path selects or creates a key under the root
 * through Find_Or_Add_Subkey, and later lines become values of that key through Parse_Value_Line,
 * Parse_Data and Take_Quoted. Serialize_Hive writes the root's values, then each subkey
 * depth-first under its full backslash path, with Append_Data choosing the text form of each
 * value. Key and value names match without regard to case, while Equal_Hives compares names
 * exactly and in stored order.
 */
#include "system/registry_hive.h"

#include <algorithm>
#include <cstdio>

#include "base/strings.h"

namespace sys {
namespace {

// Append_Data writes these three type numbers in their own forms; any other type number falls back
// to the hex(n): form.
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegExpandSz = 2;
constexpr DWORD kRegDword = 4;
// Is_Valid_Key_Name rejects longer names, so a 256-character segment fails the whole path.
constexpr size_t kMaxKeyName = 255;

bool Same_Name(std::string_view a, std::string_view b) {
  return base::Compare_No_Case(a, b) == 0;
}

// Escapes so that Take_Quoted reads back the same bytes: backslash and quote get a backslash, and
// control or non-ASCII bytes become \xNN (a tab becomes \x09).
void Append_Quoted(std::string* out, std::string_view text) {
  out->push_back('"');
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7f) {
      // Five bytes hold a backslash, an x, two digits and the terminating NUL.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out->append(escape);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

int Hex_Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Needs exactly two hex digits: "4f" gives 79, while "4G" and "4" both fail.
bool Parse_Hex_Byte(std::string_view text, char* byte) {
  if (text.size() != 2) return false;
  int high = Hex_Digit(text[0]);
  int low = Hex_Digit(text[1]);
  if (high < 0 || low < 0) return false;
  *byte = static_cast<char>(high * 16 + low);
  return true;
}

// Reads a quoted text at the start of *text and removes it from *text.
bool Take_Quoted(std::string_view* text, std::string* out) {
  if (text->empty() || text->front() != '"') return false;
  out->clear();
  size_t i = 1;
  while (i < text->size()) {
    char c = (*text)[i];
    if (c == '"') {
      text->remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      out->push_back(c);
      ++i;
      continue;
    }
    // A backslash as the last character leaves nothing to escape, so the text is rejected.
    if (i + 1 >= text->size()) return false;
    char next = (*text)[i + 1];
    if (next == '\\' || next == '"') {
      out->push_back(next);
      i += 2;
    } else if (next == 'x') {
      char byte;
      // The escape takes four characters from i: the backslash, the x and two digits.
      if (i + 4 > text->size() || !Parse_Hex_Byte(text->substr(i + 2, 2), &byte)) return false;
      out->push_back(byte);
      i += 4;
    } else {
      return false;
    }
  }
  // Running out of text before a closing quote fails.
  return false;
}

// The prefix picks the type; on failure *type and *data may already have been written.
bool Parse_Data(std::string_view text, DWORD* type, std::string* data) {
  auto take_prefix = [&text](std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
  };
  if (take_prefix("sz:")) {
    *type = kRegSz;
    // Nothing may follow the closing quote.
    return Take_Quoted(&text, data) && text.empty();
  }
  if (take_prefix("expand_sz:")) {
    *type = kRegExpandSz;
    return Take_Quoted(&text, data) && text.empty();
  }
  if (take_prefix("dword:")) {
    // Exactly eight hex digits: "dword:0000001f" gives 31.
    if (text.size() != 8) return false;
    DWORD value = 0;
    for (char c : text) {
      int digit = Hex_Digit(c);
      if (digit < 0) return false;
      value = value * 16 + static_cast<DWORD>(digit);
    }
    *type = kRegDword;
    // Stores the DWORD's own bytes in host order; Append_Data copies them back the same way.
    data->assign(reinterpret_cast<const char*>(&value), sizeof value);
    return true;
  }
  if (take_prefix("hex(")) {
    size_t close = text.find("):");
    // The type number needs one to ten digits, so it cannot overflow uint64_t before the range
    // check below.
    if (close == 0 || close == std::string_view::npos || close > 10) return false;
    uint64_t number = 0;
    for (char c : text.substr(0, close)) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number > 0xFFFFFFFFu) return false;
    *type = static_cast<DWORD>(number);
    text.remove_prefix(close + 2);
    data->clear();
    while (!text.empty()) {
      char byte;
      if (!Parse_Hex_Byte(text.substr(0, 2), &byte)) return false;
      data->push_back(byte);
      text.remove_prefix(2);
      if (!text.empty()) {
        // Bytes are comma-separated with no trailing comma: "hex(3):0a,ff" gives two bytes, and
        // "hex(3):" gives empty data.
        if (text.front() != ',' || text.size() == 1) return false;
        text.remove_prefix(1);
      }
    }
    return true;
  }
  return false;
}

void Append_Data(std::string* out, const RegistryValue& value) {
  if (value.type == kRegSz || value.type == kRegExpandSz) {
    out->append(value.type == kRegSz ? "sz:" : "expand_sz:");
    Append_Quoted(out, value.data);
  } else if (value.type == kRegDword && value.data.size() == sizeof(DWORD)) {
    DWORD number;
    std::copy(value.data.begin(), value.data.end(), reinterpret_cast<char*>(&number));
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    out->append(text);
  } else {
    out->append("hex(" + std::to_string(value.type) + "):");
    for (size_t i = 0; i < value.data.size(); ++i) {
      char byte[4];
      // Every byte but the first is preceded by a comma.
      std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", static_cast<unsigned char>(value.data[i]));
      out->append(byte);
    }
  }
}

void Append_Values(std::string* out, const RegistryKey& key) {
  for (const RegistryValue& value : key.values) {
    // An empty name is written as @, which Parse_Value_Line reads back as the empty name.
    if (value.name.empty()) {
      out->push_back('@');
    } else {
      Append_Quoted(out, value.name);
    }
    out->push_back('=');
    Append_Data(out, value);
    out->push_back('\n');
  }
}

void Append_Key(std::string* out, const RegistryKey& key, const std::string& path) {
  out->append("[" + path + "]\n");
  Append_Values(out, key);
  for (const auto& subkey : key.subkeys) Append_Key(out, *subkey, path + "\\" + subkey->name);
}

void Parse_Value_Line(std::string_view line, RegistryKey* key) {
  std::string name;
  if (line.substr(0, 2) == "@=") {
    line.remove_prefix(2);
  } else {
    // A quoted name must be non-empty (the empty name comes only from @) and followed by '='; any
    // bad line is dropped silently.
    if (!Take_Quoted(&line, &name) || name.empty() || line.empty() || line.front() != '=') return;
    line.remove_prefix(1);
  }
  DWORD type = 0;
  std::string data;
  // Set_Value overwrites a value of the same name in any case, so among duplicate lines the last
  // one wins.
  if (Parse_Data(line, &type, &data)) key->Set_Value(name, type, std::move(data));
}

bool Equal_Values(const RegistryValue& a, const RegistryValue& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}

}  // namespace

RegistryKey* RegistryKey::Find_Subkey(std::string_view subkey_name) const {
  for (const auto& subkey : subkeys) {
    if (Same_Name(subkey->name, subkey_name)) return subkey.get();
  }
  return nullptr;
}

RegistryValue* RegistryKey::Find_Value(std::string_view value_name) {
  for (RegistryValue& value : values) {
    if (Same_Name(value.name, value_name)) return &value;
  }
  return nullptr;
}

const RegistryValue* RegistryKey::Find_Value(std::string_view value_name) const {
  // The const overload reuses the non-const lookup and returns the same pointer as const.
  return const_cast<RegistryKey*>(this)->Find_Value(value_name);
}

RegistryKey* RegistryKey::Find_Or_Add_Subkey(std::string_view subkey_name, bool* created) {
  // Binary search expects subkeys sorted case-insensitively, which insertion here keeps: adding
  // "beta" to Alpha and Gamma puts it between them.
  auto place = std::lower_bound(subkeys.begin(), subkeys.end(), subkey_name, [](const auto& key, std::string_view n) {
    return base::Compare_No_Case(key->name, n) < 0;
  });
  // A match differing only in case is returned and keeps its stored spelling.
  if (place != subkeys.end() && Same_Name((*place)->name, subkey_name)) {
    if (created) *created = false;
    return place->get();
  }
  auto key = std::make_unique<RegistryKey>();
  key->name = std::string(subkey_name);
  if (created) *created = true;
  return subkeys.insert(place, std::move(key))->get();
}

bool RegistryKey::Remove_Subkey(std::string_view subkey_name) {
  auto found =
      std::find_if(subkeys.begin(), subkeys.end(), [&](const auto& key) { return Same_Name(key->name, subkey_name); });
  if (found == subkeys.end()) return false;
  subkeys.erase(found);
  return true;
}

void RegistryKey::Set_Value(std::string_view value_name, DWORD type, std::string data) {
  RegistryValue* value = Find_Value(value_name);
  if (!value) {
    // New values are appended, so values stay in first-set order; an existing value keeps its
    // original name spelling.
    values.push_back(RegistryValue{std::string(value_name), type, {}});
    value = &values.back();
  }
  value->type = type;
  value->data = std::move(data);
}

bool RegistryKey::Remove_Value(std::string_view value_name) {
  auto found =
      std::find_if(values.begin(), values.end(), [&](const RegistryValue& v) { return Same_Name(v.name, value_name); });
  if (found == values.end()) return false;
  values.erase(found);
  return true;
}

bool Is_Valid_Key_Name(std::string_view name) {
  // Backslash is excluded because it separates path segments.
  if (name.empty() || name.size() > kMaxKeyName) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f || c == '\\';
  });
}

// Empty segments from doubled, leading or trailing backslashes are skipped ("\A\\B\" gives A and
// B), and one bad segment fails the whole path.
bool Split_Key_Path(std::string_view path, std::vector<std::string>* names) {
  names->clear();
  while (!path.empty()) {
    size_t end = path.find('\\');
    std::string_view name = path.substr(0, end);
    if (!name.empty()) {
      if (!Is_Valid_Key_Name(name)) return false;
      names->emplace_back(name);
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return true;
}

RegistryKey Parse_Hive(std::string_view text) {
  RegistryKey root;
  RegistryKey* current = &root;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line with no newline is taken whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lines starting with ';' are skipped, including the header that Serialize_Hive writes.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::vector<std::string> names;
      current = nullptr;  // values under a bad key line are skipped with it
      // "[]" fails the size check, and "[\]" yields no names, so both are rejected.
      if (line.size() < 3 || line.back() != ']' || !Split_Key_Path(line.substr(1, line.size() - 2), &names) ||
          names.empty()) {
        continue;
      }
      current = &root;
      // Missing keys along the path are created; repeating a header reopens the same key.
      for (const std::string& name : names) current = current->Find_Or_Add_Subkey(name, nullptr);
      continue;
    }
    // Value lines before any key header belong to the root.
    if (current) Parse_Value_Line(line, current);
  }
  return root;
}

std::string Serialize_Hive(const RegistryKey& root) {
  // The header starts with ';' so that Parse_Hive skips it.
  std::string out = "; Quillex registry hive\n";
  Append_Values(&out, root);
  for (const auto& subkey : root.subkeys) Append_Key(&out, *subkey, subkey->name);
  return out;
}

// Compares in stored order, so the same keys added in a different order are unequal.
bool Equal_Hives(const RegistryKey& a, const RegistryKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (!Equal_Values(a.values[i], b.values[i])) return false;
  }
  for (size_t i = 0; i < a.subkeys.size(); ++i) {
    if (!Equal_Hives(*a.subkeys[i], *b.subkeys[i])) return false;
  }
  return true;
}

}  // namespace sys
