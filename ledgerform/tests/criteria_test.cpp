/*
 * Tests the criteria types. It checks that copies of criteria and criteria lists are independent,
 * that search results keep only the first insertion of each ID, and that trees keep parent links
 * and copy deeply. It also checks that the entry list counts bytes, resets its paging fields when
 * emptied and deletes the entries it holds.
 */
#include "ledgerform/criteria.h"

#include <gtest/gtest.h>

namespace ledgerform {
namespace {

// Only the text varies, so each entry's size in bytes is its text's length; the list owns the
// entry once it is added.
Entry* Make_Entry(const std::string& text) {
  return Entry::Create(0, 1, COleDateTime(), EntryInfo::Host(""), Entry::Location("http:", "", "/", "", 0, 0, 0),
                       EntryInfo::Keywords(), "t", text);
}

TEST(Criteria, CopiesAreIndependent) {
  EntryRetrievalCriteria criteria;
  criteria.Add(Criterium(5, CT_DATE_DAY, "5"));
  criteria.Add(Criterium(2, CT_DATE_MONTH, nullptr));
  // Changes to the copied criterium must leave the stored one alone, and the null text given for
  // the second criterium reads back as "".
  Criterium copy = criteria.Get_At(0);
  copy.Set_Text("changed");
  copy.Set_Data(42);
  EXPECT_STREQ(criteria[0].Get_Text(), "5");
  EXPECT_EQ(criteria[0].Get_Data(), 0u);
  EXPECT_STREQ(criteria[1].Get_Text(), "");
  EXPECT_EQ(criteria.Get_Size(), 2);
  EntryRetrievalCriteria other = criteria;
  criteria.Add(Criterium(2024, CT_DATE_YEAR, "2024"));
  // other was copied before the third Add, so it keeps 2 criteria.
  EXPECT_EQ(other.Get_Size(), 2);

  ClassificationCriteria types;
  types.Add(CT_URL);
  types.Add(CT_URL);
  // The classification list keeps a repeated type, unlike SearchResults.
  EXPECT_EQ(types.Get_Size(), 2);
  EXPECT_EQ(types.Get_At(1), CT_URL);
}

TEST(Criteria, SearchResultsKeepFirstInsertionOrder) {
  SearchResults results;
  // The adds 5, 7, 5, 9, 7 keep 5, 7, 9.
  for (ULONG id : {5u, 7u, 5u, 9u, 7u}) results.Add(id);
  ASSERT_EQ(results.Get_Size(), 3);
  EXPECT_EQ(results.Get_At(0), 5u);
  EXPECT_EQ(results.Get_At(1), 7u);
  EXPECT_EQ(results.Get_At(2), 9u);
  results.Remove_At(0);
  EXPECT_EQ(results.Get_At(0), 7u);
  // Once 5 is removed it can be added again, and it goes to the end: 7, 9, 5.
  results.Add(5);
  EXPECT_EQ(results.Get_At(2), 5u);
}

TEST(Criteria, TreeKeepsParentsDepthsAndDeepCopies) {
  Tree<Criterium> root;
  EXPECT_EQ(root.Get_Value().Get_Type(), CT_NONE);
  Tree<Criterium>* research = root.Add_Child(Criterium(1, CT_CATEGORY, "Research"));
  Tree<Criterium>* cells = research->Add_Child(Criterium(2, CT_CATEGORY, "Cells"));
  root.Add_Child(Criterium(3, CT_CATEGORY, "Travel"));
  EXPECT_EQ(cells->Get_Parent(), research);
  EXPECT_EQ(cells->Get_Root(), &root);
  // Depth counts the steps from the root: root 0, Research 1, Cells 2.
  EXPECT_EQ(cells->Get_Depth(), 2);
  EXPECT_EQ(root.Get_Child_Count(), 2);

  Tree<Criterium> copy(root);
  // The copied grandchild points at the copy's own child, not at the original's.
  EXPECT_EQ(copy.Get_Child(0)->Get_Child(0)->Get_Parent(), copy.Get_Child(0));
  EXPECT_STREQ(copy.Get_Child(0)->Get_Child(0)->Get_Value().Get_Text(), "Cells");
  cells->Get_Value().Set_Text("Membranes");
  // Renaming the original node leaves the copy's text unchanged.
  EXPECT_STREQ(copy.Get_Child(0)->Get_Child(0)->Get_Value().Get_Text(), "Cells");

  Tree<Criterium> assigned;
  assigned.Add_Child(Criterium(9, CT_URL, "x"));
  // Assignment replaces the existing child "x"; the new children point at assigned as their
  // parent.
  assigned = copy;
  EXPECT_EQ(assigned.Get_Child_Count(), 2);
  EXPECT_EQ(assigned.Get_Child(1)->Get_Parent(), &assigned);
  root.Remove_Child(0);
  EXPECT_EQ(root.Get_Child_Count(), 1);
}

TEST(Criteria, EntryListCountsBytesAndOwnsEntries) {
  EntryList list;
  list.Add(Make_Entry("12345"));
  list.Insert_At(0, Make_Entry("1234567890"));
  list.Add(Make_Entry("12"));
  EXPECT_EQ(list.Get_Size(), 3);
  // The total is 10 + 5 + 2 = 17, and removing the 10-byte entry at index 0 leaves 7.
  EXPECT_EQ(list.Get_Size_Bytes(), 17);
  EXPECT_EQ(list.Get_At(0)->Get_Size_Bytes(), 10);
  list.Remove_At(0);
  EXPECT_EQ(list.Get_Size_Bytes(), 7);

  // An entry grown after it was added: the size stops at 0.
  list.Get_At(0)->Set_Text(std::string(100, 'x'));
  list.Remove_At(0);
  EXPECT_EQ(list.Get_Size_Bytes(), 0);

  list.Set_First_Entry_Index(50);
  list.Set_Total_Results(120);
  list.Empty();
  EXPECT_EQ(list.Get_Size(), 0);
  EXPECT_EQ(list.Get_First_Entry_Index(), 0);
  EXPECT_EQ(list.Get_Total_Results(), 0);
  // This entry stays in the list so the list's destructor frees it; the static asserts show that
  // two lists can never share entries through a copy.
  list.Add(Make_Entry("left for the destructor"));
  static_assert(!std::is_copy_constructible_v<EntryList>);
  static_assert(!std::is_copy_assignable_v<EntryList>);
}

TEST(Criteria, DefaultsOfOptionsAndPageRequest) {
  const CSearchOptions options;
  EXPECT_FALSE(options.Match_Case());
  EXPECT_FALSE(options.Match_Whole_Word());
  EXPECT_FALSE(options.Search_URLs());
  // Both dates of a fresh options object have null status, set in its constructor.
  EXPECT_EQ(options.Start_Date().GetStatus(), COleDateTime::null);
  EXPECT_EQ(options.End_Date().GetStatus(), COleDateTime::null);
  CSearchOptions set = options;
  set.Match_Case(true);
  set.Start_Date(COleDateTime(2020, 1, 1, 0, 0, 0));
  CSearchOptions copy;
  // Copy assignment carries over both the flag and the start date.
  copy = set;
  EXPECT_TRUE(copy.Match_Case());
  EXPECT_EQ(copy.Start_Date().GetYear(), 2020);

  const PageRequest request;
  EXPECT_EQ(request.first_entry_index, 0);
  EXPECT_EQ(request.entry_count, 0);
}

}  // namespace
}  // namespace ledgerform
