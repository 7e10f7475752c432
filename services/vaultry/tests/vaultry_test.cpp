/*
 * Tests the single-file knowledge base through its managers: entries saved and loaded whole,
 * refusals as DBException descriptions, all-or-nothing batch saves, corrupt and newer files, the
 * category tree, criteria for listing and paging, text search and its options, views, statistics
 * and a second thread. Each test starts with an empty file from the KnowledgeBase fixture. Lists
 * come back newest date first, then higher ID first, with undated entries last. Search results are
 * checked against Text_Contains, the word and case rule also tested on its own. Tests that stop
 * the service start it again on the fixture's file so TearDown can stop it.
 */
#include "vaultry/vaultry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <thread>
#include <tuple>

#include "kb_fixture.h"
#include "vaultry/store.h"
#include "vaultry/text_match.h"

namespace vaultry::testing {
namespace {

using Ids = std::vector<ULONG>;

// Times default to noon, so a date alone lies well inside its day.
COleDateTime At(int y, int m, int d, int h = 12, int mi = 0, int s = 0) {
  return COleDateTime(y, m, d, h, mi, s);
}

// The tree as "name(child,child)" text.
std::string Outline(const Tree<Criterium>& node) {
  std::string text;
  for (int i = 0; i < node.Get_Child_Count(); ++i) {
    const Tree<Criterium>* child = node.Get_Child(i);
    if (i > 0) text += ",";
    text += child->Get_Value().Get_Text();
    if (child->Get_Child_Count() > 0) text += "(" + Outline(*child) + ")";
  }
  return text;
}

// Builds the view from a single criterium of the given type, with ID 0 and no text.
std::string View(CRITERIUM_TYPE type) {
  EntryRetrievalCriteria criteria;
  criteria.Add(Criterium(0, type, ""));
  Tree<Criterium> tree;
  No_Throw([&] { return DBViewBuilder().Build_View(criteria, tree); });
  return Outline(tree);
}

TEST_F(KnowledgeBase, SavedEntriesComeBackWhole) {
  const ULONG research = Category("Research");
  // The 29th of February and a time to the second check that nothing is rounded away.
  Fields f{research, At(2024, 2, 29, 23, 59, 58)};
  f.host = "Server.example";
  f.keywords = "cells, \"new york\", Cells";
  f.title = "Caf\xE9 \x80 title";
  static const char kBody[] = "body with \x93quotes\x94 and a \0 byte";
  // Subtracting one from sizeof drops only the terminator, so the zero byte inside the body is
  // kept and must come back.
  f.text = std::string(kBody, sizeof kBody - 1);
  f.port = "8080";
  f.path = "/a/b.html";
  f.query = "?x=1";
  f.frame = 2, f.start = 40, f.length = 7;
  const ULONG id = Save(f);
  ASSERT_NE(id, 0u);

  std::unique_ptr<Entry> entry(No_Throw([&] { return DBEntryManager().Load_Entry(id); }));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Get_ID(), id);
  EXPECT_EQ(entry->Get_Category(), research);
  EXPECT_EQ(entry->Get_Date(), f.date);
  // Compares the raw DATE numbers too, so the stored time must match exactly, not just compare
  // equal.
  EXPECT_EQ(static_cast<DATE>(entry->Get_Date()), static_cast<DATE>(f.date));
  EXPECT_STREQ(entry->Get_Host().Get_Name(), "Server.example");
  // The quotes are gone, and "cells" and "Cells" are both kept, giving three keywords.
  EXPECT_EQ(entry->Get_Keywords().Make_String(), "cells, new york, Cells");
  EXPECT_STREQ(entry->Get_Title(), f.title.c_str());
  EXPECT_EQ(entry->Get_Text(), f.text);
  // The URL is built from the scheme, host, port, path and query as saved.
  EXPECT_EQ(entry->Get_URL(), "http://Server.example:8080/a/b.html?x=1");
  EXPECT_EQ(entry->Get_Location().Get_Frame(), 2u);
  EXPECT_EQ(entry->Get_Location().Get_Start_Word(), 40u);
  EXPECT_EQ(entry->Get_Location().Get_Word_Length(), 7u);

  EntryInfo info;
  EXPECT_TRUE(No_Throw([&] { return DBEntryManager().Get_Entry_Info(id, info); }));
  EXPECT_EQ(info.Get_Category(), research);
  EXPECT_EQ(info.Get_Keywords().Get_Size(), 3);
  // An unknown ID gives false or nullptr, not an exception.
  EXPECT_FALSE(No_Throw([&] { return DBEntryManager().Get_Entry_Info(id + 100, info); }));
  EXPECT_EQ(No_Throw([&] { return DBEntryManager().Load_Entry(id + 100); }), nullptr);

