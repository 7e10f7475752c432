// The knowledge base at scale: generates a knowledge base (by default 100 000 entries of about
// 1 KB in 200 categories, over 5 years, 2 000 hosts and 5 000 keywords) and times each
// operation of the database service next to the same question asked naively (OFFSET paging
// over whole rows sorted each time, LIKE scans, GROUP BY over the whole table) in the same run.
// Usage: kb_bench [ENTRIES] [FILE [SECTION...]]   (FILE is kept and reused when it exists;
// sections: pages searches views writes, all by default)

#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vaultry/vaultry.h"

namespace {

using namespace ledgerform;
using vaultry::DBCategoryManager;
using vaultry::DBEntryManager;
using vaultry::DBViewBuilder;

// Sizes of the generated base. The Zipf draws in Generate pick among kCategories categories,
// kHosts hosts and kKeywords keywords, dates span kYears years of 365 days, and every paged
// request asks for kPage entries.
constexpr int kCategories = 200, kHosts = 2000, kKeywords = 5000, kYears = 5, kPage = 50;
// Appended to a few entries by Generate and searched for as the rare word. With 100 000 entries,
// that is ten entries (see the trace in Generate).
constexpr const char* kRare = "zyxquartz";

// Process CPU time in milliseconds from CLOCK_PROCESS_CPUTIME_ID. It adds up the time of every
// thread of this process but not the time spent waiting for a processor.
double Cpu_Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The CPU time of the last Milliseconds() run, median: on a shared machine the wall-clock
// figure also counts the time spent waiting for a processor.
double g_last_cpu = 0;

// Runs per figure: fewer on the largest bases, whose naive queries take many seconds.
int g_repeats = 5;

// Median wall-clock time of the runs.
double Milliseconds(const std::function<void()>& run, int repeats = 0) {
  // A repeat count of 0 means the default, g_repeats: 5 runs, or 3 above 200 000 entries.
  if (repeats == 0) repeats = g_repeats;
  std::vector<double> times, cpu;
  for (int i = 0; i < repeats; ++i) {
    const double cpu_start = Cpu_Milliseconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(Cpu_Milliseconds() - cpu_start);
  }
  // The two lists are sorted separately, so the CPU median need not come from the same run as the
  // wall-clock median. With 5 runs, index 2 is the middle one; with 2 runs, index 1 is the larger.
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  g_last_cpu = cpu[cpu.size() / 2];
  return times[times.size() / 2];
}

// Draws indexes 0..n-1 with weight 1/(index+1)^s. cumulative_ holds the running sums, and
// lower_bound finds where a uniform draw below the total falls. Example with n=3 and s=1: the sums
// are 1, 1.5 and 1.833, so a draw of 1.2 gives index 1 and any draw below 1 (about 55%) gives
// index 0.
class Zipf {
 public:
  Zipf(int n, double s) {
    double sum = 0;
    for (int r = 1; r <= n; ++r) cumulative_.push_back(sum += 1.0 / std::pow(r, s));
  }
  int operator()(std::mt19937& random) {
    std::uniform_real_distribution<double> pick(0, cumulative_.back());
    return static_cast<int>(std::lower_bound(cumulative_.begin(), cumulative_.end(), pick(random)) -
                            cumulative_.begin());
  }

