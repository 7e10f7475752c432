/*
 * Implements the knowledge-base entries. A null string becomes an empty string throughout.
 * Keywords are parsed from separated text, joined back with ", ", and compared without regard to
 * Windows-1252 case. An entry rebuilds its page address from its host and location parts, and
 * Create turns an allocation failure into a null result.
 */
#include "ledgerform/entry.h"

#include <cstring>
#include <new>

namespace ledgerform {
namespace {

constexpr const char* kWhiteSpace = " \t\r\n\v\f";
constexpr const char* kSeparators = ",;\"";

// Gives the text without leading and trailing white space, or an empty string when the text is all
// white space.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(kWhiteSpace);
  return std::string(text.substr(first, last - first + 1));
}

// Texts of different lengths never match; otherwise each byte is compared after base::Lower_1252.
bool Equal_No_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (base::Lower_1252(a[i]) != base::Lower_1252(b[i])) return false;
  return true;
}

}  // namespace

EntryInfo::Host::Host(const char* name) : name_(name ? name : "") {}

void EntryInfo::Keywords::Add_Word(const char* word) {
  if (word && *word) words_.emplace_back(word);
}

// p is the start of the unread text, len its length and n the length of the token before the next
// separator. An opening quote with a closing one makes the token run to that closing quote.
// Without one, the quote is an ordinary separator and yields an empty token: for "\"abc", n is 0,
// and the next pass reads "abc".
int EntryInfo::Keywords::Load_From_String(const char* text) {
  if (!text) return Get_Size();
  const char* p = text;
  size_t len = std::strlen(p);
  size_t n = std::strcspn(p, kSeparators);
  while (n < len) {
    if (*p == '"') {
      if (const char* closing = std::strchr(p + 1, '"')) {
        ++p;
        --len;
        // n is measured from the character after the opening quote, so the closing quote becomes
        // the separator that p += n + 1 skips.
        n = static_cast<size_t>(closing - p);
      }
    }
    if (n > 0) Add_Word(Trim(std::string_view(p, n)).c_str());
    // Nothing follows the separator when it is the last character: for "one,", n is 3 and len 4,
    // so the parse ends after adding "one".
    if (n + 1 >= len) return Get_Size();
    p += n + 1;
    len = std::strlen(p);
    n = std::strcspn(p, kSeparators);
  }
  // The rest holds no separator, so it is the last word. Add_Word drops it when trimming leaves it
  // empty.
  Add_Word(Trim(p).c_str());
  return Get_Size();
}

std::string EntryInfo::Keywords::Make_String() const {
  std::string joined;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += words_[i];
  }
  return joined;
}

bool EntryInfo::Keywords::Has_Word(const char* word) const {
  if (!word) return false;
  for (const std::string& w : words_)
    if (Equal_No_Case(w, word)) return true;
  return false;
}

// Counts every pair of equal words across the two lists and reports a difference unless the count
// equals the size. For example, "a, b" against "B, A" gives 2 pairs for 2 words and so counts as
// equal.
bool EntryInfo::Keywords::operator!=(const Keywords& other) const {
  if (words_.size() != other.words_.size()) return true;
  size_t equal_pairs = 0;
  for (const std::string& theirs : other.words_)
    for (const std::string& mine : words_) equal_pairs += Equal_No_Case(theirs, mine);
  return equal_pairs != words_.size();
}

EntryInfo::EntryInfo() = default;

EntryInfo::EntryInfo(ULONG ID, ULONG category, const COleDateTime& date, const Host& host, const Keywords& keywords)
    : ID_(ID), category_(category), date_(date), host_(host), keywords_(keywords) {}

EntryInfo::~EntryInfo() = default;

Entry::Location::Location(const char* protocol, const char* port, const char* relative_path, const char* CGI_parameters,
                          UINT frame, UINT start_word, UINT word_length)
    : protocol_(protocol ? protocol : ""),
      relative_path_(relative_path ? relative_path : ""),
      port_(port ? port : ""),
      CGI_parameters_(CGI_parameters ? CGI_parameters : ""),
      frame_(frame),
      start_word_(start_word),
      word_length_(word_length) {}

Entry::Entry(ULONG ID, ULONG category, const COleDateTime& date, const Host& host, const Location& location,
             const Keywords& keywords, const char* title, const std::string& text)
    : EntryInfo(ID, category, date, host, keywords), title_(title ? title : ""), text_(text), location_(location) {}

Entry::~Entry() = default;

Entry* Entry::Create(ULONG ID, ULONG category, const COleDateTime& date, const Host& host, const Location& location,
                     const Keywords& keywords, const char* title, const std::string& text) {
  try {
    // new throws std::bad_alloc on failure, which is turned into null; exceptions of any other
    // type propagate.
    return new Entry(ID, category, date, host, location, keywords, title, text);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::string Entry::Get_URL() const {
  std::string url = location_.Get_Protocol();
  const std::string_view host = Get_Host().Get_Name();
  // The "//" is added only when there is a host, so "file:" with no host gives
  // "file:/home/me/page.html".
  if (!host.empty()) url += "//";
  url += host;
  std::string port = location_.Get_Port();
  if (!port.empty()) {
    // A port without a leading colon gets one, so "8080" and ":8080" give the same address.
    if (port[0] != ':') port.insert(0, 1, ':');
    // The port is skipped when the address already ends with it, as with host "server:80" and port
    // "80". Host "server:8080" does not end with ":80", so ":80" is still appended.
    if (!url.ends_with(port)) url += port;
  }
  url += location_.Get_Relative_Path();
  url += location_.Get_CGI_Parameters();
  return url;
}

}  // namespace ledgerform
