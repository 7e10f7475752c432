// The listing pass of the index view over a large page: 100 000 distinct words, 20 user
// dictionaries of 10 000 words each (half of each on the page), some ignored words; and the
// relevancy assessment alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <string>

#include "wordlight/word_list.h"

namespace {

using namespace wordlight;

// Every lookup reports no document and no frame (null or -1) and status text is dropped, so the
// list sees only the word table and the headings.
class NoStatus : public PageAccess {
 public:
  std::unique_ptr<PageDocument> Get_Main_Document() override { return nullptr; }
  int32_t Get_Frame_Count() override { return 0; }
  std::unique_ptr<PageDocument> Get_Document_For_Frame(int32_t) override { return nullptr; }
  std::unique_ptr<PageDocument> Get_Document_From_URL(const std::string&, int32_t& frame) override {
    frame = -1;
    return nullptr;
  }
  int32_t Get_Document_Frame(const std::string&) override { return -1; }
  bool Is_Main_Document(EventObject) override { return false; }
  void Put_Status_Text(const std::string&) override {}
};

// A list that keeps its rows as a report list view would: row handles inserted at the top.
class RowList : public IndexViewList {
 public:
  void Delete_All_Rows() override { rows.clear(); }
  void Delete_Row(int row) override { rows.erase(rows.begin() + row); }
  // The new row is always row 0 and holds a null handle until Set_Row_Handle fills it.
  int Insert_Row_At_Top(const std::string&) override {
    rows.push_front(nullptr);
    return 0;
  }
  // The text is discarded, but DoNotOptimize keeps the work that formats it from being optimised
  // away.
  void Set_Row_Text(int, int, const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
  void Set_Row_Handle(int row, const WordEntry* handle) override { rows[static_cast<size_t>(row)] = handle; }
  // compare is three-way; a result below zero serves as std::sort's less-than.
  void Sort_Rows(const std::function<int(const WordEntry*, const WordEntry*)>& compare) override {
    std::sort(rows.begin(), rows.end(), [&](const WordEntry* a, const WordEntry* b) { return compare(a, b) < 0; });
  }
  void Set_Redraw(bool) override {}
  void Set_Tooltip_Text(const std::string&) override {}
  std::deque<const WordEntry*> rows;
};

class Page : public IndexWindow {
 public:
  // Word i is added 1 + i % 7 times with i % 3 as second argument: word 10 is added 4 times with
  // 1.
  Page() {
    for (int i = 0; i < 100000; ++i) {
      const std::string word = Word(i);
      for (int n = 1 + i % 7; n > 0; --n) words.Add_Word(word, i % 3);
    }
    Scan_Heading_Text("A page title about " + Word(1) + " and " + Word(2), headings);
  }
  // Since 1000003 is prime, Word gives distinct words for i from 0 to 1000002. A negative i gives
  // a negative remainder, so its word contains a minus sign and matches no word on the page.
  static std::string Word(int i) {
    std::string word = "w";
    word += std::to_string(i * 7919 % 1000003);
    word += 'x';
    return word;
  }
  PageAccess* Get_Browser() override { return &status; }
  const WordTable* Get_Word_Table() override { return &words; }
  const HeadingWords* Get_Heading_Words() override { return &headings; }
  NoStatus status;
  WordTable words;
  HeadingWords headings;
};

struct Setup {
  // page and rows are declared before list, so they are constructed before list receives them.
  Setup() : list(rows, page, {}) {
    DictionarySet& set = list.Get_Dictionaries();
    for (int d = 0; d < 20; ++d) {
      Dictionary dictionary("Dictionary " + std::to_string(d));
      // Half of the words are on the page, half are not.
      for (int k = 0; k < 10000; ++k)
        dictionary.Add_Word(k % 2 ? Page::Word(d * 5000 + k) : Page::Word(-1 - d * 10000 - k));
      set.Add_Dictionary(dictionary);
    }
    // The ignored words are Word(0), Word(3) and on up to Word(1497), all of them words of the
    // page.
    for (int k = 0; k < 500; ++k) set.Ignore_Word(Page::Word(k * 3));
  }
  Page page;
  RowList rows;
  WordList list;
};

// The setup is built once, at the first benchmark that calls this, and is then shared by every
// benchmark and iteration.
Setup& Shared() {
  static Setup setup;
  return setup;
}

void BM_Fill_Word_List(benchmark::State& state) {
  Setup& setup = Shared();
  // The argument picks sort column 0 or 1, so each column's sort is timed separately.
  setup.list.Get_Sort_Settings() = {static_cast<int32_t>(state.range(0)), 0};
  for (auto _ : state) {
    setup.list.Fill_Word_List();
    benchmark::DoNotOptimize(setup.rows.rows.size());
  }
  // The counters record the row and result counts left by the last fill.
  state.counters["rows"] = static_cast<double>(setup.rows.rows.size());
  state.counters["results"] = static_cast<double>(setup.list.Get_Results().size());
}
BENCHMARK(BM_Fill_Word_List)->Arg(0)->Arg(1)->ArgName("sort_column")->Unit(benchmark::kMillisecond);

void BM_Assess_Relevancy(benchmark::State& state) {
  Setup& setup = Shared();
  for (auto _ : state) {
    setup.list.Assess_Relevancy();
    benchmark::DoNotOptimize(setup.list.Get_Results().data());
  }
}
BENCHMARK(BM_Assess_Relevancy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
