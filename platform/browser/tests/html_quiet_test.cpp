// Pages are repaired, not judged: whatever bytes a page holds, parsing it writes nothing to the
// user's terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "browser/html.h"

namespace browser {
namespace {

// Everything written to standard error while action runs.
template <class Action>
std::string Standard_Error_Of(Action action) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = ::dup(2);
  ::dup2(::fileno(capture), 2);
  action();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string written(4096, '\0');
  std::rewind(capture);
  written.resize(std::fread(written.data(), 1, written.size(), capture));
  std::fclose(capture);
  return written;
}

TEST(HtmlParsing, BinaryAndMisencodedInputPrintsNothing) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  const std::string pages[] = {
      binary,
      "<html><body>\x81\x8D\x8F\x90\x9D bytes Windows-1252 leaves undefined</body></html>",
      "<meta charset=utf-8><p>\xFF\xFE\xC3 broken UTF-8</p>",
      "<meta charset=shift_jis><p>\x81\xFF\x80 broken</p>",
      std::string("\xFE\xFF\xD8\x00 odd UTF-16", 15),
      "<p>&#xFFFFFFFF; &#0; </td></tr><x y=\"</x></p><<<>>>",
  };
  const std::string written = Standard_Error_Of([&] {
    for (const std::string& page : pages) EXPECT_NE(Parse_Html(page), nullptr);
  });
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace browser
