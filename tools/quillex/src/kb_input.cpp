/*
 * Parses and checks what the knowledge-base commands take from outside (addresses, whole numbers,
 * dates, category paths and command-line text) and converts a knowledge base to and from its JSON
 * export. Records hold Windows-1252 text: To_Json converts each text field to UTF-8, and
 * Parse_Json converts it back through Text_Field, which also applies Check_Text's length and NUL
 * limits. Parse_Json checks the whole document, including that each category's parent and each
 * entry's category appear earlier, before it returns anything. Every failure throws UsageError
 * with a message naming the item and field.
 */
#include "kb_input.h"

#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "base/codepage.h"
#include "usage_error.h"

namespace quillex::kb {
namespace {

using nlohmann::json;

// A scheme is a letter followed by letters, digits, '+', '-' or '.'. Parse_Address uses this to
// decide whether text before the first colon is a protocol: "mailto:x" gives "mailto:", but in
// "1a:b" the first character is a digit, so the whole text becomes the path.
bool Is_Scheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// To_Json writes kStatusNames[date_status], and Parse_Json stores the position of the matched
// name, so this order fixes the number for each name: 0 valid, 1 invalid, 2 null.
const char* kStatusNames[] = {"valid", "invalid", "null"};

std::string Utf8(const std::string& text) {
  return base::Ansi_To_Utf8(text);
}

// The UTF-8 string is converted to Windows-1252 before Check_Text runs, so limit counts
// Windows-1252 characters, not UTF-8 bytes. Messages name the item and field, such as "entry 3:
// field 'title' is longer than 254 characters".
std::string Text_Field(const json& object, const char* name, const std::string& where,
                       size_t limit = kMaxFieldLength) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string())
    throw UsageError(where + ": field '" + name + "' is missing or not a string");
  std::string text = base::Utf8_To_Ansi(found->get<std::string>());
  Check_Text(text, limit, where + ": field '" + name + "'");
  return text;
}

// A JSON float such as 1.5 fails is_number_integer. The library keeps unsigned and signed integers
// apart, so an unsigned value above maximum is refused before it is cast to int64_t, where a value
// above INT64_MAX would wrap to a negative number and could pass the range test.
int64_t Number_Field(const json& object, const char* name, const std::string& where, int64_t minimum, int64_t maximum) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer())
    throw UsageError(where + ": field '" + name + "' is missing or not a whole number");
  const bool is_unsigned = found->is_number_unsigned();
  if (is_unsigned && found->get<uint64_t>() > static_cast<uint64_t>(maximum))
    throw UsageError(where + ": field '" + name + "' is out of range");
  // Past the check above, an unsigned value is at most maximum, an int64_t, so this cast cannot
  // wrap.
  const int64_t value = is_unsigned ? static_cast<int64_t>(found->get<uint64_t>()) : found->get<int64_t>();
  if (value < minimum || value > maximum) throw UsageError(where + ": field '" + name + "' is out of range");
  return value;
}

}  // namespace

// The length is tested first, so a text that is both too long and holds a NUL reports its length.
void Check_Text(std::string_view text, size_t limit, const std::string& what) {
  if (text.size() > limit) throw UsageError(what + " is longer than " + std::to_string(limit) + " characters");
  if (text.find('\0') != std::string_view::npos) throw UsageError(what + " contains a NUL character");
}

Address Parse_Address(std::string_view url) {
  Address address;
  // The fragment goes first, so a '?' or ':' inside it is never read: "a#b?c" gives path "a" and
  // no parameters.
  if (const size_t hash = url.find('#'); hash != std::string_view::npos) url = url.substr(0, hash);
  const size_t colon = url.find(':');
  if (colon != std::string_view::npos && Is_Scheme(url.substr(0, colon))) {
    address.protocol = std::string(url.substr(0, colon + 1));
    url.remove_prefix(colon + 1);
  }
  if (url.starts_with("//")) {
    url.remove_prefix(2);
    const size_t end = url.find_first_of("/?");
    std::string_view authority = url.substr(0, end);
    url = end == std::string_view::npos ? std::string_view() : url.substr(end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    const size_t bracket = authority.rfind(']');
    const size_t port_colon = authority.rfind(':');
    // A colon inside a bracketed IPv6 host comes before the last ']', so "[::1]" yields no port.
    if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
      address.port = std::string(authority.substr(port_colon + 1));
      authority = authority.substr(0, port_colon);
    }
    address.host = std::string(authority);
  }
  const size_t question = url.find('?');
  address.path = std::string(url.substr(0, question));
  if (question != std::string_view::npos) address.parameters = std::string(url.substr(question));
  if (!address.host.empty() && address.path.empty()) address.path = "/";
  return address;
}

