/*
 * Gives each test an empty knowledge base file in a temporary folder, plus helpers to fill and
 * query it. SetUp names the folder from the process ID and the test's name, empties it and starts
 * the service on a file inside it. TearDown stops the service before it removes the folder, so a
 * test that stops the service must start it again. Category, Save, Page and Find wrap the
 * managers' calls in No_Throw, so a database or memory exception becomes a test failure instead of
 * ending the test.
 */
#pragma once
// A knowledge base of its own in a temporary folder for each test, with helpers to fill it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vaultry/vaultry.h"

namespace vaultry::testing {

using ledgerform::CRITERIUM_TYPE;
using ledgerform::CT_CATEGORY;
using ledgerform::CT_DATE_DAY;
using ledgerform::CT_DATE_MONTH;
using ledgerform::CT_DATE_YEAR;
using ledgerform::CT_KEYWORD;
using ledgerform::CT_NONE;
using ledgerform::CT_URL;

// Only category and date have no default. A brace list such as {category, date, host, keywords,
// title, text} fills the members in this order, so reordering them changes every test's entries.
struct Fields {
  ULONG category;
  COleDateTime date;
  std::string host = "example.org";
  std::string keywords = "";
  std::string title = "title";
  std::string text = "text";
  std::string path = "/page.html";
  std::string port = "";
  std::string query = "";
  // These three go into the entry's Location with path, port and query.
  UINT frame = 0, start = 0, length = 0;
};

inline std::unique_ptr<Entry> Make_Entry(const Fields& f) {
  EntryInfo::Keywords keywords;
  keywords.Load_From_String(f.keywords.c_str());
  // The ID passed is 0 and the scheme is always "http:". The ID a test uses is the one Save_Entry
  // returns.
  return std::unique_ptr<Entry>(Entry::Create(
      0, f.category, f.date, EntryInfo::Host(f.host.c_str()),
      Entry::Location("http:", f.port.c_str(), f.path.c_str(), f.query.c_str(), f.frame, f.start, f.length), keywords,
      f.title.c_str(), f.text));
}

// Runs a service call, turning a thrown exception into a test failure with its description.
template <class Call>
auto No_Throw(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (DBException* e) {
    ADD_FAILURE() << "database exception: " << e->Get_Description();
    e->Delete();
  } catch (MemoryException* e) {
    ADD_FAILURE() << "memory exception";
    e->Delete();
  }
  // After a caught exception the result is value-initialised: 0, false, nullptr or an empty
  // vector. Tests then compare against that value.
  return decltype(call())();
}

// The description of the DBException the call throws, or "" when it throws none.
template <class Call>
std::string Refusal_Of(Call call) {
  try {
    // Only DBException is caught here; a MemoryException passes on to the test.
    call();
  } catch (DBException* e) {
    std::string description = e->Get_Description();
    e->Delete();
    return description;
  }
  return "";
}

class KnowledgeBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test's name keep test processes running at once, and tests within one
    // process, out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("quillex-kb-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same process ID and test name left behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "kb.DUriv").string();
    Vaultry::Start_With_File(path_);
  }
  void TearDown() override {
    // The service is stopped before its file is removed.
    Vaultry::Stop();
    std::filesystem::remove_all(dir_);
  }

  ULONG Category(const char* name, ULONG parent = 0) {
    // A parent of 0 makes a top-level category.
    return No_Throw([&] { return DBCategoryManager().Create_Category(name, parent); });
  }
  ULONG Save(const Fields& fields) {
    auto entry = Make_Entry(fields);
    // The entry outlives the call because the lambda only borrows it.
    return No_Throw([&] { return DBEntryManager().Save_Entry(*entry); });
  }
  // IDs of one page of the matches of criteria, with the total.
  std::vector<ULONG> Page(const std::vector<Criterium>& criteria, int first = 0, int count = 1000,
                          LONG* total = nullptr) {
    EntryRetrievalCriteria list;
    for (const Criterium& c : criteria) list.Add(c);
    EntryList page;
    PageRequest request;
    request.first_entry_index = first;
    request.entry_count = count;
    No_Throw([&] { return DBEntryManager().Get_Entries(list, request, page); });
    // The total is optional and counts every match, not just this page.
    if (total) *total = page.Get_Total_Results();
    // The first index must come back as asked, even for a page past the end, for example first 9
    // of 5 entries.
    EXPECT_EQ(page.Get_First_Entry_Index(), first);
    std::vector<ULONG> ids;
    for (int i = 0; i < page.Get_Size(); ++i) ids.push_back(page.Get_At(i)->Get_ID());
    return ids;
  }
  std::vector<ULONG> Find(const char* text, const CSearchOptions& options = CSearchOptions()) {
    SearchResults results;
    No_Throw([&] { return DBEntryManager().Find_Entries(text, options, results); });
    std::vector<ULONG> ids;
    // The results hold IDs, in the order the service added them.
    for (int i = 0; i < results.Get_Size(); ++i) ids.push_back(results.Get_At(i));
    return ids;
  }

  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace vaultry::testing