  // A null date is kept as null and sorts after every dated entry.
  Fields undated{research, COleDateTime()};
  undated.date.SetStatus(COleDateTime::null);
  const ULONG undated_id = Save(undated);
  std::unique_ptr<Entry> back(No_Throw([&] { return DBEntryManager().Load_Entry(undated_id); }));
  EXPECT_EQ(back->Get_Date().GetStatus(), COleDateTime::null);
  // The undated entry is listed after the dated one even though it has the higher ID.
  EXPECT_EQ(Page({}), (Ids{id, undated_id}));
}

TEST_F(KnowledgeBase, RefusalsCarryADescription) {
  // The fresh file has no category with this ID, so the save is refused.
  auto entry = Make_Entry({4711, At(2024, 1, 1)});
  EXPECT_NE(Refusal_Of([&] { DBEntryManager().Save_Entry(*entry); }), "");
  EXPECT_NE(Refusal_Of([&] { DBCategoryManager().Create_Category("x", 99); }), "");
  const ULONG a = Category("A");
  const ULONG id = Save({a, At(2024, 1, 1)});
  EXPECT_NE(Refusal_Of([&] { DBEntryManager().Move_Entry(id, 99); }), "");
  // Moving to a missing category throws, but moving a missing entry only returns false.
  EXPECT_FALSE(No_Throw([&] { return DBEntryManager().Move_Entry(id + 1, a); }));
  Vaultry::Stop();
  // With the service stopped, a call throws instead of failing silently.
  EXPECT_NE(Refusal_Of([&] { DBCategoryManager().Create_Category("x", 0); }), "");
  Vaultry::Start_With_File(path_);
}

TEST_F(KnowledgeBase, SavingManyIsAllOrNothing) {
  const ULONG a = Category("A");
  auto first = Make_Entry({a, At(2024, 1, 1)});
  auto second = Make_Entry({a, At(2024, 1, 2)});
  // Only a exists, so a + 1 names no category.
  auto stray = Make_Entry({a + 1, At(2024, 1, 3)});
  EXPECT_NE(Refusal_Of([&] { DBEntryManager().Save_Entries({first.get(), second.get(), stray.get()}); }), "");
  // The one refused entry rolls back the whole batch.
  EXPECT_EQ(Page({}), Ids{});
  const std::vector<ULONG> ids = No_Throw([&] { return DBEntryManager().Save_Entries({first.get(), second.get()}); });
  ASSERT_EQ(ids.size(), 2u);
  // The IDs come back in input order; the page shows the later date first.
  EXPECT_EQ(Page({}), (Ids{ids[1], ids[0]}));
}

TEST_F(KnowledgeBase, ACorruptOrNewerFileIsADatabaseException) {
  Vaultry::Stop();
  const std::string junk = (dir_ / "junk.DUriv").string();
  // A file of 8192 'x' bytes is not a database, yet starting succeeds; the refusal comes with the
  // first call.
  std::ofstream(junk) << std::string(8192, 'x');
  Vaultry::Start_With_File(junk);
  EXPECT_NE(Refusal_Of([&] { DBCategoryManager().Create_Category("x", 0); }), "");
  Vaultry::Stop();

  const std::string newer = (dir_ / "newer.DUriv").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
  // A SQLite user_version of 99 must be refused with a description that mentions "newer".
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  Vaultry::Start_With_File(newer);
  EXPECT_NE(Refusal_Of([&] { DBCategoryManager().Create_Category("x", 0); }).find("newer"), std::string::npos);
  Vaultry::Stop();
  std::string error;
  // Prepare_Database reports the same refusal through its error string instead of throwing.
  EXPECT_FALSE(Prepare_Database(newer, &error));
  EXPECT_NE(error, "");
  Vaultry::Start_With_File(path_);
}

TEST_F(KnowledgeBase, CategoryTreeMovesRenamesAndDeletes) {
  const ULONG research = Category("research");
  const ULONG cells = Category("Cells", research);
  const ULONG atoms = Category("atoms", research);
  const ULONG deep = Category("Deep", cells);
  const ULONG travel = Category("Travel");
  const ULONG alpha = Category("Alpha");
  Tree<Criterium> tree;
  No_Throw([&] { return DBCategoryManager().Get_All_Categories(tree); });
  // Siblings sort regardless of case: Alpha, research, Travel, and atoms before Cells.
  EXPECT_EQ(Outline(tree), "Alpha,research(atoms,Cells(Deep)),Travel");
  // Depth counts top-level categories as 1, so Deep, two levels down, is 3.
  EXPECT_EQ(tree.Get_Child(1)->Get_Child(1)->Get_Child(0)->Get_Depth(), 3);

  Criterium category(0, CT_NONE, "");
  // Starting parent at 99 shows that Get_Category overwrites it.
  ULONG parent = 99;
  EXPECT_TRUE(No_Throw([&] { return DBCategoryManager().Get_Category(deep, category, parent); }));
  EXPECT_EQ(parent, cells);
  EXPECT_STREQ(category.Get_Text(), "Deep");
  EXPECT_EQ(category.Get_Type(), CT_CATEGORY);

  // A category cannot move under its own descendant, under itself or under a missing parent.
  EXPECT_NE(Refusal_Of([&] { DBCategoryManager().Move_Category(research, deep); }), "");
  EXPECT_NE(Refusal_Of([&] { DBCategoryManager().Move_Category(research, research); }), "");
  EXPECT_NE(Refusal_Of([&] { DBCategoryManager().Move_Category(research, 999); }), "");
  // A missing category to move returns false instead of throwing.
  EXPECT_FALSE(No_Throw([&] { return DBCategoryManager().Move_Category(999, 0); }));
  EXPECT_TRUE(No_Throw([&] { return DBCategoryManager().Move_Category(cells, travel); }));
  EXPECT_TRUE(No_Throw([&] { return DBCategoryManager().Rename_Category(atoms, "Atoms"); }));
  // Moving a top-level category to the top again still succeeds.
  EXPECT_TRUE(No_Throw([&] { return DBCategoryManager().Move_Category(alpha, 0); }));
  No_Throw([&] { return DBCategoryManager().Get_All_Categories(tree); });
  EXPECT_EQ(Outline(tree), "Alpha,research(Atoms),Travel(Cells(Deep))");

  // Deleting takes the subcategories and all their entries, and nothing else.
  const ULONG in_travel = Save({travel, At(2024, 1, 1)});
  Save({cells, At(2024, 1, 2)});
  Save({deep, At(2024, 1, 3)});
  const ULONG in_research = Save({research, At(2024, 1, 4)});
  EXPECT_TRUE(No_Throw([&] { return DBCategoryManager().Delete_Category(cells); }));
  EXPECT_FALSE(No_Throw([&] { return DBCategoryManager().Delete_Category(cells); }));
  EXPECT_FALSE(No_Throw([&] { return DBCategoryManager().Get_Category(deep, category, parent); }));
  EXPECT_EQ(Page({}), (Ids{in_research, in_travel}));
  // Both kept entries have the default title, so the text search finds exactly them.
  EXPECT_EQ(Find("title"), (Ids{in_research, in_travel}));  // the text index forgot them too
  No_Throw([&] { return DBCategoryManager().Get_All_Categories(tree); });
  EXPECT_EQ(Outline(tree), "Alpha,research(Atoms),Travel");
}

TEST_F(KnowledgeBase, CriteriaSelectAndAreAnded) {
  const ULONG a = Category("A");
  const ULONG sub = Category("Sub", a);
  const ULONG b = Category("B");
  const ULONG e1 = Save({a, At(2023, 12, 31, 23, 59, 59), "Example.ORG", "Apple, pear"});
  const ULONG e2 = Save({a, At(2024, 1, 1, 0, 0, 0), "", "apple"});
  const ULONG e3 = Save({sub, At(2024, 1, 1, 18, 0, 0), "example.org", "PEAR"});
  const ULONG e4 = Save({b, At(2024, 2, 1, 0, 0, 0), "other.net", "plum, Apple"});
  const ULONG e5 = Save({b, At(2024, 1, 1, 18, 0, 0), "other.net", "apple, APPLE"});

  EXPECT_EQ(Page({}), (Ids{e4, e5, e3, e2, e1}));  // same moment: higher ID first
  EXPECT_EQ(Page({Criterium(a, CT_CATEGORY, "A")}), (Ids{e2, e1}));
  // Day, month and year criteria are ANDed. A day criterium alone matches that day of any month
  // and year: e4 (February 1) is included and e1 is not.
  EXPECT_EQ(Page({Criterium(1, CT_DATE_DAY, "1"), Criterium(1, CT_DATE_MONTH, "January"),
                  Criterium(2024, CT_DATE_YEAR, "2024")}),
            (Ids{e5, e3, e2}));
  EXPECT_EQ(Page({Criterium(1, CT_DATE_MONTH, "January"), Criterium(2024, CT_DATE_YEAR, "2024")}), (Ids{e5, e3, e2}));
  EXPECT_EQ(Page({Criterium(2023, CT_DATE_YEAR, "2023")}), (Ids{e1}));
  EXPECT_EQ(Page({Criterium(12, CT_DATE_MONTH, "December"), Criterium(2023, CT_DATE_YEAR, "2023")}), (Ids{e1}));
  EXPECT_EQ(Page({Criterium(1, CT_DATE_DAY, "1")}), (Ids{e4, e5, e3, e2}));
  // Hosts compare without regard to case; an empty host is listed as "Local Machine".
  EXPECT_EQ(Page({Criterium(0, CT_URL, "EXAMPLE.org")}), (Ids{e3, e1}));
  EXPECT_EQ(Page({Criterium(0, CT_URL, "Local Machine")}), (Ids{e2}));
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "APPLE")}), (Ids{e4, e5, e2, e1}));  // e5 once
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "apple"), Criterium(b, CT_CATEGORY, "B")}), (Ids{e4, e5}));
  // Two keywords must both be present.
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "apple"), Criterium(0, CT_KEYWORD, "pear")}), (Ids{e1}));
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "apple"), Criterium(2024, CT_DATE_YEAR, "2024")}), (Ids{e4, e5, e2}));
  EXPECT_EQ(Page({Criterium(0, CT_URL, "other.net"), Criterium(1, CT_DATE_MONTH, "January"),
                  Criterium(2024, CT_DATE_YEAR, "2024")}),
            (Ids{e5}));
  // An impossible month gives an empty list, not a refusal.
  EXPECT_EQ(Page({Criterium(13, CT_DATE_MONTH, "?"), Criterium(2024, CT_DATE_YEAR, "2024")}), Ids{});
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "none")}), Ids{});

  // Paging: the page, where it starts and the size of the whole result.
  LONG total = 0;
  // Skips one match and takes two of the four.
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "apple")}, 1, 2, &total), (Ids{e5, e2}));
  EXPECT_EQ(total, 4);
  EXPECT_EQ(Page({}, 4, 10, &total), (Ids{e1}));
  EXPECT_EQ(total, 5);
  // A start past the end gives an empty page but still the full total.
  EXPECT_EQ(Page({}, 9, 10, &total), Ids{});
  EXPECT_EQ(total, 5);
  EXPECT_EQ(Page({}, 0, 0, &total), Ids{});
  EXPECT_EQ(total, 5);

  // The same criteria delete.
  EntryRetrievalCriteria pear;
  pear.Add(Criterium(0, CT_KEYWORD, "Pear"));
  EXPECT_TRUE(No_Throw([&] { return DBEntryManager().Delete_Entries(pear); }));
  EXPECT_EQ(Page({}), (Ids{e4, e5, e2}));
  // Empty criteria delete nothing and return false.
  EXPECT_FALSE(No_Throw([&] { return DBEntryManager().Delete_Entries(EntryRetrievalCriteria()); }));
  EXPECT_EQ(Page({}).size(), 3u);
}

