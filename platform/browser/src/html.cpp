#include "browser/html.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>

#include "base/codepage.h"
#include "base/strings.h"

namespace browser {

const std::u16string* Node::Attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return &value;
  return nullptr;
}

Node& Node::Append(std::unique_ptr<Node> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return *children.back();
}

namespace {

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

std::string To_String(const xmlChar* text) {
  return text ? reinterpret_cast<const char*>(text) : "";
}

// The charset named after "charset=" in a META element near the start of the page.
std::string Declared_Charset(std::string_view bytes) {
  const std::string head = base::Ascii_Lower(bytes.substr(0, 4096));
  size_t at = 0;
  while ((at = head.find("<meta", at)) != std::string::npos) {
    const size_t end = head.find('>', at);
    const std::string_view tag = std::string_view(head).substr(at, end == std::string::npos ? end : end - at);
    const size_t charset = tag.find("charset");
    at += 5;
    if (charset == std::string_view::npos) continue;
    size_t p = charset + 7;
    while (p < tag.size() && (tag[p] == ' ' || tag[p] == '=' || tag[p] == '"' || tag[p] == '\'')) ++p;
    size_t q = p;
    while (q < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[q])) || tag[q] == '-' || tag[q] == '_' ||
                              tag[q] == ':' || tag[q] == '.'))
      ++q;
    if (q > p) return std::string(tag.substr(p, q - p));
  }
  return {};
}

std::string Normalize_Charset(const std::string& name) {
  static const char* const kLatin1[] = {"iso-8859-1", "iso8859-1",    "latin1", "l1",       "us-ascii",
                                        "ascii",      "windows-1252", "cp1252", "x-cp1252", "iso_8859-1"};
  for (const char* alias : kLatin1)
    if (name == alias) return "windows-1252";
  if (name == "utf8" || name == "utf-8" || name == "unicode-1-1-utf-8") return "UTF-8";
  return name;
}

std::unique_ptr<Node> Element(std::string tag) {
  auto node = std::make_unique<Node>();
  node->tag = std::move(tag);
  return node;
}

std::unique_ptr<Node> Text(std::u16string text) {
  auto node = std::make_unique<Node>();
  node->text = std::move(text);
  return node;
}

// Builds the element tree from libxml2's parsing events as they come, so that libxml2's own tree
// is never made and a page is held once, in our nodes, rather than twice. The events are those
// libxml2's tree builder receives, with broken markup already repaired, and become nodes the way
// it makes them: adjacent runs of text join into one text node (converted to UTF-16 as they
// arrive), and elements past the depth limit are flattened into their ancestor at the limit.
class TreeBuilder {
 public:
  explicit TreeBuilder(Node& root) : open_{&root} {}

  void Start_Element(const xmlChar* name, const xmlChar** attributes) {
    Node* parent = open_.back();
    if (open_.size() >= static_cast<size_t>(kMaxNestingDepth)) {
      open_.push_back(parent);
      return;
    }
    Node& element = parent->Append(Element(Upper(To_String(name))));
    for (const xmlChar** attribute = attributes; attribute && attribute[0]; attribute += 2)
      element.attributes.emplace_back(base::Ascii_Lower(To_String(attribute[0])),
                                      base::Utf8_To_Utf16(To_String(attribute[1])));
    open_.push_back(&element);
  }

  void End_Element() {
    if (open_.size() > 1) open_.pop_back();
  }

  void Characters(const xmlChar* text, int length) {
    Node* parent = open_.back();
    if (parent->children.empty() || parent->children.back()->Is_Element()) parent->Append(Text({}));
    parent->children.back()->text +=
        base::Utf8_To_Utf16(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
  }

  // The builder of the parser context libxml2 passes to each event.
  static TreeBuilder& Of(void* context) {
    return *static_cast<TreeBuilder*>(static_cast<htmlParserCtxtPtr>(context)->_private);
  }

 private:
  std::vector<Node*> open_;  // the open elements, the root first
};

// libxml2's HTML event handler with the events that build a tree going to a TreeBuilder (held in
// the parser context's private pointer); comments and processing instructions are dropped.
xmlSAXHandler Tree_Events() {
  xmlSAXHandler events;
  xmlSAX2InitHtmlDefaultSAXHandler(&events);
  events.startElement = [](void* context, const xmlChar* name, const xmlChar** attributes) {
    TreeBuilder::Of(context).Start_Element(name, attributes);
  };
  events.endElement = [](void* context, const xmlChar*) { TreeBuilder::Of(context).End_Element(); };
  events.characters = [](void* context, const xmlChar* text, int length) {
    TreeBuilder::Of(context).Characters(text, length);
  };
  events.cdataBlock = events.characters;
  events.comment = nullptr;
  events.processingInstruction = nullptr;
  return events;
}

// Parses the bytes in the encoding into the children of root; false when libxml2 could not
// read them at all.
bool Parse_Into(std::string_view bytes, const char* encoding, Node& root) {
  static const xmlSAXHandler kEvents = Tree_Events();
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  if (!context) return false;
  *context->sax = kEvents;
  TreeBuilder builder(root);
  context->_private = &builder;
  // libxml2's own depth limit would drop everything past it; the builder flattens instead.
  const int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE;
  htmlDocPtr document =
      htmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options);
  const bool parsed = document != nullptr;
  if (parsed) xmlFreeDoc(document);
  htmlFreeParserCtxt(context);
  return parsed;
}

