/*
 * Keeps the category hierarchy and builds the view trees, each public call running its SQL through
 * Guard and a Read or Write callback on the thread's own connection. Category rows point to their
 * parent through parent_id, NULL at the top level, which every read turns into 0.
 * Fill_Category_Tree turns all rows into a tree, and kSubtree lets moves and deletions reach every
 * descendant inside SQL. The date, host and keyword views probe an index once per node instead of
 * reading every entry.
 */
#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "base/strings.h"
#include "service.h"

namespace vaultry {

using ledgerform::CRITERIUM_TYPE;
using ledgerform::CT_CATEGORY;
using ledgerform::CT_DATE_DAY;
using ledgerform::CT_DATE_MONTH;
using ledgerform::CT_DATE_YEAR;
using ledgerform::CT_KEYWORD;
using ledgerform::CT_NONE;
using ledgerform::CT_SEARCH_RESULT;
using ledgerform::CT_URL;

namespace {

// Indexed by month minus one: GetMonth gives 1 to 12, so March (3) takes kMonthNames[2].
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// ---- categories -----------------------------------------------------------------------------

struct CategoryRow {
  ULONG id;
  std::string name;
  // The lowercased name, so siblings sort without regard to case; equal keys fall back to id.
  std::string key;
};

// Reads every category once and groups the rows by parent ID, then builds the tree top down with
// an explicit stack that starts at the root, ID 0. A row whose parent is never reached, such as
// one under a missing parent, is left out of the tree.
void Fill_Category_Tree(Connection& db, Tree<Criterium>& tree) {
  std::unordered_map<ULONG, std::vector<CategoryRow>> children;
  {
    Query query(db, "SELECT id, IFNULL(parent_id, 0), name FROM categories");
    while (query.Step()) {
      std::string name = From_Db(query.Text(2));
      std::string key = base::Lower_1252(name);
      children[static_cast<ULONG>(query.Int(1))].push_back(
          {static_cast<ULONG>(query.Int(0)), std::move(name), std::move(key)});
    }
  }
  // Cleared only after the query has finished, so a failing read leaves the tree as it was.
  tree.Remove_All_Children();
  std::vector<std::pair<Tree<Criterium>*, ULONG>> pending{{&tree, 0}};
  while (!pending.empty()) {
    auto [node, id] = pending.back();
    pending.pop_back();
    auto found = children.find(id);
    if (found == children.end()) continue;
    std::vector<CategoryRow>& rows = found->second;
    // Children are attached in sorted order when their parent is popped, so the tree's order does
    // not depend on the stack handing the pushed siblings back last first.
    std::sort(rows.begin(), rows.end(),
              [](const CategoryRow& a, const CategoryRow& b) { return std::tie(a.key, a.id) < std::tie(b.key, b.id); });
    for (const CategoryRow& row : rows) {
      // A category that is its own ancestor cannot be reached from the top level.
      if (row.id == id) continue;
      pending.emplace_back(node->Add_Child(Criterium(row.id, CT_CATEGORY, row.name.c_str())), row.id);
    }
    // Each parent's list is expanded at most once, even if its ID were pushed again.
    children.erase(found);
  }
}

// Recursive CTE over ?1 and all its descendants, with the start ID in the subtree itself. UNION,
// unlike UNION ALL, drops repeated IDs, so a loop in parent_id still ends the recursion.
constexpr const char* kSubtree =
    "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION SELECT c.id FROM categories c JOIN subtree s ON c.parent_id = "
    "s.id) ";

// ---- views ----------------------------------------------------------------------------------

void Build_Date_View(Connection& db, Tree<Criterium>& tree) {
  // Days arrive newest first, so the days of one year and of one month come one after another, and
  // a new year or month node opens only when the value changes.
  Tree<Criterium>* year_node = nullptr;
  Tree<Criterium>* month_node = nullptr;
  int last_year = 0, last_month = 0;
  // Starts above every stored value so the first probe finds the newest saving moment; max ignores
  // NULL, so undated entries never show up here.
  int64_t below = std::numeric_limits<int64_t>::max();
  // One index probe per day that has entries, newest first.
  for (;;) {
    Query query(db, "SELECT max(saved_seconds) FROM entries WHERE saved_seconds < ?1");
    query.Bind(1, below);
    if (!query.Step() || query.Is_Null(0)) break;
    // Flooring to the day's start and probing below it next skips the rest of that day: an entry
    // at day start + 3600 sets the next bound to day start.
    const int64_t day_start = Floor_Day(query.Int(0)) * kSecondsPerDay;
    below = day_start;
    const COleDateTime day = COleDateTime::From_Seconds(day_start);
    // below has already been lowered, so an unreadable date is passed over and the loop still
    // moves on.
    if (day.GetStatus() != COleDateTime::valid) continue;
    const int y = day.GetYear(), m = day.GetMonth(), d = day.GetDay();
    if (!year_node || y != last_year) {
      year_node = tree.Add_Child(Criterium(static_cast<ULONG>(y), CT_DATE_YEAR, std::to_string(y).c_str()));
      // Reset on a new year, so January 2024 followed by January 2023 opens a second January node
      // even though m is 1 both times.
      month_node = nullptr;
      last_year = y;
    }
    if (!month_node || m != last_month) {
      month_node = year_node->Add_Child(Criterium(static_cast<ULONG>(m), CT_DATE_MONTH, kMonthNames[m - 1]));
      last_month = m;
    }
    month_node->Add_Child(Criterium(static_cast<ULONG>(d), CT_DATE_DAY, std::to_string(d).c_str()));
  }
}

// One label per distinct key, found by stepping through the key's index: select is
// "SELECT key, label FROM ... WHERE ... key" and the comparison with the last key follows.
std::vector<std::string> Distinct_Labels(Connection& db, const std::string& select) {
  std::vector<std::string> labels;
  std::string key;
  for (bool first = true;; first = false) {
    // The first probe uses >= so that the empty key, the host key of entries without host, is
    // found. Later probes step strictly past the last key, each a fresh LIMIT 1 query, one per
    // distinct key.
    Query query(db, select + (first ? " >= ?1" : " > ?1") + " ORDER BY 1 LIMIT 1");
    query.Bind(1, std::string_view(key));
    if (!query.Step()) break;
    key = std::string(query.Text(0));
    // The label is that of whichever row the probe returned, so all rows sharing one key give a
    // single label.
    labels.push_back(From_Db(query.Text(1)));
  }
  return labels;
}

// Sorted by lowercased label and then by the label itself, and added with ID 0: URL and keyword
// nodes are told apart by their text.
void Add_Sorted(Tree<Criterium>& tree, std::vector<std::string> labels, CRITERIUM_TYPE type) {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (std::string& label : labels) keyed.emplace_back(base::Lower_1252(label), std::move(label));
  std::sort(keyed.begin(), keyed.end());
  for (const auto& [key, label] : keyed) tree.Add_Child(Criterium(0, type, label.c_str()));
}

}  // namespace

// ---- DBCategoryManager ------------------------------------------------------------------------

ULONG DBCategoryManager::Create_Category(const char* name, ULONG parent) {
  // A missing parent is refused inside Write before the insert, so nothing is stored; parent 0 is
  // stored as NULL, the top level that reads turn back into 0.
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      if (parent != 0 && !Category_Exists(db, parent)) throw Refusal{"The parent category does not exist."};
      Query query(db, "INSERT INTO categories(parent_id, name) VALUES (?1, ?2)");
      if (parent == 0) {
        query.Bind_Null(1);
      } else {
        query.Bind(1, static_cast<int64_t>(parent));
      }
      // A null name is stored as an empty name.
      query.Bind(2, std::string_view(To_Db(name ? name : "")));
      query.Step();
      // The new row's ID, read from this connection right after its own insert.
      return static_cast<ULONG>(sqlite3_last_insert_rowid(db.Handle()));
    });
  });
}

