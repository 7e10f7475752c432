/*
 * Checks HTML parsing, text rendering, encoding detection, URL handling and page loading against
 * tables of inputs and expected results. Body_Text parses markup and renders its BODY as UTF-8, so
 * most checks compare plain strings. Rendered text separates blocks with CRLF and collapses white
 * space except inside PRE. The loader tests read real paths: a missing file, /tmp, and a sample
 * page under QUILLEX_TESTDATA.
 */
#include "browser/html.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "browser/element_text.h"
#include "browser/page_loader.h"
#include "browser/url.h"

namespace browser {
namespace {

std::string Body_Text(const std::string& html) {
  auto root = Parse_Html(html);
  const Node* body = Find_Element(*root, "BODY");
  // "<no body>" tells a document without BODY apart from one whose body renders as empty text.
  return body ? base::Utf16_To_Utf8(Render_Text(*body)) : "<no body>";
}

TEST(ElementText, RendersAsTheBrowserShowsIt) {
  // Each case pairs markup with the rendered BODY. Inline runs join without spaces ("bolditalic"),
  // and block ends, rows, list items and line breaks become CRLF. Head, script, noscript and
  // iframe fallback render nothing, and option text is trimmed and joined by single spaces.
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<p>one   two\n\tthree</p>", "one two three"},
      {"<p>first</p><p>second</p>", "first\r\nsecond"},
      {"<div><p>nested</p></div><div>next</div>", "nested\r\nnext"},
      {"line<br>break<br><br>twice", "line\r\nbreak\r\n\r\ntwice"},
      {"<b>bold</b><i>italic</i> <u>under</u>", "bolditalic under"},
      {"<head><title>T</title><style>p{}</style></head><body>shown<script>x=1</script>"
       "<noscript>off</noscript></body>",
       "shown"},
      {"<p>a <select><option> Red </option><option>Green  light</option></select> b</p>", "a Red Green light b"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\r\nc"},
      {"<pre>keep  two\nlines</pre>after", "keep  two\r\nlines\r\nafter"},
      {"  <p>  </p>  ", ""},
      {"text &amp; &lt;entities&gt; &eacute;", "text & <entities> \xC3\xA9"},
      {"<ul><li>one<li>two</ul>", "one\r\ntwo"},
      {"<iframe src=x.htm>fallback</iframe>shown", "shown"},
  };
  // The markup is appended to a failure so the failing case can be seen.
  for (const auto& c : cases) EXPECT_EQ(Body_Text(c.html), c.text) << c.html;
}

TEST(ElementText, SelectTextIsItsOptions) {
  auto root = Parse_Html("<p>x <select><option>One<option>Two  words</select></p>");
  const Node* select = Find_Element(*root, "SELECT");
  ASSERT_NE(select, nullptr);
  // A SELECT renders as its options joined by single spaces, with inner runs of spaces collapsed.
  EXPECT_EQ(Render_Text(*select), u"One Two words");
}

TEST(Html, BrokenMarkupIsRepaired) {
  EXPECT_EQ(Body_Text("<p>Unclosed <b>bold <i>and</p><div>Stray </span> end</div><p>last"),
            "Unclosed bold and\r\nStray end\r\nlast");
  EXPECT_EQ(Body_Text(""), "");
  // Control and invalid bytes still give a BODY; only the absence of the marker is checked.
  EXPECT_EQ(Body_Text(std::string("\0\x01\xff<<>>", 7)).find("<no body>"), std::string::npos);
}

TEST(Html, TagNamesAreUpperCaseAndFramesetsHaveNoBody) {
  auto root = Parse_Html("<html><frameset><frame src=a.htm><FRAME SRC=b.htm></frameset></html>");
  EXPECT_EQ(root->tag, "HTML");
  EXPECT_EQ(Find_Element(*root, "BODY"), nullptr);
  const Node* frameset = Find_Element(*root, "FRAMESET");
  ASSERT_NE(frameset, nullptr);
  ASSERT_EQ(frameset->children.size(), 2u);
  // "SRC" and "src" both answer a lookup by "src", so attribute names are matched in lower case.
  EXPECT_EQ(*frameset->children[1]->Attribute("src"), u"b.htm");
}

TEST(Html, EncodingsAreSniffedAndDeclared) {
  EXPECT_EQ(Sniff_Encoding("caf\xC3\xA9"), "UTF-8");
  EXPECT_EQ(Sniff_Encoding("caf\xE9"), "windows-1252");
  // A declared ISO-8859-1 is reported as windows-1252 and wins over content that is valid UTF-8.
  EXPECT_EQ(Sniff_Encoding("<meta charset=\"ISO-8859-1\">caf\xC3\xA9"), "windows-1252");
  EXPECT_EQ(Sniff_Encoding("<META http-equiv=Content-Type content='text/html; charset=utf-8'>"), "UTF-8");
  // A UTF-8 byte order mark decides the encoding before content is examined.
  EXPECT_EQ(Sniff_Encoding("\xEF\xBB\xBFx"), "UTF-8");
  // Windows-1252 bytes in 0x80..0x9F are its own characters (euro sign, dashes), not controls.
  EXPECT_EQ(Body_Text("<meta charset=iso-8859-1><p>\x80 \x96 caf\xE9"), "\xE2\x82\xAC \xE2\x80\x93 caf\xC3\xA9");
  EXPECT_EQ(Body_Text("<p>caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Body_Text("<p>caf\xC3\xA9"), "caf\xC3\xA9");
  // An unknown charset name still parses the page.
  EXPECT_EQ(Body_Text("<meta charset=no-such-charset><p>plain"), "plain");
}

TEST(Html, DeepNestingIsFlattenedNotLost) {
  std::string html;
  // 10000 open elements. The chain of last children is capped near kMaxNestingDepth, yet the text
  // at the bottom survives.
  for (int i = 0; i < 5000; ++i) html += "<div><span>";
  html += "deep";
  auto root = Parse_Html(html);
  int depth = 0;
  for (const Node* n = Find_Element(*root, "BODY"); n && !n->children.empty(); n = n->children.back().get()) ++depth;
  EXPECT_LE(depth, kMaxNestingDepth + 1);
  EXPECT_EQ(Body_Text(html), "deep");
}

// The tree is built from libxml2's parsing events: text that libxml2 hands over in many pieces
// (a long run of two-byte characters) is one text node, attribute values are decoded (a bare
// attribute is empty), and comments leave nothing behind.
TEST(Html, ParsingEventsBuildTheTreeLibxml2WouldBuild) {
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "\xC3\xA9";  // U+00E9 in UTF-8
  auto root = Parse_Html("<p title=\"a&amp;b\" hidden>" + long_text + "</p><!-- note --><p>x</p>");
  const Node* body = Find_Element(*root, "BODY");
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->children.size(), 2u);
  const Node& first = *body->children[0];
  EXPECT_EQ(first.tag, "P");
  ASSERT_NE(first.Attribute("title"), nullptr);
  EXPECT_EQ(*first.Attribute("title"), u"a&b");
  ASSERT_NE(first.Attribute("hidden"), nullptr);
  // A bare attribute is present with an empty value, unlike an absent one, which gives null.
  EXPECT_EQ(*first.Attribute("hidden"), u"");
  ASSERT_EQ(first.children.size(), 1u);
  // 3000 characters arrive as one text node however libxml2 splits them.
  EXPECT_EQ(first.children[0]->text, std::u16string(3000, u'\u00E9'));
  // The comment leaves no node, so the second child is the second P.
  EXPECT_EQ(body->children[1]->tag, "P");
}

TEST(Url, SplitsAsTheLocationObjectReports) {
  Url_Parts http = Split_Url(u"http://example.com:8080/dir/page.htm?a=1#top");
  EXPECT_EQ(http.protocol, u"http:");
  // host keeps the port, while port holds it alone. search keeps its "?", and the fragment is
  // dropped.
  EXPECT_EQ(http.host, u"example.com:8080");
  EXPECT_EQ(http.port, u"8080");
  EXPECT_EQ(http.pathname, u"/dir/page.htm");
  EXPECT_EQ(http.search, u"?a=1");
  Url_Parts file = Split_Url(u"file:///home/me/page.htm");
  EXPECT_EQ(file.protocol, u"file:");
  // An empty authority gives an empty host, and the path starts at the third slash.
  EXPECT_EQ(file.host, u"");
  EXPECT_EQ(file.pathname, u"/home/me/page.htm");
  EXPECT_EQ(Split_Url(u"http://example.com").pathname, u"/");
}

TEST(Url, ResolvesRelativeAddresses) {
  EXPECT_EQ(Resolve_Url(u"file:///site/main.htm", u"a.htm"), u"file:///site/a.htm");
  EXPECT_EQ(Resolve_Url(u"file:///site/sub/x.htm", u"../b.htm?q#f"), u"file:///site/b.htm?q#f");
  EXPECT_EQ(Resolve_Url(u"file:///site/x.htm", u"/root.htm"), u"file:///root.htm");
  EXPECT_EQ(Resolve_Url(u"http://h:81/a/b.htm", u"./c/d.htm"), u"http://h:81/a/c/d.htm");
  EXPECT_EQ(Resolve_Url(u"http://h/a.htm", u"https://other/x"), u"https://other/x");
  // Dot segments that climb above the root are dropped, not treated as errors.
  EXPECT_EQ(Resolve_Url(u"file:///site/x.htm", u"/../../up.htm"), u"file:///up.htm");
  // The escape decodes to a space, and the query is cut from the path.
  EXPECT_EQ(*File_Path_From_Url(u"file:///a%20b/c.htm?x"), "/a b/c.htm");
  EXPECT_EQ(*File_Path_From_Url(u"file://localhost/c.htm"), "/c.htm");
  // A file URL naming another machine has no local path.
  EXPECT_FALSE(File_Path_From_Url(u"file://server/c.htm"));
  // The path is already absolute, so the current directory does not affect the result.
  EXPECT_EQ(To_Url(u"/tmp/a b.htm"), u"file:///tmp/a%20b.htm");
}

TEST(PageLoader, AddressesThatAreNotReadGiveAPageSayingSo) {
  LoadedPage web = Load_Page(u"http://example.com/");
  // A web address is kept as given and answered with the notice page.
  EXPECT_EQ(web.url, u"http://example.com/");
  EXPECT_NE(Render_Text(*Find_Element(*web.root, "BODY")).find(u"was not fetched"), std::u16string::npos);
  LoadedPage missing = Load_Page(u"/no/such/page.htm");
  EXPECT_EQ(missing.url, u"file:///no/such/page.htm");
  EXPECT_NE(Render_Text(*Find_Element(*missing.root, "BODY")).find(u"cannot be displayed"), std::u16string::npos);
  // A directory is not a regular file, so it gives the error page.
  LoadedPage directory = Load_Page(u"/tmp");
  EXPECT_NE(Render_Text(*Find_Element(*directory.root, "BODY")).find(u"cannot be displayed"), std::u16string::npos);
  LoadedPage blank = Load_Page(u"about:blank");
  EXPECT_EQ(Render_Text(*Find_Element(*blank.root, "BODY")), u"");
}

TEST(PageLoader, ReadsTheSampleSite) {
  LoadedPage page = Load_Page(base::Utf8_To_Utf16(QUILLEX_TESTDATA "/site/cp1252.htm"));
  // Rendering back to the ANSI code page reproduces the source bytes, showing that 0x80 and 0x96
  // were decoded as windows-1252 characters.
  EXPECT_EQ(base::Utf16_To_Ansi(Render_Text(*Find_Element(*page.root, "BODY"))),
            "Un caf\xE9 cr\xE8me co\xFBte \x80 3 \x96 \xABtr\xE8s bon\xBB.");
}

}  // namespace
}  // namespace browser
