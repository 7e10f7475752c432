/*
 * Tests keyword parsing, joining, case-insensitive lookup and comparison, the rebuilt page
 * address, and entry copying with default values. Words and Parse turn a keyword list into a
 * vector of strings, so each test compares a whole parse at once.
 */
#include "ledgerform/entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ledgerform {
namespace {

std::vector<std::string> Words(const EntryInfo::Keywords& keywords) {
  std::vector<std::string> words;
  for (int i = 0; i < keywords.Get_Size(); ++i) words.emplace_back(keywords.Get_Word(i));
  return words;
}

std::vector<std::string> Parse(const char* text) {
  EntryInfo::Keywords keywords;
  const int size = keywords.Load_From_String(text);
  // Load_From_String's return value must equal the size it leaves behind.
  EXPECT_EQ(size, keywords.Get_Size());
  return Words(keywords);
}

using List = std::vector<std::string>;

TEST(Keywords, ParsesSeparatorsQuotesAndWhiteSpace) {
  EXPECT_EQ(Parse(""), List{});
  EXPECT_EQ(Parse(nullptr), List{});
  EXPECT_EQ(Parse("a, b;c"), (List{"a", "b", "c"}));
  // Empty tokens between adjacent separators, and tokens that are only white space, add no word.
  EXPECT_EQ(Parse(" x ,, ;y "), (List{"x", "y"}));
  EXPECT_EQ(Parse("\"new york\", boston"), (List{"new york", "boston"}));
  EXPECT_EQ(Parse("\"a, b; c\""), (List{"a, b; c"}));
  // A quote inside a word separates the word like a comma does.
  EXPECT_EQ(Parse("ab\"cd"), (List{"ab", "cd"}));
  // An unclosed opening quote acts as a plain separator, so the rest becomes one word.
  EXPECT_EQ(Parse("\"abc"), (List{"abc"}));
  EXPECT_EQ(Parse("kword1, kword2; kw3, multi kwords"), (List{"kword1", "kword2", "kw3", "multi kwords"}));
  EXPECT_EQ(Parse("one,"), (List{"one"}));
  // Every token is empty, including the pair of quotes, so no word is added.
  EXPECT_EQ(Parse(",,;;\"\""), List{});
  EXPECT_EQ(Parse("  \t "), List{});
  // The quote after "x " is consumed as its separator, so "y z" is an ordinary token ended by the
  // closing quote, and " w" is trimmed to "w".
  EXPECT_EQ(Parse("x \"y z\" w"), (List{"x", "y z", "w"}));
  // The first two quotes form an empty quoted token, and "q" then ends at the last quote.
  EXPECT_EQ(Parse("\"\"q\""), (List{"q"}));
}

TEST(Keywords, LoadingAppendsAndKeepsDuplicates) {
  EntryInfo::Keywords keywords;
  keywords.Add_Word("a");
  keywords.Add_Word("");
  keywords.Add_Word(nullptr);
  // Loading appends to the one word already held, keeping the repeated "a"; the empty and null
  // words were never added.
  EXPECT_EQ(keywords.Load_From_String("a, B"), 3);
  EXPECT_EQ(keywords.Load_From_String(""), 3);
  EXPECT_EQ(Words(keywords), (List{"a", "a", "B"}));
}

TEST(Keywords, MakeStringHasWordAndComparison) {
  EntryInfo::Keywords none, one, two, reversed, other;
  one.Add_Word("solo");
  two.Load_From_String("a, \"b c\"");
  EXPECT_EQ(none.Make_String(), "");
  EXPECT_EQ(one.Make_String(), "solo");
  EXPECT_EQ(two.Make_String(), "a, b c");

  EntryInfo::Keywords apple;
  apple.Add_Word("apple");
  apple.Add_Word("caf\xE9");
  EXPECT_TRUE(apple.Has_Word("APPLE"));
  // The upper- and lower-case forms of the same Windows-1252 letter match through Lower_1252.
  EXPECT_TRUE(apple.Has_Word("CAF\xC9"));
  EXPECT_FALSE(apple.Has_Word("appl"));
  EXPECT_FALSE(apple.Has_Word(nullptr));
  EXPECT_FALSE(none.Has_Word("a"));

  EntryInfo::Keywords ab, BA, a, aa, ab2;
  ab.Load_From_String("a, b");
  BA.Load_From_String("B, A");
  a.Load_From_String("a");
  aa.Load_From_String("a, a");
  ab2.Load_From_String("a, c");
  // Order and case are ignored: each list's 2 words pair up exactly once.
  EXPECT_FALSE(ab != BA);
  EXPECT_TRUE(a != ab);
  // The sizes match, but only "a" pairs: 1 pair for 2 words.
  EXPECT_TRUE(ab != ab2);
  // The pair count decides: ('a', 'a') against ('a', 'b') has 2 equal pairs, as many as words.
  EXPECT_FALSE(aa != ab);
  // Two empty lists give 0 pairs for 0 words, so they compare equal.
  EXPECT_FALSE(none != EntryInfo::Keywords());
}

Entry* Make(const char* protocol, const char* host, const char* port, const char* path, const char* query) {
  return Entry::Create(0, 1, COleDateTime(2024, 5, 1, 10, 0, 0), EntryInfo::Host(host),
                       Entry::Location(protocol, port, path, query, 0, 0, 0), EntryInfo::Keywords(), "t", "text");
}

TEST(Entry, AddressOfTheOriginalPage) {
  struct Case {
    const char *protocol, *host, *port, *path, *query, *url;
  };
  const Case cases[] = {
      {"http:", "server", "8080", "/a/b.html", "?x=1", "http://server:8080/a/b.html?x=1"},
      {"http:", "server", "", "/a/b.html", "?x=1", "http://server/a/b.html?x=1"},
      {"http:", "server", ":8080", "/", "", "http://server:8080/"},
      {"file:", "", "", "/home/me/page.html", "", "file:/home/me/page.html"},
      {"http:", "server:80", ":80", "/p", "", "http://server:80/p"},
      {"http:", "server:80", "80", "/p", "", "http://server:80/p"},
      {"http:", "server:8080", "80", "/p", "", "http://server:8080:80/p"},
  };
  for (const Case& c : cases) {
    // unique_ptr takes ownership of the entry Create returns, which the next line checks for null.
    std::unique_ptr<Entry> entry(Make(c.protocol, c.host, c.port, c.path, c.query));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Get_URL(), c.url);
  }
}

