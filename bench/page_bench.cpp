// Figures for large pages in the browser stand-in and Pagewright:
// - open and index a 10 MB page: parse, rendered text and word units, word index; MB/s and the
//   share of the time spent parsing;
// - the contexts of a word with 10 000 occurrences in a 5 MB page (Get_All_Contexts);
// - reading a selection near the end of that page (Read_Selection, through
//   Get_Selection_In_Window), and range moves over it;
// each at half the size too, so that growth faster than the page shows as a ratio above 2.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/codepage.h"
#include "browser/page_loader.h"
#include "browser/url.h"
#include "browser/web_browser.h"
#include "pagewright/pagewright.h"
#include "wordlight/browser_page.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds_Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Paragraphs of ordinary words in some markup; the marker word is spread evenly through it.
std::string Generate_Page(size_t bytes, const std::string& marker, int marker_count) {
  static const char* const kWords[] = {"harbour", "tide", "boat", "sail",  "wind",  "rope", "anchor",  "chart",
                                       "compass", "keel", "mast", "deck",  "hull",  "port", "bow",     "stern",
                                       "gale",    "calm", "wave", "shore", "light", "buoy", "channel", "depth"};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> word(0, 23), length(30, 90), markup(0, 9);
  std::string html = "<html><head><title>Large page</title><meta name=keywords content=\"sea, boats\"></head><body>\n";
  const size_t paragraphs_estimate = bytes / 450 + 1;
  const size_t every = marker_count > 0 ? std::max<size_t>(1, paragraphs_estimate / marker_count) : 0;
  size_t paragraph = 0;
  int placed = 0;
  while (html.size() < bytes) {
    html += markup(random) == 0 ? "<div><b>" : "<p>";
    if (every && paragraph % every == 0 && placed < marker_count) {
      html += marker + " ";
      ++placed;
    }
    for (int i = length(random); i > 0; --i) {
      html += kWords[word(random)];
      html += i % 11 == 0 ? ", " : " ";
    }
    html += markup(random) == 1 ? "<select><option>one<option>two</select>" : "";
    html += html.back() == ' ' ? "end.</p>\n" : ".</p>\n";
    ++paragraph;
  }
  while (placed++ < marker_count) html += "<p>" + marker + "</p>\n";
  return html + "</body></html>\n";
}

std::string Write_Page(const std::string& html, const std::string& name) {
  const std::string path =
      (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".htm")).string();
  std::ofstream(path, std::ios::binary) << html;
  return path;
}

void Navigate(browser::WebBrowser& web, const std::string& path) {
  const std::u16string url = browser::To_Url(base::Utf8_To_Utf16(path));
  BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  web.Navigate(address);
  SysFreeString(address);
}

void Open_And_Index(size_t megabytes) {
  const std::string html = Generate_Page(megabytes << 20, "", 0);
  const std::string path = Write_Page(html, "quillex-bench-index-");
  const double mb = static_cast<double>(html.size()) / (1 << 20);

  auto start = Clock::now();
  browser::LoadedPage page = browser::Load_Page(base::Utf8_To_Utf16(path));
  const double parse = Seconds_Since(start);
  auto document = browser::Make<browser::HtmlDocument>(page.url, std::move(page.root));
  start = Clock::now();
  document->Get_Word_Boundaries();
  const double text = Seconds_Since(start);

  // The whole road: navigation with its events, the index reading the page.
  auto web = browser::Make<browser::WebBrowser>();
  wordlight::BrowserPageAccess access(web.Get());
  wordlight::DocumentIndex index(access);
  wordlight::BrowserEventForwarder forwarder(web.Get(), index);
  index.Set_Enabled(true);
  start = Clock::now();
  Navigate(*web, path);
  const double total = Seconds_Since(start);
  std::printf(
      "open+index %5.1f MB: %6.3f s, %5.1f MB/s; parse %5.3f s (%2.0f%%), text+word units %5.3f s, "
      "%zu distinct words\n",
      mb, total, mb / total, parse, 100 * parse / total, text, index.Get_Word_Table().Size());
  std::filesystem::remove(path);
}

void Contexts_And_Selection(size_t megabytes, int occurrences) {
  const std::string html = Generate_Page(megabytes << 20, "zebra", occurrences);
  const std::string path = Write_Page(html, "quillex-bench-contexts-");
  auto web = browser::Make<browser::WebBrowser>();
  Navigate(*web, path);
  browser::HtmlDocument* document = web->Get_Top_Window()->Get_Document();
  document->Get_Word_Boundaries();  // computed once per document, on first use

  pagewright::CStringArray contexts(occurrences);
  auto start = Clock::now();
  pagewright::Pagewright::Get_All_Contexts(web.Get(), "zebra", 0, 5, 5, contexts);
  const double all = Seconds_Since(start);
  const bool filled = !contexts.back().empty();

  // A selection of three words near the end of the text.
  const int32_t length = static_cast<int32_t>(document->Get_Body_Text().size());
  document->Set_Selection(length - 40, length - 20);
  pagewright::CIESelection selection;
  start = Clock::now();
  const bool read = pagewright::Pagewright::Get_Selection_In_Window(web->Get_Top_Window(), selection);
  const double selection_time = Seconds_Since(start);

  start = Clock::now();
  pagewright::Pagewright::Select(web.Get(), selection);
  const double select_time = Seconds_Since(start);

  // Moves of a text range by random numbers of words, back and forth over the whole page.
  browser::Ref<browser::Element> body;
  document->get_body(body);
  browser::Ref<browser::TxtRange> range;
  browser::Query<browser::BodyElement>(body.Get())->createTextRange(range);
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> words(-50000, 50000);
  const int kMoves = 1000000;
  int64_t moved_total = 0;
  start = Clock::now();
  for (int i = 0; i < kMoves; ++i) {
    int32_t moved = 0;
    range->moveStart(u"word", words(random), moved);
    moved_total += moved;
    range->moveEnd(u"word", words(random), moved);
    moved_total += moved;
  }
  const double moves = Seconds_Since(start);
  if (moved_total == INT64_MIN) std::puts("");  // keeps the loop from being optimised away

  std::printf(
      "%zu MB, %d occurrences: Get_All_Contexts %6.3f s (%s); Read_Selection at word %d %6.3f s "
      "(%s); Select there %8.6f s; %d range moves %5.1f ns each\n",
      megabytes, occurrences, all, filled ? "all filled" : "NOT ALL FILLED", selection.Get_Word_Start_Count(),
      selection_time, read ? "ok" : "FAILED", select_time, 2 * kMoves, 1e9 * moves / (2 * kMoves));
  std::filesystem::remove(path);
}

}  // namespace

int main() {
  Open_And_Index(5);
  Open_And_Index(10);
  Contexts_And_Selection(2, 5000);
  Contexts_And_Selection(5, 10000);
  return 0;
}
