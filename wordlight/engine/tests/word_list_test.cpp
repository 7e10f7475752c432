/*
 * Tests how dictionaries are scored against a window's words, and the WordList that fills a list
 * view from those words, narrows it to a dictionary in use and saves dictionary edits under a
 * lock. A dictionary's percentage is its words' summed count times 100 over W, a quarter of all
 * counted words. Heading words weigh double, the result is capped at 100 and anything below 10 is
 * dropped. Edit commands apply their change to the file as it is now, replace the file, then run
 * the announce and dialog callbacks, so tests check both the view and the saved bytes.
 */
#include "wordlight/word_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_window.h"
#include "test_files.h"

namespace wordlight {
namespace {

using ::testing::ElementsAre;

}  // namespace

// Lets gtest print a RelevancyResult as name:percentage in failure messages. It sits in wordlight,
// outside the unnamed namespace, so argument-dependent lookup finds it.
void PrintTo(const RelevancyResult& result, std::ostream* out) { *out << result.name << ":" << result.percentage; }

namespace {

struct DictionarySpec {
  std::string name;
  std::vector<std::string> words;
};

struct RelevancyCase {
  const char* what;
  // Word and count pairs added to the window body.
  std::vector<std::pair<std::string, int>> body;
  std::string title;
  std::vector<DictionarySpec> dictionaries;
  RelevancyResults expected;
  // The tooltip expected when no dictionary is in use.
  std::string tooltip;
};

// Returns 0 when stat fails. Comparing inodes tells a file replaced by a new one from one
// rewritten in place.
ino_t Inode_Of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Separator that the tooltip puts between the in-use line and the relevancy lines.
const std::string kRule = "\n------------------------------------\nRelevancy:\n";

TEST(Relevancy, EdgeCases) {
  // W is the total divided by 4 in integers. For 400 counted words W is 100, so counts read
  // directly as percentages. Three words give W 0, under 2, so there is no result at all. In the
  // heading case, 38 plus two title words counted twice makes 42, so W is 10, and topic's 2 times
  // 2 gives 4 times 100 over 10, which is 40. In the title case, apple's 10 over W 5 is 200,
  // capped to 100.
  const RelevancyCase cases[] = {
      {"weighted size below 2", {{"one", 1}, {"two", 1}, {"six", 1}}, "", {{"All", {"one", "two", "six"}}}, {},
       "Dictionary in use: none"},
      {"title words count twice and the percentage is capped",
       {{"apple", 10}, {"pear", 10}},
       "Fruit",
       {{"Apples", {"apple"}}},
       {{"Apples", 100}},
       "Dictionary in use: none" + kRule + "Apples : very high"},
      {"9 per cent is no result, 10 is low",
       {{"nine", 9}, {"ten", 10}, {"filler", 381}},
       "",
       {{"Nine", {"nine"}}, {"Ten", {"ten"}}},
       {{"Ten", 10}},
       "Dictionary in use: none" + kRule + "Ten : low"},
      {"equal percentages are listed once",
       {{"a", 0}, {"aa", 80}, {"bb", 80}, {"cc", 30}, {"filler", 210}},
       "",
       {{"First", {"aa"}}, {"Second", {"bb"}}, {"Third", {"cc"}}},
       {{"First", 80}, {"Second", 80}, {"Third", 30}},
       "Dictionary in use: none" + kRule + "First : very high\nThird : medium"},
      {"only the best three, highest first",
       {{"aa", 12}, {"bb", 30}, {"cc", 55}, {"dd", 76}, {"ee", 20}, {"filler", 207}},
       "",
       {{"A", {"aa"}}, {"B", {"bb"}}, {"C", {"cc"}}, {"D", {"dd"}}, {"E", {"ee"}}},
       {{"A", 12}, {"B", 30}, {"C", 55}, {"D", 76}, {"E", 20}},
       "Dictionary in use: none" + kRule + "D : very high\nC : high\nB : medium"},
      {"heading words weigh double in the score",
       {{"filler", 38}},
       "Topic topic",
       {{"T", {"topic"}}, {"None", {"absent"}}},
       {{"T", 40}},
       "Dictionary in use: none" + kRule + "T : medium"},
  };
  // Each case builds its own window and set, so nothing carries over from one case to the next.
  for (const RelevancyCase& c : cases) {
    FakeWindow window;
    for (const auto& [word, count] : c.body) window.Add(word, count);
    window.Add_Title(c.title);
    DictionarySet set;
    for (const DictionarySpec& d : c.dictionaries) ASSERT_TRUE(set.New_Dictionary(d.name, d.words));
    const RelevancyResults results = Compute_Relevancy(window.words, window.headings, set);
    EXPECT_EQ(results, c.expected) << c.what;
    // A null dictionary in use prints as none. The tooltip lists at most three results, highest
    // first, and skips one whose percentage equals the one before it, as Second and Fruit show.
    EXPECT_EQ(Relevancy_Tooltip(nullptr, results), c.tooltip) << c.what;
  }
}

TEST(Relevancy, LevelsAndResultSearch) {
  // The bands are: below 25 low, 25 to 49 medium, 50 to 74 high, 75 and up very high.
  const std::pair<int, const char*> levels[] = {{10, "low"},  {24, "low"},  {25, "medium"},    {49, "medium"},
                                                {50, "high"}, {74, "high"}, {75, "very high"}, {100, "very high"}};
  for (const auto& [percentage, level] : levels) EXPECT_STREQ(Relevancy_Level(percentage), level) << percentage;

  const RelevancyResults results = {{"a", 40}, {"b", 90}, {"c", 90}, {"d", 40}, {"e", 15}};
  // Among equal highest percentages the first in order wins, so b beats c.
  EXPECT_EQ(Best_Result(results).name, "b");
  // This takes the highest percentage strictly under the one given and returns its first holder.
  // Below 90 that is 40, held first by a. Below 40 it is e's 15, and below 15 nothing remains.
  EXPECT_EQ(Next_Result_Below(results, 90).name, "a");
  EXPECT_EQ(Next_Result_Below(results, 40).name, "e");
  EXPECT_TRUE(Next_Result_Below(results, 15).Empty());
  EXPECT_TRUE(Best_Result({}).Empty());
}

class WordListTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so everything Access() touches exists before list is
  // initialized.
  WordListTest() : list(view, window, Access()) {
    window.Add("apple", 10);
    window.Add("Pear", 4);
    window.Add("the", 20);
    window.Add("zebra", 1);
    // The counts sum to 37, so W is 37 / 4 = 9 in the relevancy checks below.
    window.Add("1999", 2);
  }
  DictionaryFileAccess Access() {
    DictionaryFileAccess access;
    access.path = folder.File("dictionaries.bin");
    access.lock = &lock;
    access.paths = &paths;
    access.messages = &messages;
    // Both callbacks append to events, so tests can check which of them ran and in what order.
    access.announce_own_save = [this] { events.push_back("announce"); };
    access.refresh_dialog = [this] { events.push_back("dialog"); };
    return access;
  }
  // The view's own set is what the file holds, as after the view's first reading.
  void Save_Own_Set() { ASSERT_TRUE(list.Get_Dictionaries().Save_Dictionaries(folder.File("dictionaries.bin"), lock)); }
  ScratchFolder folder;
  RecordingLock lock;
  FakePaths paths;
  RecordingMessages messages;
  std::vector<std::string> events;
  FakeWindow window;
  FakeList view;
  WordList list;
};

TEST_F(WordListTest, FillListsUnignoredWordsSortedWithCountsAndStatusTexts) {
  list.Get_Dictionaries().Ignore_Word("THE");
  view.rows.push_back({"stale", "1", nullptr});
  list.Fill_Word_List();
  // Ignoring THE hides the, so matching ignores case. Rows show words in lower case with the digit
  // word after the letters, and the stale row is gone.
  EXPECT_THAT(view.Words(), ElementsAre("apple:10", "pear:4", "zebra:1", "1999:2"));
  EXPECT_EQ(view.rows[0].handle, window.words.Find("apple"));
  EXPECT_THAT(window.status.texts, ElementsAre("Adding words...", "Sorting...", "Assessing relevancy...", "Done"));
  // Drawing is turned off for the fill and back on at its end.
  EXPECT_THAT(view.redraw, ElementsAre(false, true));
  EXPECT_EQ(view.tooltip, "Dictionary in use: none");

  list.Get_Sort_Settings() = {1, 0};
  list.Fill_Word_List();
  // With sort settings {1, 0} the same rows come in descending order of count.
  EXPECT_THAT(view.Words(), ElementsAre("apple:10", "pear:4", "1999:2", "zebra:1"));
}

TEST_F(WordListTest, FillStopsWithoutBrowserOrRecord) {
  view.rows.push_back({"kept", "1", nullptr});
  window.has_browser = false;
  list.Fill_Word_List();
  // Without a browser the fill returns before touching the view or the status bar.
  EXPECT_EQ(view.rows.size(), 1u);
  EXPECT_TRUE(window.status.texts.empty());

  window.has_browser = true;
  window.has_record = false;
  list.Fill_Word_List();
  // Without a record the old rows are cleared after the first status text, and nothing more is
  // added.
  EXPECT_TRUE(view.rows.empty());
  EXPECT_THAT(window.status.texts, ElementsAre("Adding words..."));
  list.Assess_Relevancy();
  EXPECT_TRUE(list.Get_Results().empty());
}

TEST_F(WordListTest, DictionaryInUseNarrowsTheListButNotTheRelevancy) {
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Fruit", {"apple", "pear", "plum"}));
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Common", {"the"}));
  list.Use_Dictionary(list.Get_Dictionaries().Get(0));
  // plum is in Fruit but not in the window, so only two rows remain.
  EXPECT_THAT(view.Words(), ElementsAre("apple:10", "pear:4"));
  // W = 37 / 4 = 9: Fruit 14 -> 155 -> 100, Common 20 -> 222 -> 100.
  EXPECT_THAT(list.Get_Results(), ElementsAre(RelevancyResult{"Fruit", 100}, RelevancyResult{"Common", 100}));
  // Common also scores 100, equal to Fruit, so the tooltip lists Fruit alone, although both
  // results are kept.
  EXPECT_EQ(view.tooltip, "Dictionary in use: Fruit" + kRule + "Fruit : very high");

  // Choosing it again does nothing.
  window.status.texts.clear();
  list.Use_Dictionary(list.Get_Dictionaries().Get(0));
  EXPECT_TRUE(window.status.texts.empty());

  list.Stop_Using_Dictionary();
  EXPECT_EQ(list.Get_Dictionary_In_Use(), nullptr);
  EXPECT_EQ(view.rows.size(), 5u);

  // INDEX_CLEARED empties rows and results, and WORDS_ADDED fills them again.
  list.On_Index_Event(INDEX_CLEARED);
  EXPECT_TRUE(view.rows.empty());
  EXPECT_TRUE(list.Get_Results().empty());
  list.On_Index_Event(WORDS_ADDED);
  EXPECT_EQ(view.rows.size(), 5u);
}

TEST_F(WordListTest, IgnoringAWordDeletesItsRowSavesAndKeepsTheResults) {
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Common", {"the"}));
  Save_Own_Set();
  list.Fill_Word_List();
  const RelevancyResults before = list.Get_Results();
  ASSERT_FALSE(before.empty());
  // In the default order of apple, pear, the, zebra, 1999, row 2 is the.
  ASSERT_EQ(view.rows[2].word, "the");
  list.Ignore_Word(2, "The");
  EXPECT_THAT(view.Words(), ElementsAre("apple:10", "pear:4", "zebra:1", "1999:2"));
  // The row is deleted without relevancy being assessed again.
  EXPECT_EQ(list.Get_Results(), before);
  // A successful save announces itself before the dialog is refreshed.
  EXPECT_THAT(events, ElementsAre("announce", "dialog"));
  DictionarySet saved;
  ASSERT_TRUE(saved.Load_Dictionaries(folder.File("dictionaries.bin"), lock));
  EXPECT_TRUE(saved.Get_Ignored().Has_Word("the"));
}

TEST_F(WordListTest, AddingAWordReassessesKeepsTheRowsAndSavesEvenWhenPresent) {
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Fruit", {}));
  Save_Own_Set();
  list.Fill_Word_List();
  EXPECT_TRUE(list.Get_Results().empty());
  list.Add_Word_To_Dictionary(0, "Apple");
  // apple's 10 over W 9 is 111, capped to 100. The rows stay at five because Fruit is not in use.
  EXPECT_THAT(list.Get_Results(), ElementsAre(RelevancyResult{"Fruit", 100}));
  EXPECT_EQ(view.rows.size(), 5u);
  EXPECT_EQ(view.tooltip, "Dictionary in use: none" + kRule + "Fruit : very high");

  // A save replaces the file with a new one.
  const std::string file = Read_File(folder.File("dictionaries.bin"));
  const auto saved_once = Inode_Of(folder.File("dictionaries.bin"));
  list.Add_Word_To_Dictionary(0, "apple");
  EXPECT_EQ(Read_File(folder.File("dictionaries.bin")), file);
  // apple is already in Fruit, yet the command still saves: the bytes are unchanged and only the
  // inode differs.
  EXPECT_NE(Inode_Of(folder.File("dictionaries.bin")), saved_once);
}

TEST_F(WordListTest, NewAndDeletedDictionariesUpdateTheListAndRefuseDuplicates) {
  EXPECT_TRUE(list.Add_New_Dictionary(Dictionary("Fruit")));
  // Names are compared without case, so fruit is refused as a duplicate of Fruit.
  EXPECT_FALSE(list.Add_New_Dictionary(Dictionary("fruit")));
  EXPECT_EQ(list.Get_Dictionaries().Count(), 1u);
  DictionarySet::Add_Word_To(list.Get_Dictionaries().Get(0), "pear");
  list.Use_Dictionary(list.Get_Dictionaries().Get(0));
  EXPECT_THAT(view.Words(), ElementsAre("pear:4"));

  EXPECT_EQ(Delete_Dictionary_Question(list.Get_Dictionaries().Get(0)),
            "Are you sure you want to delete dictionary Fruit ?");
  // Deleting the dictionary in use drops it, refills all five rows and saves a file with no
  // dictionaries.
  list.Delete_Dictionary(0);
  EXPECT_EQ(list.Get_Dictionary_In_Use(), nullptr);
  EXPECT_EQ(view.rows.size(), 5u);
  EXPECT_EQ(view.tooltip, "Dictionary in use: none");
  DictionarySet saved;
  ASSERT_TRUE(saved.Load_Dictionaries(folder.File("dictionaries.bin"), lock));
  EXPECT_EQ(saved.Count(), 0u);
}

TEST_F(WordListTest, EditingTheDictionaryInUseRefillsAndKeepsItInUse) {
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Fruit", {"apple"}));
  Dictionary& fruit = list.Get_Dictionaries().Get(0);
  list.Use_Dictionary(fruit);
  EXPECT_THAT(view.Words(), ElementsAre("apple:10"));
  fruit.Add_Word("pear");
  // The edited dictionary stays in use at the same address, and the view is refilled with its new
  // words.
  list.Dictionary_Words_Edited(fruit);
  EXPECT_EQ(list.Get_Dictionary_In_Use(), &fruit);
  EXPECT_THAT(view.Words(), ElementsAre("apple:10", "pear:4"));

  list.Get_Dictionaries().Get_Ignored().Add_Word("pear");
  // Edits to the ignored list refill the view too, now hiding pear.
  list.Dictionary_Words_Edited(list.Get_Dictionaries().Get_Ignored());
  EXPECT_THAT(view.Words(), ElementsAre("apple:10"));
}

// Another window or process saved a change the view has not read yet: the view's next command
// is applied to the file as it is now, keeps that change and shows it.
TEST_F(WordListTest, ACommandKeepsAChangeSavedMeanwhileByAnotherWriter) {
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Fruit", {"apple"}));
  Save_Own_Set();
  const Dictionary& fruit = list.Get_Dictionaries().Get(0);
  list.Use_Dictionary(fruit);
  {
    DictionarySet other;
    ASSERT_TRUE(other.Load_Dictionaries(folder.File("dictionaries.bin"), lock));
    other.Ignore_Word("zebra");
    ASSERT_TRUE(other.New_Dictionary("Years", {"1999"}));
    ASSERT_TRUE(other.Save_Dictionaries(folder.File("dictionaries.bin"), lock));
  }
  list.Add_Word_To_Dictionary(0, "pear");
  DictionarySet saved;
  ASSERT_TRUE(saved.Load_Dictionaries(folder.File("dictionaries.bin"), lock));
  EXPECT_THAT(saved.Find("Fruit")->Get_Words(), ElementsAre("apple", "pear"));
  EXPECT_TRUE(saved.Get_Ignored().Has_Word("zebra"));
  // The view's whole set now matches the file, so the other writer's Years dictionary and ignored
  // zebra were taken in.
  EXPECT_EQ(list.Get_Dictionaries().Serialize(), saved.Serialize());
  // The pointer in use is compared with the address taken before the command ran.
  EXPECT_EQ(list.Get_Dictionary_In_Use(), &fruit) << "the dictionary in use is still there";
  EXPECT_THAT(view.Words(), ElementsAre("apple:10", "pear:4"));
  EXPECT_THAT(events, ElementsAre("announce", "dialog"));
}

// A damaged file is replaced by the view's set (what was whole in it, and the change); a file of
// another version is never overwritten.
TEST_F(WordListTest, ACommandReplacesADamagedFileButNotOneOfAnotherVersion) {
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Fruit", {"apple"}));
  const std::string path = folder.File("dictionaries.bin");
  // Trailing bytes after a whole set make the load fail, so the file counts as damaged.
  Write_File(path, list.Get_Dictionaries().Serialize() + "trailing");
  ASSERT_FALSE(list.Load_Dictionaries());
  list.Add_Word_To_Dictionary(0, "pear");
  DictionarySet saved;
  ASSERT_TRUE(saved.Load_Dictionaries(path, lock));
  EXPECT_THAT(saved.Find("Fruit")->Get_Words(), ElementsAre("apple", "pear"));
  // Replacing a damaged file shows no message.
  EXPECT_TRUE(messages.shown.empty());

  const std::string newer = std::string("DICT_FILE\0\0", 11) + Bytes({2, 0, 0, 0, 0, 0, 0, 0});
  Write_File(path, newer);
  list.Add_Word_To_Dictionary(0, "plum");
  // The file stays byte for byte as written, and a single message is shown instead.
  EXPECT_EQ(Read_File(path), newer);
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(WordListTest, FailedSaveIsReportedAndTheDialogStillRefreshed) {
  list.Fill_Word_List();
  lock.refuse = true;
  // With the lock refusing, the save fails, so announce is skipped while the dialog is still
  // refreshed.
  list.Ignore_Word(0, "apple");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].starts_with("Could not save the dictionaries to disk!\nLocation: "));
  EXPECT_THAT(events, ElementsAre("dialog"));
}

