#pragma once
// The rendered text of an element, as the browser's innerText gives it:
// - runs of white space collapse to one space; no space at the start or end of a line;
// - block elements (P, DIV, headings, lists, tables and their rows, ...) start and end on a line
//   of their own, and BR ends a line; lines end with carriage return and line feed;
// - PRE and TEXTAREA keep their white space and line breaks;
// - SCRIPT, STYLE, HEAD, TITLE, NOSCRIPT, frames and inline frames give nothing;
// - a SELECT gives its options' texts, separated by one space, and the same text stands at the
//   select's place in the text of any element around it;
// - table cells are separated by a space.
// docs/element-text.md has examples.

#include <string>
#include <string_view>

#include "browser/html.h"

namespace browser {

std::u16string Render_Text(const Node& element);

bool Is_Block_Tag(std::string_view tag);

}  // namespace browser
