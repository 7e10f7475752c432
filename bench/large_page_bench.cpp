// Peak memory and speed of opening and indexing large and hostile pages, each in a child
// process of its own so that its peak resident size (getrusage) is its alone: the page is
// parsed, its text and word units computed and its words counted, as the bar does while the
// browser loads it. Figures: input size, processor and wall time, MB/s (processor time, which
// stays meaningful on a busy machine), peak resident size and its ratio to the input. libxml2
// parsing the ordinary page into its own tree is measured too, as the yardstick.
//
// Usage: large_page_bench [MEGABYTES]   (the size of the ordinary page, 10 by default)

#include <libxml/HTMLparser.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "base/codepage.h"
#include "browser/url.h"
#include "browser/web_browser.h"
#include "wordlight/browser_page.h"

namespace {

const char* const kWords[] = {"harbour", "tide",  "boat",  "sail",  "wind",  "rope",    "anchor",
                              "chart",   "keel",  "mast",  "deck",  "hull",  "port",    "bow",
                              "stern",   "gale",  "calm",  "wave",  "shore", "channel", "depth"};

// Paragraphs of 40 to 120 ordinary words, as testdata/site/make_large_page.py writes them.
void Write_Paragraphs(std::ofstream& out, size_t bytes) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> word(0, std::size(kWords) - 1), length(40, 120);
  out << "<html><head><title>Large page</title></head><body>\n";
  for (size_t written = 0; written < bytes;) {
    std::string paragraph = "<p>";
    for (int i = length(random); i > 0; --i) paragraph += std::string(kWords[word(random)]) + (i > 1 ? " " : ".");
    paragraph += "</p>\n";
    out << paragraph;
    written += paragraph.size();
  }
  out << "</body></html>\n";
}

// One word of `bytes` letters.
void Write_One_Word(std::ofstream& out, size_t bytes) {
  out << "<html><body><p>" << std::string(bytes, 'a') << "</p></body></html>\n";
}

// `words` short words, each on a line of its own (a BR element after each).
void Write_Lines(std::ofstream& out, size_t words) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> word(0, 4);
  out << "<html><body>";
  for (size_t i = 0; i < words; ++i) out << kWords[1 + word(random)] << "<br>";
  out << "</body></html>\n";
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// What a child process does with the page file; false when it found nothing.
using Work = std::function<bool(const std::filesystem::path&)>;

// The road the figures are for: the browser opens the page, frames and all, and the bar's index
// reads it while it loads.
bool Open_And_Index(const std::filesystem::path& path) {
  auto web = browser::Make<browser::WebBrowser>();
  wordlight::BrowserPageAccess access(web.Get());
  wordlight::DocumentIndex index(access);
  wordlight::BrowserEventForwarder forwarder(web.Get(), index);
  index.Set_Enabled(true);
  const std::u16string url = browser::To_Url(base::Utf8_To_Utf16(path.string()));
  BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  web->Navigate(address);
  SysFreeString(address);
  return !index.Get_Word_Table().Empty();
}

// libxml2 alone building its own tree of the page, for comparison.
bool Parse_With_Libxml2(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  htmlDocPtr document = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE);
  const bool parsed = document != nullptr;
  xmlFreeDoc(document);
  return parsed;
}

// Writes the page, runs the work on it in a child process and prints its figures.
void Measure(const char* name, const std::function<void(std::ofstream&)>& write, const Work& work = Open_And_Index) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quillex-large-page-" + std::to_string(getpid()) + ".htm");
  {
    std::ofstream out(path, std::ios::binary);
    write(out);
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) std::_Exit(work(path) ? 0 : 1);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  const double peak = static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
  std::printf("%-36s %5.1f MB: %6.3f s processor (%6.1f MB/s), %6.3f s wall; peak %6.1f MB = %4.1fx%s\n", name,
              megabytes, cpu, megabytes / cpu, wall, peak, peak / megabytes,
              WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (NOTHING FOUND)");
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  auto paragraphs = [](size_t bytes) { return [bytes](std::ofstream& out) { Write_Paragraphs(out, bytes); }; };
  Measure("paragraphs of words, libxml2 alone", paragraphs(megabytes << 20), Parse_With_Libxml2);
  Measure("paragraphs of words", paragraphs(megabytes << 20));
  Measure("paragraphs of words", paragraphs(16u << 20));
  Measure("one word", [](std::ofstream& out) { Write_One_Word(out, 50u << 20); });
  Measure("2 million words, a line each (BR)", [](std::ofstream& out) { Write_Lines(out, 2000000); });
  return 0;
}
