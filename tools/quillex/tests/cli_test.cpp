/*
 * Drives the command line in-process through Run_Args and checks the exact text and status of the
 * index, contexts, select, position, dict, prefs and help commands. Each test gets its own
 * temporary folder, named from the run's random seed and the test's name, and QUILLEX_HOME points
 * at a home folder inside it, so the dictionaries and preferences files the commands write belong
 * to that test and go with the folder in TearDown. Success is status 0 with the result on out. Bad
 * input is status 2, nothing on out and exactly one line on err starting with "quillex: ". The
 * dict and prefs tests read the bar's files back to check that a refused command leaves their
 * bytes as they were.
 */
#include "quillex/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sitekeep/dir_file_manager.h"

#include "run_cli.h"

namespace quillex {
namespace {

class CliTest : public ::testing::Test {
 protected:
  // Writes the text byte for byte, in binary mode so newlines are not translated, and returns the
  // full path to pass as a command argument. The temporary stream is closed at the end of the
  // statement, so the file is complete before any command reads it.
  std::string Write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  void SetUp() override {
    // The seed and the test name keep the folders of different tests and runs apart.
    // create_directories also accepts a folder that already exists, so a leftover folder with the
    // same name is reused rather than making SetUp fail.
    dir_ = std::filesystem::temp_directory_path() /
           ("quillex-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // The user's files of every command live in the test's own folder.
    home_ = dir_ / "home";
    ::setenv("QUILLEX_HOME", home_.c_str(), 1);
  }
  // The bar's own files, where the storage-locations service puts them under that folder.
  std::string Dictionaries_File() const { return sitekeep::DirFileManager(nullptr).Get_User_Dictionaries_File(); }
  std::string Preferences_File() const { return sitekeep::DirFileManager(nullptr).Get_User_Preferences_File(); }
  std::filesystem::path home_;
  // Removing the whole folder also removes the home folder, so the dictionaries and preferences
  // one test writes never reach the next.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(CliTest, ListsWordsInTheRequestedOrder) {
  const std::string file = Write("page.txt", "Zebra 1999 apple zebra banana banana apple apple");
  // In word order, letters come before digits: "Zebra" and "zebra" merge into one lowercase entry
  // of count 2, and "1999" comes after it.
  EXPECT_EQ(Run_Args({"index", file}).out, "apple\t3\nbanana\t2\nzebra\t2\n1999\t1\n");
  EXPECT_EQ(Run_Args({"index", "--reverse", file}).out, "1999\t1\nzebra\t2\nbanana\t2\napple\t3\n");
  // By count, the tie between banana and zebra (both 2) stays in word order, and "--by count" and
  // "--by=count" are both accepted.
  EXPECT_EQ(Run_Args({"index", "--by", "count", file}).out, "apple\t3\nbanana\t2\nzebra\t2\n1999\t1\n");
  // Reversed by count, the counts ascend but banana still comes before zebra. The reversed word
  // order above, by contrast, turns every entry round.
  EXPECT_EQ(Run_Args({"index", "--by=count", "--reverse", file}).out, "1999\t1\nbanana\t2\nzebra\t2\napple\t3\n");
}

TEST_F(CliTest, SeveralFilesAreFramesOfOnePageAndUtf8IsConverted) {
  const std::string one = Write("one.txt", "caf\xC3\xA9 word");  // UTF-8 é separates like 0xE9
  const std::string two = Write("two.txt", "caf\xE9 Word");      // not UTF-8: taken as Windows-1252
  const Result result = Run_Args({"index", one, two});
  EXPECT_EQ(result.status, 0);
  // Each file gives "caf" once, because é ends the word in either encoding, and "word" once, with
  // case folded, so the two frames add up to 2 for each word.
  EXPECT_EQ(result.out, "caf\t2\nword\t2\n");
}

TEST_F(CliTest, ErrorsPrintOneLineAndNothingElse) {
  const std::string file = Write("page.txt", "some words");
  // The cases are: no command, an unknown command, index without a file, --by without a value, an
  // unknown sort key, an unknown option, one missing file among good ones, and a folder given as a
  // file. Even where a valid file is also named, nothing at all may reach out.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"index"},
      {"index", "--by"},
      {"index", "--by", "length", file},
      {"index", "--sideways", file},
      {"index", file, (dir_ / "missing.txt").string()},
      {"index", dir_.string()},
  };
  for (const auto& args : bad) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("quillex: ")) << result.err;
    // Exactly one newline in err means the message is a single line ending in its newline.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

// QUILLEX_TESTDATA is joined to the literal by adjacent-string concatenation, so it has to be
// defined as a string literal when this compiles. The trailing slash lets page names be appended
// directly.
const std::string kSite = QUILLEX_TESTDATA "/site/";

TEST_F(CliTest, IndexesHtmlPagesWithTheirFrames) {
  const Result frameset = Run_Args({"index", "--by", "count", kSite + "index.htm"});
  EXPECT_EQ(frameset.status, 0) << frameset.err;
  EXPECT_NE(frameset.out.find("\ntide\t3\n"), std::string::npos) << frameset.out;  // two in frame 2, one in 3
  EXPECT_NE(frameset.out.find("\nskiff\t1\n"), std::string::npos);
  EXPECT_EQ(frameset.out.find("dover"), std::string::npos);   // only in a drop-down list
  EXPECT_EQ(frameset.out.find("hidden"), std::string::npos);  // script text
  // As a file: URL, and together with a plain text file: the counts add up.
  const std::string text = Write("extra.txt", "tide tide");
  // The file: URL names the same page as the path above, so its three "tide" plus the two in
  // extra.txt give 5, which puts tide first in count order.
  const Result mixed = Run_Args({"index", "--by", "count", "file://" + kSite + "index.htm", text});
  EXPECT_TRUE(mixed.out.starts_with("tide\t5\n")) << mixed.out;
  const Result page = Run_Args({"index", Write("p.html", "<title>Title words</title><p>One <b>two</b> one")});
  // The title's words are not counted: "one" 2 and "two" 1 come from the paragraph alone, with
  // case folded, and the <b> tag does not split "two" off from the count.
  EXPECT_EQ(page.out, "one\t2\ntwo\t1\n");
}

TEST_F(CliTest, PrintsContextsSelectionsAndPositions) {
  const Result contexts = Run_Args({"contexts", kSite + "index.htm", "Tide", "--before", "1", "--after", "1"});
  EXPECT_EQ(contexts.status, 0) << contexts.err;
  // Each line holds the lowercase word (asked for as "Tide"), the frame number, the occurrence
  // within that frame counting from 0, and the text from one word before the match to one word
  // after it.
  EXPECT_EQ(contexts.out,
            "tide\t2\t0\tThe tide rises \n"
            "tide\t2\t1\tThe tide falls \n"
            "tide\t3\t0\tlow tide.  Skiff \n");  // the line break after "." shown as spaces
  EXPECT_EQ(Run_Args({"contexts", kSite + "index.htm", "nowhere"}).out, "");

  // In both selections the last argument equals the number of words printed (3 for "The tide
  // rises", 1 for "A"), and each printed word is followed by one space.
  EXPECT_EQ(Run_Args({"select", kSite + "index.htm", "2", "1", "3"}).out, "The tide rises \n");
  EXPECT_EQ(Run_Args({"select", kSite + "iframes.htm", "2", "0", "1"}).out, "A \n");

  const Result position =
      Run_Args({"position", kSite + "index.htm", "tide", "2", "1", "--before", "1", "--after", "1"});
  // The second number, 3, matches the one word before, the word itself and the one word after that
  // were asked for.
  EXPECT_EQ(position.out, "8\t3\n");
  EXPECT_EQ(Run_Args({"position", kSite + "index.htm", "Tide", "2", "0"}).out, "0\t0\n");  // case counts
}

TEST_F(CliTest, PageCommandErrorsPrintOneLine) {
  const std::string page = kSite + "index.htm";
  // Each case lacks an argument, gives a negative or non-numeric count, names a frame outside the
  // page or one without text, adds an option the command does not take, or names a file that is
  // missing, remote or a folder.
  const std::vector<std::vector<std::string>> bad = {
      {"contexts", page},
      {"contexts", page, "tide", "--before"},
      {"contexts", page, "tide", "--before", "-1"},
      {"contexts", page, "tide", "--after", "x"},
      {"contexts", (dir_ / "missing.htm").string(), "tide"},
      {"contexts", "http://example.com/page.htm", "tide"},
      {"select", page, "2", "1"},
      {"select", page, "0", "0", "1"},  // a frameset has no text
      {"select", page, "9", "0", "1"},
      {"select", page, "two", "0", "1"},
      {"select", page, "2", "0", "1", "--before", "1"},
      {"position", page, "tide", "2"},
      {"position", page, "tide", "2", "1", "--wide"},
      {"index", dir_.string() + "/folder.htm"},
  };
  // The folder is made before the loop, so the last case names a folder whose name ends in .htm.
  // The extension alone does not make it readable as a page.
  std::filesystem::create_directories(dir_ / "folder.htm");
  for (const auto& args : bad) {
    const Result result = Run_Args(args);
    // The command and the argument count identify the failing case, since several cases share a
    // command.
    EXPECT_EQ(result.status, 2) << args[0] << " " << args.size();
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("quillex: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST_F(CliTest, HelpDescribesTheCommands) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"index", "--help"}, {"select", "--help"}}) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 0);
    // Top-level --help and --help after a command both print a usage text with status 0 that holds
    // every command's synopsis, so a command's own help still lists the others.
    EXPECT_NE(result.out.find("index [--by word|count] [--reverse] FILE..."), std::string::npos);
    EXPECT_NE(result.out.find("position PAGE WORD FRAME OCCURRENCE [--before N] [--after N]"), std::string::npos);
  }
}

// Reads a whole file as raw bytes. A missing file gives an empty string rather than an error.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CliTest, DictCommandsKeepTheDictionariesFile) {
  // Dictionary names match without regard to case ("fruit", "EMPTY"). Words are stored in
  // lowercase and sorted, a word that is already there ("apple") is not added twice, and removing
  // an absent word is not an error. The list keeps creation order with word counts, so Fruit comes
  // before Empty. The ignored words can be shown by their own name but are never listed.
  EXPECT_EQ(Run_Args({"dict", "list"}).out, "");
  EXPECT_EQ(Run_Args({"dict", "new", "Fruit", "Apple", "pear"}).status, 0);
  EXPECT_EQ(Run_Args({"dict", "new", "Empty"}).status, 0);
  EXPECT_EQ(Run_Args({"dict", "add", "fruit", "PLUM", "apple"}).status, 0);
  EXPECT_EQ(Run_Args({"dict", "remove", "Fruit", "Pear", "absent"}).status, 0);
  EXPECT_EQ(Run_Args({"dict", "ignore", "The", "and"}).status, 0);
  EXPECT_EQ(Run_Args({"dict", "list"}).out, "Fruit\t2\nEmpty\t0\n");
  EXPECT_EQ(Run_Args({"dict", "show", "Fruit"}).out, "apple\nplum\n");
  EXPECT_EQ(Run_Args({"dict", "show", "Ignored words"}).out, "and\nthe\n");
  EXPECT_EQ(Run_Args({"dict", "delete", "EMPTY"}).status, 0);
  EXPECT_EQ(Run_Args({"dict", "list"}).out, "Fruit\t2\n");
  // The file must start with this 19-byte header, compared byte for byte. The explicit length
  // keeps the embedded NUL bytes in the string.
  EXPECT_TRUE(Read(Dictionaries_File()).starts_with(std::string("DICT_FILE\0\0\1\0\0\0\0\0\0\0", 19)));
}

TEST_F(CliTest, DictErrorsChangeNothing) {
  ASSERT_EQ(Run_Args({"dict", "new", "Fruit", "apple"}).status, 0);
  const std::string before = Read(Dictionaries_File());
  const Result duplicate = Run_Args({"dict", "new", "FRUIT"});
  EXPECT_EQ(duplicate.status, 2);
  // Names clash regardless of case. This message is checked in full and spans two lines, unlike
  // the one-line errors of the cases below.
  EXPECT_EQ(duplicate.err,
            "quillex: You already have a dictionary with this name!\nPlease enter a unique name for the dictionary!\n");
  const std::vector<std::vector<std::string>> bad = {
      {"dict"},
      {"dict", "frob"},
      {"dict", "show"},
      {"dict", "show", "Vegetables"},
      {"dict", "add", "Fruit"},
      {"dict", "add", "Vegetables", "leek"},
      {"dict", "delete", "Ignored words"},
      {"dict", "ignore"},
      {"dict", "new", ""},
  };
  for (const auto& args : bad) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 2) << args.size();
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("quillex: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  // Compared byte for byte with the copy read just after Fruit was made.
  EXPECT_EQ(Read(Dictionaries_File()), before);

  // A damaged file is reported and left as it is.
  std::ofstream(Dictionaries_File(), std::ios::binary) << std::string("DICT_FILE\0\0\1\0\0\0\1\0\0\0", 19);
  const Result damaged = Run_Args({"dict", "ignore", "x"});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_EQ(Read(Dictionaries_File()), std::string("DICT_FILE\0\0\1\0\0\0\1\0\0\0", 19));
}

TEST_F(CliTest, IndexHonoursIgnoredWordsTheDictionaryAndPrintsRelevancy) {
  const std::string file = Write("page.txt", "the apple and the pear and the plum stone");
  // Ignored words drop out of every listing ("the" appears three times in the page and never
  // shows). --dictionary keeps only that dictionary's words and takes the name in any case, and
  // --relevancy appends a summary that names the dictionary in use.
  ASSERT_EQ(Run_Args({"dict", "ignore", "the"}).status, 0);
  ASSERT_EQ(Run_Args({"dict", "new", "Fruit", "apple", "pear", "plum"}).status, 0);
  EXPECT_EQ(Run_Args({"index", "--by", "count", file}).out, "and\t2\napple\t1\npear\t1\nplum\t1\nstone\t1\n");
  EXPECT_EQ(Run_Args({"index", "--dictionary", "fruit", file}).out, "apple\t1\npear\t1\nplum\t1\n");
  // W = 9 / 4 = 2; Fruit scores 3: 150 per cent, capped.
  EXPECT_EQ(Run_Args({"index", "--dictionary=Fruit", "--relevancy", "--reverse", file}).out,
            "plum\t1\npear\t1\napple\t1\nDictionary in use: Fruit\n------------------------------------\n"
            "Relevancy:\nFruit : very high\n");
  EXPECT_EQ(Run_Args({"index", "--relevancy", Write("short.txt", "one two")}).out,
            "one\t1\ntwo\t1\nDictionary in use: none\n");
  const Result missing = Run_Args({"index", "--dictionary", "Vegetables", file});
  // An unknown dictionary fails before any word is printed.
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  // --dictionary as the last argument has no value to take.
  EXPECT_EQ(Run_Args({"index", file, "--dictionary"}).status, 2);
}

TEST_F(CliTest, PrefsShowAndSet) {
  const Result defaults = Run_Args({"prefs", "show"});
  EXPECT_EQ(defaults.status, 0);
  // With no preferences file, show prints the defaults of all 13 fields in a fixed order.
  EXPECT_EQ(defaults.out,
            "show_bar_automatically\ttrue\nlist_background\t0x00FFFFFF\nlist_text_colour\t0x00800000\n"
            "context_background\t0x00E1FFFF\ncontext_text_colour\t0x00000000\nlist_font\tMS Sans Serif,-8,400\n"
            "context_font\tArial,-12,0\nsingle_click_on_word\tfalse\nsingle_click_on_context\tfalse\n"
            "words_before\t5\nwords_after\t5\ninitial_sort_column\t0\ninitial_sort_order\t0\n");
  // Reading the defaults does not create the file. Only set writes it.
  EXPECT_FALSE(std::filesystem::exists(Preferences_File()));

  EXPECT_EQ(Run_Args({"prefs", "set", "words_after", "3"}).status, 0);
  EXPECT_EQ(Run_Args({"prefs", "set", "list_font", "Courier New,-10,700"}).status, 0);
  EXPECT_EQ(Run_Args({"prefs", "set", "context_background", "0x00123456"}).status, 0);
  EXPECT_EQ(Run_Args({"prefs", "set", "single_click_on_word", "true"}).status, 0);
  EXPECT_EQ(Read(Preferences_File()).size(), 184u);
  const std::string shown = Run_Args({"prefs", "show"}).out;
  for (const char* line : {"words_after\t3\n", "list_font\tCourier New,-10,700\n", "context_background\t0x00123456\n",
                           "single_click_on_word\ttrue\n"})
    EXPECT_NE(shown.find(line), std::string::npos) << line;

  const std::string before = Read(Preferences_File());
  // The refused cases show the limits: word counts of 0 and 11, a colour with a nonzero top byte,
  // booleans other than true or false, a font height that is not a number, and a sort order of 2.
  const std::vector<std::vector<std::string>> bad = {
      {"prefs"},
      {"prefs", "get"},
      {"prefs", "set", "words_after"},
      {"prefs", "set", "colour", "1"},
      {"prefs", "set", "words_after", "11"},
      {"prefs", "set", "words_before", "0"},
      {"prefs", "set", "list_background", "0x01000000"},
      {"prefs", "set", "single_click_on_word", "yes"},
      {"prefs", "set", "list_font", "Arial,big,400"},
      {"prefs", "set", "initial_sort_order", "2"},
  };
  for (const auto& args : bad) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  // The refused sets did not touch the file.
  EXPECT_EQ(Read(Preferences_File()), before);
}

}  // namespace
}  // namespace quillex