bool DBCategoryManager::Rename_Category(ULONG ID, const char* name) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      Query query(db, "UPDATE categories SET name = ?1 WHERE id = ?2");
      query.Bind(1, std::string_view(To_Db(name ? name : ""))).Bind(2, static_cast<int64_t>(ID));
      query.Step();
      // sqlite3_changes counts matched rows, so renaming to the same name still gives true, and
      // only a missing ID gives false.
      return sqlite3_changes(db.Handle()) > 0;
    });
  });
}

bool DBCategoryManager::Move_Category(ULONG ID, ULONG new_parent) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      // A missing category gives false before new_parent is looked at, so an unknown ID with an
      // unknown parent does not throw.
      if (!Category_Exists(db, ID)) return false;
      if (new_parent != 0) {
        if (!Category_Exists(db, new_parent)) throw Refusal{"The new parent category does not exist."};
        // A new parent inside the moved category's own subtree, itself included, would detach the
        // branch from the top level into a loop.
        Query query(db, std::string(kSubtree) + "SELECT 1 FROM subtree WHERE id = ?2");
        query.Bind(1, static_cast<int64_t>(ID)).Bind(2, static_cast<int64_t>(new_parent));
        if (query.Step()) throw Refusal{"A category cannot be moved under itself or one of its subcategories."};
      }
      Query query(db, "UPDATE categories SET parent_id = ?1 WHERE id = ?2");
      if (new_parent == 0) {
        query.Bind_Null(1);
      } else {
        query.Bind(1, static_cast<int64_t>(new_parent));
      }
      query.Bind(2, static_cast<int64_t>(ID));
      query.Step();
      return true;
    });
  });
}

