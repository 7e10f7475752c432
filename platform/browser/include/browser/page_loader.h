#pragma once
// Reads the page at an address into an element tree. Local paths and file: URLs are read from
// disk; about:blank is an empty page; other addresses (http:, https:, ...) are not fetched and
// give a page that says so; a file that cannot be read gives an error page. Never fails.

#include <memory>
#include <string>
#include <string_view>

#include "browser/html.h"

namespace browser {

struct LoadedPage {
  std::u16string url;  // the address the document reports
  std::unique_ptr<Node> root;
};

LoadedPage Load_Page(std::u16string_view address);

// Reads at most kMaxPageBytes of a file; false when it cannot be read.
bool Read_Page_File(const std::string& path, std::string& bytes, std::string& error);
// Whether Read_Page_File can read the file, with the same reason when it cannot; reads nothing.
bool Can_Read_Page_File(const std::string& path, std::string& error);

}  // namespace browser