TEST_F(KnowledgeBase, SearchResultPagesKeepTheirOrder) {
  const ULONG a = Category("A");
  const ULONG e1 = Save({a, At(2024, 1, 1)});
  const ULONG e2 = Save({a, At(2024, 1, 2)});
  const ULONG e3 = Save({a, At(2024, 1, 3)});
  SearchResults results;
  // Builds a results list with an ID that was never saved and with e1, which is deleted next. Only
  // e2 and e3 remain, so the total is 2, and the page from index 1 holds e3 alone. Its size in
  // bytes is 4, the length of its default text.
  for (ULONG id : {e2, 999u, e1, e3}) results.Add(id);
  No_Throw([&] { return DBEntryManager().Delete_Entry(e1); });
  EntryList page;
  PageRequest request;
  request.first_entry_index = 1;
  request.entry_count = 5;
  No_Throw([&] { return DBEntryManager().Get_Entries(results, request, page); });
  ASSERT_EQ(page.Get_Size(), 1);
  EXPECT_EQ(page.Get_At(0)->Get_ID(), e3);
  EXPECT_EQ(page.Get_Total_Results(), 2);
  EXPECT_EQ(page.Get_First_Entry_Index(), 1);
  EXPECT_EQ(page.Get_Size_Bytes(), 4);
}

