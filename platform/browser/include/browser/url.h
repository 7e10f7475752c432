#pragma once
// Page addresses: local paths and file: URLs, addresses relative to a document, and the parts
// of an address as the browser's location object reports them.

#include <optional>
#include <string>
#include <string_view>

namespace browser {

struct Url_Parts {
  std::u16string protocol;  // "file:", "http:"
  std::u16string host;      // "example.com:8080" (the port only when the address names one)
  std::u16string port;      // "8080", or empty
  std::u16string pathname;  // "/dir/page.htm"
  std::u16string search;    // "?a=1", or empty
};

Url_Parts Split_Url(std::u16string_view url);

// The address a page given on the command line or to Navigate is shown under: a URL with a
// scheme stays as it is; a local path becomes a file: URL of its absolute path.
std::u16string To_Url(std::u16string_view path_or_url);

// An address relative to the document at base, resolved as a browser resolves it.
std::u16string Resolve_Url(std::u16string_view base, std::u16string_view relative);

// The local path a file: URL names (percent escapes decoded, query and fragment dropped), or
// nothing when the URL is not a file: URL.
std::optional<std::string> File_Path_From_Url(std::u16string_view url);

// The scheme in lower case ("file", "http"), or empty when the text has none.
std::string Url_Scheme(std::u16string_view url);

}  // namespace browser
