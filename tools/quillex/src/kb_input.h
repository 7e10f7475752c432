#pragma once
// What the knowledge-base commands read from outside: addresses, dates, category paths and
// the JSON form of a knowledge base. Every parser throws UsageError on bad input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ole_date_time.h"

namespace quillex::kb {

// The longest texts an entry or a category may hold, in Windows-1252 characters. `kb add`,
// `kb mkcat` and `kb import` refuse longer texts, and texts holding a NUL character (which an
// entry's fields would cut there), so whatever a knowledge base holds exports and imports again.
inline constexpr size_t kMaxTitleLength = 254;                      // the save dialog's title field
inline constexpr size_t kMaxFieldLength = 2048;                     // an address part, a keyword, a category name
inline constexpr size_t kMaxEntryTextLength = size_t{16} << 20;     // an entry's text: 16 MiB

// Throws UsageError when the text is longer than limit or holds a NUL: "WHAT is longer than N
// characters", "WHAT contains a NUL character".
void Check_Text(std::string_view text, size_t limit, const std::string& what);

// An address cut into the parts an entry keeps: "http://host:8080/a/b?x=1#top" gives "http:",
// "host", "8080", "/a/b", "?x=1" (the fragment is dropped).
struct Address {
  std::string protocol, host, port, path, parameters;
};
Address Parse_Address(std::string_view url);

// "dd/mm/yyyy", optionally followed by " HH:MM" or " HH:MM:SS", local time.
COleDateTime Parse_Date(std::string_view text);

// "Research/Cells" gives {"Research", "Cells"}; empty parts are refused.
std::vector<std::string> Split_Category_Path(std::string_view path);

// A whole number in [minimum, maximum].
int64_t Parse_Number(std::string_view text, int64_t minimum, int64_t maximum, const char* what);

// Command-line text as Windows-1252: UTF-8 converted, anything else taken as it is.
std::string From_Terminal(std::string_view text);

// The JSON form of a knowledge base ("quillex-kb" version 1). Categories come parents first;
// IDs are those of the file and only link its parts.
struct CategoryRecord {
  int64_t id = 0;
  int64_t parent = 0;
  std::string name;
};
struct EntryRecord {
  int64_t id = 0;
  int64_t category = 0;
  double date = 0;
  int date_status = 0;
  std::string host, protocol, port, path, parameters, title, text;
  uint32_t frame = 0, start_word = 0, word_length = 0;
  std::vector<std::string> keywords;
};
struct Export {
  std::vector<CategoryRecord> categories;
  std::vector<EntryRecord> entries;
};

// Text is Windows-1252 in the records and UTF-8 in the JSON.
std::string To_Json(const Export& data);
// Checks everything (fields and their types, links between the parts) before anything is used.
Export Parse_Json(std::string_view json);

}  // namespace quillex::kb