TEST_F(KnowledgeBase, FindEntriesFollowsTheOptions) {
  const ULONG a = Category("A");
  const ULONG e1 = Save({a, At(2024, 3, 1, 8), "cells.org", "Membrane, cell wall", "Cell biology", "Mitochondria."});
  const ULONG e2 = Save({a, At(2024, 3, 2, 23, 59, 59), "", "", "Notes", "The cellular CELL cell's"});
  const ULONG e3 = Save({a, At(2024, 3, 5), "x.net", "", "Plain", "nothing here", "/cellar/page"});
  const ULONG e4 = Save({a, At(2024, 3, 6), "x.net", "a, b", "Ab", "xy"});

  CSearchOptions options;
  // Without options the search ignores case and looks at titles, keywords and text, not at URLs.
  EXPECT_EQ(Find("cell"), (Ids{e2, e1}));
  EXPECT_EQ(Find("CELL"), (Ids{e2, e1}));
  EXPECT_EQ(Find("wall"), (Ids{e1}));         // keywords
  // Keywords are searched as one string joined by ", ", so a needle may span two keywords.
  EXPECT_EQ(Find("brane, cell"), (Ids{e1}));  // keywords as joined by ", "
  EXPECT_EQ(Find("a, b"), (Ids{e4}));
  EXPECT_EQ(Find("xy"), (Ids{e4}));  // two characters: no index
  EXPECT_EQ(Find("XY"), (Ids{e4}));
  EXPECT_EQ(Find("%"), Ids{});  // LIKE's own characters are plain text
  EXPECT_EQ(Find("_"), Ids{});
  // "cellar" appears only in e3's path, which is not searched without the URL option.
  EXPECT_EQ(Find("cellar"), Ids{});
  EXPECT_EQ(Find(""), Ids{});
  EXPECT_EQ(Find(nullptr), Ids{});
  options.Search_URLs(true);
  EXPECT_EQ(Find("cellar", options), (Ids{e3}));
  // With the URL option the host and path are searched as one address, with or without the scheme.
  EXPECT_EQ(Find("cells.org/page.html", options), (Ids{e1}));
  EXPECT_EQ(Find("http://cells.org", options), (Ids{e1}));
  EXPECT_EQ(Find("cell", options), (Ids{e3, e2, e1}));

  CSearchOptions exact;
  exact.Match_Case(true);
  // With case matched, "CELL" is only in e2's text and "Cell" only in e1's title.
  EXPECT_EQ(Find("CELL", exact), (Ids{e2}));
  EXPECT_EQ(Find("Cell", exact), (Ids{e1}));
  CSearchOptions words;
  words.Match_Whole_Word(true);
  EXPECT_EQ(Find("cell", words), (Ids{e2, e1}));  // "cell's" and "cell wall"
  EXPECT_EQ(Find("cellular", words), (Ids{e2}));
  // A whole-word search does not match the start of a longer word.
  EXPECT_EQ(Find("cellula", words), Ids{});
  EXPECT_EQ(Find("Mitochondria", words), (Ids{e1}));
  words.Match_Case(true);
  EXPECT_EQ(Find("CELL", words), (Ids{e2}));
  EXPECT_EQ(Find("Cell", words), (Ids{e1}));

  // Dates: a null date sets no limit; the end date takes in the whole of its day.
  CSearchOptions dates;
  dates.Start_Date(COleDateTime(2024, 3, 2, 0, 0, 0));
  dates.End_Date(COleDateTime(2024, 3, 2, 0, 0, 0));
  // e2 at 23:59:59 on the 2nd is found with an end date of the 2nd at midnight.
  EXPECT_EQ(Find("cell", dates), (Ids{e2}));
  dates.Start_Date(COleDateTime(2024, 3, 1, 0, 0, 0));
  EXPECT_EQ(Find("cell", dates), (Ids{e2, e1}));
  dates.End_Date(COleDateTime(2024, 3, 1, 0, 0, 0));
  EXPECT_EQ(Find("cell", dates), (Ids{e1}));
  COleDateTime none;
  none.SetStatus(COleDateTime::null);
  dates.Start_Date(COleDateTime(2024, 3, 2, 0, 0, 0));
  dates.End_Date(none);
  // A null end date leaves the end open, so everything from the 2nd on that contains "e" is found.
  EXPECT_EQ(Find("e", dates), (Ids{e3, e2}));

  // Results are added to what the list holds, once each.
  SearchResults results;
  results.Add(e1);
  // e1 is already in the list and is not added again; e2 is appended after it, giving two.
  No_Throw([&] { return DBEntryManager().Find_Entries("cell", CSearchOptions(), results); });
  EXPECT_EQ(results.Get_Size(), 2);
  EXPECT_EQ(results.Get_At(1), e2);

  // An edit is found by its new words only.
  std::unique_ptr<Entry> entry(No_Throw([&] { return DBEntryManager().Load_Entry(e3); }));
  entry->Set_Text("a zygote");
  EXPECT_TRUE(No_Throw([&] { return DBEntryManager().Update_Entry_Data(*entry); }));
  EXPECT_EQ(Find("zygote"), (Ids{e3}));
  // The old text's words no longer find the entry.
  EXPECT_EQ(Find("nothing"), Ids{});
}