TEST(Entry, FieldsCopiesAndSize) {
  EntryInfo::Keywords keywords;
  keywords.Load_From_String("k1, k2");
  const COleDateTime date(2024, 5, 1, 10, 0, 0);
  std::unique_ptr<Entry> entry(Entry::Create(7, 3, date, EntryInfo::Host("h.org"),
                                             Entry::Location("http:", "81", "/p", "?q", 2, 40, 5), keywords, "Title",
                                             std::string("body\0text", 9)));
  EXPECT_EQ(entry->Get_ID(), 7u);
  EXPECT_EQ(entry->Get_Category(), 3u);
  EXPECT_EQ(entry->Get_Date(), date);
  EXPECT_STREQ(entry->Get_Host().Get_Name(), "h.org");
  EXPECT_STREQ(entry->Get_Location().Get_Port(), "81");
  EXPECT_STREQ(entry->Get_Location().Get_Relative_Path(), "/p");
  EXPECT_EQ(entry->Get_Location().Get_Frame(), 2u);
  EXPECT_EQ(entry->Get_Location().Get_Start_Word(), 40u);
  EXPECT_EQ(entry->Get_Location().Get_Word_Length(), 5u);
  EXPECT_EQ(entry->Get_Size_Bytes(), 9);
  entry->Set_Text("0123456789");
  EXPECT_EQ(entry->Get_Size_Bytes(), 10);

  // The copy is deep: later changes to the entry's title and keywords leave it alone, and
  // assignment then brings the new values over.
  Entry copy(*entry);
  entry->Set_Title("changed");
  EntryInfo::Keywords other;
  other.Add_Word("z");
  entry->Set_Keywords(other);
  EXPECT_STREQ(copy.Get_Title(), "Title");
  EXPECT_EQ(copy.Get_Keywords().Make_String(), "k1, k2");
  copy = *entry;
  EXPECT_STREQ(copy.Get_Title(), "changed");
  EXPECT_EQ(copy.Get_Keywords().Make_String(), "z");

  const EntryInfo defaults;
  EXPECT_EQ(defaults.Get_ID(), 0u);
  // A default entry's date is valid with the value 0.0, unlike the null dates of CSearchOptions.
  EXPECT_EQ(defaults.Get_Date().GetStatus(), COleDateTime::valid);
  EXPECT_EQ(static_cast<DATE>(defaults.Get_Date()), 0.0);
  EXPECT_STREQ(defaults.Get_Host().Get_Name(), "");
  EXPECT_STREQ(EntryInfo::Host(nullptr).Get_Name(), "");
}

}  // namespace
}  // namespace ledgerform
