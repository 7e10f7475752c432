/*
 * Checks how WordContexts gathers, through a ContextAccess, the text around each occurrence of a
 * word in every case variant and frame the window holds. It also covers how those texts are
 * cleaned, cached per word and kept up to date through index events and the word-count
 * preferences. FakeContexts answers from a map keyed by variant and frame and logs each call as a
 * string, so the expected call lists pin down arguments and order.
 */
#include "wordlight/word_contexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "fake_window.h"

namespace wordlight {
namespace {

using ::testing::ElementsAre;

// Contexts of each (variant, frame) as the page would give them; records every call.
class FakeContexts : public ContextAccess {
 public:
  void Get_All_Contexts(const std::string& variant, int32_t frame, int32_t before, int32_t after,
                        std::vector<std::string>& slots) override {
    // The logged slot count is how many occurrences the caller asks for, for example 2 for Hello
    // in frame 0.
    calls.push_back("all " + variant + " " + std::to_string(frame) + " " + std::to_string(before) + " " +
                    std::to_string(after) + " " + std::to_string(slots.size()));
    // operator[] inserts an empty entry for an unknown key, so such a request fills no slot.
    const auto& found = page[{variant, frame}];
    for (size_t i = 0; i < found.size() && i < slots.size(); ++i) slots[i] = found[i];
  }
  void Show_Context(const std::string& variant, int32_t frame, int32_t occurrence, int32_t before,
                    int32_t after) override {
    calls.push_back("show " + variant + " " + std::to_string(frame) + " " + std::to_string(occurrence) + " " +
                    std::to_string(before) + " " + std::to_string(after));
  }
  void Get_Context_Position(const std::string& variant, int32_t, int32_t occurrence, int32_t, int32_t,
                            int32_t& start, int32_t& length) override {
    calls.push_back("position " + variant);
    // Occurrence 1 therefore gives start 101, the value the position test checks.
    start = 100 + occurrence;
    length = 11;
  }
  std::map<std::pair<std::string, int32_t>, std::vector<std::string>> page;
  std::vector<std::string> calls;
};

class WordContextsTest : public ::testing::Test {
 protected:
  WordContextsTest() : contexts(window, access, preferences) {
    // Judging by the calls expected below, the second argument becomes the slot count and the
    // third the frame. other is not a case variant of hello and is never fetched.
    window.Add("Hello", 2, 0);
    window.Add("hello", 1, 1);
    window.Add("other", 1, 0);
    access.page[{"Hello", 0}] = {"  ...Hello there,\r\nfriend", "say Hello\nagain"};
    access.page[{"hello", 1}] = {"(hello) world"};
  }
  FakeWindow window;
  FakeContexts access;
  Preferences preferences;
  WordContexts contexts;
};

TEST_F(WordContextsTest, LoadGroupsByVariantThenFrameAndCleansTheTexts) {
  ASSERT_TRUE(contexts.Load_Contexts("hello"));
  EXPECT_EQ(contexts.Word(), "hello");
  ASSERT_EQ(contexts.Count(), 3);
  EXPECT_EQ(contexts.Get(0), (WordContext{"Hello", 0, 0, "Hello there,  friend"}));
  EXPECT_EQ(contexts.Get(1), (WordContext{"Hello", 0, 1, "say Hello again"}));
  // Leading punctuation is cut, here the parenthesis. Each CR or LF becomes one space, which is
  // where the two spaces in the first text come from.
  EXPECT_EQ(contexts.Get(2), (WordContext{"hello", 1, 0, "hello) world"}));
  // One call is made per variant and frame, with the default sizes of 5 words before and 5 after.
  EXPECT_THAT(access.calls, ElementsAre("all Hello 0 5 5 2", "all hello 1 5 5 1"));
  EXPECT_EQ(contexts.Get(3), WordContext());
}

TEST_F(WordContextsTest, SameWordIsNotFetchedAgainButRefreshIs) {
  ASSERT_TRUE(contexts.Load_Contexts("hello"));
  access.calls.clear();
  // Loading the word already loaded returns false and asks the page nothing.
  EXPECT_FALSE(contexts.Load_Contexts("hello"));
  EXPECT_TRUE(access.calls.empty());
  EXPECT_EQ(contexts.Count(), 3);

  preferences.Words_Before(2);
  preferences.Words_After(3);
  // A refresh refetches the same word with the sizes now set, 2 before and 3 after.
  EXPECT_TRUE(contexts.Refresh_Contexts());
  EXPECT_THAT(access.calls, ElementsAre("all Hello 0 2 3 2", "all hello 1 2 3 1"));
  contexts.Clear();
  EXPECT_FALSE(contexts.Refresh_Contexts());
}

TEST_F(WordContextsTest, MissingWordOrRecordLeavesAnEmptyList) {
  ASSERT_TRUE(contexts.Load_Contexts("hello"));
  // An unknown word empties both the list and the word, rather than keeping the previous list.
  EXPECT_FALSE(contexts.Load_Contexts("absent"));
  EXPECT_EQ(contexts.Count(), 0);
  EXPECT_EQ(contexts.Word(), "");
  window.has_record = false;
  EXPECT_FALSE(contexts.Load_Contexts("hello"));
  EXPECT_EQ(contexts.Count(), 0);
}

TEST_F(WordContextsTest, UnfilledSlotsGiveEmptyTextsAtTheEndOfTheirGroup) {
  access.page[{"Hello", 0}] = {"only one"};
  ASSERT_TRUE(contexts.Load_Contexts("hello"));
  EXPECT_EQ(contexts.Get(0).text, "only one");
  // The slot left without text still counts as occurrence 1 of its group.
  EXPECT_EQ(contexts.Get(1), (WordContext{"Hello", 0, 1, ""}));
  EXPECT_EQ(contexts.Get(2).text, "hello) world");
}

TEST_F(WordContextsTest, IndexEventsRemoveFramesRefreshOrClear) {
  ASSERT_TRUE(contexts.Load_Contexts("hello"));
  contexts.On_Index_Event(FRAME_REMOVED, 1);
  EXPECT_EQ(contexts.Count(), 2);
  EXPECT_EQ(contexts.Word(), "hello");
  contexts.On_Index_Event(FRAME_REMOVED, 0);
  EXPECT_EQ(contexts.Count(), 0);
  EXPECT_EQ(contexts.Word(), "") << "the last context gone, the word is cleared";

  ASSERT_TRUE(contexts.Load_Contexts("hello"));
  window.Add("HELLO", 1, 2);
  // WORDS_ADDED reloads the word and picks up HELLO in frame 2, so the count goes from 3 to 4.
  contexts.On_Index_Event(WORDS_ADDED, 2);
  EXPECT_EQ(contexts.Count(), 4);
  contexts.On_Index_Event(INDEX_CLEARED, 0);
  EXPECT_EQ(contexts.Count(), 0);
  ASSERT_TRUE(contexts.Load_Contexts("other"));
  contexts.On_Index_Event(static_cast<IndexEvent>(99), 0);
  EXPECT_EQ(contexts.Word(), "");
}

TEST_F(WordContextsTest, ShowAndPositionPassTheContextAndCurrentSizes) {
  ASSERT_TRUE(contexts.Load_Contexts("hello"));
  preferences.Words_Before(1);
  contexts.Show_Word_Context(1);
  int32_t start = -1, length = -1;
  EXPECT_TRUE(contexts.Get_Word_Context_Position(1, start, length));
  EXPECT_EQ(start, 101);
  EXPECT_EQ(length, 11);
  // For an index past the end the call returns false and sets start to 0.
  EXPECT_FALSE(contexts.Get_Word_Context_Position(7, start, length));
  EXPECT_EQ(start, 0);
  contexts.Show_Word_Context(-1);
  // The wildcards stand for the load's two fetches. show passes variant, frame, occurrence, then
  // the before and after sizes. The call with -1 logs nothing.
  EXPECT_THAT(access.calls, ElementsAre(::testing::_, ::testing::_, "show Hello 0 1 1 5", "position Hello"));
}

TEST(ContextText, Cleaning) {
  const std::pair<std::string, std::string> cases[] = {
      {"...  word", "word"}, {"\r\n9 lives\r\n", "9 lives  "}, {"!!!", ""}, {"", ""}, {"\xE9t\xE9 ok", "t\xE9 ok"}};
  for (const auto& [text, cleaned] : cases) EXPECT_EQ(Clean_Context_Text(text), cleaned) << text;
}

}  // namespace
}  // namespace wordlight