TEST_F(KnowledgeBase, ManyHitsComeInTheSameOrder) {
  const ULONG a = Category("A");
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<const Entry*> pointers;
  for (int i = 0; i < 1300; ++i) {
    // Dates out of order, some equal, so that the order comes from the date and then the ID.
    entries.push_back(Make_Entry({a, At(2020 + i % 3, 1 + i % 12, 1 + i % 28, i % 24, 0, 0), "h", "",
                                  i % 10 == 0 ? "other" : "Needle here", "text"}));
    pointers.push_back(entries.back().get());
  }
  No_Throw([&] { return DBEntryManager().Save_Entries(pointers); });
  std::vector<ULONG> expected;
  // The expected order is the listing order over all entries, leaving out the "other" ones.
  for (ULONG id : Page({}, 0, 5000)) {
    std::unique_ptr<Entry> entry(DBEntryManager().Load_Entry(id));
    if (std::string(entry->Get_Title()) != "other") expected.push_back(id);
  }
  EXPECT_EQ(Find("needle"), expected);
  CSearchOptions words;
  words.Match_Whole_Word(true);
  EXPECT_EQ(Find("needle", words), expected);
  CSearchOptions year;
  year.Start_Date(COleDateTime(2021, 1, 1, 0, 0, 0));
  year.End_Date(COleDateTime(2021, 12, 31, 0, 0, 0));
  const std::vector<ULONG> in_2021 = Find("needle", year);
  // Entries with i % 3 == 1 fall in 2021: 433 of them, less the 43 with i % 10 == 0 (10, 40, …
  // 1290), giving 390.
  EXPECT_EQ(in_2021.size(), 390u);
  for (ULONG id : in_2021) {
    std::unique_ptr<Entry> entry(DBEntryManager().Load_Entry(id));
    EXPECT_EQ(entry->Get_Date().GetYear(), 2021);
  }
}