TEST_F(WordListTest, ReloadAfterAnotherWriterDropsTheDictionaryInUse) {
  ASSERT_TRUE(list.Get_Dictionaries().New_Dictionary("Fruit", {"apple"}));
  list.Use_Dictionary(list.Get_Dictionaries().Get(0));
  {
    DictionarySet other;
    ASSERT_TRUE(other.New_Dictionary("Fruit", {"apple", "pear"}));
    ASSERT_TRUE(other.Save_Dictionaries(folder.File("dictionaries.bin"), lock));
  }
  list.On_Dict_File_Changed();
  // The dictionary in use is dropped even though one of the same name came back, and the list
  // refills to all five rows.
  EXPECT_EQ(list.Get_Dictionary_In_Use(), nullptr);
  EXPECT_EQ(view.rows.size(), 5u);
  EXPECT_TRUE(list.Get_Dictionaries().Get(0).Has_Word("pear"));
  // Only the dialog callback runs on a reload.
  EXPECT_THAT(events, ElementsAre("dialog"));

  // A damaged file still replaced the user dictionaries: the one in use is dropped, never
  // left pointing at a deleted dictionary.
  list.Use_Dictionary(list.Get_Dictionaries().Get(0));
  Write_File(folder.File("dictionaries.bin"), std::string("DICT_FILE\0\0", 11) + Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
  list.On_Dict_File_Changed();
  EXPECT_EQ(list.Get_Dictionaries().Count(), 0u);
  EXPECT_EQ(list.Get_Dictionary_In_Use(), nullptr);
  EXPECT_EQ(view.rows.size(), 5u);
}

}  // namespace
}  // namespace wordlight
