/*
 * Drives the kb subcommands in-process against a knowledge-base file in a per-test temporary
 * folder, checking the exact listings, reports and errors, and tests the address and date parsers
 * of kb_input.h directly. Kb puts "kb --kb FILE" in front of every command, using the fixture's
 * own file unless another is named. Fill builds a fixed base of three categories and three entries
 * that most tests start from. Bad input must give status 2, one "quillex: " line on err and an
 * unchanged base, which is checked by comparing JSON exports taken before and after. An export
 * imported into another file must export again to exactly the same text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kb_input.h"
#include "quillex/cli.h"
#include "usage_error.h"

#include "run_cli.h"

namespace quillex {
namespace {

class KbCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id and test name and removed first, so a leftover from an
    // earlier process with the same id starts empty.
    dir_ = std::filesystem::temp_directory_path() / ("quillex-kbcli-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    kb_ = (dir_ / "kb.DUriv").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // args is taken by value so the prefix can be inserted without changing the caller's list. An
  // empty file means the fixture's own kb_.
  Result Kb(std::vector<std::string> args, const std::string& file = "") {
    args.insert(args.begin(), {"kb", "--kb", file.empty() ? kb_ : file});
    std::ostringstream out, err;
    const int status = quillex::Run(args, out, err);
    return {status, out.str(), err.str()};
  }
  // For commands that must succeed: a non-zero status or any text on err, warnings included, fails
  // the test. Only out is returned.
  std::string Ok(const std::vector<std::string>& args) {
    const Result result = Kb(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream((dir_ / name).string(), std::ios::binary) << text;
    return (dir_ / name).string();
  }
  void Fill() {
    // mkcat on a path also creates the missing parent: Research becomes #1, Cells #2 under it, and
    // Travel #3. The first entry has a URL with a port, a query and a fragment, a position, and a
    // full date and time. The second has a date only. The third has no URL, and it lists under the
    // host "Local Machine".
    Ok({"mkcat", "Research/Cells"});
    Ok({"mkcat", "Travel"});
    Ok({"add", "--title", "Mitochondria", "--text", "The powerhouse of the cell.", "--category", "Research/Cells",
        "--keywords", "biology, \"cell parts\"", "--url", "http://bio.example:8080/cells.html?x=1#top", "--frame", "1",
        "--start", "12", "--length", "5", "--date", "05/03/2024 10:30:00"});
    Ok({"add", "--title", "Lisbon", "--text", "Trams and caf\xC3\xA9s.", "--category", "Travel", "--keywords",
        "city; Biology", "--url", "https://TRAVEL.example/lisbon", "--date", "06/03/2024"});
    Ok({"add", "--title", "Notes", "--text", "cellular stuff", "--category", "Research", "--date", "01/01/2023 08:00"});
  }
  std::filesystem::path dir_;
  std::string kb_;
};

TEST_F(KbCli, ScriptsTheKnowledgeBase) {
  Fill();
  EXPECT_EQ(Ok({"categories"}), "Research (#1)\n  Cells (#2)\nTravel (#3)\n");
  // list puts the newest entry first and prints the id, the date with seconds, the title and the
  // URL without its fragment, then a footer. A date given without a time reads as midnight.
  EXPECT_EQ(Ok({"list"}),
            "2\t06/03/2024 00:00:00\tLisbon\thttps://TRAVEL.example/lisbon\n"
            "1\t05/03/2024 10:30:00\tMitochondria\thttp://bio.example:8080/cells.html?x=1\n"
            "3\t01/01/2023 08:00:00\tNotes\t\n"
            "# entries 1 to 3 of 3 (page 1 of 1)\n");
  // With two entries per page, page 2 holds only the third entry, shown as entries 3 to 3 of 3.
  EXPECT_EQ(Ok({"list", "--page-size", "2", "--page", "2"}),
            "3\t01/01/2023 08:00:00\tNotes\t\n# entries 3 to 3 of 3 (page 2 of 2)\n");
  // --category selects that category alone, not its subcategories: Research gives only Notes, not
  // Mitochondria in Research/Cells.
  EXPECT_EQ(Ok({"list", "--category", "Research"}),
            "3\t01/01/2023 08:00:00\tNotes\t\n# entries 1 to 1 of 1 (page 1 of 1)\n");
  // Keyword and host filters ignore case, a year/month/day date may leave out leading zeros, and
  // "Local Machine" finds the entry that has no URL.
  EXPECT_EQ(Ok({"list", "--keyword", "BIOLOGY", "--date", "2024/3/5"}).substr(0, 2), "1\t");
  EXPECT_EQ(Ok({"list", "--host", "travel.EXAMPLE"}).substr(0, 2), "2\t");
  EXPECT_EQ(Ok({"list", "--host", "Local Machine"}).substr(0, 2), "3\t");
  // A year with no entries prints only the footer.
  EXPECT_EQ(Ok({"list", "--date", "2025"}), "# no entries (0 in all)\n");

  // A plain search matches parts of words without regard to case ("cellular" in Notes).
  // --whole-word drops that match, --urls searches the addresses, and UTF-8 text is found as
  // given. The --from and --to days are inclusive: 05/03/2024 still takes the entry at 10:30 on
  // that day.
  EXPECT_EQ(Ok({"search", "cell"}),
            "1\t05/03/2024 10:30:00\tMitochondria\thttp://bio.example:8080/cells.html?x=1\n"
            "3\t01/01/2023 08:00:00\tNotes\t\n# 2 matches\n");
  EXPECT_EQ(Ok({"search", "cell", "--whole-word"}).substr(0, 2), "1\t");
  EXPECT_EQ(Ok({"search", "example", "--urls"}).substr(0, 2), "2\t");
  EXPECT_EQ(Ok({"search", "caf\xC3\xA9s"}).substr(0, 2), "2\t");
  EXPECT_EQ(Ok({"search", "cell", "--from", "01/01/2024", "--to", "05/03/2024"}).substr(0, 2), "1\t");
  EXPECT_EQ(Ok({"search", "Cell", "--match-case"}), "# 0 matches\n");

  // show prints the date with its weekday, the keywords without their quotes, and Size as the
  // length of the text in bytes: "The powerhouse of the cell." is 27.
  EXPECT_EQ(Ok({"show", "1"}),
            "ID: 1\nCategory: Research/Cells\nDate: Tuesday, March 05, 2024 10:30:00\nTitle: Mitochondria\n"
            "URL: http://bio.example:8080/cells.html?x=1\nKeywords: biology, cell parts\n"
            "Position: frame 1, start word 12, 5 words\nSize: 27 bytes\n\nThe powerhouse of the cell.\n");
  // view date groups entries by year, month and day, newest first. view keyword lists each keyword
  // once, case folded and sorted, splitting on both commas and semicolons. view url keeps each
  // host's stored case but sorts without regard to it.
  EXPECT_EQ(Ok({"view", "date"}), "2024\n  March\n    6\n    5\n2023\n  January\n    1\n");
  EXPECT_EQ(Ok({"view", "keyword"}), "biology\ncell parts\ncity\n");
  EXPECT_EQ(Ok({"view", "url"}), "bio.example\nLocal Machine\nTRAVEL.example\n");
  EXPECT_EQ(Ok({"move", "3", "Travel"}), "moved 3\n");
  // A category can be named by "#" and its number; #3 is Travel, which now holds both Lisbon and
  // Notes, newest first.
  EXPECT_EQ(Ok({"list", "--category", "#3"}).substr(0, 2), "2\t");
  EXPECT_EQ(Ok({"delete", "2"}), "deleted 2\n");
  // After entry 2 is deleted, the sizes are 27 and 14 ("cellular stuff"), and their average 20.5
  // is shown as 20. The oldest and newest dates are shown without a time.
  EXPECT_EQ(Ok({"stats"}),
            "Total number of categories: 3\nTotal number of entries: 2\nLargest entry size: 27 bytes\n"
            "Smallest entry size: 14 bytes\nAverage entry size: 20 bytes\n"
            "Oldest entry date: Sunday, January 01, 2023\nNewest entry date: Tuesday, March 05, 2024\n");
  // mkcat on a path that already exists prints that category's number instead of failing.
  EXPECT_EQ(Ok({"mkcat", "Research/Cells"}), "2\n");
}

TEST_F(KbCli, BadInputIsOneLineStatusTwoAndChangesNothing) {
  Fill();
  // Any change a bad command left in the base would show as a different export when this snapshot
  // is compared at the end.
  const std::string before = Ok({"export", "--format", "json"});
  // The cases cover unknown categories, impossible or wrongly formatted dates, a missing title,
  // text or category, a negative frame, an unreadable text file, an empty part in a category path,
  // unknown options, bad list and search filters, unknown or zero ids, and import files that are
  // cut short, in another format, or refer to a parent or fields that are not there.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"add", "--title", "t", "--text", "x", "--category", "Nowhere"},
      {"add", "--title", "t", "--text", "x", "--category", "Research/Nowhere"},
      {"add", "--title", "t", "--text", "x", "--category", "#99"},
      {"add", "--title", "t", "--text", "x", "--category", "Travel", "--date", "31/02/2024"},
      {"add", "--title", "t", "--text", "x", "--category", "Travel", "--date", "2024-01-01"},
      {"add", "--title", "t", "--category", "Travel"},
      {"add", "--text", "x", "--category", "Travel"},
      {"add", "--title", "t", "--text", "x"},
      {"add", "--title", "t", "--text", "x", "--category", "Travel", "--frame", "-1"},
      {"add", "--title", "t", "--text", "x", "--category", "Travel", "--text-file", "/nonexistent/file"},
      {"add", "--title", "t", "--text", "x", "--category", "Travel//x"},
      {"add", "--title", "t", "--text", "x", "--category", "Travel", "--bogus", "1"},
      {"list", "--page", "0"},
      {"list", "--date", "2024/13"},
      {"list", "--category", "Nowhere"},
      {"search"},
      {"search", ""},
      {"search", "x", "--from", "02/01/2024", "--to", "01/01/2024"},
      {"search", "x", "--to", "1/1/24"},
      {"show", "99"},
      {"show", "abc"},
      {"delete", "99"},
      {"delete", "0"},
      {"move", "1", "Nowhere"},
      {"move", "99", "Travel"},
      {"view", "colour"},
      {"export", "--format", "xml"},
      {"export"},
      {"import", Write("bad.json", "{\"format\": \"quillex-kb\", \"version\": 1, \"categories\": [")},
      {"import", Write("other.json", "[1, 2]")},
      {"import",
       Write("orphan.json",
             R"({"format":"quillex-kb","version":1,"categories":[{"id":5,"parent":4,"name":"x"}],"entries":[]})")},
      {"import",
       Write("missing.json", R"({"format":"quillex-kb","version":1,"categories":[{"id":5,"parent":0,"name":"x"}],)"
                             R"("entries":[{"id":1,"category":5,"date":1.5,"date_status":"valid"}]})")},
      {"import", (dir_ / "absent.json").string()},
  };
  for (const auto& args : bad) {
    const Result result = Kb(args);
    EXPECT_EQ(result.status, 2) << (args.empty() ? "" : args[0]) << ": " << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("quillex: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_EQ(Ok({"export", "--format", "json"}), before);
}

TEST_F(KbCli, ExportAndImportRoundTripEveryField) {
  Fill();
  // The extra entry has bytes that are not valid UTF-8, a tab and a newline in its text, a
  // repeated keyword and a leap-day date, and all of these must come back unchanged after the
  // round trip.
  Ok({"add", "--title", "odd \xE9", "--text", std::string("tab\there\nline \x80"), "--category", "Travel", "--keywords",
      "a, a, B", "--date", "29/02/2024 23:59:59"});
  const std::string exported = Ok({"export", "--format", "json"});
  const std::string file = Write("kb.json", exported);
  const std::string other = (dir_ / "other.DUriv").string();
  // Importing into a fresh file adds all three categories.
  const Result imported = Kb({"import", file}, other);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 4 entries and 3 new categories\n");
  EXPECT_EQ(Kb({"export", "--format", "json"}, other).out, exported);
  // Importing again adds the entries to the categories already there.
  EXPECT_EQ(Kb({"import", file}, other).out, "imported 4 entries and 0 new categories\n");
  EXPECT_EQ(Kb({"categories"}, other).out, "Research (#1)\n  Cells (#2)\nTravel (#3)\n");
  // The second import added four more entries, making 8 in all.
  EXPECT_NE(Kb({"list"}, other).out.find("of 8 (page 1 of 1)"), std::string::npos);
  EXPECT_NE(exported.find("\"date\": 45356.4375"), std::string::npos);
  EXPECT_NE(exported.find("\"start_word\": 12"), std::string::npos);

  const std::string out_file = (dir_ / "out.json").string();
  // --output writes to the file the same text that would otherwise go to out.
  EXPECT_EQ(Kb({"export", "--format", "json", "--output", out_file}).status, 0);
  std::ifstream written(out_file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), exported);
}

TEST_F(KbCli, CheckReportsInOneLine) {
  Fill();
  EXPECT_EQ(Ok({"check"}), "ok: the knowledge base and its text indexes passed their integrity checks\n");
  const Result empty = Kb({"check"}, Write("empty.DUriv", ""));
  // An empty file gives status 1 rather than 2, and check leaves it empty.
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, "");
  EXPECT_NE(empty.err.find("is empty, not a knowledge base"), std::string::npos);
  EXPECT_EQ(std::count(empty.err.begin(), empty.err.end(), '\n'), 1);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "empty.DUriv"), 0u);
}

TEST_F(KbCli, WithoutAFileItUsesTheUsersOwnKnowledgeBase) {
  // With no --kb, the commands use knowledge.DUriv in the QUILLEX_HOME folder. The old setting is
  // put back before the Kb call below, so that call and later tests see it.
  const char* old = getenv("QUILLEX_HOME");
  const std::string saved = old ? old : "";
  setenv("QUILLEX_HOME", (dir_ / "home").c_str(), 1);
  std::ostringstream out, err;
  EXPECT_EQ(quillex::Run({"kb", "mkcat", "Mine"}, out, err), 0) << err.str();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "home" / "knowledge.DUriv"));
  if (old) {
    setenv("QUILLEX_HOME", saved.c_str(), 1);
  } else {
    unsetenv("QUILLEX_HOME");
  }
  EXPECT_EQ(Kb({"categories"}, (dir_ / "home" / "knowledge.DUriv").string()).out, "Mine (#1)\n");
}

TEST_F(KbCli, HelpListsTheKbCommands) {
  std::ostringstream out, err;
  EXPECT_EQ(quillex::Run({"--help"}, out, err), 0);
  // The top-level help holds both the kb commands and the page commands.
  EXPECT_NE(out.str().find("kb search TEXT"), std::string::npos);
  EXPECT_NE(out.str().find("index [--by word|count]"), std::string::npos);
}

TEST(KbInput, Addresses) {
  struct Case {
    const char *url, *protocol, *host, *port, *path, *parameters;
  };
  // The protocol keeps its colon, and user info before "@" is dropped. A bracketed IPv6 host keeps
  // its brackets, a missing path becomes "/" when there is a host part, and the fragment is
  // dropped. A string whose scheme does not start with a letter is taken whole as a path.
  const Case cases[] = {
      {"http://host:8080/a/b.html?x=1#frag", "http:", "host", "8080", "/a/b.html", "?x=1"},
      {"https://host", "https:", "host", "", "/", ""},
      {"file:///home/me/page.html", "file:", "", "", "/home/me/page.html", ""},
      {"http://user@[::1]:81/p", "http:", "[::1]", "81", "/p", ""},
      {"http://host?q", "http:", "host", "", "/", "?q"},
      {"about:blank", "about:", "", "", "blank", ""},
      {"/just/a/path", "", "", "", "/just/a/path", ""},
      {"", "", "", "", "", ""},
      {"1http://x", "", "", "", "1http://x", ""},
  };
  for (const Case& c : cases) {
    const kb::Address a = kb::Parse_Address(c.url);
    EXPECT_EQ(a.protocol, c.protocol) << c.url;
    EXPECT_EQ(a.host, c.host) << c.url;
    EXPECT_EQ(a.port, c.port) << c.url;
    EXPECT_EQ(a.path, c.path) << c.url;
    EXPECT_EQ(a.parameters, c.parameters) << c.url;
  }
}

TEST(KbInput, Dates) {
  // The day comes first, and a time may follow after a space or "T", with seconds optional. The
  // bad cases show that a two-digit year, 29 February outside a leap year, hour 24, a one-digit
  // minute, a three-digit day and any trailing space or character are refused with UsageError.
  EXPECT_EQ(kb::Parse_Date("5/3/2024"), COleDateTime(2024, 3, 5, 0, 0, 0));
  EXPECT_EQ(kb::Parse_Date("05/03/2024 7:05"), COleDateTime(2024, 3, 5, 7, 5, 0));
  EXPECT_EQ(kb::Parse_Date("05/03/2024T07:05:09"), COleDateTime(2024, 3, 5, 7, 5, 9));
  for (const char* bad : {"", "5/3", "5/3/24", "32/1/2024", "29/2/2023", "1/1/2024 24:00", "1/1/2024 1:5", "1/1/2024 ",
                          "a/1/2024", "1/1/20245", "001/1/2024", "1/1/2024 10:00:00x"})
    EXPECT_THROW(kb::Parse_Date(bad), UsageError) << bad;
}

}  // namespace
}  // namespace quillex