TEST_F(KnowledgeBase, IndexesAgreeWithTheTextRule) {
  const ULONG a = Category("A");
  const std::vector<std::string> texts = {
      "x\xB2 and y\xBD",
      "cell_wall",
      "cell2 cells",
      "na\xEFve caf\xE9",
      "\xC9T\xC9 \x88hat",
      "CELL, wall",
      "\x8A"
      "a\x9Ala \xB5m",
      "caf\xE9s",
      "plain words only",
      "a1b2 12 \xAAx",
  };
  std::vector<ULONG> ids;
  for (const std::string& text : texts) ids.push_back(Save({a, At(2024, 1, 1), "h", "", "t", text}));
  const std::vector<std::string> needles = {"x",
                                            "y",
                                            "cell",
                                            "wall",
                                            "cell2",
                                            "na",
                                            "na\xEFve",
                                            "caf\xE9",
                                            "\xE9t\xE9",
                                            "hat",
                                            "\x9A"
                                            "a\x9Ala",
                                            "m",
                                            "\xB5m",
                                            "words",
                                            "a1b2",
                                            "12",
                                            "x\xB2",
                                            "cell, wall",
                                            "l_w",
                                            "CAF\xC9",
                                            "s"};
  for (const std::string& needle : needles) {
    // Bit 0 asks for whole words and bit 1 for matching case, so all four combinations are tried.
    for (int flags = 0; flags < 4; ++flags) {
      CSearchOptions options;
      options.Match_Whole_Word(flags & 1);
      options.Match_Case(flags & 2);
      std::vector<ULONG> expected;
      // All entries share one date, so the later-saved, higher ID comes first; the loop therefore
      // walks the texts backwards.
      for (size_t i = texts.size(); i-- > 0;)
        if (Text_Contains(texts[i], needle, flags & 2, flags & 1)) expected.push_back(ids[i]);
      EXPECT_EQ(Find(needle.c_str(), options), expected) << needle << " flags " << flags;
    }
  }
}

