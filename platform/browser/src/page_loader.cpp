/*
 * Turns an address into a parsed page. The address is first made a URL. "about:" gives an empty
 * document, and any scheme but "file" gives a generated notice page. A file URL is mapped to a
 * local path, read up to kMaxPageBytes and parsed as HTML. A failed mapping or read also becomes a
 * notice page quoting the error, so each path through Load_Page ends with a root set.
 */
#include "browser/page_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/codepage.h"
#include "browser/url.h"

namespace browser {

namespace {

// Opens a regular file for reading; false with the reason when it is not one or cannot be read.
bool Open_Page_File(const std::string& path, std::ifstream& in, std::string& error) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) {
    // A set error_code means the status query itself failed, and its message is used. Otherwise a
    // path that exists but is a directory or device is "not a regular file", and a missing one
    // gets the ENOENT text.
    error =
        code ? code.message() : (std::filesystem::exists(path, code) ? "not a regular file" : std::strerror(ENOENT));
    return false;
  }
  in.open(path, std::ios::binary);
  if (!in) {
    // errno can be zero after a failed open, so EACCES's text is used then.
    error = std::strerror(errno ? errno : EACCES);
    return false;
  }
  return true;
}

}  // namespace

bool Can_Read_Page_File(const std::string& path, std::string& error) {
  std::ifstream in;
  return Open_Page_File(path, in, error);
}

bool Read_Page_File(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in;
  if (!Open_Page_File(path, in, error)) return false;
  std::error_code code;
  const uintmax_t size = std::filesystem::file_size(path, code);
  // If the size cannot be read, the buffer is empty and nothing is read. Otherwise the buffer is
  // capped at kMaxPageBytes, so a larger file is cut short, not rejected.
  bytes.assign(code ? 0 : static_cast<size_t>(std::min<uintmax_t>(size, kMaxPageBytes)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // gcount trims the buffer if fewer bytes arrived than the size promised. A short read only sets
  // eof and fail, so only a bad stream counts as failure.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) {
    error = "read failed";
    return false;
  }
  return true;
}

LoadedPage Load_Page(std::u16string_view address) {
  LoadedPage page;
  page.url = To_Url(address);
  const std::string scheme = Url_Scheme(page.url);
  if (scheme == "about") {
    page.root = Parse_Html({});
    return page;
  }
  if (scheme != "file") {
    page.root = Make_Text_Page(u"Page not fetched", {u"This browser reads local pages only.",
                                                     u"The address " + page.url + u" was not fetched."});
    return page;
  }
  const std::optional<std::string> path = File_Path_From_Url(page.url);
  std::string bytes, error;
  // A file URL naming another host yields no path and leaves error empty, so the message then ends
  // right after the URL.
  if (!path || !Read_Page_File(*path, bytes, error)) {
    page.root =
        Make_Text_Page(u"The page cannot be displayed",
                       {u"The page cannot be displayed.",
                        u"Cannot open " + page.url + (error.empty() ? u"" : u": " + base::Utf8_To_Utf16(error))});
    return page;
  }
  page.root = Parse_Html(bytes);
  return page;
}

}  // namespace browser
