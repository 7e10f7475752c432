#include "browser/element_text.h"

#include <algorithm>
#include <array>

namespace browser {
namespace {

constexpr std::array<std::string_view, 38> kBlockTags = {
    "ADDRESS", "ARTICLE", "ASIDE",    "BLOCKQUOTE", "BODY",   "CAPTION", "CENTER", "DD",       "DIR", "DIV",
    "DL",      "DT",      "FIELDSET", "FIGURE",     "FOOTER", "FORM",    "H1",     "H2",       "H3",  "H4",
    "H5",      "H6",      "HEADER",   "HR",         "LI",     "LISTING", "MAIN",   "MENU",     "NAV", "OL",
    "P",       "PRE",     "SECTION",  "TABLE",      "TR",     "UL",      "XMP",    "PLAINTEXT"};

constexpr std::array<std::string_view, 10> kHiddenTags = {"SCRIPT", "STYLE",  "HEAD",     "TITLE",    "NOSCRIPT",
                                                          "FRAME",  "IFRAME", "FRAMESET", "TEMPLATE", "NOFRAMES"};

bool Is_Hidden(std::string_view tag) {
  return std::find(kHiddenTags.begin(), kHiddenTags.end(), tag) != kHiddenTags.end();
}

bool Is_Collapsible_Space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Builds rendered text: white space and line breaks are held back until the next visible
// character, so that none appear at the start or end or pile up between blocks.
class TextBuilder {
 public:
  explicit TextBuilder(size_t capacity) { out_.reserve(capacity); }

  void Add_Collapsed(std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
      if (Is_Collapsible_Space(text[i])) {
        space_ = true;
        ++i;
        continue;
      }
      // Visible characters, and single spaces between them (which collapse to themselves), go
      // out in one piece.
      size_t end = i + 1;
      while (end < text.size() &&
             (!Is_Collapsible_Space(text[end]) ||
              (text[end] == u' ' && end + 1 < text.size() && !Is_Collapsible_Space(text[end + 1]))))
        ++end;
      Flush();
      out_.append(text.substr(i, end - i));
      i = end;
    }
  }
  void Add_Preformatted(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c == u'\r' || c == u'\n') {
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        Hard_Break();
      } else {
        Flush();
        out_ += c;
      }
    }
  }
  void Space() { space_ = true; }
  void Line_Break() { line_ = true; }
  void Hard_Break() {
    Flush();
    out_ += u"\r\n";
    space_ = line_ = false;
  }
  std::u16string Take() {
    // Explicit breaks may have left line ends at either edge.
    size_t begin = 0, end = out_.size();
    while (begin < end && (out_[begin] == u'\r' || out_[begin] == u'\n')) ++begin;
    while (end > begin && (out_[end - 1] == u'\r' || out_[end - 1] == u'\n')) --end;
    out_.resize(end);
    out_.erase(0, begin);
    // The room reserved for the text may be well above it when much of the page is hidden.
    if (out_.capacity() - out_.size() > out_.size() / 4) out_.shrink_to_fit();
    return std::move(out_);
  }

 private:
  void Flush() {
    const bool at_line_start = out_.empty() || out_.back() == u'\n';
    if (line_ && !at_line_start) {
      out_ += u"\r\n";
    } else if (space_ && !at_line_start) {
      out_ += u' ';
    }
    space_ = line_ = false;
  }
  std::u16string out_;
  bool space_ = false;
  bool line_ = false;
};

void Render_Select(const Node& select, TextBuilder& builder) {
  // Each option's text collapsed on its own, the options joined by one space.
  For_Each_Element(select, [&](const Node& element) {
    if (element.tag != "OPTION") return;
    builder.Space();
    for (const auto& child : element.children)
      if (!child->Is_Element()) builder.Add_Collapsed(child->text);
    builder.Space();
  });
}

void Render(const Node& root, TextBuilder& builder) {
  // Depth-first without recursion; after an element's children its closing rule runs.
  struct Step {
    const Node* node;
    size_t next;
    bool preformatted;
  };
  std::vector<Step> stack;
  auto open = [&](const Node& node, bool preformatted) {
    if (!node.Is_Element()) {
      if (preformatted) {
        builder.Add_Preformatted(node.text);
      } else {
        builder.Add_Collapsed(node.text);
      }
      return;
    }
    if (Is_Hidden(node.tag) && &node != &root) return;
    if (node.tag == "BR") {
      builder.Hard_Break();
      return;
    }
    if (node.tag == "SELECT") {
      Render_Select(node, builder);
      return;
    }
    if (Is_Block_Tag(node.tag)) builder.Line_Break();
    if (node.tag == "TD" || node.tag == "TH") builder.Space();
    stack.push_back({&node, 0,
                     preformatted || node.tag == "PRE" || node.tag == "TEXTAREA" || node.tag == "XMP" ||
                         node.tag == "LISTING" || node.tag == "PLAINTEXT"});
  };
  auto close = [&](const Node& node) {
    if (Is_Block_Tag(node.tag)) builder.Line_Break();
    if (node.tag == "TD" || node.tag == "TH") builder.Space();
  };
  open(root, false);
  while (!stack.empty()) {
    Step& step = stack.back();
    if (step.next == step.node->children.size()) {
      const Node* done = step.node;
      stack.pop_back();
      close(*done);
      continue;
    }
    const Node& child = *step.node->children[step.next++];
    open(child, step.preformatted);
  }
}

// Room for the rendered text of an element: its text, and a line break before and after every
// element in it. This is nearly always enough, so the text is built once into that room rather
// than grown and copied on the way (line feeds in preformatted text may still make it grow).
size_t Text_Capacity(const Node& element) {
  size_t capacity = 4;
  std::vector<std::pair<const Node*, size_t>> stack{{&element, 0}};  // as deep as the tree
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next == parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& child = *parent->children[next++];
    capacity += child.Is_Element() ? 4 : child.text.size();
    stack.emplace_back(&child, 0);
  }
  return capacity;
}

}  // namespace

bool Is_Block_Tag(std::string_view tag) {
  return std::find(kBlockTags.begin(), kBlockTags.end(), tag) != kBlockTags.end();
}

std::u16string Render_Text(const Node& element) {
  TextBuilder builder(Text_Capacity(element));
  Render(element, builder);
  return builder.Take();
}

}  // namespace browser
