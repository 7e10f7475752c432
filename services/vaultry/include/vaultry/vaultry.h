#pragma once
// Vaultry, the knowledge-base database service. Callers make a DBEntryManager,
// DBCategoryManager or DBViewBuilder on the stack for each operation. Every operation throws
// a DBException* (with a description) or a MemoryException* on failure; the caller catches
// both and disposes of them (Faultra's Handle_DAO_Error does). Each thread works through a
// connection of its own, so a worker thread may search while another pages entries; several
// processes may use the same knowledge base at once.

#include <string>
#include <vector>

#include "base/ole_date_time.h"
#include "base/windef.h"
#include "ledgerform/criteria.h"
#include "ledgerform/entry.h"

namespace vaultry {

// Thrown by pointer; Delete() disposes of it.
class VaultryException {
 public:
  VaultryException(const VaultryException&) = delete;
  VaultryException& operator=(const VaultryException&) = delete;
  virtual ~VaultryException();
  virtual std::string Get_Description() const = 0;
  void Delete();

 protected:
  VaultryException() = default;
  bool auto_delete_ = true;
};

class DBException : public VaultryException {
 public:
  // code: the SQLite result code, or 0 for a refusal of the service itself.
  DBException(std::string description, int code);
  std::string Get_Description() const override { return description_; }
  int Get_Error_Code() const { return code_; }

 private:
  std::string description_;
  int code_;
};

class MemoryException : public VaultryException {
 public:
  MemoryException() = default;
  std::string Get_Description() const override { return "Not enough memory to complete the operation."; }
  // A new exception, or a shared one that Delete() leaves alone when memory is too short even for that.
  static MemoryException* Make();
};

class Vaultry {
 public:
  // Starts the service for the current user's knowledge base (Sitekeep's
  // DirFileManager::Get_User_KB_File). Each Start is matched by a Stop; the file stays in use
  // until the last Stop. Opening problems surface with the first operation.
  static void Start(HINSTANCE instance);
  // Starts the service on a given file (tools and tests).
  static void Start_With_File(const std::string& path);
  static void Stop();
  // Rebuilds the file without its free pages, and the text indexes without the words of
  // deleted entries (deleting leaves them there: see Delete_Category).
  static void Compact_Database();
  // Runs the full integrity checks of the file and of its text indexes. False with the first
  // problem found, in a line of text, when the knowledge base is damaged.
  static bool Check_Database(std::string& problem);

 protected:
  Vaultry() = default;
};

using ledgerform::ClassificationCriteria;
using ledgerform::Criterium;
using ledgerform::CSearchOptions;
using ledgerform::Entry;
using ledgerform::EntryInfo;
using ledgerform::EntryList;
using ledgerform::EntryRetrievalCriteria;
using ledgerform::PageRequest;
using ledgerform::SearchResults;
using ledgerform::Tree;

// Criteria are ANDed: CT_CATEGORY selects the entries of that category (not of its
// subcategories); CT_DATE_DAY, CT_DATE_MONTH and CT_DATE_YEAR select by the day, month and
// year of the saving date (local time); CT_URL selects entries whose host equals the text
// without regard to case ("Local Machine": entries without host); CT_KEYWORD entries having
// the keyword, without regard to case; CT_NONE selects everything.
class DBEntryManager : public Vaultry {
 public:
  // What a list of entries shows of each.
  struct Row {
    ULONG ID = 0;
    COleDateTime date;
    std::string title;
    std::string URL;
  };

  struct Stats {
    LONG categories = 0;
    LONG entries = 0;
    LONG largest_size = 0;
    LONG smallest_size = 0;
    float average_size = 0;
    // Null when there are no entries.
    COleDateTime oldest_date;
    COleDateTime newest_date;
  };

  // Appends one page of the matches, newest first (saving date, then ID, descending), and
  // sets the list's first entry index and total results.
  bool Get_Entries(const EntryRetrievalCriteria& criteria, const PageRequest& request, EntryList& list);
  // The same over the given IDs, in their order; IDs that no longer exist are skipped.
  bool Get_Entries(const SearchResults& results, const PageRequest& request, EntryList& list);
  // The rows of the given IDs, in their order, read together; IDs that no longer exist are skipped.
  bool Get_Rows(const SearchResults& results, std::vector<Row>& rows);
  // Adds, newest first, the IDs of the entries whose keywords (joined as Make_String joins
  // them), title or text, and address when Search_URLs is set, contain text; see the options.
  // The end date takes in the whole of its day. An empty text finds nothing.
  bool Find_Entries(const char* text, const CSearchOptions& options, SearchResults& results);
  // A new entry owned by the caller, or null when there is no such entry.
  Entry* Load_Entry(ULONG ID);
  bool Get_Entry_Info(ULONG ID, EntryInfo& info);
  // Stores title, text and keywords of the entry's ID; false when it no longer exists.
  bool Update_Entry_Data(const Entry& entry);
  // False when there is no such entry.
  bool Delete_Entry(ULONG ID);
  // Deletes every match; an empty criteria list deletes nothing (and gives false).
  bool Delete_Entries(const EntryRetrievalCriteria& criteria);
  // False when there is no such entry; throws when there is no such category.
  bool Move_Entry(ULONG ID, ULONG category);
  // Stores a new entry and returns its ID; throws when its category does not exist.
  ULONG Save_Entry(const Entry& entry);
  // Stores all the entries in one transaction (all or none) and returns their IDs in order.
  std::vector<ULONG> Save_Entries(const std::vector<const Entry*>& entries);
  bool Get_Stats(Stats& stats);
};

class DBCategoryManager : public Vaultry {
 public:
  // parent 0: top level. Throws when the parent does not exist.
  ULONG Create_Category(const char* name, ULONG parent);
  // False when there is no such category.
  bool Rename_Category(ULONG ID, const char* name);
  // new_parent 0: top level. Throws for a move under the category itself or one of its
  // descendants, or under a category that does not exist; false when there is no such category.
  bool Move_Category(ULONG ID, ULONG new_parent);
  // Removes the category, its subcategories and all their entries in one transaction; false
  // when there is none. The text indexes keep the entries' words, which find nothing, until the
  // knowledge base is compacted: forgetting them costs far more than the rest of the deletion.
  bool Delete_Category(ULONG ID);
  // The category as (ID, CT_CATEGORY, name) and its parent's ID (0 for top level).
  bool Get_Category(ULONG ID, Criterium& category, ULONG& parent);
  // Replaces the tree's children with the category tree; children by name without regard to
  // case, then ID.
  bool Get_All_Categories(Tree<Criterium>& tree);
};

class DBViewBuilder : public Vaultry {
 public:
  // For the root criterion (the first of criteria) fills the tree: by CT_CATEGORY the
  // category tree; by CT_DATE_YEAR years, months and days that have entries, newest first;
  // by CT_URL one node per host without regard to case ("Local Machine" for no host); by
  // CT_KEYWORD one node per keyword without regard to case; the last two ordered by name.
  bool Build_View(const EntryRetrievalCriteria& criteria, Tree<Criterium>& tree);
};

}  // namespace vaultry