// from_chars takes an optional leading '-' but no '+' or spaces, and it must consume the whole
// text. "12x", " 5", "" and values outside int64_t or [minimum, maximum] all get the same message.
int64_t Parse_Number(std::string_view text, int64_t minimum, int64_t maximum, const char* what) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
    throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(minimum) + " to " +
                     std::to_string(maximum) + ", not '" + std::string(text) + "'");
  return value;
}

// Fields are read left to right by the number helper, and COleDateTime's status then rejects
// impossible dates such as 31/02/2024. "1/2/2024" and "01/02/2024T09:05:07" are accepted; "1/2/24"
// and "01/02/2024 9:5" are refused.
COleDateTime Parse_Date(std::string_view text) {
  const std::string shown(text);
  auto bad = [&] { return UsageError("bad date '" + shown + "' (use dd/mm/yyyy, optionally with HH:MM:SS)"); };
  // The digit count is checked before from_chars, and at most 4 digits reach it, so an int cannot
  // overflow and the conversion result needs no check. A stop of '\0' means no separator follows.
  auto number = [&](std::string_view& rest, char stop, size_t min_digits, size_t max_digits) {
    size_t length = 0;
    while (length < rest.size() && std::isdigit(static_cast<unsigned char>(rest[length]))) ++length;
    if (length < min_digits || length > max_digits) throw bad();
    int value = 0;
    std::from_chars(rest.data(), rest.data() + length, value);
    rest.remove_prefix(length);
    if (stop != '\0') {
      if (rest.empty() || rest[0] != stop) throw bad();
      rest.remove_prefix(1);
    }
    return value;
  };
  std::string_view rest = text;
  const int day = number(rest, '/', 1, 2);
  const int month = number(rest, '/', 1, 2);
  const int year = number(rest, '\0', 4, 4);
  int hour = 0, minute = 0, second = 0;
  // Only a space or 'T' may introduce the time. Seconds are optional, and any character left after
  // the time is refused.
  if (!rest.empty()) {
    if (rest[0] != ' ' && rest[0] != 'T') throw bad();
    rest.remove_prefix(1);
    hour = number(rest, ':', 1, 2);
    minute = number(rest, '\0', 2, 2);
    if (!rest.empty()) {
      if (rest[0] != ':') throw bad();
      rest.remove_prefix(1);
      second = number(rest, '\0', 2, 2);
    }
    if (!rest.empty()) throw bad();
  }
  const COleDateTime date(year, month, day, hour, minute, second);
  if (date.GetStatus() != COleDateTime::valid) throw bad();
  return date;
}

// Example: "Research/Cells" takes "Research" up to the slash at 8, then restarts at 9 and takes
// the rest. A leading, trailing or doubled slash ("/A", "A/", "A//B") produces an empty part and
// is refused.
std::vector<std::string> Split_Category_Path(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    // When no slash remains, npos as the count takes the rest of the path.
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty()) throw UsageError("bad category path '" + std::string(path) + "' (use names joined by '/')");
    Check_Text(part, kMaxFieldLength, "a category name");
    parts.emplace_back(part);
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// Only text that is valid UTF-8 is converted. Other bytes are taken to be Windows-1252 already and
// kept as they are.
std::string From_Terminal(std::string_view text) {
  return base::Is_Valid_Utf8(text) ? base::Utf8_To_Ansi(text) : std::string(text);
}

// Arrays are written in record order. Parse_Json needs each parent before its children, so the
// categories must already come parents first. IDs are written as they are, and the result is
// indented by 2 and ends with a newline.
std::string To_Json(const Export& data) {
  json document = {{"format", "quillex-kb"}, {"version", 1}, {"categories", json::array()}, {"entries", json::array()}};
  for (const CategoryRecord& category : data.categories)
    document["categories"].push_back({{"id", category.id}, {"parent", category.parent}, {"name", Utf8(category.name)}});
  for (const EntryRecord& entry : data.entries) {
    json keywords = json::array();
    for (const std::string& word : entry.keywords) keywords.push_back(Utf8(word));
    document["entries"].push_back({{"id", entry.id},
                                   {"category", entry.category},
                                   {"date", entry.date},
                                   {"date_status", kStatusNames[entry.date_status]},
                                   {"host", Utf8(entry.host)},
                                   {"protocol", Utf8(entry.protocol)},
                                   {"port", Utf8(entry.port)},
                                   {"path", Utf8(entry.path)},
                                   {"parameters", Utf8(entry.parameters)},
                                   {"frame", entry.frame},
                                   {"start_word", entry.start_word},
                                   {"word_length", entry.word_length},
                                   {"title", Utf8(entry.title)},
                                   {"keywords", keywords},
                                   {"text", Utf8(entry.text)}});
  }
  return document.dump(2) + "\n";
}