bool DBCategoryManager::Delete_Category(ULONG ID) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Write(db, [&] {
      if (!Category_Exists(db, ID)) return false;
      {
        // Entries go first because the category delete below recomputes the subtree from
        // categories. Deleting the categories first would leave only ?1 for this query to match,
        // and the descendants' entries would stay behind.
        Query query(db, std::string(kSubtree) + "DELETE FROM entries WHERE category_id IN subtree");
        query.Bind(1, static_cast<int64_t>(ID));
        query.Step();
      }
      Query query(db, std::string(kSubtree) + "DELETE FROM categories WHERE id IN subtree");
      query.Bind(1, static_cast<int64_t>(ID));
      query.Step();
      return true;
    });
  });
}

bool DBCategoryManager::Get_Category(ULONG ID, Criterium& category, ULONG& parent) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      Query query(db, "SELECT IFNULL(parent_id, 0), name FROM categories WHERE id = ?1");
      query.Bind(1, static_cast<int64_t>(ID));
      // On false, category and parent are left unchanged.
      if (!query.Step()) return false;
      parent = static_cast<ULONG>(query.Int(0));
      category = Criterium(ID, CT_CATEGORY, From_Db(query.Text(1)).c_str());
      return true;
    });
  });
}

bool DBCategoryManager::Get_All_Categories(Tree<Criterium>& tree) {
  return Guard([&] {
    Connection& db = Current_Connection();
    return Read(db, [&] {
      Fill_Category_Tree(db, tree);
      return true;
    });
  });
}

// ---- DBViewBuilder ----------------------------------------------------------------------------

bool DBViewBuilder::Build_View(const EntryRetrievalCriteria& criteria, Tree<Criterium>& tree) {
  return Guard([&] {
    // Checked before the connection is taken. Only the first criterion's type chooses the view,
    // and the rest are ignored.
    if (criteria.Get_Size() == 0) throw Refusal{"No view was asked for."};
    const CRITERIUM_TYPE type = criteria[0].Get_Type();
    Connection& db = Current_Connection();
    return Read(db, [&] {
      // Cleared for every kind, so a refused kind below still leaves an empty tree.
      tree.Remove_All_Children();
      switch (type) {
        case CT_CATEGORY:
          Fill_Category_Tree(db, tree);
          break;
        case CT_DATE_YEAR:
        // Month and day give the same year, month and day tree as year does.
        case CT_DATE_MONTH:
        case CT_DATE_DAY:
          Build_Date_View(db, tree);
          break;
        case CT_URL: {
          std::vector<std::string> labels = Distinct_Labels(db, "SELECT host_key, host FROM entries WHERE host_key");
          // Entries without host have an empty host_key, which the >= probe finds. They show as
          // kLocalMachine, which Host_Key_Of_Label maps back to the empty key.
          for (std::string& label : labels)
            if (label.empty()) label = kLocalMachine;
          Add_Sorted(tree, std::move(labels), CT_URL);
          break;
        }
        case CT_KEYWORD:
          // first_of_key = 1 limits the probes to one row per entry and key, as Store_Keywords
          // marks them.
          Add_Sorted(tree,
                     Distinct_Labels(db, "SELECT word_key, word FROM keywords WHERE first_of_key = 1 AND word_key"),
                     CT_KEYWORD);
          break;
        default:
          throw Refusal{"There is no view of that kind."};
      }
      return true;
    });
  });
}

}  // namespace vaultry