// Deleting leaves the words of deleted entries in the text indexes; every way of searching must
// still report only what is there, before and after compacting.
TEST_F(KnowledgeBase, DeletedAndChangedEntriesAreNotFound) {
  const ULONG keep = Category("Keep");
  const ULONG drop = Category("Drop");
  std::vector<std::unique_ptr<Entry>> many;
  std::vector<const Entry*> pointers;
  for (int i = 0; i < 1200; ++i) {
    many.push_back(Make_Entry({drop, At(2023, 1, 1 + i % 28), "h", "", "t", "Omega lambda " + std::to_string(i)}));
    pointers.push_back(many.back().get());
  }
  No_Throw([&] { return DBEntryManager().Save_Entries(pointers); });
  const ULONG kept = Save({keep, At(2024, 1, 1), "h", "", "t", "omega Lambda kept"});
  const ULONG changed = Save({keep, At(2024, 1, 2), "h", "", "t", "Omega alone"});
  // 1200 dropped entries plus kept contain "lambda"; changed does not.
  EXPECT_EQ(Find("lambda").size(), 1201u);
  EXPECT_TRUE(No_Throw([&] { return DBCategoryManager().Delete_Category(drop); }));
  std::unique_ptr<Entry> entry(No_Throw([&] { return DBEntryManager().Load_Entry(changed); }));
  entry->Set_Text("psi alone");
  EXPECT_TRUE(No_Throw([&] { return DBEntryManager().Update_Entry_Data(*entry); }));

  // (needle, options as whole word + match case + addresses bits, expected)
  const std::vector<std::tuple<const char*, int, Ids>> cases = {
      {"omega", 0, {kept}},          {"Omega", 2, Ids{}},        {"omega", 2, {kept}},   {"lambda", 1, {kept}},
      {"ambd", 0, {kept}},           {"mb", 0, {kept}},          {"o", 0, {changed, kept}}, {"ega lam", 0, {kept}},
      {"psi", 0, {changed}},         {"alone", 3, {changed}},    {"h", 4, {changed, kept}},
  };
  // The same cases run before and after Compact_Database, so stale words must be ignored in both
  // states.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [needle, flags, expected] : cases) {
      CSearchOptions options;
      options.Match_Whole_Word(flags & 1);
      options.Match_Case(flags & 2);
      options.Search_URLs(flags & 4);
      EXPECT_EQ(Find(needle, options), expected) << needle << " flags " << flags << " round " << round;
    }
    std::string problem;
    // Check_Database must find no problem; if it does, its text is shown.
    EXPECT_TRUE(No_Throw([&] { return Vaultry::Check_Database(problem); })) << problem;
    No_Throw([] {
      Vaultry::Compact_Database();
      return true;
    });
  }
}

TEST_F(KnowledgeBase, ViewsOfEachKind) {
  const ULONG b = Category("b");
  const ULONG a = Category("A");
  // A second category named "a" goes under b, so names are unique only among siblings.
  Category("a", b);
  Save({a, At(2023, 12, 31), "Example.org", "Zeta, apple"});
  Save({a, At(2024, 1, 5), "example.ORG", "APPLE"});
  Save({b, At(2024, 1, 5, 23), "", "mango"});
  Save({b, At(2024, 2, 10), "beta.net", ""});
  EXPECT_EQ(View(CT_CATEGORY), "A,b(a)");
  // Years, months and days are newest first, and months are shown by name.
  EXPECT_EQ(View(CT_DATE_YEAR), "2024(February(10),January(5)),2023(December(31))");
  // The two spellings of example.org make one node, and the empty host is "Local Machine".
  EXPECT_EQ(View(CT_URL), "beta.net,Example.org,Local Machine");
  // "apple" and "APPLE" make a single keyword node; the order ignores case.
  EXPECT_EQ(View(CT_KEYWORD), "apple,mango,Zeta");

  EntryRetrievalCriteria criteria;
  criteria.Add(Criterium(0, CT_DATE_YEAR, ""));
  Tree<Criterium> tree;
  No_Throw([&] { return DBViewBuilder().Build_View(criteria, tree); });
  // The year's second child is January, and its first child is day 5. Each node's ID is its
  // number: 5, 1 and 2024.
  const Criterium& day = tree.Get_Child(0)->Get_Child(1)->Get_Child(0)->Get_Value();
  EXPECT_EQ(day.Get_Type(), CT_DATE_DAY);
  EXPECT_EQ(day.Get_ID(), 5u);
  EXPECT_EQ(tree.Get_Child(0)->Get_Child(1)->Get_Value().Get_ID(), 1u);
  EXPECT_EQ(tree.Get_Child(0)->Get_Value().Get_ID(), 2024u);
  EntryRetrievalCriteria nothing;
  // An empty criteria list is refused.
  EXPECT_NE(Refusal_Of([&] { DBViewBuilder().Build_View(nothing, tree); }), "");
}