 private:
  std::vector<double> cumulative_;
};

// 20 000 words, each of 2 to 4 syllables chosen uniformly. Duplicates are kept, so one word may
// hold several ranks. The same generator state always yields the same list.
std::vector<std::string> Vocabulary(std::mt19937& random) {
  const char* syllables[] = {"ka",  "lo", "mi", "ren",  "sto", "the", "qua", "vi", "nor", "pel",
                             "ing", "ed", "ab", "tion", "er",  "ou",  "str", "an", "el",  "ly"};
  std::uniform_int_distribution<int> syllable(0, 19), length(2, 4);
  std::vector<std::string> words;
  for (int i = 0; i < 20000; ++i) {
    std::string word;
    for (int k = length(random); k > 0; --k) word += syllables[syllable(random)];
    words.push_back(word);
  }
  return words;
}

// Fills the started knowledge base with count entries saved batch entries to a transaction, as
// Save_Entries is given them; returns the seconds spent saving.
double Generate(int count, int batch_size) {
  // Fixed seed. Vocabulary is the first thing drawn from it, which is what lets main rebuild the
  // identical word list from seed 7.
  std::mt19937 random(7);
  const std::vector<std::string> vocabulary = Vocabulary(random);
  // Rank 0 of each distribution is the most frequent. That is why main can take kw0 as the largest
  // keyword node without asking the database.
  Zipf word(static_cast<int>(vocabulary.size()), 1.0), host(kHosts, 0.8), keyword(kKeywords, 0.9),
      category(kCategories, 0.7);
  std::vector<ULONG> categories;
  for (int i = 0; i < kCategories; ++i) {
    // The first 20 categories are roots (parent 0). Each later category hangs under a uniformly
    // chosen earlier one, so every parent id exists before its children are created.
    const ULONG parent = i < 20 ? 0 : categories[std::uniform_int_distribution<int>(0, i - 1)(random)];
    categories.push_back(DBCategoryManager().Create_Category(("Category " + std::to_string(i)).c_str(), parent));
  }
  const COleDateTime first(2020, 1, 1, 0, 0, 0);
  // Offsets in seconds after 2020-01-01, up to 5 × 365 × 86400 = 157 680 000.
  std::uniform_int_distribution<int64_t> moment(0, int64_t{kYears} * 365 * 86400);
  std::uniform_int_distribution<int> keyword_count(1, 4), percent(0, 99);
  std::vector<std::unique_ptr<Entry>> batch;
  double saving = 0;
  for (int i = 0; i < count; ++i) {
    std::string text;
    while (text.size() < 1000) text += vocabulary[word(random)] + (percent(random) < 8 ? ". " : " ");
    // The period is count/10+1. For 100 000 entries it is 10001, so the indexes 3, 10004, 20005 …
    // 90012 get the rare word: ten entries.
    if (i % (count / 10 + 1) == 3) text += std::string(" ") + kRare;
    EntryInfo::Keywords keywords;
    // Each entry gets 1 to 4 keywords named "kw" plus a Zipf rank. The same keyword may be drawn
    // twice for one entry.
    for (int k = keyword_count(random); k > 0; --k) keywords.Add_Word(("kw" + std::to_string(keyword(random))).c_str());
    // About 5% of entries get an empty host, which main's host query leaves out with host <> ''.
    const std::string host_name = percent(random) < 5 ? "" : "host" + std::to_string(host(random)) + ".example.com";
    // Each entry gets a title and path made unique by its index i, a Zipf-chosen category and a
    // uniformly chosen moment.
    batch.emplace_back(Entry::Create(0, categories[category(random)],
                                     COleDateTime::From_Seconds(first.Get_Seconds() + moment(random)),
                                     EntryInfo::Host(host_name.c_str()),
                                     Entry::Location("http:", "", ("/page" + std::to_string(i) + ".html").c_str(), "",
                                                     0, static_cast<UINT>(i % 500), 8),
                                     keywords, ("Title " + std::to_string(i)).c_str(), text));
    // A batch is saved when it is full, or at the last entry, so the final batch may be smaller.
    // 100 000 entries in batches of 5000 make 20 calls; Report_Import passes batch_size == count,
    // so it makes one. Only Save_Entries is timed.
    if (static_cast<int>(batch.size()) == batch_size || i + 1 == count) {
      // Save_Entries gets plain pointers. The unique_ptrs in batch keep the entries alive until
      // batch.clear() runs after the save.
      std::vector<const Entry*> pointers;
      for (auto& entry : batch) pointers.push_back(entry.get());
      const auto start = std::chrono::steady_clock::now();
      DBEntryManager().Save_Entries(pointers);
      saving += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      batch.clear();
    }
  }
  return saving;
}

double Megabytes(const std::string& path) {
  // Size in units of 2^20 bytes.
  return static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

// What kb import of an export does: every entry in one Save_Entries, into a new knowledge base.
void Report_Import(int count, const std::string& path) {
  const std::string file = path + ".import";
  // The benchmark's own file is closed while the import runs on a separate file. It is reopened at
  // the end, so main's later Stop and removal find it as before.
  vaultry::Vaultry::Stop();
  vaultry::Vaultry::Start_With_File(file);
  const double cpu_start = Cpu_Milliseconds();
  const double seconds = Generate(count, count);
  // Unlike seconds, which counts Save_Entries alone, this CPU figure includes generating the
  // vocabulary and the entries.
  const double cpu = (Cpu_Milliseconds() - cpu_start) / 1000;
  vaultry::Vaultry::Stop();
  std::printf("%-62s %9.2f s  (cpu %6.2f s, with making the entries; %.0f MB)\n",
              ("Save_Entries of " + std::to_string(count) + " new entries (kb import)").c_str(), seconds, cpu,
              Megabytes(file));
  // Removes the import file together with the -wal and -shm files SQLite keeps beside a database
  // in write-ahead mode.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  vaultry::Vaultry::Start_With_File(path);
}

// Raw SQL on the same file for the naive figures.
class Naive {
 public:
  // Opens read-write without create, so the file must already exist. main builds it, through
  // Start_With_File and Generate, before making a Naive.
  explicit Naive(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
  ~Naive() { sqlite3_close(db_); }
  // Steps the query through, reading every column of every row.
  int64_t Run(const std::string& sql, const std::vector<std::string>& texts = {}) {
    sqlite3_stmt* statement = nullptr;
    // A naive query that does not prepare ends the whole program with exit code 1.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "naive query failed: %s\n", sqlite3_errmsg(db_));
      std::exit(1);
    }
    // The texts are bound in order to ?1, ?2, …. SQLITE_TRANSIENT has SQLite copy each string.
    for (size_t i = 0; i < texts.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
    int64_t rows = 0, first = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      if (rows++ == 0) first = sqlite3_column_int64(statement, 0);
      // sqlite3_column_bytes makes SQLite produce each value, so the naive figure pays for the row
      // data, not just for finding the rows.
      for (int c = 0; c < sqlite3_column_count(statement); ++c) sqlite3_column_bytes(statement, c);
    }
    sqlite3_finalize(statement);
    // A query without bound texts that yields exactly one row returns that row's first column.
    // This is how main reads counts and the largest category, year and host. Any other query
    // returns its row count.
    return texts.empty() && rows == 1 ? first : rows;
  }
  sqlite3* db_ = nullptr;
};

// service_cpu: the CPU time of the service's runs (taken before the naive runs overwrite it).
void Report(const char* what, double service, double service_cpu, double naive, double target) {
  // The ratio floors the service time at 0.001 ms so that it never divides by zero. g_last_cpu
  // here belongs to the naive runs, since the naive Milliseconds argument is evaluated before
  // Report runs.
  std::printf("%-62s %9.2f ms (cpu %8.2f) %10.2f ms (cpu %8.2f) %7.1fx", what, service, service_cpu, naive, g_last_cpu,
              naive / std::max(service, 1e-3));
  // A target of 0 prints no verdict.
  if (target > 0) std::printf("   target < %g ms: %s", target, service < target ? "met" : "MISSED");
  std::printf("\n");
}

EntryRetrievalCriteria One(const Criterium& criterium) {
  EntryRetrievalCriteria criteria;
  criteria.Add(criterium);
  return criteria;
}

// Asks for kPage entries starting at index first and returns how many came back. Near the end of a
// view that is fewer than kPage.
int Page_Size(const EntryRetrievalCriteria& criteria, int first) {
  EntryList list;
  PageRequest request;
  request.first_entry_index = first;
  request.entry_count = kPage;
  DBEntryManager().Get_Entries(criteria, request, list);
  return list.Get_Size();
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments there are 100 000 entries. A first argument that is not a number gives 0.
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (count > 200000) g_repeats = 3;
  const bool keep = argc > 2;
  // Without FILE, a path of this process's own is used, and it is deleted at the end.
  const std::string path = keep ? argv[2] : "/tmp/quillex-kb-bench-" + std::to_string(getpid()) + ".DUriv";
  const bool reuse = keep && std::filesystem::exists(path);
  // Sections are the arguments from the third on. std::min(argc, 3) keeps the start of the range
  // inside argv, so with fewer arguments the list is empty, which means every section.
  const std::vector<std::string> sections(argv + std::min(argc, 3), argv + argc);
  auto wanted = [&](const char* section) {
    return sections.empty() || std::find(sections.begin(), sections.end(), section) != sections.end();
  };
  vaultry::Vaultry::Start_With_File(path);
  try {
    if (!reuse) {
      const double seconds = Generate(count, 5000);
      std::printf("generated %d entries in %.1f s (%s, %.0f MB)\n", count, seconds, path.c_str(), Megabytes(path));
    }
    Naive naive(path);
    // Depth of the deep page: 100 000 entries give 50 000, 20 000 entries give 10 000.
    const int offset = std::min(50000, count / 2);
    std::printf("%-62s %28s %28s %8s\n", "operation (median of runs)", "service", "naive", "ratio");

    // The largest node of each view: where deep pages exist.
    const std::string big_category = std::to_string(
        naive.Run("SELECT category_id FROM entries GROUP BY category_id ORDER BY count(*) DESC LIMIT 1"));
    const int64_t big_year =
        naive.Run("SELECT saved_day / 10000 FROM entries GROUP BY 1 ORDER BY count(*) DESC LIMIT 1");
    // substr from position 5 skips the four letters of "host". The number is then rebuilt into the
    // host name Generate writes.
    const int64_t big_host_number = naive.Run(
        "SELECT CAST(substr(host, 5) AS INTEGER) FROM entries WHERE host <> '' GROUP BY host ORDER BY count(*) DESC "
        "LIMIT 1");
    const std::string big_host = "host" + std::to_string(big_host_number) + ".example.com";
    // Rank 0 of the keyword distribution, which is the most frequent keyword.
    const std::string big_keyword = "kw0";
    struct ViewCase {
      const char* name;
      EntryRetrievalCriteria criteria;
      std::string naive_where;
      std::vector<std::string> texts;
    };
    // Each naive WHERE matches its view, with ?1 bound from texts. The keyword pattern wraps the
    // list in ", " on both sides, so kw0 matches only as a whole comma-separated item, not inside
    // kw01.
    const std::vector<ViewCase> views = {
        {"all entries", EntryRetrievalCriteria(), "1", {}},
        {"category", One(Criterium(std::stoul(big_category), CT_CATEGORY, "")), "category_id = " + big_category, {}},
        {"year",
         One(Criterium(static_cast<ULONG>(big_year), CT_DATE_YEAR, "")),
         "saved_day / 10000 = " + std::to_string(big_year),
         {}},
        {"host", One(Criterium(0, CT_URL, big_host.c_str())), "lower(host) = lower(?1)", {big_host}},
        {"keyword",
         One(Criterium(0, CT_KEYWORD, big_keyword.c_str())),
         "(', ' || lower(keywords) || ', ') LIKE ?1",
         {"%, " + big_keyword + ", %"}},
    };
    // A one-entry request is made first, only to learn the view's total for the deep offset and
    // the label.
    if (wanted("pages")) for (const ViewCase& view : views) {
      LONG total = 0;
      {
        EntryList list;
        PageRequest request;
        request.entry_count = 1;
        DBEntryManager().Get_Entries(view.criteria, request, list);
        total = list.Get_Total_Results();
      }
      // The deep page is kept within the view. A total of 100 000 gives min(50000, 99950) = 50000;
      // a total of 30 gives max(0, -20) = 0, so both pages then start at 0.
      const int deep = std::min<int>(offset, std::max<int>(0, total - kPage));
      for (int first : {0, deep}) {
        const std::string label = std::string("page of 50 at ") + std::to_string(first) + ", " + view.name + " (" +
                                  std::to_string(total) + ")";
        // The naive page uses LIMIT/OFFSET with the same saved, id order, so SQLite steps over
        // every skipped row.
        const std::string naive_sql = "SELECT * FROM entries WHERE " + view.naive_where +
                                      " ORDER BY saved DESC, id DESC LIMIT 50 OFFSET " + std::to_string(first);
        const double service = Milliseconds([&] { Page_Size(view.criteria, first); });
        const double service_cpu = g_last_cpu;
        Report(label.c_str(), service, service_cpu, Milliseconds([&] { naive.Run(naive_sql, view.texts); }), 10);
      }
    }

    struct SearchCase {
      const char* name;
      std::string text;
      bool match_case, whole_word, urls;
    };
    // Words of the generator's vocabulary (the same one from the same seed): the most frequent,
    // which nearly every text holds, and one of rank 40, which about a tenth of them hold.
    std::mt19937 same_seed(7);
    const std::vector<std::string> words = Vocabulary(same_seed);
    const std::vector<SearchCase> searches = {
        {"search everywhere word", words[0], false, false, false},
        {"search everywhere word, whole word", words[0], false, true, false},
        {"search common word", words[40], false, false, false},
        {"search common word, whole word", words[40], false, true, false},
        {"search common word, match case + urls", words[40], true, false, true},
        {"search rare word", kRare, false, false, false},
        {"search rare word, whole word + case", kRare, true, true, false},
        {"search two letters", "ka", false, false, false},
    };
    if (wanted("searches")) for (const SearchCase& search : searches) {
      CSearchOptions options;
      options.Match_Case(search.match_case);
      options.Match_Whole_Word(search.whole_word);
      options.Search_URLs(search.urls);
      size_t hits = 0;
      const double service = Milliseconds([&] {
        SearchResults results;
        DBEntryManager().Find_Entries(search.text.c_str(), options, results);
        hits = static_cast<size_t>(results.Get_Size());
      });
      const double service_cpu = g_last_cpu;
      // The naive query always matches substrings regardless of case and whole word. Only the urls
      // flag changes it, adding the url column.
      const std::string like = "%" + search.text + "%";
      const double slow = Milliseconds([&] {
        naive.Run("SELECT id FROM entries WHERE keywords LIKE ?1 OR title LIKE ?1 OR body LIKE ?1" +
                      std::string(search.urls ? " OR url LIKE ?1" : "") + " ORDER BY saved DESC, id DESC",
                  {like});
      });
      Report((std::string(search.name) + " '" + search.text + "' (" + std::to_string(hits) + " hits)").c_str(), service,
             service_cpu, slow, 50);
    }

    struct BuildCase {
      const char* name;
      CRITERIUM_TYPE type;
      const char* naive_sql;
    };
    // The naive counterpart of each tree: the distinct values of that view's column, sorted.
    const BuildCase builds[] = {
        {"view by category", CT_CATEGORY, "SELECT id, parent_id, name FROM categories ORDER BY lower(name), id"},
        {"view by date", CT_DATE_YEAR, "SELECT saved_day FROM entries GROUP BY saved_day ORDER BY saved_day DESC"},
        {"view by URL", CT_URL, "SELECT lower(host) FROM entries GROUP BY lower(host) ORDER BY 1"},
        {"view by keyword", CT_KEYWORD, "SELECT lower(word) FROM keywords GROUP BY lower(word) ORDER BY 1"},
    };
    if (wanted("views")) for (const BuildCase& build : builds) {
      int nodes = 0;
      const double service = Milliseconds([&] {
        Tree<Criterium> tree;
        // The root request is a criterium of the view's type with id 0 and no text. The figure
        // reported is the tree's top-level child count.
        DBViewBuilder().Build_View(One(Criterium(0, build.type, "")), tree);
        nodes = tree.Get_Child_Count();
      });
      const double service_cpu = g_last_cpu;
      Report((std::string(build.name) + " (" + std::to_string(nodes) + " top nodes)").c_str(), service, service_cpu,
             Milliseconds([&] { naive.Run(build.naive_sql); }), 100);
    }

    if (wanted("views")) {
      const double stats_time = Milliseconds([] {
        DBEntryManager::Stats stats;
        DBEntryManager().Get_Stats(stats);
      });
      const double stats_cpu = g_last_cpu;
      // The naive counterpart is one aggregate scan over all entries. Target 0 means no verdict.
      Report("Get_Stats", stats_time, stats_cpu, Milliseconds([&] {
               naive.Run(
                   "SELECT count(*), max(length(body)), min(length(body)), avg(length(body)), min(saved), "
                   "max(saved) FROM entries");
             }),
             0);
    }

    if (wanted("writes")) {
      // Single saves, each its own durable transaction; naively, the same row into a table
      // without indexes or text index.
      naive.Run("DROP TABLE IF EXISTS naive_entries");
      // WHERE 0 copies the columns of entries but no rows, so the naive insert goes into a table
      // with no indexes.
      naive.Run("CREATE TABLE naive_entries AS SELECT * FROM entries WHERE 0");
      // Assumes an entry with id 1, which Generate's first save provides.
      std::unique_ptr<Entry> sample(DBEntryManager().Load_Entry(1));
      // 21 runs, so the median is run index 10. Each run saves the same entry again.
      const double save = Milliseconds([&] { DBEntryManager().Save_Entry(*sample); }, 21);
      const double save_cpu = g_last_cpu;
      const double naive_save =
          Milliseconds([&] { naive.Run("INSERT INTO naive_entries SELECT * FROM entries WHERE id = 1"); }, 21);
      Report("Save_Entry (one durable transaction)", save, save_cpu, naive_save, 0);

      // Last, as it changes the base: the top-level category with the largest subtree.
      const int64_t top = naive.Run(
          "WITH RECURSIVE tree(top, id) AS (SELECT id, id FROM categories WHERE parent_id IS NULL UNION ALL "
          "SELECT t.top, c.id FROM categories c JOIN tree t ON c.parent_id = t.id) "
          "SELECT t.top FROM tree t JOIN entries e ON e.category_id = t.id GROUP BY t.top ORDER BY count(*) DESC LIMIT "
          "1");
      const int64_t before = naive.Run("SELECT count(*) FROM entries");
      // A single run, because the deletion changes the base. The drop in the entry count shows how
      // many entries went with the subtree.
      const double removal = Milliseconds([&] { DBCategoryManager().Delete_Category(static_cast<ULONG>(top)); }, 1);
      const int64_t after = naive.Run("SELECT count(*) FROM entries");
      std::printf("%-62s %9.2f ms (cpu %8.2f)   %lld entries in the subtree; no naive form\n",
                  "Delete_Category of the largest subtree", removal, g_last_cpu, static_cast<long long>(before - after));
      // At most 10 000 entries, into a separate new file.
      Report_Import(std::min(count, 10000), path);
    }
  } catch (vaultry::DBException* e) {
    // Database errors arrive as thrown pointers. The description is printed and the program exits
    // with status 1.
    std::fprintf(stderr, "database exception: %s\n", e->Get_Description().c_str());
    return 1;
  }
  vaultry::Vaultry::Stop();
  if (!keep) {
    // Removes the database and its -wal and -shm files when no FILE was given.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  }
  return 0;
}
