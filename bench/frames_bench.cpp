// Time to open and index a page of many inline frames, each frame a small page of its own, as
// the add-on does it with its bar shown: the browser loads the frames one after the other and
// the index follows every NavigateComplete2 and DocumentComplete. The time per frame should stay
// flat as the frame count grows.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/codepage.h"
#include "browser/url.h"
#include "browser/web_browser.h"
#include "wordlight/browser_page.h"

namespace {

using Clock = std::chrono::steady_clock;

// A page of `frames` inline frames, each showing its own file with a few words; returns its path.
std::string Write_Site(const std::filesystem::path& folder, int frames) {
  std::filesystem::create_directories(folder);
  std::string page = "<html><head><title>Frames</title></head><body>\n";
  for (int i = 0; i < frames; ++i) {
    const std::string name = "f" + std::to_string(i) + ".htm";
    std::ofstream(folder / name) << "<p>Frame " << i << " shows boats, tides and frame" << i << ".</p>\n";
    page += "<iframe src=\"" + name + "\"></iframe>\n";
  }
  page += "</body></html>\n";
  std::ofstream(folder / "frames.htm") << page;
  return (folder / "frames.htm").string();
}

void Open_And_Index(int frames) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quillex-frames-bench-" + std::to_string(getpid()));
  const std::string path = Write_Site(folder, frames);
  const std::u16string url = browser::To_Url(base::Utf8_To_Utf16(path));

  auto web = browser::Make<browser::WebBrowser>();
  wordlight::BrowserPageAccess access(web.Get());
  wordlight::DocumentIndex index(access);
  wordlight::BrowserEventForwarder forwarder(web.Get(), index);
  index.Set_Enabled(true);
  BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  const auto start = Clock::now();
  web->Navigate(address);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  SysFreeString(address);

  const wordlight::WordEntry* boats = index.Get_Word_Table().Find("boats");
  std::printf("%5d inline frames (%3zu KB page): %7.3f s, %6.1f us per frame; %d frames, \"boats\" %d times\n",
              frames, static_cast<size_t>(std::filesystem::file_size(path) >> 10), seconds, 1e6 * seconds / frames,
              index.Get_Frame_Count(), boats ? boats->Get_Total() : 0);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) Open_And_Index(std::stoi(argv[i]));
    return 0;
  }
  for (int frames : {100, 300, 600, 1200}) Open_And_Index(frames);
  return 0;
}
