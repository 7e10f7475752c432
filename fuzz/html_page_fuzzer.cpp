// Feeds arbitrary bytes as a page to the browser stand-in (written to a file and opened as a
// browser opens it, frames included) and runs the Pagewright operations on every frame: frame
// numbering, titles, selections, contexts of a word taken from the page, selecting and
// locating. The word index reads the page as it loads and must stay consistent. Afterwards
// every object of the document model must be released.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/codepage.h"
#include "browser/url.h"
#include "browser/web_browser.h"
#include "pagewright/pagewright.h"
#include "wordlight/browser_page.h"

namespace {

using pagewright::Pagewright;

// Only the fuzzed page itself is loaded: frames naming anything else are cancelled, so that a
// run never reads the machine's other files.
class OnlyThePage : public browser::BrowserEventSink {
 public:
  explicit OnlyThePage(std::u16string url) : url_(std::move(url)) {}
  void On_Event(const browser::BrowserEvent& event) override {
    if (event.cancel && event.url != url_) *event.cancel = VARIANT_TRUE;
  }

 private:
  std::u16string url_;
};

// The first word of a text, in the system's code page.
std::string First_Word(const std::u16string& text) {
  size_t start = 0;
  while (start < text.size() && text[start] <= u' ') ++start;
  size_t end = start;
  while (end < text.size() && text[end] > u' ' && end - start < 32) ++end;
  return base::Utf16_To_Ansi(text.substr(start, end - start));
}

void Exercise_Frame(pagewright::IWebBrowser2* browser, int frame, uint8_t seed) {
  auto document = browser::Ref<browser::HtmlDocument>::Adopt(Pagewright::Get_Document_For_Frame(browser, frame));
  if (!document) return;
  std::u16string url;
  document->get_URL(url);
  int found = 0;
  browser::Ref<browser::HtmlDocument>::Adopt(
      Pagewright::Get_Document_From_URL(browser, base::Utf16_To_Ansi(url).c_str(), found));
  Pagewright::Get_Document_Frame(browser, base::Utf16_To_Ansi(url).c_str());
  Pagewright::Is_Doc_Ready(document.Get());
  pagewright::CDocumentLocation location;
  Pagewright::Get_Document_Location(browser, frame, location);

  const std::string word = First_Word(document->Get_Body_Text());
  pagewright::CStringArray contexts(seed % 5);
  Pagewright::Get_All_Contexts(browser, word.c_str(), frame, seed % 7, seed % 3, contexts);
  Pagewright::Show_Context(browser, word.c_str(), frame, seed % 3, seed % 4, seed % 5);
  int start = 0, length = 0;
  Pagewright::Get_Context_Position(browser, word.c_str(), frame, 0, 2, 2, start, length);
  if (!Pagewright::Select(browser, pagewright::CIELocation(frame, seed % 13, seed % 5))) return;
  pagewright::CIESelection selection;
  browser::Ref<browser::HtmlWindow> window =
      browser::Ref<browser::HtmlWindow>::Adopt(Pagewright::Get_Window_With_Selection(browser, selection));
  if (window) {
    Pagewright::Get_Selection_In_Window(window.Get(), selection);
    Pagewright::Get_Site_Title(window.Get());
  }
  Pagewright::Show_Selection(browser);
}

}  // namespace

// The page file of this process, removed when it ends.
struct PageFile {
  const std::string path = "/tmp/quillex-html-fuzz-" + std::to_string(getpid()) + ".htm";
  ~PageFile() { ::unlink(path.c_str()); }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const PageFile page;
  const std::string& path = page.path;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int64_t before = browser::Object::Live_Objects();
  {
    const std::u16string url = browser::To_Url(base::Utf8_To_Utf16(path));
    auto browser = browser::Make<browser::WebBrowser>();
    OnlyThePage guard(url);
    guard.Connect(browser.Get());
    wordlight::BrowserPageAccess access(browser.Get());
    wordlight::DocumentIndex index(access);
    wordlight::BrowserEventForwarder forwarder(browser.Get(), index);
    index.Set_Enabled(true);
    BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    browser->Navigate(address);
    SysFreeString(address);
    if (!index.Get_Word_Table().Check_Invariants()) __builtin_trap();
    Pagewright::Get_Site_Title(browser.Get());
    const int frames = Pagewright::Get_Frame_Count(browser.Get());
    const uint8_t seed = size > 0 ? data[size / 2] : 0;
    for (int frame = 0; frame <= frames + 1 && frame < 16; ++frame) Exercise_Frame(browser.Get(), frame, seed);
  }
  if (browser::Object::Live_Objects() != before) __builtin_trap();  // an unreleased reference
  return 0;
}