Export Parse_Json(std::string_view text) {
  json document;
  try {
    document = json::parse(text.begin(), text.end());
  } catch (const json::exception& error) {
    std::string message = error.what();
    // Newlines are flattened because a UsageError is printed as a single line.
    std::replace(message.begin(), message.end(), '\n', ' ');
    throw UsageError("malformed JSON: " + message);
  }
  if (!document.is_object() || document.value("format", json()) != "quillex-kb")
    throw UsageError("not a knowledge base export (no \"format\": \"quillex-kb\")");
  if (document.value("version", json()) != 1) throw UsageError("unsupported knowledge base export version");
  const auto categories = document.find("categories");
  const auto entries = document.find("entries");
  if (categories == document.end() || !categories->is_array() || entries == document.end() || !entries->is_array())
    throw UsageError("the export needs the arrays 'categories' and 'entries'");

  Export data;
  // IDs must fit in 32 bits. Categories start at 1; entry IDs may be 0 and are not checked for
  // duplicates.
  constexpr int64_t kMaxId = 0xFFFFFFFF;
  // 0 is seeded as "known" so a parent of 0, the top level, passes. Category IDs start at 1, so 0
  // is never inserted again, and an entry's category minimum of 1 keeps entries off it.
  std::unordered_set<int64_t> known{0};
  for (size_t i = 0; i < categories->size(); ++i) {
    const json& item = (*categories)[i];
    const std::string where = "category " + std::to_string(i + 1);
    if (!item.is_object()) throw UsageError(where + " is not an object");
    CategoryRecord category{Number_Field(item, "id", where, 1, kMaxId), Number_Field(item, "parent", where, 0, kMaxId),
                            Text_Field(item, "name", where)};
    // A parent must already be in known, so children cannot come before parents and cycles cannot
    // form. For example, [{id 2, parent 1}, {id 1, parent 0}] fails at category 1.
    if (!known.contains(category.parent))
      throw UsageError(where + ": its parent " + std::to_string(category.parent) + " does not come before it");
    if (!known.insert(category.id).second)
      throw UsageError(where + ": ID " + std::to_string(category.id) + " is used twice");
    data.categories.push_back(std::move(category));
  }
  for (size_t i = 0; i < entries->size(); ++i) {
    const json& item = (*entries)[i];
    const std::string where = "entry " + std::to_string(i + 1);
    if (!item.is_object()) throw UsageError(where + " is not an object");
    EntryRecord entry;
    entry.id = Number_Field(item, "id", where, 0, kMaxId);
    entry.category = Number_Field(item, "category", where, 1, kMaxId);
    if (!known.contains(entry.category))
      throw UsageError(where + ": category " + std::to_string(entry.category) + " is not in the export");
    const auto date = item.find("date");
    // Any JSON number is accepted, including a fraction, since the date is stored as a double.
    if (date == item.end() || !date->is_number()) throw UsageError(where + ": field 'date' is missing or not a number");
    entry.date = date->get<double>();
    const std::string status = Text_Field(item, "date_status", where);
    const auto named = std::find(std::begin(kStatusNames), std::end(kStatusNames), status);
    if (named == std::end(kStatusNames)) throw UsageError(where + ": date_status must be valid, invalid or null");
    entry.date_status = static_cast<int>(named - std::begin(kStatusNames));
    // Only status "valid" requires the double to be a date COleDateTime accepts; "invalid" and
    // "null" keep any number.
    if (entry.date_status == 0 && COleDateTime(entry.date).GetStatus() != COleDateTime::valid)
      throw UsageError(where + ": the date is out of range");
    entry.host = Text_Field(item, "host", where);
    entry.protocol = Text_Field(item, "protocol", where);
    entry.port = Text_Field(item, "port", where);
    entry.path = Text_Field(item, "path", where);
    entry.parameters = Text_Field(item, "parameters", where);
    // Values up to 0xFFFFFFFF fit in uint32_t, so these casts keep the value.
    entry.frame = static_cast<uint32_t>(Number_Field(item, "frame", where, 0, kMaxId));
    entry.start_word = static_cast<uint32_t>(Number_Field(item, "start_word", where, 0, kMaxId));
    entry.word_length = static_cast<uint32_t>(Number_Field(item, "word_length", where, 0, kMaxId));
    entry.title = Text_Field(item, "title", where, kMaxTitleLength);
    entry.text = Text_Field(item, "text", where, kMaxEntryTextLength);
    const auto keywords = item.find("keywords");
    if (keywords == item.end() || !keywords->is_array()) throw UsageError(where + ": field 'keywords' is missing");
    for (const json& word : *keywords) {
      // An empty keyword is refused before conversion, and the length is checked on the converted
      // Windows-1252 text.
      if (!word.is_string() || word.get<std::string>().empty())
        throw UsageError(where + ": keywords must be non-empty strings");
      entry.keywords.push_back(base::Utf8_To_Ansi(word.get<std::string>()));
      Check_Text(entry.keywords.back(), kMaxFieldLength, where + ": a keyword");
    }
    data.entries.push_back(std::move(entry));
  }
  return data;
}

}  // namespace quillex::kb