// libxml2 leaves out HTML or BODY for some input; the model always has both (a frameset page
// keeps its FRAMESET in place of the body).
void Ensure_Structure(Node& html) {
  if (Find_Element(html, "BODY") || Find_Element(html, "FRAMESET")) return;
  auto body = Element("BODY");
  std::vector<std::unique_ptr<Node>> kept;
  for (auto& child : html.children) {
    if (child->tag == "HEAD") {
      kept.push_back(std::move(child));
    } else {
      child->parent = body.get();
      body->children.push_back(std::move(child));
    }
  }
  html.children = std::move(kept);
  html.Append(std::move(body));
}

}  // namespace

const Node* Find_Element(const Node& node, std::string_view tag) {
  // Depth first like For_Each_Element, stopping at the first match.
  std::vector<std::pair<const Node*, size_t>> stack{{&node, 0}};
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next == parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node* child = parent->children[next++].get();
    if (!child->Is_Element()) continue;
    if (child->tag == tag) return child;
    stack.emplace_back(child, 0);
  }
  return nullptr;
}

std::string Sniff_Encoding(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return "UTF-8";
  if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
  const std::string declared = Declared_Charset(bytes);
  if (!declared.empty()) return Normalize_Charset(declared);
  return base::Is_Valid_Utf8(bytes) ? "UTF-8" : "windows-1252";
}

namespace {

void Ignore_Error(void*, xmlErrorPtr) {}
void Ignore_Message(void*, const char*, ...) {}

// libxml2 reports some faults of the input (bytes the encoding cannot take, ...) through the
// thread's error handlers even with HTML_PARSE_NOERROR, and its default handlers print them.
// A page is repaired, not judged, so while one is parsed its errors go to a handler that drops
// them; the thread's own handlers are put back afterwards.
class QuietXmlErrors {
 public:
  QuietXmlErrors()
      : structured_(xmlStructuredError),
        structured_context_(xmlStructuredErrorContext),
        generic_(xmlGenericError),
        generic_context_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(nullptr, Ignore_Error);
    xmlSetGenericErrorFunc(nullptr, Ignore_Message);
  }
  ~QuietXmlErrors() {
    xmlSetStructuredErrorFunc(structured_context_, structured_);
    xmlSetGenericErrorFunc(generic_context_, generic_);
  }
  QuietXmlErrors(const QuietXmlErrors&) = delete;
  QuietXmlErrors& operator=(const QuietXmlErrors&) = delete;

 private:
  xmlStructuredErrorFunc structured_;
  void* structured_context_;
  xmlGenericErrorFunc generic_;
  void* generic_context_;
};

}  // namespace

std::unique_ptr<Node> Parse_Html(std::string_view bytes) {
  bytes = bytes.substr(0, kMaxPageBytes);
  auto root = Element("HTML");
  if (bytes.empty()) {
    root->Append(Element("HEAD"));
    root->Append(Element("BODY"));
    return root;
  }
  const std::string encoding = Sniff_Encoding(bytes);
  const QuietXmlErrors quiet;
  Node holder;
  bool parsed = Parse_Into(bytes, encoding.c_str(), holder);
  if (!parsed && encoding != "windows-1252") {
    // An encoding libxml2 does not know: read the bytes as Windows-1252 rather than not at all.
    holder.children.clear();
    parsed = Parse_Into(bytes, "windows-1252", holder);
  }
  if (parsed) {
    // Take the HTML element's content, or everything when the page has none.
    Node* html = nullptr;
    for (auto& child : holder.children)
      if (child->tag == "HTML") html = child.get();
    if (html) {
      root->attributes = html->attributes;
      for (auto& child : html->children) root->Append(std::move(child));
    } else {
      for (auto& child : holder.children) root->Append(std::move(child));
    }
  }
  Ensure_Structure(*root);
  return root;
}

std::unique_ptr<Node> Make_Text_Page(std::u16string_view title, const std::vector<std::u16string>& lines) {
  auto root = Element("HTML");
  Node& head = root->Append(Element("HEAD"));
  head.Append(Element("TITLE")).Append(Text(std::u16string(title)));
  Node& body = root->Append(Element("BODY"));
  for (const std::u16string& line : lines) body.Append(Element("P")).Append(Text(line));
  return root;
}

}  // namespace browser
