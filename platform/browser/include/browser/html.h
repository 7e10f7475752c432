#pragma once
// HTML pages parsed into the browser's element tree. Parsing uses libxml2's HTML parser, which
// repairs broken markup much as browsers do; input size and nesting depth are limited so that
// hostile markup costs bounded time and memory.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace browser {

// Larger pages are cut at this size.
constexpr size_t kMaxPageBytes = 64u << 20;
// Elements nested deeper than this are attached to their ancestor at this depth.
constexpr int kMaxNestingDepth = 256;

// One node of a page: an element (tag set) or a run of text (tag empty).
struct Node {
  std::string tag;                                                 // upper case, as the browser reports tag names
  std::u16string text;                                             // the characters of a text node
  std::vector<std::pair<std::string, std::u16string>> attributes;  // names in lower case
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;

  bool Is_Element() const { return !tag.empty(); }
  // The attribute's value, or null when the element has none.
  const std::u16string* Attribute(std::string_view name) const;
  Node& Append(std::unique_ptr<Node> child);
};

// The encoding to read a page in: a byte-order mark, else the charset a META element declares
// in the first kilobytes, else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
// ISO-8859-1 and US-ASCII are read as Windows-1252, as browsers do.
std::string Sniff_Encoding(std::string_view bytes);

// Parses a page; the result always has an HTML root element, even for empty or binary input.
std::unique_ptr<Node> Parse_Html(std::string_view bytes);

// Builds the tree of a page given as plain text (error pages and the like): a body with the
// paragraphs, one per line.
std::unique_ptr<Node> Make_Text_Page(std::u16string_view title, const std::vector<std::u16string>& lines);

// Calls visit for every element under the node (not the node itself), in document order.
template <typename Visit>
void For_Each_Element(const Node& node, Visit&& visit) {
  // Iterative, so that deep trees cannot exhaust the stack.
  std::vector<std::pair<const Node*, size_t>> stack{{&node, 0}};
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next == parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node* child = parent->children[next++].get();
    if (!child->Is_Element()) continue;
    visit(*child);
    stack.emplace_back(child, 0);
  }
}

// The first element with the tag under the node (depth-first), or null.
const Node* Find_Element(const Node& node, std::string_view tag);

}  // namespace browser