TEST_F(KnowledgeBase, EditingMovingDeletingAndStatistics) {
  const ULONG a = Category("A");
  const ULONG b = Category("B");
  DBEntryManager::Stats stats;
  No_Throw([&] { return DBEntryManager().Get_Stats(stats); });
  EXPECT_EQ(stats.categories, 2);
  EXPECT_EQ(stats.entries, 0);
  EXPECT_EQ(stats.newest_date.GetStatus(), COleDateTime::null);

  const ULONG e1 = Save({a, At(2020, 5, 1), "h", "one", "t1", std::string(10, 'x')});
  const ULONG e2 = Save({a, At(2022, 5, 1), "h", "two", "t2", std::string(30, 'y')});
  const ULONG e3 = Save({a, At(2021, 5, 1), "h", "", "t3", "\xE9\xE9"});  // 2 bytes, 4 in UTF-8
  No_Throw([&] { return DBEntryManager().Get_Stats(stats); });
  EXPECT_EQ(stats.entries, 3);
  // Sizes are 10, 30 and 2 bytes, so the average is 42 / 3 = 14.
  EXPECT_EQ(stats.largest_size, 30);
  EXPECT_EQ(stats.smallest_size, 2);
  EXPECT_FLOAT_EQ(stats.average_size, 14.0f);
  EXPECT_EQ(stats.oldest_date, At(2020, 5, 1));
  EXPECT_EQ(stats.newest_date, At(2022, 5, 1));

  std::unique_ptr<Entry> entry(No_Throw([&] { return DBEntryManager().Load_Entry(e1); }));
  entry->Set_Title("new title");
  EntryInfo::Keywords keywords;
  keywords.Load_From_String("alpha; beta");
  entry->Set_Keywords(keywords);
  EXPECT_TRUE(No_Throw([&] { return DBEntryManager().Update_Entry_Data(*entry); }));
  std::unique_ptr<Entry> back(No_Throw([&] { return DBEntryManager().Load_Entry(e1); }));
  EXPECT_STREQ(back->Get_Title(), "new title");
  // The keywords "alpha; beta" become two and are written back joined by ", ".
  EXPECT_EQ(back->Get_Keywords().Make_String(), "alpha, beta");
  // Updating the data leaves the date as it was.
  EXPECT_EQ(back->Get_Date(), At(2020, 5, 1));
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "beta")}), (Ids{e1}));
  EXPECT_EQ(Page({Criterium(0, CT_KEYWORD, "one")}), Ids{});
  // The replaced keyword "one" is gone from the view.
  EXPECT_EQ(View(CT_KEYWORD), "alpha,beta,two");

  EXPECT_TRUE(No_Throw([&] { return DBEntryManager().Move_Entry(e2, b); }));
  EXPECT_EQ(Page({Criterium(b, CT_CATEGORY, "B")}), (Ids{e2}));
  EXPECT_TRUE(No_Throw([&] { return DBEntryManager().Delete_Entry(e3); }));
  EXPECT_FALSE(No_Throw([&] { return DBEntryManager().Delete_Entry(e3); }));
  No_Throw([] {
    Vaultry::Compact_Database();
    return true;
  });
  // IDs are never given again, so that old search results cannot point at new entries.
  EXPECT_GT(Save({a, At(2024, 1, 1)}), e3);
  entry->Set_Text("gone");
  No_Throw([&] { return DBEntryManager().Delete_Entry(e1); });
  // Updating an entry that was deleted returns false.
  EXPECT_FALSE(No_Throw([&] { return DBEntryManager().Update_Entry_Data(*entry); }));
}

TEST_F(KnowledgeBase, AWorkerThreadSearchesWhileThisOnePages) {
  const ULONG a = Category("A");
  for (int i = 0; i < 60; ++i) Save({a, At(2024, 1, 1 + i % 28), "h", "k", "t", "needle " + std::to_string(i)});
  std::vector<ULONG> found;
  std::thread worker([&] {
    // found is only read after join, so the two threads never touch it at once.
    for (int round = 0; round < 20; ++round) found = Find("needle");
  });
  // Every page from index 10 of the 60 entries must hold ten, while the worker searches.
  for (int round = 0; round < 20; ++round) EXPECT_EQ(Page({}, 10, 10).size(), 10u);
  worker.join();
  EXPECT_EQ(found.size(), 60u);
}

}  // namespace
}  // namespace vaultry::testing
