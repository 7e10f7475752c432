/*
 * Handles addresses held as UTF-16. It finds a scheme, splits an address into the parts a location
 * object reports, and turns local paths into percent-encoded file URLs and back. It also resolves
 * relative references against a base. When a path crosses to the filesystem it travels as UTF-8
 * bytes, so each percent escape is one byte, and the text between escapes is converted as a run.
 * Resolution removes dot segments from the path only, leaving the origin, query and fragment as
 * written.
 */
#include "browser/url.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "base/codepage.h"

namespace browser {
namespace {

bool Is_Scheme_Char(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
         c == u'.';
}

// Works byte by byte on the UTF-8 path. Controls, space, '%', '#', '?', DEL and every non-ASCII
// byte become %XX: "a b" gives "a%20b", and a two-byte é gives two escapes.
std::u16string Percent_Encode_Path(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  for (unsigned char c : path) {
    if (c <= 0x20 || c == '%' || c == '#' || c == '?' || c >= 0x7F) {
      out += u'%';
      out += static_cast<char16_t>(kHex[c >> 4]);
      out += static_cast<char16_t>(kHex[c & 15]);
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

int Hex_Value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Removes "." and ".." segments of a path that starts with "/".
std::u16string Normalize_Path(std::u16string_view path) {
  std::vector<std::u16string_view> segments;
  size_t at = 0;
  // The <= lets a path ending in "/" produce a final empty segment, which keeps the trailing
  // slash. The empty segment before the leading "/" is skipped by the at == 0 test.
  while (at <= path.size()) {
    size_t slash = path.find(u'/', at);
    if (slash == std::u16string_view::npos) slash = path.size();
    const std::u16string_view segment = path.substr(at, slash - at);
    const bool last = slash == path.size();
    if (segment == u"..") {
      if (!segments.empty()) segments.pop_back();
      // A trailing ".." or "." still names a directory, so an empty last segment keeps the slash.
      // Trace "/a/b/..": "a" and "b" are pushed, ".." pops "b" and pushes "", and the output is
      // "/a/".
      if (last) segments.push_back(u"");
    } else if (segment == u".") {
      if (last) segments.push_back(u"");
    } else if (!(segment.empty() && at == 0)) {
      segments.push_back(segment);
    }
    at = slash + 1;
  }
  std::u16string out;
  for (const auto& segment : segments) {
    out += u'/';
    out += segment;
  }
  return out.empty() ? u"/" : out;
}

// Splits an address with an authority into scheme://authority and the rest.
size_t Authority_End(std::u16string_view url, size_t scheme_end) {
  // The +3 skips the "://" after the scheme. The authority runs up to the first '/', '?' or '#',
  // or to the end of the address.
  const size_t start = scheme_end + 3;
  size_t end = start;
  while (end < url.size() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#') ++end;
  return end;
}

}  // namespace

std::string Url_Scheme(std::u16string_view url) {
  size_t i = 0;
  while (i < url.size() && Is_Scheme_Char(url[i])) ++i;
  // A single letter before the colon is a drive letter, not a scheme.
  if (i < 2 || i >= url.size() || url[i] != u':' || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (size_t k = 0; k < i; ++k) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[k])));
  return scheme;
}

Url_Parts Split_Url(std::u16string_view url) {
  Url_Parts parts;
  const std::string scheme = Url_Scheme(url);
  std::u16string_view rest = url;
  if (!scheme.empty()) {
    // protocol keeps the colon, as the location object shows it: "http:".
    parts.protocol = std::u16string(url.substr(0, scheme.size() + 1));
    rest = url.substr(scheme.size() + 1);
  }
  // The fragment is cut before the query is looked for, so a '?' inside a fragment is never taken
  // as a query. A lone "?" leaves search empty.
  if (const size_t hash = rest.find(u'#'); hash != std::u16string_view::npos) rest = rest.substr(0, hash);
  if (const size_t query = rest.find(u'?'); query != std::u16string_view::npos) {
    parts.search = std::u16string(rest.substr(query));
    if (parts.search == u"?") parts.search.clear();
    rest = rest.substr(0, query);
  }
  if (rest.starts_with(u"//")) {
    size_t end = rest.find(u'/', 2);
    if (end == std::u16string_view::npos) end = rest.size();
    std::u16string_view authority = rest.substr(2, end - 2);
    // Anything up to the last '@' is user information and is dropped. host still keeps the port,
    // as in "example.com:8080".
    if (const size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) authority = authority.substr(at + 1);
    parts.host = std::u16string(authority);
    // A closing ']' means the last colon lies inside a bracketed address, so no port is taken.
    if (const size_t colon = authority.rfind(u':'); colon != std::u16string_view::npos && authority.back() != u']')
      parts.port = std::u16string(authority.substr(colon + 1));
    rest = rest.substr(end);
  }
  parts.pathname = std::u16string(rest);
  if (parts.pathname.empty() && !parts.host.empty()) parts.pathname = u"/";
  return parts;
}

std::u16string To_Url(std::u16string_view path_or_url) {
  if (!Url_Scheme(path_or_url).empty()) return std::u16string(path_or_url);
  std::error_code ignored;
  const std::string path = base::Utf16_To_Utf8(path_or_url);
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored).lexically_normal();
  return u"file://" + Percent_Encode_Path(absolute.string());
}

std::u16string Resolve_Url(std::u16string_view base, std::u16string_view relative) {
  // White space around an address is ignored, as browsers do.
  while (!relative.empty() && relative.front() <= u' ') relative.remove_prefix(1);
  while (!relative.empty() && relative.back() <= u' ') relative.remove_suffix(1);
  // A relative reference with its own scheme replaces the base outright. A base without a scheme
  // leaves nothing to resolve against. An empty reference returns the base.
  if (!Url_Scheme(relative).empty()) return std::u16string(relative);
  const std::string scheme = Url_Scheme(base);
  if (scheme.empty() || relative.empty()) return relative.empty() ? std::u16string(base) : std::u16string(relative);
  std::u16string_view origin = base.substr(0, scheme.size() + 1);
  std::u16string_view base_rest = base.substr(scheme.size() + 1);
  if (base_rest.starts_with(u"//")) {
    const size_t end = Authority_End(base, scheme.size());
    origin = base.substr(0, end);
    base_rest = base.substr(end);
  }
  // A scheme-relative "//host/x" takes only the base's scheme.
  if (relative.starts_with(u"//")) return std::u16string(base.substr(0, scheme.size() + 1)) + std::u16string(relative);
  if (const size_t cut = base_rest.find_first_of(u"?#"); cut != std::u16string_view::npos)
    base_rest = base_rest.substr(0, cut);
  // A reference holding only a query or fragment keeps the base path and replaces the base's own
  // query and fragment.
  if (relative.starts_with(u"#") || relative.starts_with(u"?"))
    return std::u16string(origin) + std::u16string(base_rest) + std::u16string(relative);
  std::u16string_view suffix;
  // The reference's query and fragment are set aside, so dot-segment removal touches only the
  // path. They are appended again unchanged.
  if (const size_t cut = relative.find_first_of(u"?#"); cut != std::u16string_view::npos) {
    suffix = relative.substr(cut);
    relative = relative.substr(0, cut);
  }
  std::u16string path;
  if (relative.starts_with(u"/")) {
    path = std::u16string(relative);
  } else {
    // A relative path joins the base's directory. Base "/site/sub/x.htm" with "../b.htm" gives
    // "/site/sub/../b.htm", which normalizes to "/site/b.htm". A base path with no slash joins at
    // the root.
    const size_t slash = base_rest.rfind(u'/');
    path = (slash == std::u16string_view::npos ? u"/" : std::u16string(base_rest.substr(0, slash + 1))) +
           std::u16string(relative);
  }
  return std::u16string(origin) + Normalize_Path(path) + std::u16string(suffix);
}

std::optional<std::string> File_Path_From_Url(std::u16string_view url) {
  if (Url_Scheme(url) != "file") return std::nullopt;
  // Skips "file:". The scheme check is case-insensitive and the prefix length is the same for
  // "FILE:".
  std::u16string_view rest = url.substr(5);
  if (const size_t cut = rest.find_first_of(u"?#"); cut != std::u16string_view::npos) rest = rest.substr(0, cut);
  if (rest.starts_with(u"//")) {
    const size_t slash = rest.find(u'/', 2);
    const std::u16string_view host = rest.substr(2, (slash == std::u16string_view::npos ? rest.size() : slash) - 2);
    if (!host.empty() && host != u"localhost") return std::nullopt;  // another machine's file
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
  }
  std::string path;
  std::u16string pending;  // characters between escapes, converted together
  for (size_t i = 0; i < rest.size(); ++i) {
    // Only '%' followed by two hex digits is decoded. A lone or malformed '%' is kept as written.
    // Each escape is one raw byte, so "%C3%A9" rebuilds the UTF-8 bytes of é.
    if (rest[i] == u'%' && i + 2 < rest.size() && Hex_Value(rest[i + 1]) >= 0 && Hex_Value(rest[i + 2]) >= 0) {
      path += base::Utf16_To_Utf8(pending);
      pending.clear();
      path += static_cast<char>(Hex_Value(rest[i + 1]) * 16 + Hex_Value(rest[i + 2]));
      i += 2;
    } else {
      pending += rest[i];
    }
  }
  path += base::Utf16_To_Utf8(pending);
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace browser
